/*
 * Checks how the portal database is built, filled and reached. The first part starts from a portal
 * without tables, on the fixture's connection, and covers the schema upgrade and the company row,
 * which is written either by writeCompanyRow or by UploadCompanyName, which upgrades the schema
 * first. The second part works on PortalSettings alone: it checks which settings are refused, and
 * how they turn into a location with the password opened. Tests that write rows directly have to
 * upgrade first, as the fixture leaves that to them.
 */
#include "portalfixture.h"

#include <QSet>

namespace zorv::test {
namespace {

using portal::PortalRefusal;

// Adds no set-up of its own, so that a test can watch the upgrade start from nothing or from
// tables it made itself.
class PortalDbTest : public PortalTest {};

// Runs the upgrade twice on an empty portal: the first run has to create every defined table, the
// second has to find nothing to do.
TEST_P(PortalDbTest, UpgradeCreatesEveryTableWithItsColumnsAndRerunChangesNothing)
{
    const portal::PortalUpgradeResult first = portal::upgradePortalDatabase(portalDb);
    EXPECT_TRUE(first.failures.isEmpty()) << first.failures.join(QLatin1Char('\n')).toStdString();
    // Equal counts mean that none of the tables was there before, so the columns checked below
    // come from this run.
    EXPECT_EQ(first.createdTables.size(), int(portal::portalTables().size()));
    for (const schema::TableDef& t : portal::portalTables()) {
        ASSERT_TRUE(portalDb.tableExists(t.name)) << t.name.toStdString();
        // Names are compared in upper case, because PostgreSQL folds unquoted names to lower case
        // while the definitions may be written otherwise.
        QSet<QString> present;
        for (const QString& c : portalDb.columns(t.name))
            present.insert(c.toUpper());
        for (const schema::ColumnDef& c : t.columns)
            EXPECT_TRUE(present.contains(c.name.toUpper())) << t.name.toStdString() << "." << c.name.toStdString();
    }

    // An upgrade has to be repeatable, since it also runs with each upload of the company name.
    const portal::PortalUpgradeResult again = portal::upgradePortalDatabase(portalDb);
    EXPECT_TRUE(again.createdTables.isEmpty());
    EXPECT_TRUE(again.addedColumns.isEmpty()) << again.addedColumns.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(again.failures.isEmpty()) << again.failures.join(QLatin1Char('\n')).toStdString();
}

// Every row belongs to a company; a declaration is the employee's whatever the financial year, so
// the declaration tables carry no year.
TEST_P(PortalDbTest, EveryRowTableCarriesTheCompanyCodeAndDeclarationsNoYear)
{
    for (const schema::TableDef& t : portal::portalTables()) {
        if (t.name == QLatin1String("RCPNO"))   // one row for the whole portal database
            continue;
        // column() gives a null pointer for a column the table does not have; the same answer is
        // the one wanted for FIN_YEAR below.
        EXPECT_NE(t.column(QStringLiteral("COMPANY_CODE")), nullptr) << t.name.toStdString();
    }
    // The result of the lookup is used at once, so these names have to be defined tables; renaming
    // one means changing it here too.
    for (const char* name : {"DECL", "DECLINVEST", "DECLRENT"})
        EXPECT_EQ(portal::findPortalTable(QString::fromLatin1(name))->column(QStringLiteral("FIN_YEAR")), nullptr) << name;
}

TEST_P(PortalDbTest, UpgradeCompletesAnOlderPortalAndKeepsItsRows)
{
    // Stands for a portal with fewer columns. EMP has three of its columns and GRADE has one of
    // its day columns, and the row goes in before the upgrade so that its survival can be checked.
    portalDb.exec(QStringLiteral("CREATE TABLE EMP (COMPANY_CODE VARCHAR(50) NOT NULL DEFAULT '', EMP_ID INT NOT NULL DEFAULT 0, "
                                 "EMP_NAME VARCHAR(75) NOT NULL DEFAULT '')"));
    portalDb.exec(QStringLiteral("CREATE TABLE GRADE (COMPANY_CODE VARCHAR(50) NOT NULL DEFAULT '', ID INT NOT NULL DEFAULT 0, "
                                 "MONYN INT NOT NULL DEFAULT 0)"));
    portalDb.exec(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_NAME) VALUES ('PQR', 4, 'Asha')"));

    const portal::PortalUpgradeResult r = portal::upgradePortalDatabase(portalDb);
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QLatin1Char('\n')).toStdString();
    // An existing table is completed in place, not created again, so it is missing from
    // createdTables.
    EXPECT_FALSE(r.createdTables.contains(QStringLiteral("EMP")));
    // Added columns are reported as table and column joined by a dot.
    EXPECT_TRUE(r.addedColumns.contains(QStringLiteral("EMP.AADHAAR_NO")));
    EXPECT_TRUE(r.addedColumns.contains(QStringLiteral("GRADE.TUEYN")));   // a grade with MONYN alone is completed
    EXPECT_FALSE(r.addedColumns.contains(QStringLiteral("GRADE.MONYN")));
    EXPECT_TRUE(portalDb.columnExists(QStringLiteral("GRADE"), QStringLiteral("SAT5YN")));

