/*
 * Drives the upload form as an operator would and checks the boxes it shows, their order, and what
 * reaches the portal database. The fixture publishes a session whose settings point to a portal of
 * its own; a test then loads a form, picks an option and clicks the upload command, which looks up
 * the routine registered under that option's name. Many tests register a small routine in place of
 * the real one, to return a chosen outcome, throw, or record the context it was given. The message
 * recorder answers the questions and keeps the texts. The session has to be published and the
 * routines registered before the form is loaded.
 */
#include "core/settings.h"
#include "tests/reports/reportsfixture.h"

#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "platform/crypto/secretbox.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"
#include "portal/upload/forms/uploadf.h"
#include "portal/upload/tableuploads.h"
#include "security/userrights.h"
#include "tests/support/scriptedui.h"
#include "tests/support/screenrun.h"
#include "ui/formfit.h"
#include "ui/masterhelpers.h"
#include "ui/widgethelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QRadioButton>
#include <QTabWidget>

#include <stdexcept>

namespace zorv::test {
namespace {

class UploadFormTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip in the base class ends only its own SetUp(), so it is asked for here before
        // anything is built on the base.
        if (IsSkipped())
            return;
        // An option without a routine is disabled on the form, so the table routines have to be
        // there before a test loads one.
        portal::registerTableUploadRoutines();
        // A name of its own keeps the portal of one test from being seen by another, which the
        // checks that no portal exists rely on.
        portalName = uniqueCode("portal");
        publish(QStringLiteral("ADMIN"), 1);
    }

    void TearDown() override
    {
        // The session is null when SetUp() was left early, and then there is no portal to drop.
        if (session) {
            const portal::PortalSettings s = portal::PortalSettings::fromSettings(session->payroll.settings);
            // Many tests end without a portal, as a refused upload does not create one, so the
            // drop is made only when it exists.
            if (db::Database::companyExists(s.location()))
                db::Database::dropCompany(s.location());
        }
        ReportsTest::TearDown();
    }

    // Replaces the current session with a new one for the given user. A blankSetting of 0 blanks
    // nothing; any other value is the number of the setting to empty. Call it before the form is
    // loaded.
    void publish(const QString& user, int userId, int blankSetting = 0)
    {
        auto s = std::make_shared<Session>();
        s->payroll = context();
        s->payroll.userName = user;
        s->payroll.userId = userId;
        s->loginDate = QStringLiteral("03/06/2024");
        s->companyEmail = QStringLiteral("hr@ab.example");
        payroll::SettingValues& v = s->payroll.settings;
        v.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("AB"));
        v.setText(Setting::WebSiteDatabaseName, portalName);
        // Both back ends use the same settings with different content. SQLite takes the word Local
        // as its server, while PostgreSQL takes host, port and database in one text, such as
        // localhost:5432/test.
        if (backend() == db::Backend::SQLite) {
            v.setText(Setting::WebSiteServerName, QStringLiteral("Local"));
            v.setText(Setting::WebSiteDatabaseUserName, QStringLiteral("web"));
        } else {
            const db::PgServer pg = *pgServer();
            v.setText(Setting::WebSiteServerName, QStringLiteral("%1:%2/%3").arg(pg.host).arg(pg.port).arg(pg.database));
            v.setText(Setting::WebSiteDatabaseUserName, pg.user);
            // The password setting holds the sealed form, so the plain password of the test server
            // is sealed first.
            v.setText(Setting::WebSiteDatabasePassword, crypto::sealSecret(pg.password));
        }
        // This has to come last, since the lines above would fill the setting again.
        if (blankSetting)
            v.setText(blankSetting, QString());
        // The test keeps the same session it publishes, because portalDb(), portalExists() and
        // TearDown() find the portal through its settings.
        session = s;
        ui.sessions().publish(session);
    }

    // Opens a connection separate from the form's. The tests close it before the portal is dropped
    // or the form is used again.
    db::Database portalDb()
    {
        return portal::openPortalDatabase(portal::PortalSettings::fromSettings(session->payroll.settings));
    }
    // Looks for the portal by its location and does not go through portalDb(), so that asking
    // cannot bring one into being.
    bool portalExists() const
    {
        return db::Database::companyExists(portal::PortalSettings::fromSettings(session->payroll.settings).location());
    }

    ScriptedUiServices ui;
    // A question without a scripted answer counts as Yes: several tests below never call answer()
    // and their upload still runs.
    MessageRecorder messages;
    SessionPtr session;
    QString portalName;
};

