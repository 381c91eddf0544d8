#include "schema/upgrade.h"
#include "schema/views.h"
#include "tests/schema/viewfixture.h"
#include "tests/support/testsupport.h"

#include <QSet>
#include <QSqlRecord>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::schema;

namespace {

const QDate kApril(2024, 4, 1);
const QDate kMay(2024, 5, 1);

UpgradeContext context()
{
    UpgradeContext ctx;
    ctx.companyCode = QStringLiteral("T");
    ctx.fyStart = QDate(2024, 4, 1);
    ctx.fyEnd = QDate(2025, 3, 31);
    ctx.monthStart = kApril;
    ctx.basicHeads = {QStringLiteral("Basic")};
    ctx.overtimePayableHead = QStringLiteral("Overtime");
    return ctx;
}

const char* const kAllViews[] = {
    "VGROSS_SALARY", "VGROSS_SALARY_FNF", "VPF_ESI", "VLOCATION", "VEMP", "VSALARYREMB", "VBONUS",
    "VPFTRUST", "VATTS_COMM", "VATTS_COMM_EMPL", "VATTS", "VUDF", "VAWARD", "VLEAVETRAN", "VLEAVEBAL",
    "VLEAVEASON", "VEMPRATE",
};

// All builders in the order of an upgrade run.
void buildAll(const db::Database& db, const UpgradeContext& ctx)
{
    Create_VGROSS_SALARY_Views(db, ctx);
    Create_PF_Location_Emp_Views(db, ctx);
    Create_Remb_Bonus_PFTrust_Views(db, ctx);
    Create_Commission_Views(db, ctx);
    Create_VATTS_View(db, ctx);
    Create_VUDF_View(db, ctx);
    Create_VAWARD_View(db, ctx);
    Create_Leave_Views(db, ctx);
    Create_VEMPRATE_View(db, ctx);
}

// A company made and upgraded as the program does it, then emptied of the seeded heads, leave
// heads, fields and report date, so that each test states its own masters.
class ViewTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ctx = context();
        ctx.companyCode = company().code();
        test::upgradeNewCompany(company(), ctx);
        for (const char* t : {"EDPS", "LEAVEMST", "UDF_MST", "RCPNO"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    UpgradeContext ctx;

    qint64 head(const QString& name, const char* side, int srno, int payslip = 1, int fnf = 0)
    {
        return db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SRNO, PAYSLIP, FNF) VALUES (?,?,?,?,?)"),
                           {name, QLatin1String(side), srno, payslip, fnf});
    }
    qint64 emp(const QString& code)
    {
        return db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES (?,?)"), {code, code}, QStringLiteral("EMP_ID"));
    }
    qint64 line(qint64 empId, qint64 headId, const QDate& month, double amount, double pamount,
                const QString& remark = {}, double pamountPrv = 0)
    {
        return db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, EDPS_ID, MONTH, AMOUNT, PAMOUNT, PAMOUNT_PRV, HEAD_REMARK) "
                                          "VALUES (?,?,?,?,?,?,?)"),
                           {empId, headId, month, amount, pamount, pamountPrv,
                            remark.isNull() ? QStringLiteral("") : remark});
    }
    bool viewExists(const char* v) const { return db().tableExists(QLatin1String(v)); }
    QSqlRecord only(const QString& sql, const db::Params& p = {}) const
    {
        auto r = db().row(sql, p);
        if (!r)
            ADD_FAILURE() << "no row: " << sql.toStdString();
        return r.value_or(QSqlRecord());
    }
    // Reads one pivot column of one row, naming the column as the database spells it.
    QVariant pivot(const char* view, const QString& column, const QString& where, const db::Params& p) const
    {
        const QString actual = findViewColumn(db(), QLatin1String(view), column);
        if (actual.isEmpty()) {
            ADD_FAILURE() << view << " has no column " << column.toStdString();
            return {};
        }
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(quoteIdentifier(actual), QLatin1String(view), where), p);
    }
};