    // Reads the row written before the upgrade. The columns added to it take their defaults:
    // CONTRACT is 0, IFSC_CODE is empty and PF_DATE is null, as there is no date to put there.
    const auto row = portalDb.row(QStringLiteral("SELECT EMP_NAME, CONTRACT, IFSC_CODE, PF_DATE FROM EMP WHERE EMP_ID = 4"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("Asha"));
    EXPECT_EQ(row->value(1).toInt(), 0);
    EXPECT_EQ(row->value(2).toString(), QString());
    EXPECT_TRUE(row->value(3).isNull());
}

TEST_P(PortalDbTest, NewRowsTakeIdsFromTheDatabase)
{
    portal::upgradePortalDatabase(portalDb);
    // A set keeps equal ids once, so a size of 3 after three inserts means that they all differ,
    // within PQR as well as between the companies.
    QSet<qint64> ids;
    for (const char* code : {"PQR", "XYZ", "PQR"})
        ids.insert(portalDb.insert(QStringLiteral("INSERT INTO ANNOUNCEMENT (COMPANY_CODE, HEADING_NAME) VALUES (?, 'Notice')"),
                                   {QString::fromLatin1(code)}));
    EXPECT_EQ(ids.size(), 3);
    EXPECT_FALSE(ids.contains(0));
}

TEST_P(PortalDbTest, CompanyRowIsAddedRenamedAndKeptApartFromOtherCompanies)
{
    // The portal has no tables yet and no upgrade is called here: UploadCompanyName makes them
    // itself and returns the result of that upgrade. writeCompanyRow on the next lines relies on
    // the table being there.
    portal::PortalUpgradeResult r = portal::UploadCompanyName(portalDb, companyContext(QStringLiteral("PQR"), QStringLiteral("Pqr Traders")));
    EXPECT_TRUE(r.failures.isEmpty());
    portal::writeCompanyRow(portalDb, QStringLiteral("XYZ"), QStringLiteral("Xyz Mills"));
    // A value that the upload does not write. It is still there after the rename, which shows that
    // the row is updated and not deleted and inserted again.
    portalDb.exec(QStringLiteral("UPDATE COMPANY SET EMAIL = 'hr@pqr.example' WHERE COMPANY_CODE = 'PQR'"));

    payroll::PayrollContext renamed = companyContext(QStringLiteral("PQR"), QStringLiteral("Pqr Traders"));
    // The company keeps its own name and only the printed name changes; when one is set, that is
    // the name the portal gets.
    renamed.settings.setText(Setting::PrintCompanyName, QStringLiteral("PQR Traders Pvt Ltd"));
    portal::UploadCompanyName(portalDb, renamed);

    // Still one row for each code: the second upload for PQR found its row and added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMPANY")), 2);
    const auto pqr = portalDb.row(QStringLiteral("SELECT COMPANY_NAME, EMAIL FROM COMPANY WHERE COMPANY_CODE = ?"), {QStringLiteral("PQR")});
    ASSERT_TRUE(pqr.has_value());
    EXPECT_EQ(pqr->value(0).toString(), QStringLiteral("PQR Traders Pvt Ltd"));
    EXPECT_EQ(pqr->value(1).toString(), QStringLiteral("hr@pqr.example"));
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE COMPANY_CODE = ?"), {QStringLiteral("XYZ")}).toString(),
              QStringLiteral("Xyz Mills"));

