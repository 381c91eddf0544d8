#include "tests/mail/mailfixture.h"
#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "mail/forms/documentwriters.h"
#include "mail/forms/mailforms.h"
#include "platform/crypto/secretbox.h"
#include "platform/paths/paths.h"
#include "security/userrights.h"
#include "tests/platform/mail/silentlistener.h"
#include "tests/support/scriptedui.h"
#include "ui/lookups.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGroupBox>
#include <QTabWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableView>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <algorithm>

using namespace zorv;
using namespace zorv::test;

namespace {

// One message read back from the sink: its text body, its PDF and the PDF's name.
struct Mailed {
    QString subject, body, fileName;
    QByteArray pdf;
};

Mailed mailed(const QJsonObject& msg)
{
    Mailed m;
    m.subject = msg.value(QStringLiteral("subject")).toString();
    for (const QJsonValue& p : msg.value(QStringLiteral("parts")).toArray()) {
        const QByteArray data = QByteArray::fromBase64(p.toObject().value(QStringLiteral("data")).toString().toLatin1());
        if (p.toObject().value(QStringLiteral("is_attachment")).toBool()) {
            m.pdf = data;
            m.fileName = p.toObject().value(QStringLiteral("filename")).toString();
        } else {
            m.body = QString::fromUtf8(data);
        }
    }
    return m;
}

// The text of a PDF's bytes opened with `password` ("<locked>" when it does not open).
QString pdfBytesText(const QByteArray& pdf, const QString& password)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("m.pdf")));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    return pdfTextWith(f.fileName(), password);
}

int flagOf(const db::Database& db, const QString& column, int emp)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ?").arg(column), {emp}).toInt();
}

} // namespace

class MailFormsTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        if (IsSkipped())
            return;
        publish(mailContext());
    }
    void publish(const payroll::PayrollContext& ctx)
    {
        auto s = std::make_shared<Session>();
        s->payroll = ctx;
        ui.sessions().publish(s);
    }
    // A one-page PDF named `name` in the Form 16 folder, made when missing; returns its path.
    static QString form16Pdf(const QString& name)
    {
        const QString folder = MAILF::form16Folder();
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(name);
        QPdfWriter w(file);
        QPainter p(&w);
        p.drawText(QPointF(200, 400), QStringLiteral("Form 16"));
        return file;
    }
    void logOnClerk(bool edit)
    {
        const qint64 menu = db().insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME) VALUES (?, ?)"),
                                        {QStringLiteral("x"), QStringLiteral("MnuAccountConfiguration")});
        db().execute(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID, PER_ADD, PER_EDIT, PER_DELETE) VALUES (77, ?, 0, ?, 0)"),
                     {menu, edit ? 1 : 0});
        payroll::PayrollContext c = mailContext();
        c.userId = 77;
        c.userName = QStringLiteral("CLERK");
        publish(c);
    }
    // The context with the settings of the loopback FTP server (plain FTP), its writing user.
    static payroll::PayrollContext withFtpServer(payroll::PayrollContext ctx, const FtpServerProcess& server,
                                                 const QString& host = QStringLiteral("127.0.0.1"))
    {
        ctx.settings.setText(Setting::FTPIP, host);
        mailing::setMailFtpPort(server.port);
        ctx.settings.setText(Setting::FTPUserName, QStringLiteral("slips"));
        ctx.settings.setText(Setting::FTPPassword, QStringLiteral("ftp-Pa55"));
        return ctx;
    }
    ScriptedUiServices ui;
    MessageRecorder messages;
};

TEST_P(MailFormsTest, TheAccountDialogNeverShowsThePasswordAndKeepsItWhenLeftBlank)
{
    frmOptions f;
    f.Form_Load_Event();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Options"));
    // The sender's display name sits in its own frame.
    auto* from = qobject_cast<QGroupBox*>(f.txtfromname->parentWidget());
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->title(), QStringLiteral("From Information"));
    // An empty account opens with port 25 and every box unticked.
    EXPECT_FALSE(f.CSSLYN->isChecked());
    EXPECT_FALSE(f.ckLogin->isChecked());
    EXPECT_FALSE(f.ckPopLogin->isChecked());
    EXPECT_EQ(f.MSMTP_PORT->text(), QStringLiteral("25"));
    // The default rule is the strong one; the weak one stays on the list with its warning.
    EXPECT_EQ(mailing::PasswordRule(f.CPDF_PASSWORD->currentData().toInt()), mailing::PasswordRule::PanAndBirthDate);
    EXPECT_FALSE(f.CPDF_PASSWORD->currentText().contains(QStringLiteral("weak")));
    EXPECT_TRUE(f.CPDF_PASSWORD->itemText(f.CPDF_PASSWORD->findData(int(mailing::PasswordRule::CodeAndBirthDate))).contains(QStringLiteral("weak")));
    f.txtUsername->setText(kUser);
    f.txtPassword->setText(kPassword);
    f.MSMTP_PORT->setText(QStringLiteral("465x"));
    EXPECT_TRUE(f.cmdOK_Click()) << messages.texts().join(QLatin1Char('|')).toStdString();
    const QString stored = db().scalar(QStringLiteral("SELECT USERPWD FROM WEB_COMPANY")).toString();
    EXPECT_TRUE(crypto::isSealedSecret(stored));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SMTP_PORT FROM WEB_COMPANY")).toInt(), 465);

    frmOptions again;
    again.Form_Load_Event();
    EXPECT_TRUE(again.txtPassword->text().isEmpty());
    EXPECT_EQ(again.LPASSWORD_STORED->text(), QStringLiteral("A password is stored."));
    again.txtfromname->setText(QStringLiteral("Payroll Desk"));
    EXPECT_TRUE(again.cmdOK_Click());
    EXPECT_EQ(crypto::openSecret(db().scalar(QStringLiteral("SELECT USERPWD FROM WEB_COMPANY")).toString()), kPassword);
    for (const QString& t : messages.texts())
        EXPECT_FALSE(t.contains(kPassword));

    logOnClerk(false);
    frmOptions clerk;
    clerk.Form_Load_Event();
    clerk.txtUsername->setText(QStringLiteral("someone@else.in"));
    EXPECT_FALSE(clerk.cmdOK_Click());
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT USERID FROM WEB_COMPANY")).toString(), kUser);
}

