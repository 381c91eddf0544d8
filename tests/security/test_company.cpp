/*
 * Exercises how a payroll company is checked, created, modified, opened and switched to, from the
 * rules on typed text up to the windows that drive them. The plain TEST cases need no database;
 * the TEST_P cases run against the backends instantiated at the end and branch on backend() where
 * PostgreSQL and SQLite differ. A typical case takes a CompanyDetails from the fixture, hands it
 * to Create_Database or runCompanyCreation, then reads back both the row in the main settings
 * database and the company's own database. Boxes shown to the user are collected in the fixture's
 * messages, often cleared just before the step being judged. The login context and the form hooks
 * are shared state, so cases that open a company or replace a hook close it or put the old hooks
 * back.
 */
#include "tests/security/companyfixture.h"
#include "tests/support/entermoves.h"

#include "core/companyopening.h"
#include "core/connections.h"
#include "ui/formregistry.h"
#include "core/forms/mainf.h"
#include "core/payrollcontextbuilder.h"
#include "core/logincontext.h"
#include "core/settings.h"
#include "platform/paths/paths.h"
#include "schema/maindb.h"
#include "schema/seeds.h"
#include "company/companydatasource.h"
#include "security/forms/companyform.h"
#include "security/forms/companyforms.h"
#include "security/forms/companyswitch.h"
#include "security/forms/loginform.h"
#include "security/forms/loginsequence.h"
#include "platform/crypto/passwordhash.h"
#include "platform/crypto/secretbox.h"
#include "company/programfolder.h"
#include "security/forms/securityforms.h"
#include "tests/platform/paths/filemodes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include <sys/stat.h>

