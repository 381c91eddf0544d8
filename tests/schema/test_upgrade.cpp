#include "platform/db/bulkwriter.h"
#include "schema/maindb.h"
#include "schema/mailserver.h"
#include "schema/seeds.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "platform/paths/paths.h"
#include "platform/crypto/passwordhash.h"
#include "tests/schema/schemalisting.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QSqlRecord>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

using namespace zorv;
using namespace zorv::schema;

namespace {

QStringList definedTables()
{
    QStringList out;
    for (const TableDef& t : companyTables())
        out << t.name;
    return out;
}

QStringList fixtureListing()
{
    QFile f(QStringLiteral(ZORV_SCHEMA_FIXTURE));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            out << line;
    }
    out.sort();
    return out;
}

// Lines of `a` missing from `b`, one per line, for a readable failure.
std::string missing(const QStringList& a, const QStringList& b)
{
    QStringList out;
    for (const QString& s : a)
        if (!b.contains(s))
            out << s;
    return out.join(QLatin1Char('\n')).toStdString();
}

std::string text(const QStringList& l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

int count(const db::Database& db, const QString& sql, const db::Params& p = {})
{
    return db.scalar(sql, p).toInt();
}

// A state's welfare fund in the state master as "type/month1/employee/employer".
std::string welfareOf(const db::Database& db, const char* state)
{
    const auto r = db.row(QStringLiteral("SELECT WF_TYPE, WF_MONTH1, WF_AMOUNT1, WF_EMPL_AMOUNT1 FROM STATE_LWF "
                                         "INNER JOIN STATE ON STATE.ID = STATE_LWF.STATE_ID WHERE STATE.STATE = ?"),
                          {QLatin1String(state)});
    if (!r)
        return "none";
    return QStringLiteral("%1/%2/%3/%4").arg(r->value(0).toString(), r->value(1).toString()).arg(r->value(2).toDouble())
        .arg(r->value(3).toDouble()).toStdString();
}

// The indexes of a table as "NAME(COLUMN,COLUMN)", upper case, sorted.
QStringList indexesOf(const db::Database& db, const QString& table)
{
    QStringList out;
    if (db.isPostgres()) {
        for (const QSqlRecord& r : db.rows(QStringLiteral(
                 "SELECT i.relname, string_agg(a.attname, ',' ORDER BY k.n) FROM pg_index x "
                 "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
                 "JOIN pg_namespace ns ON ns.oid = t.relnamespace "
                 "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, n) "
                 "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
                 "WHERE ns.nspname = current_schema() AND t.relname = ? GROUP BY i.relname"),
                 {table.toLower()}))
            out << QStringLiteral("%1(%2)").arg(r.value(0).toString(), r.value(1).toString()).toUpper();
    } else {
        for (const QSqlRecord& i : db.rows(QStringLiteral("PRAGMA index_list(%1)").arg(table))) {
            const QString name = i.value(QStringLiteral("name")).toString();
            if (name.startsWith(QLatin1String("sqlite_")))
                continue;
            QStringList cols;
            for (const QSqlRecord& c : db.rows(QStringLiteral("PRAGMA index_info(%1)").arg(name)))
                cols << c.value(QStringLiteral("name")).toString();
            out << QStringLiteral("%1(%2)").arg(name, cols.join(QLatin1Char(','))).toUpper();
        }
    }
    out.sort();
    return out;
}

// The plan the database chooses for `sql` (which holds no bound values), as one text.
// PostgreSQL is told to avoid whole-table scans, which it prefers on tables this small.
QString planOf(const db::Database& db, const QString& sql)
{
    QStringList lines;
    if (db.isPostgres()) {
        db::Transaction tx(db);
        db.exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
        for (const QSqlRecord& r : db.rows(QStringLiteral("EXPLAIN ") + sql))
            lines << r.value(0).toString();
    } else {
        for (const QSqlRecord& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            lines << r.value(QStringLiteral("detail")).toString();
    }
    return lines.join(QLatin1Char('\n')).toUpper();
}

// A statement and the index its plan should use.
struct Lookup {
    const char* sql;
    const char* index;
};

void expectIndexesUsed(const db::Database& db, std::initializer_list<Lookup> lookups, const QString& from = {}, const QString& to = {})
{
    for (const Lookup& l : lookups) {
        QString sql = QString::fromLatin1(l.sql);
        if (sql.contains(QLatin1String("%1")))
            sql = sql.arg(from, to);
        const QString plan = planOf(db, sql);
        EXPECT_TRUE(plan.contains(QLatin1String(l.index))) << l.sql << "\n" << plan.toStdString();
    }
}

class UpgradeTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        ensureMainDatabase();
        ctx.companyCode = company().code();
        ctx.companyName = QStringLiteral("Test Company");
        ctx.fyStart = QDate(2024, 4, 1);
        ctx.fyEnd = QDate(2025, 3, 31);
        ctx.monthStart = QDate(2024, 6, 1);
        ctx.notice = [this](const QString& text) { notices << text; };
    }

    void runBaseStatements(const db::Database& d)
    {
        db::Database main = db::Database::openSqlite(paths::mainDatabaseFile());
        const auto rows = main.rows(QStringLiteral("SELECT QUERY, QUERY_PG FROM QUERY_STRING ORDER BY ID"));
        main.close();
        for (const QSqlRecord& r : rows)
            ASSERT_TRUE(d.tryExec(r.value(d.isPostgres() ? 1 : 0).toString())) << r.value(0).toString().toStdString();
    }

    // A new company as its first log-on leaves it: the base statements of the main settings
    // database, the run of the company creation and the run of the first log-on. (Steps that
    // need a table created further down the list take effect on the second run.)
    void makeNewCompany(const db::Database& d)
    {
        runBaseStatements(d);
        Upgrade_Company_Database(d, ctx);
        Upgrade_Company_Database(d, ctx);
    }

    QStringList notices; // what the run would show the user
    UpgradeContext ctx;
};

TEST_P(UpgradeTest, NewCompanyMatchesTheSchemaFixture)
{
    // Every table gets its whole layout in the first run already.
    runBaseStatements(db());
    Upgrade_Company_Database(db(), ctx);
    const QStringList expected = fixtureListing();
    ASSERT_FALSE(expected.isEmpty()) << "fixture missing: " << ZORV_SCHEMA_FIXTURE;
    const QStringList actual = test::columnListing(db(), definedTables());
    EXPECT_EQ(missing(expected, actual), "") << "columns the database lacks";
    EXPECT_EQ(missing(actual, expected), "") << "columns the fixture lacks";
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

TEST_P(UpgradeTest, SecondRunChangesNothing)
{
    makeNewCompany(db());
    const QStringList before = test::fullSchemaListing(db());
    const char* const counted[] = {"LEAVEMST", "STATE", "MONTH_LOCK", "AVERAGE_DAYS", "INVESTH", "ALLMST", "EDPS", "USERMAN", "RCPNO", "UDF_MST"};
    std::vector<int> rowsBefore;
    for (const char* t : counted)
        rowsBefore.push_back(count(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))));
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(text(test::fullSchemaListing(db())), text(before));
    for (size_t i = 0; i < std::size(counted); ++i)
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(counted[i]))), rowsBefore[i]) << counted[i];
}

// The client field is the W9 client's alone: the folder's name in any case, and nothing else,
// blanks around it included.
TEST_P(UpgradeTest, ClientFieldOnlyForTheW9Folder)
{
    makeNewCompany(db());
    const struct {
        const char* folder;
        int fields;
    } cases[] = {{"W9", 1}, {"w9", 1}, {"W9 ", 0}, {" W9", 0}, {"W99", 0}, {"", 0}};
    for (const auto& c : cases) {
        db().exec(QStringLiteral("DELETE FROM UDF_MST"));
        Ensure_Client_Field(db(), QString::fromLatin1(c.folder));
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM UDF_MST WHERE UDF_NAME = 'UPLAOD_USERNAME'")), c.fields)
            << '"' << c.folder << '"';
    }
}

