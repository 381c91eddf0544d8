/*
 * Follows a company from log-on to log-off: opening, refusals, changes of the log-on date, the
 * revision check and the sessions that open forms receive. The functions work on one shared
 * context, ctx(), where the tests read the results, while a MessageRecorder and the window hooks
 * catch what the user would see. The fixture needs two databases: a main one that lists the
 * companies, and the company's own with its users, heads, holidays and settings. A log-on date is
 * set before a company is opened, because the opening loads data for that month. The tests at the
 * end need no company.
 */
#include "coretables.h"
#include "core/companyopening.h"
#include "core/payrollcontextbuilder.h"
#include "core/connections.h"
#include "foundation/context/filters.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/salarycycle.h"
#include "core/settings.h"
#include "platform/paths/paths.h"
#include "platform/crypto/passwordhash.h"
#include "core/forms/mainf.h"
#include "tests/support/connectionfaults.h"
#include "tests/support/scriptedui.h"
#include "tests/support/testsupport.h"
#include "ui/formregistry.h"
#include "ui/menuform.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>

using namespace zorv;

namespace {

// Each test starts with Acme Works listed in the main database, the log-on date 15/03/2020 and no
// company open. db() is the test's own connection to the company's tables, separate from
// ctx().gCompanyDb, which the code under test opens.
class CompanyOpeningTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // The context and the hooks outlive a single test, so what an earlier test left in them is
        // dropped first.
        ctx().reset();
        companyWindowHooks() = {};
        companyWindowHooks().setCaption = [this](const QString& c) { caption = c; };
        test::createCoreTables(db());
        // The main database must be open before its tables can be made and a company listed. A
        // failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_TRUE(Open_Main_Database());
        test::createMainTables(ctx().gMainDb);
        addCompany(QStringLiteral("Acme Works"), company());
        db().execute("INSERT INTO USERMAN (USER_NAME, PASSWORD, PWDYN) VALUES ('ADMIN', 'secret', 0)");
        db().execute("INSERT INTO USERMAN (USER_NAME, PASSWORD, PWDYN) VALUES ('GUEST', 'x', 1)");
        // Three heads share the nature Basic, so the order of the lists and the choice of one head
        // can be checked. P Tax and NPS Employer differ from the standard names, so only their
        // nature leads to them.
        db().execute("INSERT INTO EDPS (EDPS, EDPS_NATURE) VALUES ('Basic', 'Basic')");
        db().execute("INSERT INTO EDPS (EDPS, EDPS_NATURE) VALUES ('Basic Pay', 'Basic')");
        db().execute("INSERT INTO EDPS (EDPS, EDPS_NATURE) VALUES ('Basic Arrear', 'Basic')");
        db().execute("INSERT INTO EDPS (EDPS, EDPS_NATURE) VALUES ('P Tax', 'Professional Tax')");
        db().execute("INSERT INTO EDPS (EDPS, EDPS_NATURE) VALUES ('NPS Employer', '80 CCD2')");
        // Of the two holidays only Holi lies in the log-on month, March 2020.
        db().execute("INSERT INTO HOLLYDAY (HOLLYDAY_DATE, HOLLYDAY_NAME) VALUES (?, 'Holi')", {QDate(2020, 3, 10)});
        db().execute("INSERT INTO HOLLYDAY (HOLLYDAY_DATE, HOLLYDAY_NAME) VALUES (?, 'Other')", {QDate(2020, 4, 10)});
        // Settings are kept as text under the table name CONTROLS; this one must arrive in
        // gPFPercent as the number 10.
        db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', 'PF Percent', '10')");
        // The names come before any opening, because the head lists begin with the standard names:
        // gHRAHeads is expected to hold HRA although no head here has that nature.
        Init_Control_Names();
        Set_Standard_Head_Names();
        ASSERT_TRUE(Set_Login_Date("15/03/2020"));
    }
    void TearDown() override
    {
        ctx().reset();
        // The caption hook captures this fixture, so it must not stay installed after the fixture
        // is destroyed.
        companyWindowHooks() = {};
        BackendTest::TearDown();
    }
    // Lists a company in the main database in the form from which Open_Company must find its
    // database again. With a PostgreSQL location the server is written as host:port/database, with
    // user and password; otherwise it is Local and both stay null. The financial year is fixed at
    // 01/04/2019 to 31/03/2020, and the date tests count on these limits.
    void addCompany(const QString& name, const test::TempCompany& tc, const QVariant& pin = 411001)
    {
        QString server;
        QString user;
        QString password;
        if (tc.location().pg) {
            const db::PgServer& s = *tc.location().pg;
            server = QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
            user = s.user;
            password = s.password;
        } else {
            server = QStringLiteral("Local");
        }
        // PERSON_ADD5 and EMAIL are NULL here. The missing address part makes the whole
        // gPersonAddress null, though the other four are filled, while the missing e-mail reads as
        // empty text.
        ctx().gMainDb.execute(
            "INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, TDATE, LEAVE_PERIOD, SERVER_NAME, DB_USER, DB_PWD, PERSON, "
            "PERSON_ADD1, PERSON_ADD2, PERSON_ADD3, PERSON_ADD4, PERSON_ADD5, DESIG, ADD1, ADD2, ADD3, PIN, EMAIL, LOGO_PATH) "
            "VALUES (?, ?, ?, ?, 'Financial Year', ?, ?, ?, 'R Rao', 'a', 'b', 'c', 'd', NULL, 'Director', '12 Road', 'Camp', "
            "'Pune', ?, NULL, 'logo.png')",
            {name, tc.code(), QDate(2019, 4, 1), QDate(2020, 3, 31), server, user, password, pin});
    }
    QString caption;
};