namespace zorv::test {
namespace {

using namespace zorv::security;

// ---- checks without a database ----

TEST(CompanyWizardChecks, SecondPageMessagesInOrder)
{
    // One row of typed values with the box and message the check should return. An empty box
    // together with an empty message means the page passes.
    struct Case {
        const char* from;
        const char* to;
        const char* leave;
        const char* server;
        const char* user;
        const char* box;
        const char* message;
    };
    // The first row passes and the others depart from it, so each refusal can be traced to what
    // was changed. Some rows also fix the order of the rules: 01/05/2024 to 31/03/2025 is eleven
    // months, yet the starting month is named and not the month count, and 30/04/2025 has both a
    // wrong month and a wrong day, yet the month is named. An impossible day such as 31/02/2025 is
    // reported like a blank date.
    const Case cases[] = {
        {"01/04/2024", "31/03/2025", "N.A.", "Local", "SA", "", ""},
        {"__/__/____", "31/03/2025", "N.A.", "Local", "SA", "MFDATE", "From Date Can't Be Blank..."},
        {"01/04/2024", "31/02/2025", "N.A.", "Local", "SA", "MTDATE", "To Date Can't Be Blank..."},
        {"01/05/2024", "31/03/2025", "N.A.", "Local", "SA", "MFDATE", "Invalid Starting Month...Must Be 4"},
        {"02/04/2024", "31/03/2025", "N.A.", "Local", "SA", "MFDATE", "Invalid Starting Day...Must Be 1"},
        {"01/04/2024", "30/04/2025", "N.A.", "Local", "SA", "MTDATE", "Invalid Ending Month...Must Be 3"},
        {"01/04/2024", "30/03/2025", "N.A.", "Local", "SA", "MTDATE", "Invalid Ending Day...Must Be 31"},
        {"01/04/2024", "31/03/2024", "N.A.", "Local", "SA", "MFDATE", "No. of Month Should be 12..."},
        {"01/04/2024", "31/03/2026", "N.A.", "Local", "SA", "MFDATE", "No. of Month Should be 12..."},
        // A year no payroll holds, though a whole year from April to March.
        {"01/04/0001", "31/03/0002", "N.A.", "Local", "SA", "MFDATE",
         "From Date: \"01/04/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"01/04/2099", "31/03/2100", "N.A.", "Local", "SA", "MTDATE",
         "To Date: \"31/03/2100\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"01/04/2024", "31/03/2025", "", "Local", "SA", "MLEAVE_PERIOD", "Please Enter Leave Balance Updated At..."},
        {"01/04/2024", "31/03/2025", "N.A.", " ", "SA", "MSERVER_NAME", "Please Enter Server Name..."},
        {"01/04/2024", "31/03/2025", "N.A.", "Local", "", "MDB_USER", "Database user Name Can't Be Blank..."},
    };
    for (const Case& c : cases) {
        CompanyDetails d;
        d.fromDate = QLatin1String(c.from);
        d.toDate = QLatin1String(c.to);
        d.leavePeriod = QLatin1String(c.leave);
        d.server = QLatin1String(c.server);
        d.dbUser = QLatin1String(c.user);
        const WizardCheck r = checkSecondPage(d);
        // Message and box are both compared because several rules point at the same box: MFDATE is
        // named for a blank date, a wrong month, a wrong day and a wrong number of months.
        EXPECT_EQ(r.message, QLatin1String(c.message)) << c.from << " " << c.to;
        EXPECT_EQ(r.box, QLatin1String(c.box)) << c.from << " " << c.to;
    }
}

TEST(CompanyWizardChecks, ServerPortAndDatabase)
{
    // Each row gives the three boxes, the joined text and the box that checkSecondPage then
    // refuses. A port or database typed in its own box wins over the one inside the server text:
    // "db.example:5432/zorv" with port 5433 becomes "db.example:5433/zorv", the database being
    // kept. "Local" in any case drops port and database. Bad parts such as port 70000 are joined
    // as typed and refused only by the later check.
    const struct {
        const char* server;
        const char* port;
        const char* database;
        const char* joined;
        const char* box;
    } cases[] = {
        {"Local", "5433", "pay", "Local", ""},
        {"local", "", "", "Local", ""},
        {"db.example", "", "", "db.example", ""},
        {"db.example", "5433", "payroll", "db.example:5433/payroll", ""},
        {"db.example:5432/zorv", "5433", "", "db.example:5433/zorv", ""},
        {"db.example:5432/zorv", "", "acct", "db.example:5432/acct", ""},
        {"db.example", "54x", "", "db.example:54x", "MDB_PORT"},
        {"db.example", "70000", "", "db.example:70000", "MDB_PORT"},
        {"db.example", "0", "", "db.example:0", "MDB_PORT"},
        {"db.example", "", "pay-roll", "db.example/pay-roll", "MDB_NAME"},
        {"db.example", "", "1pay", "db.example/1pay", "MDB_NAME"},
        {":5432", "", "", ":5432", "MSERVER_NAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " " + c.port + " " + c.database);
        const QString joined = joinServerName(QLatin1String(c.server), QLatin1String(c.port), QLatin1String(c.database));
        EXPECT_EQ(joined, QLatin1String(c.joined));
        // The other values are valid for the second page, so a box named here can only come from
        // the joined server text.
        CompanyDetails d;
        d.fromDate = QStringLiteral("01/04/2024");
        d.toDate = QStringLiteral("31/03/2025");
        d.leavePeriod = QStringLiteral("N.A.");
        d.server = joined;
        d.dbUser = QStringLiteral("payroll");
        EXPECT_EQ(checkSecondPage(d).box, QLatin1String(c.box));
    }
    // Splitting is the reverse of joining and also drops the blanks around the text.
    const ServerParts p = splitServerName(QStringLiteral(" 10.0.0.5:6543/pay "));
    EXPECT_EQ(p.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(p.port, QStringLiteral("6543"));
    EXPECT_EQ(p.database, QStringLiteral("pay"));
}

TEST(CompanyWizardChecks, FirstPageAndDateBoxes)
{
    // The details start empty and are filled one value at a time, so each call meets the next
    // rule: first the name, then the short name, then a pass.
    CompanyDetails d;
    EXPECT_EQ(checkFirstPage(d).message, QStringLiteral("Company Name Can't Be Blank..."));
    d.name = QStringLiteral("Acme");
    EXPECT_EQ(checkFirstPage(d).box, QStringLiteral("MCOMPANY_CODE"));
    EXPECT_EQ(checkFirstPage(d).message, QStringLiteral("Short Name Can't Be Blank..."));
    d.code = QStringLiteral("ACME");
    EXPECT_TRUE(checkFirstPage(d).passed());

    // An untouched mask or bare slashes count as nothing typed and are let through here. A blank
    // date is refused only when the whole page is checked by checkSecondPage.
    EXPECT_TRUE(checkDateBox(QStringLiteral("__/__/____"), QStringLiteral("__/__/____")).isEmpty());
    EXPECT_TRUE(checkDateBox(QStringLiteral("//"), QStringLiteral("__/__/____")).isEmpty());
    // 2024 is a leap year, so 29 February exists; the same day in 2025 is among the refused texts
    // below.
    EXPECT_TRUE(checkDateBox(QStringLiteral("29/02/2024"), QStringLiteral("__/__/____")).isEmpty());
    // A text that is no date a payroll holds, a day the month lacks or a year beyond the
    // payroll's days: the one line of the box.
    for (const char* text : {"29/02/2025", "31/04/2026", "01/04/9999", "01/13/2025", "1/4/25x"})
        EXPECT_EQ(checkDateBox(QLatin1String(text), QStringLiteral("__/__/____")), QStringLiteral("Date Should be in format [dd/mm/yyyy]"))
            << text;
}

// The first page asks for a name and a short name, in that order; the contacts are taken as typed.
TEST(CompanyWizardChecks, FirstPageChecksNameAndShortNameOnly)
{
    struct Case {
        const char* name;
        const char* code;
        const char* email;
        const char* phone;
        const char* pin;
        const char* box;
        const char* message;
    };
    // The second row has a phone number as e-mail, an e-mail as phone and a town as PIN, and still
    // passes, since no rule looks at the contacts. With both names empty the company name is
    // reported first. Blanks alone count as empty for either name.
    const Case cases[] = {
        {"Acme", "ACME", "", "", "", "", ""},
        {"Acme", "ACME", "9820012345", "accounts@acme.in", "Pune", "", ""},
        {"Acme", "ACME", "accounts@acme", "2345", "41100", "", ""},
        {"", "", "", "", "", "MCOMPANY_NAME", "Company Name Can't Be Blank..."},
        {"  ", "ACME", "", "", "", "MCOMPANY_NAME", "Company Name Can't Be Blank..."},
        {"Acme", " ", "", "", "", "MCOMPANY_CODE", "Short Name Can't Be Blank..."},
    };
    for (const Case& c : cases) {
        CompanyDetails d;
        d.name = QLatin1String(c.name);
        d.code = QLatin1String(c.code);
        d.email = QLatin1String(c.email);
        d.phone = QLatin1String(c.phone);
        d.pin = QLatin1String(c.pin);
        const WizardCheck r = checkFirstPage(d);
        EXPECT_EQ(r.box, QLatin1String(c.box)) << c.name << " | " << c.code << " | " << c.email;
        EXPECT_EQ(r.message, QLatin1String(c.message)) << c.name << " | " << c.code << " | " << c.email;
    }
}

// The day whose law a company-year starts with: the day it is made, kept within its year.
TEST(CompanyWizardChecks, TheLawOfTheDayTheYearIsMadeWithinTheYear)
{
    const QDate start(2026, 4, 1), end(2027, 3, 31);
    // Pairs of the day the company is made and the day expected. A day outside the year moves to
    // the nearer end: 1 April 2027 is one day past the year and gives 31 March 2027. An invalid
    // date, meaning no day is known, gives the first day of the year.
    const std::pair<QDate, QDate> cases[] = {
        {QDate(2026, 12, 16), QDate(2026, 12, 16)},
        {QDate(2026, 4, 1), QDate(2026, 4, 1)},
        {QDate(2026, 3, 31), start},   // before the year
        {QDate(2027, 4, 1), end},      // after it
        {QDate(), start},
    };
    for (const auto& [made, day] : cases)
        EXPECT_EQ(statutoryStartDay(start, end, made), day) << made.toString(Qt::ISODate).toStdString();
}

TEST(CompanyDataSourceServer, LocalInAnyCase)
{
    // The word for this machine is matched without regard to case and turned into the data
    // source's own spelling.
    for (const char* s : {"Local", "LOCAL", "local"})
        EXPECT_EQ(dataSourceServer(QLatin1String(s)), QStringLiteral("(local)"));
    // Other server texts pass through unchanged, be it a name with a backslash or a host with a
    // port.
    EXPECT_EQ(dataSourceServer(QStringLiteral("db1\\PAYROLL")), QStringLiteral("db1\\PAYROLL"));
    EXPECT_EQ(dataSourceServer(QStringLiteral("10.0.0.5:5432")), QStringLiteral("10.0.0.5:5432"));
}

// ---- main settings database ----

class CompanyWizardTest : public CompanyTest {};

TEST_P(CompanyWizardTest, ShortNameRules)
{
    // The duplicate rules need a company that already exists; its generated short name is used
    // below in both its own and upper case.
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::Database main = mainDb();
    const QString tooLong = QStringLiteral("Length of short name should not exceed 4 characters");
    const QString badChars = QStringLiteral("Short name should begin with a letter and hold only letters, digits and '_'");
    struct Case {
        QString code;
        QString message;
    };
    // The refused texts other than "ABCDE" are at most four characters long, so they get past the
    // length rule and reach the one on characters or on duplicates. Short names are compared
    // without regard to case, because the upper-case form of an existing one is a duplicate too.
    const Case cases[] = {
        {QStringLiteral("ABCDE"), tooLong},
        {QStringLiteral("A;DR"), badChars},
        {QStringLiteral("1ABC"), badChars},
        {QStringLiteral("A B"), badChars},
        {QStringLiteral("A\"B"), badChars},
        {made.code.toUpper(), QStringLiteral("Duplicate Company Code...")},
        {made.code, QStringLiteral("Duplicate Company Code...")},
        {QStringLiteral("ZZ_9"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkShortName(main, c.code), c.message) << c.code.toStdString();

    // A name another short name carries is refused, whatever year that row holds; the row of
    // the same short name keeps its own name.
    EXPECT_EQ(checkCompanyName(main, QStringLiteral("Acme Ltd"), QStringLiteral("OTHR")), QStringLiteral("Duplicate Company Name..."));
    // Names are compared without regard to case, so a different spelling of the same name does not
    // slip past.
    EXPECT_EQ(checkCompanyName(main, QStringLiteral("ACME LTD"), QStringLiteral("OTHR")), QStringLiteral("Duplicate Company Name..."));
    EXPECT_TRUE(checkCompanyName(main, QStringLiteral("Acme Ltd"), made.code).isEmpty());
    // The row's own short name is recognised in lower case as well; otherwise a company could not
    // be saved again under its own name.
    EXPECT_TRUE(checkCompanyName(main, QStringLiteral("Acme Ltd"), made.code.toLower()).isEmpty());
    EXPECT_TRUE(checkCompanyName(main, QStringLiteral("Beta Ltd"), QStringLiteral("OTHR")).isEmpty());
    // The existing row is moved to the year 2019-20 to show that the name stays taken even when
    // the years do not overlap.
    main.exec(QStringLiteral("UPDATE COMPANY SET FDATE = ?, TDATE = ? WHERE COMPANY_CODE = ?"),
              {QDate(2019, 4, 1), QDate(2020, 3, 31), made.code});
    EXPECT_EQ(checkCompanyName(main, QStringLiteral("Acme Ltd"), QStringLiteral("OTHR")), QStringLiteral("Duplicate Company Name..."));
}

TEST_P(CompanyWizardTest, BadCodeNeverReachesTheDatabase)
{
    // This code breaks two rules, being six characters long and holding a semicolon; the message
    // checked below shows that the length is judged first.
    CompanyDetails d = details(QStringLiteral("x;DROP"), QStringLiteral("Bad Co"));
    EXPECT_EQ(Create_Database(mainDb(), d, false, QString()), CreateOutcome::Failed);
    EXPECT_TRUE(messages->contains(QStringLiteral("Length of short name should not exceed 4 characters")));
    // Three characters pass the length rule, so here the refusal has to come from the rule on
    // characters. The quote would otherwise end up in names built from the code.
    d.code = QStringLiteral("a'b");
    EXPECT_EQ(Create_Database(mainDb(), d, false, QString()), CreateOutcome::Failed);
    // Counting the rows shows that neither attempt left anything in the main settings database.
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY")).toInt(), 0);
}

TEST_P(CompanyWizardTest, NewCompanyCanBeOpenedByTheLogOn)
{
    const CompanyDetails d = createCompany(QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(messages->contains(QStringLiteral("Database Has been Created Successfully....Software Will Be Restart...")));

    const auto row = mainDb().row(QStringLiteral("SELECT * FROM COMPANY WHERE COMPANY_NAME = ?"), {d.name});
    ASSERT_TRUE(row);
    // The typed texts arrive converted: the dates as dates and the PIN as a number, while the
    // leave period and the address stay text.
    EXPECT_EQ(row->value(QStringLiteral("COMPANY_CODE")).toString(), d.code);
    EXPECT_EQ(db::toDate(row->value(QStringLiteral("FDATE"))), QDate(2024, 4, 1));
    EXPECT_EQ(db::toDate(row->value(QStringLiteral("TDATE"))), QDate(2025, 3, 31));
    EXPECT_EQ(row->value(QStringLiteral("LEAVE_PERIOD")).toString(), QStringLiteral("Financial Year"));
    EXPECT_EQ(row->value(QStringLiteral("PIN")).toInt(), 411001);
    EXPECT_EQ(row->value(QStringLiteral("ADD1")).toString(), QStringLiteral("1 Mall Road"));

    // The company's own database is opened directly and not through the log-on, so its contents
    // are checked before any log-on could add to them.
    const db::Database company = db::Database::openCompany(location(d));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), d.name);
    // Goes through the schema's own list of template heads, so a head added to that list later is
    // covered here without a change to this test.
    for (const schema::TemplateHead& h : schema::templateHeads())
        EXPECT_TRUE(company.scalar(QStringLiteral("SELECT 1 FROM EDPS WHERE EDPS = ?"), {QLatin1String(h.edps)}).isValid()) << h.edps;
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT EDPS_NATURE FROM EDPS WHERE EDPS = 'HRA'")).toString(), QStringLiteral("HRA"));
    // No report logo chosen: no LOGO row.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGO")).toInt(), 0);

    // Creation also records a data source under the short name. The driver name is the part that
    // follows the backend.
    const DataSource ds = readDataSource(d.code);
    EXPECT_EQ(ds.database, d.code);
    EXPECT_EQ(ds.lastUser, d.dbUser);
    EXPECT_EQ(ds.driverName, backend() == db::Backend::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));

    // The log-on date is set before the company is opened and must lie in the company's year, here
    // 2024-25, because the companies offered and opened depend on that date.
    ASSERT_TRUE(Set_Login_Date(QStringLiteral("15/06/2024")));
    ASSERT_TRUE(Open_Company(d.name, schema::adminUserName(), schema::initialAdminPassword(), 1))
        << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ctx().gCompanyCode, d.code);
    EXPECT_TRUE(ctx().companyOpen());
    // The open company lives in the shared context, so it is closed before the case ends.
    Close_Company();
}


// Every byte of the main settings database on disk, its journal files included.
QByteArray mainDatabaseBytes()
{
    // Reads the raw files and not the rows, since SQLite can leave old text in free pages, in the
    // write-ahead log or in the rollback journal after a row has changed. A file that cannot be
    // opened, such as a journal that does not exist, adds nothing to the result.
    QByteArray all;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        QFile f(paths::mainDatabaseFile() + QLatin1String(suffix));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// A password that shows up in a file only where it is kept in clear.
const QString kClearPassword = QStringLiteral("Clear-Text-Pw-7391");

TEST_P(CompanyWizardTest, DatabasePasswordIsStoredSealedAndOwnerOnly)
{
    // With a umask of 022 a file created in the ordinary way is readable by everybody, so only
    // code that asks for tighter modes passes. The umask belongs to the whole process, hence the
    // old one is kept and put back after the block.
    const mode_t umaskBefore = ::umask(022);
    CompanyDetails d = details(freshCode(), QStringLiteral("Acme Ltd"));
    track(location(d));
    {
        // The recorder has to exist before the creation starts, because it is asked about modes a
        // file had while being written; looking at the modes afterwards would miss a file that was
        // open for a moment and tightened later.
        const FileModeRecorder seen;
        ASSERT_EQ(Create_Database(mainDb(), d, false, QString()), CreateOutcome::Created)
            << messages->texts().join(QLatin1Char('|')).toStdString();
        // Nothing the creation wrote in the program folder was ever open to others.
        // (QSettings' lock file holds a process id and a host name, nothing of the settings.)
        QStringList open = seen.openToOthers(home().path());
        // An entry starts with the path, followed by a blank; only the part before the first blank
        // is tested for the lock file's ending.
        open.removeIf([](const QString& e) { return e.section(QLatin1Char(' '), 0, 0).endsWith(QLatin1String(".lock")); });
        EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();
        // Guards the check above: if the recorder had seen no file at all, its list of open ones
        // would be empty too and prove nothing.
        EXPECT_FALSE(seen.created().empty());
    }
    ::umask(umaskBefore);
    const QString stored = mainDb().scalar(QStringLiteral("SELECT DB_PWD FROM COMPANY WHERE COMPANY_NAME = ?"), {d.name}).toString();
    // The stored text must open to the password that was typed, whichever backend is in use.
    EXPECT_EQ(crypto::openSecret(stored), d.dbPassword);
    // Only a PostgreSQL company has a database log-on, so only there is a password to hide. The
    // text must differ from the password and also not contain it, which rules out a mere prefix
    // put before the clear text.
    if (backend() == db::Backend::PostgreSQL) {
        ASSERT_FALSE(d.dbPassword.isEmpty());
        EXPECT_NE(stored, d.dbPassword);
        EXPECT_FALSE(stored.contains(d.dbPassword));
    }
    EXPECT_EQ(fileMode(paths::mainDatabaseFile()), 0600u);
    EXPECT_EQ(fileMode(paths::settingsFile()), 0600u);
    // The key file is expected with owner-only mode where a password had to be sealed. For SQLite
    // the expected value 0xFFFF lies outside the permission bits, so a key file with an ordinary
    // mode would fail here.
    EXPECT_EQ(fileMode(paths::secretKeyFile()), backend() == db::Backend::PostgreSQL ? 0600u : 0xFFFFu);
    if (backend() == db::Backend::SQLite) {
        // An SQLite company is a file in the data folder, so both the folder and the file must be
        // closed to others. With PostgreSQL the data is kept by the server.
        EXPECT_EQ(fileMode(paths::dataFolder()), 0700u);
        EXPECT_EQ(fileMode(location(d).sqliteFile), 0600u);
    }

    // The log-on opens the company with the sealed password.
    ASSERT_TRUE(Set_Login_Date(QStringLiteral("15/06/2024")));
    ASSERT_TRUE(Open_Company(d.name, schema::adminUserName(), schema::initialAdminPassword(), 1))
        << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ctx().companyOpen());
    EXPECT_EQ(ctx().gCompanyDb.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), d.name);
    // The context must not hold the password in clear either. Where the password is empty a dash
    // is compared instead, because an empty value in the context would otherwise equal it and fail
    // the check without cause.
    EXPECT_NE(ctx().gDbPassword, d.dbPassword.isEmpty() ? QStringLiteral("-") : d.dbPassword);
    Close_Company();

    // A password stored sealed under another program folder's key is refused with a clear
    // message that names the key file and never the password.
    if (backend() == db::Backend::PostgreSQL) {
        // Replaces the key by 32 other bytes. The stored text stays the same but was sealed under
        // the old key, so opening it has to fail. Truncating matters: left-over bytes of the old
        // key would make a file of another length.
        QFile key(paths::secretKeyFile());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write(QByteArray(32, '\x11'));
        key.close();
        // Cleared so that the texts searched below come from this log-on alone, and not from the
        // creation or the earlier log-on.
        messages->clear();
        EXPECT_FALSE(Open_Company(d.name, schema::adminUserName(), schema::initialAdminPassword(), 1));
        EXPECT_FALSE(ctx().companyOpen());
        EXPECT_TRUE(messages->texts().join(QLatin1Char('|')).contains(QStringLiteral("zorv.key")))
            << messages->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(messages->texts().join(QLatin1Char('|')).contains(d.dbPassword));
    }
}

TEST_P(CompanyWizardTest, ClearTextPasswordKeepsWorkingAndIsSealedAtStart)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    // A row and files as an earlier version left them: the password in clear, files open to all.
    const QString clear = backend() == db::Backend::PostgreSQL ? made.dbPassword : kClearPassword;
    // The test server's password also names its user and database: looked for in the file's
    // bytes only where nothing else holds it.
    const bool distinctive = !mainDatabaseBytes().contains(clear.toUtf8());
    // Writes the clear text straight into the row, past the code that would seal it. Whether the
    // bytes were already somewhere in the file had to be asked before this update, since
    // afterwards they are there in any case.
    mainDb().exec(QStringLiteral("UPDATE COMPANY SET DB_PWD = ? WHERE COMPANY_NAME = ?"), {clear, made.name});
    // Shows that the search in the raw files does find the clear text while it is stored; without
    // this the later check that it is gone could pass for the wrong reason.
    ASSERT_TRUE(mainDatabaseBytes().contains(clear.toUtf8()));
    ASSERT_TRUE(Set_Login_Date(QStringLiteral("15/06/2024")));
    ASSERT_TRUE(Open_Company(made.name, schema::adminUserName(), schema::initialAdminPassword(), 1))
        << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ctx().companyOpen());
    Close_Company();
    // The context's connection is closed first, so that secureProgramFolder meets the files as a
    // program start would, with no connection of the context open on them.
    ctx().gMainDb.close();
    for (const QString& f : {paths::mainDatabaseFile(), paths::settingsFile()})
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0644), 0);

    // An empty list is the expected result of a pass that had nothing to report. It has to tighten
    // the modes and seal the stored password in the same run.
    EXPECT_EQ(secureProgramFolder(), QStringList());
    EXPECT_EQ(fileMode(paths::mainDatabaseFile()), 0600u);
    EXPECT_EQ(fileMode(paths::settingsFile()), 0600u);
    const QString stored = mainDb().scalar(QStringLiteral("SELECT DB_PWD FROM COMPANY WHERE COMPANY_NAME = ?"), {made.name}).toString();
    // Both checks are needed: the value must be recognised as sealed, and opening it must give
    // back the very text that was stored in clear.
    EXPECT_TRUE(crypto::isSealedSecret(stored));
    EXPECT_EQ(crypto::openSecret(stored), clear);
    // No copy of the clear text is left in the file or its journal.
    ctx().gMainDb.close();
    // Skipped where the same text already stood in the file for another reason, since finding it
    // would then say nothing about the stored password.
    if (distinctive) {
        EXPECT_FALSE(mainDatabaseBytes().contains(clear.toUtf8()));
    }
    // The next start finds nothing to seal and leaves the sealed value as it is.
    EXPECT_EQ(secureProgramFolder(), QStringList());
    // The stored text itself is compared and not only the password it opens to, so a value sealed
    // a second time over the first would be noticed.
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT DB_PWD FROM COMPANY WHERE COMPANY_NAME = ?"), {made.name}).toString(), stored);
    ASSERT_TRUE(Open_Company(made.name, schema::adminUserName(), schema::initialAdminPassword(), 1))
        << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ctx().companyOpen());
    Close_Company();
}

