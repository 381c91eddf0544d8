#include "tests/security/securityfixture.h"
#include "tests/support/connectionfaults.h"
#include "tests/support/entermoves.h"

#include "ui/formregistry.h"
#include "core/companyopening.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "core/menutable.h"
#include "platform/paths/paths.h"
#include "schema/seeds.h"
#include "security/forms/backupforms.h"
#include "security/forms/companyform.h"
#include "security/forms/companyforms.h"
#include "security/forms/loginform.h"
#include "security/passwordpolicy.h"
#include "security/forms/rightsforms.h"
#include "security/forms/securityforms.h"
#include "security/forms/userform.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"
#include "ui/lookups.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <utility>

using namespace zorv;
using namespace zorv::security;

namespace {

class FormsTest : public test::SecurityTest {
protected:
    void TearDown() override
    {
        FormRegistry::clear();
        SecurityTest::TearDown();
    }
    // Gives a user the view right on the listed items only.
    void grantView(int userId, const QStringList& items)
    {
        Create_Menu_Master(company, mainMenuEntries());
        std::vector<RightsRow> rows = loadRights(company, RightsOwner::user(userId), QStringLiteral("ALL"));
        for (RightsRow& r : rows) {
            const QString name = company.scalar(QStringLiteral("SELECT MENU_NAME FROM MENUMST WHERE ID = ?"), {r.menuId}).toString();
            r.view = items.contains(name, Qt::CaseInsensitive);
        }
        saveRights(company, RightsOwner::user(userId), QStringLiteral("ALL"), rows);
    }
    static bool allowed(const QAction* a) { return a && a->property("zorvAllowed").toBool(); }
    void logOn(LOGINF& f, const QString& user, const QString& password)
    {
        f.cmbFinYear->setCurrentIndex(f.cmbFinYear->findText(QStringLiteral("2024-2025")));
        f.MCOMPANY_NAME->setCurrentIndex(f.MCOMPANY_NAME->findText(QStringLiteral("Acme Works")));
        f.MUSER_NAME->setText(user);
        f.MPWD->setText(password);
        f.MDATE->setText(QStringLiteral("15/06/2024"));
        f.Command1->click();
    }
};

TEST_P(FormsTest, LogOnFormOffersTheYearsAndRefusesBlankBoxes)
{
    LOGINF f;
    EXPECT_NE(f.cmbFinYear->findText(QStringLiteral("2024-2025")), -1);
    EXPECT_TRUE(f.LVERSON->text().startsWith(QLatin1String("Version No  : ")));
    EXPECT_FALSE(f.vkFrame2->isVisibleTo(&f));
    f.cmbFinYear->setCurrentIndex(f.cmbFinYear->findText(QStringLiteral("2024-2025")));
    EXPECT_NE(f.MCOMPANY_NAME->findText(QStringLiteral("Acme Works")), -1);
    // Choosing a year lists its companies and selects none of them, even when it holds one.
    ASSERT_EQ(f.MCOMPANY_NAME->count(), 1);
    EXPECT_EQ(f.MCOMPANY_NAME->currentIndex(), -1);
    EXPECT_EQ(f.MDATE->text(), QStringLiteral("31/03/2025"));

    f.Command1->click();
    EXPECT_EQ(messages->last(), QStringLiteral("User Name Can't Be Blank..."));
    f.MUSER_NAME->setText(QStringLiteral("CLERK"));
    f.Command1->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Password Can't Be Blank..."));
    f.MPWD->setText(QStringLiteral("x"));
    f.MDATE->clear();
    f.Command1->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Date Can't Be Blank..."));
    EXPECT_FALSE(ctx().companyOpen());
}

// A date box that holds no date (blank, partly typed, a day no calendar has) is refused as a
// blank one; a year no payroll holds is refused by the box's name. Nobody logs on.
TEST_P(FormsTest, LogOnDateThatHoldsNoDateIsRefusedAsBlank)
{
    LOGINF f;
    f.cmbFinYear->setCurrentIndex(f.cmbFinYear->findText(QStringLiteral("2024-2025")));
    f.MCOMPANY_NAME->setCurrentIndex(f.MCOMPANY_NAME->findText(QStringLiteral("Acme Works")));
    f.MUSER_NAME->setText(schema::adminUserName());
    f.MPWD->setText(QStringLiteral("x"));
    const std::pair<const char*, QString> cases[] = {
        {"", QStringLiteral("Date Can't Be Blank...")},
        {"15/06", QStringLiteral("Date Can't Be Blank...")},
        {"31/06/2024", QStringLiteral("Date Can't Be Blank...")},
        {"29/02/2025", QStringLiteral("Date Can't Be Blank...")},
        {"00/00/0000", QStringLiteral("Date Can't Be Blank...")},
        {"01/01/0001", QStringLiteral("Date: \"01/01/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...")},
    };
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed);
        f.MDATE->setText(QString::fromLatin1(typed));
        messages->clear();
        f.Command1->click();
        EXPECT_EQ(messages->texts(), QStringList{message});
        EXPECT_FALSE(ctx().companyOpen());
    }
}