// The fields sit on the one tab "Mail Transport" of the tab strip; Ctrl+Tab and Ctrl+Shift+Tab,
// pressed in a field, step to the next and the previous tab, wrapping.
TEST_P(MailFormsTest, TheAccountDialogKeepsItsFieldsOnTheMailTransportTab)
{
    frmOptions f;
    ASSERT_EQ(f.tbsOptions->count(), 1);
    EXPECT_EQ(f.tbsOptions->tabText(0), QStringLiteral("Mail Transport"));
    for (QWidget* w : std::initializer_list<QWidget*>{f.txtServer, f.txtUsername, f.txtfromname, f.MSMTP_PORT, f.CSSLYN})
        EXPECT_TRUE(f.tbsOptions->widget(0)->isAncestorOf(w)) << w->objectName().toStdString();
    // With a second tab beside it, the keys walk round the strip.
    f.tbsOptions->addTab(new QWidget, QStringLiteral("Other"));
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Tab, modifiers);
        QCoreApplication::sendEvent(f.txtServer, &e);
        return f.tbsOptions->currentIndex();
    };
    f.tbsOptions->setCurrentIndex(0);
    EXPECT_EQ(press(Qt::ControlModifier), 1);
    EXPECT_EQ(press(Qt::ControlModifier), 0);
    EXPECT_EQ(press(Qt::ControlModifier | Qt::ShiftModifier), 1);
}

// OK keeps the number the port box begins with, whatever it holds, and says nothing: letters or a
// blank give 0 (the sender's default port), a figure grouped by commas is read whole, and a
// number no port can be is kept as typed.
TEST_P(MailFormsTest, TheAccountDialogStoresTheLeadingNumberOfThePortBoxWithoutAWord)
{
    struct Case {
        const char* typed;
        int stored;
    } const cases[] = {{"587", 587}, {"465abc", 465}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"0", 0}, {" 25 ", 25},
                       {"70000", 70000}, {"1,50,000", 150000}, {"-1", -1}, {"2525.4", 2525}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmOptions f;
        f.Form_Load_Event();
        f.txtUsername->setText(kUser);
        f.MSMTP_PORT->setText(QString::fromUtf8(c.typed));
        messages.clear();
        EXPECT_TRUE(f.cmdOK_Click());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WEB_COMPANY")).toInt(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT SMTP_PORT FROM WEB_COMPANY")).toInt(), c.stored);
        // The next opening shows what was stored, 0 included.
        frmOptions again;
        again.Form_Load_Event();
        EXPECT_EQ(again.MSMTP_PORT->text(), QString::number(c.stored));
    }
    // A figure beyond the amount limit is refused naming the box; the stored port stays.
    frmOptions f;
    f.Form_Load_Event();
    f.MSMTP_PORT->setText(QStringLiteral("99999999999"));
    messages.clear();
    EXPECT_FALSE(f.cmdOK_Click());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("SMTP Port can't be above 999999999.99...")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SMTP_PORT FROM WEB_COMPANY")).toInt(), 2525);
}

// A port the dialog kept that no TCP port can be fails each mail before it is handed to a server,
// and the run goes on with the next: each is told with "Sorry an error occurred while sending the
// mail!", nothing is sent and nobody is flagged.
TEST_P(MailFormsTest, APortThatDoesNotFitFailsEachMailAndTheRunGoesOn)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    frmOptions options;
    options.Form_Load_Event();
    options.MSMTP_PORT->setText(QStringLiteral("70000"));
    ASSERT_TRUE(options.cmdOK_Click());

    MAILF f;
    f.OSALARY_SLIP->setChecked(true);
    f.OMailSent->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao','Ravi Kumar'"));
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 0);
    // Each mail's own box without an icon, as it fails, then the closing words.
    ASSERT_EQ(messages.texts().size(), 4) << messages.texts().join(QLatin1Char('|')).toStdString();
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_EQ(messages.entries()[i].kind, MessageSink::Kind::Plain);
        EXPECT_EQ(messages.entries()[i].text, QStringLiteral("Sorry an error occurred while sending the mail!"));
    }
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);

    // Put right in the dialog, the same run mails both.
    frmOptions right;
    right.Form_Load_Event();
    right.MSMTP_PORT->setText(QString::number(sink.port));
    ASSERT_TRUE(right.cmdOK_Click());
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 2);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
}

// The pending and sent lists show several rows even when the window has no more than its least
// height (an empty company shows them empty, with room for what comes).
TEST_P(MailFormsTest, TheMailListsShowSeveralRowsAtTheWindowsLeastSize)
{
    MAILF f;
    f.resize(f.minimumSizeHint());
    f.show();
    QCoreApplication::processEvents();
    for (QTableView* grid : {f.DGPEND, f.DGSENT}) {
        const int rows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        EXPECT_GE(rows, 4) << grid->objectName().toStdString() << " shows " << grid->viewport()->height() << " px";
    }
    // And the window still fits a 1366 x 768 screen (less a task bar and its title bar).
    EXPECT_LE(f.minimumSizeHint().height(), 768 - 40 - 30);
    f.hide();
}