TEST_P(UpgradeTest, SeedRowsArePresentOnceAfterTwoRuns)
{
    ctx.reportsFolderName = QStringLiteral("w9");
    makeNewCompany(db());
    Upgrade_Company_Database(db(), ctx);
    for (const char* head : {"LWP", "CL", "EL"})
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM LEAVEMST WHERE LEAVE_HEAD = ?"), {QString::fromLatin1(head)}), 1) << head;
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LEAVE_TYPE FROM LEAVEMST WHERE LEAVE_HEAD = 'LWP'")).toString(), QStringLiteral("Not Paid"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM MONTH_LOCK")), 12);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MONTH_NAME FROM MONTH_LOCK WHERE MONTH_ID = 3")).toString(), QStringLiteral("MARCH"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM AVERAGE_DAYS")), 12);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'PERK12BA'")), 19);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT SRNO FROM ALLMST WHERE TABLE_NAME = 'PERK12BA' AND FIELD_NAME = 'Free meals'")), 8);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE EDPS = 'GSLI' AND RESERVE = 1 AND SRNO = 99")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE USER_NAME = 'KELPO'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT FY_ID FROM INVESTH WHERE INVESTH = 'Deduction From Previous Employer' AND SECTION = '80C'")),
              20242025);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM UDF_MST WHERE UDF_CODE = 'UP_US'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM RCPNO")), 1);
    const auto rcp = db().row(QStringLiteral("SELECT DOC_DATE, ACTIVE_COMPANY FROM RCPNO"));
    ASSERT_TRUE(rcp);
    EXPECT_EQ(db::toDate(rcp->value(0)), QDate(2024, 6, 1));
    EXPECT_EQ(rcp->value(1).toString(), QStringLiteral("Test Company"));
    // States: the corrections and every state of the main settings database, each once.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE WHERE STATE = 'UTTARAKHAND'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT CODE FROM STATE WHERE STATE = 'TELANGANA'")), 36);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE WHERE STATE = 'TAMIL NADU-M'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE WHERE STATE = 'MAHARASHTRA' AND CODE = 19")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE")),
              static_cast<int>(indianStates().size()) + 2); // plus TAMIL NADU-C and TAMIL NADU-M
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM WKTDSDEP")), 0);
}

// The report month keeps RCPNO at one row: an empty table gets one; of several rows the first
// (lowest id) takes the month and the company, keeps its portal link, and the others go.
TEST_P(UpgradeTest, TheProcessingDateKeepsOneRow)
{
    makeNewCompany(db());
    Upgrade_Company_Database(db(), ctx);
    db().exec(QStringLiteral("DELETE FROM RCPNO"));
    Save_Processing_Date(db(), QDate(2024, 7, 1), QStringLiteral("Alpha"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM RCPNO")), 1);

    db().exec(QStringLiteral("DELETE FROM RCPNO"));
    std::vector<qint64> ids;
    for (const char* link : {"https://ess.example/one", "two", "three"})
        ids.push_back(db().insert(QStringLiteral("INSERT INTO RCPNO (DOC_DATE, ESS_LINK, ACTIVE_COMPANY) VALUES (?, ?, 'Old')"),
                                  {QDate(2024, 1, 1), QString::fromLatin1(link)}));
    Save_Processing_Date(db(), QDate(2024, 8, 1), QStringLiteral("Beta"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM RCPNO")), 1);
    const auto rcp = db().row(QStringLiteral("SELECT ID, DOC_DATE, ACTIVE_COMPANY, ESS_LINK FROM RCPNO"));
    ASSERT_TRUE(rcp);
    EXPECT_EQ(rcp->value(0).toLongLong(), ids.front());
    EXPECT_EQ(db::toDate(rcp->value(1)), QDate(2024, 8, 1));
    EXPECT_EQ(rcp->value(2).toString(), QStringLiteral("Beta"));
    EXPECT_EQ(rcp->value(3).toString(), QStringLiteral("https://ess.example/one"));
}

// A new company's state master holds the shipped slabs of the states that have them, a woman's
// tax and the February extra included, and the welfare-fund settings; a master that holds
// anything is the operator's and is left alone.
TEST_P(UpgradeTest, AnEmptyStateMasterTakesTheShippedSlabsAndWelfareFund)
{
    makeNewCompany(db());
    const auto slabs = [this](const char* state) {
        QStringList out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, FEB_EXTRA_ON "
                                                            "FROM STATE_PTAX INNER JOIN STATE ON STATE.ID = STATE_PTAX.STATE_ID "
                                                            "WHERE STATE.STATE = ? ORDER BY FAMOUNT"),
                                             {QLatin1String(state)})) {
            QStringList cells;
            for (int i = 0; i < 7; ++i)
                cells << QString::number(r.value(i).toDouble(), 'g', 15);
            out << cells.join(QLatin1Char('/'));
        }
        return out.join(QLatin1Char(' ')).toStdString();
    };
    // June 2024: Maharashtra's slabs from April 2023, women nil up to 25,000; 300 in February.
    EXPECT_EQ(slabs("MAHARASHTRA"),
              "0/7500/0/0/0/0/0 7501/10000/175/0/1/0/0 10001/25000/200/0/1/100/200 25001/99999999/200/200/1/100/200");
    EXPECT_EQ(slabs("GUJARAT"), "0/12000/0/0/0/0/0 12001/99999999/200/0/0/0/0");
    EXPECT_EQ(slabs("KERALA"), "");
    const auto fund = db().row(QStringLiteral("SELECT WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_EMPL_AMOUNT2 FROM STATE_LWF "
                                              "INNER JOIN STATE ON STATE.ID = STATE_LWF.STATE_ID WHERE STATE.STATE = 'MAHARASHTRA'"));
    ASSERT_TRUE(fund);
    EXPECT_EQ(fund->value(0).toString(), QStringLiteral("HALF YEARLY"));
    EXPECT_EQ(fund->value(1).toString(), QStringLiteral("June"));
    EXPECT_EQ(fund->value(2).toString(), QStringLiteral("December"));
    EXPECT_EQ(fund->value(3).toDouble(), 25);
    EXPECT_EQ(fund->value(4).toDouble(), 75);
    // Karnataka's yearly fund of 2024 is still 20 (the 2024 amendment is in force from January 2025);
    // Haryana's 0.2 per cent is held as a monthly fund of the limit of 2024 (31) and twice it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT WF_AMOUNT1 FROM STATE_LWF INNER JOIN STATE ON STATE.ID = STATE_LWF.STATE_ID "
                                         "WHERE STATE.STATE = 'KARNATAKA'")).toDouble(), 20);
    EXPECT_EQ(welfareOf(db(), "HARYANA"), "MONTHLY//31/62");

    // Another run adds nothing; a master the operator keeps is not filled up again.
    const int slabRows = count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX"));
    const int fundRows = count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE_LWF"));
    ASSERT_GT(slabRows, 10);
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX")), slabRows);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE_LWF")), fundRows);
    db().exec(QStringLiteral("DELETE FROM STATE_PTAX WHERE STATE_ID NOT IN (SELECT ID FROM STATE WHERE STATE = 'GUJARAT')"));
    db().exec(QStringLiteral("DELETE FROM STATE_LWF"));
    Seed_State_PTax(db(), QDate(2025, 6, 1));
    EXPECT_EQ(slabs("MAHARASHTRA"), "");
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX")), 2);
    // The welfare fund alone was empty: it takes what is in force then, Karnataka's 50 of 2025.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT WF_AMOUNT1 FROM STATE_LWF INNER JOIN STATE ON STATE.ID = STATE_LWF.STATE_ID "
                                         "WHERE STATE.STATE = 'KARNATAKA'")).toDouble(), 50);
}

// A company stored by revision 9 has a state master without Haryana's fund (that revision seeded
// only funds of fixed shares). Its upgrade adds the fund in force in the log-on month, a monthly
// fund of the year's limit and twice it, and changes nothing else; a fund the operator removes
// afterwards is not added again by later upgrades, and a fund of Haryana's the operator keeps
// stands.
TEST_P(UpgradeTest, AnOlderCompanyGetsHaryanasWelfareFundOnce)
{
    makeNewCompany(db());
    const auto storeRevision = [this](const char* revision) {
        db().exec(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'VERSION'"));
        db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('VERSION', ?)"), {QLatin1String(revision)});
    };
    const auto funds = [this] {
        QStringList out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT STATE.STATE, WF_TYPE, WF_AMOUNT1, WF_EMPL_AMOUNT1, WF_AMOUNT2 FROM STATE_LWF "
                                                            "INNER JOIN STATE ON STATE.ID = STATE_LWF.STATE_ID ORDER BY STATE.STATE")))
            out << QStringLiteral("%1 %2 %3/%4/%5").arg(r.value(0).toString(), r.value(1).toString()).arg(r.value(2).toDouble())
                       .arg(r.value(3).toDouble()).arg(r.value(4).toDouble());
        return out;
    };
    ASSERT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE_LWF INNER JOIN STATE ON STATE.ID = STATE_LWF.STATE_ID "
                                         "WHERE STATE.STATE = 'HARYANA'")), 1);

    // The master as revision 9 left it, the operator's change to Maharashtra's fund in it.
    db().exec(QStringLiteral("DELETE FROM STATE_LWF WHERE STATE_ID IN (SELECT ID FROM STATE WHERE STATE = 'HARYANA')"));
    db().exec(QStringLiteral("UPDATE STATE_LWF SET WF_AMOUNT1 = 30 WHERE STATE_ID IN (SELECT ID FROM STATE WHERE STATE = 'MAHARASHTRA')"));
    const QStringList before = funds();
    storeRevision("9");
    ctx.monthStart = QDate(2026, 1, 1);
    Upgrade_Company_Database(db(), ctx);
    QStringList expected = before;
    expected << QStringLiteral("HARYANA MONTHLY 35/70/0");
    expected.sort();
    QStringList after = funds();
    after.sort();
    EXPECT_EQ(after, expected);

    // Removed by the operator after the upgrade: the next upgrade leaves the master as it is.
    storeRevision("10");
    db().exec(QStringLiteral("DELETE FROM STATE_LWF WHERE STATE_ID IN (SELECT ID FROM STATE WHERE STATE = 'HARYANA')"));
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(funds(), before);

    // A company of revision 9 whose Haryana fund the operator typed keeps it.
    storeRevision("9");
    db().exec(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_AMOUNT1, WF_EMPL_AMOUNT1) "
                             "SELECT ID, 'MONTHLY', 40, 80 FROM STATE WHERE STATE = 'HARYANA'"));
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE_LWF INNER JOIN STATE ON STATE.ID = STATE_LWF.STATE_ID "
                                         "WHERE STATE.STATE = 'HARYANA'")), 1);
    EXPECT_TRUE(funds().contains(QStringLiteral("HARYANA MONTHLY 40/80/0")));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