TEST_P(CompanyOpeningTest, OpensWithUserCheck)
{
    MessageRecorder rec;
    ASSERT_TRUE(Open_Company("Acme Works", "ADMIN", "secret", 1));
    // This is a reference, so the checks further down see what the second build of the lists and
    // the closing change in the context.
    const LoginContext& c = ctx();
    EXPECT_TRUE(c.companyOpen());
    EXPECT_EQ(c.gLoginResult, QString());
    EXPECT_EQ(c.gCompanyCode, company().code());
    EXPECT_EQ(c.gFYStart, QDate(2019, 4, 1));
    EXPECT_EQ(c.gFYEnd, QDate(2020, 3, 31));
    // The id is the two calendar years written side by side: 2019 and 2020 give 20192020.
    EXPECT_EQ(c.gFY_ID, 20192020);
    // On PostgreSQL the company's code serves as the schema name; SQLite calls the main file of a
    // connection main.
    EXPECT_EQ(c.gDbPrefix, backend() == db::Backend::PostgreSQL ? company().code() + "." : QStringLiteral("main."));
    EXPECT_EQ(c.gCompanyAddress, QStringLiteral("12 Road Camp Pune-411001"));
    EXPECT_TRUE(c.gPersonAddress.isNull());
    EXPECT_EQ(c.gCompanyEmail, QString());
    EXPECT_TRUE(c.leavePeriodIsFinancialYear());
    EXPECT_EQ(c.gPrintCompanyName, QStringLiteral("Acme Works"));
    EXPECT_DOUBLE_EQ(c.gPFPercent, 10);
    EXPECT_EQ(c.gMonthHolidays.size(), 1u);
    // The standard name stands first and the heads of that nature follow in the order they were
    // saved. Basic is both, so it appears twice.
    EXPECT_EQ(c.gBasicHeads, QStringList({"Basic", "Basic", "Basic Pay", "Basic Arrear"}));
    // The single head is neither the first saved nor the last. Of Basic, Basic Arrear and Basic
    // Pay it is the last in alphabetical order.
    EXPECT_EQ(c.gHeadBasic, QStringLiteral("Basic Pay"));
    EXPECT_EQ(c.gHRAHeads, QStringList({"HRA"}));
    EXPECT_EQ(c.gPTaxHeads, QStringList({"Professional Tax", "P Tax"}));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Acme Works For The Month of ")));
    EXPECT_TRUE(rec.entries().empty()) << rec.last().toStdString();

    // The table prefix names the open company's own tables.
    EXPECT_EQ(c.gCompanyDb.scalar("SELECT COUNT(*) FROM " + c.gDbPrefix + "EDPS").toInt(), 5);
    // The head list goes into SQL as bound values.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE EDPS");
    db::Params params;
    sqlInList(c.gBasicHeads).appendTo(sql, params);
    // The list has four entries but Basic twice, and IN matches a row once however often its value
    // is listed, so three rows are counted.
    EXPECT_EQ(c.gCompanyDb.scalar(sql, params).toInt(), 3);

    // A second build in the same log-on starts from the company's own name.
    Build_EDPS_Name_Lists();
    // The first build put Basic Pay into gHeadBasic, so this list no longer opens with the
    // standard name Basic.
    EXPECT_EQ(c.gBasicHeads.first(), QStringLiteral("Basic Pay"));

    Load_Employer_NPS_Head();
    EXPECT_EQ(c.gHeadEmployerNPS, QStringLiteral("NPS Employer"));

    Close_Company();
    EXPECT_FALSE(c.companyOpen());
    // Closing resets the caption but leaves the company's values in the context, so companyOpen()
    // tells whether a company is open, not a filled name.
    EXPECT_EQ(c.gCompanyName, QStringLiteral("Acme Works"));
    EXPECT_EQ(caption, QStringLiteral("Zorv"));
}