// Two employees, three heads, one month: the pivot and gross views give the right sums.
TEST_P(ViewTest, PivotAndGrossSumsForTwoEmployeesAndThreeHeads)
{
    const qint64 basic = head(QStringLiteral("Basic"), "E", 1);
    const qint64 hra = head(QStringLiteral("HRA"), "E", 2);
    const qint64 pf = head(QStringLiteral("PF"), "D", 1);
    const qint64 a = emp(QStringLiteral("A1"));
    const qint64 b = emp(QStringLiteral("B1"));
    line(a, basic, kApril, 10000, 9000, QStringLiteral("lop 3"), 500);
    line(a, hra, kApril, 4000, 3600);
    line(a, pf, kApril, 1080, 1080);
    line(b, basic, kApril, 20000, 20000);
    line(b, pf, kApril, 2400, 2400);
    line(b, basic, kMay, 20000, 15000); // another month stays apart
    buildAll(db(), context());

    ASSERT_TRUE(viewExists("VATTS"));
    const QString w = QStringLiteral("EMP_ID = ? AND MONTH = ?");
    EXPECT_DOUBLE_EQ(pivot("VATTS", "Basic_AMOUNT", w, {a, kApril}).toDouble(), 10000);
    EXPECT_DOUBLE_EQ(pivot("VATTS", "Basic_PAMOUNT", w, {a, kApril}).toDouble(), 9000);
    EXPECT_DOUBLE_EQ(pivot("VATTS", "Basic_PAMOUNT_PRV", w, {a, kApril}).toDouble(), 500);
    EXPECT_EQ(pivot("VATTS", "Basic_PAYSLIP", w, {a, kApril}).toInt(), 1);
    EXPECT_EQ(pivot("VATTS", "Basic_REMARK", w, {a, kApril}).toString(), QStringLiteral("lop 3"));
    EXPECT_DOUBLE_EQ(pivot("VATTS", "HRA_PAMOUNT", w, {a, kApril}).toDouble(), 3600);
    EXPECT_DOUBLE_EQ(pivot("VATTS", "PF_PAMOUNT", w, {a, kApril}).toDouble(), 1080);
    EXPECT_DOUBLE_EQ(pivot("VATTS", "Basic_PAMOUNT", w, {b, kApril}).toDouble(), 20000);
    // No HRA line for B: 0 and a blank remark.
    EXPECT_DOUBLE_EQ(pivot("VATTS", "HRA_AMOUNT", w, {b, kApril}).toDouble(), 0);
    EXPECT_EQ(pivot("VATTS", "HRA_PAYSLIP", w, {b, kApril}).toInt(), 0);
    EXPECT_EQ(pivot("VATTS", "HRA_REMARK", w, {b, kApril}).toString(), QString());
    EXPECT_DOUBLE_EQ(pivot("VATTS", "Basic_PAMOUNT", w, {b, kMay}).toDouble(), 15000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM VATTS")).toInt(), 3);

    // Column order: leading columns, then heads of side D before E, each by SRNO.
    const QStringList cols = db().columns(QStringLiteral("VATTS"));
    ASSERT_EQ(cols.size(), 2 + 3 * 5);
    EXPECT_EQ(cols.at(2), QStringLiteral("PF_AMOUNT"));
    EXPECT_EQ(cols.at(7), QStringLiteral("BASIC_AMOUNT"));
    EXPECT_EQ(cols.at(12), QStringLiteral("HRA_AMOUNT"));

    const QSqlRecord g = only(QStringLiteral("SELECT GROSS_EARN, GROSS_BASE_EARN, GROSS_DEDUCT, NET_SAL FROM VGROSS_SALARY "
                                             "WHERE EMP_ID = ? AND MONTH = ?"), {a, kApril});
    EXPECT_DOUBLE_EQ(g.value(0).toDouble(), 12600);
    EXPECT_DOUBLE_EQ(g.value(1).toDouble(), 14000);
    EXPECT_DOUBLE_EQ(g.value(2).toDouble(), 1080);
    EXPECT_DOUBLE_EQ(g.value(3).toDouble(), 11520);
}

// Settlement: earnings of settlement heads less the payslip deductions, even those that are not
// settlement heads (which GROSS_DEDUCT leaves out).
TEST_P(ViewTest, SettlementNetTakesPayslipDeductions)
{
    const qint64 basic = head(QStringLiteral("Basic"), "E", 1, 1, 1);
    const qint64 bonus = head(QStringLiteral("Bonus"), "E", 2, 0, 1);
    const qint64 pf = head(QStringLiteral("PF"), "D", 1, 1, 0);
    const qint64 a = emp(QStringLiteral("A1"));
    line(a, basic, kApril, 100, 100);
    line(a, bonus, kApril, 50, 50);
    line(a, pf, kApril, 12, 12);
    buildAll(db(), context());
    const QSqlRecord f = only(QStringLiteral("SELECT GROSS_EARN, GROSS_DEDUCT, NET_SAL FROM VGROSS_SALARY_FNF WHERE EMP_ID = ?"), {a});
    EXPECT_DOUBLE_EQ(f.value(0).toDouble(), 150);
    EXPECT_DOUBLE_EQ(f.value(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(f.value(2).toDouble(), 138);
    const QSqlRecord p = only(QStringLiteral("SELECT GROSS_EARN, NET_SAL FROM VGROSS_SALARY WHERE EMP_ID = ?"), {a});
    EXPECT_DOUBLE_EQ(p.value(0).toDouble(), 100);
    EXPECT_DOUBLE_EQ(p.value(1).toDouble(), 88);
}

TEST_P(ViewTest, EveryViewCanBeSelectedFromAfterTheUpgrade)
{
    const qint64 basic = head(QStringLiteral("Basic"), "E", 1);
    head(QStringLiteral("PF"), "D", 1);
    head(QStringLiteral("TDS"), "D", 2);
    db().exec(QStringLiteral("UPDATE EDPS SET EDPS_RATE = 10 WHERE ID = ?"), {basic});
    const qint64 a = emp(QStringLiteral("A1"));
    line(a, basic, kApril, 100, 100);
    ctx.reportsFolderName = QStringLiteral("veskar");
    Upgrade_Company_Database(db(), ctx);
    for (const char* v : kAllViews) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(viewExists(v));
        EXPECT_TRUE(db().tryExec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(v))));
    }
    // The client variant adds each head's own rate for every employee.
    const QSqlRecord r = only(QStringLiteral("SELECT DOC_TYPE, EDPS_ID, RATE FROM VEMPRATE WHERE EMP_ID = ?"), {a});
    EXPECT_EQ(r.value(0).toString(), QStringLiteral("RATE"));
    EXPECT_EQ(r.value(1).toLongLong(), basic);
    EXPECT_DOUBLE_EQ(r.value(2).toDouble(), 10);
    EXPECT_EQ(findViewColumn(db(), QStringLiteral("VAWARD"), QStringLiteral("BASIC_RATE")), QStringLiteral("Basic_RATE"));
}

class EmptyDatabaseTest : public test::BackendTest {};