// A new company starts with the PF and ESI rates and ceilings in force on the day whose law it
// takes, so that its first run does not stop on a blank PF percent; a value the clerk set stays.
TEST_P(CompanyWizardTest, NewCompanyHasThePfAndEsiSettingsInForce)
{
    const CompanyDetails d = createCompany(QStringLiteral("Acme Ltd"));
    const db::Database company = db::Database::openCompany(location(d));
    // Reads one setting by its name from the company's control rows. A missing row and a blank
    // value both come back as an empty text, so an expected empty text covers either.
    const auto value = [&](const char* name) {
        return company.scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"),
                              {QLatin1String(name)})
            .toString();
    };
    // A year of 2024-25 made later takes the law of its last day, 31 March 2025.
    EXPECT_EQ(value("PF Percent"), QStringLiteral("12"));
    EXPECT_EQ(value("ESI Percent"), QStringLiteral("0.75"));
    EXPECT_EQ(value("ESIC On Maximum Salary"), QStringLiteral("21000"));
    EXPECT_EQ(value("PF On Maximum Salary"), QStringLiteral("15000"));
    EXPECT_EQ(value("Maximum Pensionable Amount"), QStringLiteral("15000"));
    // The law day taken for this company, 31 March 2025, lies after September 2014, so the older
    // ceiling has nothing to fill it.
    EXPECT_EQ(value("PF On Maximum Salary Before SEP/2014"), QString());

    // Before September 2014 the earlier ceilings and rate; a value already there is kept.
    company.exec(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = '10' WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'PF Percent'"));
    // One setting is given a value of the clerk's and this one is blanked, so the same call shows
    // both sides: a value already there is kept, a blank one is filled.
    company.exec(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = '' WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'ESI Percent'"));
    // With a day in June 2014 the call takes the values of that day: 1.75 for ESI instead of 0.75,
    // and 6500 for the two ceilings that apply before September 2014.
    fillStatutorySettings(company, QDate(2014, 6, 1));
    EXPECT_EQ(value("PF Percent"), QStringLiteral("10"));
    EXPECT_EQ(value("ESI Percent"), QStringLiteral("1.75"));
    EXPECT_EQ(value("PF On Maximum Salary Before SEP/2014"), QStringLiteral("6500"));
    EXPECT_EQ(value("Maximum Pensionable Amount Before SEP/2014"), QStringLiteral("6500"));
    // Filling has to update the existing row; a second row of the same name would make the value
    // read depend on the order of the rows.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'PF Percent'")).toInt(), 1);

    // The PF wage ceiling is 25,000 from 17 September 2026: the law of 1 October 2026 gives
    // 25,000, that of 1 September 2026 15,000.
    for (const auto& [month, ceiling] : {std::pair{QDate(2026, 10, 1), "25000"}, {QDate(2026, 9, 1), "15000"}}) {
        // The fill only touches blank settings, so both are emptied before each pass. Without this
        // the 25000 of the first pass would still be there in the second, which expects 15000.
        company.exec(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = '' WHERE TABLE_NAME = 'CONTROLS' "
                                    "AND FIELD_NAME IN ('PF On Maximum Salary', 'Maximum Pensionable Amount')"));
        fillStatutorySettings(company, month);
        EXPECT_EQ(value("PF On Maximum Salary"), QLatin1String(ceiling));
        EXPECT_EQ(value("Maximum Pensionable Amount"), QLatin1String(ceiling));
    }

    Init_Control_Names(); // as the program's start does
    ASSERT_TRUE(Set_Login_Date(QStringLiteral("15/06/2024")));
    ASSERT_TRUE(Open_Company(d.name, schema::adminUserName(), schema::initialAdminPassword(), 1))
        << messages->texts().join(QLatin1Char('|')).toStdString();
    // The context takes its rates from the company's settings: 10 is the clerk's value, and 1.75
    // is the one filled for June 2014, which the later fills for 2026 left alone because it was no
    // longer blank.
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 10);
    EXPECT_DOUBLE_EQ(ctx().gESIPercent, 1.75);
    Close_Company();
}

TEST_P(CompanyWizardTest, TemplateHeadWithoutNatureTakesItsName)
{
    // The main settings database holds the template heads that a new company copies, so the nature
    // has to be removed before the company is made. The copy then falls back to the head's own
    // name.
    mainDb().exec(QStringLiteral("UPDATE EDPS SET EDPS_NATURE = NULL WHERE EDPS = 'Bonus'"));
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::Database company = db::Database::openCompany(location(made));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT EDPS_NATURE FROM EDPS WHERE EDPS = 'Bonus'")).toString(), QStringLiteral("Bonus"));
}