TEST_P(UploadFormTest, NoAnswerWritesNothingAndYesUploadsWithCounts)
{
    // The table starts empty, so a row found later can only come from the upload that was
    // confirmed.
    db().execute(QStringLiteral("DELETE FROM RCPNO"));
    UPLOADF form;
    form.Form_Load_Event();
    ASSERT_NE(form.option(QStringLiteral("OLOCATION_MASTER")), nullptr);
    form.option(QStringLiteral("OLOCATION_MASTER"))->setChecked(true);

    // The same form is clicked twice, first with No and then with Yes, which also shows that a No
    // leaves it ready for another try.
    messages.answer(false);
    form.Command1->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Are You Sure To Update Data on Net....")});
    EXPECT_FALSE(portalExists()) << "No leaves the portal alone";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RCPNO")).toInt(), 0) << "nor is the processing date written";

    messages.clear();
    messages.answer(true);
    form.Command1->click();
    // The count is asserted before the texts are read by index; on a failure the texts themselves
    // are printed.
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Are You Sure To Update Data on Net...."));
    EXPECT_EQ(messages.texts()[1], QStringLiteral("Successfully Uploaded...."));
    // The title counts rows done of rows in total. Two locations are uploaded, matching the two
    // rows counted in the portal below.
    EXPECT_EQ(form.Frame1->title(), QStringLiteral("2 of 2"));
    db::Database p = portalDb();
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT COUNT(*) FROM MASTER_LOCATION WHERE COMPANY_CODE = 'AB'")).toInt(), 2);
    // The processing date is kept in the payroll database, not in the portal, and is written only
    // by the confirmed run.
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT DOC_DATE FROM RCPNO"))), june);
    p.close();
}

// Each blank portal setting has its own refusal.
TEST(PortalSettingRefusal, EachBlankSettingHasItsMessage)
{
    const std::pair<int, const char*> cases[] = {
        {Setting::CompanyCodeToPrintWithEmployeeCode, "Please Configure Company Code For Website in Controls..."},
        {Setting::WebSiteServerName, "Please Configure Web Server Name in Controls..."},
        {Setting::WebSiteDatabaseName, "Please Configure Web Database Name in Controls..."},
        {Setting::WebSiteDatabaseUserName, "Please Configure Web Database User Name in Controls..."},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(portal::portalSettingRefusal(n), QString::fromLatin1(text)) << n;
    // A setting the portal does not need gives an empty text, which means there is nothing to
    // refuse.
    EXPECT_EQ(portal::portalSettingRefusal(Setting::PFPercent), QString());
}

TEST_P(UploadFormTest, RefusalsComeBeforeTheQuestion)
{
    // Takes the place of the session from SetUp(), with only the company code blank.
    publish(QStringLiteral("ADMIN"), 1, Setting::CompanyCodeToPrintWithEmployeeCode);
    UPLOADF form;
    form.Form_Load_Event();
    form.option(QStringLiteral("OLOCATION_MASTER"))->setChecked(true);
    form.Command1->click();
    // With "Save Local" the blank code stops nothing; the routine then needs the portal it lacks.
    form.CSAVE_LOCAL->setChecked(true);
    // Answering No keeps the second click at the question, so the routine does not run.
    messages.answer(false);
    form.Command1->click();
    // The list covers both clicks: the first ends at the refusal without a question, the second
    // reaches the question without a refusal.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Please Configure Company Code For Website in Controls..."),
                                             QStringLiteral("Are You Sure To Update Data on Net....")}));

    publish(QStringLiteral("ADMIN"), 1);
    messages.clear();
    // A new form starts with no option chosen, which is what the next refusal needs.
    UPLOADF second;
    second.Form_Load_Event();
    second.Command1->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Please Select Atleast One Option....")});
    EXPECT_FALSE(portalExists());
}