TEST_P(EmptyDatabaseTest, BuildersLeaveViewsAbsentAndThrowNothing)
{
    EXPECT_NO_THROW(buildAll(db(), context()));
    EXPECT_NO_THROW(Create_History_Triggers(db()));
    for (const char* v : kAllViews)
        EXPECT_FALSE(db().tableExists(QLatin1String(v))) << v;
    // Views over the tables that are there are made.
    db().exec(QStringLiteral("CREATE TABLE EMPS (EMP_ID INT, EDPS_ID INT, AMOUNT FLOAT)"));
    db().exec(QStringLiteral("CREATE TABLE EMPREMB (EMP_ID INT, EDPS_ID INT, AMOUNT FLOAT)"));
    EXPECT_NO_THROW(buildAll(db(), context()));
    EXPECT_TRUE(db().tableExists(QStringLiteral("VSALARYREMB")));
    EXPECT_FALSE(db().tableExists(QStringLiteral("VEMP")));
}

ZORV_INSTANTIATE_BACKENDS(EmptyDatabaseTest);

TEST_P(ViewTest, PivotViewsWithoutMastersFollowTheirRules)
{
    emp(QStringLiteral("A1"));
    emp(QStringLiteral("B1"));
    buildAll(db(), context());
    // No heads, no leave heads: those pivots stay absent; VUDF lists employees by id alone.
    EXPECT_FALSE(viewExists("VATTS"));
    EXPECT_FALSE(viewExists("VAWARD"));
    EXPECT_FALSE(viewExists("VLEAVETRAN"));
    EXPECT_FALSE(viewExists("VLEAVEBAL"));
    EXPECT_FALSE(viewExists("VLEAVEASON"));
    ASSERT_TRUE(viewExists("VUDF"));
    EXPECT_EQ(db().columns(QStringLiteral("VUDF")), QStringList{QStringLiteral("EMP_ID")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM VUDF")).toInt(), 2);
}

TEST_P(ViewTest, PivotViewGrowsAColumnForANewHeadAtTheNextBuild)
{
    head(QStringLiteral("Basic"), "E", 1);
    db().exec(QStringLiteral("INSERT INTO UDF_MST (UDF_NAME) VALUES ('Blood Group')"));
    buildAll(db(), context());
    EXPECT_TRUE(findViewColumn(db(), QStringLiteral("VATTS"), QStringLiteral("Conveyance_AMOUNT")).isEmpty());

    head(QStringLiteral("Conveyance"), "E", 2);
    db().exec(QStringLiteral("INSERT INTO UDF_MST (UDF_NAME) VALUES ('Shoe Size')"));
    // Not until the views are built again.
    EXPECT_TRUE(findViewColumn(db(), QStringLiteral("VATTS"), QStringLiteral("Conveyance_AMOUNT")).isEmpty());
    EXPECT_TRUE(findViewColumn(db(), QStringLiteral("VUDF"), QStringLiteral("Shoe Size")).isEmpty());

    Create_VATTS_View(db(), context());
    Create_VUDF_View(db(), context());
    EXPECT_EQ(findViewColumn(db(), QStringLiteral("VATTS"), QStringLiteral("conveyance_amount")),
              QStringLiteral("Conveyance_AMOUNT"));
    EXPECT_EQ(db().columns(QStringLiteral("VATTS")).size(), 2 + 2 * 5);
    EXPECT_EQ(findViewColumn(db(), QStringLiteral("VUDF"), QStringLiteral("SHOE SIZE")), QStringLiteral("Shoe Size"));
}

// Head names that would break or inject SQL if pasted into a statement give plain columns.
TEST_P(ViewTest, HostileHeadNamesGiveColumnsAndNoInjection)
{
    const QStringList names{
        QStringLiteral("O'Brien Allow"), QStringLiteral("PF/VPF"), QStringLiteral("Basic; DROP TABLE EMP"),
        QStringLiteral("Say \"hi\""), QStringLiteral("[Bracket]"), QStringLiteral("a -- b"),
        QStringLiteral("x\") AS y FROM EMP; DROP TABLE EMP; --"), QStringLiteral("ISNULL(1,2)"),
        QStringLiteral("%1 %2 ? :a $1"),
    };
    const qint64 a = emp(QStringLiteral("A1"));
    qint64 srno = 0;
    for (const QString& n : names) {
        const qint64 id = head(n, "E", int(++srno));
        line(a, id, kApril, 10 * double(srno), 10 * double(srno));
        db().exec(QStringLiteral("INSERT INTO UDF_MST (UDF_NAME) VALUES (?)"), {n});
        db().exec(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES (?)"), {n});
    }
    db().exec(QStringLiteral("INSERT INTO RCPNO (DOC_DATE) VALUES (?)"), {kApril});
    db().exec(QStringLiteral("UPDATE EDPS SET EDPS_RATE = 1"));
    buildAll(db(), context());

    EXPECT_TRUE(db().tableExists(QStringLiteral("EMP")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMP")).toInt(), 1);
    for (const char* v : {"VATTS", "VUDF", "VAWARD", "VLEAVETRAN", "VLEAVEBAL", "VLEAVEASON"})
        EXPECT_TRUE(viewExists(v)) << v;
    srno = 0;
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        ++srno;
        EXPECT_EQ(findViewColumn(db(), QStringLiteral("VATTS"), n + QStringLiteral("_PAMOUNT")), n + QStringLiteral("_PAMOUNT"));
        EXPECT_DOUBLE_EQ(pivot("VATTS", n + QStringLiteral("_PAMOUNT"), QStringLiteral("EMP_ID = ?"), {a}).toDouble(),
                         10 * double(srno));
        EXPECT_EQ(findViewColumn(db(), QStringLiteral("VUDF"), n), n);
        EXPECT_EQ(findViewColumn(db(), QStringLiteral("VAWARD"), n + QStringLiteral("_QTY")), n + QStringLiteral("_QTY"));
        EXPECT_EQ(findViewColumn(db(), QStringLiteral("VLEAVEASON"), n + QStringLiteral("_QTY")), n + QStringLiteral("_QTY"));
    }
}

TEST_P(ViewTest, LongAndCaseTwinHeadNamesStayDistinctColumns)
{
    const QString stem = QStringLiteral("Special Allowance For Field Staff Posted In Remote Areas Of ");
    const QString n1 = stem + QStringLiteral("North");
    const QString n2 = stem + QStringLiteral("South");
    const QString rent = QString::fromUtf8("\xe0\xa4\xae\xe0\xa4\x95\xe0\xa4\xbe\xe0\xa4\xa8 \xe0\xa4\x95\xe0\xa4\xbf\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\xaf\xe0\xa4\xbe \xe0\xa4\xad\xe0\xa4\xa4\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa4\xbe");
    const QString hindi = rent + QStringLiteral(" ") + rent; // 95 bytes in UTF-8
    const qint64 a = emp(QStringLiteral("A1"));
    const qint64 id1 = head(n1, "E", 1);
    const qint64 id2 = head(n2, "E", 2);
    const qint64 id3 = head(QStringLiteral("Bonus"), "E", 3);
    const qint64 id4 = head(QStringLiteral("BONUS"), "E", 4);
    const qint64 id5 = head(hindi, "E", 5);
    line(a, id1, kApril, 1, 1);
    line(a, id2, kApril, 2, 2);
    line(a, id3, kApril, 3, 3);
    line(a, id4, kApril, 4, 4);
    line(a, id5, kApril, 5, 5);
    Create_VATTS_View(db(), context());
    ASSERT_TRUE(viewExists("VATTS"));
    const QStringList cols = db().columns(QStringLiteral("VATTS"));
    EXPECT_EQ(cols.size(), 2 + 5 * 5);
    EXPECT_EQ(QSet<QString>(cols.begin(), cols.end()).size(), cols.size());

    // Readers find each head's columns through the stems the builder gave them.
    const QHash<qint64, QString> stems = pivotColumnStemsOf(db(), PivotView::VATTS);
    const QList<qint64> ids{id1, id2, id3, id4, id5};
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(stems.value(ids[i]).toStdString());
        EXPECT_DOUBLE_EQ(pivot("VATTS", stems.value(ids[i]) + QStringLiteral("_PAMOUNT"), QStringLiteral("EMP_ID = ?"), {a})
                             .toDouble(),
                         i + 1.0);
    }
    // Cut to leave room for the longest suffix, "_PAMOUNT_PRV", and the mark.
    auto shortened = [](const QString& name, qint64 id) {
        const QString mark = QStringLiteral("~%1").arg(id);
        return name.left(kMaxColumnNameBytes - 12 - int(mark.size())) + mark;
    };
    EXPECT_EQ(stems.value(id1), shortened(n1, id1));
    EXPECT_EQ(stems.value(id2), shortened(n2, id2));
    EXPECT_EQ(stems.value(id3), QStringLiteral("Bonus"));
    EXPECT_EQ(stems.value(id4), QStringLiteral("BONUS~%1").arg(id4));
    EXPECT_TRUE(stems.value(id5).endsWith(QStringLiteral("~%1").arg(id5)));
    EXPECT_LE((stems.value(id5) + QStringLiteral("_PAMOUNT_PRV")).toUtf8().size(), kMaxColumnNameBytes);
}

// A view with more columns than PostgreSQL allows is not made, on either back end.
TEST_P(ViewTest, PivotBeyondTheColumnLimitStaysAbsent)
{
    const int heads = (kMaxViewColumns - 2) / 5 + 1; // one head too many for VATTS
    for (int i = 0; i < heads; ++i)
        head(QStringLiteral("H%1").arg(i), "E", i);
    db().exec(QStringLiteral("INSERT INTO UDF_MST (UDF_NAME) VALUES ('Size')"));
    Create_VATTS_View(db(), context());
    Create_VUDF_View(db(), context());
    EXPECT_FALSE(viewExists("VATTS"));
    EXPECT_TRUE(viewExists("VUDF"));
    db().exec(QStringLiteral("DELETE FROM EDPS WHERE SRNO = 0"));
    Create_VATTS_View(db(), context());
    ASSERT_TRUE(viewExists("VATTS"));
    EXPECT_EQ(db().columns(QStringLiteral("VATTS")).size(), 2 + (heads - 1) * 5);
}

// VPFTRUST reads VPF_ESI: rebuilding VPF_ESI must really replace it and keep VPFTRUST.
TEST_P(ViewTest, RebuildingVpfEsiKeepsItsDependant)
{
    const qint64 basic = head(QStringLiteral("Basic"), "E", 1);
    const qint64 da = head(QStringLiteral("DA"), "E", 2);
    const qint64 pf = head(QStringLiteral("PF"), "D", 1);
    const qint64 a = emp(QStringLiteral("A1"));
    const qint64 att = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP) VALUES (?,?,2)"), {a, kApril});
    db().exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, EPF_AMT) VALUES (?, 367)"), {att});
    line(a, basic, kApril, 1000, 900);
    line(a, da, kApril, 300, 300);
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, EDPS_ID, MONTH, PAMOUNT, ON_AMT) VALUES (?,?,?,144,1200)"),
              {a, pf, kApril});
    buildAll(db(), ctx);
    ASSERT_TRUE(viewExists("VPFTRUST"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT BASIC FROM VPF_ESI WHERE ATT_ID = ?"), {att}).toDouble(), 900);

    ctx.basicHeads = {QStringLiteral("Basic"), QStringLiteral("da")};
    Create_PF_Location_Emp_Views(db(), ctx);
    ASSERT_TRUE(viewExists("VPF_ESI"));
    ASSERT_TRUE(viewExists("VPFTRUST"));
    const QSqlRecord v = only(QStringLiteral("SELECT BASIC, PF_BASIC, PF, LOP FROM VPF_ESI WHERE ATT_ID = ?"), {att});
    EXPECT_DOUBLE_EQ(v.value(0).toDouble(), 1200);
    EXPECT_DOUBLE_EQ(v.value(1).toDouble(), 1200);
    EXPECT_DOUBLE_EQ(v.value(2).toDouble(), 144);
    EXPECT_DOUBLE_EQ(v.value(3).toDouble(), 2);
    const QSqlRecord t = only(QStringLiteral("SELECT EMP_ID, DOC_TYPE, EMP_PF, EMPL_PF, TOT_AMT FROM VPFTRUST"));
    EXPECT_EQ(t.value(0).toLongLong(), a);
    EXPECT_EQ(t.value(1).toString(), QStringLiteral("PF"));
    EXPECT_DOUBLE_EQ(t.value(2).toDouble(), 144);
    EXPECT_DOUBLE_EQ(t.value(3).toDouble(), 367);
    EXPECT_DOUBLE_EQ(t.value(4).toDouble(), 288);

    // The trust view built alone again (its own step of the run) also stands.
    Create_Remb_Bonus_PFTrust_Views(db(), ctx);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM VPFTRUST")).toInt(), 1);
}

// The employer contributions beside the pay are PF and ESI from the contribution record alone:
// the welfare fund's employer share (75 on an employee's 25) stays on the fund's line, where the
// run keeps it, and is no row of the view; an employer amount an older PF line may hold gives no
// second PF share.
TEST_P(ViewTest, EmployerContributionsArePfAndEsiFromTheContributionRecord)
{
    const qint64 pf = head(QStringLiteral("PF"), "D", 1);
    const qint64 esi = head(QStringLiteral("ESIC"), "D", 2);
    const qint64 fund = head(QStringLiteral("Welfare Fund"), "D", 3);
    const qint64 a = emp(QStringLiteral("A1"));
    const qint64 pfLine = line(a, pf, kApril, 1800, 1800);
    const qint64 fundLine = line(a, fund, kApril, 25, 25);
    db().exec(QStringLiteral("UPDATE ATTS SET EMPLOYER_AMOUNT = 75 WHERE ID = ?"), {fundLine});
    db().exec(QStringLiteral("UPDATE ATTS SET EMPLOYER_AMOUNT = 550 WHERE ID = ?"), {pfLine});
    const qint64 att = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {a, kApril});
    db().exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, EPF_AMT, EESI_AMT) VALUES (?, 550, 0)"), {att});
    Create_Commission_Views(db(), ctx);
    const QString employer = QStringLiteral("SELECT COALESCE(SUM(PAMOUNT), 0) FROM VATTS_COMM_EMPL WHERE DOC_TYPE = 'EMPLOYER' AND EDPS_ID = ?");
    EXPECT_DOUBLE_EQ(db().scalar(employer, {fund}).toDouble(), 0);
    EXPECT_DOUBLE_EQ(db().scalar(employer, {pf}).toDouble(), 550);
    EXPECT_DOUBLE_EQ(db().scalar(employer, {esi}).toDouble(), 0);
    // The employee's own 25 stays among the pay lines.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT SUM(PAMOUNT) FROM VATTS_COMM_EMPL WHERE DOC_TYPE = 'ATTS' AND EDPS_ID = ?"), {fund})
                         .toDouble(),
                     25);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT EMPLOYER_AMOUNT FROM ATTS WHERE ID = ?"), {fundLine}).toDouble(), 75);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM VATTS_COMM_EMPL WHERE DOC_TYPE = 'EMPLOYER'")).toInt(), 2);
}