TEST_P(UpgradeTest, AverageDaysTakeTheSettingOnlyWhereBlank)
{
    ctx.averageWorkingDays = 26;
    makeNewCompany(db());
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM AVERAGE_DAYS WHERE MONTH_DAYS = 26")), 12);
    db().exec(QStringLiteral("UPDATE AVERAGE_DAYS SET MONTH_DAYS = 24 WHERE MONTH_ID = 2"));
    db().exec(QStringLiteral("UPDATE AVERAGE_DAYS SET MONTH_DAYS = 0 WHERE MONTH_ID = 3"));
    ctx.averageWorkingDays = 25;
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 2")), 24);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 3")), 25);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 4")), 26);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM AVERAGE_DAYS")), 12);
}

TEST_P(UpgradeTest, MissingMainDatabaseIsShownAndTheRunGoesOn)
{
    QFile::remove(paths::mainDatabaseFile());
    const TableDef& state = *findTable(QStringLiteral("STATE"));
    const TableDef& userman = *findTable(QStringLiteral("USERMAN"));
    db().exec(createTableSql(state, db().backend()));
    Upgrade_Company_Database(db(), ctx);
    // Upgrade_Main_Database and Sync_States each show their failure once; nothing else is shown.
    EXPECT_EQ(notices.size(), 2u) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(paths::mainDatabaseFile()));
    EXPECT_TRUE(db().tableExists(userman.name));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM USERMAN")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE WHERE STATE = 'TELANGANA'")), 1);
}

TEST_P(UpgradeTest, OtherClientsGetNoClientField)
{
    makeNewCompany(db());
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM UDF_MST")), 0);
}

TEST_P(UpgradeTest, SeedsKeepWhatTheOperatorChanged)
{
    makeNewCompany(db());
    db().exec(QStringLiteral("UPDATE LEAVEMST SET LEAVE_TYPE = 'Half Paid' WHERE LEAVE_HEAD = 'LWP'"));
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1, MONTH_NAME = 'march?' WHERE MONTH_ID = 3"));
    const qint64 perkId = db().scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE FIELD_NAME = 'Education'")).toLongLong();
    db().exec(QStringLiteral("UPDATE ALLMST SET SRNO = 77 WHERE ID = ?"), {perkId});
    db().exec(QStringLiteral("DELETE FROM USERMAN WHERE USER_NAME = 'KELPO'"));
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('UTTARAKHAND', 5)"));
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LEAVE_TYPE FROM LEAVEMST WHERE LEAVE_HEAD = 'LWP'")).toString(), QStringLiteral("Half Paid"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT LOCKYN FROM MONTH_LOCK WHERE MONTH_ID = 3")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MONTH_NAME FROM MONTH_LOCK WHERE MONTH_ID = 3")).toString(), QStringLiteral("MARCH"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT SRNO FROM ALLMST WHERE ID = ?"), {perkId}), 9);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE USER_NAME = 'KELPO'")), 1);
    // The duplicate state goes; the main settings database then sets the code of the one kept.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE WHERE STATE = 'UTTARAKHAND'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT CODE FROM STATE WHERE STATE = 'UTTARAKHAND'")), 34);
}

TEST_P(UpgradeTest, LocationsOfARemovedStateKeepAState)
{
    makeNewCompany(db());
    const qint64 kept = db().scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = 'UTTARAKHAND'")).toLongLong();
    const qint64 old = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('UTTARANCHAL', 34)"), {});
    const qint64 dup = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('UTTARAKHAND', 34)"), {});
    const qint64 other = db().scalar(QStringLiteral("SELECT ID FROM STATE WHERE STATE = 'GOA'")).toLongLong();
    for (qint64 id : {old, dup, other})
        db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION, STATE) VALUES (?, ?)"), {QStringLiteral("L%1").arg(id), id});
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM STATE WHERE ID IN (?, ?)"), {old, dup}), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE STATE = ?"), {kept}), 2);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE STATE = ?"), {other}), 1);
}