    // The printed name goes in as the setting holds it; only an empty setting gives the company's name.
    const struct {
        const char* setting;
        const char* stored;
    } names[] = {{"  Pqr & Co  ", "  Pqr & Co  "}, {" ", " "}, {"", "Pqr Traders"}};
    // The same row is written three times. "  Pqr & Co  " keeps its spaces and a single space
    // counts as a name; only the empty text falls back to "Pqr Traders".
    for (const auto& n : names) {
        payroll::PayrollContext c = companyContext(QStringLiteral("PQR"), QStringLiteral("Pqr Traders"));
        c.settings.setText(Setting::PrintCompanyName, QLatin1String(n.setting));
        EXPECT_TRUE(portal::UploadCompanyName(portalDb, c).failures.isEmpty()) << '"' << n.setting << '"';
        EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE COMPANY_CODE = 'PQR'")).toString(),
                  QLatin1String(n.stored))
            << '"' << n.setting << '"';
    }

    // A new portal company code makes a second row; the old one stays.
    portal::UploadCompanyName(portalDb, companyContext(QStringLiteral("PQ2"), QStringLiteral("Pqr Traders")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMPANY WHERE COMPANY_CODE IN ('PQR', 'PQ2')")), 2);
}

TEST_P(PortalDbTest, CompanyRowRefusesABlankCodeAndBindsItsValues)
{
    portal::upgradePortalDatabase(portalDb);
    // Spaces alone count as blank, so no row can be stored that belongs to no company.
    EXPECT_THROW(portal::writeCompanyRow(portalDb, QStringLiteral("  "), QStringLiteral("X")), db::DbError);
    // The text holds a quote and a whole DELETE statement. Bound as a value it is stored as it
    // stands; pasted into the SQL it would end the string early.
    const QString awkward = QStringLiteral("O'Brien'); DELETE FROM COMPANY; --");
    portal::writeCompanyRow(portalDb, QStringLiteral("PQR"), awkward);
    portal::writeCompanyRow(portalDb, QStringLiteral("XYZ"), awkward);
    // Both rows are found under the exact text, so the second write neither changed nor removed
    // the first.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMPANY WHERE COMPANY_NAME = ?"), {awkward}), 2);
}

TEST_P(PortalDbTest, OpeningReachesTheSameDatabaseAgain)
{
    portal::upgradePortalDatabase(portalDb);
    portal::writeCompanyRow(portalDb, QStringLiteral("PQR"), QStringLiteral("Pqr Traders"));
    // A second connection made from the same settings while the first is still open. Finding the
    // row shows that the settings lead to the same database and not to a new, empty one.
    db::Database again = portal::openPortalDatabase(settings);
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE COMPANY_CODE = 'PQR'")).toString(),
              QStringLiteral("Pqr Traders"));
    // Closed here, which leaves the fixture's own connection as the one to take down.
    again.close();
}

ZORV_INSTANTIATE_BACKENDS(PortalDbTest);

// Refusals before any connection is tried.
TEST(PortalSettingsCheck, RefusesBlankAndUnsafeSettings)
{
    // A complete set of settings from which the cases are made by changing one field. check()
    // looks only at whether the password is blank: this text is accepted although it is not a
    // value that could be opened.
    portal::PortalSettings server;
    server.companyCode = QStringLiteral("PQR");
    server.server = QStringLiteral("db.example:5432");
    server.database = QStringLiteral("portal");
    server.user = QStringLiteral("web");
    server.storedPassword = QStringLiteral("$zorv$sb1$sealed");
    // The local variant differs in its server name and in having no password, which a server would
    // need.
    portal::PortalSettings local = server;
    local.server = QStringLiteral("local");
    local.storedPassword.clear();

    struct Case {
        const char* what;
        portal::PortalSettings settings;
        QString openCompany;
        PortalRefusal expected;
    };
    // Takes the settings by value and returns the changed copy, so server and local stay complete
    // for the next case. The member pointer picks the field to replace.
    auto with = [](portal::PortalSettings s, QString portal::PortalSettings::*field, const char* value) {
        s.*field = QString::fromLatin1(value);
        return s;
    };
    using S = portal::PortalSettings;
    // The name of the open company is written "PORTAL" and the database "portal": they count as
    // the same whatever the letter case, which keeps the portal from being laid over the payroll
    // company's own database.
    const Case cases[] = {
        {"server complete", server, {}, PortalRefusal::None},
        {"local file needs no password", local, {}, PortalRefusal::None},
        {"company code blank", with(server, &S::companyCode, ""), {}, PortalRefusal::CompanyCodeBlank},
        {"server blank", with(server, &S::server, ""), {}, PortalRefusal::DetailsBlank},
        {"database blank", with(server, &S::database, ""), {}, PortalRefusal::DetailsBlank},
        {"user blank", with(server, &S::user, ""), {}, PortalRefusal::DetailsBlank},
        {"server password blank", with(server, &S::storedPassword, ""), {}, PortalRefusal::DetailsBlank},
        {"database not a plain name", with(server, &S::database, "portal; DROP SCHEMA x"), {}, PortalRefusal::InvalidDatabaseName},
        {"database is the open company", local, QStringLiteral("PORTAL"), PortalRefusal::InvalidDatabaseName},
    };
    // check() returns a reason and opens no connection, so the server name used here need not
    // exist.
    for (const Case& c : cases)
        EXPECT_EQ(c.settings.check(c.openCompany), c.expected) << c.what;
    EXPECT_EQ(portal::refusalText(PortalRefusal::CompanyCodeBlank), QStringLiteral("Please fill the company code in controls."));
    EXPECT_EQ(portal::refusalText(PortalRefusal::DetailsBlank), QStringLiteral("Please fill the company details in controls."));
}

TEST(PortalSettingsCheck, SettingsAreReadByNumberAndThePasswordStaysSealed)
{
    TempHome home;
    payroll::SettingValues values;
    // The spaces around the code are cut when the settings are read, as the comparison below
    // shows.
    values.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral(" PQR "));
    values.setText(Setting::WebSiteServerName, QStringLiteral("127.0.0.1:1"));
    values.setText(Setting::WebSiteDatabaseName, QStringLiteral("portal"));
    values.setText(Setting::WebSiteDatabaseUserName, QStringLiteral("web"));
    const QString sealed = crypto::sealSecret(QStringLiteral("s3cret-Pw"));
    values.setText(Setting::WebSiteDatabasePassword, sealed);