TEST_P(CompanyWizardTest, ModifyWithAWrongDatabasePasswordChangesNothing)
{
    if (backend() != db::Backend::PostgreSQL)
        GTEST_SKIP() << "an SQLite company has no database log-on";
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    // Starts from the stored details, so the name and the password are the only things that
    // change. Turning keepPassword off makes the save use the typed password instead of the stored
    // one.
    CompanyDetails changed = *loadCompany(mainDb(), made.name);
    changed.name = QStringLiteral("Renamed Ltd");
    changed.dbPassword = QStringLiteral("not-the-password");
    changed.keepPassword = false;
    // The sealed text is kept for comparison, so that even a failed save that sealed the same
    // password afresh would show as a change if the text differs.
    const QString storedBefore = mainDb().scalar(QStringLiteral("SELECT DB_PWD FROM COMPANY")).toString();
    messages->clear();
    EXPECT_EQ(Create_Database(mainDb(), changed, true, made.name), CreateOutcome::Failed);
    EXPECT_FALSE(messages->texts().isEmpty());
    // The typed password must not appear in the box that reports the failure.
    EXPECT_FALSE(messages->last().contains(QStringLiteral("not-the-password")));
    EXPECT_TRUE(mainDb().scalar(QStringLiteral("SELECT 1 FROM COMPANY WHERE COMPANY_NAME = ?"), {made.name}).isValid());
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT DB_PWD FROM COMPANY")).toString(), storedBefore);
    EXPECT_EQ(crypto::openSecret(storedBefore), made.dbPassword);
    // Opening with the original details shows that the old password still works, and the name read
    // here shows that the rename did not reach the company's own database either. A rename in only
    // one of the two places would leave them disagreeing.
    const db::Database company = db::Database::openCompany(location(made));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), made.name);
}

TEST_P(CompanyWizardTest, DuplicateCompanyIsRefusedAndExistingDatabaseKept)
{
    const CompanyDetails first = createCompany(QStringLiteral("Acme Ltd"));
    messages->clear();
    // Takes the code of the first company under another name, so the refusal can only be due to
    // the code.
    CompanyDetails again = details(first.code, QStringLiteral("Other Ltd"));
    EXPECT_EQ(Create_Database(mainDb(), again, false, QString()), CreateOutcome::Failed);
    EXPECT_EQ(messages->last(), QStringLiteral("Duplicate Company Code..."));
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY")).toInt(), 1);
    // A failed creation must not tidy away a database it did not make.
    EXPECT_TRUE(db::Database::companyExists(location(first)));

    // A database of that code without a main row (made elsewhere) is not overwritten nor removed.
    mainDb().exec(QStringLiteral("DELETE FROM COMPANY"));
    messages->clear();
    // With the main row gone the duplicate check has nothing to find, and the attempt gets as far
    // as the existing database. That is a second, separate guard, and it has its own message.
    EXPECT_EQ(Create_Database(mainDb(), again, false, QString()), CreateOutcome::Failed);
    EXPECT_TRUE(messages->last().contains(QStringLiteral("already exists")));
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY")).toInt(), 0);
    // The company's name is still that of the first creation, so its contents were neither
    // replaced nor renamed.
    const db::Database company = db::Database::openCompany(location(first));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), QStringLiteral("Acme Ltd"));
}

TEST_P(CompanyWizardTest, CreationCutShortIsRemovedAfterAskingAndMadeAgain)
{
    const CompanyDetails d = details(freshCode(), QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(d);
    track(loc);
    // What a creation killed half-way leaves: its marker and a database without a main row.
    markCreation(loc);
    // The marker is written before the database is made. It is what lets a later creation tell an
    // unfinished database, which may be removed after asking, from a finished one, which is
    // refused as already existing.
    db::Database::createCompany(loc);
    {
        // T1 is a trace that the new creation would not make itself; its absence at the end shows
        // that the database was built afresh and not continued. The inner block closes this
        // connection before the creation tries to remove the database.
        const db::Database half = db::Database::openCompany(loc);
        half.exec(QStringLiteral("CREATE TABLE T1 (A INT)"));
    }
    // Answering no must leave everything in place: the last box is a question that names the code,
    // the half-made database still exists and no main row is written.
    messages->answer(false);
    EXPECT_EQ(Create_Database(mainDb(), d, false, QString()), CreateOutcome::Failed);
    EXPECT_EQ(messages->entries().back().kind, MessageSink::Kind::Question);
    EXPECT_TRUE(messages->last().contains(d.code.toUpper()));
    EXPECT_TRUE(db::Database::companyExists(loc));
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY")).toInt(), 0);

    messages->answer(true);
    // Clearing comes after the answer is set, so the creation below relies on the yes outliving
    // it.
    messages->clear();
    EXPECT_EQ(Create_Database(mainDb(), d, false, QString()), CreateOutcome::Created) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY WHERE COMPANY_CODE = ?"), {d.code}).toInt(), 1);
    // Once the creation has finished the marker must be gone, or the next creation under this code
    // would take the good database for an unfinished one.
    EXPECT_FALSE(QFile::exists(creationMarkerFile(loc)));
    const db::Database company = db::Database::openCompany(loc);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), QStringLiteral("Acme Ltd"));
    EXPECT_FALSE(company.tableExists(QStringLiteral("T1")));
}

TEST_P(CompanyWizardTest, MissingPostgresDatabaseIsNamedWithWhatToDo)
{
    if (backend() != db::Backend::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL only";
    CompanyDetails d = details(freshCode(), QStringLiteral("Acme Ltd"));
    const db::PgServer s = *pgServer();
    // The name carries the fresh short name, so it does not meet a database left by another case.
    // The server itself is reachable; only the database on it is absent.
    const QString missing = QStringLiteral("zorv_missing_%1").arg(d.code);
    d.server = joinServerName(s.host, QString::number(s.port), missing);
    messages->answer(false); // when the user may create it: not this time
    EXPECT_EQ(Create_Database(mainDb(), d, false, QString()), CreateOutcome::Failed);
    ASSERT_FALSE(messages->entries().empty());
    EXPECT_TRUE(messages->last().contains(QStringLiteral("\"%1\" does not exist").arg(missing))) << messages->last().toStdString();
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY")).toInt(), 0);
    // Nothing was made, so no marker may stay behind to claim an unfinished creation.
    EXPECT_FALSE(QFile::exists(creationMarkerFile(location(d))));
}

// The leave period list offers "Calender Year" in its place; the chosen text is stored and
// loaded as it is.
TEST_P(CompanyWizardTest, LeavePeriodListedStoredAndLoadedAsChosen)
{
    // The spelling is part of the data: the list entry is stored as text in the main row, so
    // changing it here would make old rows differ from the list.
    EXPECT_EQ(leavePeriods(), (QStringList{"N.A.", "Calender Year", "Financial Year"}));
    CompanyDetails d = details(freshCode(), QStringLiteral("Acme Ltd"));
    d.leavePeriod = QStringLiteral("Calender Year");
    track(location(d));
    ASSERT_EQ(Create_Database(mainDb(), d, false, QString()), CreateOutcome::Created);
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT LEAVE_PERIOD FROM COMPANY WHERE COMPANY_CODE = ?"), {d.code}).toString(),
              QStringLiteral("Calender Year"));
    // The stored text is put in directly, including "Calendar Year", which the list does not
    // offer. Loading has to hand back what the row holds without mapping it to a list entry.
    for (const char* stored : {"Calender Year", "Calendar Year", "Financial Year"}) {
        mainDb().exec(QStringLiteral("UPDATE COMPANY SET LEAVE_PERIOD = ? WHERE COMPANY_NAME = ?"), {QString::fromLatin1(stored), d.name});
        const auto loaded = loadCompany(mainDb(), d.name);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->leavePeriod, QString::fromLatin1(stored));
    }
}

// The upgrade that builds a new company tells its own failures (here the copy of the main
// settings database's states) in a plain box, and the creation goes on.
TEST_P(CompanyWizardTest, UpgradeFailuresAtCreationArePlainBoxes)
{
    // With the table under another name, copying the states into the new company fails while the
    // rest of the creation can still run.
    mainDb().exec(QStringLiteral("ALTER TABLE STATE RENAME TO STATE_KEPT"));
    const CompanyDetails d = details(freshCode(), QStringLiteral("States Co"));
    track(location(d));
    // The outcome is kept and judged only after the table has its name back, because a failed
    // ASSERT leaves the function at once and would skip the renaming.
    const CreateOutcome outcome = Create_Database(mainDb(), d, false, QString());
    mainDb().exec(QStringLiteral("ALTER TABLE STATE_KEPT RENAME TO STATE"));
    ASSERT_EQ(outcome, CreateOutcome::Created) << messages->texts().join(QLatin1Char('|')).toStdString();
    const auto& shown = messages->entries();
    // Looks for the first box that mentions the table, wherever it came in the sequence, since
    // other boxes may be shown before or after it.
    const auto states = std::find_if(shown.begin(), shown.end(), [](const auto& e) { return e.text.contains(QLatin1String("STATE")); });
    ASSERT_NE(states, shown.end()) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(states->kind, MessageSink::Kind::Plain);
    // The success box still comes last, so the failed copy did not end the creation.
    EXPECT_EQ(messages->last(), QStringLiteral("Database Has been Created Successfully....Software Will Be Restart..."));
}