// Enter anywhere on the log-on form moves on as Tab does: in the date box, the last box of the
// log-on, it logs nobody on, and in the last box of the change of password it submits nothing.
TEST_P(FormsTest, EnterMovesOnAsTabAndLogsNobodyOn)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    grantView(clerk, {QStringLiteral("locationm")});
    MAINF main;
    LOGINF f;
    f.cmbFinYear->setCurrentIndex(f.cmbFinYear->findText(QStringLiteral("2024-2025")));
    f.MCOMPANY_NAME->setCurrentIndex(f.MCOMPANY_NAME->findText(QStringLiteral("Acme Works")));
    f.MUSER_NAME->setText(QStringLiteral("CLERK"));
    f.MPWD->setText(QStringLiteral("Cl#rk123"));
    f.MDATE->setText(QStringLiteral("15/06/2024"));
    messages->clear();
    test::expectEnterMovesOnAsTab(&f, f.MUSER_NAME);
    test::expectEnterMovesOnAsTab(&f, f.MDATE);
    // On the buttons as well: Enter on OK or Cancel presses neither.
    test::expectEnterMovesOnAsTab(&f, f.Command1);
    test::expectEnterMovesOnAsTab(&f, f.Command2);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(ctx().companyOpen());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.MPASSWORD, &enter);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    // OK still logs on.
    f.Command1->click();
    EXPECT_TRUE(ctx().companyOpen());
    EXPECT_EQ(ctx().gUserName, QStringLiteral("CLERK"));
}