TEST_P(UploadFormTest, AnOptionWithoutItsRoutineIsDisabledAndRefused)
{
    UPLOADF form;
    form.Form_Load_Event();
    QRadioButton* missing = form.option(QStringLiteral("OSHIFT_MASTER"));
    ASSERT_NE(missing, nullptr);
    // This is the condition the test stands on: if a routine were registered for this option, the
    // checks below would mean nothing.
    ASSERT_FALSE(portal::uploadRoutine(QStringLiteral("OSHIFT_MASTER")));
    EXPECT_FALSE(missing->isEnabled());
    EXPECT_TRUE(form.option(QStringLiteral("OEMP_MASTER"))->isEnabled());
    // Enabling the button by hand gets round the first barrier, to show that the upload command
    // looks for the routine itself and refuses before asking anything.
    missing->setEnabled(true);
    missing->setChecked(true);
    form.Command1->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("This option is not available in this program.")});
    EXPECT_FALSE(portalExists());
}

// A run that succeeded ends with "Successfully Uploaded...." alone, without counts; what the
// operator must still see comes before it.
TEST_P(UploadFormTest, SuccessIsToldWithoutCountsAfterTheNotices)
{
    // Registered before the form is made, so that the option has its routine when the form loads.
    portal::registerUploadRoutine(QStringLiteral("OGRADE_MASTER"), [](portal::UploadContext&) {
        portal::UploadOutcome o;
        // The number is set so that its absence from the texts below means something.
        o.written = 3;
        o.notices << QStringLiteral("Please fill the Upload Username, under 'Employee Master/UDF',  for the following employees:\n\nE001");
        return o;
    });
    UPLOADF form;
    form.Form_Load_Event();
    form.option(QStringLiteral("OGRADE_MASTER"))->setChecked(true);
    form.Command1->click();
    // The order counts: the question, then the notice, then the success message. The texts are
    // compared in full, down to the double space in the notice.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Are You Sure To Update Data on Net...."),
                                             QStringLiteral("Please fill the Upload Username, under 'Employee Master/UDF',  for the following employees:\n\nE001"),
                                             QStringLiteral("Successfully Uploaded....")}));
}

// The log-in mail by SMTP without a mail account warns with the exclamation box, and the upload
// then closes with its own words.
TEST_P(UploadFormTest, ALogInMailWithoutAnAccountWarnsFirstEnterAccountSetting)
{
    portal::registerUploadRoutine(QStringLiteral("OGRADE_MASTER"), [](portal::UploadContext&) {
        portal::UploadOutcome o;
        // An outcome that is not ok is shown as a warning with its message, but does not hold back
        // the closing success message; only entries in failures or an exception do that in these
        // tests.
        o.ok = false;
        o.message = QStringLiteral("First Enter Account Setting");
        return o;
    });
    UPLOADF form;
    form.Form_Load_Event();
    form.option(QStringLiteral("OGRADE_MASTER"))->setChecked(true);
    form.Command1->click();
    // The first entry is the question, so the warning is at index 1 and the closing message at
    // index 2.
    ASSERT_EQ(messages.entries().size(), 3u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Warning);
    EXPECT_EQ(messages.entries()[1].text, QStringLiteral("First Enter Account Setting"));
    EXPECT_EQ(messages.entries()[2].kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.entries()[2].text, QStringLiteral("Successfully Uploaded...."));
}

