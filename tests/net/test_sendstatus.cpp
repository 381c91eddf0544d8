#include "net/sendstatus.h"
#include "tests/platform/mail/smtpsink.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>


using namespace zorv;
using namespace zorv::net;

namespace {

mail::SmtpAccount plainAccount(int port)
{
    mail::SmtpAccount a;
    a.server = QStringLiteral("127.0.0.1");
    a.port = port;
    a.security = mail::Security::None; // the loopback sink speaks plain SMTP
    return a;
}

mail::MailMessage letter(const QString& to)
{
    mail::MailMessage m;
    m.from = QStringLiteral("hr@zorv.in");
    m.to = to;
    m.subject = QStringLiteral("Salary Slip");
    m.body = QStringLiteral("Dear Ravi,\nplease find your slip.");
    return m;
}

} // namespace

TEST(SendStatus, ASuccessfulSendListsEveryStepAndHides)
{
    test::SmtpSink sink;
    ASSERT_GT(sink.port, 0);
    SendStatusModel model;
    QList<bool> shown;
    QStringList failed;
    QObject::connect(&model, &SendStatusModel::shownChanged, [&](bool s) { shown << s; });
    QObject::connect(&model, &SendStatusModel::failed, [&](const QString& t) { failed << t; });
    const mail::SendResult r = model.send(plainAccount(sink.port), letter(QStringLiteral("ravi@example.in")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(model.currentStatus(), QStringLiteral("Closing Connection..."));
    EXPECT_EQ(model.lines().first(), QStringLiteral("Connecting to SMTP Server (127.0.0.1)..."));
    EXPECT_TRUE(model.lines().contains(QStringLiteral("100")));
    EXPECT_EQ(model.lines().mid(model.lines().size() - 2),
              (QStringList{QStringLiteral("Transmission Complete..."), QStringLiteral("Closing Connection...")}));
    EXPECT_EQ(model.rowCount(), model.lines().size());
    EXPECT_EQ(model.data(model.index(model.rowCount() - 1)).toString(), QStringLiteral("Closing Connection..."));
    EXPECT_FALSE(model.isShown());
    EXPECT_EQ(shown, (QList<bool>{true, false}));
    EXPECT_TRUE(failed.isEmpty());

    // The list is kept for the next send.
    const qsizetype before = model.lines().size();
    ASSERT_TRUE(model.send(plainAccount(sink.port), letter(QStringLiteral("ravi@example.in"))).ok);
    EXPECT_GT(model.lines().size(), before);
    EXPECT_EQ(model.lines().at(before), QStringLiteral("Connecting to SMTP Server (127.0.0.1)..."));

    // Each attached file is told as the message reaches it, after "Sending Message...".
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip.pdf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(30000, 'x'));
    }
    mail::MailMessage withFile = letter(QStringLiteral("ravi@example.in"));
    withFile.attachments = {path};
    const qsizetype start = model.lines().size();
    ASSERT_TRUE(model.send(plainAccount(sink.port), withFile).ok);
    const QStringList lines = model.lines().mid(start);
    const qsizetype message = lines.indexOf(QStringLiteral("Sending Message..."));
    const qsizetype file = lines.indexOf(QStringLiteral("Sending Attachment, slip.pdf..."));
    ASSERT_GE(message, 0);
    EXPECT_GT(file, message);
    EXPECT_LT(file, lines.indexOf(QStringLiteral("Transmission Complete...")));
}

TEST(SendStatus, ARefusedRecipientIsExplainedAndNothingIsSent)
{
    test::SmtpSink sink({QStringLiteral("--reject"), QStringLiteral("gone@example.in")});
    ASSERT_GT(sink.port, 0);
    SendStatusModel model;
    QStringList failed;
    QObject::connect(&model, &SendStatusModel::failed, [&](const QString& t) { failed << t; });
    const mail::SendResult r = model.send(plainAccount(sink.port), letter(QStringLiteral("gone@example.in")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(sink.count(), 0);
    ASSERT_EQ(failed.size(), 1);
    const QString text = failed.at(0);
    EXPECT_EQ(text, QStringLiteral("Your attempt to send mail failed for the following reason(s): \r\n") + r.error + QStringLiteral("\r\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("550")));
    EXPECT_FALSE(model.lines().contains(QStringLiteral("Transmission Complete...")));
    EXPECT_FALSE(model.lines().contains(QStringLiteral("100")));
    EXPECT_FALSE(model.isShown());
}

TEST(SendStatus, EachReasonOfAFailureOnItsOwnLine)
{
    EXPECT_EQ(SendStatusModel::failureText(QStringLiteral("Invalid Remote Port\r\nThe file you tried to attach does not exist\r\n")),
              QStringLiteral("Your attempt to send mail failed for the following reason(s): \r\n"
                             "Invalid Remote Port\r\nThe file you tried to attach does not exist\r\n"));
    EXPECT_EQ(SendStatusModel::failureText(QStringLiteral("one")),
              QStringLiteral("Your attempt to send mail failed for the following reason(s): \r\none\r\n"));
}

TEST(SendStatus, ARefusedLogInEndsWithItsStatusAlone)
{
    test::SmtpSink sink({QStringLiteral("--user"), QStringLiteral("hr@zorv.in"), QStringLiteral("--password"), QStringLiteral("Right-Pa55")});
    ASSERT_GT(sink.port, 0);
    SendStatusModel model;
    QList<bool> shown;
    QStringList failed;
    QObject::connect(&model, &SendStatusModel::shownChanged, [&](bool s) { shown << s; });
    QObject::connect(&model, &SendStatusModel::failed, [&](const QString& t) { failed << t; });
    mail::SmtpAccount wrong = plainAccount(sink.port);
    wrong.user = QStringLiteral("hr@zorv.in");
    wrong.password = QStringLiteral("wrong-Pa55");
    const mail::SendResult r = model.send(wrong, letter(QStringLiteral("ravi@example.in")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(sink.count(), 0);
    EXPECT_TRUE(model.lines().contains(QStringLiteral("Host Login Failed!")));
    // Neither a failure nor an end: no box, and the window stays up.
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(model.isShown());
    EXPECT_EQ(shown, (QList<bool>{true}));
}
