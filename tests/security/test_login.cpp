#include "tests/security/securityfixture.h"

#include "core/companyopening.h"
#include "core/forms/mainf.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "schema/seeds.h"
#include "schema/upgradecontext.h"
#include "security/forms/loginsequence.h"
#include "platform/crypto/passwordhash.h"
#include "security/passwordpolicy.h"
#include "tests/schema/viewfixture.h"
#include "tests/support/connectionfaults.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSqlRecord>

using namespace zorv;
using namespace zorv::security;

namespace {

const QString kDate = QStringLiteral("15/06/2024");

class LoginTest : public test::SecurityTest {};

TEST_P(LoginTest, AdministratorMustChangeTheInitialPassword)
{
    const LoginOutcome outcome = DefaultLogin(kDate, QStringLiteral("Acme Works"), schema::adminUserName().toLower(), schema::initialAdminPassword(), nullptr);
    EXPECT_EQ(outcome, LoginOutcome::ChangeRequired) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages->last(), QStringLiteral("The administrator's initial password must be changed.\nPlease change the password"));
    EXPECT_TRUE(ctx().companyOpen());
    EXPECT_EQ(ctx().gUserName, schema::adminUserName());
    EXPECT_EQ(ctx().gMonthStart, QDate(2024, 6, 1));
    EXPECT_TRUE(ctx().gUserLocationFilter.isEmpty());
    EXPECT_TRUE(initialPasswordInUse(company, ctx().gUserId));

    // Once changed, the administrator logs on with the new password and is not asked again.
    ASSERT_EQ(changeOwnPassword(ctx().gCompanyDb, ctx().gUserId, QStringLiteral("Adm#in2024"), QStringLiteral("Adm#in2024")), QString());
    EXPECT_FALSE(initialPasswordInUse(company, ctx().gUserId));
    messages->clear();
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), schema::adminUserName(), QStringLiteral("Adm#in2024"), nullptr),
              LoginOutcome::Complete)
        << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), schema::adminUserName(), schema::initialAdminPassword(), nullptr),
              LoginOutcome::BadPassword);
    // Another user whose password happens to be the initial one is not the seeded administrator.
    const int other = addUser(QStringLiteral("OTHER"), schema::initialAdminPassword());
    EXPECT_FALSE(initialPasswordInUse(company, other));
}

TEST_P(LoginTest, LogOnPublishesTheSessionOpenFormsWorkIn)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"));
    const qint64 pune = addLocation(QStringLiteral("Pune"));
    company.execute(QStringLiteral("INSERT INTO USERLOCATION (USER_ID, LOCATION_ID) VALUES (?, ?)"), {clerk, pune});
    int published = 0;
    QObject::connect(&ui->sessions(), &SessionHub::changed, [&published] { ++published; });
    ASSERT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("clerk"), QStringLiteral("Good#Pass1"), nullptr),
              LoginOutcome::Complete)
        << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(published, 1);
    SessionPtr s = session();
    EXPECT_TRUE(s->companyOpen());
    EXPECT_EQ(s->companyCode(), company.code());
    EXPECT_EQ(s->companyName(), QStringLiteral("Acme Works"));
    EXPECT_EQ(s->userName(), QStringLiteral("CLERK"));
    EXPECT_EQ(s->userId(), clerk);
    EXPECT_EQ(s->monthStart(), QDate(2024, 6, 1));
    EXPECT_EQ(s->loginDate, kDate);
    EXPECT_EQ(s->userLocationList, QString::number(pune));

    // A refused log-on is published too: nobody is logged on in it.
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("CLERK"), QStringLiteral("Wrong#Pass1"), nullptr),
              LoginOutcome::BadPassword);
    EXPECT_EQ(published, 2);
    s = session();
    EXPECT_TRUE(s->userName().isEmpty());
    EXPECT_EQ(s->userId(), 0);
    EXPECT_FALSE(s->companyOpen());
}