// An incentive entry is a line of its head and, when tax was deducted from it, a line of the TDS
// head, in both views; the ESI on the entry, the employee's and the employer's, stays with the
// entry and is no line of the ESIC head. Two entries of April: 1,000 with 100 of TDS and 8 + 33
// of ESI, 500 without TDS and 4 + 17 of ESI.
TEST_P(ViewTest, IncentiveEntriesAreTheirAmountAndTheirTds)
{
    const qint64 esi = head(QStringLiteral("ESIC"), "D", 1);
    const qint64 tds = head(QStringLiteral("TDS"), "D", 2);
    const qint64 incentive = head(QStringLiteral("Incentive"), "E", 1);
    const qint64 a = emp(QStringLiteral("A1"));
    const QString entry = QStringLiteral("INSERT INTO COMM (EMP_ID, EDPS_ID, MONTH, COMMISSION, TDS, ESI_AMT, ESI_AMTR) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
    db().exec(entry, {a, incentive, kApril, 1000, 100, 8, 33});
    db().exec(entry, {a, incentive, kApril, 500, 0, 4, 17});
    Create_Commission_Views(db(), ctx);
    const struct {
        qint64 head;
        int rows;
        double amount;
    } expected[] = {{incentive, 2, 1500}, {tds, 1, 100}, {esi, 0, 0}};
    for (const char* view : {"VATTS_COMM", "VATTS_COMM_EMPL"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view))).toInt(), 3);
        for (const auto& e : expected) {
            const QSqlRecord r = only(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(PAMOUNT), 0) FROM %1 WHERE EDPS_ID = %2")
                                          .arg(QLatin1String(view))
                                          .arg(e.head));
            EXPECT_EQ(r.value(0).toInt(), e.rows) << e.head;
            EXPECT_DOUBLE_EQ(r.value(1).toDouble(), e.amount) << e.head;
        }
    }
}