TEST_P(UpgradeTest, AdminPasswordIsAVerifiableHashOfTheSetting)
{
    {
        QSettings s(paths::resolve(QStringLiteral("zorv.ini")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Security/InitialAdminPassword"), QStringLiteral("S3cret-Start"));
    }
    makeNewCompany(db());
    const QString stored = db().scalar(QStringLiteral("SELECT PASSWORD FROM USERMAN WHERE USER_NAME = 'KELPO'")).toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << stored.toStdString();
    EXPECT_TRUE(crypto::verifyPassword(stored, QStringLiteral("S3cret-Start")));
    EXPECT_FALSE(crypto::verifyPassword(stored, QStringLiteral("KELPO")));
    EXPECT_FALSE(crypto::verifyPassword(stored, QStringLiteral("s3cret-start")));
}

TEST(AdminPassword, DefaultsToTheInitialPassword)
{
    test::TempHome home;
    EXPECT_EQ(initialAdminPassword(), QStringLiteral("KELPO"));
}

TEST(PasswordHash, HashesAreSaltedAndRejectGarbage)
{
    const QString a = crypto::hashPassword(QStringLiteral("pässword"));
    const QString b = crypto::hashPassword(QStringLiteral("pässword"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(crypto::verifyPassword(a, QStringLiteral("pässword")));
    EXPECT_TRUE(crypto::verifyPassword(b, QStringLiteral("pässword")));
    EXPECT_FALSE(crypto::verifyPassword(a, QStringLiteral("password")));
    EXPECT_FALSE(crypto::verifyPassword(QStringLiteral("KELPO"), QStringLiteral("KELPO")));
    EXPECT_FALSE(crypto::verifyPassword(QString(), QString()));
}

TEST_P(UpgradeTest, OlderDatabaseGetsMissingColumnsAndKeepsRows)
{
    // An older revision: EMP and EDPS with a few columns, LEAVEMST as first created, rows in them.
    const auto backend = db().backend();
    const TableDef& emp = *findTable(QStringLiteral("EMP"));
    const TableDef& edps = *findTable(QStringLiteral("EDPS"));
    db().exec(createTableSql(emp, backend, baseColumns(emp)));
    db().exec(createTableSql(edps, backend, baseColumns(edps)));
    ASSERT_FALSE(db().columnExists(QStringLiteral("EMP"), QStringLiteral("UAN_NO")));
    db().exec(createTableSql(*findTable(QStringLiteral("LEAVEMST")), backend,
                             {QStringLiteral("ID"), QStringLiteral("LEAVE_HEAD"), QStringLiteral("LEAVE_TYPE"), QStringLiteral("CFYN"),
                              QStringLiteral("CF_HEAD_ID")}));
    db().exec(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, DOJ, LOCATION) VALUES ('E1', 'Asha', ?, 3)"), {QDate(2020, 1, 15)});
    db().exec(QStringLiteral("INSERT INTO EDPS (EDPS, ATT_COL_NO) VALUES ('Basic', 2)"));
    db().exec(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('SL', 'Full Paid')"));

    Upgrade_Company_Database(db(), ctx);

    for (const char* column : {"UAN_NO", "PF_START_DATE", "ACSET_DATE", "EMAIL", "USER_ID"})
        EXPECT_TRUE(db().columnExists(QStringLiteral("EMP"), QString::fromLatin1(column))) << column;
    for (const char* column : {"DUE_TYPE", "LEAVE_CODE", "APPLY_AFTER", "CF_LIMIT"})
        EXPECT_TRUE(db().columnExists(QStringLiteral("LEAVEMST"), QString::fromLatin1(column))) << column;
    const auto e = db().row(QStringLiteral("SELECT EMP_NAME, UAN_NO, FOOD_RATE, PF_START_DATE, LOCATION FROM EMP WHERE EMP_CODE = 'E1'"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value(0).toString(), QStringLiteral("Asha"));
    EXPECT_EQ(e->value(1).toString(), QString());
    EXPECT_FALSE(e->value(1).isNull());
    EXPECT_EQ(e->value(2).toDouble(), 0.0);
    EXPECT_EQ(db::toDate(e->value(3)), QDate(2020, 1, 15)); // PF start date filled from the date of joining
    EXPECT_EQ(e->value(4).toInt(), 3);
    // A head with a column number shows in the column-wise grid: ATTENDYN defaults to 1.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT ATTENDYN FROM EDPS WHERE EDPS = 'Basic'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM LEAVEMST WHERE LEAVE_HEAD = 'SL' AND DUE_TYPE = ''")), 1);
    // The run reaches the current layout of the tables it touched.
    const QStringList expected = fixtureListing();
    QStringList expectedTouched;
    for (const QString& l : expected)
        if (l.startsWith(QLatin1String("EMP ")) || l.startsWith(QLatin1String("EDPS ")) || l.startsWith(QLatin1String("LEAVEMST ")))
            expectedTouched << l;
    EXPECT_EQ(text(test::columnListing(db(), {QStringLiteral("EMP"), QStringLiteral("EDPS"), QStringLiteral("LEAVEMST")})), text(expectedTouched));
}

TEST_P(UpgradeTest, IdentityKeysAreAssignedAndReadBack)
{
    makeNewCompany(db());
    const qint64 a = db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('A', 'A')"), {}, QStringLiteral("EMP_ID"));
    const qint64 b = db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('B', 'B')"), {}, QStringLiteral("EMP_ID"));
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_GT(db().insert(QStringLiteral("INSERT INTO INCR (EMP_ID) VALUES (?)"), {a}, QStringLiteral("INCR_ID")), 0);
    EXPECT_GT(db().insert(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME) VALUES ('Diwali')"), {}, QStringLiteral("HOLLYDAY_ID")), 0);
    // Text compares without regard to case, as SQL Server's default collation does.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE USER_NAME = 'kelpo'")), 1);
}

TEST_P(UpgradeTest, UniqueIndexesRefuseDuplicates)
{
    makeNewCompany(db());
    db().exec(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH) VALUES (1, ?)"), {QDate(2024, 6, 3)});
    EXPECT_FALSE(db().tryExec(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH) VALUES (1, ?)"), {QDate(2024, 6, 3)}));
    db().exec(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID) VALUES (1, 2)"));
    EXPECT_FALSE(db().tryExec(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID) VALUES (1, 2)")));
    db().exec(QStringLiteral("INSERT INTO MENUMST (MENU_NAME) VALUES ('mnuEmp')"));
    EXPECT_FALSE(db().tryExec(QStringLiteral("INSERT INTO MENUMST (MENU_NAME) VALUES ('MNUEMP')")));
    db().exec(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID) VALUES (1, 1)"));
    EXPECT_FALSE(db().tryExec(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID) VALUES (1, 1)")));
    // One TDS work row per run, employee and continuation row.
    db().exec(QStringLiteral("INSERT INTO WKTDSDEP (RUN_KEY, EMP_ID, ROW_NO) VALUES ('a', 1, 1)"));
    db().exec(QStringLiteral("INSERT INTO WKTDSDEP (RUN_KEY, EMP_ID, ROW_NO) VALUES ('b', 1, 1)"));
    EXPECT_FALSE(db().tryExec(QStringLiteral("INSERT INTO WKTDSDEP (RUN_KEY, EMP_ID, ROW_NO) VALUES ('a', 1, 1)")));
    // The next run keeps the runs' work rows and the index.
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM WKTDSDEP")), 2);
    EXPECT_FALSE(db().tryExec(QStringLiteral("INSERT INTO WKTDSDEP (RUN_KEY, EMP_ID, ROW_NO) VALUES ('b', 1, 1)")));
}

const QStringList kMonthIndexes[] = {
    {QStringLiteral("ATT_EMP_MONTH(EMP_ID,MONTH)"), QStringLiteral("ATT_MONTH(MONTH)")},
    {QStringLiteral("ATTS_EMP_MONTH(EMP_ID,MONTH)"), QStringLiteral("ATTS_MONTH(MONTH)")},
};

TEST_P(UpgradeTest, MonthTablesAreIndexedByEmployeeAndMonth)
{
    makeNewCompany(db());
    for (const QString& index : kMonthIndexes[0])
        EXPECT_TRUE(indexesOf(db(), QStringLiteral("ATT")).contains(index)) << index.toStdString();
    for (const QString& index : kMonthIndexes[1])
        EXPECT_TRUE(indexesOf(db(), QStringLiteral("ATTS")).contains(index)) << index.toStdString();

    // The engine's and processing's look-ups reach them, with a year of months of 300
    // employees in the tables and their statistics gathered.
    {
        db::Transaction tx(db());
        db::BulkWriter att(db(), QStringLiteral("ATT"), {QStringLiteral("EMP_ID"), QStringLiteral("MONTH")});
        db::BulkWriter atts(db(), QStringLiteral("ATTS"), {QStringLiteral("EMP_ID"), QStringLiteral("MONTH"), QStringLiteral("EDPS_ID")});
        for (int m = 0; m < 12; ++m)
            for (int e = 1; e <= 300; ++e) {
                const QDate month = QDate(2024, 4, 1).addMonths(m);
                att.add(e).add(month).endRow();
                for (int h = 1; h <= 5; ++h)
                    atts.add(e).add(month).add(h).endRow();
            }
        att.flush();
        atts.flush();
        tx.commit();
    }
    db().exec(db().isPostgres() ? QStringLiteral("ANALYZE ATT, ATTS") : QStringLiteral("ANALYZE"));
    const QString june = db().isPostgres() ? QStringLiteral("DATE '2024-06-01'") : QStringLiteral("'2024-06-01'");
    const QString end = db().isPostgres() ? QStringLiteral("DATE '2024-06-30'") : QStringLiteral("'2024-06-30'");
    expectIndexesUsed(db(),
                      {
                          {"SELECT ID FROM ATTS WHERE MONTH >= %1 AND MONTH <= %2 AND EMP_ID IN (3, 4)", "ATTS_EMP_MONTH"},
                          {"SELECT ID FROM ATT WHERE MONTH >= %1 AND MONTH <= %2 AND EMP_ID = 3", "ATT_EMP_MONTH"},
                          {"DELETE FROM ATTS WHERE MONTH >= %1 AND MONTH <= %2", "ATTS_MONTH"},
                          {"SELECT ID, LOP FROM ATT WHERE MONTH >= %1 AND MONTH <= %2", "ATT_MONTH"},
                      },
                      june, end);
}

TEST_P(UpgradeTest, AChunkOfEmployeesIsLookedUpThroughIndexes)
{
    makeNewCompany(db());
    // The per-employee reads of a salary run, each over a set of employees.
    expectIndexesUsed(db(), {
                                {"SELECT EDPS_ID, AMOUNT FROM EMPS WHERE EMP_ID IN (3, 4)", "EMPS_EMP_ID"},
                                {"SELECT INCR_ID FROM INCR WHERE EMP_ID IN (3, 4)", "INCR_EMP_ID"},
                                {"SELECT REMARK FROM EMPEDPSREMARK WHERE EMP_ID IN (3, 4)", "EMPEDPSREMARK_EMP_ID"},
                                {"SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID IN (3, 4)", "EMP_UDF_EMP_ID"},
                                {"SELECT MONTH1 FROM PRV_LWP WHERE EMP_ID IN (3, 4)", "PRV_LWP_EMP_MONTH"},
                                {"SELECT AQTY FROM LEAVETRAN WHERE EMP_ID IN (3, 4) AND DOC_DATE >= '2024-04-01'", "LEAVETRAN_EMP_DATE"},
                                // Processing clears the PF and ESI rows of each employee-month it works again.
                                {"DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE EMP_ID = 3)", "PF_ESI_ATT_ID"},
                            });
    // A second upgrade keeps them as they are.
    Upgrade_Company_Database(db(), ctx);
    EXPECT_TRUE(indexesOf(db(), QStringLiteral("EMPS")).contains(QStringLiteral("EMPS_EMP_ID(EMP_ID)")));
    EXPECT_TRUE(indexesOf(db(), QStringLiteral("LEAVETRAN")).contains(QStringLiteral("LEAVETRAN_EMP_DATE(EMP_ID,DOC_DATE)")));
    EXPECT_EQ(indexesOf(db(), QStringLiteral("PF_ESI")).filter(QStringLiteral("PF_ESI_ATT_ID")), QStringList{QStringLiteral("PF_ESI_ATT_ID(ATT_ID)")});
}

// The tax computation updates each employee's tax record and rent rows by id: on PostgreSQL,
// where an identity column has no index of its own, the upgrade gives those ids one; on SQLite
// the id is the rowid and no second index is made.
TEST_P(UpgradeTest, TaxRecordsAndRentRowsAreFoundById)
{
    makeNewCompany(db());
    for (const char* table : {"FORM16", "RENT"}) {
        const QString name = QLatin1String(table);
        const QString plan = planOf(db(), QStringLiteral("UPDATE %1 SET EMP_ID = 1 WHERE ID = 5").arg(name));
        if (db().isPostgres()) {
            EXPECT_TRUE(indexesOf(db(), name).contains(name + QStringLiteral("_ID(ID)"))) << table;
            EXPECT_TRUE(plan.contains(name + QStringLiteral("_ID"))) << table << "\n" << plan.toStdString();
        } else {
            EXPECT_FALSE(indexesOf(db(), name).contains(name + QStringLiteral("_ID(ID)"))) << table;
            EXPECT_TRUE(plan.contains(QLatin1String("INTEGER PRIMARY KEY"))) << table << "\n" << plan.toStdString();
        }
    }
}

TEST_P(UpgradeTest, AnOlderCompanyGetsTheMonthIndexes)
{
    // The month tables as an older revision left them: no index of ours, rows in them.
    runBaseStatements(db());
    ASSERT_TRUE(db().tableExists(QStringLiteral("ATTS")));
    ASSERT_TRUE(db().tableExists(QStringLiteral("ATT")));
    for (const char* table : {"ATT", "ATTS"})
        for (const QString& index : indexesOf(db(), QLatin1String(table)))
            EXPECT_FALSE(index.contains(QLatin1String("_MONTH"))) << index.toStdString();
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, EDPS_ID, PAMOUNT, MONTH) VALUES (1, 2, 1500, ?)"), {QDate(2024, 6, 1)});

    Upgrade_Company_Database(db(), ctx);
    Upgrade_Company_Database(db(), ctx);
    const QStringList att = indexesOf(db(), QStringLiteral("ATT"));
    const QStringList atts = indexesOf(db(), QStringLiteral("ATTS"));
    for (const QString& index : kMonthIndexes[0])
        EXPECT_TRUE(att.contains(index)) << index.toStdString();
    for (const QString& index : kMonthIndexes[1])
        EXPECT_TRUE(atts.contains(index)) << index.toStdString();
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = 1")), 1);
}

TEST_P(UpgradeTest, TheComputationSheetLosesTheIndexOnItsUnusedRunId)
{
    // A company upgraded by an earlier revision: the sheet's RUN_ID carried a unique index that
    // every line of a tax run paid for and no statement read.
    makeNewCompany(db());
    db().exec(QStringLiteral("CREATE UNIQUE INDEX WKCOMPUTE_RUN_ID ON WKCOMPUTE (RUN_ID,EMP_ID,ID)"));
    ASSERT_TRUE(indexesOf(db(), QStringLiteral("WKCOMPUTE")).contains(QStringLiteral("WKCOMPUTE_RUN_ID(RUN_ID,EMP_ID,ID)")));
    db().exec(QStringLiteral("INSERT INTO WKCOMPUTE (RUN_KEY, USER_NAME, EMP_ID, AHEAD) VALUES ('k1', 'PC1', 7, 'Basic')"));

    Upgrade_Company_Database(db(), ctx);
    for (const QString& index : indexesOf(db(), QStringLiteral("WKCOMPUTE")))
        EXPECT_FALSE(index.startsWith(QLatin1String("WKCOMPUTE_RUN_ID"))) << index.toStdString();
    // The slips' work rows keep theirs; the sheet keeps its lines.
    EXPECT_TRUE(indexesOf(db(), QStringLiteral("WKSLIP")).contains(QStringLiteral("WKSLIP_RUN_ID(RUN_ID,EMP_ID,ID)")));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE WHERE RUN_KEY = 'k1' AND EMP_ID = 7")), 1);
}

struct FixCase {
    int fix;
    const char* setup;       // statements separated by ';'
    const char* check;       // a query giving one number
    int before;
    int after;
};

TEST_P(UpgradeTest, DataFixesTouchOnlyFaultyRows)
{
    makeNewCompany(db());
    const FixCase cases[] = {
        // Two tax records of one employee and year: the newer goes; a single record stays.
        {2, "INSERT INTO FORM16 (FY_ID, EMP_ID, TDS) VALUES (20242025, 1, 100);"
            "INSERT INTO FORM16 (FY_ID, EMP_ID, TDS) VALUES (20242025, 1, 200);"
            "INSERT INTO FORM16 (FY_ID, EMP_ID, TDS) VALUES (20242025, 2, 300)",
         "SELECT SUM(TDS) FROM FORM16", 600, 400},
        // A settlement date without a date of leaving is cleared; a leaver's stays.
        {3, "INSERT INTO EMP (EMP_CODE, ACSET_DATE) VALUES ('S1', '2024-05-31');"
            "INSERT INTO EMP (EMP_CODE, DOR, ACSET_DATE) VALUES ('S2', '2024-05-20', '2024-05-31')",
         "SELECT COUNT(*) FROM EMP WHERE ACSET_DATE IS NOT NULL", 2, 1},
        // The misspelt gratuity head is renamed.
        {5, "INSERT INTO EDPS (EDPS) VALUES ('Grautity')", "SELECT COUNT(*) FROM EDPS WHERE EDPS = 'Gratuity'", 0, 1},
        // A blank print name of a bank takes its name.
        {6, "INSERT INTO BANK (BANK_NAME) VALUES ('State Bank')", "SELECT COUNT(*) FROM BANK WHERE BANK_NAMEP = 'State Bank'", 0, 1},
        // An employee-month without a location takes the employee's; one with a location keeps it.
        {8, "INSERT INTO EMP (EMP_CODE, LOCATION) VALUES ('L1', 7);"
            "INSERT INTO ATT (EMP_ID, LOCATION_ID) SELECT EMP_ID, 0 FROM EMP WHERE EMP_CODE = 'L1';"
            "INSERT INTO ATT (EMP_ID, LOCATION_ID) SELECT EMP_ID, 4 FROM EMP WHERE EMP_CODE = 'L1'",
         "SELECT SUM(LOCATION_ID) FROM ATT", 4, 11},
    };
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.fix);
        for (const QString& s : QString::fromLatin1(c.setup).split(QLatin1Char(';')))
            db().exec(s.contains(QLatin1String("'20")) && db().isPostgres() ? QString(s).replace(QLatin1String("'2024"), QLatin1String("DATE '2024")) : s);
        EXPECT_EQ(count(db(), QString::fromLatin1(c.check)), c.before);
        EXPECT_TRUE(runDataFix(db(), c.fix));
        EXPECT_EQ(count(db(), QString::fromLatin1(c.check)), c.after);
        // Repeating a fix on the repaired rows changes nothing.
        EXPECT_TRUE(runDataFix(db(), c.fix));
        EXPECT_EQ(count(db(), QString::fromLatin1(c.check)), c.after);
    }
    // With the gratuity head present already, a misspelt one is left for the operator.
    db().exec(QStringLiteral("INSERT INTO EDPS (EDPS) VALUES ('Grautity')"));
    runDataFix(db(), 5);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE EDPS = 'Gratuity'")), 1);
}

TEST_P(UpgradeTest, PreviousYearTablesAreCopiedOnce)
{
    // The previous year's company, in the same place as the open one.
    db::CompanyLocation prevLoc = company().location();
    prevLoc.code = test::uniqueCode("prv");
    if (!prevLoc.pg)
        prevLoc.sqliteFile = paths::companyDatabaseFile(prevLoc.code);
    db::Database::createCompany(prevLoc);
    struct Drop {
        db::CompanyLocation loc;
        ~Drop() { try { db::Database::dropCompany(loc); } catch (...) {} }
    } drop{prevLoc};
    {
        db::Database prev = db::Database::openCompany(prevLoc);
        makeNewCompany(prev);
        prev.exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, EDPS_ID, PAMOUNT, MONTH) VALUES (1, 2, 1500, ?)"), {QDate(2024, 3, 1)});
        prev.exec(QStringLiteral("INSERT INTO ATT (EMP_ID, LOP, MONTH) VALUES (1, 2, ?)"), {QDate(2024, 3, 1)});
        prev.close();
    }
    ctx.previousYearDatabase = prevLoc.code;
    makeNewCompany(db());
    ASSERT_TRUE(db().tableExists(QStringLiteral("ATTS_PRV")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PAMOUNT FROM ATTS_PRV WHERE EMP_ID = 1")).toDouble(), 1500.0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LOP FROM ATT_PRV WHERE EMP_ID = 1")).toDouble(), 2.0);
    EXPECT_TRUE(db().tableExists(QStringLiteral("PRV_LWP_PRV")));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM PRV_LWP_PRV")), 0);
    // The copies are indexed as the engine reads them.
    EXPECT_TRUE(indexesOf(db(), QStringLiteral("ATT_PRV")).contains(QStringLiteral("ATT_PRV_EMP_MONTH(EMP_ID,MONTH)")));
    EXPECT_TRUE(indexesOf(db(), QStringLiteral("ATTS_PRV")).contains(QStringLiteral("ATTS_PRV_EMP_MONTH(EMP_ID,MONTH)")));
    // The copy is never refreshed.
    {
        db::Database prev = db::Database::openCompany(prevLoc);
        prev.exec(QStringLiteral("UPDATE ATTS SET PAMOUNT = 9 WHERE EMP_ID = 1"));
        prev.close();
    }
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM ATTS_PRV")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PAMOUNT FROM ATTS_PRV WHERE EMP_ID = 1")).toDouble(), 1500.0);
}

TEST_P(UpgradeTest, NoCopyFromAMissingOrUnsafePreviousYear)
{
    runBaseStatements(db());
    for (const char* name : {"nosuchcompany", "x; DROP TABLE EMP", "a.b"}) {
        ctx.previousYearDatabase = QString::fromLatin1(name);
        Upgrade_Company_Database(db(), ctx);
        EXPECT_FALSE(db().tableExists(QStringLiteral("ATTS_PRV"))) << name;
        EXPECT_TRUE(db().tableExists(QStringLiteral("EMP")));
    }
}

TEST_P(UpgradeTest, RerunOnACurrentCompanyChangesNoRow)
{
    makeNewCompany(db());
    // A company in use: an employee, a processed month, a tax run's work rows, a changed setting.
    const qint64 emp = db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, DOJ, PF_START_DATE, LOCATION) VALUES ('E1', 'Asha', ?, ?, 1)"),
                                   {QDate(2020, 1, 15), QDate(2020, 1, 15)}, QStringLiteral("EMP_ID"));
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP, LOCATION_ID) VALUES (?, ?, 1, 1)"), {emp, QDate(2024, 6, 1)});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT) VALUES (?, ?, 1, 20000, 19333)"),
              {emp, QDate(2024, 6, 1)});
    db().exec(QStringLiteral("INSERT INTO WKTDSDEP (RUN_KEY, USER_NAME, EMP_ID, ROW_NO, AMOUNT1) VALUES ('run-1', 'WS1', ?, 1, 2500)"), {emp});
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha K' WHERE EMP_ID = ?"), {emp});
    db().exec(QStringLiteral("UPDATE ALLMST SET SRNO = SRNO WHERE TABLE_NAME = 'PERK12BA' AND FIELD_NAME = 'Free meals'"));
    const QStringList schemaBefore = test::fullSchemaListing(db());
    const QStringList before = test::contentListing(db());
    ASSERT_GT(before.size(), 100);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Upgrade_Company_Database(db(), ctx);
        const QStringList after = test::contentListing(db());
        EXPECT_EQ(missing(after, before), "") << "rows the rerun added or changed";
        EXPECT_EQ(missing(before, after), "") << "rows the rerun removed or changed";
        // A row added again as it stood (a seed repeated) shows in the number of rows alone.
        EXPECT_EQ(after.size(), before.size()) << "rows the rerun repeated";
        EXPECT_EQ(text(test::fullSchemaListing(db())), text(schemaBefore));
    }
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