TEST_P(FormsTest, LogOnAppliesTheUsersRightsToTheMainWindow)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    grantView(clerk, {QStringLiteral("locationm")});
    MAINF main;
    QPointer<LOGINF> f = new LOGINF;
    logOn(*f, QStringLiteral("CLERK"), QStringLiteral("wrong"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::BadPassword);
    EXPECT_EQ(messages->last(), QStringLiteral("Invalid Password..."));
    logOn(*f, QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(allowed(main.menuItem(QStringLiteral("locationm"))));
    EXPECT_FALSE(allowed(main.menuItem(QStringLiteral("mnuEmployeeMaster"))));
    // A menu is an item like any other: without its own right Setup stays shut though Location
    // below it is granted, and without the right on Company the whole Company menu, Log Off and
    // Exit included, is shut.
    for (const char* name : {"mnuSetup", "mnuReports", "mnuCompany", "mnuLogOff", "mnuExit", "mnuCompNew"})
        EXPECT_FALSE(allowed(main.menuItem(QLatin1String(name)))) << name;
    // A toolbar button follows its own item.
    const QList<QAction*> buttons = main.Toolbar1()->actions();
    ASSERT_GE(buttons.size(), 4);
    EXPECT_FALSE(allowed(buttons.at(0))); // Emp
    EXPECT_TRUE(allowed(buttons.at(3)));  // Location
    EXPECT_FALSE(main.menuItem(QStringLiteral("mnuCompClose"))->isVisible());
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuSetup"))->isVisible()); // working menus shown
    EXPECT_EQ(main.hooks().rights, nullptr); // installed by connectSecurity in the program
    delete f;

    // A refused log-on afterwards closes the company: nobody is logged on, the working menus go.
    f = new LOGINF;
    logOn(*f, QStringLiteral("CLERK"), QStringLiteral("Cl#rk124"));
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::BadPassword);
    EXPECT_FALSE(ctx().companyOpen());
    EXPECT_TRUE(ctx().gUserName.isEmpty());
    EXPECT_FALSE(main.menuItem(QStringLiteral("mnuSetup"))->isVisible());
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuLogOn"))->isVisible());
    delete f;

    // Granted the menus and Log Off, the clerk has them at the next log-on; Exit, not granted,
    // stays shut.
    grantView(clerk, {QStringLiteral("locationm"), QStringLiteral("mnuSetup"), QStringLiteral("mnuCompany"), QStringLiteral("mnuLogOff")});
    f = new LOGINF;
    logOn(*f, QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->lastOutcome(), LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();
    const std::pair<const char*, bool> granted[] = {{"mnuSetup", true}, {"mnuCompany", true}, {"mnuLogOff", true},
                                                    {"locationm", true}, {"mnuExit", false},  {"mnuReports", false}};
    for (const auto& [name, on] : granted)
        EXPECT_EQ(allowed(main.menuItem(QLatin1String(name))), on) << name;
    delete f;
}

// The screens read the installation's database after the log-on window has gone (the company's
// address for the deductor, the other company-years to import from): the session's connection
// to it outlives the log-on's.
TEST_P(FormsTest, TheSessionStillReadsTheInstallationsDatabaseOnceTheLogOnWindowIsGone)
{
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    grantView(clerk, {QStringLiteral("locationm")});
    MAINF main;
    auto* f = new LOGINF;
    logOn(*f, QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    ASSERT_EQ(f->lastOutcome(), LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();
    delete f;
    EXPECT_FALSE(ctx().gMainDb.isOpen());
    ASSERT_TRUE(session());
    ASSERT_TRUE(session()->mainDb.isOpen());
    EXPECT_EQ(session()->mainDb.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE UPPER(COMPANY_CODE) = ?"),
                                       {session()->companyCode().toUpper()})
                  .toString(),
              QStringLiteral("Acme Works"));
}

TEST_P(FormsTest, ExpiredPasswordIsChangedOnThePanel)
{
    const int old = addUser(QStringLiteral("OLD"), QStringLiteral("Old#Pass1"), 30, serverTime(company).addDays(-40));
    grantView(old, {QStringLiteral("mnuSetup"), QStringLiteral("mnuCompany")});
    MAINF main;
    QPointer<LOGINF> f = new LOGINF;
    logOn(*f, QStringLiteral("OLD"), QStringLiteral("Old#Pass1"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::ChangeRequired);
    // Nothing but the panel can be used meanwhile.
    EXPECT_FALSE(main.menuItem(QStringLiteral("mnuSetup"))->isEnabled());
    EXPECT_FALSE(main.Toolbar1()->isEnabled());
    EXPECT_TRUE(f->vkFrame2->isVisibleTo(f));
    EXPECT_FALSE(f->vkFrame1->isVisibleTo(f));
    f->MOLD_PASSWORD->setText(QStringLiteral("New#Pass1"));
    f->MPASSWORD->setText(QStringLiteral("new#pass1"));
    f->vkCommand2->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Password Does Not Match..."));
    f->MPASSWORD->setText(QStringLiteral("New#Pass1"));
    bool ended = false;
    LOGINF::endProgram() = [&] { ended = true; };
    messages->answer(false);
    f->vkCommand1->click();
    EXPECT_FALSE(ended);
    // Enter in the last box moves on and submits nothing; the button submits the change.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f->MPASSWORD, &enter);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::ChangeRequired);
    f->vkCommand2->click();
    EXPECT_EQ(f ? f->lastOutcome() : LoginOutcome::Complete, LoginOutcome::Complete);
    EXPECT_EQ(passwordExpiryState(company, ctx().gUserId, QStringLiteral("New#Pass1"), serverTime(company)), ExpiryState::Stands);
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuSetup"))->isEnabled());
    EXPECT_TRUE(main.Toolbar1()->isEnabled());
    LOGINF::endProgram() = [] {};
    delete f;
}

// The description in a standard error box; blank when the box has none.
QString describedIn(const QString& box)
{
    const QString label = QStringLiteral("Error Description : ");
    const int from = box.indexOf(label);
    const int to = box.indexOf(QStringLiteral("\nModule : "));
    if (from < 0 || to < from)
        return {};
    return box.mid(from + label.size(), to - from - label.size()).trimmed();
}

// Another program holds the company's write lock while a company that needs the upgrade is
// logged on to. The upgrade cannot write, and the log-on says so with the reason it was given;
// the log-on window stays open for another try, which succeeds once the other program is done.
TEST_P(FormsTest, ALogOnBesideAnotherProgramsWriteSaysWhyAndStaysOpen)
{
    if (backend() != db::Backend::SQLite)
        GTEST_SKIP() << "one writer at a time in the whole database is SQLite's lock";
    addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    company.exec(QStringLiteral("CREATE TABLE OTHER_PROGRAM (X INTEGER)"));
    company.execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = '0' WHERE TABLE_NAME = 'VERSION'"));
    test::ShortBusyWait shortWait;
    db::Database other = db::Database::openCompany(this->BackendTest::company().location());
    other.begin();
    other.execute(QStringLiteral("INSERT INTO OTHER_PROGRAM (X) VALUES (1)"));
    const QString busy = test::busyReason(this->BackendTest::company().location());
    ASSERT_FALSE(busy.isEmpty());

    MAINF main;
    QPointer<LOGINF> f = new LOGINF;
    f->show();
    messages->clear();
    logOn(*f, QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::Failed);
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(messages->entries().size(), 1u) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages->entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_EQ(describedIn(messages->last()), busy) << messages->last().toStdString();
    EXPECT_FALSE(ctx().companyOpen());
    EXPECT_EQ(ctx().gUserId, 0);

    other.rollback();
    other.close();
    messages->clear();
    logOn(*f, QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION'")).toString(),
              QString::number(programRevision()));
    delete f;
}

// The database server goes away: before OK (the company's server refuses the connection),
// during the log-on and during a change of the log-on date (the server ends the company's
// session). Each failure is told in a box that says something, the log-on window stays open,
// and no company is left open.
TEST_P(FormsTest, ALostDatabaseServerIsToldOnLogOnAndOnChangeDate)
{
    if (backend() != db::Backend::PostgreSQL)
        GTEST_SKIP() << "a database server of its own is PostgreSQL's";
    addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    const db::PgServer& pg = *this->BackendTest::company().location().pg;
    // Nothing listens on port 1 of this computer.
    ctx().gMainDb.execute(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, TDATE, LEAVE_PERIOD, SERVER_NAME, "
                                         "DB_USER, DB_PWD) VALUES ('Acme Stopped', ?, ?, ?, 'Financial Year', ?, ?, ?)"),
                          {company.code(), QDate(2024, 4, 1), QDate(2025, 3, 31), QStringLiteral("127.0.0.1:1/%1").arg(pg.database),
                           pg.user, pg.password});
    MAINF main;
    bool cutNext = false;
    const std::function<void()> opened = companyWindowHooks().companyOpened;
    companyWindowHooks().companyOpened = [&] {
        if (opened)
            opened();
        if (std::exchange(cutNext, false))
            test::cutConnection(ctx().gCompanyDb);
    };
    QPointer<LOGINF> f = new LOGINF;
    f->show();
    const auto logOnTo = [&](const char* companyName) {
        f->cmbFinYear->setCurrentIndex(f->cmbFinYear->findText(QStringLiteral("2024-2025")));
        f->MCOMPANY_NAME->setCurrentIndex(f->MCOMPANY_NAME->findText(QLatin1String(companyName)));
        f->MUSER_NAME->setText(QStringLiteral("CLERK"));
        f->MPWD->setText(QStringLiteral("Cl#rk123"));
        f->MDATE->setText(QStringLiteral("15/06/2024"));
        messages->clear();
        f->Command1->click();
    };

    logOnTo("Acme Stopped");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::BadCompany);
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(messages->entries().size(), 1u) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(messages->last().trimmed().isEmpty());
    EXPECT_FALSE(ctx().companyOpen());

    cutNext = true;
    logOnTo("Acme Works");
    ASSERT_TRUE(f);
    EXPECT_FALSE(cutNext);
    EXPECT_EQ(f->lastOutcome(), LoginOutcome::Failed);
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(messages->entries().size(), 1u) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages->entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_FALSE(describedIn(messages->last()).isEmpty()) << messages->last().toStdString();
    EXPECT_FALSE(ctx().companyOpen());
    EXPECT_EQ(ctx().gUserId, 0);

    logOnTo("Acme Works");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->lastOutcome(), LoginOutcome::Complete) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f->isVisible());
    delete f;

    // Change Date: the company is opened again for the new month, and its session is cut then.
    main.hooks().askText = [](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return QStringLiteral("20/06/2024");
    };
    cutNext = true;
    messages->clear();
    main.dispatch(QStringLiteral("ChangeDatem"));
    EXPECT_FALSE(cutNext);
    ASSERT_EQ(messages->entries().size(), 1u) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages->entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_FALSE(describedIn(messages->last()).isEmpty()) << messages->last().toStdString();
    EXPECT_FALSE(ctx().companyOpen());
    EXPECT_EQ(ctx().gLoginDate, QStringLiteral("15/06/2024"));
    ASSERT_TRUE(session());
    EXPECT_FALSE(session()->companyOpen());
}