TEST_P(CompanyWizardTest, ModifyRenamesAndKeepsTheStoredPassword)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    // Puts the password into the row in clear, as an earlier version kept it, so that the save
    // below has to read it and seal it.
    mainDb().exec(QStringLiteral("UPDATE COMPANY SET DB_PWD = ? WHERE COMPANY_NAME = ?"), {made.dbPassword, made.name});
    ASSERT_TRUE(Set_Login_Date(QStringLiteral("15/06/2024")));
    // The company is open while it is modified, so the save must also renew the context and the
    // desktop's session. It is opened here with an empty user name and password and a last
    // argument of 0, where the log-ons elsewhere pass both and a 1.
    ASSERT_TRUE(Open_Company(made.name, QString(), QString(), 0));

    const auto loaded = loadCompany(mainDb(), made.name);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->dbPassword.isEmpty());   // never put into a box
    // The empty password and this flag belong together: the flag tells the save that the emptiness
    // means unchanged, not a blank password.
    EXPECT_TRUE(loaded->keepPassword);
    CompanyDetails changed = *loaded;
    changed.name = QStringLiteral("Acme Industries");
    changed.phone = QStringLiteral("020-555");
    messages->clear();
    // The last argument is the name the row still has; it is needed to find the row, as the
    // details already carry the new name.
    EXPECT_EQ(Create_Database(mainDb(), changed, true, made.name), CreateOutcome::Modified)
        << messages->texts().join(QLatin1Char('|')).toStdString();

    EXPECT_FALSE(mainDb().scalar(QStringLiteral("SELECT 1 FROM COMPANY WHERE COMPANY_NAME = ?"), {made.name}).isValid());
    const auto row = mainDb().row(QStringLiteral("SELECT * FROM COMPANY WHERE COMPANY_NAME = ?"), {changed.name});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("PHONE")).toString(), QStringLiteral("020-555"));
    // The password kept in clear by an earlier version still opened the company, and the save
    // stored it sealed.
    const QString stored = row->value(QStringLiteral("DB_PWD")).toString();
    EXPECT_EQ(crypto::openSecret(stored), made.dbPassword);
    if (!made.dbPassword.isEmpty()) {
        EXPECT_TRUE(crypto::isSealedSecret(stored));
    }
    // A rename has to change the row and not add a second one beside it.
    EXPECT_EQ(mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY")).toInt(), 1);
    EXPECT_EQ(ctx().gCompanyName, changed.name);
    EXPECT_EQ(ctx().gCompanyDb.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), changed.name);    // The reopened company is the desktop's session.
    // Checks the session separately from the context above: both must point at the reopened
    // company, or the desktop would go on showing the old name.
    EXPECT_EQ(ui->session()->companyName(), changed.name);
    EXPECT_EQ(ui->session()->companyDb().scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), changed.name);
}

TEST_P(CompanyWizardTest, ReportLogo)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::Database company = db::Database::openCompany(location(made));
    const QString bmp = home().path() + QStringLiteral("logo.bmp");
    {
        QFile f(bmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given, so exactly five bytes are written. They are too few to be a
        // picture, which is enough here because the tests compare stored bytes and do not draw
        // them. The inner block closes the file, so the bytes are on disk before they are read.
        f.write(QByteArray("BM\x01\x02\x03", 5));
    }
    // A file that does not exist: a row with LOGO_LINK 0 and no picture.
    Insert_Image(company, home().path() + QStringLiteral("gone.bmp"));
    // A missing file is not an error: the row is made all the same, with an empty picture.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGO WHERE LOGO_LINK = 0")).toInt(), 1);
    EXPECT_TRUE(company.scalar(QStringLiteral("SELECT LOGO FROM LOGO")).toByteArray().isEmpty());
    // An existing row is left as it is.
    Insert_Image(company, bmp);
    // Insert_Image fills in a logo only where no row exists, so this call with a good file changes
    // nothing. Replacing the picture is left to storeReportLogo.
    EXPECT_TRUE(company.scalar(QStringLiteral("SELECT LOGO FROM LOGO")).toByteArray().isEmpty());
    // The browse button of modify mode stores at once.
    storeReportLogo(company, bmp);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT LOGO FROM LOGO")).toByteArray(), QByteArray("BM\x01\x02\x03", 5));
    // Only the file name is kept, without its folder.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT LOGO_NAME FROM LOGO")).toString(), QStringLiteral("logo.bmp"));
    // A blank path removes the logo.
    Insert_Image(company, QString());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGO")).toInt(), 0);
    // After the row is gone the same call that had no effect before stores the picture, since it
    // now finds no row.
    Insert_Image(company, bmp);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT LOGO FROM LOGO WHERE LOGO_LINK = 0")).toByteArray().size(), 5);
}

TEST_P(CompanyWizardTest, DataSourceInTheSettingsFileWithoutPassword)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const QString secret = QStringLiteral("s3cret-%1").arg(made.code);
    ASSERT_TRUE(writeDataSource(made.code, QStringLiteral("LOCAL"), QStringLiteral("SA")));
    // Writes the same short name a second time. The user read below is the later one, so an entry
    // is replaced and not kept beside the old.
    ASSERT_TRUE(writeDataSource(made.code, QStringLiteral("Local"), QStringLiteral("payroll")));
    const DataSource ds = readDataSource(made.code);
    EXPECT_EQ(ds.server, QStringLiteral("(local)"));
    EXPECT_EQ(ds.lastUser, QStringLiteral("payroll"));
    EXPECT_EQ(ds.driver, QStringLiteral("QSQLITE"));
    // A slash separates groups in a QSettings key, so such a code would land in another place of
    // the file; it is refused before anything is written.
    EXPECT_FALSE(writeDataSource(QStringLiteral("a/b"), QStringLiteral("Local"), QString()));

    // The company switch's writer connects first with the password and stores none of it.
    const QString password = backend() == db::Backend::PostgreSQL ? made.dbPassword : secret;
    // The call connects with the password it is given and leaves the company's database open in
    // the context, which the next check reads.
    ASSERT_TRUE(fnCreate_DSN(made.server, made.code, made.dbUser, password));
    EXPECT_TRUE(ctx().gCompanyDb.isOpen());
    QFile ini(paths::resolve(QStringLiteral("zorv.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // QSettings writes a blank in a group name as %20 in an ini file, so the section is accepted
    // in either spelling.
    EXPECT_TRUE(text.contains("ODBC%20Data%20Sources") || text.contains("ODBC Data Sources"));
    EXPECT_FALSE(text.contains(secret.toUtf8()));
    // No key names a password, besides the strength of new password hashes that tests set.
    for (const QByteArray& line : text.toLower().split('\n')) {
        // The whole text is lowered before it is split, so the key is compared in lower case and a
        // password key in any spelling is found.
        if (!line.startsWith("passwordhashstrength=")) {
            EXPECT_FALSE(line.contains("pwd") || line.contains("password")) << line.toStdString();
        }
    }
}

// ---- company switch ----

TEST_P(CompanyWizardTest, CompaniesOfTheLogOnDate)
{
    const db::Database main = mainDb();
    // Adds a company-year directly to the main database. The code is the first four letters of the
    // name and the year ends one day before the same date a year later: 1 April 2024 gives 31
    // March 2025.
    auto add = [&](const char* name, QDate from) {
        main.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, TDATE) VALUES (?, ?, ?, ?)"),
                  {QLatin1String(name), QLatin1String(name).left(4), from, from.addYears(1).addDays(-1)});
    };
    add("Zeta", QDate(2024, 4, 1));
    add("Alpha", QDate(2024, 4, 1));
    add("Old", QDate(2023, 4, 1));
    add("Next", QDate(2025, 4, 1));
    // Zeta was added first but Alpha comes first, so the list is sorted by name. The first and the
    // last day both belong to the year, which this check and the next one pin down.
    EXPECT_EQ(companiesForDate(main, QDate(2024, 4, 1)), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    EXPECT_EQ(companiesForDate(main, QDate(2025, 3, 31)), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    EXPECT_EQ(companiesForDate(main, QDate(2025, 4, 1)), QStringList{QStringLiteral("Next")});
    // A date outside all the years gives an empty list and not the nearest company.
    EXPECT_TRUE(companiesForDate(main, QDate(2030, 1, 1)).isEmpty());
}

TEST_P(CompanyWizardTest, SwitchRequiresThePasswordOfTheTargetCompany)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    {
        const db::Database company = db::Database::openCompany(location(made));
        // The user is added to the target company's own database and not to the main one, because
        // a switch must be judged by the users of the company it goes to. The password is stored
        // as a hash, so the check has to hash the typed text to compare it.
        company.exec(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD) VALUES (?, ?)"),
                     {QStringLiteral("RAVI"), zorv::crypto::hashPassword(QStringLiteral("Target#1"))});
    }
    const db::Database main = mainDb();
    QString stored;
    // The user name is matched without regard to case, and the last argument receives the name as
    // the table spells it, which is what the log-on form should then be given.
    EXPECT_EQ(checkSwitch(main, made.name, QDate(2024, 6, 15), QStringLiteral("ravi"), QStringLiteral("Target#1"), &stored), SwitchCheck::Ok);
    EXPECT_EQ(stored, QStringLiteral("RAVI"));
    // Passwords do depend on case, and an empty one is wrong rather than unknown. A user missing
    // from the target company gives a different result from a wrong password.
    EXPECT_EQ(checkSwitch(main, made.name, QDate(2024, 6, 15), QStringLiteral("RAVI"), QStringLiteral("target#1")), SwitchCheck::WrongPassword);
    EXPECT_EQ(checkSwitch(main, made.name, QDate(2024, 6, 15), QStringLiteral("RAVI"), QString()), SwitchCheck::WrongPassword);
    EXPECT_EQ(checkSwitch(main, made.name, QDate(2024, 6, 15), QStringLiteral("MEERA"), QStringLiteral("Target#1")), SwitchCheck::NotAuthorized);
    EXPECT_EQ(checkSwitch(main, QStringLiteral("No Such Co"), QDate(2024, 6, 15), QStringLiteral("RAVI"), QStringLiteral("Target#1")),
              SwitchCheck::NoCompany);
    // The first administrator can switch without having been added by hand, since creation puts
    // that user into the company.
    EXPECT_EQ(checkSwitch(main, made.name, QDate(2024, 6, 15), schema::adminUserName(), schema::initialAdminPassword()), SwitchCheck::Ok);
}

// A stand-in log-on form with the boxes the switch fills.
class FakeLogOn : public QWidget {
public:
    FakeLogOn()
    {
        // The boxes carry the object names by which the switch finds them. The first year added
        // becomes the current one, so a later 2024-2025 shows that the switch picked the year
        // itself.
        year = new QComboBox(this);
        year->setObjectName(QStringLiteral("cmbFinYear"));
        year->addItems({QStringLiteral("2023-2024"), QStringLiteral("2024-2025")});
        for (const char* n : {"MUSER_NAME", "MPWD", "MCOMPANY_NAME", "MDATE"}) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QLatin1String(n));
        }
        auto* ok = new QPushButton(this);
        ok->setObjectName(QStringLiteral("Command1"));
        // Only counts the clicks, so a case can see that the switch pressed the button without any
        // log-on taking place.
        QObject::connect(ok, &QPushButton::clicked, [this] { ++clicks; });
    }
    // The name must be one of the line edits made in the constructor; findChild gives a null
    // pointer for another one, which is used here without a check.
    QString box(const char* n) const { return findChild<QLineEdit*>(QLatin1String(n))->text(); }
    QComboBox* year = nullptr;
    int clicks = 0;
};