TEST_P(LoginTest, UnfinishedUpgradeRunsAgainAtTheNextLogOn)
{
    // An older revision whose upgrade stopped before the leave head CL was seeded.
    company.execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'VERSION'"));
    company.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('VERSION', '0')"));
    const QString cl = QStringLiteral("SELECT COUNT(*) FROM LEAVEMST WHERE LEAVE_HEAD = 'CL'");
    company.execute(QStringLiteral("DELETE FROM LEAVEMST WHERE LEAVE_HEAD = 'CL'"));
    addUser(QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"));
    ASSERT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"), nullptr),
              LoginOutcome::Complete);
    EXPECT_EQ(company.scalar(cl).toInt(), 1);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION'")).toString(),
              QString::number(programRevision()));
    // Finished: the next log-on does not run it again.
    company.execute(QStringLiteral("DELETE FROM LEAVEMST WHERE LEAVE_HEAD = 'CL'"));
    ASSERT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"), nullptr),
              LoginOutcome::Complete);
    EXPECT_EQ(company.scalar(cl).toInt(), 0);
}

// The upgrade's failures (a state list the main database cannot give, a key it cannot make) reach
// the clerk at the log-on in a box without icon.
TEST_P(LoginTest, TheUpgradesFailuresAreToldInABoxWithoutIcon)
{
    MessageRecorder shown;
    const schema::UpgradeContext uc = upgradeContext();
    ASSERT_TRUE(uc.notice);
    uc.notice(QStringLiteral("no such table: STATE"));
    ASSERT_EQ(shown.entries().size(), 1u);
    EXPECT_EQ(shown.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(shown.entries().front().text, QStringLiteral("no such table: STATE"));
}

// A company stored at revision 6 by a build that lacked the key on a head's structure rows, and
// that added a contractor bill counter row at every upgrade: the next log-on upgrades it, so the
// company gets the key, one counter row with the highest number, and this build's revision.
TEST_P(LoginTest, ACompanyOfRevision6IsUpgradedAtTheNextLogOn)
{
    company.execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'VERSION'"));
    company.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('VERSION', '6')"));
    const QString key = company.isPostgres()
        ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = 'emps_edps_emp'")
        : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'EMPS_EDPS_EMP'");
    ASSERT_EQ(company.scalar(key).toInt(), 1);
    company.exec(QStringLiteral("DROP INDEX EMPS_EDPS_EMP"));
    ASSERT_EQ(company.scalar(key).toInt(), 0);
    company.execute(QStringLiteral("DELETE FROM CBILLNO"));
    company.execute(QStringLiteral("INSERT INTO CBILLNO (LAST_NO) VALUES (4), (12), (7)"));
    addUser(QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"));
    ASSERT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"), nullptr),
              LoginOutcome::Complete)
        << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(company.scalar(key).toInt(), 1);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM CBILLNO")).toInt(), 1);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT LAST_NO FROM CBILLNO")).toInt(), 12);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION'")).toString(),
              QString::number(programRevision()));
}

TEST_P(LoginTest, RefusedLogOnsCloseTheCompany)
{
    addUser(QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"));
    addUser(QStringLiteral("FREE"), QStringLiteral("Free#Pass1"), 0, {}, 1);
    struct Case {
        const char* user;
        const char* password;
        LoginOutcome outcome;
        const char* message;
    } cases[] = {
        {"CLERK", "wrong", LoginOutcome::BadPassword, "Invalid Password..."},
        {"CLERK", "good#pass1", LoginOutcome::BadPassword, "Invalid Password..."}, // letter case counts
        {"CLERK", "GOOD#PASS1", LoginOutcome::BadPassword, "Invalid Password..."},
        {"NOBODY", "Good#Pass1", LoginOutcome::BadUser, "Invalid User Name..."},
        {"   ", "Good#Pass1", LoginOutcome::BadUser, "Invalid User Name..."},
        {"FREE", "anything", LoginOutcome::BadPassword, "Invalid Password..."}, // PWDYN admits nobody
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        messages->clear();
        EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QLatin1String(c.user), QLatin1String(c.password), nullptr), c.outcome);
        EXPECT_TRUE(messages->contains(QLatin1String(c.message))) << messages->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(ctx().companyOpen());
    }
    messages->clear();
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("clerk"), QStringLiteral("Good#Pass1"), nullptr),
              LoginOutcome::Complete);
    EXPECT_EQ(ctx().gUserName, QStringLiteral("CLERK"));
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("FREE"), QStringLiteral("Free#Pass1"), nullptr),
              LoginOutcome::Complete);
}