TEST_P(FormsTest, LogOnFormOpensInTheMiddleOfTheWindow)
{
    registerSecurityForms();
    MAINF main;
    main.resize(1200, 800);
    main.show();
    main.dispatch(QStringLiteral("mnuLogOn"));
    QApplication::processEvents();
    MenuForm* f = main.loadedForm(QStringLiteral("LOGINF"));
    ASSERT_TRUE(f);
    QMdiSubWindow* sub = f->mdiSubWindow();
    ASSERT_TRUE(sub);
    const QRect area = sub->mdiArea()->viewport()->rect();
    EXPECT_NEAR(sub->geometry().center().x(), area.center().x(), 2);
    EXPECT_NEAR(sub->geometry().center().y(), area.center().y(), 2);
    EXPECT_GT(sub->x(), 0);
}

TEST_P(FormsTest, AutoLoginFilePresetsCompanyAndDateButNotThePassword)
{
    QFile file(paths::fromWindows(QStringLiteral("C:\\ZorvAutoLogin.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ADMIN,KELPO,Acme Works,14/06/2024\n");
    file.close();
    LOGINF f;
    EXPECT_EQ(f.MCOMPANY_NAME->currentText(), QStringLiteral("Acme Works"));
    EXPECT_EQ(f.MDATE->text(), QStringLiteral("14/06/2024"));
    EXPECT_EQ(f.cmbFinYear->currentText(), QStringLiteral("2024-2025"));
    EXPECT_TRUE(f.MPWD->text().isEmpty());
    EXPECT_TRUE(f.MUSER_NAME->text().isEmpty());
    EXPECT_FALSE(ctx().companyOpen());
}

TEST_P(FormsTest, UserManagerWiring)
{
    addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    actAs(QStringLiteral("CLERK"));
    USER1F refused;
    EXPECT_THROW(refused.Form_Load_Event(), std::runtime_error);

    actAs(schema::adminUserName());
    USER1F f;
    f.Form_Load_Event();
    EXPECT_EQ(f.grid->rowCount(), 2);
    EXPECT_FALSE(f.Command1->isHidden());
    EXPECT_FALSE(f.Command9->isHidden());
    f.locate(QStringLiteral("CLERK"));
    f.Command2->click();
    EXPECT_TRUE(f.SSTab1->isVisibleTo(&f));
    EXPECT_EQ(f.MUSER_NAME->text(), QStringLiteral("CLERK"));
    EXPECT_TRUE(f.MPASSWORD->text().isEmpty());
    EXPECT_EQ(f.MUSER_TYPE->currentText(), QStringLiteral("Public"));
    EXPECT_FALSE(f.Command8->isEnabled());
    EXPECT_FALSE(f.Command1->isEnabled());
    // Enter anywhere in the window moves on as Tab does, on the list, the type, the check box and
    // the buttons too: it saves nothing and presses nothing.
    messages->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{f.MFULL_NAME, f.MUSER_TYPE, f.CVIEW_EMPYN, f.Command6, f.Command7})
        test::expectEnterMovesOnAsTab(&f, w);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f.SSTab1->isVisibleTo(&f));
    f.Command6->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Password Can't Be Blank..."));
    f.MPASSWORD->setText(QStringLiteral("Cl#rk456"));
    f.Command6->click();
    EXPECT_FALSE(f.SSTab1->isVisibleTo(&f));
    EXPECT_TRUE(f.Command1->isEnabled());

    // Roles / Authority: the rights of the user, or the templates from the administrator's row.
    QString opened;
    const auto look = [&](QWidget& d) {
        opened = d.objectName();
        if (auto* rights = qobject_cast<USERPERF*>(&d)) {
            EXPECT_EQ(rights->MUSER_NAME->text(), QStringLiteral("CLERK"));
            EXPECT_GT(rights->grid->rowCount(), 10);
            rights->CVIEW->click();
            rights->Command2->click();
        }
        return int(QDialog::Accepted);
    };
    ui->onModal(look);
    f.locate(QStringLiteral("CLERK"));
    f.Command9->click();
    EXPECT_EQ(opened, QStringLiteral("USERPERF"));
    EXPECT_EQ(messages->last(), QStringLiteral("Permission Saved Sucessfully..."));
    ui->onModal(look);
    f.locate(schema::adminUserName());
    f.Command9->click();
    EXPECT_EQ(opened, QStringLiteral("PERMSTF"));
    actAs(QStringLiteral("CLERK"));
    EXPECT_TRUE(userRights().has(QStringLiteral("mnuEmployeeMaster"), Right::View));
}