TEST_P(UploadFormTest, FailuresAreListedWithoutTheSuccessMessage)
{
    portal::registerUploadRoutine(QStringLiteral("OGRADE_MASTER"), [](portal::UploadContext&) {
        portal::UploadOutcome o;
        o.written = 1;
        // The outcome keeps its default ok value. The entry in failures alone is enough to put the
        // list in the place of the success message.
        o.failures << QStringLiteral("E002 Ravi Kumar : refused by the portal");
        return o;
    });
    UPLOADF form;
    form.Form_Load_Event();
    form.option(QStringLiteral("OGRADE_MASTER"))->setChecked(true);
    form.Command1->click();
    // One box for the question and one for the failures; nothing may follow them.
    ASSERT_EQ(messages.entries().size(), 2u);
    const QString shown = messages.entries()[1].text;
    EXPECT_FALSE(shown.contains(QStringLiteral("Successfully Uploaded"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("E002 Ravi Kumar : refused by the portal"))) << shown.toStdString();
    // Who was not uploaded, and why; no count of what was written.
    EXPECT_EQ(shown, QStringLiteral("E002 Ravi Kumar : refused by the portal"));
}

// An error that leaves a routine ends the click with the standard error box of the upload
// command, or of the form's procedure it failed in, without the success message.
TEST_P(UploadFormTest, AnErrorOfTheRoutineShowsTheErrorBoxOfTheUploadCommand)
{
    // The empty name stands for an ordinary exception, for which the box names Command1_Click. The
    // other pass throws an UploadProcedureError, whose own procedure name goes into the box
    // instead.
    for (const char* procedure : {"", "LEAVE_MASTER"}) {
        // The second pass registers the same option again and replaces the first routine. The
        // return type is written out because the body only throws, and without it the lambda would
        // return void and not fit the registry.
        portal::registerUploadRoutine(QStringLiteral("OGRADE_MASTER"), [procedure](portal::UploadContext&) -> portal::UploadOutcome {
            const std::runtime_error cause("The grade row was refused.");
            // The wrapper carries the description of its cause, so both passes expect the same
            // error description and differ only in the procedure.
            if (*procedure)
                throw portal::UploadProcedureError(cause, QLatin1String(procedure));
            throw cause;
        });
        messages.clear();
        UPLOADF form;
        form.Form_Load_Event();
        form.option(QStringLiteral("OGRADE_MASTER"))->setChecked(true);
        form.Command1->click();
        ASSERT_EQ(messages.entries().size(), 2u);
        EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Error);
        EXPECT_EQ(messages.entries()[1].text,
                  QStringLiteral("An error has been occur.....\nError Number : 0\nError Description : The grade row "
                                 "was refused.\nModule : UPLOADF \nProcedure : %1 ")
                      .arg(*procedure ? QLatin1String(procedure) : QLatin1String("Command1_Click")));
        // The button must come back after an error too, or the operator could not try again.
        EXPECT_TRUE(form.Command1->isEnabled());
    }
}

// The mail choice is asked before the run; the attendance start date by the routine once it runs,
// the portal open (its refusals are the routine's own).
TEST_P(UploadFormTest, AttendanceStartAndMailChoiceAreAskedAndHandedToTheRoutine)
{
    // Stays empty for as long as no routine has run, which is how a refused mail choice is told
    // from an accepted one.
    std::optional<portal::UploadContext> handed;
    QDate asked;
    bool portalOpenWhenAsked = false;
    for (const char* option : {"OATTENDANCE", "OMAIL_USERNAME"})
        portal::registerUploadRoutine(QLatin1String(option), [&](portal::UploadContext& u) {
            // The callback is there only for runs that need it. In the mail cases it has to be
            // empty, since a call would add a second prompt and the test allows one.
            if (u.askAttendanceStart) {
                portalOpenWhenAsked = u.portal.isOpen();
                asked = u.askAttendanceStart();
            }
            // A copy is kept because the context belongs to the run and is looked at after the
            // click has ended.
            handed = u;
            return portal::UploadOutcome{};
        });
    QStringList prompts;
    QString reply;
    setTextAsker([&](const QString& title, const QString&, const QString& defaultText) -> std::optional<QString> {
        // Title and default are recorded together, so one comparison shows which box was opened
        // and what it offered.
        prompts << title + QLatin1Char('|') + defaultText;
        return reply;
    });
    struct Case {
        const char* option;
        const char* reply;
        const char* refusal;    // blank: the routine runs
        QDate start;            // the date the routine is given for the reply (attendance)
    } cases[] = {
        {"OATTENDANCE", "", "", QDate()},
        {"OATTENDANCE", "31/02/2024", "", QDate()},
        {"OATTENDANCE", "30/04/2024", "", QDate(2024, 4, 30)},
        {"OATTENDANCE", "15/05/2024", "", QDate(2024, 5, 15)},
        {"OMAIL_USERNAME", "x", "Please enter A or M.", {}},
        {"OMAIL_USERNAME", " m ", "", {}},
        {"OMAIL_USERNAME", "", "", {}},
    };
    // The change is made to a copy, which is then published as a new session; the one already
    // handed out stays as it was.
    auto withAttendance = std::make_shared<Session>(*session);
    withAttendance->payroll.settings.setText(Setting::OtherModuleLinkedMenuCaption, QStringLiteral("Attendance"));
    session = withAttendance;
    ui.sessions().publish(session);
    for (const Case& c : cases) {
        UPLOADF form;
        form.Form_Load_Event();
        // The spaces around the link are there to be trimmed; the routine has to receive it
        // without them.
        form.MESS_LINK->setText(QStringLiteral(" https://ess.example.com "));
        form.option(QLatin1String(c.option))->setChecked(true);
        handed.reset();
        // Starts from a date no case expects. A null date is a valid result here, so a null start
        // value could not show that the routine had asked at all.
        asked = QDate(1900, 1, 1);
        portalOpenWhenAsked = false;
        prompts.clear();
        messages.clear();
        reply = QLatin1String(c.reply);
        messages.answer(true);
        form.Command1->click();
        // Exactly one box per run, whether the form opens it before the run or the routine during
        // it.
        ASSERT_EQ(prompts.size(), 1) << c.option;
        EXPECT_EQ(prompts.first(), QLatin1String(c.option) == QLatin1String("OATTENDANCE") ? QStringLiteral("Start Date|01/06/2024")
                                                                                              : QStringLiteral("Employees|M"));
        if (*c.refusal) {
            EXPECT_FALSE(handed.has_value()) << c.option << " " << c.reply;
            EXPECT_EQ(messages.last(), QLatin1String(c.refusal)) << c.option << " " << c.reply;
            // After a refusal no context was handed over, so the checks below have nothing to look
            // at.
            continue;
        }
        ASSERT_TRUE(handed.has_value()) << c.option << " " << c.reply;
        EXPECT_EQ(handed->essLink, QStringLiteral("https://ess.example.com"));
        if (QLatin1String(c.option) == QLatin1String("OATTENDANCE")) {
            EXPECT_EQ(asked, c.start) << c.reply;
            EXPECT_TRUE(portalOpenWhenAsked);
        } else
            EXPECT_EQ(handed->mailJoinersOnly, QLatin1String(c.reply).trimmed() == QLatin1String("m"));
    }
    // The asker refers to variables of this test, so it is removed before they go out of scope.
    setTextAsker({});
}