// An unknown company is refused before the context changes. A wrong user or password is found only
// after the company's row has been read, so its name and code stay behind and the caption falls
// back to Zorv, yet no company is open.
TEST_P(CompanyOpeningTest, RefusalsLeaveNoCompanyOpen)
{
    MessageRecorder rec;
    ctx().gCompanyName = QStringLiteral("Before");
    struct Case {
        const char* company;
        const char* user;
        const char* password;
        const char* message;
        const char* result;
        bool rowRead;   // a refused user leaves the values of the company's row in the context
    } cases[] = {
        {"No Such Co", "ADMIN", "secret", "Invalid Company Name...", "", false},
        {"Acme Works", "NOBODY", "secret", "Invalid User Name...", "USER", true},
        {"Acme Works", "ADMIN", "wrong", "Invalid Password...", "PWD", true},
    };
    for (const Case& k : cases) {
        rec.clear();
        // The markers are set again on each pass, since a refusal after the row was read replaces
        // them with the values of Acme Works.
        ctx().gCompanyName = QStringLiteral("Before");
        ctx().gCompanyCode.clear();
        caption = QStringLiteral("Before");
        EXPECT_FALSE(Open_Company(k.company, k.user, k.password, 1)) << k.message;
        EXPECT_EQ(rec.last(), QString::fromLatin1(k.message));
        // USER or PWD tells the caller which entry was refused; the text stays empty when the
        // company itself wasn't found.
        EXPECT_EQ(ctx().gLoginResult, QString::fromLatin1(k.result));
        EXPECT_FALSE(ctx().companyOpen());
        EXPECT_EQ(ctx().gCompanyName, k.rowRead ? QStringLiteral("Acme Works") : QStringLiteral("Before"));
        EXPECT_EQ(ctx().gCompanyCode, k.rowRead ? company().code() : QString());
        EXPECT_EQ(caption, k.rowRead ? QStringLiteral("Zorv") : QStringLiteral("Before"));
    }
    // A stored hash: the password exactly as it was set, letter case included.
    db().execute("INSERT INTO USERMAN (USER_NAME, PASSWORD, PWDYN) VALUES ('HASHED', ?, 0)",
                 {crypto::hashPassword("TopSecret")});
    EXPECT_TRUE(Open_Company("Acme Works", "HASHED", "TopSecret", 1));
    for (const char* wrong : {"TOPSECRET", "topsecret", "TopSecre", ""}) {
        rec.clear();
        EXPECT_FALSE(Open_Company("Acme Works", "HASHED", wrong, 1)) << wrong;
        EXPECT_EQ(rec.last(), QStringLiteral("Invalid Password..."));
    }
    // PWDYN admits nobody without the right password; no check at all with flag 0.
    rec.clear();
    EXPECT_FALSE(Open_Company("Acme Works", "GUEST", "anything", 1));
    EXPECT_EQ(rec.last(), QStringLiteral("Invalid Password..."));
    EXPECT_TRUE(Open_Company("Acme Works", "GUEST", "x", 1));
    EXPECT_TRUE(Open_Company("Acme Works", "", "", 0));
}

// Acme Works is opened first so that there are values to fall back on. The database of zzghost was
// never created, and x; y can't serve as a code. A failed opening must bring back the earlier
// name, year and settings, unlike a refused user, but it doesn't open the earlier company again.
TEST_P(CompanyOpeningTest, UnreachableDatabaseIsReportedAndRolledBack)
{
    MessageRecorder rec;
    ASSERT_TRUE(Open_Company("Acme Works", "ADMIN", "secret", 1));
    ctx().gMainDb.execute("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, TDATE, SERVER_NAME) "
                          "VALUES ('Ghost', 'zzghost', ?, ?, 'Local')",
                          {QDate(2018, 4, 1), QDate(2019, 3, 31)});
    ctx().gMainDb.execute("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, TDATE) VALUES ('Bad Code', 'x; y', ?, ?)",
                          {QDate(2018, 4, 1), QDate(2019, 3, 31)});
    for (const char* name : {"Ghost", "Bad Code"}) {
        rec.clear();
        EXPECT_FALSE(Open_Company(name, "", "", 0)) << name;
        // The failure is told once, not again by each step that is given up.
        ASSERT_EQ(rec.entries().size(), 1u) << name;
        EXPECT_FALSE(rec.last().isEmpty());
        EXPECT_FALSE(ctx().companyOpen());
        EXPECT_EQ(ctx().gCompanyName, QStringLiteral("Acme Works"));
        EXPECT_EQ(ctx().gFYStart, QDate(2019, 4, 1));
        // The rate comes from the settings of Acme Works and not from its row in the main
        // database, so this shows that the settings are restored too.
        EXPECT_DOUBLE_EQ(ctx().gPFPercent, 10);
        EXPECT_EQ(caption, QStringLiteral("Zorv"));
    }
}

// Beta Ltd has the tables but no CONTROLS rows, so a setting found after it is opened could only
// have been left by Acme Works.
TEST_P(CompanyOpeningTest, NextCompanyGetsNoSettingsOfThePrevious)
{
    db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', 'Reports Folder Name', 'AREP')");
    test::TempCompany other(backend());
    test::createCoreTables(other.db());
    addCompany(QStringLiteral("Beta Ltd"), other, QVariant());
    ASSERT_TRUE(Open_Company("Acme Works", "", "", 0));
    EXPECT_EQ(ctx().setting(Setting::ReportsFolderName), QStringLiteral("AREP"));
    // Acme Works is still open at this point, so the switch itself must drop its settings, without
    // a Close_Company in between.
    ASSERT_TRUE(Open_Company("Beta Ltd", "", "", 0));
    EXPECT_EQ(ctx().setting(Setting::ReportsFolderName), QString());
    EXPECT_DOUBLE_EQ(ctx().gPFPercent, 0); // no stored rate: not the previous company's 10
    EXPECT_EQ(ctx().gCompanyAddress, QStringLiteral("12 Road Camp Pune")); // null PIN adds nothing
    EXPECT_EQ(ctx().gCompanyCode, other.code());
}