// The HOD box turns lookups on as it takes the focus; typing into it then opens its lookup,
// starting from the text typed, and the choice lands in the box. Text the program writes, or a
// box typed blank, opens nothing.
TEST_P(FormsTest, TypingIntoTheHodBoxOpensItsLookup)
{
    actAs(schema::adminUserName());
    USER1F f;
    f.Form_Load_Event();
    int asks = 0;
    LookupRequest asked;
    lookupDialogs().employee = [&](const LookupRequest& r, const LookupAsker&) {
        ++asks;
        asked = r;
        return LookupResult{QStringLiteral("Asha Rao"), QStringLiteral("12")};
    };
    setLookupsActive(false);
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(f.MHOD_ID, &focus);
    EXPECT_TRUE(lookupsActive());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    QCoreApplication::sendEvent(f.MHOD_ID, &letter);
    auto* timer = f.MHOD_ID->findChild<QTimer*>(QStringLiteral("autoHelpTimer"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    {
        QEventLoop wait;   // until the lookup the typing asked for has run
        QObject::connect(timer, &QTimer::timeout, &wait, &QEventLoop::quit, Qt::QueuedConnection);
        wait.exec();
    }
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(asked.search, QStringLiteral("A"));
    EXPECT_EQ(f.MHOD_ID->text(), QStringLiteral("Asha Rao"));

    f.MHOD_ID->setText(QStringLiteral("Ravi"));
    EXPECT_FALSE(timer->isActive());
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    f.MHOD_ID->setText(QStringLiteral("R"));
    f.MHOD_ID->end(false);
    QCoreApplication::sendEvent(f.MHOD_ID, &erase);
    EXPECT_TRUE(f.MHOD_ID->text().isEmpty());
    EXPECT_FALSE(timer->isActive());
    lookupDialogs().employee = nullptr;
    EXPECT_EQ(asks, 1);
}

// The visible boxes, labels and buttons of a window that got less room than they need.
QStringList crushedChildren(QWidget* window)
{
    QApplication::processEvents();
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // An editable combo box's own line edit is sized by the combo box.
        if (!w->isVisibleTo(window) || qobject_cast<QComboBox*>(w->parentWidget())
            || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w)
                 || qobject_cast<QLabel*>(w)))
            continue;
        const QSize need = w->minimumSizeHint();
        if (w->height() < need.height() || w->width() < need.width())
            out << QStringLiteral("%1 %2x%3 < %4x%5")
                       .arg(w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName())
                       .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
    }
    return out;
}