TEST_P(LoginTest, UnknownCompanyAndNoCompany)
{
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Nobody Ltd"), schema::adminUserName(), schema::initialAdminPassword(), nullptr),
              LoginOutcome::BadCompany);
    EXPECT_TRUE(messages->contains(QStringLiteral("Invalid Company Name...")));
    EXPECT_EQ(DefaultLogin(kDate, QString(), schema::adminUserName(), schema::initialAdminPassword(), nullptr), LoginOutcome::NoCompany);
    EXPECT_FALSE(ctx().companyOpen());
    EXPECT_TRUE(ctx().gCompanyName.isEmpty());
}

TEST_P(LoginTest, ExpiredPasswordAsksForANewOne)
{
    const QDateTime now = serverTime(company);
    addUser(QStringLiteral("OLD"), QStringLiteral("Old#Pass1"), 30, now.addDays(-31));
    addUser(QStringLiteral("FRESH"), QStringLiteral("Fresh#Pass1"), 30, now.addDays(-29));
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("FRESH"), QStringLiteral("Fresh#Pass1"), nullptr),
              LoginOutcome::Complete);
    messages->clear();
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("OLD"), QStringLiteral("Old#Pass1"), nullptr),
              LoginOutcome::ChangeRequired);
    EXPECT_EQ(messages->last(), QStringLiteral("Your password has expired.\nPlease change the password"));

    // The new password passes the rules and is stored as a hash with its history row.
    const int id = ctx().gUserId;
    EXPECT_EQ(changeOwnPassword(ctx().gCompanyDb, id, QStringLiteral("New#Pass1"), QStringLiteral("New#Pass2")),
              QStringLiteral("Password Does Not Match..."));
    EXPECT_EQ(changeOwnPassword(ctx().gCompanyDb, id, QString(), QString()), QStringLiteral("Password Can't Be Blank..."));
    EXPECT_EQ(changeOwnPassword(ctx().gCompanyDb, id, QStringLiteral("Old#Pass1"), QStringLiteral("Old#Pass1")),
              QStringLiteral("Password should be different from the last 3 passwords."));
    EXPECT_EQ(changeOwnPassword(ctx().gCompanyDb, id, QStringLiteral("New#Pass1"), QStringLiteral("New#Pass1")), QString());
    const QString stored = company.scalar(QStringLiteral("SELECT PASSWORD FROM USERMAN WHERE ID = ?"), {id}).toString();
    EXPECT_TRUE(crypto::isPasswordHash(stored));
    EXPECT_TRUE(crypto::verifyPassword(stored, QStringLiteral("New#Pass1")));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USER_PWD WHERE USER_ID = ? AND PWD = ?"), {id, QStringLiteral("New#Pass1")}).toInt(), 0);
    EXPECT_EQ(passwordExpiryState(company, id, QStringLiteral("New#Pass1"), serverTime(company)), ExpiryState::Stands);
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("OLD"), QStringLiteral("New#Pass1"), nullptr),
              LoginOutcome::Complete);
}

TEST_P(LoginTest, PasswordLifeBoundary)
{
    const QDateTime now(QDate(2024, 6, 15), QTime(10, 0, 0));
    const int exact = addUser(QStringLiteral("EXACT"), QStringLiteral("Ab#cd1"), 30, now.addDays(-30));
    const int over = addUser(QStringLiteral("OVER"), QStringLiteral("Ab#cd1"), 30, now.addDays(-30).addSecs(-60));
    const int never = addUser(QStringLiteral("NEVER"), QStringLiteral("Ab#cd1"), 0, now.addYears(-5));
    const int none = addUser(QStringLiteral("NOHIST"), QStringLiteral("Ab#cd1"), 30);
    EXPECT_EQ(passwordExpiryState(company, exact, QStringLiteral("Ab#cd1"), now), ExpiryState::Stands);
    EXPECT_EQ(passwordExpiryState(company, over, QStringLiteral("Ab#cd1"), now), ExpiryState::Expired);
    EXPECT_EQ(passwordExpiryState(company, never, QStringLiteral("Ab#cd1"), now), ExpiryState::Stands);
    EXPECT_EQ(passwordExpiryState(company, none, QStringLiteral("wrong"), now), ExpiryState::NoHistory);
    EXPECT_EQ(passwordExpiryState(company, exact, QStringLiteral("ab#cd1"), now), ExpiryState::WrongPassword);
}