TEST_P(MailFormsTest, TheMailWindowMailsThePickedSlipsTellsAFailureAndSetsAFlagBack)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                   QStringLiteral("ravi@refused.example")});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    MAILF f;
    EXPECT_EQ(f.DGPEND->model()->rowCount(), 5);  // filled as the window is made
    f.Form_Load_Event();
    EXPECT_EQ(f.DGPEND->model()->rowCount(), 5);
    EXPECT_EQ(f.DGSENT->model()->rowCount(), 0);

    f.OSALARY_SLIP->setChecked(true);
    f.OMailSent->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao','Ravi Kumar'"));
    messages.answer(false);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 0);

    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 1);
    // The refused mail is told with its reason and the stop icon, then the closing words.
    ASSERT_GE(messages.entries().size(), 2u);
    const MessageRecorder::Entry& failed = messages.entries()[messages.entries().size() - 2];
    EXPECT_EQ(failed.kind, MessageSink::Kind::Critical);
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral("550 "))) << failed.text.toStdString();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
    EXPECT_EQ(f.DGSENT->model()->rowCount(), 1);
    EXPECT_EQ(f.DGSENT->model()->index(0, 0).data().toString(), QStringLiteral("Asha Rao"));

    // Enter on the sent row puts it back among the pending.
    f.DGSENT->setCurrentIndex(f.DGSENT->model()->index(0, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f.DGSENT, &enter);
    EXPECT_EQ(f.DGSENT->model()->rowCount(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_SLIP FROM ATT WHERE EMP_ID = ?"), {asha}).toInt(), 0);

    // A pick outside the user's locations is nobody, not everybody.
    payroll::PayrollContext pune = mailContext();
    pune.userLocations = {this->pune};
    publish(pune);
    f.MEMP_ID->setText(QStringLiteral("'Meena Shah'"));
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(messages.texts().mid(1),
              (QStringList{QStringLiteral("Record Not Found in Transaction File..."), QStringLiteral("Successfully Mail....")}));
    EXPECT_EQ(sink.count(), 1);
}

// Each filling of the lists leaves the first sent row current: Enter in "Sent Mail" sets it back
// with no click first, and again on the list filled afresh.
TEST_P(MailFormsTest, EnterInTheSentListSetsItsFirstRowBackWithoutAClick)
{
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_COMP = 1"));
    MAILF f;
    f.OSALARY_SLIP_WITH_COMP->setChecked(true);
    f.Form_Load_Event();
    const int sent = f.DGSENT->model()->rowCount();
    ASSERT_GE(sent, 2);
    ASSERT_EQ(f.DGPEND->model()->rowCount(), 0);
    const auto enter = [&f] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(f.DGSENT, &e);
    };
    for (int pressed = 1; pressed <= 2; ++pressed) {
        const QString first = f.DGSENT->model()->index(0, 0).data().toString();
        enter();
        ASSERT_EQ(f.DGSENT->model()->rowCount(), sent - pressed);
        ASSERT_EQ(f.DGPEND->model()->rowCount(), pressed);
        EXPECT_TRUE(f.DGPEND->model()->match(f.DGPEND->model()->index(0, 0), Qt::DisplayRole, first, 1, Qt::MatchExactly).size() == 1)
            << first.toStdString();
    }
}

TEST_P(MailFormsTest, ARefusedMailIsToldWithItsReasonBeforeTheClosingWords)
{
    // Every recipient refused: the reason with the stop icon, then the run's closing words.
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                   QStringLiteral("ravi@refused.example")});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    MAILF f;
    f.OSALARY_SLIP->setChecked(true);
    f.OMailSent->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Ravi Kumar'"));
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 0);
    ASSERT_EQ(messages.entries().size(), 3u) << messages.texts().join(QLatin1Char('|')).toStdString();
    // The server's own reply, as the sender shows it when the mail is refused.
    const MessageRecorder::Entry& said = messages.entries()[1];
    EXPECT_EQ(said.kind, MessageSink::Kind::Critical);
    EXPECT_TRUE(said.text.startsWith(QStringLiteral("550"))) << said.text.toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_SLIP"), ravi), 0);
    // The buttons come back after the run; the window has no Cancel.
    EXPECT_TRUE(f.Command1->isEnabled());
    EXPECT_TRUE(f.Command2->isEnabled());
    EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("cmdCANCEL")), nullptr);
    for (QPushButton* b : f.findChildren<QPushButton*>())
        EXPECT_NE(b->text(), QStringLiteral("Cancel"));

    // Two refused in one run: each box as its mail is refused, in the run's order, then the
    // closing words.
    f.MEMP_ID->setText(QStringLiteral("'Ravi Kumar','Asha Rao'"));
    db().execute(QStringLiteral("UPDATE EMP SET EMAIL = 'ravi@refused.example' WHERE EMP_ID = ?"), {asha});
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    ASSERT_EQ(messages.entries().size(), 4u) << messages.texts().join(QLatin1Char('|')).toStdString();
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_EQ(messages.entries()[i].kind, MessageSink::Kind::Critical);
        EXPECT_TRUE(messages.entries()[i].text.startsWith(QStringLiteral("550"))) << messages.entries()[i].text.toStdString();
    }
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
}

TEST_P(MailFormsTest, CreateFolderMakesThePickedEmployeesFoldersShowingProgressAndTheSessionsStates)
{
    // Refused before anything is sent while the server is not filled in.
    MAILF f;
    ASSERT_EQ(f.Command3->text(), QStringLiteral("Create Folder"));
    f.Command3_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("FTP details not filled..."));
    EXPECT_EQ(f.Command3->text(), QStringLiteral("Create Folder"));

    FtpServerProcess server;
    ASSERT_GT(server.port, 0);
    publish(withFtpServer(mailContext(), server, QStringLiteral("ftp://127.0.0.1")));
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao','Meena Shah'"));
    // What the window shows while the run goes on, seen whenever it lets events through.
    QStringList captions, lines;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (captions.isEmpty() || captions.last() != f.Command3->text())
            captions << f.Command3->text();
        if (lines.isEmpty() || lines.last() != f.lblRESPONSE->text())
            lines << f.lblRESPONSE->text();
        EXPECT_FALSE(f.Command1->isEnabled());
        EXPECT_FALSE(f.Command3->isEnabled());
    });
    watch.start(0);
    f.Command3_Click();
    watch.stop();
    EXPECT_EQ(server.folderCommands(), (QStringList{"MKD E001", "MKD E003"}));
    EXPECT_TRUE(QFileInfo(server.root() + QStringLiteral("/E001")).isDir());
    EXPECT_TRUE(QFileInfo(server.root() + QStringLiteral("/E003")).isDir());
    // (Before the first employee the button may still be seen with its caption.)
    if (!captions.isEmpty() && captions.first() == QLatin1String("Create Folder"))
        captions.removeFirst();
    EXPECT_EQ(captions, (QStringList{"1 of 2", "2 of 2"}));
    for (const char* state : {"Resolving Host", "Connected", "Request Sent", "Response Received", "Disconnected"})
        EXPECT_TRUE(lines.contains(QLatin1String(state))) << state << " " << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("257 ")); }))
        << lines.join(QLatin1Char('|')).toStdString();
    // The caption comes back, the state line is cleared, and the run ends with its message after
    // the plain-FTP warning.
    EXPECT_EQ(f.Command3->text(), QStringLiteral("Create Folder"));
    EXPECT_TRUE(f.lblRESPONSE->text().isEmpty());
    EXPECT_TRUE(f.Command3->isEnabled());
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Created..."));
    EXPECT_TRUE(messages.texts().at(messages.texts().size() - 2).contains(QStringLiteral("plain FTP")));

    // A folder already there is shown as the server's refusal in the state line; the run goes on.
    lines.clear();
    watch.start(0);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao'"));
    f.Command3_Click();
    watch.stop();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("Error:     550\n    ")); }))
        << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Created..."));

    // A code that cannot name a folder is told in the state line as the server's refusals are;
    // no box but the run's own words.
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = '../E002' WHERE EMP_ID = ?"), {ravi});
    f.MEMP_ID->clear();
    messages.clear();
    lines.clear();
    watch.start(0);
    f.Command3_Click();
    watch.stop();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString& l) { return l.contains(QStringLiteral("../E002 : The employee code cannot name a folder")); }))
        << lines.join(QLatin1Char('|')).toStdString();
    for (const MessageRecorder::Entry& e : messages.entries())
        EXPECT_NE(e.kind, MessageSink::Kind::Critical) << e.text.toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Created..."));
    EXPECT_FALSE(QFileInfo::exists(server.outside() + QStringLiteral("/E002")));
    for (const QString& t : messages.texts())
        EXPECT_FALSE(t.contains(QStringLiteral("ftp-Pa55")));

    // A pick nobody can be found for: the run's own message, no request.
    f.MEMP_ID->setText(QStringLiteral("'NOSUCH'"));
    f.Command3_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Source Record Not Found..."));
}