// With ZORV_GRAB_DIR set, the window as the user sees it, for a look.
void grabTo(QWidget* window, const char* name)
{
    if (qEnvironmentVariableIsSet("ZORV_GRAB_DIR"))
        window->grab().save(qEnvironmentVariable("ZORV_GRAB_DIR") + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

void expectUsable(QWidget* window)
{
    const QStringList crushed = crushedChildren(window);
    EXPECT_TRUE(crushed.isEmpty()) << window->objectName().toStdString() << ": " << crushed.join(QStringLiteral("; ")).toStdString();
}

QWidget* windowOf(MenuForm* form)
{
    return form->mdiSubWindow() ? static_cast<QWidget*>(form->mdiSubWindow()) : form;
}

TEST_P(FormsTest, SecurityFormsAreUsableAtTheSizeTheyOpenWith)
{
    registerSecurityForms();
    registerCompanyForms();
    MAINF main;
    main.show(); // shows the log-on form, as at the program's start

    auto* login = qobject_cast<LOGINF*>(main.loadedForm(QStringLiteral("LOGINF")));
    ASSERT_NE(login, nullptr);
    expectUsable(windowOf(login));
    grabTo(windowOf(login), "login");
    logOn(*login, schema::adminUserName(), schema::initialAdminPassword());
    ASSERT_EQ(login->lastOutcome(), LoginOutcome::ChangeRequired);
    expectUsable(windowOf(login));
    grabTo(windowOf(login), "login-change");
    login->MOLD_PASSWORD->setText(QStringLiteral("Adm#in2024"));
    login->MPASSWORD->setText(QStringLiteral("Adm#in2024"));
    login->vkCommand2->click();
    ASSERT_EQ(ctx().gUserName, schema::adminUserName());

    main.dispatch(QStringLiteral("mnuUserMan"));
    auto* users = qobject_cast<USER1F*>(main.loadedForm(QStringLiteral("USER1F")));
    ASSERT_NE(users, nullptr);
    expectUsable(windowOf(users));
    users->Command1->click(); // New: the edit panel opens under the list
    EXPECT_TRUE(users->MUSER_NAME->isVisible());
    expectUsable(windowOf(users));
    grabTo(windowOf(users), "usermanager-new");
    users->Command7->click();

    for (const char* item : {"mnuBackup", "mnuRestore"}) {
        SCOPED_TRACE(item);
        const QString form = QLatin1String(item) == QLatin1String("mnuBackup") ? QStringLiteral("frmBackUp") : QStringLiteral("Restoredbf");
        main.dispatch(QLatin1String(item));
        MenuForm* f = main.loadedForm(form);
        ASSERT_NE(f, nullptr);
        expectUsable(windowOf(f));
        grabTo(windowOf(f), item);
    }

    USERPERF rights(session(), &main);
    rights.show();
    expectUsable(&rights);
    grabTo(&rights, "userrights");
    PERMSTF templates(session(), &main);
    templates.show();
    expectUsable(&templates);
    grabTo(&templates, "typerights");

    // The company wizard opens as a window of its own, as New Company shows it; both pages fit.
    auto* wizard = dynamic_cast<COMPANYF*>(main.formInstance(QStringLiteral("COMPANYF")));
    ASSERT_NE(wizard, nullptr);
    wizard->setParent(&main, Qt::Dialog);
    wizard->MMODE = QStringLiteral("A");
    wizard->Form_Load_Event(QString());
    wizard->show();
    expectUsable(wizard);
    grabTo(wizard, "wizard-1");
    wizard->findChild<QLineEdit*>(QStringLiteral("MCOMPANY_NAME"))->setText(QStringLiteral("Beta Traders"));
    wizard->findChild<QLineEdit*>(QStringLiteral("MCOMPANY_CODE"))->setText(QStringLiteral("BT"));
    wizard->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    ASSERT_EQ(wizard->page(), 1);
    expectUsable(wizard);
    // The year typed brings the note on the wages; the page still fits a 1366 x 768 screen (less
    // a task bar and the title bar) and squeezes no box.
    wizard->findChild<QLineEdit*>(QStringLiteral("MFDATE"))->setText(QStringLiteral("01/04/2024"));
    wizard->findChild<QLineEdit*>(QStringLiteral("MTDATE"))->setText(QStringLiteral("31/03/2025"));
    ASSERT_FALSE(wizard->findChild<QLabel*>(QStringLiteral("LWAGES"))->text().isEmpty());
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_LE(wizard->sizeHint().height(), 768 - 40 - 30);
    EXPECT_LE(wizard->sizeHint().width(), 1366);
    expectUsable(wizard);
    grabTo(wizard, "wizard-2");
    wizard->unload();
}

TEST_P(FormsTest, RightsWindowRefusesBlankAndAdministrator)
{
    actAs(schema::adminUserName());
    Create_Menu_Master(company, mainMenuEntries());
    USERPERF f(session());
    f.Command2->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Select User Name First..."));
    f.MUSER_NAME->setText(QStringLiteral("admin"));
    EXPECT_FALSE(f.MUSER_NAME_Validate());
    EXPECT_EQ(messages->last(), QStringLiteral("Invaild User Name..."));
    // Enter in the windows moves on as Tab does: it refreshes nothing and saves nothing.
    f.MUSER_NAME->clear();
    messages->clear();
    test::expectEnterMovesOnAsTab(&f, f.MUSER_NAME);
    test::expectEnterMovesOnAsTab(&f, f.MMODULE);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    PERMSTF t(session());
    // A fixed-size dialog without minimise and maximise boxes.
    EXPECT_EQ(t.minimumSize(), t.maximumSize());
    EXPECT_FALSE(t.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    test::expectEnterMovesOnAsTab(&t, t.MUSER_TYPE);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    t.Command1->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Select User Type First..."));
    t.MUSER_TYPE->setEditText(QStringLiteral("Public"));
    t.Command1->click();
    ASSERT_GT(t.grid->rowCount(), 0);
    t.CCheck_ALL->click();
    t.Command2->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Permission Saved Sucessfully..."));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM PERMST WHERE USER_TYPE = 'Public' AND PER_VIEW = 1")).toInt(),
              t.grid->rowCount());
    // A save stores the grid and shows its message; it does not refill the grid, so "Select All"
    // keeps its tick.
    EXPECT_TRUE(t.CCheck_ALL->isChecked());
    // The same grid saved under another type, without Refresh, copies the template to it.
    t.MUSER_TYPE->setEditText(QStringLiteral("Clerks"));
    t.Command2->click();
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM PERMST WHERE USER_TYPE = 'Clerks' AND PER_VIEW = 1")).toInt(),
              t.grid->rowCount());
}