TEST_P(LoginTest, HistoryOfThreeComparedByHash)
{
    const int id = addUser(QStringLiteral("HIST"), QStringLiteral("Pass#001"));
    const QDateTime t0(QDate(2024, 1, 1), QTime(9, 0, 0));
    for (int i = 1; i <= 5; ++i)
        recordPasswordHistory(company, id, crypto::hashPassword(QStringLiteral("Pass#00%1").arg(i)), t0.addDays(i));
    // Four rows kept: 2, 3, 4, 5 (newest). The three most recent are 5, 4 and 3.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USER_PWD WHERE USER_ID = ?"), {id}).toInt(), 4);
    const QStringList recent = recentPasswordHashes(company, id);
    ASSERT_EQ(recent.size(), 3);
    for (const QString& h : recent)
        EXPECT_TRUE(crypto::isPasswordHash(h));
    EXPECT_EQ(passwordRuleMessage(QStringLiteral("Pass#003"), recent), QStringLiteral("Password should be different from the last 3 passwords."));
    EXPECT_EQ(passwordRuleMessage(QStringLiteral("Pass#005"), recent), QStringLiteral("Password should be different from the last 3 passwords."));
    EXPECT_EQ(passwordRuleMessage(QStringLiteral("Pass#002"), recent), QString()); // only the fourth, oldest kept
    EXPECT_EQ(passwordRuleMessage(QStringLiteral("pass#003"), recent), QStringLiteral("Password should have atleast 1 upper case character."));
}

TEST_P(LoginTest, NewerStoredRevisionStopsTheLogOn)
{
    company.execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'VERSION'"));
    company.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('VERSION', '99999')"));
    EXPECT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), schema::adminUserName(), schema::initialAdminPassword(), nullptr),
              LoginOutcome::NewerRevision);
    EXPECT_EQ(messages->last(), QStringLiteral("Please work on latest Version 99999"));
}

TEST_P(LoginTest, LocationsRestrictTheUsersEmployees)
{
    const int id = addUser(QStringLiteral("LOC"), QStringLiteral("Loc#Pass1"));
    const qint64 pune = addLocation(QStringLiteral("Pune"));
    const qint64 agra = addLocation(QStringLiteral("Agra"));
    const qint64 goa = addLocation(QStringLiteral("Goa"));
    for (const auto& [name, loc] : {std::pair{"A", pune}, {"B", agra}, {"C", goa}, {"D", pune}})
        company.execute(QStringLiteral("INSERT INTO EMP (EMP_NAME, LOCATION) VALUES (?, ?)"), {QLatin1String(name), loc});
    company.execute(QStringLiteral("INSERT INTO USERLOCATION (USER_ID, LOCATION_ID) VALUES (?, ?)"), {id, pune});
    company.execute(QStringLiteral("INSERT INTO USERLOCATION (USER_ID, LOCATION_ID) VALUES (?, ?)"), {id, goa});

    ASSERT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("LOC"), QStringLiteral("Loc#Pass1"), nullptr),
              LoginOutcome::Complete);
    const LoginContext& c = ctx();
    EXPECT_EQ(c.gUserLocationList, QStringLiteral("%1,%2").arg(pune).arg(goa));
    EXPECT_EQ(c.gUserLocationFilter.sql, QStringLiteral(" AND EMP.LOCATION IN(?,?)"));
    QString sql = QStringLiteral("SELECT EMP_NAME FROM EMP WHERE 1 = 1");
    db::Params params;
    c.gUserLocationFilter.appendTo(sql, params);
    sql += QStringLiteral(" ORDER BY EMP_NAME");
    QStringList names;
    for (const QSqlRecord& r : c.gCompanyDb.rows(sql, params))
        names << r.value(0).toString();
    EXPECT_EQ(names, (QStringList{"A", "C", "D"}));

    // The administrator has no allotment: every location.
    const int admin = company.scalar(QStringLiteral("SELECT ID FROM USERMAN WHERE USER_NAME = ?"), {schema::adminUserName()}).toInt();
    ASSERT_EQ(changeOwnPassword(company, admin, QStringLiteral("Adm#in2024"), QStringLiteral("Adm#in2024")), QString());
    ASSERT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), schema::adminUserName(), QStringLiteral("Adm#in2024"), nullptr),
              LoginOutcome::Complete);
    EXPECT_TRUE(ctx().gUserLocationFilter.isEmpty());
}