    // The password is carried in its sealed form up to this point; only location() opens it.
    const portal::PortalSettings s = portal::PortalSettings::fromSettings(values);
    EXPECT_EQ(s.companyCode, QStringLiteral("PQR"));
    EXPECT_EQ(s.storedPassword, sealed);
    const db::CompanyLocation loc = s.location();
    // Only a server location has a pg part, so its presence is checked before it is read.
    ASSERT_TRUE(loc.pg.has_value());
    EXPECT_EQ(loc.pg->password, QStringLiteral("s3cret-Pw"));
    EXPECT_EQ(loc.pg->port, 1);
    EXPECT_EQ(loc.code, QStringLiteral("portal"));

    // A connection that fails names neither the password nor its sealed form.
    try {
        // Port 1 is expected to be closed, so the call should throw. If it returns, the next line
        // records a failure; without that the test would pass having checked no error text.
        portal::openPortalDatabase(s);
        ADD_FAILURE() << "a closed port was reached";
    } catch (const portal::PortalError& e) {
        EXPECT_FALSE(e.text().contains(QStringLiteral("s3cret-Pw")));
        EXPECT_FALSE(e.text().contains(sealed));
    }

    // A sealed value that this program folder's key does not open is refused.
    portal::PortalSettings foreign = s;
    foreign.storedPassword = QStringLiteral("$zorv$sb1$AAAA$BBBB");
    // The refusal comes from location() itself, while opening the password and before a connection
    // is tried.
    EXPECT_THROW(foreign.location(), portal::PortalError);
}

} // namespace
} // namespace zorv::test
