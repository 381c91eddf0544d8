#include "company/yearend.h"
#include "company/companywizard.h"
#include "foundation/context/settingnumbers.h"
#include "platform/crypto/passwordhash.h"
#include "tests/imports/importfixture.h"
#include "tests/support/upgraderecipe.h"

#include <QSqlRecord>
#include <memory>

using namespace zorv::imports;

namespace zorv::test {

// The fixture's company is last year's (2024-25) with employees, leave openings, loans, users and
// investment heads; `next` is a new company-year (2025-26) made by the real upgrade, as a new
// year's database is before the carry-over.
class YearEndTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        e1 = saveNew(validEntry(QStringLiteral("1")));
        employee::EmployeeEntry e = validEntry(QStringLiteral("2"));
        e.location = QStringLiteral("Pune");
        e2 = saveNew(e);
        const db::Database& d = db();
        d.exec(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) VALUES (?, ?, 12.5, 3, ?)"),
               {e1, leaveEL, QDate(2024, 4, 1)});
        d.exec(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, MAX_LIMIT) VALUES (20242025, 'PPF', '80C', 150000)"));
        // A loan of 10000 paid 9999.60 in all (repaid in whole rupees), one paid in part, one without instalments.
        repaid = d.insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_AMT) VALUES (?, 10000)"), {e1});
        const QString inst = QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, PAID_AMT, PAID_AMT_EXTRA) VALUES (?, ?, ?, ?)");
        d.exec(inst, {repaid, QDate(2024, 5, 1), 5000.0, 0.0});
        d.exec(inst, {repaid, QDate(2024, 6, 1), 4000.0, 999.60});
        partly = d.insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_AMT) VALUES (?, 10000)"), {e2});
        d.exec(inst, {partly, QDate(2024, 5, 1), 9000.0, 499.0});
        fresh = d.insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_AMT) VALUES (?, 5000)"), {e2});
        // A user of an older year with a clear-text password, and one with a hash.
        clerk = d.insert(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD) VALUES ('CLERK2', 'SECRET')"), {});
        hashed = crypto::hashPassword(QStringLiteral("OTHER"));
        d.exec(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD) VALUES ('CLERK3', ?)"), {hashed});
        d.exec(QStringLiteral("INSERT INTO USERLOCATION (USER_ID, LOCATION_ID) VALUES (?, ?)"), {clerk, loc1});
        d.exec(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('SHOE', 'Shoe', 'Numeric')"));
        d.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, FDATE, TDATE) VALUES ('Test Company', ?, ?)"),
               {QDate(2024, 4, 1), QDate(2025, 3, 31)});
        // Ids with gaps, so that a copy that renumbers is seen.
        d.exec(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'DESIG'"));
        d.insert(QStringLiteral("INSERT INTO ALLMST (ID, TABLE_NAME, FIELD_NAME) VALUES (907, 'DESIG', 'Manager')"), {});

        next = std::make_unique<TempCompany>(backend());
        schema::UpgradeContext u;
        u.companyCode = next->code();
        u.companyName = QStringLiteral("Test Company 2025");
        u.fyStart = QDate(2025, 4, 1);
        u.fyEnd = QDate(2026, 3, 31);
        u.monthStart = QDate(2025, 4, 1);
        makeUpgradedCompany(*next, "yearend-next", u, 1);
    }
    void TearDown() override
    {
        next.reset();
        ImportTest::TearDown();
    }

    payroll::PayrollContext nextYear() const
    {
        payroll::PayrollContext c;
        c.db = next->db();
        c.companyCode = next->code();
        c.fyStart = QDate(2025, 4, 1);
        c.fyEnd = QDate(2026, 3, 31);
        c.fyId = 20252026;
        return c;
    }

    // Every row of a table, in key order, each as the text of its values in the given columns.
    static QStringList rowsOf(const db::Database& d, const QString& table, const QStringList& columns)
    {
        const schema::TableDef* def = schema::findTable(table);
        const QString order = def && !def->key.isEmpty() ? def->key : columns.front();
        QStringList out;
        for (const QSqlRecord& r : d.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(QLatin1Char(',')), table, order))) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = r.value(i);
                if (v.isNull())
                    values << QStringLiteral("<null>");
                else if (v.typeId() == QMetaType::QDate)
                    values << v.toDate().toString(Qt::ISODate);
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                    values << QString::number(v.toDouble(), 'g', 15);
                else
                    values << v.toString();
            }
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // Row counts of the tables a run may touch.
    std::map<QString, qint64> counts(const db::Database& d) const
    {
        std::map<QString, qint64> out;
        QStringList tables = yearEndTables(YearEndMode::Masters);
        tables << QStringLiteral("FORM16");
        for (const QString& t : tables)
            out[t] = d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toLongLong();
        return out;
    }

    std::unique_ptr<TempCompany> next;
    qint64 e1 = 0, e2 = 0, repaid = 0, partly = 0, fresh = 0, clerk = 0;
    QString hashed;
};