TEST_P(LoginTest, YearsCompaniesAndDateChecks)
{
    EXPECT_TRUE(financialYears().contains(QStringLiteral("2024-2025")));
    EXPECT_TRUE(companiesOfYear(QStringLiteral("2024-2025")).contains(QStringLiteral("Acme Works")));
    EXPECT_FALSE(companiesOfYear(QStringLiteral("2023-2024")).contains(QStringLiteral("Acme Works")));
    EXPECT_EQ(yearOfCompany(QStringLiteral("Acme Works")), QStringLiteral("2024-2025"));
    const QDate today(2024, 12, 1);
    const QString name = QStringLiteral("Acme Works");
    EXPECT_EQ(dateRangeMessage(name, QStringLiteral("31/03/2024"), today), QStringLiteral("Date Should be in Financial Year Range"));
    EXPECT_EQ(dateRangeMessage(name, QStringLiteral("01/04/2025"), today), QStringLiteral("Date Should be in Financial Year Range"));
    EXPECT_EQ(dateRangeMessage(name, QStringLiteral("02/12/2024"), today), QStringLiteral("Login Date Can't Be Greater Than System Date"));
    EXPECT_EQ(dateRangeMessage(name, QStringLiteral("01/12/2024"), today), QString());
    EXPECT_EQ(dateRangeMessage(QString(), QStringLiteral("01/01/2030"), today), QString());
}