// The contractor bill counter is one row. It is seeded once after the highest bill on record,
// however many runs follow; where builds of earlier revisions added a row at every run, the run
// keeps one row with the highest number, and the bills keep their numbers.
TEST_P(UpgradeTest, TheBillCounterKeepsOneRowWithTheHighestNumber)
{
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM CBILLNO");
    const QString last = QStringLiteral("SELECT MAX(LAST_NO) FROM CBILLNO");
    const QString bills = QStringLiteral("SELECT INV_NO FROM CBILL ORDER BY ID");
    const auto billNumbers = [&] {
        QStringList out;
        for (const QSqlRecord& r : db().rows(bills))
            out << r.value(0).toString();
        return out.join(QLatin1Char(',')).toStdString();
    };
    makeNewCompany(db());
    EXPECT_EQ(count(db(), rows), 1);
    EXPECT_EQ(count(db(), last), 0);
    for (int run = 1; run <= 3; ++run) {
        Upgrade_Company_Database(db(), ctx);
        EXPECT_EQ(count(db(), rows), 1) << "after " << run << " more runs";
    }

    const struct {
        const char* name;
        std::vector<int> stored;   // the counter's rows before the run
        int kept;
    } cases[] = {
        {"no counter: seeded after the highest bill", {}, 9},
        {"one row: left as it is", {4}, 4},
        {"three rows of older builds: the highest stays", {4, 12, 7}, 12},
        {"two rows alike", {12, 12}, 12},
    };
    db().exec(QStringLiteral("INSERT INTO CBILL (INV_NO, NET_AMT) VALUES (5, 1200), (9, 800), (3, 50)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM CBILLNO"));
        for (int n : c.stored)
            db().exec(QStringLiteral("INSERT INTO CBILLNO (LAST_NO) VALUES (?)"), {n});
        for (int run = 1; run <= 2; ++run) {
            Upgrade_Company_Database(db(), ctx);
            EXPECT_EQ(count(db(), rows), 1) << "run " << run;
            EXPECT_EQ(count(db(), last), c.kept) << "run " << run;
        }
        EXPECT_EQ(billNumbers(), "5,9,3");
    }
}

