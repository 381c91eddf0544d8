#include "tests/mail/mailfixture.h"
#include "core/messages.h"
#include "mail/forms/documentwriters.h"
#include "mail/forms/mailforms.h"
#include "platform/crypto/secretbox.h"
#include "security/userrights.h"
#include "tests/support/scriptedui.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

using namespace zorv;
using namespace zorv::test;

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
    ScriptedUiServices ui;
    MessageRecorder messages;
};

TEST_P(MailFormsTest, TheAccountDialogNeverShowsThePasswordAndKeepsItWhenLeftBlank)
{
    frmOptions f;
    f.Form_Load_Event();
    EXPECT_TRUE(f.CSSLYN->isChecked());
    EXPECT_EQ(f.MSMTP_PORT->text(), QStringLiteral("587"));
    EXPECT_TRUE(f.CPDF_PASSWORD->currentText().contains(QStringLiteral("weak")));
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

TEST_P(MailFormsTest, TheMailWindowMailsThePickedSlipsReportsCountsAndSetsAFlagBack)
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

    f.OMailSent->setChecked(true);
    f.MEMP_ID->setText(QStringLiteral("'E001','E002'"));
    messages.answer(false);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 0);

    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(sink.count(), 1);
    const QString said = messages.last();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Successfully Mail....\nSent : 1    Failed : 1"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("E002 Ravi Kumar : "))) << said.toStdString();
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
    f.MEMP_ID->setText(QStringLiteral("'E003'"));
    messages.answer(true);
    f.Command1_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not Found in Transaction File..."));
    EXPECT_EQ(sink.count(), 1);
}

TEST_P(MailFormsTest, TheMailWindowRefusesToRunWithoutAnOutputChosen)
{
    MAILF f;
    ASSERT_FALSE(f.OMailSent->isChecked());
    ASSERT_FALSE(f.OSavePDF->isChecked());
    messages.clear();
    f.Command1_Click();  // a question would be answered yes
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.last(), QStringLiteral("Please Select Send Mail or Save as PDF...."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_SLIP <> 0")).toInt(), 0);

    // Either output lets the run go on to its question.
    for (QRadioButton* output : {f.OSavePDF, f.OMailSent}) {
        output->setChecked(true);
        messages.clear();
        messages.answer(false);
        f.Command1_Click();
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Question);
        EXPECT_EQ(messages.last(), QStringLiteral("Are You Sure To Mail...."));
    }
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
        QStringLiteral("Dear आशा राव\r\nPlease find  enclosed  your Computation sheet for the month of Jun-24.")))
        << body.toStdString();
    EXPECT_EQ(fileName, QStringLiteral("COMPUTE_%1_E001_Jun-2024.pdf").arg(company().code()));
    QTemporaryDir out;
    QFile f(out.filePath(QStringLiteral("c.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    EXPECT_EQ(pdfTextWith(f.fileName(), {}), QStringLiteral("<locked>"));
    const QString text = pdfTextWith(f.fileName(), QStringLiteral("E00107031990"));
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Rao"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Ravi Kumar")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_COMPUTE FROM ATT WHERE EMP_ID = ?"), {asha}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAILYN_SLIP FROM ATT WHERE EMP_ID = ?"), {asha}).toInt(), 0);
}

ZORV_INSTANTIATE_BACKENDS(MailFormsTest);