// The reimbursement statements' routine asks the type once per employee, in the box the reports
// form asks it in; Cancel answers blank.
TEST_P(UploadFormTest, TheReimbursementTypeIsAskedInTheTypeBoxForEachStatement)
{
    QStringList answers;
    portal::registerUploadRoutine(QStringLiteral("OREMB"), [&answers](portal::UploadContext& u) {
        // The type is asked three times in one run to show that an answer is not remembered for
        // the next statement.
        if (u.askReimbursementType)
            for (int i = 0; i < 3; ++i)
                answers << u.askReimbursementType();
        return portal::UploadOutcome{};
    });
    QStringList prompts;
    // One reply for each call: a typed A, a box that was cancelled, and a box confirmed empty.
    std::vector<std::optional<QString>> replies{QStringLiteral("A"), std::nullopt, QStringLiteral("")};
    setTextAsker([&](const QString& title, const QString& prompt, const QString& defaultText) -> std::optional<QString> {
        prompts << title + QLatin1Char('|') + prompt + QLatin1Char('|') + defaultText;
        // The prompt was added just above, so the first call finds a size of 1 and takes reply 0.
        // A fourth call would make at() throw.
        return replies.at(prompts.size() - 1);
    });
    UPLOADF form;
    form.Form_Load_Event();
    form.option(QStringLiteral("OREMB"))->setChecked(true);
    messages.answer(true);
    form.Command1->click();
    const QString box = QStringLiteral("Type|Enter Type \n[R]----Only Reimbursement\n[A]-----Reimbursement & Salary Both|R");
    EXPECT_EQ(prompts, (QStringList{box, box, box}));
    // Cancel and an empty reply both arrive as blank, so a routine cannot tell them apart. The
    // default R is only offered in the box and does not stand in for either.
    EXPECT_EQ(answers, (QStringList{QStringLiteral("A"), QString(), QString()}));
    setTextAsker({});
}

TEST_P(UploadFormTest, RightsAreCheckedOnOpenAndOnUpload)
{
    // This user takes the place of the administrator from SetUp() and holds no right to upload.
    publish(QStringLiteral("CLERK"), 5);
    UPLOADF form;
    form.Form_Load_Event();
    form.Command1->click();
    // One refusal comes from loading the form and one from the click. The command checks the right
    // again and does not count on the form having been closed.
    EXPECT_EQ(messages.texts(), (QStringList{security::rightRefusedText(), security::rightRefusedText()}));
    EXPECT_FALSE(portalExists());
}