// Another program writes in the company (it holds the write lock, a row written, not yet
// committed) while a clerk logs on. On SQLite a log-on step that must write then fails past the
// wait, and the log-on ends there with no company open, nobody logged on, and nothing published
// that a run could start from; a log-on with nothing of its own to write completes. On
// PostgreSQL the other program's row holds nothing the log-on writes, and the log-on completes. Either way, once it completes, every setting is the
// company's own: nothing of the company logged on before survives.
TEST_P(LoginTest, ALogOnBesideAnotherProgramsWriteNeverGoesOnWithoutTheCompanysSettings)
{
    // The company logged on before, with its own PF percent and reports folder.
    test::TempCompany beta(backend());
    schema::UpgradeContext uc;
    uc.companyCode = beta.code();
    uc.companyName = QStringLiteral("Acme Works");
    uc.fyStart = QDate(2024, 4, 1);
    uc.fyEnd = QDate(2025, 3, 31);
    uc.monthStart = QDate(2024, 6, 1);
    test::upgradeNewCompany(beta, uc);
    QString server = QStringLiteral("Local");
    QString user;
    QString password;
    if (const auto& pg = beta.location().pg) {
        server = QStringLiteral("%1:%2/%3").arg(pg->host).arg(pg->port).arg(pg->database);
        user = pg->user;
        password = pg->password;
    }
    ctx().gMainDb.execute(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, TDATE, LEAVE_PERIOD, SERVER_NAME, "
                                         "DB_USER, DB_PWD) VALUES ('Beta Traders', ?, ?, ?, 'Financial Year', ?, ?, ?)"),
                          {beta.code(), QDate(2024, 4, 1), QDate(2025, 3, 31), server, user, password});
    const QString hash = crypto::hashPassword(QStringLiteral("Good#Pass1"));
    for (const db::Database* d : std::initializer_list<const db::Database*>{&company, &beta.db()}) {
        d->execute(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD, FULL_NAME, USER_TYPE) VALUES ('CLERK', ?, 'Clerk', 'Public')"),
                   {hash});
        d->execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME IN ('PF Percent', 'Reports Folder Name')"));
    }
    beta.db().execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', 'PF Percent', '99')"));
    beta.db().execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', 'Reports Folder Name', 'BETAREP')"));
    company.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', 'PF Percent', '12')"));
    // The other program writes into a table of its own, which nothing of the log-on touches.
    company.exec(QStringLiteral("CREATE TABLE OTHER_PROGRAM (X INTEGER)"));

    // The log-on waits for the write lock a moment only (instead of 15 seconds); the other
    // program holds it until the log-on has returned, however long it waited.
    test::ShortBusyWait shortWait;
    const auto logOn = [](const char* companyName) {
        return DefaultLogin(kDate, QLatin1String(companyName), QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"), nullptr);
    };
    // The company has been logged on to before: its first log-on's upgrade is done.
    ASSERT_EQ(logOn("Acme Works"), LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();

    // What the log-on must write in the company besides what every log-on may (SQLite: whether
    // it has to wait for the other program's write lock).
    struct Case {
        const char* what;
        const char* prepare;
        bool mustWrite;
    } cases[] = {
        {"a setting stored under its earlier name",
         "INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', "
         "'House Tax Property 1.5 Lakhs Limit Validation Required', 'Y')",
         true},
        {"an upgrade to run", "UPDATE ALLMST SET FIELD_NAME = '0' WHERE TABLE_NAME = 'VERSION'", true},
        {"nothing", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(logOn("Beta Traders"), LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_DOUBLE_EQ(ctx().gPFPercent, 99);
        if (*k.prepare)
            company.execute(QLatin1String(k.prepare));
        messages->clear();

        db::Database other = db::Database::openCompany(this->BackendTest::company().location());
        other.begin();
        other.execute(QStringLiteral("INSERT INTO OTHER_PROGRAM (X) VALUES (1)"));
        const LoginOutcome held = logOn("Acme Works");
        if (backend() == db::Backend::SQLite && k.mustWrite) {
            EXPECT_NE(held, LoginOutcome::Complete);
            // The operator is told why: another program kept the data busy.
            const QString busy = test::busyReason(this->BackendTest::company().location());
            ASSERT_FALSE(busy.isEmpty());
            ASSERT_FALSE(messages->entries().empty());
            EXPECT_TRUE(messages->last().contains(busy)) << messages->last().toStdString();
            EXPECT_FALSE(ctx().companyOpen());
            EXPECT_EQ(ctx().gUserId, 0);
            ASSERT_TRUE(session());
            EXPECT_FALSE(session()->companyOpen());
            EXPECT_TRUE(session()->userName().isEmpty());
        } else {
            EXPECT_EQ(held, LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();
        }
        other.rollback();
        other.close();
        if (held != LoginOutcome::Complete) {
            ASSERT_EQ(logOn("Acme Works"), LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();
        }

        // Every setting is the company's: its PF percent, and no reports folder of its own.
        EXPECT_TRUE(ctx().companyOpen());
        EXPECT_DOUBLE_EQ(ctx().gPFPercent, 12);
        EXPECT_EQ(ctx().setting(Setting::PFPercent), QStringLiteral("12"));
        EXPECT_EQ(ctx().setting(Setting::ReportsFolderName), QString());
        ASSERT_TRUE(session());
        EXPECT_EQ(session()->setting(Setting::PFPercent), QStringLiteral("12"));
        EXPECT_EQ(session()->setting(Setting::ReportsFolderName), QString());
        EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE FIELD_NAME = "
                                                "'House Tax Property 1.5 Lakhs Limit Validation Required'"))
                      .toInt(),
                  0);
        EXPECT_EQ(company.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION'")).toString(),
                  QString::number(programRevision()));
    }
}

ZORV_INSTANTIATE_BACKENDS(LoginTest);

// ---- without a database ----

TEST(PasswordRules, MessagesInOrder)
{
    struct Case {
        const char* password;
        const char* message;
    } cases[] = {
        {"Ab#1", "Password should be of minimum 5 characters."},
        {"ab#1", "Password should be of minimum 5 characters."},
        {"abc#1", "Password should have atleast 1 upper case character."},
        {"ABC#1", "Password should have atleast 1 lower case character."},
        {"Abcd1", "Password should have atleast 1 special case character."},
        {"Abc!1", "Password should have atleast 1 special case character."},
        {"Abc.1", "Password should have atleast 1 special case character."},
        {"Abc d1", "Password should have atleast 1 special case character."},
        {"Abc#d", "Password should have atleast 1 numeric character."},
        {"KELPO", "Password should have atleast 1 lower case character."},
        {"Ab#c1", ""},
        {"Ab\\c1", ""},
        {"Ab?c1", ""},
        {"Ab_c1", ""},
        {"Ab/c1", ""},
        {"Ab-c1", ""},
        {"Ab*c1", ""},
        {"Ab^c1", ""},
        {"Ab&c1", ""},
        {"Ab@c1", ""},
        {"Ab$c1", ""},
        {"\xc3\x89""b#c1", "Password should have atleast 1 upper case character."}, // a letter outside A to Z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(passwordRuleMessage(QString::fromUtf8(c.password), {}), QString::fromUtf8(c.message));
    }
    // Length is checked before the history.
    EXPECT_EQ(passwordRuleMessage(QStringLiteral("Ab#1"), {crypto::hashPassword(QStringLiteral("Ab#1"))}),
              QStringLiteral("Password should be of minimum 5 characters."));
}

TEST(AutoLoginFile, PresetsCompanyAndDateOnly)
{
    test::TempHome home;
    EXPECT_FALSE(readAutoLoginFile().has_value());
    QFile f(paths::fromWindows(QStringLiteral("C:\\ZorvAutoLogin.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\"ADMIN\",\"KELPO\",\"Acme Works, Pune\",\"15/06/2024\",extra\r\n");
    f.close();
    const auto a = readAutoLoginFile();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->company, QStringLiteral("Acme Works, Pune"));
    EXPECT_EQ(a->date, QStringLiteral("15/06/2024"));
    EXPECT_EQ(sequentialItems(QStringLiteral("a,b\nc")), (QStringList{"a", "b", "c"}));
}

TEST(LoginChoices, DatesOfAYear)
{
    const QDate today(2025, 2, 10);
    EXPECT_EQ(dateForYear(QStringLiteral("2024-2025"), today), QStringLiteral("10/02/2025"));
    EXPECT_EQ(dateForYear(QStringLiteral("2023-2024"), today), QStringLiteral("31/03/2024"));
    // Between January and March the preselected year is the one starting this calendar year;
    // without one nothing is preselected, not even the year that holds today.
    const std::pair<QStringList, int> cases[] = {
        {{QStringLiteral("2025-2026"), QStringLiteral("2024-2025")}, 0},
        {{QStringLiteral("2026-2027"), QStringLiteral("2025-2026")}, 1},
        {{QStringLiteral("2026-2027"), QStringLiteral("2024-2025")}, -1},
        {{QStringLiteral("2024-2025")}, -1},
        {{QStringLiteral("2022-2023"), QStringLiteral("2021-2022")}, -1},
    };
    for (const auto& [years, index] : cases) {
        SCOPED_TRACE(years.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(currentYearIndex(years, today), index);
    }
    EXPECT_EQ(currentYearIndex({}, today), -1);
}

} // namespace

namespace {

TEST_P(LoginTest, AccountConfigurationIsShownOnlyWhenMailGoesThroughSmtp)
{
    addUser(QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"));
    struct Case {
        const char* value; // of "mail Send through SMTP option"; nullptr: no stored row
        bool shown;
    } const cases[] = {{"YES", true}, {" yes ", true}, {"Y", false}, {" y", false}, {"NO", false}, {"N", false}, {"", false}, {nullptr, false}};
    MAINF main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "no row");
        company.execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = 'mail Send through SMTP option'"));
        if (c.value)
            company.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', ?, ?)"),
                            {QStringLiteral("mail Send through SMTP option"), QString::fromUtf8(c.value)});
        ASSERT_EQ(DefaultLogin(kDate, QStringLiteral("Acme Works"), QStringLiteral("CLERK"), QStringLiteral("Good#Pass1"), &main),
                  LoginOutcome::Complete)
            << messages->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(main.menuItem(QStringLiteral("MnuAccountConfiguration"))->isVisible(), c.shown);
        EXPECT_TRUE(main.menuItem(QStringLiteral("mnuOnlinePlugin"))->isVisible());
    }
}

} // namespace