// Neither "Send Mail" nor "Save as PDF" chosen: the run asks and works in save mode. "Send Mail"
// without a mail account warns "First Enter Account Setting".
TEST_P(MailFormsTest, WithoutAnOptionNoRunStartsWithoutAnOutputTheRunSavesAndWithoutAnAccountSendMailWarns)
{
    MAILF f;
    // The window opens with no option of either group chosen.
    for (QRadioButton* option : {f.OSALARY_SLIP, f.OSALARY_SLIP_WITH_COMP, f.OCOMPUTATION, f.OFORM16, f.OMailSent, f.OSavePDF})
        EXPECT_FALSE(option->isChecked()) << option->text().toStdString();
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao'"));
    // Without a document no run starts, and the closing words are said all the same.
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Are You Sure To Mail...."), QStringLiteral("Successfully Saved....")}));
    EXPECT_FALSE(QFileInfo::exists(paths::resolve(QStringLiteral("EMail/SSLIP_%1_E001_Jun-2024.pdf").arg(company().code()))));

    f.OSALARY_SLIP->setChecked(true);
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Are You Sure To Mail...."), QStringLiteral("Successfully Saved....")}));
    EXPECT_TRUE(QFileInfo::exists(paths::resolve(QStringLiteral("EMail/SSLIP_%1_E001_Jun-2024.pdf").arg(company().code()))));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);

    f.OMailSent->setChecked(true);
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    ASSERT_EQ(messages.entries().size(), 3u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Warning);
    EXPECT_EQ(messages.entries()[1].text, QStringLiteral("First Enter Account Setting"));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);
}

// "Mail" answered Yes makes the salary month the report date before anything else, also when no
// document is chosen; answered No it leaves the date alone. A failure of the button's own steps
// shows its description alone, in a box without icon.
TEST_P(MailFormsTest, TheMailButtonStoresTheSalaryMonthAsTheReportDate)
{
    const QDate month = mailContext().monthStart;
    const auto reportDate = [this] { return db::toDate(db().scalar(QStringLiteral("SELECT DOC_DATE FROM RCPNO"))); };
    db().execute(QStringLiteral("DELETE FROM RCPNO"));
    db().execute(QStringLiteral("INSERT INTO RCPNO (DOC_DATE, ACTIVE_COMPANY) VALUES (?, ?)"), {QDate(2020, 1, 1), QStringLiteral("x")});
    MAILF f;
    messages.clear();
    messages.answer(false);
    f.Command1_Click();
    EXPECT_EQ(reportDate(), QDate(2020, 1, 1));

    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(reportDate(), QDate(month.year(), month.month(), 1));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RCPNO")).toInt(), 1);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Saved...."));

    db().execute(QStringLiteral("ALTER TABLE RCPNO RENAME TO RCPNO_AWAY"));
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    db().execute(QStringLiteral("ALTER TABLE RCPNO_AWAY RENAME TO RCPNO"));
    ASSERT_EQ(messages.entries().size(), 2u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Plain);
    EXPECT_FALSE(messages.last().isEmpty());
    EXPECT_FALSE(messages.last().contains(QStringLiteral("Error Number"))) << messages.last().toStdString();
}

// A run that fails ends in the error box naming its own procedure; the closing words follow.
TEST_P(MailFormsTest, ARunThatFailsEndsInItsOwnErrorBoxThenTheClosingWords)
{
    MAILF f;
    f.OCOMPUTATION->setChecked(true);
    f.OSavePDF->setChecked(true);
    db().execute(QStringLiteral("ALTER TABLE WEB_COMPANY RENAME TO WEB_COMPANY_AWAY"));
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    db().execute(QStringLiteral("ALTER TABLE WEB_COMPANY_AWAY RENAME TO WEB_COMPANY"));
    ASSERT_EQ(messages.entries().size(), 3u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.entries()[1].text.contains(QStringLiteral("Module : MAILF \nProcedure : ComputationExport ")))
        << messages.entries()[1].text.toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Saved...."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_COMPUTE <> 0")).toInt(), 0);
}