TEST_P(UpgradeTest, TdsWorkRowsOfAnEarlierRevisionGoAndARunsRowsStay)
{
    makeNewCompany(db());
    db().exec(QStringLiteral("INSERT INTO WKTDSDEP (RUN_KEY, EMP_ID, ROW_NO) VALUES ('', 1, 0)"));
    db().exec(QStringLiteral("INSERT INTO WKTDSDEP (RUN_KEY, EMP_ID, ROW_NO) VALUES ('run-1', 1, 1)"));
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM WKTDSDEP")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM WKTDSDEP WHERE RUN_KEY = 'run-1'")), 1);
}

// Each table's identity column, as the tables are declared, and the history tables' HID.
std::vector<std::pair<QString, QString>> declaredIdentityColumns()
{
    std::vector<std::pair<QString, QString>> out;
    for (const TableDef& t : companyTables())
        if (!t.key.isEmpty())
            out.emplace_back(t.name.toUpper(), t.key.toUpper());
    for (const char* h : {"ALLMSTH", "EMPH", "ATTH", "ATTSH"})
        out.emplace_back(QLatin1String(h), QStringLiteral("HID"));
    return out;
}

// "TABLE.COLUMN" of each column that is its table's primary key alone, or the only column of a
// unique index (not partial), upper case.
QSet<QString> keyedColumns(const db::Database& db)
{
    QSet<QString> out;
    if (db.isPostgres()) {
        for (const QSqlRecord& r : db.rows(QStringLiteral(
                 "SELECT t.relname, a.attname FROM pg_index x JOIN pg_class t ON t.oid = x.indrelid "
                 "JOIN pg_namespace ns ON ns.oid = t.relnamespace "
                 "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = x.indkey[0] "
                 "WHERE ns.nspname = current_schema() AND x.indisunique AND x.indnkeyatts = 1 AND x.indpred IS NULL")))
            out.insert((r.value(0).toString() + QLatin1Char('.') + r.value(1).toString()).toUpper());
    } else {
        for (const QSqlRecord& t : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
            const QString table = t.value(0).toString();
            QStringList pk;
            QString pkType;
            for (const QSqlRecord& c : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
                if (c.value(QStringLiteral("pk")).toInt() > 0) {
                    pk << c.value(QStringLiteral("name")).toString();
                    pkType = c.value(QStringLiteral("type")).toString();
                }
            if (pk.size() == 1)
                out.insert((table + QLatin1Char('.') + pk.first()).toUpper());
            for (const QSqlRecord& i : db.rows(QStringLiteral("PRAGMA index_list(%1)").arg(table))) {
                if (i.value(QStringLiteral("unique")).toInt() != 1 || i.value(QStringLiteral("partial")).toInt() != 0)
                    continue;
                const auto cols = db.rows(QStringLiteral("PRAGMA index_info(%1)").arg(i.value(QStringLiteral("name")).toString()));
                if (cols.size() == 1)
                    out.insert((table + QLatin1Char('.') + cols.front().value(QStringLiteral("name")).toString()).toUpper());
            }
        }
    }
    return out;
}

TEST_P(UpgradeTest, EveryIdentityColumnIsAKey)
{
    makeNewCompany(db());
    const QSet<QString> keyed = keyedColumns(db());
    QStringList lacking;
    for (const auto& [table, column] : declaredIdentityColumns())
        if (db().tableExists(table) && !keyed.contains(table + QLatin1Char('.') + column))
            lacking << table + QLatin1Char('.') + column;
    EXPECT_EQ(text(lacking), "") << "identity columns without a key";
    // Tables the declarations do not know (made by a routine) are held to the same rule.
    if (db().isPostgres()) {
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                                            "WHERE table_schema = current_schema() AND is_identity = 'YES'")))
            EXPECT_TRUE(keyed.contains((r.value(0).toString() + QLatin1Char('.') + r.value(1).toString()).toUpper()))
                << r.value(0).toString().toStdString();
    }
    // An update by id is a look-up, not a scan of the table.
    for (const char* table : {"EMP", "ATTS", "EMPS", "ALLMST", "WKCTC"}) {
        const TableDef* t = findTable(QLatin1String(table));
        ASSERT_TRUE(t);
        const QString plan = planOf(db(), QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = 5").arg(t->name, t->key));
        EXPECT_TRUE(db().isPostgres() ? !plan.contains(QLatin1String("SEQ SCAN")) : plan.contains(QLatin1String("SEARCH")))
            << table << "\n" << plan.toStdString();
    }
}