// Head names in the login context reach the views as ids: a quote in a name breaks nothing.
TEST_P(ViewTest, ContextHeadNamesWithQuotesStillMatchTheirHeads)
{
    const qint64 tds = head(QStringLiteral("T'DS"), "D", 1);
    const qint64 a = emp(QStringLiteral("A1"));
    db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, EDPS_ID, MONTH, COMMISSION, TDS) VALUES (?, 0, ?, 1000, 100)"),
              {a, kApril});
    ctx.headTDS = QStringLiteral("t'ds");
    Create_Commission_Views(db(), ctx);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EDPS_ID FROM VATTS_COMM WHERE PAMOUNT = 100")).toLongLong(), tds);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EDPS_ID FROM VATTS_COMM_EMPL WHERE PAMOUNT = 100")).toLongLong(), tds);
    // A head that does not exist gives its lines id 0.
    ctx.headTDS = QStringLiteral("No Such Head");
    Create_Commission_Views(db(), ctx);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EDPS_ID FROM VATTS_COMM WHERE PAMOUNT = 100")).toLongLong(), 0);
}

TEST_P(ViewTest, BonusAndMastersViews)
{
    const qint64 basic = head(QStringLiteral("Basic"), "E", 1);
    db().exec(QStringLiteral("UPDATE EDPS SET BONUSYN = 1"));
    const qint64 a = emp(QStringLiteral("A1"));
    line(a, basic, QDate(2024, 4, 1), 100, 90);
    line(a, basic, QDate(2025, 1, 1), 200, 180);
    line(a, basic, QDate(2024, 3, 1), 999, 999); // previous financial year
    const qint64 city = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Pune')"), {});
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('MAHARASHTRA')"), {});
    const qint64 loc = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, CITY, STATE) VALUES ('Works', ?, ?)"), {city, state});
    db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION, CITY, STATE) VALUES ('No City', 0, ?)"), {state});
    db().exec(QStringLiteral("UPDATE EMP SET LOCATION = ?, CITY = ? WHERE EMP_ID = ?"), {loc, city, a});
    buildAll(db(), context());

    const QSqlRecord b = only(QStringLiteral("SELECT AMOUNT4, AMOUNT1, PAMOUNT4, PAMOUNT1, AMOUNT3 FROM VBONUS WHERE EMP_ID = ?"), {a});
    EXPECT_DOUBLE_EQ(b.value(0).toDouble(), 100);
    EXPECT_DOUBLE_EQ(b.value(1).toDouble(), 200);
    EXPECT_DOUBLE_EQ(b.value(2).toDouble(), 90);
    EXPECT_DOUBLE_EQ(b.value(3).toDouble(), 180);
    EXPECT_DOUBLE_EQ(b.value(4).toDouble(), 0);
    const QStringList bonusCols = db().columns(QStringLiteral("VBONUS"));
    ASSERT_EQ(bonusCols.size(), 1 + 48);
    EXPECT_EQ(bonusCols.at(1), QStringLiteral("AMOUNT4"));
    EXPECT_EQ(bonusCols.at(12), QStringLiteral("AMOUNT3"));
    EXPECT_EQ(bonusCols.at(25), QStringLiteral("PAMOUNT_PRV1"));
    EXPECT_EQ(bonusCols.at(48), QStringLiteral("PAMOUNT_NEXT12"));

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM VLOCATION")).toInt(), 1);
    const QSqlRecord l = only(QStringLiteral("SELECT LOCATION, CITY_NAME, STATE_NAME FROM VLOCATION"));
    EXPECT_EQ(l.value(1).toString(), QStringLiteral("Pune"));
    EXPECT_EQ(l.value(2).toString(), QStringLiteral("MAHARASHTRA"));

    const QSqlRecord e = only(QStringLiteral("SELECT LOCATION_NAME, CITY_NAME, DEPT_NAME, BANK_NAME_NAME, GRADE_NAME FROM VEMP WHERE EMP_ID = ?"), {a});
    EXPECT_EQ(e.value(0).toString(), QStringLiteral("Works"));
    EXPECT_EQ(e.value(1).toString(), QStringLiteral("Pune"));
    EXPECT_EQ(e.value(2).toString(), QString());
    EXPECT_FALSE(e.value(2).isNull());
    EXPECT_EQ(e.value(3).toString(), QString());
    EXPECT_EQ(e.value(4).toString(), QString());
}