TEST_P(UploadFormTest, MailTabNeedsTheCompanyRowAndNeverShowsThePassword)
{
    UPLOADF form;
    form.Form_Load_Event();
    // Without a company row in the portal the form tells the reason and goes back to the first tab
    // by itself.
    form.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(messages.last(), QStringLiteral("Master Not UPloaded...Please Upload First Then Try To Configure..."));
    EXPECT_EQ(form.SSTab1->currentIndex(), 0);

    {
        db::Database p = portalDb();
        // The tables have to be brought up before the row can be written. The block closes this
        // connection before the form turns to the portal again.
        portal::upgradePortalDatabase(p);
        portal::writeCompanyRow(p, QStringLiteral("AB"), QStringLiteral("Test Company"));
        p.close();
    }
    messages.clear();
    form.SSTab1->setCurrentIndex(1);
    // Everything below works on the mail tab, so the test stops here if the form has gone back,
    // and prints the last message.
    ASSERT_EQ(form.SSTab1->currentIndex(), 1) << messages.last().toStdString();
    // Each box stands under the label that names it.
    form.show();
    QCoreApplication::processEvents();
    for (QLineEdit* box : {form.MSMTP, form.MSMTP_USER, form.MSMTP_PASSWORD, form.MSMTP_EMAIL}) {
        const QLabel* label = nullptr;
        // The label is found through its buddy, so the check follows the link between the two and
        // not their names or order.
        for (const QLabel* l : form.SSTab1->widget(1)->findChildren<QLabel*>())
            if (l->buddy() == box)
                label = l;
        ASSERT_NE(label, nullptr) << box->objectName().toStdString();
        EXPECT_LE(label->geometry().bottom(), box->geometry().top()) << label->text().toStdString();
        EXPECT_EQ(label->geometry().left(), box->geometry().left()) << label->text().toStdString();
    }
    // Four boxes and four labels: a stray label on the tab would be found here.
    EXPECT_EQ(form.SSTab1->widget(1)->findChildren<QLabel*>().size(), 4);
    form.hide();
    form.MSMTP->setText(QStringLiteral("smtp.example.com"));
    form.MSMTP_USER->setText(QStringLiteral("hr"));
    form.MSMTP_PASSWORD->setText(QStringLiteral("Mail#Pass7"));
    form.MSMTP_EMAIL->setText(QStringLiteral("hr@example.com"));
    form.Command2->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Uploaded..."));
    // Leaving the tab and coming back loads the boxes from the portal again, so the texts below
    // are the stored ones and not those still standing in the boxes.
    form.SSTab1->setCurrentIndex(0);
    form.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(form.MSMTP->text(), QStringLiteral("smtp.example.com"));
    EXPECT_TRUE(form.MSMTP_PASSWORD->text().isEmpty());
    {
        db::Database p = portalDb();
        // The portal keeps the password sealed. The form shows an empty box even though a password
        // is stored.
        EXPECT_TRUE(crypto::isSealedSecret(p.scalar(QStringLiteral("SELECT SMTP_PASSWORD FROM COMPANY WHERE COMPANY_CODE = 'AB'")).toString()));
        p.close();
    }

    // The four boxes saved empty blank the four columns.
    for (QLineEdit* box : {form.MSMTP, form.MSMTP_USER, form.MSMTP_PASSWORD, form.MSMTP_EMAIL})
        box->clear();
    // An empty box is saved as empty, the password too. As that box is always shown empty on
    // return, a save without typing the password again clears the stored one.
    form.Command2->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Uploaded..."));
    db::Database p = portalDb();
    const auto row = p.row(QStringLiteral("SELECT SMTP, SMTP_USER, SMTP_PASSWORD, SMTP_EMAIL FROM COMPANY WHERE COMPANY_CODE = 'AB'"));
    ASSERT_TRUE(row.has_value());
    // A NULL column and an empty text both read as an empty string here, so either counts as
    // blank.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(row->value(c).toString(), QString()) << c;
    p.close();
}