// A PostgreSQL company made by an earlier revision, whose identity columns had no key.
TEST_P(UpgradeTest, AnOlderCompanyGetsItsIdentityKeysUnlessIdsRepeat)
{
    if (!db().isPostgres())
        GTEST_SKIP() << "an identity column of SQLite is always its table's key";
    makeNewCompany(db());
    for (const char* table : {"BANK", "LOCATION", "EMPH"})
        db().exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %1_pkey").arg(QLatin1String(table)));
    ASSERT_FALSE(keyedColumns(db()).contains(QStringLiteral("BANK.ID")));
    // Two banks share an id: no key can be made there, and no row is changed or dropped.
    db().exec(QStringLiteral("INSERT INTO BANK (ID, BANK_NAME) VALUES (5, 'State Bank'), (5, 'Union Bank'), (6, 'Canara Bank')"));
    db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Pune'), ('Thane')"));
    Upgrade_Company_Database(db(), ctx);
    QSet<QString> keyed = keyedColumns(db());
    EXPECT_TRUE(keyed.contains(QStringLiteral("LOCATION.ID")));
    EXPECT_TRUE(keyed.contains(QStringLiteral("EMPH.HID")));
    EXPECT_FALSE(keyed.contains(QStringLiteral("BANK.ID")));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM BANK WHERE ID = 5")), 2);
    ASSERT_EQ(notices.size(), 1u) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notices.front().contains(QLatin1String("BANK"))) << notices.front().toStdString();
    EXPECT_TRUE(notices.front().contains(QLatin1String("5"))) << notices.front().toStdString();
    // Once the rows are mended, the next run makes the key.
    notices.clear();
    db().exec(QStringLiteral("DELETE FROM BANK WHERE BANK_NAME = 'Union Bank'"));
    Upgrade_Company_Database(db(), ctx);
    EXPECT_TRUE(keyedColumns(db()).contains(QStringLiteral("BANK.ID")));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(db().tryExec(QStringLiteral("INSERT INTO BANK (ID, BANK_NAME) VALUES (6, 'Another')")));
}

// Every mail goes through the server of the setting "SMTP Server Name". A company whose setting
// an earlier revision emptied into its mail account gets it back from the account; a setting
// that holds a server, an account without one and a company without the setting's row are left
// as they are, and the account itself is never changed.
TEST_P(UpgradeTest, TheSmtpServerSettingComesBackFromTheAccountWhenBlank)
{
    makeNewCompany(db());
    const QString name = QStringLiteral("SMTP Server Name");
    const auto setting = [&] {
        return db().scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {name})
            .toString();
    };
    const auto account = [&] { return db().row(QStringLiteral("SELECT SMTP, SMTP_PORT FROM WEB_COMPANY ORDER BY ID")); };
    // A new company has neither an account nor a server after its upgrades.
    EXPECT_FALSE(account().has_value());
    EXPECT_EQ(setting(), QString());
    const auto putAccount = [&](const char* server, int port) {
        db().execute(QStringLiteral("DELETE FROM WEB_COMPANY"));
        if (server)
            db().execute(QStringLiteral("INSERT INTO WEB_COMPANY (SMTP, POP, USERID, USERPWD, DISPLAYNAME, CSMTP, CPOP, SSLYN, SMTP_PORT, "
                                        "PDF_PWD_RULE) VALUES (?, '', 'payroll@zorv.in', '', '', 0, 0, 0, ?, '')"),
                         {QString::fromUtf8(server), port});
    };
    const auto putSetting = [&](const char* value) {
        db().execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {name});
        if (value)
            db().execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE, SRNO) VALUES ('CONTROLS', ?, ?, 49)"),
                         {name, QString::fromUtf8(value)});
    };

    struct Case {
        const char* stored;   // the setting before; null: no row of it
        const char* server;   // the account's server; null: no account
        bool restored;
        const char* after;    // the setting after
    } const cases[] = {
        {"", "mail.zorv.in", true, "mail.zorv.in"},          // emptied into the account earlier
        {"   ", " smtp.zorv.in ", true, "smtp.zorv.in"},
        {"smtp.own.in", "smtp.zorv.in", false, "smtp.own.in"}, // the setting's own server stays
        {"smtp.zorv.in:2525", "", false, "smtp.zorv.in:2525"}, // nothing moves into the account
        {"", "", false, ""},
        {"", nullptr, false, ""},
        {nullptr, "smtp.zorv.in", false, ""},                  // no row is made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(no row)") + " / " + (c.server ? c.server : "(no account)"));
        putSetting(c.stored);
        putAccount(c.server, 2526);
        EXPECT_EQ(Restore_SMTP_Server_Setting(db()), c.restored);
        EXPECT_EQ(setting(), QString::fromUtf8(c.after));
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {name}),
                  c.stored ? 1 : 0);
        // The account keeps its server and port, or stays absent.
        const auto after = account();
        ASSERT_EQ(after.has_value(), c.server != nullptr);
        if (after) {
            EXPECT_EQ(after->value(0).toString(), QString::fromUtf8(c.server));
            EXPECT_EQ(after->value(1).toInt(), 2526);
        }
        // A second run finds nothing to do.
        EXPECT_FALSE(Restore_SMTP_Server_Setting(db()));
        EXPECT_EQ(setting(), QString::fromUtf8(c.after));
    }

    // The upgrade run makes the restore, and leaves a setting that holds a server alone.
    putSetting("");
    putAccount("mail.zorv.in", 2526);
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(setting(), QStringLiteral("mail.zorv.in"));
    putSetting("smtp.zorv.in:2525");
    putAccount("", 587);
    Upgrade_Company_Database(db(), ctx);
    EXPECT_EQ(setting(), QStringLiteral("smtp.zorv.in:2525"));
    EXPECT_EQ(account()->value(0).toString(), QString());
    EXPECT_EQ(account()->value(1).toInt(), 587);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