TEST_P(MailFormsTest, AComputationSheetIsComputedMailedProtectedAndFlaggedAsSuch)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    // Without a taxable head nobody has a computation: no empty sheet goes out.
    mailing::RunRequest request;
    request.document = mailing::Document::ComputationSheet;
    request.output = mailing::Output::Mail;
    request.clock = quickPauseClock();
    request.pickedEmployees = {asha};
    const mailing::RunResult none = mailing::runDocumentMailing(mailContext(), request, mailing::computationPdfWriter(QStringLiteral("WS1")));
    EXPECT_EQ(none.sent, 0);
    ASSERT_EQ(none.failures.size(), 1u);
    EXPECT_EQ(none.failures[0].reason, QStringLiteral("No income-tax computation of the year for this employee."));
    EXPECT_EQ(sink.count(), 0);

    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1 WHERE E_D = 'E'"));
    request.output = mailing::Output::Mail;
    request.pickedEmployees = {asha};
    const mailing::RunResult r = mailing::runDocumentMailing(mailContext(), request, mailing::computationPdfWriter(QStringLiteral("WS1")));
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    ASSERT_EQ(r.sent, 1) << (r.failures.empty() ? std::string() : r.failures.front().reason.toStdString());
    ASSERT_EQ(sink.count(), 1);
    const QJsonObject msg = sink.message(1);
    EXPECT_EQ(msg.value(QStringLiteral("subject")).toString(), QStringLiteral("Computation sheet For The Month Of Jun-24"));
    QByteArray body, pdf;
    QString fileName;
    for (const QJsonValue& p : msg.value(QStringLiteral("parts")).toArray()) {
        const QByteArray data = QByteArray::fromBase64(p.toObject().value(QStringLiteral("data")).toString().toLatin1());
        if (p.toObject().value(QStringLiteral("is_attachment")).toBool()) {
            pdf = data;
            fileName = p.toObject().value(QStringLiteral("filename")).toString();
        } else {
            body = data;
        }
    }
    EXPECT_TRUE(QString::fromUtf8(body).startsWith(
        QStringLiteral("\r\nDear आशा राव\r\nPlease find  enclosed  your Computation sheet for the month of Jun-24.")))
        << body.toStdString();
    EXPECT_EQ(fileName, QStringLiteral("%1_E001_Jun-24_1.pdf").arg(company().code()));
    QTemporaryDir out;
    QFile f(out.filePath(QStringLiteral("c.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    EXPECT_EQ(pdfTextWith(f.fileName(), {}), QStringLiteral("<locked>"));
    EXPECT_EQ(pdfTextWith(f.fileName(), QStringLiteral("E00107031990")), QStringLiteral("<locked>"));
    const QString text = pdfTextWith(f.fileName(), QStringLiteral("ABCPR07031990"));
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Rao"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Ravi Kumar")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_COMPUTE FROM ATT WHERE EMP_ID = ?"), {asha}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_SLIP FROM ATT WHERE EMP_ID = ?"), {asha}).toInt(), 0);
}

TEST_P(MailFormsTest, TheMailWindowMailsTheSlipWithComputationAndForm16EachProtectedAndFlaggedAsSuch)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1 WHERE E_D = 'E'"));
    // The documents carry the company's printed name, as the tax window prints them.
    auto printed = std::make_shared<Session>();
    printed->payroll = mailContext();
    printed->printCompanyName = QStringLiteral("Printed Works Pvt Ltd");
    ui.sessions().publish(printed);
    MAILF f;
    f.pauseClock = quickPauseClock();
    EXPECT_EQ(f.OSALARY_SLIP_WITH_COMP->text(), QStringLiteral("Salary Slip With Computation"));
    EXPECT_EQ(f.OFORM16->text(), QStringLiteral("Form16"));
    f.OMailSent->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao','Meena Shah'"));
    // Both leave at the end of June, so June ends the year that Form 16 certifies.
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_CODE IN ('E001', 'E003')"), {QDate(2024, 6, 30)});
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});

    struct Case {
        QRadioButton* option;
        const char* subject;
        const char* announcement;
        const char* stem;
        const char* flag;
        QStringList contains; // in the opened attachment of the first employee
    };
    const Case cases[] = {
        {f.OSALARY_SLIP_WITH_COMP, "Computation With Salary Slip For The Month Of Jun-24",
         "Please find  enclosed  your salary slip for the month of Jun-24.", "COMP_", "MAILYN_COMP",
         {QStringLiteral("Computation Sheet For The Financial Year"), QStringLiteral("Salary slip for the month of June - 2024"),
          QStringLiteral("Asha Rao"), QStringLiteral("Printed Works Pvt Ltd")}},
        {f.OFORM16, "Form16 For The Month Of Jun-24", "Please find  enclosed  your Form No. 16 for the month of Jun-24.", "FORM16_",
         "MAILYN_FORM16",
         {QStringLiteral("FORM NO. 16"), QStringLiteral("ABCPR1234K"), QStringLiteral("Asha Rao"), QStringLiteral("Printed Works Pvt Ltd")}},
    };
    int mails = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        c.option->setChecked(true);
        messages.answer(true);
        f.Command1_Click();
        const QString said = messages.last();
        EXPECT_EQ(said, QStringLiteral("Successfully Mail...."));
        ASSERT_EQ(sink.count(), mails + 2);
        struct Person {
            const char *code, *greeting, *password, *weak, *name, *other;
            int id;
        } const people[] = {{"E001", "Dear आशा राव\r\n", "ABCPR07031990", "E00107031990", "Asha Rao", "Meena Shah", asha},
                            {"E003", "Dear \r\n", "ABCPS15081992", "E003", "Meena Shah", "Asha Rao", meena}};
        for (const Person& p : people) {
            SCOPED_TRACE(p.code);
            const Mailed m = mailed(sink.message(++mails));
            EXPECT_EQ(m.subject, QString::fromUtf8(c.subject));
            // An empty line before the body (the second after the headers).
            EXPECT_TRUE(m.body.startsWith(QStringLiteral("\r\n") + QString::fromUtf8(p.greeting) + QString::fromUtf8(c.announcement)))
                << m.body.toStdString();
            EXPECT_EQ(m.fileName, company().code() + QLatin1Char('_') + QString::fromUtf8(p.code) + QStringLiteral("_Jun-24_1.pdf"));
            EXPECT_EQ(pdfBytesText(m.pdf, {}), QStringLiteral("<locked>"));
            EXPECT_EQ(pdfBytesText(m.pdf, QStringLiteral("wrong")), QStringLiteral("<locked>"));
            // The code printed on the slip no longer opens it.
            EXPECT_EQ(pdfBytesText(m.pdf, QString::fromUtf8(p.weak)), QStringLiteral("<locked>"));
            const QString text = pdfBytesText(m.pdf, QString::fromUtf8(p.password));
            EXPECT_TRUE(text.contains(QString::fromUtf8(p.name))) << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromUtf8(p.other)));
            if (p.id == asha) {
                for (const QString& t : c.contains)
                    EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
            }
            EXPECT_EQ(flagOf(db(), QString::fromUtf8(c.flag), p.id), 1);
        }
        EXPECT_EQ(flagOf(db(), QString::fromUtf8(c.flag), ravi), 0);
    }
    // Each run set its own flag only.
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_SLIP"), asha), 0);
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_COMPUTE"), asha), 0);
}

