#include "reports/registers/registers.h"
#include "statutory/ptax/ptaxreports.h"
#include "statutory/ptax/ptaxstatement.h"
#include "tests/reports/registers/registersfixture.h"

namespace zorv::test {
namespace {

using ptax::SlabStatement;
using reports::ReportInputError;

// February 2025 at Pune and Mumbai, both in Maharashtra; Pune's slabs 0-7,500, 7,501-10,000 and
// 10,001 up; Mumbai's the same.
class PtaxStatementTest : public RegistersTest {
protected:
    void SetUp() override
    {
        RegistersTest::SetUp();
        if (IsSkipped())
            return;
        const qint64 mh = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('MAHARASHTRA TEST', 27)"), {});
        const qint64 ka = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('KARNATAKA TEST', 29)"), {});
        db().execute(QStringLiteral("UPDATE LOCATION SET STATE = ? WHERE ID = ?"), {mh, pune});
        db().execute(QStringLiteral("UPDATE LOCATION SET STATE = ? WHERE ID = ?"), {ka, mumbai});
        for (qint64 loc : {pune, mumbai})
            for (const auto& s : {std::array<double, 3>{0, 7500, 0}, {7501, 10000, 175}, {10001, 99999999, 200}})
                db().insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, NO_EMP, EMP_AMT) "
                                           "VALUES (?, ?, ?, ?, 7, 7)"),
                            {loc, s[0], s[1], s[2]});
    }

    // An employee with one professional-tax line of the month.
    qint64 line(const char* code, qint64 loc, double onAmt, double tax, qint64 head = 0, const QDate& month = {2025, 2, 1})
    {
        const qint64 e = addEmployee(QLatin1String(code), QStringLiteral("Emp ") + QLatin1String(code), loc, 0, 0);
        addLines(e, month, {{head ? head : ptax, tax}});
        db().execute(QStringLiteral("UPDATE ATTS SET ON_AMT = ? WHERE EMP_ID = ?"), {onAmt, e});
        return e;
    }

    reports::ReportRequest february(const QString& option, const char* grouping = "L") const
    {
        reports::ReportRequest r = request(option);
        r.month = QDate(2025, 2, 1);
        r.answers.insert(QStringLiteral("grouping"), QLatin1String(grouping));
        return r;
    }

    QList<QSqlRecord> rowsOf(const reports::ReportJob& job) const
    {
        QList<QSqlRecord> out;
        for (const QSqlRecord& r : db().rows(job.sql, job.params))
            out << r;
        return out;
    }
};

TEST_P(PtaxStatementTest, SlabCountFollowsTheProcessingRuleAndTheUsersLocations)
{
    payroll::PayrollContext c = context();
    EXPECT_EQ(ptax::ptaxSlabCounts(c, QDate(2025, 2, 1)).status, SlabStatement::Status::NoLines);
    const qint64 other = addHead(QStringLiteral("P Tax Old"), QStringLiteral("D"), 12);
    line("101", pune, 7500.5, 175);       // between slabs: the next one
    line("102", pune, 12000, 300);        // February's 300 is what was deducted
    line("103", pune, 10000, 175);
    line("104", pune, 5000, 0);           // a nil rate: counted all the same
    line("105", pune, 12000, 200, other); // another head
    line("106", pune, 12000, 200, 0, {2025, 1, 1});
    line("107", pune, 12000, 200, 0, {2025, 3, 1});   // the next month's first day
    line("201", mumbai, 20000, 300);
    line("202", mumbai, 1e9, 200);        // above every slab

    const SlabStatement all = ptax::ptaxSlabCounts(c, QDate(2025, 2, 1));
    ASSERT_EQ(all.status, SlabStatement::Status::Counted);
    ASSERT_EQ(all.rows.size(), 6u);
    EXPECT_EQ(all.rows[0].location, QStringLiteral("MUMBAI"));
    EXPECT_EQ(all.rows[2].employees, 1);
    EXPECT_EQ(all.rows[2].amount, 300);
    EXPECT_EQ(all.rows[3].location, QStringLiteral("PUNE"));
    EXPECT_EQ(all.rows[3].employees, 1);
    EXPECT_EQ(all.rows[3].amount, 0);
    EXPECT_EQ(all.rows[4].employees, 2);
    EXPECT_EQ(all.rows[4].amount, 350);
    EXPECT_EQ(all.rows[5].employees, 1);
    EXPECT_EQ(all.rows[5].amount, 300);
    EXPECT_EQ(all.lines, 6);
    EXPECT_EQ(all.uncounted, 1);

    c.userLocations = {int(pune)};
    const SlabStatement mine = ptax::ptaxSlabCounts(c, QDate(2025, 2, 1));
    ASSERT_EQ(mine.rows.size(), 3u);
    EXPECT_EQ(mine.rows[1].employees, 2);
    EXPECT_EQ(mine.lines, 4);
    // A picked location the user may not see lists nothing.
    EXPECT_EQ(ptax::ptaxSlabCounts(c, QDate(2025, 2, 1), {}, {int(mumbai)}).status, SlabStatement::Status::NoSlabs);
    // The location slabs keep what they held: the counts belong to the run.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(NO_EMP) FROM PTAX")).toInt(), 42);
}