// Columns that nothing reads or writes are not in a new company's tables; a company that an
// earlier revision gave them keeps them and what they hold through the upgrade.
TEST_P(UpgradeTest, ColumnsLeftOutOfTheLayoutStayInACompanyThatHasThem)
{
    struct Case {
        const char* table;
        const char* column;
        const char* declaration;
        const char* value;
    };
    const Case cases[] = {
        {"PARTY", "TLV_MISSING", "INT NOT NULL DEFAULT 0", "1"},
        {"REP_MST", "REP_BANK", "VARCHAR(255) NOT NULL DEFAULT ''", "State Bank"},
        {"REP_MST", "REP_LEAVEMONTH", "VARCHAR(255) NOT NULL DEFAULT ''", "Jun"},
        {"REP_MST", "REP_DOJ1", "VARCHAR(255) NOT NULL DEFAULT ''", "01/04/2020"},
        {"REP_MST", "REP_DOJ2", "VARCHAR(255) NOT NULL DEFAULT ''", "31/03/2024"},
        {"CBILL1", "OT_HOUR", "FLOAT NOT NULL DEFAULT 0", "2.5"},
        {"CBILL1", "OT_RATE", "FLOAT NOT NULL DEFAULT 0", "80"},
        {"CBILL1", "OT_AMOUNT", "FLOAT NOT NULL DEFAULT 0", "200"},
        {"CBILL1", "ADVANCE", "FLOAT NOT NULL DEFAULT 0", "500"},
    };
    makeNewCompany(db());
    for (const Case& c : cases)
        EXPECT_FALSE(db().columnExists(QLatin1String(c.table), QLatin1String(c.column))) << c.table << "." << c.column;

    // The company as revision 8 left it: the columns there, with values in a row.
    for (const Case& c : cases)
        db().exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.declaration)));
    db().exec(QStringLiteral("INSERT INTO PARTY (TLV_CODE, PA_NAME) VALUES (101, 'Salary Payable')"));
    db().exec(QStringLiteral("INSERT INTO REP_MST (REP_CODE, REP_NAME, REP_TYPE) VALUES ('R1', 'By bank', 'REP')"));
    db().exec(QStringLiteral("INSERT INTO CBILL1 (CBILL_ID, CONTRACT_ID, QTY, RATE, AMOUNT) VALUES (1, 7, 10, 450, 4500)"));
    for (const Case& c : cases)
        db().exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(QLatin1String(c.table), QLatin1String(c.column)), {QString::fromLatin1(c.value)});

    Upgrade_Company_Database(db(), ctx);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        ASSERT_TRUE(db().columnExists(QLatin1String(c.table), QLatin1String(c.column)));
        const QVariant kept = db().scalar(QStringLiteral("SELECT %2 FROM %1").arg(QLatin1String(c.table), QLatin1String(c.column)));
        if (QByteArray(c.declaration).startsWith("VARCHAR"))
            EXPECT_EQ(kept.toString(), QString::fromLatin1(c.value));
        else
            EXPECT_DOUBLE_EQ(kept.toDouble(), QString::fromLatin1(c.value).toDouble());
    }
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM CBILL1 WHERE CONTRACT_ID = 7 AND AMOUNT = 4500")), 1);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

ZORV_INSTANTIATE_BACKENDS(UpgradeTest);

class MainDatabaseTest : public ::testing::Test {
protected:
    test::TempHome home;
    QStringList notices;
    Notice notice = [this](const QString& text) { notices << text; };
};

TEST_F(MainDatabaseTest, CreateAndUpgradeAreIdempotent)
{
    ensureMainDatabase();
    db::Database main = db::Database::openSqlite(paths::mainDatabaseFile());
    const QStringList schema = test::fullSchemaListing(main);
    const int queries = count(main, QStringLiteral("SELECT COUNT(*) FROM QUERY_STRING"));
    const int heads = count(main, QStringLiteral("SELECT COUNT(*) FROM EDPS"));
    const int states = count(main, QStringLiteral("SELECT COUNT(*) FROM STATE"));
    EXPECT_GT(queries, 20);
    EXPECT_EQ(heads, static_cast<int>(templateHeads().size()));
    EXPECT_EQ(states, static_cast<int>(indianStates().size()));
    EXPECT_EQ(count(main, QStringLiteral("SELECT COUNT(*) FROM STATE WHERE STATE = 'UTTARANCHAL'")), 0);
    main.close();
    ensureMainDatabase();
    Upgrade_Main_Database({}, notice);
    main = db::Database::openSqlite(paths::mainDatabaseFile());
    EXPECT_EQ(text(test::fullSchemaListing(main)), text(schema));
    EXPECT_EQ(count(main, QStringLiteral("SELECT COUNT(*) FROM QUERY_STRING")), queries);
    EXPECT_EQ(count(main, QStringLiteral("SELECT COUNT(*) FROM EDPS")), heads);
    EXPECT_EQ(count(main, QStringLiteral("SELECT COUNT(*) FROM STATE")), states);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(MainDatabaseTest, OldCopyGetsItsThreeColumns)
{
    {
        db::Database main = db::Database::openSqlite(paths::mainDatabaseFile());
        main.exec(QStringLiteral("CREATE TABLE COMPANY (ID INTEGER PRIMARY KEY AUTOINCREMENT, COMPANY_NAME TEXT, DB_USER TEXT)"));
        main.exec(QStringLiteral("CREATE TABLE EDPS (ID INTEGER PRIMARY KEY AUTOINCREMENT, EDPS TEXT)"));
        main.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME) VALUES ('Acme')"));
        main.close();
    }
    Upgrade_Main_Database({}, notice);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    db::Database main = db::Database::openSqlite(paths::mainDatabaseFile());
    EXPECT_TRUE(main.columnExists(QStringLiteral("COMPANY"), QStringLiteral("DB_PWD")));
    EXPECT_TRUE(main.columnExists(QStringLiteral("EDPS"), QStringLiteral("EDPS_NATURE")));
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), QStringLiteral("Acme"));
}

TEST_F(MainDatabaseTest, MissingFileIsReportedAndNotCreated)
{
    Upgrade_Main_Database({}, notice);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_FALSE(QFile::exists(paths::mainDatabaseFile()));
}

class NewCompanyTest : public test::BackendTest {
protected:
    // A company about to be created beside the test's own, dropped when the test ends.
    struct NewCompany {
        db::CompanyLocation loc;
        UpgradeContext ctx;
        QStringList notices;
        ~NewCompany()
        {
            try {
                db::Database::dropCompany(loc);
            } catch (...) {
            }
        }
    };
    std::unique_ptr<NewCompany> newCompany(const char* prefix)
    {
        auto n = std::make_unique<NewCompany>();
        n->loc = company().location();
        n->loc.code = test::uniqueCode(prefix);
        if (!n->loc.pg)
            n->loc.sqliteFile = paths::companyDatabaseFile(n->loc.code);
        n->ctx.companyCode = n->loc.code;
        n->ctx.fyStart = QDate(2024, 4, 1);
        n->ctx.fyEnd = QDate(2025, 3, 31);
        n->ctx.monthStart = QDate(2024, 4, 1);
        n->ctx.notice = [raw = n.get()](const QString& text) { raw->notices << text; };
        return n;
    }
};

TEST_P(NewCompanyTest, CreateCompanyRunsBaseStatementsUpgradeAndTemplateHeads)
{
    ensureMainDatabase();
    const auto made = newCompany("new");
    const db::CompanyLocation& loc = made->loc;
    const QStringList& notices = made->notices;
    const UpgradeContext& ctx = made->ctx;
    createCompanyDatabase(loc, ctx);
    db::Database d = db::Database::openCompany(loc);
    EXPECT_EQ(text(test::columnListing(d, definedTables())), text(fixtureListing()));
    EXPECT_EQ(count(d, QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE RESERVE = 1")), static_cast<int>(templateHeads().size()) + 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT EDPS_NATURE FROM EDPS WHERE EDPS = 'Professional Tax'")).toString(),
              QStringLiteral("Professional Tax"));
    EXPECT_EQ(count(d, QStringLiteral("SELECT ATTENDYN FROM EDPS WHERE EDPS = 'Basic'")), 1);
    d.close();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_THROW(createCompanyDatabase(loc, ctx), db::DbError);
}

// A base statement that fails is told by its description alone, and the statements after it run.
TEST_P(NewCompanyTest, AFailingBaseStatementIsToldAndTheNextOneRuns)
{
    ensureMainDatabase();
    {
        db::Database main = db::Database::openSqlite(paths::mainDatabaseFile());
        for (const char* sql : {"CREATE TABLE ZZ_BROKEN (", "CREATE TABLE ZZ_AFTER (ID INT)"})
            main.exec(QStringLiteral("INSERT INTO QUERY_STRING (QUERY, QUERY_PG) VALUES (?, ?)"), {QLatin1String(sql), QLatin1String(sql)});
        main.close();
    }
    const auto made = newCompany("bad");
    const QStringList& notices = made->notices;
    createCompanyDatabase(made->loc, made->ctx);
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(notices.front().isEmpty());
    db::Database d = db::Database::openCompany(made->loc);
    EXPECT_EQ(count(d, QStringLiteral("SELECT COUNT(*) FROM ZZ_AFTER")), 0);
    d.close();
}

TEST_P(NewCompanyTest, NoCompanyWithoutTheMainSettingsDatabase)
{
    db::CompanyLocation loc = company().location();
    loc.code = test::uniqueCode("nom");
    if (!loc.pg)
        loc.sqliteFile = paths::companyDatabaseFile(loc.code);
    UpgradeContext ctx;
    EXPECT_THROW(createCompanyDatabase(loc, ctx), db::DbError);
    EXPECT_FALSE(db::Database::companyExists(loc));
    EXPECT_FALSE(QFile::exists(paths::mainDatabaseFile()));
}

ZORV_INSTANTIATE_BACKENDS(NewCompanyTest);

} // namespace