// Delete on the user's location list removes the allotment the list stands on, after the
// question; with the list empty there is no row to delete: the standard error box, nothing removed.
TEST_P(FormsTest, DeletingAnAllotmentTakesTheListsRowAndAnEmptyListFails)
{
    actAs(schema::adminUserName());
    const int clerk = addUser(QStringLiteral("CLERK"), QStringLiteral("Cl#rk123"));
    const qint64 pune = addLocation(QStringLiteral("Pune"));
    const qint64 nagpur = addLocation(QStringLiteral("Nagpur"));
    ASSERT_EQ(addUserLocation(company, clerk, QStringLiteral("Pune")), QString());
    ASSERT_EQ(addUserLocation(company, clerk, QStringLiteral("Nagpur")), QString());
    USERPERF f(session());
    f.MUSER_NAME->setText(QStringLiteral("CLERK"));
    f.Command4->click();
    ASSERT_EQ(f.DGLOCATION->rowCount(), 2);
    const auto left = [&] {
        QList<qint64> ids;
        for (const LocationAllotment& a : userLocations(company, clerk))
            ids << a.locationId;
        return ids;
    };
    messages->clear();
    messages->answer(true);
    const QString first = f.DGLOCATION->item(0, 0)->text();
    f.Command6->click();
    EXPECT_EQ(messages->last(), QStringLiteral("Are You Sure To Delete ") + first);
    EXPECT_EQ(left(), (QList<qint64>{first == QLatin1String("Pune") ? nagpur : pune}));
    messages->answer(true);
    f.Command6->click();
    EXPECT_TRUE(left().isEmpty());
    ASSERT_EQ(f.DGLOCATION->rowCount(), 0);

    ASSERT_EQ(addUserLocation(company, addUser(QStringLiteral("TYPIST"), QStringLiteral("Ty#ist123")), QStringLiteral("Pune")), QString());
    messages->clear();
    f.Command6->click();
    ASSERT_EQ(messages->entries().size(), 1u) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages->entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages->last().contains(QStringLiteral("USERPERF"))) << messages->last().toStdString();
    EXPECT_TRUE(messages->last().contains(QStringLiteral("Command6_Click"))) << messages->last().toStdString();
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM USERLOCATION")).toInt(), 1);
}

ZORV_INSTANTIATE_BACKENDS(FormsTest);

} // namespace