// Checking and storing are separate steps, so that the revision is stored only after an upgrade
// has finished. A missing or lower stored revision gives Upgrade, an equal one Current, and a
// higher one Newer with a critical message.
TEST_P(CompanyOpeningTest, RevisionCheck)
{
    MessageRecorder rec;
    ASSERT_TRUE(Open_Company("Acme Works", "", "", 0));
    EXPECT_EQ(Check_Company_Revision(7), RevisionCheck::Upgrade); // no row: a new database
    // The check stores nothing: an upgrade cut short before the store is found again.
    EXPECT_FALSE(db().scalar("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION'").isValid());
    EXPECT_EQ(Check_Company_Revision(7), RevisionCheck::Upgrade);
    Store_Company_Revision(7);
    EXPECT_EQ(db().scalar("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION'").toString(), QStringLiteral("7"));
    EXPECT_EQ(Check_Company_Revision(7), RevisionCheck::Current);
    EXPECT_EQ(Check_Company_Revision(8), RevisionCheck::Upgrade);
    EXPECT_EQ(Check_Company_Revision(8), RevisionCheck::Upgrade);
    Store_Company_Revision(8);
    EXPECT_EQ(Check_Company_Revision(8), RevisionCheck::Current);
    EXPECT_TRUE(rec.entries().empty());
    // The revision is stored as text but must be compared as a number: as text, 12 would sort
    // before 8 and look like an older database.
    db().execute("UPDATE ALLMST SET FIELD_NAME = '12' WHERE TABLE_NAME = 'VERSION'");
    EXPECT_EQ(Check_Company_Revision(8), RevisionCheck::Newer);
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.entries()[0].kind, MessageSink::Kind::Critical);
    EXPECT_EQ(rec.last(), QStringLiteral("Please work on latest Version 12"));
    EXPECT_EQ(db().scalar("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION'").toString(), QStringLiteral("12"));
    // Two stores and the update above leave a single row, so storing replaces the old revision and
    // doesn't add another.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'VERSION'").toInt(), 1);
}

TEST_P(CompanyOpeningTest, ChangeDate)
{
    MessageRecorder rec;
    ASSERT_TRUE(Open_Company("Acme Works", "ADMIN", "secret", 1));
    // The system date is passed in, so the outcome doesn't depend on the day the test runs.
    const QDate today(2020, 6, 1);
    // 1/4/20 is refused because the year needs four digits. 01/04/2020 and 31/03/2019 are real
    // dates, each one day outside the financial year.
    struct Case {
        const char* text;
        const char* message;
    } refusals[] = {{"", ""},
                    {"31/02/2020", "Invalid Date Format.."},
                    {"tomorrow", "Invalid Date Format.."},
                    {"//", "Invalid Date Format.."},
                    {"1/4/20", "Invalid Date Format.."},
                    {"31/12/9999", "Date Should be in Range of Financial Year..."},
                    {"01/04/2020", "Date Should be in Range of Financial Year..."},
                    {"31/03/2019", "Date Should be in Range of Financial Year..."}};
    for (const Case& k : refusals) {
        rec.clear();
        EXPECT_FALSE(Change_Login_Date(k.text, today)) << k.text;
        EXPECT_EQ(rec.last(), QString::fromLatin1(k.message));
        // A refusal must leave the month that SetUp chose, March 2020.
        EXPECT_EQ(ctx().gMonthStart, QDate(2020, 3, 1));
    }
    rec.clear();
    // The date lies within the financial year, so only the rule against dates after the system
    // date, here by one day, can refuse it.
    EXPECT_FALSE(Change_Login_Date("20/03/2020", QDate(2020, 3, 19)));
    EXPECT_EQ(rec.last(), QStringLiteral("Login Date Can't Greater Than System Date"));

    rec.clear();
    // This is the last day of the financial year, so the limit itself is still allowed.
    ASSERT_TRUE(Change_Login_Date("31/03/2020", today));
    EXPECT_TRUE(rec.entries().empty()) << rec.last().toStdString();
    EXPECT_TRUE(ctx().companyOpen());
    EXPECT_EQ(ctx().gLoginDate, QStringLiteral("31/03/2020"));
    ASSERT_TRUE(Change_Login_Date("10/04/2019", today));
    EXPECT_EQ(ctx().gMonthStart, QDate(2019, 4, 1));
    // The holiday Other falls in April 2020, not April 2019. The list must be loaded anew for the
    // month and comes out empty.
    EXPECT_EQ(ctx().gMonthHolidays.size(), 0u);
    // There is one row for each month of the year, and the second change of date doesn't add them
    // again.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM AVERAGE_DAYS").toInt(), 12);
    EXPECT_FALSE(ctx().gMainDb.isOpen());
}

// Without "Average Working Day" the month's divisor is its days: logged on in February, a change
// of date to March divides March's pay by 31, not by February's 29.
TEST_P(CompanyOpeningTest, ChangeDateTakesTheNewMonthsDivisor)
{
    MessageRecorder rec;
    const QDate today(2020, 6, 1);
    // Replaces the March date from SetUp before the opening, so the company opens in February
    // 2020, which has 29 days in a leap year.
    ASSERT_TRUE(Set_Login_Date("15/02/2020"));
    ASSERT_TRUE(Open_Company("Acme Works", "ADMIN", "secret", 1));
    Build_Salary_Cycle_Dates();   // as the log-on does
    Set_Month_Days();
    ASSERT_DOUBLE_EQ(ctx().gMonthDays, 29);
    ASSERT_TRUE(Change_Login_Date("10/03/2020", today)) << rec.last().toStdString();
    EXPECT_EQ(ctx().gMonthStart, QDate(2020, 3, 1));
    EXPECT_DOUBLE_EQ(ctx().gMonthDays, 31);
    ASSERT_TRUE(Change_Login_Date("30/04/2019", today)) << rec.last().toStdString();
    EXPECT_DOUBLE_EQ(ctx().gMonthDays, 30);
}