// The declaration window's boxes appear with the option; a box without a date is told inside the
// run, which writes nothing and still ends as uploaded. Another option runs whatever the boxes hold.
TEST_P(UploadFormTest, AWindowWithoutItsDatesIsToldAndTheRunEndsAsUploaded)
{
    UPLOADF form;
    form.Form_Load_Event();
    EXPECT_TRUE(form.MFDATE->isHidden());
    // click() emits clicked() as a user's click does, while setChecked() would emit only
    // toggled().
    form.option(QStringLiteral("ODECL_LOCK"))->click();
    EXPECT_FALSE(form.MFDATE->isHidden());
    EXPECT_FALSE(form.MTDATE->isHidden());
    // 31/02/2025 is no calendar day while the To date is valid, so only the message about the From
    // date may appear.
    form.MFDATE->setText(QStringLiteral("31/02/2025"));
    form.MTDATE->setText(QStringLiteral("31/01/2025"));
    messages.clear();
    messages.answer(true);
    form.Command1->click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Are You Sure To Update Data on Net...."),
                                             QStringLiteral("Please Enter Valid From Date..."), QStringLiteral("Successfully Uploaded....")}));
    {
        db::Database p = portalDb();
        // The portal was opened by the run, but the run wrote no date to it.
        EXPECT_EQ(p.scalar(QStringLiteral("SELECT COUNT(*) FROM RCPNO")).toInt(), 0);
        p.close();
    }

    // The same form is used on purpose: the invalid From date still stands in its box and must not
    // hold up another option.
    form.option(QStringLiteral("OLOCATION_MASTER"))->setChecked(true);
    messages.clear();
    messages.answer(true);
    form.Command1->click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Are You Sure To Update Data on Net...."), QStringLiteral("Successfully Uploaded....")}));
}

TEST_P(UploadFormTest, Form16PanelListsThePdfsAndRunsTheRoutine)
{
    QStringList handed;
    portal::registerUploadRoutine(QStringLiteral("OFORM16"), [&handed](portal::UploadContext& u) {
        handed = u.form16Files;
        // Reports 0, 1 and 2 of 2, which should leave the progress bar at 2.
        for (int done = 0; done <= 2; ++done)
            u.step(done, 2);
        portal::UploadOutcome o;
        o.written = int(u.form16Files.size());
        return o;
    });
    const QString folder = home().path() + QStringLiteral("f16");
    QDir().mkpath(folder);
    // Two of the three names should be listed: the ending is matched without regard to case, and
    // notes.txt is left out.
    for (const char* name : {"a.pdf", "B.PDF", "notes.txt"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    UPLOADF form;
    form.Form_Load_Event();
    form.option(QStringLiteral("OFORM16"))->setChecked(true);
    form.Command1->click();
    // For this option the upload command only asks its question and opens the panel. The routine
    // waits for the panel's own button, and the upload command stays disabled meanwhile.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Are You Sure To Update Data on Net....")});
    EXPECT_FALSE(form.Command1->isEnabled());
    EXPECT_FALSE(form.Frame4->isHidden());
    EXPECT_TRUE(handed.isEmpty());
    // The panel stands over the Upload tab at its own place and size, whatever the tab's layout does.
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Frame4->parentWidget(), form.SSTab1->widget(0));
    EXPECT_EQ(form.Frame4->geometry(), QRect(px(120), px(480), px(6615), px(3495)));
    EXPECT_TRUE(form.Frame4->isVisible());
    // In front of the options it covers.
    const QWidget* front = form.Frame4->parentWidget()->childAt(form.Frame4->geometry().center());
    EXPECT_TRUE(front == form.Frame4 || form.Frame4->isAncestorOf(front));
    form.hide();

    form.Dir1->setText(folder);
    // The handler is called directly to fill the list from the folder just set.
    form.Dir1_Change();
    ASSERT_EQ(form.List1->count(), 2);
    const QString caption = form.Frame1->title();
    form.Command4->click();
    // The run moves the bar and leaves the frame's caption as it was.
    EXPECT_EQ(form.Frame1->title(), caption);
    EXPECT_EQ(form.ProgressBar1->value(), 2);
    // The routine gets bare file names without the folder, in the order of the list.
    EXPECT_EQ(handed, (QStringList{QStringLiteral("a.pdf"), QStringLiteral("B.PDF")}));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Uploaded...."));
    EXPECT_TRUE(form.Frame4->isHidden());
    EXPECT_TRUE(form.Command1->isEnabled());
}

// A failure of the Form 16 run ends it in a plain box: "0: ", a line break and the description;
// the panel closes and the upload command is enabled again.
TEST_P(UploadFormTest, AFailingForm16RunEndsInAPlainBoxOfNumberAndDescription)
{
    portal::registerUploadRoutine(QStringLiteral("OFORM16"), [](portal::UploadContext&) -> portal::UploadOutcome {
        // The return type above is written out because a body that only throws would make the
        // lambda return void.
        throw std::runtime_error("The row was not taken");
    });
    UPLOADF form;
    form.Form_Load_Event();
    form.option(QStringLiteral("OFORM16"))->setChecked(true);
    form.Command1->click();
    ASSERT_FALSE(form.Frame4->isHidden());
    // Drops the question that opened the panel, so the check for a single entry below covers the
    // panel's run alone and shows that it asks nothing more.
    messages.clear();
    form.Command4->click();
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    // This run does not use the standard error box of the upload command; its box is plain and
    // names no module or procedure.
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.last(), QStringLiteral("0: \nThe row was not taken"));
    EXPECT_TRUE(form.Frame4->isHidden());
    EXPECT_TRUE(form.Command1->isEnabled());
}