TEST_P(MailFormsTest, ThePickerOffersTheMonthsEmployeesForSlipsAndThoseOfAnyMonthForTheYearsDocuments)
{
    employee({QStringLiteral("E010"), QStringLiteral("New Joiner"), pune, gradeA}); // no salary month yet
    // A salary month of another month only: offered for the year's documents, once each.
    const int may = employee({QStringLiteral("E011"), QStringLiteral("May Only"), pune, gradeA});
    month(may, QDate(2024, 5, 1));
    month(asha, QDate(2024, 5, 1));
    MAILF f;
    QStringList offered;
    const LookupDialogRunner previous = lookupDialogs().selectItems;
    lookupDialogs().selectItems = [&](const LookupRequest& r, const LookupAsker&) {
        offered.clear();
        for (const QSqlRecord& row : db().rows(r.condition.sql, r.condition.params))
            offered << row.value(0).toString();
        return LookupResult{QStringLiteral("'Asha Rao'"), {}};
    };
    // The names, in name order; Asha, with two salary months, once for the year's documents.
    const QStringList monthNames{QStringLiteral("Asha Rao"), QStringLiteral("John D'Souza"), QStringLiteral("Meena Shah"),
                                 QStringLiteral("Old Timer"), QStringLiteral("Ravi Kumar")};
    const QStringList yearNames{QStringLiteral("Asha Rao"),  QStringLiteral("John D'Souza"), QStringLiteral("May Only"),
                                QStringLiteral("Meena Shah"), QStringLiteral("Old Timer"),   QStringLiteral("Ravi Kumar")};
    struct Case {
        QRadioButton* option;
        QStringList offered;
    } const cases[] = {
        {f.OSALARY_SLIP, monthNames},
        {f.OSALARY_SLIP_WITH_COMP, monthNames},
        {f.OCOMPUTATION, yearNames},
        {f.OFORM16, yearNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option->text().toStdString());
        c.option->setChecked(true);
        f.CALL_EMP_NAME->setChecked(true);
        f.pickEmployees();
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(f.MEMP_ID->text(), QStringLiteral("'Asha Rao'"));
    }

    // The location picker offers each location of an employee once; picked locations narrow the
    // employees offered.
    f.CLOCATION->setChecked(true);
    f.pickLocations();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Mumbai"), QStringLiteral("Pune")}));
    f.MALL_LOCATION->setText(QStringLiteral("'Mumbai'"));
    f.OSALARY_SLIP->setChecked(true);
    f.pickEmployees();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("John D'Souza"), QStringLiteral("Meena Shah")}));
    f.OFORM16->setChecked(true);
    f.pickEmployees();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("John D'Souza"), QStringLiteral("Meena Shah")}));
    lookupDialogs().selectItems = previous;
}