TEST_P(CompanyWizardTest, SwitchFormFillsTheLogOnForm)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    LoginContext& c = ctx();
    // The date, user and year are set before the session is published and before the form is made,
    // because the form lists the companies of the log-on date when it loads.
    c.gLoginDate = QStringLiteral("15/06/2024");
    c.gUserName = schema::adminUserName();
    c.gFYStart = QDate(2024, 4, 1);
    c.gFYEnd = QDate(2025, 3, 31);
    publishLoginSession();
    FakeLogOn login;
    // The hooks are shared by the whole program and the new one refers to a local object, so the
    // old set is kept and restored before that object goes away.
    CompanyFormHooks saved = companyFormHooks();
    companyFormHooks().logOnForm = [&login]() -> QWidget* { return &login; };

    COMPUSEF form;
    // A fixed border without minimise and maximise boxes.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto* list = form.findChild<QListWidget*>(QStringLiteral("MCOMPANY_NAME"));
    auto* pwd = form.findChild<QLineEdit*>(QStringLiteral("MPWD"));
    // An ASSERT, because the steps below select row 0 and mean nothing with an empty list.
    ASSERT_EQ(list->count(), 1);
    form.Command1_Click();
    EXPECT_EQ(messages->last(), QStringLiteral("Please Select Company Name..."));

    list->setCurrentRow(0);
    pwd->setText(QStringLiteral("wrong"));
    form.Command1_Click();
    EXPECT_EQ(messages->last(), QStringLiteral("Invalid Password..."));
    // A refused password must stop the switch before it touches the log-on form.
    EXPECT_EQ(login.clicks, 0);

    pwd->setText(schema::initialAdminPassword());
    form.Command1_Click();
    // The right password leads to exactly one press of the log-on button, with the year, user,
    // password, company and date already in their boxes.
    EXPECT_EQ(login.clicks, 1);
    EXPECT_EQ(login.year->currentText(), QStringLiteral("2024-2025"));
    EXPECT_EQ(login.box("MUSER_NAME"), schema::adminUserName());
    EXPECT_EQ(login.box("MPWD"), schema::initialAdminPassword());
    EXPECT_EQ(login.box("MCOMPANY_NAME"), made.name);
    EXPECT_EQ(login.box("MDATE"), QStringLiteral("15/06/2024"));
    companyFormHooks() = saved;
}

// A company list that cannot be read shows the standard error box of the switch's loading.
TEST_P(CompanyWizardTest, SwitchFormThatCannotReadTheCompaniesSaysSo)
{
    createCompany(QStringLiteral("Acme Ltd"));
    publishLoginSession();
    // Taking the table away makes the form's loading fail when it reads the companies. The form
    // must still open, with an empty list.
    mainDb().execute(QStringLiteral("ALTER TABLE COMPANY RENAME TO COMPANY_AWAY"));
    messages->clear();
    {
        COMPUSEF form;
        EXPECT_EQ(form.findChild<QListWidget*>(QStringLiteral("MCOMPANY_NAME"))->count(), 0);
    }
    mainDb().execute(QStringLiteral("ALTER TABLE COMPANY_AWAY RENAME TO COMPANY"));
    ASSERT_FALSE(messages->texts().isEmpty());
    // Only the beginning and the end of the box are compared; the text between them is left out as
    // it depends on the error that was raised.
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("An error has been occur.....\n"))) << messages->last().toStdString();
    EXPECT_TRUE(messages->last().endsWith(QStringLiteral("\nModule : COMPUSEF \nProcedure : Form_Load_Event "))) << messages->last().toStdString();
}

TEST_P(CompanyWizardTest, SwitchLogsOnToTheTargetThroughTheLogOnForm)
{
    // Both companies share one year, so the date alone does not choose between them and the switch
    // has to carry the name.
    const CompanyDetails first = createCompany(QStringLiteral("First Ltd"));
    const CompanyDetails second = createCompany(QStringLiteral("Second Ltd"));
    LOGINF login;
    login.Form_Load_Event();
    login.cmbFinYear->setCurrentIndex(login.cmbFinYear->findText(QStringLiteral("2024-2025")));
    login.MCOMPANY_NAME->setCurrentIndex(login.MCOMPANY_NAME->findText(first.name));
    login.MUSER_NAME->setText(schema::adminUserName());
    login.MPWD->setText(schema::initialAdminPassword());
    login.MDATE->setText(QStringLiteral("15/06/2024"));
    login.Command1_Click();
    // The first log-on has to succeed before a switch means anything, and the date typed here is
    // the one expected again after the switch.
    ASSERT_EQ(ctx().gCompanyCode, first.code) << messages->texts().join(QLatin1Char('|')).toStdString();
    Close_Company();

    CompanyFormHooks saved = companyFormHooks();
    // The real log-on form takes the place of the program's own, so pressing the switch's button
    // runs the whole log-on of the second company.
    companyFormHooks().logOnForm = [&login]() -> QWidget* { return &login; };
    COMPUSEF form;
    auto* list = form.findChild<QListWidget*>(QStringLiteral("MCOMPANY_NAME"));
    ASSERT_EQ(list->count(), 2);
    // The search gives a list; value(0) yields a null pointer when the name is absent, where
    // indexing an empty list would not be allowed.
    list->setCurrentItem(list->findItems(second.name, Qt::MatchExactly).value(0));
    form.findChild<QLineEdit*>(QStringLiteral("MPWD"))->setText(schema::initialAdminPassword());
    form.Command1_Click();
    EXPECT_EQ(ctx().gCompanyCode, second.code) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ctx().companyOpen());
    EXPECT_EQ(ctx().gLoginDate, QStringLiteral("15/06/2024"));
    companyFormHooks() = saved;
}

// A start without any company shows the log-on form alone; a log-on without a company offers
// "New Company...".
TEST_P(CompanyWizardTest, AFirstStartLogsOnWithoutACompanyAndOffersANewOne)
{
    EXPECT_TRUE(financialYears().isEmpty());
    // The main window opens its forms by name through the registry, so both sets are registered
    // before it is shown.
    registerSecurityForms();
    registerCompanyForms();
    MAINF main;
    main.show(); // shows the log-on form, as at the program's start
    // Lets what the window has queued run before the loaded forms are looked up.
    QCoreApplication::processEvents();
    ASSERT_NE(main.loadedForm(QStringLiteral("LOGINF")), nullptr);
    EXPECT_EQ(main.loadedForm(QStringLiteral("COMPANYF")), nullptr);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    // A log-on without any company is its own outcome and not a failure, and it is what brings up
    // the menu item checked next.
    EXPECT_EQ(DefaultLogin(QStringLiteral("15/06/2024"), QString(), QString(), QString(), &main), LoginOutcome::NoCompany);
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuCompNew"))->isVisible());

    createCompany(QStringLiteral("Acme Ltd"));
    EXPECT_FALSE(financialYears().isEmpty());
    // The registry outlives the case, so it is emptied for the ones that follow.
    FormRegistry::clear();
}

// ---- the wizard's window ----

TEST_P(CompanyWizardTest, WizardWindowCreatesTheCompany)
{
    const QString code = freshCode();
    const CompanyDetails d = details(code, QStringLiteral("Window Co"));
    track(location(d));
    int ended = 0;
    CompanyFormHooks saved = companyFormHooks();
    // A finished creation asks the program to end. The hook counts the requests instead, which
    // keeps the test running and gives it something to check.
    companyFormHooks().endProgram = [&ended] { ++ended; };

    COMPANYF form;
    // The mode has to be set before the form loads, since loading prepares the boxes by it: "A" is
    // used for a new company and "M" further down for modifying one.
    form.MMODE = QStringLiteral("A");
    form.Form_Load_Event(QString());
    // The boxes are found by object name, so renaming one in the form gives a null pointer here
    // and the case breaks at its first use.
    auto line = [&form](const char* n) { return form.findChild<QLineEdit*>(QLatin1String(n)); };
    auto combo = [&form](const char* n) { return form.findChild<QComboBox*>(QLatin1String(n)); };
    auto* next = form.findChild<QPushButton*>(QStringLiteral("Command2"));
    EXPECT_EQ(combo("MLEAVE_PERIOD")->count(), 3);
    EXPECT_EQ(combo("MSERVER_NAME")->itemText(0), QStringLiteral("Local"));
    EXPECT_TRUE(combo("MSERVER_NAME")->toolTip().isEmpty());
    EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());

    next->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Company Name Can't Be Blank..."));
    line("MCOMPANY_NAME")->setText(d.name);
    // The box takes a name of any length; the length is refused when the page is left.
    line("MCOMPANY_CODE")->setText(QStringLiteral("TOOLONGSHORTNAME"));
    // Setting the text does not cut it to four characters; the refusal comes from the check on
    // leaving the page, which must also keep the wizard on page 0.
    EXPECT_EQ(line("MCOMPANY_CODE")->text(), QStringLiteral("TOOLONGSHORTNAME"));
    next->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Length of short name should not exceed 4 characters"));
    EXPECT_EQ(form.page(), 0);
    line("MCOMPANY_CODE")->setText(code);
    next->click();
    EXPECT_EQ(form.page(), 1);
    EXPECT_EQ(next->text(), QStringLiteral("&Finish"));

    // Leaving From Date checks that box alone: To Date keeps what it holds, empty or typed.
    form.show();
    line("MFDATE")->setText(QStringLiteral("01/04/2025"));
    // The event is sent to the box directly and is handled before the call returns, so the result
    // does not depend on the window really having the keyboard focus. It is used twice, with To
    // Date first empty and then typed.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(line("MFDATE"), &out);
    // The text may be blank or the bare mask, so it is read as a date and only has to be invalid.
    EXPECT_FALSE(QDate::fromString(line("MTDATE")->text(), QStringLiteral("dd/MM/yyyy")).isValid()) << line("MTDATE")->text().toStdString();
    line("MTDATE")->setText(QStringLiteral("31/03/2027"));
    QApplication::sendEvent(line("MFDATE"), &out);
    EXPECT_EQ(line("MTDATE")->text(), QStringLiteral("31/03/2027"));

    line("MFDATE")->setText(d.fromDate);
    // One day short of the year's end, to show that the Finish button runs the same second-page
    // rules as checkSecondPage before anything is created.
    line("MTDATE")->setText(QStringLiteral("30/03/2025"));
    next->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Invalid Ending Day...Must Be 31"));
    line("MTDATE")->setText(d.toDate);
    // Index 2 is the third entry of the leave periods, "Financial Year", which is read back from
    // the main row at the end.
    combo("MLEAVE_PERIOD")->setCurrentIndex(2);
    combo("MSERVER_NAME")->setEditText(d.server);
    combo("MDB_USER")->setEditText(d.dbUser);
    line("MDB_PWD")->setText(d.dbPassword);
    // Saves a picture of the filled page when the environment variable names a file; the checks do
    // not depend on it.
    if (qEnvironmentVariableIsSet("ZORV_COMPANY_GRAB")) {
        form.resize(form.sizeHint());
        form.grab().save(qEnvironmentVariable("ZORV_COMPANY_GRAB"));
    }
    next->click();
    EXPECT_EQ(ended, 1) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(db::Database::companyExists(location(d)));
    // The main database is closed and opened again, so the row is read from what was really stored
    // and not from the connection used before.
    ctx().gMainDb.close();
    Open_Main_Database();
    EXPECT_EQ(ctx().gMainDb.scalar(QStringLiteral("SELECT LEAVE_PERIOD FROM COMPANY WHERE COMPANY_CODE = ?"), {code}).toString(),
              QStringLiteral("Financial Year"));
    companyFormHooks() = saved;
}