// A form that notes each session it is told of.
class SessionWatchForm : public MenuForm {
public:
    SessionWatchForm()
        : MenuForm(QStringLiteral("WATCHF"))
    {
    }
    QList<QDate> monthsHeard;
    QStringList companiesHeard;

protected:
    // When this is called, session() already returns the new session, so the values noted are the
    // new ones. The length of a list tells how often the form was told.
    void sessionChanged() override
    {
        monthsHeard << session().monthStart();
        companiesHeard << session().companyName();
    }
};

TEST_P(CompanyOpeningTest, OpenFormsHearChangeDateAndTheClosedCompany)
{
    MessageRecorder rec;
    test::ScriptedUiServices ui;
    // The registry is shared by the whole program, so it is cleared before and after; otherwise
    // WATCHF would still be registered for later tests.
    FormRegistry::clear();
    FormRegistry::addForm(QStringLiteral("WATCHF"), [] { return static_cast<MenuForm*>(new SessionWatchForm); });
    {
        // The window has its own block so that it is destroyed before the registry is cleared.
        MAINF window(ui);
        ASSERT_TRUE(Open_Company("Acme Works", "ADMIN", "secret", 1));
        // The company was opened by a direct call and not through the window, so the session has
        // to be published by hand before a form can see it.
        window.publishSession();
        auto* form = dynamic_cast<SessionWatchForm*>(window.formInstance(QStringLiteral("WATCHF")));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(&form->services(), &ui);
        EXPECT_EQ(form->session().companyName(), QStringLiteral("Acme Works"));
        EXPECT_EQ(form->session().monthStart(), QDate(2020, 3, 1));

        std::optional<QString> answer = QStringLiteral("10/04/2019");
        // The hook holds answer by reference, so a new value assigned to it below is what the next
        // dispatch receives.
        window.hooks().askText = [&answer](const QString&, const QString&, const QString&) { return answer; };
        window.dispatch(QStringLiteral("ChangeDatem"));
        EXPECT_TRUE(rec.entries().empty()) << rec.last().toStdString();
        // There is exactly one entry: a form made after the first publishing finds that session
        // through session() but isn't notified of it.
        ASSERT_EQ(form->monthsHeard, QList<QDate>{QDate(2019, 4, 1)});
        EXPECT_EQ(form->session().monthStart(), QDate(2019, 4, 1));
        EXPECT_EQ(form->session().monthEnd(), QDate(2019, 4, 30));
        EXPECT_EQ(form->session().loginDate, QStringLiteral("10/04/2019"));
        EXPECT_EQ(form->session().companyName(), QStringLiteral("Acme Works"));
        EXPECT_TRUE(form->session().companyOpen());

        // A refused date leaves the session as it was and tells nobody.
        answer = QStringLiteral("01/04/2021");
        window.dispatch(QStringLiteral("ChangeDatem"));
        EXPECT_EQ(rec.last(), QStringLiteral("Date Should be in Range of Financial Year..."));
        EXPECT_EQ(form->monthsHeard.size(), 1);

        // Log Off closes the company: the form is told there is none.
        window.dispatch(QStringLiteral("mnuLogOff"));
        // The refused date added nothing, so logging off brings the count from one to two.
        EXPECT_EQ(form->monthsHeard.size(), 2);
        EXPECT_FALSE(form->session().companyOpen());
        EXPECT_FALSE(ctx().companyOpen());
    }
    FormRegistry::clear();
}