TEST_P(PtaxStatementTest, SlabWiseStatementPrintsThisRunsCounts)
{
    line("101", pune, 7500.5, 175);
    line("102", pune, 12000, 300);
    line("201", mumbai, 20000, 300);
    const reports::ReportJob job = ptax::buildPtaxSlabStatement(context(), february(QStringLiteral("OPROFESSIONAL_TAX")));
    EXPECT_EQ(job.templateName, QStringLiteral("PTAX"));
    const auto rows = rowsOf(job);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[1].value(QStringLiteral("GROUP_NAME")).toString(), QStringLiteral("MUMBAI"));
    EXPECT_EQ(rows[4].value(QStringLiteral("NO_EMP")).toInt(), 1);
    EXPECT_EQ(rows[5].value(QStringLiteral("EMP_AMT")).toDouble(), 300);
    const QString text = render(job, QStringLiteral("ptax-slabs"));
    EXPECT_TRUE(text.contains(QStringLiteral("Professional Tax For The Month of February-25"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Grand Total")));
    EXPECT_TRUE(text.contains(QStringLiteral("775.00")));     // 175 + 300 + 300
    EXPECT_TRUE(text.contains(QStringLiteral("7,501.00")));

    // By state, for one picked location: only its slabs, titled with its name.
    reports::ReportRequest picked = february(QStringLiteral("OPROFESSIONAL_TAX"), " l");
    picked.locationIds = {int(pune)};
    picked.criteria.sql = QStringLiteral(" AND EMP.LOCATION IN (?)");
    picked.criteria.params = {pune};
    const reports::ReportJob one = ptax::buildPtaxSlabStatement(context(), picked);
    const auto prow = rowsOf(one);
    ASSERT_EQ(prow.size(), 3);
    EXPECT_EQ(prow[0].value(QStringLiteral("GROUP_NAME")).toString(), QStringLiteral("MAHARASHTRA TEST"));
    EXPECT_EQ(one.formulas.value(QStringLiteral("MLOC_STATE")).toString(), QStringLiteral(" l"));
    EXPECT_TRUE(one.formulas.value(QStringLiteral("MTITLE")).toString().endsWith(QStringLiteral("[PUNE]")));
}

TEST_P(PtaxStatementTest, EmployeeWiseStatementOrdersCodesAndHonoursTheUsersLocations)
{
    line("B7", pune, 12000, 300);
    line("10", pune, 12000, 300);
    line("9", pune, 9000, 175);
    line("201", mumbai, 20000, 300);
    payroll::PayrollContext c = context();
    const reports::ReportJob job = ptax::buildPtaxEmployeeStatement(c, february(QStringLiteral("OPROFESSIONAL_TAX_EMP"), "l"));
    EXPECT_EQ(job.templateName, QStringLiteral("PTAXEMP"));
    QStringList codes;
    for (const QSqlRecord& r : rowsOf(job))
        codes << r.value(QStringLiteral("EMP_CODE")).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("201"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("B7")}));
    const QString text = render(job, QStringLiteral("ptax-employees"));
    EXPECT_TRUE(text.contains(QStringLiteral("Emp B7"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,075.00")));

    c.userLocations = {int(mumbai)};
    QStringList mine;
    for (const QSqlRecord& r : rowsOf(ptax::buildPtaxEmployeeStatement(c, february(QStringLiteral("OPROFESSIONAL_TAX_EMP")))))
        mine << r.value(QStringLiteral("EMP_CODE")).toString();
    EXPECT_EQ(mine, QStringList{QStringLiteral("201")});

    reports::ReportRequest march = february(QStringLiteral("OPROFESSIONAL_TAX_EMP"));
    march.month = QDate(2025, 3, 1);
    EXPECT_THROW(ptax::buildPtaxEmployeeStatement(context(), march), ReportInputError);
    try {
        ptax::buildPtaxSlabStatement(context(), march);
        ADD_FAILURE() << "no lines in March";
    } catch (const ReportInputError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Record Not Found..."));
    }

    // No slab in the master: both statements refuse before anything else.
    db().execute(QStringLiteral("DELETE FROM PTAX"));
    for (const char* option : {"OPROFESSIONAL_TAX", "OPROFESSIONAL_TAX_EMP"}) {
        SCOPED_TRACE(option);
        const reports::ReportRequest r = february(QLatin1String(option));
        try {
            if (QLatin1String(option) == QLatin1String("OPROFESSIONAL_TAX"))
                ptax::buildPtaxSlabStatement(context(), r);
            else
                ptax::buildPtaxEmployeeStatement(context(), r);
            ADD_FAILURE() << "no slab in the master";
        } catch (const ReportInputError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Professional Tax Not Define in Master File..."));
        }
    }
}

// Either statement first counts the month's lines into the location slabs, where the update of
// all locations reads them; a month without lines leaves the last counts.
TEST_P(PtaxStatementTest, SlabCountRunWritesTheCountsIntoTheLocationSlabs)
{
    line("101", pune, 7500.5, 175);
    line("102", pune, 12000, 300);
    line("103", pune, 10000, 175);
    line("201", mumbai, 20000, 300);
    const auto written = [&] {
        QStringList out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT LOCATION_ID, FAMOUNT, NO_EMP, EMP_AMT FROM PTAX ORDER BY LOCATION_ID, FAMOUNT")))
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.value(0).toLongLong() == pune ? QLatin1String("P") : QLatin1String("M"))
                       .arg(r.value(1).toDouble())
                       .arg(r.value(2).toInt())
                       .arg(r.value(3).toDouble());
        return out.join(QLatin1Char('|')).toStdString();
    };
    const std::string pBefore = "P 0 0 0|P 7501 2 350|P 10001 1 300|";   // Pune's id is the lower

    // The user sees Pune only: Mumbai's slabs are written 0 and 0.
    payroll::PayrollContext c = context();
    c.userLocations = {int(pune)};
    for (const char* option : {"OPROFESSIONAL_TAX", "OPROFESSIONAL_TAX_EMP"}) {
        SCOPED_TRACE(option);
        db().execute(QStringLiteral("UPDATE PTAX SET NO_EMP = 7, EMP_AMT = 7"));
        EXPECT_EQ(ptax::ptaxSlabCountRun(c, february(QLatin1String(option))), QString());
        EXPECT_EQ(written(), pBefore + "M 0 0 0|M 7501 0 0|M 10001 0 0");
    }

    // Every location the user sees: Mumbai's 20,000 in its top slab.
    ptax::ptaxSlabCountRun(context(), february(QStringLiteral("OPROFESSIONAL_TAX")));
    EXPECT_EQ(written(), pBefore + "M 0 0 0|M 7501 0 0|M 10001 1 300");

    // No line in March: refused, the counts stay.
    reports::ReportRequest march = february(QStringLiteral("OPROFESSIONAL_TAX"));
    march.month = QDate(2025, 3, 1);
    EXPECT_EQ(ptax::ptaxSlabCountRun(context(), march), QStringLiteral("Record Not Found..."));
    EXPECT_EQ(written(), pBefore + "M 0 0 0|M 7501 0 0|M 10001 1 300");

    db().execute(QStringLiteral("DELETE FROM PTAX"));
    EXPECT_EQ(ptax::ptaxSlabCountRun(context(), february(QStringLiteral("OPROFESSIONAL_TAX_EMP"))),
              QStringLiteral("Professional Tax Not Define in Master File..."));
}

// Pune's top slab taxes by gender (women nil) with 100 more in February on its 200, as
// Maharashtra's does up to 25,000: February's rows print the rate each class paid, and the woman
// on the nil rate is counted and listed as the return counts her.
TEST_P(PtaxStatementTest, FebruaryRatesAndNilRateEmployeesOfAGenderBasedSlab)
{
    db().execute(QStringLiteral("UPDATE PTAX SET PTAXYN = 1, PTAMOUNT2 = 0, FEB_EXTRA = 100, FEB_EXTRA_ON = 200 "
                                "WHERE LOCATION_ID = ? AND FAMOUNT = 10001"),
                 {pune});
    const qint64 man = line("101", pune, 15600, 300);
    const qint64 woman = line("102", pune, 25000, 0);
    line("103", pune, 9000, 175);
    line("104", pune, 0, 0);                // paid nothing this month: not an employee of the return
    db().execute(QStringLiteral("UPDATE EMP SET GENDER = 'M' WHERE EMP_ID = ?"), {man});
    db().execute(QStringLiteral("UPDATE EMP SET GENDER = 'F' WHERE EMP_ID = ?"), {woman});

    payroll::PayrollContext c = context();
    c.userLocations = {int(pune)};
    const SlabStatement counts = ptax::ptaxSlabCounts(c, QDate(2025, 2, 1));
    ASSERT_EQ(counts.status, SlabStatement::Status::Counted);
    ASSERT_EQ(counts.rows.size(), 4u);
    const struct {
        ptax::PtaxClass klass;
        double rate;
        int employees;
        double amount;
    } expected[] = {
        {ptax::PtaxClass::All, 0, 0, 0},
        {ptax::PtaxClass::All, 175, 1, 175},
        {ptax::PtaxClass::Men, 300, 1, 300},     // 200 + February's 100
        {ptax::PtaxClass::Women, 0, 1, 0},
    };
    for (size_t i = 0; i < counts.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(counts.rows[i].klass, expected[i].klass);
        EXPECT_EQ(counts.rows[i].rate, expected[i].rate);
        EXPECT_EQ(counts.rows[i].employees, expected[i].employees);
        EXPECT_EQ(counts.rows[i].amount, expected[i].amount);
    }
    EXPECT_EQ(counts.lines, 3);
    // In January the men's rate of the slab is its 200.
    EXPECT_EQ(ptax::ptaxSlabCounts(c, QDate(2025, 1, 1)).rows[2].rate, 200);

    const reports::ReportJob job = ptax::buildPtaxSlabStatement(c, february(QStringLiteral("OPROFESSIONAL_TAX")));
    QStringList printed;
    for (const QSqlRecord& r : rowsOf(job))
        printed << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.value(QStringLiteral("FAMOUNT")).toDouble())
                       .arg(r.value(QStringLiteral("PT_CLASS")).toString())
                       .arg(r.value(QStringLiteral("PTAMOUNT")).toDouble())
                       .arg(r.value(QStringLiteral("NO_EMP")).toInt());
    EXPECT_EQ(printed.join(QLatin1Char('|')).toStdString(), "0  0 0|7501  175 1|10001 Men 300 1|10001 Women 0 1");
    const QString text = render(job, QStringLiteral("ptax-gender"));
    EXPECT_TRUE(text.contains(QStringLiteral("300.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Women")));

    QStringList listed;
    for (const QSqlRecord& r : rowsOf(ptax::buildPtaxEmployeeStatement(c, february(QStringLiteral("OPROFESSIONAL_TAX_EMP")))))
        listed << r.value(QStringLiteral("EMP_CODE")).toString() + QLatin1Char('/') + QString::number(r.value(QStringLiteral("PAMOUNT")).toDouble());
    EXPECT_EQ(listed, (QStringList{QStringLiteral("101/300"), QStringLiteral("102/0"), QStringLiteral("103/175")}));
}

ZORV_INSTANTIATE_BACKENDS(PtaxStatementTest);

} // namespace
} // namespace zorv::test