// Port and database are for a PostgreSQL server: they open as soon as the server box names one,
// letter by letter as it is typed, and close again for "Local". A company being modified keeps
// its server, and so its port and database.
TEST_P(CompanyWizardTest, PortAndDatabaseFollowTheServerBoxAsItIsTyped)
{
    COMPANYF form;
    form.MMODE = QStringLiteral("A");
    form.Form_Load_Event(QString());
    form.show();
    auto line = [&form](const char* n) { return form.findChild<QLineEdit*>(QLatin1String(n)); };
    QComboBox* server = form.findChild<QComboBox*>(QStringLiteral("MSERVER_NAME"));
    ASSERT_TRUE(server && server->lineEdit());
    // Reads the enabled state of the port and database boxes as a pair, so that one comparison
    // covers both and shows whether they move together.
    const auto open = [&] { return std::pair{line("MDB_PORT")->isEnabled(), line("MDB_NAME")->isEnabled()}; };
    EXPECT_EQ(server->currentText(), QStringLiteral("Local"));
    EXPECT_EQ(open(), std::pair(false, false));
    // Sends one key press per letter, the way a user types. Setting the text in one go would not
    // show what happens after the first letter. The key code is 0 because the line edit takes the
    // letter from the event's text.
    const auto type = [&](const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(server->lineEdit(), &press);
        }
    };
    server->setFocus();
    // Selecting everything makes the first letter typed replace the old text; without it the
    // letter would be added to "Local".
    server->lineEdit()->selectAll();
    type(QStringLiteral("d"));
    // Open after the first letter, before the box is left.
    EXPECT_EQ(server->currentText(), QStringLiteral("d"));
    EXPECT_EQ(open(), std::pair(true, true));
    type(QStringLiteral("b.example"));
    EXPECT_EQ(open(), std::pair(true, true));
    server->lineEdit()->selectAll();
    // While the word is being typed the text is for a moment an ordinary server name such as
    // "Loca"; only the state after the last letter is checked.
    type(QStringLiteral("Local"));
    EXPECT_EQ(open(), std::pair(false, false));
    form.close();

    // Modifying a company: the server cannot be changed, nor its port and database.
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    ASSERT_TRUE(Set_Login_Date(QStringLiteral("15/06/2024")));
    ASSERT_TRUE(Open_Company(made.name, QString(), QString(), 0));
    COMPANYF modify;
    modify.MMODE = QStringLiteral("M");
    // The boxes that stay fixed for an existing company are closed before the load, so that
    // Form_Load_Event meets the server box already disabled and must leave port and database
    // closed with it.
    for (const char* n : {"MCOMPANY_CODE", "MFDATE", "MTDATE", "MSERVER_NAME"})
        modify.findChild<QWidget*>(QLatin1String(n))->setEnabled(false);
    modify.Form_Load_Event(made.name);
    EXPECT_FALSE(modify.findChild<QLineEdit*>(QStringLiteral("MDB_PORT"))->isEnabled());
    EXPECT_FALSE(modify.findChild<QLineEdit*>(QStringLiteral("MDB_NAME"))->isEnabled());
}

// ---- what a new company starts with ----

namespace {

// The three marks of a head, in the order in which marksOf selects them; changing one order means
// changing the other.
struct Marks {
    int pf, esi, excluded;
    // The generated comparison goes through all the members, which lets EXPECT_EQ compare a whole
    // set of marks at once.
    bool operator==(const Marks&) const = default;
};

// Reads the marks of one head by its name. A head that is not there gives -1 in each field, which
// equals none of the expected sets, so a missing head fails and is not taken for one without
// marks.
Marks marksOf(const db::Database& company, const char* head)
{
    const auto r = company.row(QStringLiteral("SELECT PF, ESI, CODE_EXCLUSIONYN FROM EDPS WHERE EDPS = ?"), {QLatin1String(head)});
    return r ? Marks{r->value(0).toInt(), r->value(1).toInt(), r->value(2).toInt()} : Marks{-1, -1, -1};
}

// The day the companies of these tests are made, unless a test says otherwise.
const QDate kMadeOn(2026, 12, 16);

// Reads a control setting by its name. A missing row and a blank value both give an empty text.
QString settingOf(const db::Database& company, const char* name)
{
    return company.scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"),
                          {QLatin1String(name)})
        .toString();
}

} // namespace

// The heads' PF, ESI and exclusion marks follow the wages of the law in force in the company's
// first salary month: before 21 November 2025 the EPF and ESI Acts, from then the Code on Social
// Security, 2020 (HRA, conveyance and bonus left out of wages, special allowance in them).
TEST_P(CompanyWizardTest, NewCompanyHeadsFollowTheWagesOfItsFirstMonth)
{
    // The combinations expected below, in the order PF, ESI, excluded. A head left out of the
    // Code's wages has only the last mark, which differs from a head that has no marks at all.
    const Marks in{1, 1, 0}, esiOnly{0, 1, 0}, none{0, 0, 0}, excluded{0, 0, 1};
    struct Case {
        const char* from;
        QDate loginMonth;
        bool code;
    };
    // The second and third rows have the same year and differ only in the log-on month. Without
    // one the first salary month is April 2025, before 21 November 2025, so the Acts apply; with
    // December 2025 it falls under the Code.
    const Case cases[] = {
        {"01/04/2024", QDate(2024, 6, 1), false},
        {"01/04/2025", QDate(), false},             // April 2025: before the Code
        {"01/04/2025", QDate(2025, 12, 1), true},   // its first month under the Code
        {"01/04/2026", QDate(2026, 9, 1), true},
    };
    WizardPrompts prompts;
    // runCompanyCreation speaks through these callbacks and not through boxes of its own. Sending
    // both to Messages puts their texts where the fixture collects them, so a failed creation can
    // print its reason.
    prompts.notice = [](const QString& t) { Messages::info(t); };
    prompts.failure = prompts.notice;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.code ? " code" : " acts"));
        CompanyDetails d = details(freshCode(), QStringLiteral("Marks %1").arg(++n));
        d.fromDate = QLatin1String(c.from);
        // The last day is worked out from the first: 01/04/2025 plus a year less a day gives
        // 31/03/2026, the twelve full months that the page rules ask for.
        d.toDate = QDate::fromString(d.fromDate, QStringLiteral("dd/MM/yyyy")).addYears(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        track(location(d));
        // The log-on month and the day of making are passed in and not taken from the clock, so
        // the result is the same whenever the test is run.
        ASSERT_EQ(runCompanyCreation(mainDb(), d, false, QString(), c.loginMonth, kMadeOn, prompts), CreateOutcome::Created)
            << messages->texts().join(QLatin1Char('|')).toStdString();
        const db::Database company = db::Database::openCompany(location(d));
        EXPECT_EQ(marksOf(company, "Basic"), in);
        // Special allowance and HRA start with the same marks under the Acts and part under the
        // Code: the allowance gains PF, while HRA loses ESI and is marked as excluded.
        EXPECT_EQ(marksOf(company, "Special Allowance"), c.code ? in : esiOnly);
        EXPECT_EQ(marksOf(company, "HRA"), c.code ? excluded : esiOnly);
        EXPECT_EQ(marksOf(company, "Conveyance"), c.code ? excluded : esiOnly);
        EXPECT_EQ(marksOf(company, "Bonus"), c.code ? excluded : none);
        EXPECT_EQ(marksOf(company, "PF"), none);
        // The note shown to the user is built from the same first salary month as the marks, so it
        // must name the Code in just those rows where the marks follow it.
        const QString note = wageMarksNote(firstSalaryMonth(parseDateBox(d.fromDate), parseDateBox(d.toDate), c.loginMonth));
        EXPECT_EQ(note.contains(QStringLiteral("Code on Social Security")), c.code) << note.toStdString();
    }
    EXPECT_TRUE(wageMarksNote(QDate(1900, 1, 1)).isEmpty());
}

// A new company starts with the PF, pension and ESI wage ceilings in force on the first day of its
// year, whatever day it is made: made on 16 December 2026 for 2026-27 it holds 15,000, so that its
// runs of April to September 2026 read no later ceiling as the company's own (the law of each day
// caps above the setting). Its rates are those of the day it is made.
TEST_P(CompanyWizardTest, NewCompanyStartsWithTheCeilingsInForceOnTheFirstDayOfItsYear)
{
    WizardPrompts prompts;
    prompts.notice = [](const QString& t) { Messages::info(t); };
    prompts.failure = prompts.notice;
    // A company's first day, the day it is made and the ceiling expected. The two dates are varied
    // apart from each other to show that only the first one decides.
    struct Case {
        const char* from;
        QDate made;
        const char* ceiling;   // settings 71 and 72
    } cases[] = {
        {"01/04/2026", QDate(2026, 12, 16), "15000"},  // made after the ceiling rose
        {"01/04/2026", QDate(2026, 9, 16), "15000"},
        {"01/04/2027", QDate(2027, 2, 1), "25000"},    // made before its year
        {"01/04/2025", QDate(2026, 12, 16), "15000"},  // made after its year
    };
    int n = 0;
    // The ceiling rises to 25,000 on 17 September 2026. A year from 1 April 2026 therefore gets
    // 15000 even when made in December 2026, and a year from 1 April 2027 gets 25000 although it
    // is made in February, before it begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " made " + c.made.toString(Qt::ISODate).toStdString());
        CompanyDetails d = details(freshCode(), QStringLiteral("Ceiling %1").arg(++n));
        d.fromDate = QLatin1String(c.from);
        d.toDate = QDate::fromString(d.fromDate, QStringLiteral("dd/MM/yyyy")).addYears(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        track(location(d));
        // No log-on month, as when the first company is made at the first start.
        ASSERT_EQ(runCompanyCreation(mainDb(), d, false, QString(), QDate(), c.made, prompts), CreateOutcome::Created)
            << messages->texts().join(QLatin1Char('|')).toStdString();
        const db::Database company = db::Database::openCompany(location(d));
        EXPECT_EQ(settingOf(company, "PF On Maximum Salary"), QLatin1String(c.ceiling));
        EXPECT_EQ(settingOf(company, "Maximum Pensionable Amount"), QLatin1String(c.ceiling));
        // The ESI ceiling is the same in all the rows, so only the PF and pension settings show
        // the effect of the dates.
        EXPECT_EQ(settingOf(company, "ESIC On Maximum Salary"), QStringLiteral("21000"));
        EXPECT_EQ(settingOf(company, "PF On Maximum Salary Before SEP/2014"), QString());
    }
}