// The masters reach the new year table by table with their ids; the year's fix-ups follow.
TEST_P(YearEndTest, MastersArriveTableByTableAndTheYearIsPrepared)
{
    const payroll::PayrollContext target = nextYear();
    const YearEndPlan plan = planYearEnd(target, db(), YearEndMode::Masters, true);
    ASSERT_EQ(plan.status, YearEndStatus::Done) << plan.message.toStdString();
    EXPECT_EQ(plan.tables.size(), 31);

    QStringList told;
    const YearEndResult r = runYearEnd(target, db(), YearEndMode::Masters, true, [&](const QString& t) { told << t; });
    ASSERT_EQ(r.status, YearEndStatus::Done) << r.message.toStdString();
    EXPECT_EQ(told, yearEndTables(YearEndMode::Masters));
    EXPECT_EQ(r.repaidLoansRemoved, 1);

    // Columns the fix-ups change are compared apart.
    const std::map<QString, QStringList> changed = {{QStringLiteral("EMPLEAVE"), {"OP_QTY", "ALLOTED"}},
                                                    {QStringLiteral("INVESTH"), {"FY_ID"}},
                                                    {QStringLiteral("COMPANY"), {"FDATE", "TDATE"}},
                                                    {QStringLiteral("USERMAN"), {"PASSWORD"}}};
    for (const QString& t : yearEndTables(YearEndMode::Masters)) {
        if (t == QLatin1String("LOAN") || t == QLatin1String("LOANDET"))
            continue;
        SCOPED_TRACE(t.toStdString());
        QStringList columns = db().columns(t);
        if (changed.count(t))
            for (const QString& c : changed.at(t))
                columns.removeAll(c);
        EXPECT_EQ(rowsOf(next->db(), t, columns), rowsOf(db(), t, columns));
    }
    const QStringList desig = rowsOf(next->db(), QStringLiteral("ALLMST"), {"ID", "FIELD_NAME"}).filter(QStringLiteral("Manager"));
    EXPECT_EQ(desig, QStringList{QStringLiteral("907|Manager")});

    const db::Database& n = next->db();
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE FY_ID = 20252026")).toInt(), 2);
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE FY_ID = 20252026 AND EMP_ID IN (?, ?)"), {e1, e2}).toInt(), 2);
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE OP_QTY <> 0 OR ALLOTED <> 0")).toInt(), 0);
    EXPECT_GT(n.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")).toInt(), 0);
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM INVESTH WHERE FY_ID <> 20252026")).toInt(), 0);
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM INVESTH")).toInt(), db().scalar(QStringLiteral("SELECT COUNT(*) FROM INVESTH")).toInt());
    const auto company = n.row(QStringLiteral("SELECT FDATE, TDATE FROM COMPANY"));
    ASSERT_TRUE(company);
    EXPECT_EQ(db::toDate(company->value(0)), QDate(2025, 4, 1));
    EXPECT_EQ(db::toDate(company->value(1)), QDate(2026, 3, 31));
    // The repaid loan and its instalments go; the others stay with theirs.
    EXPECT_FALSE(n.scalar(QStringLiteral("SELECT ID FROM LOAN WHERE ID = ?"), {repaid}).isValid());
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {repaid}).toInt(), 0);
    EXPECT_TRUE(n.scalar(QStringLiteral("SELECT ID FROM LOAN WHERE ID = ?"), {partly}).isValid());
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {partly}).toInt(), 1);
    EXPECT_TRUE(n.scalar(QStringLiteral("SELECT ID FROM LOAN WHERE ID = ?"), {fresh}).isValid());
    // No password arrives in clear: the clear one is hashed, a hash is kept as it was.
    const QString clerkPassword = n.scalar(QStringLiteral("SELECT PASSWORD FROM USERMAN WHERE ID = ?"), {clerk}).toString();
    EXPECT_TRUE(crypto::isPasswordHash(clerkPassword));
    EXPECT_TRUE(crypto::verifyPassword(clerkPassword, QStringLiteral("SECRET")));
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT PASSWORD FROM USERMAN WHERE USER_NAME = 'CLERK3'")).toString(), hashed);
    for (const QSqlRecord& u : n.rows(QStringLiteral("SELECT PASSWORD FROM USERMAN")))
        EXPECT_TRUE(crypto::isPasswordHash(u.value(0).toString()));
    // New rows of the new year take ids after the copied ones.
    const qint64 added = n.insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('NEW1', 'New One')"), {}, QStringLiteral("EMP_ID"));
    EXPECT_GT(added, std::max(e1, e2));
    EXPECT_GT(n.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Peon')"), {}), 907);
}