TEST_P(MailFormsTest, AReportThatFailsSendsNothingAndLeavesTheEmployeeUnflagged)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1 WHERE E_D = 'E'"));
    // A Form 16 layout the report engine cannot read.
    QDir().mkpath(paths::resolve(QStringLiteral("REPORTS")));
    QFile broken(paths::resolve(QStringLiteral("REPORTS/FORM16.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not a layout");
    broken.close();

    mailing::RunRequest request;
    request.output = mailing::Output::Mail;
    request.pickedEmployees = {asha, meena};
    request.document = mailing::Document::Form16;
    request.clock = quickPauseClock();
    const mailing::RunResult r = mailing::runDocumentMailing(
        mailContext(), request, mailing::documentPdfWriter(request.document, {}, QStringLiteral("WS1"), {}));
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.failed, 2);
    ASSERT_EQ(r.failures.size(), 2u);
    EXPECT_EQ(r.failures[0].code, QStringLiteral("E001"));
    EXPECT_FALSE(r.failures[0].reason.isEmpty());
    EXPECT_EQ(sink.count(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_FORM16 <> 0")).toInt(), 0);

    // Without a taxable head nobody has a computation of the year: no slip with computation goes out.
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 0"));
    request.document = mailing::Document::SalarySlipWithComputation;
    const mailing::RunResult none = mailing::runDocumentMailing(
        mailContext(), request, mailing::documentPdfWriter(request.document, {}, QStringLiteral("WS1"), {}));
    EXPECT_EQ(none.sent, 0);
    ASSERT_EQ(none.failures.size(), 2u);
    EXPECT_EQ(none.failures[1].reason, QStringLiteral("No income-tax computation of the year for this employee."));
    EXPECT_EQ(sink.count(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_COMP <> 0")).toInt(), 0);
}

// A message recorder that lets the test look at the world the moment a message is shown.
class WatchedMessages : public MessageRecorder {
public:
    std::function<void(MessageSink::Kind, const QString&)> seen;
    void show(Kind kind, const QString& title, const QString& text) override
    {
        if (seen)
            seen(kind, text);
        MessageRecorder::show(kind, title, text);
    }
};

// The save run copies over plain FTP: the operator is warned before the first command reaches
// the server, not after the copies went.
TEST_P(MailFormsTest, TheSaveRunWarnsOfPlainFtpBeforeAnythingIsSent)
{
    FtpServerProcess server;
    ASSERT_GT(server.port, 0);
    publish(withFtpServer(mailContext(), server));
    WatchedMessages watch;
    int commandsWhenWarned = -1;
    watch.seen = [&](MessageSink::Kind, const QString& text) {
        if (text.contains(QStringLiteral("plain FTP")))
            commandsWhenWarned = int(server.commands().size());
    };
    MAILF f;
    f.OSALARY_SLIP->setChecked(true);
    f.OSavePDF->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao'"));
    watch.answer(true);
    f.Command1_Click();
    EXPECT_EQ(commandsWhenWarned, 0);
    EXPECT_EQ(watch.last(), QStringLiteral("Successfully Saved...."));
    EXPECT_FALSE(server.commands().isEmpty());
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_SLIP"), asha), 1);
    // The hourglass of the copy went with its first state.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Without a mail program on the desktop every hand-off fails: the run says so, names the reason
// once, and flags nobody.
TEST_P(MailFormsTest, HandOffsTheDesktopRefusesAreFailuresNamedOnce)
{
    XdgEmailStandIn xdg(3);
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    payroll::PayrollContext ctx = mailContext();
    ctx.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
    publish(ctx);
    MAILF f;
    f.OSALARY_SLIP->setChecked(true);
    f.OMailSent->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao','Meena Shah'"));
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(xdg.calls(2).size(), 2);
    ASSERT_EQ(messages.entries().size(), 3u) << messages.texts().join(QLatin1Char('|')).toStdString();
    const MessageRecorder::Entry& said = messages.entries()[1];
    EXPECT_EQ(said.kind, MessageSink::Kind::Critical);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
    EXPECT_EQ(said.text.count(QStringLiteral("No desktop mail program is set up on this computer")), 1) << said.text.toStdString();
    EXPECT_TRUE(said.text.contains(QStringLiteral("E001 Asha Rao")) && said.text.contains(QStringLiteral("E003 Meena Shah")))
        << said.text.toStdString();
    EXPECT_FALSE(said.text.contains(QStringLiteral("no method available")));
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_SLIP"), asha), 0);
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_SLIP"), meena), 0);
}

// The computation sheet through the desktop's mail program: a mail it does not take ends the run
// with the standard error box naming the run's procedure; the mail before it keeps its flag, the
// employee after it is not taken, and the closing words follow.
TEST_P(MailFormsTest, AComputationRunEndsAtAHandOffTheDesktopRefusesWithItsErrorBox)
{
    XdgEmailStandIn xdg(3, false, QStringLiteral("ravi@refused.example"));
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1 WHERE E_D = 'E'"));
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1992, 8, 15)), meena});
    payroll::PayrollContext ctx = mailContext();
    ctx.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
    publish(ctx);
    MAILF f;
    f.OCOMPUTATION->setChecked(true);
    f.OMailSent->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao','Ravi Kumar','Meena Shah'"));
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(xdg.calls(2).size(), 2);
    ASSERT_EQ(messages.entries().size(), 3u) << messages.texts().join(QLatin1Char('|')).toStdString();
    const MessageRecorder::Entry& ended = messages.entries()[1];
    EXPECT_EQ(ended.kind, MessageSink::Kind::Error);
    EXPECT_EQ(ended.title, QStringLiteral("Error Message"));
    EXPECT_EQ(ended.text,
              Messages::errorText(0, QStringLiteral("No desktop mail program is set up on this computer: the mail could not be handed over"),
                                  QStringLiteral("MAILF"), QStringLiteral("ComputationExport")));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_COMPUTE"), asha), 1);
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_COMPUTE"), ravi), 0);
    EXPECT_EQ(flagOf(db(), QStringLiteral("MAILYN_COMPUTE"), meena), 0);
}

// "Send PDF": the files of the program's PDF folder, each mailed to the employee whose PAN begins
// its name; the employees without a file and the files of nobody pass without a word, and the run
// ends with its closing words, also when nothing matched.
TEST_P(MailFormsTest, SendPdfMailsTheFilesOfThePdfFolderAndEndsWithItsClosingWords)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    QStringList written;
    for (const char* name : {"ABCPR1234K.pdf", "ZZZZZ0000Z.pdf"})
        written << form16Pdf(QLatin1String(name));
    MAILF f;
    messages.clear();
    f.cmdSEND_PDF_Click();
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.message(1).value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("asha@example.in")});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Files Mailed Successfully.")});
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);

    // Nothing for anyone: the closing words all the same.
    for (const QString& file : written)
        QFile::remove(file);
    messages.clear();
    f.cmdSEND_PDF_Click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Files Mailed Successfully.")});
    EXPECT_EQ(sink.count(), 1);

    // Without the company's mail account: nothing to mail is no refusal; a file to mail stops
    // the run at it.
    db().execute(QStringLiteral("DELETE FROM WEB_COMPANY"));
    messages.clear();
    f.cmdSEND_PDF_Click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Files Mailed Successfully.")});
    form16Pdf(QStringLiteral("ABCPR1234K.pdf"));
    messages.clear();
    f.cmdSEND_PDF_Click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("First Enter Account Setting")});
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Warning);
    EXPECT_EQ(sink.count(), 1);
    QFile::remove(written.first());
}

// "Send PDF" through the desktop's mail program: a hand-off that fails ends the run with the
// error's number and description in a box without icon, and no closing words.
TEST_P(MailFormsTest, SendPdfEndsAtADesktopMailProgramThatFails)
{
    XdgEmailStandIn xdg(3);
    payroll::PayrollContext ctx = mailContext();
    ctx.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("N"));
    publish(ctx);
    const QString file = form16Pdf(QStringLiteral("ABCPR1234K.pdf"));
    MAILF f;
    messages.clear();
    f.cmdSEND_PDF_Click();
    QFile::remove(file);
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
    EXPECT_GT(messages.last().size(), 2);
}