TEST_P(ViewTest, LeaveViewsFollowTheReportDate)
{
    const qint64 cl = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('CL')"), {});
    const qint64 el = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('EL')"), {});
    const qint64 a = emp(QStringLiteral("A1"));
    const QString ins = QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?,?,?,?,?,?)");
    db().exec(ins, {a, QStringLiteral("OPENING"), QDate(2024, 4, 1), cl, 7, 7});
    db().exec(ins, {a, QStringLiteral("TAKEN"), QDate(2024, 4, 10), cl, 2, -2});
    db().exec(ins, {a, QStringLiteral("TAKEN"), QDate(2024, 5, 10), cl, 1, -1});
    db().exec(ins, {a, QStringLiteral("TAKEN"), QDate(2024, 5, 20), el, 3, -3});
    db().exec(QStringLiteral("INSERT INTO RCPNO (DOC_DATE) VALUES (?)"), {QDate(2024, 4, 30)});
    Create_Leave_Views(db(), context());
    const QString w = QStringLiteral("EMP_ID = ?");
    EXPECT_DOUBLE_EQ(pivot("VLEAVEBAL", "CL_QTY", w, {a}).toDouble(), 2);
    EXPECT_DOUBLE_EQ(pivot("VLEAVEBAL", "EL_QTY", w, {a}).toDouble(), 0);
    EXPECT_DOUBLE_EQ(pivot("VLEAVEASON", "CL_QTY", w, {a}).toDouble(), 5);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM VLEAVETRAN")).toInt(), 3);
    db().exec(QStringLiteral("UPDATE RCPNO SET DOC_DATE = ?"), {QDate(2024, 5, 31)});
    EXPECT_DOUBLE_EQ(pivot("VLEAVEBAL", "CL_QTY", w, {a}).toDouble(), 1);
    EXPECT_DOUBLE_EQ(pivot("VLEAVEBAL", "EL_QTY", w, {a}).toDouble(), 3);
    EXPECT_DOUBLE_EQ(pivot("VLEAVEASON", "CL_QTY", w, {a}).toDouble(), 4);
    EXPECT_DOUBLE_EQ(pivot("VLEAVEASON", "EL_QTY", w, {a}).toDouble(), -3);
}