// A loan whose last instalment falls in the new year reaches it with that instalment still owed,
// also when what was paid has passed its principal: the instalments that collect the interest
// are owed until they are paid.
TEST_P(YearEndTest, ALoanRunningIntoTheNewYearArrivesWithWhatIsStillOwed)
{
    const db::Database& d = db();
    // 20,000 lent at interest: twelve instalments of 2,000 from May 2024 to April 2025, the
    // eleven of this year paid by salary.
    const qint64 interest = d.insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_AMT, INSTALLMENT, INT_PERCENT, LOAN_DATE) "
                                                    "VALUES (?, 20000, 2000, 12, ?)"),
                                     {e1, QDate(2024, 5, 1)});
    for (int i = 0; i < 12; ++i) {
        const QDate month = QDate(2024, 5, 1).addMonths(i);
        d.exec(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, SRNO, AMOUNT, PAID_AMT) VALUES (?, ?, ?, 2000, ?)"),
               {interest, month, i + 1, month < QDate(2025, 4, 1) ? 2000.0 : 0.0});
    }
    // One paid in full, interest and all.
    const qint64 closed = d.insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_AMT) VALUES (?, 3000)"), {e2});
    for (int i = 0; i < 2; ++i)
        d.exec(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, SRNO, AMOUNT, PAID_AMT) VALUES (?, ?, ?, 1600, 1600)"),
               {closed, QDate(2024, 6, 1).addMonths(i), i + 1});

    const YearEndResult r = runYearEnd(nextYear(), db(), YearEndMode::Masters, true);
    ASSERT_EQ(r.status, YearEndStatus::Done) << r.message.toStdString();
    const db::Database& n = next->db();
    EXPECT_FALSE(n.scalar(QStringLiteral("SELECT ID FROM LOAN WHERE ID = ?"), {closed}).isValid());
    ASSERT_TRUE(n.scalar(QStringLiteral("SELECT ID FROM LOAN WHERE ID = ?"), {interest}).isValid());
    const auto april = n.row(QStringLiteral("SELECT AMOUNT, PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                             {interest, db::dateParam(QDate(2025, 4, 1)), db::dateParam(QDate(2025, 4, 30))});
    ASSERT_TRUE(april);
    EXPECT_DOUBLE_EQ(april->value(0).toDouble(), 2000);
    EXPECT_DOUBLE_EQ(april->value(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(n.scalar(QStringLiteral("SELECT SUM(AMOUNT - PAID_AMT - PAID_AMT_EXTRA) FROM LOANDET WHERE LOAN_ID = ?"), {interest})
                         .toDouble(),
                     2000);
}

// The settings come over as they stand, the wage ceilings with them: a company-year of 2027-28
// carried from 2026-27 keeps a "PF On Maximum Salary" of 15,000 typed under the old law (each
// month's run reads the law of its days above it), a "Maximum Pensionable Amount" of 30,000 (which
// no run applies), a blank ESI ceiling and its other settings.
TEST_P(YearEndTest, CarriedSettingsStayAsTheyWere)
{
    using security::writeSetting;
    const struct {
        int setting;
        const char* name;
        const char* value;
    } carried[] = {
        {Setting::PFOnMaximumSalary, "PF On Maximum Salary", "15000"},
        {Setting::MaximumPensionableAmount, "Maximum Pensionable Amount", "30000"},
        {Setting::ESICOnMaximumSalary, "ESIC On Maximum Salary", ""},
        {Setting::PFOnMaximumSalaryBeforeSEP2014, "PF On Maximum Salary Before SEP/2014", "6500"},
        {Setting::ReportsFolderName, "Reports Folder Name", "ACMEREP"},
    };
    for (const auto& c : carried)
        writeSetting(db(), c.setting, QLatin1String(c.value), false);
    const db::Database& n = next->db();
    const YearEndResult r = carryIntoNextYear(n, next->code(), QDate(2027, 4, 1), db());
    ASSERT_EQ(r.status, YearEndStatus::Done) << r.message.toStdString();
    for (const auto& c : carried) {
        EXPECT_EQ(n.scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"),
                           {QLatin1String(c.name)})
                      .toString(),
                  QLatin1String(c.value))
            << c.name;
        EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {QLatin1String(c.name)})
                      .toInt(),
                  1)
            << c.name;
    }
}