// Run on a 1366 x 768 screen by the test below: the upload window, placed as the main window
// places a window of its own, stays on the screen whole when an upload shows its progress bar and
// when the Form 16 panel opens, the bar and the panel's buttons in sight.
TEST_P(UploadFormTest, DISABLED_StaysOnTheScreenWhole)
{
    // GoogleTest passes over a test whose name starts with DISABLED_ unless it is told to run
    // those as well, so this one does not fail on a screen of another size in an ordinary run.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The checks mean something only at exactly this size, so any other screen ends the test at
    // once.
    ASSERT_EQ(screen, QRect(0, 0, 1366, 768));
    portal::registerUploadRoutine(QStringLiteral("OFORM16"), [](portal::UploadContext&) { return portal::UploadOutcome(); });
    // A widget's own geometry is relative to its parent, so its corner is mapped to screen
    // coordinates before the comparison.
    const auto inSight = [&screen](const QWidget* w) { return screen.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())); };
    UPLOADF form;
    form.Form_Load_Event();
    // The window is placed before it is shown, and its growth for the bar and the panel is then
    // measured from that place.
    security::placeOwnWindow(&form);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(windowOnScreen(form, screen)) << windowPlace(form);

    form.option(QStringLiteral("OLOCATION_MASTER"))->setChecked(true);
    messages.answer(true);
    form.Command1->click();
    QCoreApplication::processEvents();
    // If the bar were hidden, the two checks after it would prove nothing about the taller window.
    ASSERT_TRUE(form.ProgressBar1->isVisible());
    EXPECT_TRUE(windowOnScreen(form, screen)) << windowPlace(form);
    EXPECT_TRUE(inSight(form.ProgressBar1)) << windowPlace(form);

    form.option(QStringLiteral("OFORM16"))->setChecked(true);
    form.Command1->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.Frame4->isVisible());
    EXPECT_TRUE(windowOnScreen(form, screen)) << windowPlace(form);
    // The casts give the list one element type; from buttons and a progress bar side by side the
    // compiler could not work it out.
    for (const QWidget* w : {static_cast<QWidget*>(form.Command4), static_cast<QWidget*>(form.Command3), static_cast<QWidget*>(form.ProgressBar1)})
        EXPECT_TRUE(inSight(w)) << w->objectName().toStdString();
}

// The upload window stays whole on a 1366 x 768 screen (its size does not depend on the back end).
TEST_P(UploadFormTest, StaysWholeOnA1366By768Screen)
{
    if (backend() != db::Backend::SQLite)
        GTEST_SKIP() << "the window's place does not depend on the back end";
    // The star stands for the prefix of the instantiation, and the ending picks the SQLite run, so
    // the pattern names one single test.
    const ScreenRun run = runOnScreenOf(QSize(1366, 768), QStringLiteral("*UploadFormTest.DISABLED_StaysOnTheScreenWhole/SQLite"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The exit code alone is not enough, as a run whose pattern matches no test can also end with
    // 0.
    EXPECT_EQ(run.passed, 1) << run.output.toStdString();
}

// Each TEST_P above runs once for each back end, with a fixture and a portal name of its own.
ZORV_INSTANTIATE_BACKENDS(UploadFormTest);

} // namespace
} // namespace zorv::test