ZORV_INSTANTIATE_BACKENDS(ViewTest);

// ---- history -----------------------------------------------------------------------------

class HistoryTest : public ViewTest {};

TEST_P(HistoryTest, TriggersKeepTheFormerRowOnUpdateAndDelete)
{
    // The upgrade made the tables and triggers; start from empty history tables.
    for (const char* t : {"ALLMSTH", "EMPH", "ATTH", "ATTSH"}) {
        ASSERT_TRUE(db().tableExists(QLatin1String(t))) << t;
        db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    const qint64 a = emp(QStringLiteral("A1"));
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ?, DOJ = ? WHERE EMP_ID = ?"), {QDate(2025, 1, 31), QDate(2020, 6, 1), a});
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Second' WHERE EMP_ID = ?"), {a});
    const qint64 att = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP, REMARK) VALUES (?,?,1.5,'r')"), {a, kApril});
    QList<qint64> lines;
    for (int i = 1; i <= 20; ++i)
        lines << line(a, i, kApril, i, i * 0.5, QStringLiteral("L%1").arg(i));
    const qint64 m = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE, ADDRESS) "
                                                "VALUES ('DEPT', 'Accounts', 'x', 'addr')"), {});
    // Inserts write no history.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATTSH")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATTH")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ALLMSTH")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPH")).toInt(), 2);

    // EMP: former rows, oldest first; DOR is never copied.
    const auto emph = db().rows(QStringLiteral("SELECT EMP_ID, EMP_NAME, DOJ, DOR, MOD_TYPE FROM EMPH ORDER BY HID"));
    ASSERT_EQ(emph.size(), 2u);
    EXPECT_EQ(emph[0].value(1).toString(), QStringLiteral("A1"));
    EXPECT_FALSE(db::toDate(emph[0].value(2)).isValid());
    EXPECT_EQ(emph[1].value(1).toString(), QStringLiteral("A1"));
    EXPECT_EQ(db::toDate(emph[1].value(2)), QDate(2020, 6, 1));
    EXPECT_TRUE(emph[1].value(3).isNull());
    EXPECT_EQ(emph[1].value(4).toString(), QStringLiteral("Edit"));

    // An update that changes nothing still writes one row per row touched.
    db().exec(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = FIELD_NAME WHERE ID = ?"), {m});
    db().exec(QStringLiteral("DELETE FROM ALLMST WHERE ID = ?"), {m});
    const auto allh = db().rows(QStringLiteral("SELECT ID, FIELD_NAME, FIELD_VALUE, ADDRESS, MOD_TYPE, MOD_DATE FROM ALLMSTH ORDER BY HID"));
    ASSERT_EQ(allh.size(), 2u);
    EXPECT_EQ(allh[0].value(0).toLongLong(), m);
    EXPECT_EQ(allh[0].value(1).toString(), QStringLiteral("Accounts"));
    EXPECT_EQ(allh[0].value(2).toString(), QStringLiteral("x"));
    EXPECT_EQ(allh[0].value(3).toString(), QString()); // not copied
    EXPECT_EQ(allh[0].value(4).toString(), QStringLiteral("Edit"));
    EXPECT_EQ(allh[1].value(4).toString(), QStringLiteral("Delete"));
    // Written now (the server's clock may run in another time zone).
    EXPECT_LE(std::abs(db::toDate(allh[1].value(5)).daysTo(QDate::currentDate())), 1);

    // Deleting an employee-month with twenty lines: one ATTH row, twenty ATTSH rows.
    db().exec(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND MONTH = ?"), {a, kApril});
    db().exec(QStringLiteral("DELETE FROM ATT WHERE ID = ?"), {att});
    const QSqlRecord h = only(QStringLiteral("SELECT ID, EMP_ID, MONTH, LOP, REMARK, MOD_TYPE FROM ATTH"));
    EXPECT_EQ(h.value(0).toLongLong(), att);
    EXPECT_EQ(db::toDate(h.value(2)), kApril);
    EXPECT_DOUBLE_EQ(h.value(3).toDouble(), 1.5);
    EXPECT_EQ(h.value(4).toString(), QStringLiteral("r"));
    EXPECT_EQ(h.value(5).toString(), QStringLiteral("Delete"));
    const auto sh = db().rows(QStringLiteral("SELECT ID, EDPS_ID, PAMOUNT, HEAD_REMARK, MOD_TYPE FROM ATTSH ORDER BY ID"));
    ASSERT_EQ(sh.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(sh[i].value(0).toLongLong(), lines[i]);
        EXPECT_EQ(sh[i].value(1).toInt(), i + 1);
        EXPECT_DOUBLE_EQ(sh[i].value(2).toDouble(), (i + 1) * 0.5);
        EXPECT_EQ(sh[i].value(3).toString(), QStringLiteral("L%1").arg(i + 1));
        EXPECT_EQ(sh[i].value(4).toString(), QStringLiteral("Delete"));
    }
}

// A change rolled back leaves no history row.
TEST_P(HistoryTest, RolledBackChangeLeavesNoHistory)
{
    const qint64 a = emp(QStringLiteral("A1"));
    {
        db::Transaction tx(db());
        db().exec(QStringLiteral("DELETE FROM EMP WHERE EMP_ID = ?"), {a});
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPH")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMP")).toInt(), 1);
}