// A new company leaves settings 13 and 25 blank (its runs take TDS and loan instalments once the
// clerk sets them), names its welfare fund's head in setting 35 (also where the installation's
// template heads lack it) and starts without investment heads of its own.
TEST_P(CompanyWizardTest, NewCompanyHasTdsWelfareFundAndNoInvestmentHeads)
{
    WizardPrompts prompts;
    prompts.notice = [](const QString& t) { Messages::info(t); };
    prompts.failure = prompts.notice;
    // An installation whose template heads were laid down before the welfare fund's head.
    mainDb().exec(QStringLiteral("DELETE FROM EDPS WHERE EDPS = ?"), {welfareFundHeadName()});

    CompanyDetails d = details(freshCode(), QStringLiteral("Tax Co"));
    d.fromDate = QStringLiteral("01/04/2026");
    d.toDate = QStringLiteral("31/03/2027");
    track(location(d));
    ASSERT_EQ(runCompanyCreation(mainDb(), d, false, QString(), QDate(2026, 4, 1), kMadeOn, prompts), CreateOutcome::Created);
    const db::Database company = db::Database::openCompany(location(d));
    // Both settings read as empty, which for settingOf means either blank or without a row; the
    // clerk has not decided yet in either case.
    EXPECT_EQ(settingOf(company, "Update TDS Automatically While Process Salary"), QString());
    EXPECT_EQ(settingOf(company, "Update Loan Deduction Automatically While Process Salary"), QString());
    // The setting and the head have to agree: the name is stored in the setting, and the next
    // query finds a head of that name although the template no longer had one to copy.
    EXPECT_EQ(settingOf(company, "WelFare Fund EDPS Name"), welfareFundHeadName());
    const auto head = company.row(QStringLiteral("SELECT E_D, SALARY_TYPE FROM EDPS WHERE EDPS = ?"), {welfareFundHeadName()});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->value(0).toString(), QStringLiteral("D"));
    EXPECT_EQ(head->value(1).toString(), QStringLiteral("OD"));

    // Its investment heads are the operator's to keep: the one head the upgrade lays down for
    // the previous employer's deduction, nothing more.
    EXPECT_EQ(company.rows(QStringLiteral("SELECT INVESTH FROM INVESTH")).size(), 1u);
    EXPECT_TRUE(company.scalar(QStringLiteral("SELECT 1 FROM INVESTH WHERE INVESTH = 'Deduction From Previous Employer'")).isValid());
}

// A second year of a company cannot take the name another short name carries; a main database
// that already holds the name under two short names (one row a year) opens the year of the
// log-on date.
TEST_P(CompanyWizardTest, ANameUnderTwoShortNamesIsRefusedAndOldRowsOpenByYear)
{
    WizardPrompts prompts;
    prompts.notice = [](const QString& t) { Messages::info(t); };
    prompts.failure = prompts.notice;
    CompanyDetails first = details(freshCode(), QStringLiteral("Acme Ltd"));
    // The contacts are copied into the second year's details below along with everything else, so
    // the two years differ only in what is changed there.
    first.phone = QStringLiteral("020 2553 1000");
    first.email = QStringLiteral("pay@acme.in");
    track(location(first));
    ASSERT_EQ(runCompanyCreation(mainDb(), first, false, QString(), QDate(), kMadeOn, prompts), CreateOutcome::Created);
    const db::Database main = mainDb();

    // The next year under a short name of its own and the same name: refused, nothing made.
    CompanyDetails next = first;
    next.code = freshCode();
    next.fromDate = QStringLiteral("01/04/2025");
    next.toDate = QStringLiteral("31/03/2026");
    // The new short name is free, so the refusal that follows can only come from the company name.
    EXPECT_TRUE(checkShortName(main, next.code).isEmpty());
    EXPECT_EQ(checkCompanyName(main, next.name, next.code), QStringLiteral("Duplicate Company Name..."));
    messages->clear();
    EXPECT_EQ(runCompanyCreation(main, next, false, QString(), QDate(), kMadeOn, prompts), CreateOutcome::Failed);
    // The whole list is compared, so one box and no other is shown: the refusal is not followed by
    // a second failure text.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Duplicate Company Name...")});
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY")).toInt(), 1);

    // Made under a name of its own, then given the first year's name in the main database, as
    // a main database kept from before holds it.
    next.name = QStringLiteral("Acme Ltd 2025");
    track(location(next));
    ASSERT_EQ(runCompanyCreation(main, next, false, QString(), QDate(), kMadeOn, prompts), CreateOutcome::Created)
        << messages->texts().join(QLatin1Char('|')).toStdString();
    // Gives the second row the first one's name directly in the table, because the creation itself
    // would refuse it, as just shown.
    main.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = ? WHERE COMPANY_CODE = ?"), {first.name, next.code});
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM COMPANY WHERE COMPANY_NAME = 'Acme Ltd'")).toInt(), 2);
    // Loading by short name still tells the two rows apart, which the name alone no longer can;
    // the first year's start date proves the right one was found.
    const auto earlier = loadCompanyByCode(main, first.code);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->fromDate, QStringLiteral("01/04/2024"));
    // A third short name may not take it.
    EXPECT_EQ(checkCompanyName(main, QStringLiteral("acme ltd"), QStringLiteral("ZZZZ")), QStringLiteral("Duplicate Company Name..."));

    // The same name is opened twice, and only the log-on date differs: 15 June 2024 must lead to
    // the first short name and 15 June 2025 to the second.
    for (const auto& [date, code] : {std::pair{QStringLiteral("15/06/2024"), first.code}, {QStringLiteral("15/06/2025"), next.code}}) {
        ASSERT_TRUE(Set_Login_Date(date));
        ASSERT_TRUE(Open_Company(first.name, schema::adminUserName(), schema::initialAdminPassword(), 1))
            << messages->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ctx().gCompanyCode, code) << date.toStdString();
        // Change Date stays within the open year.
        messages->clear();
        // Asks for the date that belongs to the other year. A company of the same name does hold
        // that date, yet the change is refused, because moving there would mean another database.
        EXPECT_FALSE(Change_Login_Date(code == first.code ? QStringLiteral("15/06/2025") : QStringLiteral("15/06/2024"), QDate(2026, 1, 1)));
        EXPECT_EQ(messages->last(), QStringLiteral("Date Should be in Range of Financial Year..."));
        Close_Company();
    }
    // The switch chooses by date in the same way, so the shared name does not keep it from finding
    // the company of the second year.
    EXPECT_EQ(checkSwitch(mainDb(), first.name, QDate(2025, 6, 15), schema::adminUserName(), schema::initialAdminPassword()),
              SwitchCheck::Ok);
}

// ---- the wizard's window ----

TEST_P(CompanyWizardTest, EnterMovesOnEvenOnTheWizardsButtons)
{
    COMPANYF form;
    form.MMODE = QStringLiteral("A");
    form.Form_Load_Event(QString());
    auto line = [&form](const char* n) { return form.findChild<QLineEdit*>(QLatin1String(n)); };
    auto* next = form.findChild<QPushButton*>(QStringLiteral("Command2"));
    // The first page is filled with valid values, so pressing the button by mistake would turn the
    // page. Staying on page 0 therefore shows that Enter only moved the focus, and not that a
    // check stopped it.
    line("MCOMPANY_NAME")->setText(QStringLiteral("Enter Co"));
    line("MCOMPANY_CODE")->setText(freshCode());
    expectEnterMovesOnAsTab(&form, next);
    EXPECT_EQ(form.page(), 0);
    EXPECT_EQ(next->text(), QStringLiteral("&Next"));
    // The same rule for an ordinary text box, so buttons and boxes behave alike under Enter.
    expectEnterMovesOnAsTab(&form, line("MADD1"));
    EXPECT_EQ(form.page(), 0);
}

// The wizard's second page groups its boxes under the frames' own captions.
TEST(CompanyWizardFrames, SecondPageFramesAndCaptions)
{
    // No load event is run, so the frames and their captions have to be in place as soon as the
    // window is constructed.
    COMPANYF form;
    const struct {
        const char* frame;
        const char* caption;
    } frames[] = {{"company2", "Financial Year"},
                  {"company2_2", "Leave Balance are Updated At"},
                  {"company2_3", "SQL Server Configuration"},
                  {"company2_4", "Logo Files"}};
    for (const auto& f : frames) {
        auto* box = form.findChild<QGroupBox*>(QLatin1String(f.frame));
        // Stops here when a frame is missing, as the next line reads through the pointer.
        ASSERT_NE(box, nullptr) << f.frame;
        EXPECT_EQ(box->title(), QLatin1String(f.caption)) << f.frame;
    }
}

// Leaving the name box refuses a name another company already carries.
TEST_P(CompanyWizardTest, LeavingTheNameBoxRefusesAnotherCompanysName)
{
    createCompany(QStringLiteral("Acme Ltd"));
    COMPANYF form;
    form.MMODE = QStringLiteral("A");
    form.Form_Load_Event(QString());
    form.show();
    auto line = [&form](const char* n) { return form.findChild<QLineEdit*>(QLatin1String(n)); };
    // A short name of its own makes this a different company; with the short name of the existing
    // one the name would be allowed.
    line("MCOMPANY_CODE")->setText(freshCode());
    // Typed in capitals, so the check on leaving the box has to ignore case as checkCompanyName
    // does.
    line("MCOMPANY_NAME")->setText(QStringLiteral("ACME LTD"));
    messages->clear();
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(line("MCOMPANY_NAME"), &out);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Duplicate Company Name...")});
    messages->clear();
    // A free name must pass without any box, which shows that the message above was due to the
    // name and not to leaving the box as such.
    line("MCOMPANY_NAME")->setText(QStringLiteral("Zenith Ltd"));
    QApplication::sendEvent(line("MCOMPANY_NAME"), &out);
    EXPECT_TRUE(messages->texts().isEmpty());
}

// Parameterised cases run only once their suite is instantiated; without this line the TEST_P
// cases above would be compiled but have no backend to run on.
ZORV_INSTANTIATE_BACKENDS(CompanyWizardTest);

} // namespace
} // namespace zorv::test