// Change Date's input box takes a date typed without leading zeros as the day, month and year
// it names, as well as one typed in full.
TEST_P(CompanyOpeningTest, ChangeDateTakesADateTypedWithoutLeadingZeros)
{
    MessageRecorder rec;
    test::ScriptedUiServices ui;
    FormRegistry::clear();
    // The askText hook is left as it is here, so the window shows its own input box and the
    // scripted services answer it.
    MAINF window(ui);
    ASSERT_TRUE(Open_Company("Acme Works", "ADMIN", "secret", 1));
    window.publishSession();
    struct Case {
        const char* typed;
        QDate month;
    } cases[] = {{"1/4/2019", {2019, 4, 1}}, {"5/6/2019", {2019, 6, 1}}, {"9/12/2019", {2019, 12, 1}}, {"01/03/2020", {2020, 3, 1}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        rec.clear();
        int asked = 0;
        // Stands in for the user. It receives the dialog that would be shown modally and returns
        // the dialog's result code.
        ui.onModal([&](QWidget& shown) {
            ++asked;
            auto* box = qobject_cast<QInputDialog*>(&shown);
            auto* edit = box ? box->findChild<QLineEdit*>() : nullptr;
            // If another dialog appears, rejecting it ends the command without using a null
            // pointer, and the checks below then fail.
            if (!edit)
                return int(QDialog::Rejected);
            // With everything selected, insert replaces the text already in the box. Unlike
            // setText, it is also subject to the field's validator, as typing is.
            edit->selectAll();
            edit->insert(QLatin1String(k.typed));
            box->accept();
            return box->result();
        });
        window.dispatch(QStringLiteral("ChangeDatem"));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(rec.entries().empty()) << rec.last().toStdString();
        EXPECT_TRUE(ctx().companyOpen());
        // The log-on date keeps the text as it was typed, 1/4/2019 and not 01/04/2019, while the
        // month is worked out from the parsed date.
        EXPECT_EQ(ctx().gLoginDate, QLatin1String(k.typed));
        EXPECT_EQ(ctx().gMonthStart, k.month);
        // One month on and one day back gives the last day of any month: for December 2019 that is
        // 01/01/2020 less a day, 31/12/2019.
        EXPECT_EQ(ctx().gMonthEnd, k.month.addMonths(1).addDays(-1));
        EXPECT_EQ(window.services().sessions().current()->monthStart(), k.month);
    }
    FormRegistry::clear();
}

TEST_P(CompanyOpeningTest, LastProcessedMonth)
{
    ASSERT_TRUE(Open_Company("Acme Works", "", "", 0));
    QString shown = QStringLiteral("before");
    companyWindowHooks().setLastMonthText = [&](const QString& t) { shown = t; };
    // Without attendance rows there is nothing to show, and the hook isn't called at all, so the
    // panel keeps its text.
    EXPECT_EQ(Show_Last_Processed_Month(), QString());
    EXPECT_EQ(shown, QStringLiteral("before"));
    db().execute("INSERT INTO ATT (EMP_ID, MONTH) VALUES (1, ?)", {QDate(2019, 5, 1)});
    db().execute("INSERT INTO ATT (EMP_ID, MONTH) VALUES (1, ?)", {QDate(2020, 2, 1)});
    // Two months are on file, and the later one, February 2020, is reported.
    const QString t = Show_Last_Processed_Month();
    EXPECT_EQ(t, "Last Month Process Salary : " + QLocale().toString(QDate(2020, 2, 1), "MMM-yy"));
    EXPECT_EQ(shown, t);
}

// The status bar's last processed month belongs to the open company: closing it clears the
// panel, so a company opened afterwards with no month processed shows none of the other's.
TEST_P(CompanyOpeningTest, ClosingTheCompanyClearsTheLastProcessedMonth)
{
    ASSERT_TRUE(Open_Company("Acme Works", "", "", 0));
    QString shown;
    companyWindowHooks().setLastMonthText = [&](const QString& t) { shown = t; };
    db().execute("INSERT INTO ATT (EMP_ID, MONTH) VALUES (1, ?)", {QDate(2020, 3, 1)});
    ASSERT_FALSE(Show_Last_Processed_Month().isEmpty());
    ASSERT_EQ(shown, Show_Last_Processed_Month());
    Close_Company();
    // Only the panel is cleared. The attendance row stays in the company's database, from where
    // the month is read again after reopening.
    EXPECT_EQ(shown, QString());
    // Reopened: the month is shown again once asked for.
    ASSERT_TRUE(Open_Company("Acme Works", "", "", 0));
    EXPECT_EQ(Show_Last_Processed_Month(), "Last Month Process Salary : " + QLocale().toString(QDate(2020, 3, 1), "MMM-yy"));
    EXPECT_EQ(shown, Show_Last_Processed_Month());
}

// The session's heads found by nature are read from the company's head master whenever a
// session is made, not copied from the log-on's lists: a head saved since is in them.
TEST_P(CompanyOpeningTest, ASessionNamesTheHeadsTheHeadMasterHoldsNow)
{
    ASSERT_TRUE(Open_Company("Acme Works", "", "", 0));
    SessionPtr s = sessionFrom(ctx());
    // The standard name comes first here too, but a saved head of the same name isn't repeated:
    // Basic appears once, where gBasicHeads has it twice.
    EXPECT_EQ(s->payroll.basicHeads, QStringList({"Basic", "Basic Pay", "Basic Arrear"}));
    EXPECT_EQ(s->payroll.headBasic, "Basic Pay");
    EXPECT_EQ(s->payroll.headEmployerNPS, "NPS Employer");
    db().execute("INSERT INTO EDPS (EDPS, EDPS_NATURE) VALUES ('Dearness Basic', 'Basic')");
    db().execute("INSERT INTO EDPS (EDPS, EDPS_NATURE) VALUES ('House Rent', 'HRA')");
    // The old head gives up its nature before the new one is added, so a single head has 80 CCD2
    // and the expected name is certain.
    db().execute("UPDATE EDPS SET EDPS_NATURE = 'N.A.' WHERE EDPS = 'NPS Employer'");
    db().execute("INSERT INTO EDPS (EDPS, EDPS_NATURE) VALUES ('Employer NPS', '80 CCD2')");
    s = sessionFrom(ctx());
    EXPECT_EQ(s->payroll.basicHeads, QStringList({"Basic", "Basic Pay", "Basic Arrear", "Dearness Basic"}));
    // Dearness Basic now comes last in alphabetical order among the heads of this nature, as Basic
    // Pay did before.
    EXPECT_EQ(s->payroll.headBasic, "Dearness Basic");
    EXPECT_EQ(s->payroll.hraHeads, QStringList({"HRA", "House Rent"}));
    EXPECT_EQ(s->payroll.headHRA, "House Rent");
    EXPECT_EQ(s->payroll.headEmployerNPS, "Employer NPS");
    EXPECT_EQ(s->payroll.ptaxHeads, QStringList({"Professional Tax", "P Tax"}));
    // The log-on's own lists are left as they were.
    EXPECT_FALSE(ctx().gBasicHeads.contains("Dearness Basic"));
}

// Another program writes in the company (it holds the write lock until the change has returned)
// while the log-on date is changed. Average days that already hold their values are not written
// again, so the change completes with the month's own divisor, as without the other program. A
// change that must write them fails on SQLite past the wait and says why, leaving no company
// open on a divisor its average days do not hold; PostgreSQL locks rows, and it completes there.
TEST_P(CompanyOpeningTest, ChangeDateBesideAnotherProgramsWriteKeepsTheMonthsAverageDays)
{
    MessageRecorder rec;
    test::ShortBusyWait shortWait;
    const QDate today(2020, 6, 1);
    db().execute("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', 'Average Working Day', '26')");
    // The other program writes to a table of its own, so it gets in the way only through SQLite's
    // lock on the whole database and never through a row that the change needs.
    db().exec("CREATE TABLE OTHER_PROGRAM (X INTEGER)");
    ASSERT_TRUE(Open_Company("Acme Works", "", "", 0));
    ASSERT_TRUE(Change_Login_Date("10/06/2019", today)); // the twelve rows, each at 26
    // June gets a value different from the setting's 26, so a 25 later on proves that the stored
    // row was used and not written again.
    db().execute("UPDATE AVERAGE_DAYS SET MONTH_DAYS = 25 WHERE MONTH_ID = 6");

    // The date stays within June in all cases, yet a gap in July forces a write, because a change
    // of date sees to the average days of the whole year.
    struct Case {
        const char* what;
        const char* prepare;
        bool mustWrite;
    } cases[] = {
        {"every row current", "", false},
        {"July's days at 0", "UPDATE AVERAGE_DAYS SET MONTH_DAYS = 0 WHERE MONTH_ID = 7", true},
        {"no row for July", "DELETE FROM AVERAGE_DAYS WHERE MONTH_ID = 7", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Brings each case to the same start while nobody else is writing. It also fills in July
        // again if the case before left it empty.
        ASSERT_TRUE(Change_Login_Date("12/06/2019", today)) << rec.last().toStdString();
        ASSERT_DOUBLE_EQ(ctx().gMonthDays, 25);
        // The gap is made after the change above, which would otherwise have filled it.
        if (*k.prepare)
            db().execute(QLatin1String(k.prepare));
        rec.clear();

        db::Database other = db::Database::openCompany(company().location());
        other.begin();
        // The insert makes sure that the write lock is held, in whatever way begin() starts the
        // transaction.
        other.execute("INSERT INTO OTHER_PROGRAM (X) VALUES (1)");
        const QString busy = backend() == db::Backend::SQLite ? test::busyReason(company().location()) : QString();
        // An empty reason on SQLite would leave the search for it in the message below with
        // nothing to prove.
        ASSERT_EQ(busy.isEmpty(), backend() != db::Backend::SQLite);
        const bool changed = Change_Login_Date("15/06/2019", today);
        // The lock is given up before the result is examined, because the reopening below would
        // otherwise meet it too.
        other.rollback();
        other.close();

        if (backend() == db::Backend::SQLite && k.mustWrite) {
            EXPECT_FALSE(changed);
            ASSERT_EQ(rec.entries().size(), 1u) << rec.texts().join('|').toStdString();
            EXPECT_EQ(rec.entries()[0].kind, MessageSink::Kind::Error);
            EXPECT_TRUE(rec.last().contains("Error Description : " + busy + "\n")) << rec.last().toStdString();
            EXPECT_FALSE(ctx().companyOpen());
            // The date is again the one set at the start of this pass, not the 15/06/2019 that was
            // asked for.
            EXPECT_EQ(ctx().gLoginDate, QStringLiteral("12/06/2019"));
            EXPECT_EQ(ctx().gMonthStart, QDate(2019, 6, 1));
            // The failed change closed the company, so it is opened again for the change of date
            // that begins the next case.
            ASSERT_TRUE(Open_Company("Acme Works", "", "", 0));
        } else {
            EXPECT_TRUE(changed);
            EXPECT_TRUE(rec.entries().empty()) << rec.last().toStdString();
            EXPECT_TRUE(ctx().companyOpen());
            EXPECT_EQ(ctx().gLoginDate, QStringLiteral("15/06/2019"));
            EXPECT_DOUBLE_EQ(ctx().gMonthDays, 25);
        }
        EXPECT_DOUBLE_EQ(db().scalar("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 6").toDouble(), 25);
    }
    // Once the other program has finished, July gets its days.
    ASSERT_TRUE(Change_Login_Date("15/06/2019", today)) << rec.last().toStdString();
    // The last case left July without a row. It is back with the 26 of the setting, while June
    // kept its 25.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 7").toDouble(), 26);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM AVERAGE_DAYS").toInt(), 12);
}

// A failure that comes without words of its own (a driver that gives none) is told by what
// happened: the cut connection to the server, or else the step that failed.
TEST_P(CompanyOpeningTest, AFailureWithoutWordsIsToldByTheLostConnectionOrTheStep)
{
    const QString step = QStringLiteral("The step could not be done.");
    EXPECT_EQ(failureDescription(db::DbError("disk I/O error", "UPDATE ALLMST SET FIELD_VALUE = ''"), db(), step),
              QStringLiteral("disk I/O error"));
    // A text of blanks counts as no words at all, so the name of the step is used instead.
    EXPECT_EQ(failureDescription(db::DbError("  ", "SELECT 1"), db(), step), step);
    EXPECT_EQ(failureDescription(std::runtime_error(""), db(), step), step);
    // Only PostgreSQL has a server connection that can be cut.
    if (backend() != db::Backend::PostgreSQL)
        return;
    // A connection of its own is cut, so db() still works and can serve as the standing connection
    // in the last check.
    const db::Database cut = db::Database::openCompany(company().location());
    test::cutConnection(cut);
    // The first statement after the cut hears why from the server; the next ones hear nothing.
    EXPECT_THROW(cut.scalar("SELECT 1"), db::DbError);
    // The exception itself is needed for the description, which EXPECT_THROW wouldn't hand over.
    try {
        cut.scalar("SELECT 1");
        ADD_FAILURE() << "a statement ran on a cut connection";
    } catch (const db::DbError& e) {
        EXPECT_EQ(failureDescription(e, cut, step), QStringLiteral("The connection to the database server was lost."));
    }
    // A connection that still stands is not called lost.
    EXPECT_EQ(failureDescription(db::DbError("", "SELECT 1"), db(), step), step);
}

ZORV_INSTANTIATE_BACKENDS(CompanyOpeningTest);

// Setting the date needs no open company: both month limits come from the typed text alone, so
// 10/02/2020 gives 01/02/2020 to 29/02/2020.
TEST(LoginDate, MonthStartAndEnd)
{
    ctx().reset();
    struct Case {
        const char* text;
        QDate start, end;
        const char* endText;
    } cases[] = {{"31/01/2020", {2020, 1, 1}, {2020, 1, 31}, "31/01/2020"},
                 {"10/02/2020", {2020, 2, 1}, {2020, 2, 29}, "29/02/2020"},
                 {"1/4/2019", {2019, 4, 1}, {2019, 4, 30}, "30/04/2019"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Set_Login_Date(c.text)) << c.text;
        EXPECT_EQ(ctx().gLoginDate, QString::fromLatin1(c.text));
        EXPECT_EQ(ctx().gMonthStart, c.start);
        EXPECT_EQ(ctx().gMonthEnd, c.end);
        EXPECT_EQ(ctx().monthEndText(), QString::fromLatin1(c.endText));
    }
    // A refused date changes nothing, so the context still holds the last accepted text, exactly
    // as it was typed.
    EXPECT_FALSE(Set_Login_Date("30/02/2020"));
    EXPECT_EQ(ctx().gLoginDate, QStringLiteral("1/4/2019"));
}

// The result is true when forms are open, which means that the caller must not go on. Captions are
// trimmed and listed one to a line; with none open there is no message.
TEST(OpenFormsGuard, ListsCaptions)
{
    MessageRecorder rec;
    EXPECT_FALSE(Check_Forms_Open({}));
    EXPECT_TRUE(rec.entries().empty());
    EXPECT_TRUE(Check_Forms_Open({" Login ", "Employee Master"}));
    EXPECT_EQ(rec.last(), QStringLiteral("Please Close Following Forms : \n\nLogin\nEmployee Master\nThen Try To Change Financial Year"));
}

// Blank text and the word Local, in either letter case and with blanks around it, mean a local
// database. The name localhost doesn't: it counts as a server like any other host.
TEST(Connections, LocalServerNames)
{
    for (const char* s : {"", "Local", "LOCAL", " local "})
        EXPECT_TRUE(isLocalServer(s)) << s;
    for (const char* s : {"db1", "10.0.0.2:5432", "localhost"})
        EXPECT_FALSE(isLocalServer(s)) << s;
}

} // namespace

namespace {

TEST(Connections, PortalDatabase)
{
    // Gives the test a home folder of its own, in which the portal files are created.
    test::TempHome home;
    ctx().reset();
    Init_Control_Names();
    MessageRecorder rec;

    // Refused while the portal company code or the server details are blank.
    ctx().setSetting(Setting::WebSiteDatabaseName, "PORTAL1");
    EXPECT_THROW(Open_Web_Connection(), db::DbError);
    ctx().setSetting(Setting::CompanyCodeToPrintWithEmployeeCode, "PQR");
    // The company code is now filled in, so this refusal is due to the server details that are
    // still blank.
    EXPECT_THROW(Open_Web_Connection(), db::DbError);
    ctx().setSetting(Setting::WebSiteServerName, "Local");
    ctx().setSetting(Setting::WebSiteDatabaseUserName, "web");
    // With the server name Local the portal is a file in the data folder, named after the database
    // setting.
    Open_Web_Connection();
    ASSERT_TRUE(ctx().gWebDb.isOpen());
    // The connection name is kept to tell the two outcomes apart: the same name means that the
    // connection was reused, another that a new one was opened.
    const QString first = ctx().gWebDb.connectionName();
    Open_Web_Connection(); // an open connection is reused
    EXPECT_EQ(ctx().gWebDb.connectionName(), first);
    EXPECT_TRUE(QFileInfo(paths::dataFolder() + "PORTAL1.db").isFile());
    ctx().gWebDb.close();
    ctx().setSetting(Setting::WebSiteDatabaseName, "PORTAL2");
    Open_Web_Connection(); // closed by a feature: the settings are read again
    EXPECT_NE(ctx().gWebDb.connectionName(), first);
    EXPECT_TRUE(QFileInfo(paths::dataFolder() + "PORTAL2.db").isFile());
    // This must be closed first, or the open connection would be reused and the new name never
    // looked at.
    ctx().gWebDb.close();
    // The name becomes part of a file path, so one that would lead out of the data folder is
    // refused.
    ctx().setSetting(Setting::WebSiteDatabaseName, "../etc/x");
    EXPECT_THROW(Open_Web_Connection(), db::DbError);
    ctx().reset();
}

} // namespace