ZORV_INSTANTIATE_BACKENDS(HistoryTest);

// An older database whose EMP lacks columns: the triggers are made again from the columns both
// tables have, so a column added to the base table later is copied from the next run on.
class MinimalTablesTest : public ViewTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::createMinimalViewTables(db());
    }
};

TEST_P(MinimalTablesTest, TriggersFollowColumnsAddedLater)
{
    Create_History_Tables(db());
    Create_History_Triggers(db());
    const qint64 a = emp(QStringLiteral("A1"));
    db().exec(QStringLiteral("ALTER TABLE EMP ADD UAN_NO %1 NOT NULL DEFAULT ''")
                  .arg(db().isPostgres() ? QStringLiteral("CITEXT") : QStringLiteral("TEXT")));
    db().exec(QStringLiteral("UPDATE EMP SET UAN_NO = '1001' WHERE EMP_ID = ?"), {a});
    db().exec(QStringLiteral("UPDATE EMP SET UAN_NO = '1002' WHERE EMP_ID = ?"), {a});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UAN_NO FROM EMPH ORDER BY HID DESC LIMIT 1")).toString(), QString());

    Create_History_Tables(db());
    Create_History_Triggers(db());
    db().exec(QStringLiteral("UPDATE EMP SET UAN_NO = '1003' WHERE EMP_ID = ?"), {a});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UAN_NO FROM EMPH ORDER BY HID DESC LIMIT 1")).toString(), QStringLiteral("1002"));
    // One trigger per event, however often the steps run.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPH")).toInt(), 3);
}

ZORV_INSTANTIATE_BACKENDS(MinimalTablesTest);

// ---- column names ------------------------------------------------------------------------

TEST(PivotColumnStems, Cases)
{
    const QStringList five{QStringLiteral("_AMOUNT"), QStringLiteral("_PAMOUNT"), QStringLiteral("_PAMOUNT_PRV"),
                           QStringLiteral("_PAYSLIP"), QStringLiteral("_REMARK")};
    const QString long60 = QString(60, QLatin1Char('x'));
    struct Case {
        const char* what;
        QList<PivotMaster> masters;
        QStringList suffixes;
        QStringList reserved;
        QStringList expected;
    };
    const QList<Case> cases{
        {"plain names stay", {{1, QStringLiteral("Basic")}, {2, QStringLiteral("H R A")}}, five, {},
         {QStringLiteral("Basic"), QStringLiteral("H R A")}},
        {"longest column just fits", {{1, QString(51, QLatin1Char('a'))}}, five, {}, {QString(51, QLatin1Char('a'))}},
        {"one byte too long", {{7, QString(52, QLatin1Char('a'))}}, five, {}, {QString(49, QLatin1Char('a')) + QStringLiteral("~7")}},
        {"lower id keeps the name", {{9, QStringLiteral("bonus")}, {3, QStringLiteral("Bonus")}}, five, {},
         {QStringLiteral("bonus~9"), QStringLiteral("Bonus")}},
        {"leading column taken", {{4, QStringLiteral("EMP_ID")}}, {}, {QStringLiteral("EMP_ID")}, {QStringLiteral("EMP_ID~4")}},
        {"blank field name", {{5, QString()}}, {}, {}, {QStringLiteral("~5")}},
        {"blank head name with suffix", {{5, QString()}}, {QStringLiteral("_QTY")}, {}, {QString()}},
        {"two long names", {{1, long60 + QStringLiteral("AAA")}, {2, long60 + QStringLiteral("BBB")}}, {QStringLiteral("_QTY")}, {},
         {long60.left(57) + QStringLiteral("~1"), long60.left(57) + QStringLiteral("~2")}},
        {"shortened name taken too", {{1, QStringLiteral("x~3")}, {2, QStringLiteral("X")}, {3, QStringLiteral("x")}}, {}, {},
         {QStringLiteral("x~3"), QStringLiteral("X"), QStringLiteral("x~3_2")}},
        {"NUL removed", {{1, QStringLiteral("a") + QChar(0) + QStringLiteral("b")}}, {}, {}, {QStringLiteral("ab")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList got = pivotColumnStems(c.masters, c.suffixes, c.reserved);
        EXPECT_EQ(got, c.expected);
        for (const QString& s : got)
            for (const QString& suf : c.suffixes.isEmpty() ? QStringList{QString()} : c.suffixes)
                EXPECT_LE((s + suf).toUtf8().size(), kMaxColumnNameBytes);
    }
    // Multi-byte names are cut between characters.
    const QString deva = QString(40, QChar(0x0915)); // 3 bytes each in UTF-8
    const QStringList got = pivotColumnStems({{12, deva}}, {QStringLiteral("_QTY")});
    EXPECT_EQ(got.at(0), QString(18, QChar(0x0915)) + QStringLiteral("~12"));
}

TEST(PivotColumnStems, QuoteIdentifier)
{
    EXPECT_EQ(quoteIdentifier(QStringLiteral("Say \"hi\"")), QStringLiteral("\"Say \"\"hi\"\"\""));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("O'Brien")), QStringLiteral("\"O'Brien\""));
}

} // namespace