// "Send PDF" without the PDF folder: the run ends at once in a box without icon, the error number
// 0, a line break and the description, and no closing words.
TEST_P(MailFormsTest, SendPdfWithoutThePdfFolderEndsInAPlainBox)
{
    storeAccount(25);
    QDir(MAILF::form16Folder()).removeRecursively();
    MAILF f;
    messages.clear();
    f.cmdSEND_PDF_Click();
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.last(), QStringLiteral("0\nThe folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(MAILF::form16Folder())));
}

// "Send PDF": the bar counts every employee with a PAN and an address, one without a file too,
// and the frame keeps its caption; a failure of the run is told in a box without icon: the
// number, a line break and the description.
TEST_P(MailFormsTest, SendPdfCountsEveryEmployeeAndEndsAFailureInAPlainBox)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    const int readers = db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_ID > 0 AND PAN_NO <> '' AND EMAIL <> ''")).toInt();
    ASSERT_GT(readers, 1);
    const QString file = form16Pdf(QStringLiteral("ABCPR1234K.pdf"));
    MAILF f;
    const QString caption = f.Frame1->text();
    messages.clear();
    f.cmdSEND_PDF_Click();
    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(f.ProgressBar1->maximum(), readers);
    EXPECT_EQ(f.ProgressBar1->value(), readers);
    EXPECT_EQ(f.Frame1->text(), caption);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Files Mailed Successfully.")});

    db().execute(QStringLiteral("ALTER TABLE EMP RENAME TO EMP_AWAY"));
    messages.clear();
    f.cmdSEND_PDF_Click();
    db().execute(QStringLiteral("ALTER TABLE EMP_AWAY RENAME TO EMP"));
    QFile::remove(file);
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
    EXPECT_GT(messages.last().size(), 2);
    EXPECT_EQ(sink.count(), 1);
}

// "Save as PDF" (or "Send Mail") with every document of the month already out finds nobody:
// "Record Not Found in Transaction File...", as for a month with nobody to send to at all; the
// employees picked by name go again.
TEST_P(MailFormsTest, ARunWithNothingPendingSaysRecordNotFoundAndPickedOnesGoAgain)
{
    storeAccount(25);   // "Send Mail" asks for the account first
    db().execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 1, MAILYN_FORM16 = 1"));
    MAILF f;
    // With no option chosen the lists show the slip with computation's flags: all pending.
    EXPECT_EQ(f.DGPEND->model()->rowCount(), 5);
    struct Case {
        QRadioButton *document, *output;
    } const cases[] = {{f.OSALARY_SLIP, f.OSavePDF}, {f.OSALARY_SLIP, f.OMailSent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document->text().toStdString() + " / " + c.output->text().toStdString());
        c.document->setChecked(true);
        c.output->setChecked(true);
        messages.clear();
        messages.answer(true);
        f.Command1_Click();
        ASSERT_EQ(messages.entries().size(), 3u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Information);
        EXPECT_EQ(messages.entries()[1].text, QStringLiteral("Record Not Found in Transaction File..."));
        EXPECT_EQ(messages.last(), c.output == f.OMailSent ? QStringLiteral("Successfully Mail....") : QStringLiteral("Successfully Saved...."));
    }

    // Picked, they go again.
    f.OSALARY_SLIP->setChecked(true);
    f.OSavePDF->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao'"));
    messages.clear();
    f.Command1_Click();
    EXPECT_EQ(messages.texts().mid(1), QStringList{QStringLiteral("Successfully Saved....")});

    // A month without a salary month for anyone has nothing that was sent either.
    payroll::PayrollContext july = mailContext();
    july.monthStart = QDate(2024, 7, 1);
    july.monthEnd = QDate(2024, 7, 31);
    publish(july);
    f.MEMP_ID->clear();
    messages.clear();
    f.Command1_Click();
    EXPECT_EQ(messages.texts().mid(1),
              (QStringList{QStringLiteral("Record Not Found in Transaction File..."), QStringLiteral("Successfully Saved....")}));
}

// A document that could not be made is told with its reason and the stop icon before the closing
// words; a run without a failure says the closing words alone.
TEST_P(MailFormsTest, AFailedDocumentIsToldWithItsReasonBeforeTheClosingWords)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    MAILF f;
    f.OSALARY_SLIP->setChecked(true);
    // E003 has no date of birth: no open password can be made for her document.
    struct Case {
        QRadioButton* output;
        const char* picked;
        const char* done;
        bool failure;
    } const cases[] = {
        {f.OSavePDF, "'Asha Rao','Meena Shah'", "Successfully Saved....", true},
        {f.OSavePDF, "'Asha Rao'", "Successfully Saved....", false},
        {f.OMailSent, "'Asha Rao','Meena Shah'", "Successfully Mail....", true},
        {f.OMailSent, "'Asha Rao'", "Successfully Mail....", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.done) + " " + c.picked);
        c.output->setChecked(true);
        f.MEMP_ID->setText(QString::fromUtf8(c.picked));
        messages.clear();
        messages.answer(true);
        f.Command1_Click();
        ASSERT_EQ(messages.entries().size(), c.failure ? 3u : 2u) << messages.texts().join(QLatin1Char('|')).toStdString();
        if (c.failure) {
            EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Critical);
            EXPECT_EQ(messages.entries()[1].text,
                      QStringLiteral("E003 Meena Shah : No open password can be made: the employee's PAN or date of birth is missing"));
        }
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
        EXPECT_EQ(messages.last(), QString::fromUtf8(c.done));
    }
    EXPECT_EQ(sink.count(), 2);
}

// The mail goes through the server of the setting "SMTP Server Name": whatever the account's own
// server box holds, it is not read. A setting that is no server name fails each mail with the
// sender's own text.
TEST_P(MailFormsTest, MailGoesThroughTheSettingsServerNotTheAccounts)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    db().execute(QStringLiteral("UPDATE WEB_COMPANY SET SMTP = '127.0.0.1:2541'"));
    MAILF f;
    f.OSALARY_SLIP->setChecked(true);
    f.OMailSent->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'Asha Rao'"));
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));

    payroll::PayrollContext ctx = mailContext();
    ctx.settings.setText(Setting::SMTPServerName, QStringLiteral("127.0.0.1:2541"));
    publish(ctx);
    db().execute(QStringLiteral("UPDATE WEB_COMPANY SET SMTP = '127.0.0.1'"));
    messages.clear();
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 1);
    // The question, the mail's failure and the closing words.
    ASSERT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(messages.texts().front(), QStringLiteral("Are You Sure To Mail...."));
    EXPECT_EQ(messages.texts()[1], QStringLiteral("Invalid or Missing SMTP Host Name"));
    EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Critical);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Mail...."));
}

ZORV_INSTANTIATE_BACKENDS(MailFormsTest);