// A second run of the masters finds the employees and writes nothing; the other modes replace
// only their own tables, and a second run gives the same rows.
TEST_P(YearEndTest, RerunsDuplicateNothing)
{
    const payroll::PayrollContext target = nextYear();
    ASSERT_EQ(runYearEnd(target, db(), YearEndMode::Masters, true).status, YearEndStatus::Done);
    const auto after = counts(next->db());
    const YearEndResult again = runYearEnd(target, db(), YearEndMode::Masters, true);
    EXPECT_EQ(again.status, YearEndStatus::Refused);
    EXPECT_EQ(again.message, QStringLiteral("Data Already Exist"));
    EXPECT_EQ(counts(next->db()), after);

    db().exec(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, (SELECT MIN(ID) FROM UDF_MST), '9')"), {e1});
    next->db().exec(QStringLiteral("UPDATE EMPLEAVE SET OP_QTY = 4"));
    for (const YearEndMode mode : {YearEndMode::UdfMasters, YearEndMode::UserLocations}) {
        for (int run = 0; run < 2; ++run) {
            const YearEndPlan plan = planYearEnd(target, db(), mode, true);
            ASSERT_EQ(plan.status, YearEndStatus::Done) << plan.message.toStdString();
            ASSERT_EQ(runYearEnd(target, db(), mode, true).status, YearEndStatus::Done);
            for (const QString& t : yearEndTables(mode))
                EXPECT_EQ(rowsOf(next->db(), t, db().columns(t)), rowsOf(db(), t, db().columns(t))) << t.toStdString();
        }
    }
    EXPECT_EQ(next->db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF")).toInt(), 1);
    // Only their own tables: the year's leave openings and FORM16 rows are as they were.
    EXPECT_EQ(next->db().scalar(QStringLiteral("SELECT MIN(OP_QTY) FROM EMPLEAVE")).toDouble(), 4.0);
    EXPECT_EQ(next->db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM16")).toInt(), after.at(QStringLiteral("FORM16")));
}

// A run stopped part-way (the program killed, a table that fails) leaves the new year as it was.
TEST_P(YearEndTest, AStoppedRunLeavesTheTargetAsItWas)
{
    const payroll::PayrollContext target = nextYear();
    const auto before = counts(next->db());
    const QStringList leaveHeads = rowsOf(next->db(), QStringLiteral("LEAVEMST"), {"ID", "LEAVE_HEAD"});
    EXPECT_THROW(runYearEnd(target, db(), YearEndMode::Masters, true,
                            [](const QString& t) {
                                if (t == QLatin1String("USERMAN"))
                                    throw std::runtime_error("stopped");
                            }),
                 std::runtime_error);
    EXPECT_EQ(counts(next->db()), before);
    EXPECT_EQ(rowsOf(next->db(), QStringLiteral("LEAVEMST"), {"ID", "LEAVE_HEAD"}), leaveHeads);

    // A table the source lacks refuses the run before anything is written.
    next->db().exec(QStringLiteral("UPDATE EMPLEAVE SET OP_QTY = 7"));
    const auto seeded = counts(next->db());
    db().exec(QStringLiteral("DROP TABLE STATE_LWF"));
    const YearEndResult missing = runYearEnd(target, db(), YearEndMode::Masters, true);
    EXPECT_EQ(missing.status, YearEndStatus::Refused);
    EXPECT_TRUE(missing.message.contains(QStringLiteral("STATE_LWF"))) << missing.message.toStdString();
    EXPECT_EQ(counts(next->db()), seeded);
}

// Every column of a source table is copied: one the open company's table lacks fails the run
// at that table, and what the run had copied before it is undone.
TEST_P(YearEndTest, ASourceColumnTheOpenCompanyLacksFailsTheRun)
{
    const payroll::PayrollContext target = nextYear();
    const auto before = counts(next->db());
    const QStringList heads = rowsOf(next->db(), QStringLiteral("EDPS"), {"ID", "EDPS"});
    db().exec(QStringLiteral("ALTER TABLE ALLMST ADD OLD_CODE VARCHAR(10)"));
    try {
        runYearEnd(target, db(), YearEndMode::Masters, true);
        ADD_FAILURE() << "the run went through";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("OLD_CODE"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_EQ(counts(next->db()), before);
    EXPECT_EQ(rowsOf(next->db(), QStringLiteral("EDPS"), {"ID", "EDPS"}), heads);
}

// The right, the user's allotted locations and the source being another company are checked
// before anything is read; the asset tables that neither year holds refuse the run.
TEST_P(YearEndTest, RightsLocationsAndSourceAreChecked)
{
    payroll::PayrollContext target = nextYear();
    const auto before = counts(next->db());
    struct Case {
        const char* what;
        bool mayRun;
        QList<int> locations;
        bool sameCompany;
        YearEndMode mode;
        YearEndStatus status;
    };
    const Case cases[] = {
        {"no right", false, {}, false, YearEndMode::Masters, YearEndStatus::NoRight},
        {"some locations only", true, {int(loc1)}, false, YearEndMode::UserLocations, YearEndStatus::NoRight},
        {"the open company itself", true, {}, true, YearEndMode::UdfMasters, YearEndStatus::Refused},
        {"asset tables absent", true, {}, false, YearEndMode::AssetMasters, YearEndStatus::Refused},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        target.userLocations = k.locations;
        const db::Database source = k.sameCompany ? next->db() : db();
        EXPECT_EQ(runYearEnd(target, source, k.mode, k.mayRun).status, k.status);
        if (k.mode != YearEndMode::AssetMasters) {
            EXPECT_EQ(importStates(target, &source, k.mayRun).status, k.status);
            EXPECT_EQ(importPreviousSalaries(target, &source, k.mayRun).status, k.status);
        }
        EXPECT_EQ(counts(next->db()), before);
    }
}

// The state tables arrive with their ids and gaps; names are corrected; one UTTARAKHAND stays
// and what named the others names it.
TEST_P(YearEndTest, StatesArriveWithTheirIdsAndOneUttarakhand)
{
    const db::Database& d = db();
    d.exec(QStringLiteral("DELETE FROM STATE_PTAX"));
    d.exec(QStringLiteral("DELETE FROM STATE_LWF"));
    d.exec(QStringLiteral("DELETE FROM STATE"));
    const std::pair<int, const char*> states[] = {{3, "TAMILNADU"}, {5, "UTTARAKHAND"}, {9, "Uttarakhand"}, {17, "CHHATISHGARH"}, {40, "UTTARAKHAND"}};
    for (const auto& [id, name] : states)
        d.exec(QStringLiteral("INSERT INTO STATE (ID, STATE, CODE) VALUES (?, ?, ?)"), {id, QLatin1String(name), id});
    d.exec(QStringLiteral("INSERT INTO STATE_PTAX (ID, STATE_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (21, 3, 0, 999999, 200)"));
    d.exec(QStringLiteral("INSERT INTO STATE_PTAX (ID, STATE_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (25, 9, 0, 999999, 150)"));
    d.exec(QStringLiteral("INSERT INTO STATE_LWF (ID, STATE_ID, WF_AMOUNT1) VALUES (31, 40, 10)"));
    d.exec(QStringLiteral("INSERT INTO STATE_LWF (ID, STATE_ID, WF_AMOUNT1) VALUES (32, 5, 12)"));
    const db::Database& n = next->db();
    const qint64 place = n.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, STATE) VALUES ('Dehradun', 40)"), {});

    const YearEndResult r = importStates(nextYear(), &d, true);
    ASSERT_EQ(r.status, YearEndStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Data Imported."));
    EXPECT_EQ(rowsOf(n, QStringLiteral("STATE"), {"ID", "STATE"}),
              (QStringList{"3|TAMIL NADU", "5|UTTARAKHAND", "17|CHHATTISGARH"}));
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT STATE FROM LOCATION WHERE ID = ?"), {place}).toInt(), 5);
    // The kept state had no slab: the duplicate's moves to it; it had a welfare-fund row: the duplicate's goes.
    EXPECT_EQ(rowsOf(n, QStringLiteral("STATE_PTAX"), {"ID", "STATE_ID", "PTAMOUNT"}), (QStringList{"21|3|200", "25|5|150"}));
    EXPECT_EQ(rowsOf(n, QStringLiteral("STATE_LWF"), {"ID", "STATE_ID", "WF_AMOUNT1"}), (QStringList{"32|5|12"}));
    // Again: the same tables.
    ASSERT_EQ(importStates(nextYear(), &d, true).status, YearEndStatus::Done);
    EXPECT_EQ(rowsOf(n, QStringLiteral("STATE"), {"ID", "STATE"}).size(), 3);
    EXPECT_GT(n.insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('GOA')"), {}), 17);
}

// Without a previous company-year (the setting blank) nothing is copied: Import State only mends
// the names and keeps one UTTARAKHAND, Import Prev Data changes nothing; both are done.
TEST_P(YearEndTest, WithoutAPreviousYearOnlyTheStateNamesAreMended)
{
    const db::Database& n = next->db();
    n.exec(QStringLiteral("DELETE FROM STATE WHERE STATE IN ('UTTARAKHAND', 'TAMILNADU', 'TAMIL NADU')"));
    const qint64 statesBefore = n.scalar(QStringLiteral("SELECT COUNT(*) FROM STATE")).toLongLong();
    const qint64 tamil = n.insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('TAMILNADU')"), {});
    const qint64 first = n.insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('UTTARAKHAND')"), {});
    n.insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('UTTARAKHAND')"), {});
    const bool hadCopy = n.tableExists(QStringLiteral("ATT_PRV"));

    const YearEndResult states = importStates(nextYear(), nullptr, true);
    ASSERT_EQ(states.status, YearEndStatus::Done) << states.message.toStdString();
    EXPECT_EQ(states.message, QStringLiteral("Data Imported."));
    EXPECT_TRUE(states.copied.empty());
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT STATE FROM STATE WHERE ID = ?"), {tamil}).toString(), QStringLiteral("TAMIL NADU"));
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM STATE WHERE STATE = 'UTTARAKHAND' AND ID <> ?"), {first}).toInt(), 0);
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM STATE")).toLongLong(), statesBefore + 2);

    const YearEndResult salaries = importPreviousSalaries(nextYear(), nullptr, true);
    ASSERT_EQ(salaries.status, YearEndStatus::Done) << salaries.message.toStdString();
    EXPECT_EQ(salaries.message, QStringLiteral("Data Imported."));
    EXPECT_EQ(n.tableExists(QStringLiteral("ATT_PRV")), hadCopy);
    EXPECT_FALSE(n.tableExists(QStringLiteral("PRV_LWP_PRV")));
    // The right is still needed.
    EXPECT_EQ(importStates(nextYear(), nullptr, false).status, YearEndStatus::NoRight);
}

// The previous year's salary copies are rebuilt whole, with this program's defaults, and a
// second run gives the same tables.
TEST_P(YearEndTest, PreviousSalaryCopiesAreRebuilt)
{
    const db::Database& d = db();
    const QDate may(2024, 5, 1);
    d.exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP) VALUES (?, ?, 1.5)"), {e1, may});
    d.exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 15000, 14500)"), {e1, may, basic});
    d.exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1800, 1800)"), {e2, may, pf});
    d.exec(QStringLiteral("INSERT INTO PRV_LWP (EMP_ID, MONTH, MONTH4) VALUES (?, ?, 2)"), {e1, may});
    const db::Database& n = next->db();
    // A stale copy is replaced; the copies the new year lacks are made.
    n.exec(schema::createTableSql(schema::copyOf(*schema::findTable(QStringLiteral("ATTS")), QStringLiteral("ATTS_PRV")), backend()));
    n.exec(QStringLiteral("INSERT INTO ATTS_PRV (ID, EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (999, 77, ?, 1, 5)"), {may});
    ASSERT_FALSE(n.tableExists(QStringLiteral("PRV_LWP_PRV")));

    for (int run = 0; run < 2; ++run) {
        const YearEndResult r = importPreviousSalaries(nextYear(), &d, true);
        ASSERT_EQ(r.status, YearEndStatus::Done) << r.message.toStdString();
        for (const auto& [from, to] : {std::pair{"ATTS", "ATTS_PRV"}, std::pair{"ATT", "ATT_PRV"}, std::pair{"PRV_LWP", "PRV_LWP_PRV"}}) {
            const QStringList columns = d.columns(QLatin1String(from));
            EXPECT_EQ(rowsOf(n, QLatin1String(to), columns), rowsOf(d, QLatin1String(from), columns)) << to;
        }
    }
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT COUNT(*) FROM ATTS_PRV WHERE ID = 999")).toInt(), 0);
    // A row written later with few columns gets the declared defaults.
    n.exec(QStringLiteral("INSERT INTO ATTS_PRV (ID, EMP_ID, MONTH) VALUES (5000, 1, ?)"), {may});
    EXPECT_EQ(n.scalar(QStringLiteral("SELECT PAMOUNT FROM ATTS_PRV WHERE ID = 5000")).toDouble(), 0.0);
    EXPECT_FALSE(n.scalar(QStringLiteral("SELECT EDPS_ID FROM ATTS_PRV WHERE ID = 5000")).isNull());
}

ZORV_INSTANTIATE_BACKENDS(YearEndTest);

} // namespace zorv::test
