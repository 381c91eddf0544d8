/*
 * Sends mail through sendMail to servers on the loopback interface and checks both sides of each
 * exchange: the SendResult the caller gets and what the server recorded. A test starts its server
 * and asserts that the port is above 0, because later checks mean nothing without a listening
 * server. It then adapts a base account, fills a MailMessage and sends, in some cases with an
 * observer that collects status texts and percentages or asks for a stop. The sink hands back
 * accepted messages as JSON, numbered from 1, and its count shows whether a failed send still
 * delivered something. The lookup for mail exchangers is set outside the account and outlives a
 * single send, so the test that sets it also clears it.
 */
#include "platform/mail/smtpmailer.h"
#include "tests/platform/mail/silentlistener.h"
#include "tests/platform/mail/smtpsink.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zorv;
using namespace zorv::mail;
using zorv::test::SmtpSink;
using zorv::test::SilentListener;

namespace {

// The same pair goes to the sink as its expected log-in and into the account, so the two sides
// agree unless a test changes one. The user also serves as the sender address in many tests.
const QString kUser = QStringLiteral("payroll@zorv.in");
const QString kPassword = QStringLiteral("s3cr3t-Pa55");

// Base account that tests copy and then change field by field. Time-outs and retries keep the
// defaults of SmtpAccount, so a test that depends on timing has to set its own. The user is filled
// in even for a sink started without a log-in; tests that want the log-in step left out clear it.
SmtpAccount account(int port)
{
    SmtpAccount a;
    a.server = QStringLiteral("127.0.0.1");
    a.port = port;
    a.security = Security::None; // the loopback sink speaks plain SMTP
    a.user = kUser;
    a.password = kPassword;
    return a;
}

// Starts the loopback server of smtp_stall.py with `arguments`; its port, or 0.
int startStallServer(QProcess& server, const QStringList& arguments)
{
    // Standard output stays readable here because the port arrives on it, while the script's
    // errors go straight to the test's own error output.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The path is joined from adjacent literals at compile time, so ZORV_SOURCE_DIR has to be
    // defined as a quoted string.
    server.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/mail/smtp_stall.py")} + arguments);
    // The 1000 ms is one polling step, not a limit on the start as a whole: after an empty step
    // the loop goes on as long as the process runs. It ends once a complete line can be read, or
    // when the process failed to start or has exited.
    while (!server.canReadLine() && (server.waitForReadyRead(1000) || server.state() == QProcess::Running)) {
    }
    // A process that ended without printing leaves an empty line, which converts to 0; callers
    // assert on that value.
    return server.readLine().trimmed().toInt();
}

// Takes the name from each [name, value] pair, in lower case because header names ignore case.
// Repeated headers stay in the list, so counting a name reveals one that was written twice.
QStringList headerNames(const QJsonObject& msg)
{
    QStringList names;
    for (const QJsonValue& h : msg.value(QStringLiteral("headers")).toArray())
        names << h.toArray().at(0).toString().toLower();
    return names;
}

// The sink's JSON carries part contents in base64, which lets arbitrary bytes be compared exactly,
// line ends and zero bytes included.
QByteArray partData(const QJsonObject& part)
{
    return QByteArray::fromBase64(part.value(QStringLiteral("data")).toString().toLatin1());
}

// Repeatable binary data: the first 256 bytes run through the values 0 to 255, so zero, CR, LF and
// the dot are certain to occur, and the rest come from a fixed-seed generator. A failure therefore
// shows up the same way on the next run.
QByteArray sampleBytes(int size)
{
    QByteArray b(size, '\0');
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        // Unsigned 32-bit arithmetic wraps around by definition, so the sequence is the same on
        // every platform. The state also advances during the first 256 bytes, although its output
        // is used only from index 256 on.
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after short
        // periods.
        b[i] = static_cast<char>(i < 256 ? i : (x >> 16) & 0xff);
    }
    return b;
}

// The file is closed, and with that flushed, when f goes out of scope on return, so the mailer
// reads complete contents. The path is returned whether or not the file could be opened.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

// Port 0 makes the system choose a free port. The listener closes as the function returns, so the
// number is one where nothing of this test listens, which is what the refused-connection cases
// need.
int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

// Follows one message with a log-in and a binary attachment through to the sink: envelope,
// headers, text part and file part. The first checks are assertions because the later ones read
// message 1 and its two parts.
TEST(Smtp, SendsBodyAndAttachmentAfterLogIn)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    QTemporaryDir files;
    // 70001 is 3 × 23333 + 2, so a base64 encoding spans many lines and ends in a padded group,
    // where a mistake in the last bytes would show.
    const QByteArray pdfBytes = sampleBytes(70001);
    const QString pdf = writeFile(files, QStringLiteral("SSLIP_AB12_7_Apr-20_1.pdf"), pdfBytes);

    MailMessage m;
    m.to = QStringLiteral("ravi@example.in");
    m.from = kUser;
    m.subject = QStringLiteral("Salary Slip For The Month Of Apr-20");
    m.body = QStringLiteral("Dear Ravi,\r\nPlease find your salary slip attached.\r\n\r\nRegards");
    m.attachments = {pdf};
    const SendResult r = sendMail(account(sink.port), m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.error.isEmpty());

    ASSERT_EQ(sink.count(), 1);
    const QJsonObject got = sink.message(1);
    EXPECT_EQ(got.value(QStringLiteral("login")).toString(), kUser);
    EXPECT_EQ(got.value(QStringLiteral("mail_from")).toString(), kUser);
    EXPECT_EQ(got.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("ravi@example.in")});
    EXPECT_EQ(got.value(QStringLiteral("subject")).toString(), m.subject);
    EXPECT_TRUE(got.value(QStringLiteral("defects")).toArray().isEmpty());
    // Presence alone is not enough: a header written twice would still be found, so each of these
    // must count exactly 1.
    const QStringList names = headerNames(got);
    EXPECT_EQ(names.count(QStringLiteral("date")), 1);
    EXPECT_EQ(names.count(QStringLiteral("message-id")), 1);
    EXPECT_EQ(names.count(QStringLiteral("from")), 1);
    EXPECT_EQ(names.count(QStringLiteral("to")), 1);

    const QJsonArray parts = got.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 2);
    const QJsonObject text = parts.at(0).toObject();
    EXPECT_EQ(text.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/plain"));
    // An empty line before the body (the second after the headers) and two after it.
    EXPECT_EQ(partData(text), "\r\n" + m.body.toUtf8() + "\r\n\r\n");
    const QJsonObject file = parts.at(1).toObject();
    EXPECT_TRUE(file.value(QStringLiteral("is_attachment")).toBool());
    EXPECT_EQ(file.value(QStringLiteral("content_type")).toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(file.value(QStringLiteral("filename")).toString(), QStringLiteral("SSLIP_AB12_7_Apr-20_1.pdf"));
    // Comparing the decoded bytes with the originals catches losses that a matching name and
    // content type would hide.
    EXPECT_EQ(partData(file), pdfBytes);
}

// Covers what must be encoded or folded: a file name with Devanagari letters and quotation marks,
// and a subject too long for one encoded word. The line-length check at the end splits at the line
// feed, so the carriage return still counts and the bound of 78 leaves 77 characters of text.
TEST(Smtp, SeveralRecipientsHtmlBodyAndNonAsciiNames)
{
    SmtpSink sink;
    ASSERT_GT(sink.port, 0);
    QTemporaryDir files;
    const QString a = writeFile(files, QStringLiteral("वेतन \"पर्ची\".pdf"), "%PDF-1.4 one");
    const QString b = writeFile(files, QStringLiteral("notes.txt"), "two\r\n");

    MailMessage m;
    // One string with a semicolon has to become two separate envelope recipients, which is checked
    // below against what the server was told.
    m.to = QStringLiteral("a@example.in; b@example.in");
    m.from = QStringLiteral("hr@zorv.in");
    m.subject = QStringLiteral("Form16 For The Month Of Mar-21 – ₹ वेतन पर्ची, a long subject that needs more than one encoded word");
    m.body = QStringLiteral("<p>Line one</p>\r\n<p>Line two é</p>");
    m.html = true;
    m.attachments = {a, b};
    SmtpAccount acc = account(sink.port);
    acc.user.clear(); // a server without log-in
    const SendResult r = sendMail(acc, m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    ASSERT_EQ(sink.count(), 1);
    const QJsonObject got = sink.message(1);
    // The extra parentheses around the expected array keep the comma inside its braces from
    // splitting the macro's arguments.
    EXPECT_EQ(got.value(QStringLiteral("rcpt_tos")).toArray(),
              (QJsonArray{QStringLiteral("a@example.in"), QStringLiteral("b@example.in")}));
    EXPECT_EQ(got.value(QStringLiteral("subject")).toString(), m.subject);
    EXPECT_TRUE(got.value(QStringLiteral("defects")).toArray().isEmpty());
    const QJsonArray parts = got.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(0).toObject().value(QStringLiteral("content_type")).toString(), QStringLiteral("text/html"));
    EXPECT_EQ(partData(parts.at(0).toObject()), "\r\n" + m.body.toUtf8() + "\r\n\r\n");
    EXPECT_EQ(parts.at(1).toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("वेतन \"पर्ची\".pdf"));
    EXPECT_EQ(partData(parts.at(1).toObject()), QByteArray("%PDF-1.4 one"));
    EXPECT_EQ(parts.at(2).toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("notes.txt"));
    // The text file ends in CR LF, and both bytes must survive as part of the file instead of
    // merging with the line break before the next boundary.
    EXPECT_EQ(partData(parts.at(2).toObject()), QByteArray("two\r\n"));
    // Every line of the message stays within the limits of SMTP.
    for (const QByteArray& line : sink.raw(1).split('\n'))
        EXPECT_LE(line.size(), 78) << line.toStdString();
}

// Text from a field must not be able to start a header of its own. The subject is cleaned and
// sent, while a recipient with a line break makes the whole send fail.
TEST(Smtp, LineBreaksInTheSubjectAddNoHeader)
{
    SmtpSink sink;
    ASSERT_GT(sink.port, 0);
    MailMessage m;
    m.to = QStringLiteral("a@example.in");
    m.from = QStringLiteral("hr@zorv.in");
    m.subject = QStringLiteral("Slip\r\nBcc: victim@else.in\r\n\r\nforged body");
    SmtpAccount acc = account(sink.port);
    acc.user.clear();
    ASSERT_TRUE(sendMail(acc, m).ok);
    const QJsonObject got = sink.message(1);
    EXPECT_FALSE(headerNames(got).contains(QStringLiteral("bcc")));
    // Each run of line breaks arrives as a single space: the two characters after "Slip" and the
    // four before "forged body" both shrink to one.
    EXPECT_EQ(got.value(QStringLiteral("subject")).toString(), QStringLiteral("Slip Bcc: victim@else.in forged body"));
    EXPECT_EQ(got.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("a@example.in")});

    // A line break in the recipient is refused before anything is sent.
    m.to = QStringLiteral("a@example.in\r\nBcc: victim@else.in");
    const SendResult r = sendMail(acc, m);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Missing or Invalid Recipient E-mail Address"));
    // The count is still the 1 of the first send, so the refused recipient delivered nothing.
    EXPECT_EQ(sink.count(), 1);
}

// Runs one table of failures against a sink that wants a log-in and rejects one address. Each case
// must fail with a text for the user, contain the expected pieces and leave out the passwords.
TEST(Smtp, FailuresCarryTheServersOwnText)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                   QStringLiteral("gone@example.in")});
    ASSERT_GT(sink.port, 0);
    QTemporaryDir files;
    // Only the path is formed; no file is created there, so the attachment case fails on the file
    // and not on the server.
    const QString missing = files.filePath(QStringLiteral("missing.pdf"));

    struct Case {
        const char* name;
        SmtpAccount account;
        QString to;
        QStringList attachments;
        QStringList expected; // pieces of the error text
    };
    SmtpAccount wrongPassword = account(sink.port);
    wrongPassword.password = QStringLiteral("not-the-password");
    SmtpAccount closedPort = account(freePort());
    // This sink is started without TLS options, so an account that insists on STARTTLS has to stop
    // instead of carrying on in plain text.
    SmtpAccount startTls = account(sink.port);
    startTls.security = Security::StartTls;
    SmtpAccount tlsFirst = account(sink.port);
    tlsFirst.security = Security::Ssl;
    // Here the client starts a TLS handshake with a server that speaks plain SMTP. The shorter
    // time-out limits how long the case can wait if the handshake gets no usable answer.
    tlsFirst.timeoutSeconds = 5;
    // An empty list of expected pieces, as in the case of TLS to a plain server, leaves just the
    // general checks: the send failed and the text is not blank.
    const Case cases[] = {
        {"recipient refused", account(sink.port), QStringLiteral("gone@example.in"), {},
         {QStringLiteral("550"), QStringLiteral("Recipient address rejected: User unknown")}},
        {"log-in refused", wrongPassword, QStringLiteral("a@example.in"), {},
         {QStringLiteral("535"), QStringLiteral("Authentication credentials invalid")}},
        {"nothing listening", closedPort, QStringLiteral("a@example.in"), {}, {QStringLiteral("connect")}},
        {"STARTTLS not offered", startTls, QStringLiteral("a@example.in"), {}, {QStringLiteral("STARTTLS")}},
        {"TLS to a plain server", tlsFirst, QStringLiteral("a@example.in"), {}, {}},
        {"attachment missing", account(sink.port), QStringLiteral("a@example.in"), {missing},
         {QStringLiteral("The file you tried to attach does not exist")}},
    };
    // Expectations and not assertions are used in the loop, so one failing case does not hide the
    // others; the case name in each message tells them apart.
    for (const Case& c : cases) {
        MailMessage m;
        m.to = c.to;
        m.from = kUser;
        m.subject = QStringLiteral("s");
        m.body = QStringLiteral("b");
        m.attachments = c.attachments;
        const SendResult r = sendMail(c.account, m);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        for (const QString& piece : c.expected)
            EXPECT_TRUE(r.error.contains(piece, Qt::CaseInsensitive)) << c.name << ": " << r.error.toStdString();
        // Two searches are needed because the refused log-in uses a password of its own: the first
        // covers the shared one, the second the one this account really sent.
        EXPECT_FALSE(r.error.contains(kPassword)) << c.name;
        EXPECT_FALSE(r.error.contains(c.account.password)) << c.name;
    }
    // One sink serves the whole table, so a count of 0 says that none of its cases got a message
    // delivered.
    EXPECT_EQ(sink.count(), 0);

    // Nothing listening: the socket's own text, as it reports a refused connection.
    MailMessage m;
    m.to = QStringLiteral("a@example.in");
    m.from = kUser;
    m.subject = QStringLiteral("s");
    EXPECT_EQ(sendMail(closedPort, m).error, QStringLiteral("Connection refused."));
}

// Catches output at the level of file descriptors while one good and one refused log-in run, then
// looks for the credentials in it. The checks wait until both descriptors are restored, since a
// failure reported earlier would be printed into the capture file.
TEST(Smtp, NothingOfTheLogInReachesTheProcessOutput)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("stderr.txt"));

    MailMessage m;
    m.to = QStringLiteral("a@example.in");
    m.from = kUser;
    m.subject = QStringLiteral("s");
    SmtpAccount wrong = account(sink.port);
    wrong.password = QStringLiteral("wrong-Pa55");

    // Text still buffered from earlier would otherwise be written after the switch and land in the
    // capture as if the mailer had printed it.
    fflush(stderr);
    fflush(stdout);
    // Copies of the two descriptors keep the real outputs open; without them there would be
    // nothing to switch back to.
    const int savedErr = dup(2);
    const int savedOut = dup(1);
    FILE* f = fopen(capture.toLocal8Bit().constData(), "w");
    ASSERT_NE(f, nullptr);
    // Replacing descriptors 2 and 1 themselves also catches code that writes to them directly,
    // past the C and C++ streams.
    dup2(fileno(f), 2);
    dup2(fileno(f), 1);
    const SendResult good = sendMail(account(sink.port), m);
    const SendResult bad = sendMail(wrong, m);
    // Flushing has to come before the switch back, or output buffered during the sends would go to
    // the real streams and escape the check.
    fflush(stderr);
    fflush(stdout);
    dup2(savedErr, 2);
    dup2(savedOut, 1);
    // The copies have served their purpose once the originals are restored; left open, they would
    // stay with the process for the remaining tests.
    close(savedErr);
    close(savedOut);
    fclose(f);

    EXPECT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_FALSE(bad.ok);
    QFile out(capture);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray printed = out.readAll();
    EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();
    for (const QString& secret : {kPassword, wrong.password}) {
        // Builds the AUTH PLAIN message: an empty identity, a zero byte, the user, a zero byte,
        // the password. The explicit length of 1 matters, because a plain C string would end at
        // the zero byte and contribute nothing.
        const QByteArray plain = QByteArray("\0", 1) + kUser.toUtf8() + QByteArray("\0", 1) + secret.toUtf8();
        EXPECT_FALSE(printed.contains(secret.toUtf8()));
        EXPECT_FALSE(printed.contains(plain.toBase64())); // AUTH PLAIN as it goes on the wire
        EXPECT_FALSE(bad.error.contains(secret));
    }
}

TEST(Smtp, ServerThatNeverAnswersTimesOut)
{
    // A socket that listens but never accepts: the connection opens, no greeting ever comes.
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    SmtpAccount acc = account(silent.port);
    acc.timeoutSeconds = 1;
    MailMessage m;
    m.to = QStringLiteral("a@example.in");
    m.from = kUser;
    QElapsedTimer t;
    t.start();
    const SendResult r = sendMail(acc, m);
    const qint64 ms = t.elapsed();
    EXPECT_FALSE(r.ok);
    // The exact wording is compared, so a silent server is reported as a time-out and not as a
    // refused or broken connection.
    EXPECT_EQ(r.error, QStringLiteral("Timeout occurred: The SMTP Host did not respond to the request"));
    // It gave up on its own time-out, well before the default of 30 s.
    EXPECT_LT(ms, 15000);
}

// A stop asked for while the server stays silent ends the send within two seconds, long before
// its attempts of 30 seconds would; the result says it was stopped.
TEST(Smtp, AStopEndsTheSendWithASilentServerAtOnce)
{
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    SmtpAccount acc = account(silent.port);
    // Together with the retries, waits of 30 s would go far beyond the limit checked below, so a
    // quick return can only come from the stop.
    acc.timeoutSeconds = 30;
    acc.connectRetry = 4;
    MailMessage m;
    m.to = QStringLiteral("a@example.in");
    m.from = kUser;
    QElapsedTimer t;
    t.start();
    SendObserver observer;
    // The callback turns true once 1000 ms have passed and stays true. With two seconds allowed
    // for noticing it, that makes the limit of 3000 ms below. The timer is captured by reference
    // and must outlive the send.
    observer.stop = [&t] { return t.elapsed() >= 1000; };
    const SendResult r = sendMail(acc, m, observer);
    const qint64 ms = t.elapsed();
    EXPECT_FALSE(r.ok);
    // The flag lets a caller tell a requested stop from a failure without comparing error texts.
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.error, QStringLiteral("Stopped at your request before the server accepted the message"));
    EXPECT_LT(ms, 3000);
}

// Sends a short slip through the stall server and ends the server; the result with the time the
// send took.
static std::pair<SendResult, qint64> timedSlip(const SmtpAccount& acc, QProcess& server)
{
    MailMessage m;
    m.to = QStringLiteral("a@example.in");
    m.from = kUser;
    m.subject = QStringLiteral("Slip");
    m.body = QStringLiteral("Body");
    QElapsedTimer t;
    t.start();
    SendResult r = sendMail(acc, m);
    // The time is taken before the server is shut down, so ending the process does not count
    // towards the send.
    const qint64 ms = t.elapsed();
    server.kill();
    // Waiting after the kill lets the process finish before the caller's QProcess is destroyed,
    // which would otherwise happen while it still runs.
    server.waitForFinished(5000);
    return {r, ms};
}

TEST(Smtp, AServerSilentAfterTheMessageIsGivenUpOnTheAccountsTimeOut)
{
    // The server takes the whole message and never answers its final dot: the reply time-out
    // bounds that wait too.
    QProcess server;
    const int port = startStallServer(server, {});
    ASSERT_GT(port, 0);

    SmtpAccount acc = account(port);
    // One wait of 3 s lies between the bounds of 2500 and 5500 ms below; a second wait of the same
    // length would bring the total to 6000 ms and fail.
    acc.timeoutSeconds = 3;
    const auto [r, ms] = timedSlip(acc, server);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Timeout occurred: The SMTP Host did not respond to the request"));
    // Given up at its own 3 s for the final dot's reply: not again for the reply to the closing
    // QUIT, which doubles the wait.
    EXPECT_GE(ms, 2500);
    EXPECT_LT(ms, 5500) << ms;
}

TEST(Smtp, AServerThatAnswersEveryCommandLateWithinTheReplyTimeOutIsWaitedFor)
{
    // Each reply comes a second late; the reply time-out of 3 s bounds each wait, not the whole
    // exchange, which takes longer than 3 s.
    QProcess server;
    const int port = startStallServer(server, {QStringLiteral("--late"), QStringLiteral("1.0")});
    ASSERT_GT(port, 0);

    SmtpAccount acc = account(port);
    acc.security = Security::None;
    // Without a user the log-in step drops out, which leaves the plain exchange of commands and
    // replies to be timed.
    acc.user.clear();
    acc.password.clear();
    acc.timeoutSeconds = 3;
    acc.connectTimeoutSeconds = 3;
    const auto [r, ms] = timedSlip(acc, server);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // MAIL, RCPT, DATA and the final dot alone need four replies, which at one second each come to
    // about 4 s. A limit applied to the whole exchange would have cut the send off at 3 s.
    EXPECT_GT(ms, 3000) << "the exchange outlasted the reply time-out";
}

TEST(Smtp, TlsServersAreVerified)
{
    // A server with a self-signed certificate for "localhost": both kinds of TLS connect and
    // then refuse the certificate, so the log-in never goes to a server nobody vouches for.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    // Certificates are made afresh with the openssl tool, so a machine without it skips the test
    // instead of failing it.
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl not installed";
    QTemporaryDir keys;
    const QString cert = keys.filePath(QStringLiteral("cert.pem"));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    QProcess gen;
    // The key is written without a passphrase so that the server can load it unattended, and the
    // certificate is signed with that same key, so no known authority stands behind it.
    gen.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                        QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

    // The mode tells the sink how to offer TLS and the security value tells the account how to ask
    // for it; the two have to match in each row.
    struct Case {
        const char* mode;
        Security security;
    } cases[] = {{"starttls", Security::StartTls}, {"implicit", Security::Ssl}};
    for (const Case& c : cases) {
        SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--tls-cert"), cert,
                       QStringLiteral("--tls-key"), key, QStringLiteral("--tls-mode"), QString::fromLatin1(c.mode)});
        ASSERT_GT(sink.port, 0);
        SmtpAccount acc = account(sink.port);
        // The name must equal the one in the certificate. With the numeric address the connection
        // could fail on the name alone, and the test would no longer show that an unknown issuer
        // is refused.
        acc.server = QStringLiteral("localhost");
        acc.security = c.security;
        acc.timeoutSeconds = 10;
        MailMessage m;
        m.to = QStringLiteral("a@example.in");
        m.from = kUser;
        const SendResult r = sendMail(acc, m);
        EXPECT_FALSE(r.ok) << c.mode;
        EXPECT_TRUE(r.error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << c.mode << ": " << r.error.toStdString();
        EXPECT_EQ(sink.count(), 0);

        // Without the SSL box the sender still takes the STARTTLS the server offers: the
        // untrusted certificate stops it before the log-in, so nothing crosses in clear.
        if (c.security == Security::StartTls) {
            // This setting makes TLS optional, but optional ends where the server offers it: a bad
            // certificate is then a failure, not a reason to fall back to plain text.
            acc.security = Security::StartTlsIfOffered;
            const SendResult offered = sendMail(acc, m);
            EXPECT_FALSE(offered.ok);
            EXPECT_TRUE(offered.error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << offered.error.toStdString();
            EXPECT_EQ(sink.count(), 0);
        }

        // Without TLS the STARTTLS server refuses to go on: nothing is sent in the clear.
        if (c.security == Security::StartTls) {
            acc.security = Security::None;
            const SendResult plain = sendMail(acc, m);
            EXPECT_FALSE(plain.ok);
            // 530 is the server's own reply code, so finding it shows that the refusal came from
            // the server and that its text was passed on.
            EXPECT_TRUE(plain.error.contains(QStringLiteral("530"))) << plain.error.toStdString();
            EXPECT_EQ(sink.count(), 0);
        }
    }
}

TEST(Smtp, AnAccountUsesTlsUnlessToldOtherwise)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    // Built directly and not with account(), which sets the security to None and would hide the
    // default under test.
    SmtpAccount acc;
    EXPECT_EQ(acc.security, Security::StartTls);
    EXPECT_EQ(acc.timeoutSeconds, 30);
    acc.server = QStringLiteral("127.0.0.1");
    acc.port = sink.port;
    acc.user = kUser;
    acc.password = kPassword;
    MailMessage m;
    m.to = QStringLiteral("a@example.in");
    m.from = kUser;
    const SendResult r = sendMail(acc, m);
    // The plain server offers no STARTTLS: nothing is sent, the log-in least of all.
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("STARTTLS"), Qt::CaseInsensitive)) << r.error.toStdString();
    EXPECT_EQ(sink.count(), 0);
}

// Sends names in several scripts, copies, a reply address and lines that begin with dots, then
// checks three views: the decoded message, the raw bytes, and the statuses and percentages
// reported on the way.
TEST(Smtp, NamesInIndianScriptsAndDottedLinesArriveAsWritten)
{
    SmtpSink sink;
    ASSERT_GT(sink.port, 0);
    MailMessage m;
    m.from = QStringLiteral("hr@zorv.in");
    m.fromName = QStringLiteral("वेतन विभाग");
    m.to = QStringLiteral("ravi@example.in; pat@example.in");
    // Names belong to addresses by position, the first to ravi and the second to pat. The second
    // holds a comma and quotation marks, which must be quoted and escaped so that they do not
    // split the address list.
    m.toNames = {QStringLiteral("रवि कुमार"), QStringLiteral("O'Neil, \"Pat\"")};
    m.cc = QStringLiteral("accounts@example.in");
    m.bcc = QStringLiteral("audit@example.in");
    m.replyTo = QStringLiteral("noreply@zorv.in");
    m.subject = QStringLiteral("வேதனச் சீட்டு – ಸಂಬಳ ಚೀಟಿ");
    // Lines that SMTP would take for the end of the message or lose a dot of unless stuffed.
    m.body = QStringLiteral("Dear Ravi,\r\n.\r\n..two dots\r\n.leading dot\r\n.\r\nRegards");
    QStringList statuses;
    QList<int> percents;
    SendObserver observer;
    observer.status = [&](const QString& s) { statuses << s; };
    observer.progress = [&](int p) { percents << p; };
    SmtpAccount acc = account(sink.port);
    acc.user.clear();
    const SendResult r = sendMail(acc, m, observer);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    ASSERT_EQ(sink.count(), 1);
    const QJsonObject got = sink.message(1);
    EXPECT_TRUE(got.value(QStringLiteral("defects")).toArray().isEmpty());
    EXPECT_EQ(got.value(QStringLiteral("rcpt_tos")).toArray(),
              (QJsonArray{QStringLiteral("ravi@example.in"), QStringLiteral("pat@example.in"),
                          QStringLiteral("accounts@example.in"), QStringLiteral("audit@example.in")}));
    // Keyed by lower-case name, so a repeated header would overwrite the earlier one; this view
    // checks values, not how often a header occurs.
    QMap<QString, QString> headers;
    for (const QJsonValue& h : got.value(QStringLiteral("headers")).toArray())
        headers.insert(h.toArray().at(0).toString().toLower(), h.toArray().at(1).toString());
    EXPECT_EQ(headers.value(QStringLiteral("from")), QStringLiteral("वेतन विभाग <hr@zorv.in>"));
    EXPECT_EQ(headers.value(QStringLiteral("to")),
              QStringLiteral("रवि कुमार <ravi@example.in>, \"O'Neil, \\\"Pat\\\"\" <pat@example.in>"));
    EXPECT_EQ(headers.value(QStringLiteral("cc")), QStringLiteral("accounts@example.in"));
    EXPECT_EQ(headers.value(QStringLiteral("reply-to")), QStringLiteral("noreply@zorv.in"));
    // The blind copy appears among the envelope recipients above but must not show in a header,
    // where the other recipients could read it.
    EXPECT_FALSE(headers.contains(QStringLiteral("bcc")));
    EXPECT_EQ(got.value(QStringLiteral("subject")).toString(), m.subject);
    const QJsonArray parts = got.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.at(0).toObject().value(QStringLiteral("content_type")).toString(), QStringLiteral("text/plain"));
    // Three line breaks follow the body here and two in the tests with attachments: a MIME
    // boundary claims the line break before it, and a message with a single text part needs no
    // boundary.
    EXPECT_EQ(partData(parts.at(0).toObject()), "\r\n" + m.body.toUtf8() + "\r\n\r\n\r\n");
    // On the wire the names are encoded words: no raw byte above 127 in the headers.
    const QByteArray raw = sink.raw(1);
    // Cuts at the first blank line, so the check for raw bytes looks at the headers alone.
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    // A plain char may be signed, in which case bytes above 127 are negative; without the cast the
    // comparison would find none of them.
    EXPECT_FALSE(std::any_of(head.begin(), head.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }));
    EXPECT_TRUE(head.contains("=?UTF-8?"));

    // The whole list is compared, so an extra, lost or reordered step fails too. No log-in step
    // appears because the user was cleared.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Connecting to SMTP Server (127.0.0.1)..."),
                                     QStringLiteral("Initializing Communications..."),
                                     QStringLiteral("Sending Sender Information..."),
                                     QStringLiteral("Sending Recipient Information..."),
                                     QStringLiteral("Sending Message..."), QStringLiteral("Transmission Complete..."),
                                     QStringLiteral("Closing Connection...")}));
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    // Sorted order alone would accept 40, 40, 100; together with the search for equal neighbours
    // below, the percentages must strictly rise until they reach 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end()); // no value twice
}

// The log-in is told step by step: accepted, refused, or not offered by the server (the mail
// then goes without it).
TEST(Smtp, TheLogInIsToldStepByStep)
{
    SmtpSink withLogIn({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    SmtpSink withoutLogIn;
    ASSERT_GT(withLogIn.port, 0);
    ASSERT_GT(withoutLogIn.port, 0);
    SmtpAccount wrong = account(withLogIn.port);
    wrong.password = QStringLiteral("not-the-password");
    const QString connecting = QStringLiteral("Connecting to SMTP Server (127.0.0.1)...");
    const QString hello = QStringLiteral("Initializing Communications...");
    const QString sender = QStringLiteral("Sending Sender Information...");
    const struct {
        const char* name;
        SmtpAccount account;
        bool sent;
        QStringList opening; // the statuses up to the sender
    } cases[] = {
        {"accepted", account(withLogIn.port), true,
         {connecting, hello, QStringLiteral("Sending Login Authentication..."), QStringLiteral("Host Login OK!"), sender}},
        {"refused", wrong, false, {connecting, hello, QStringLiteral("Sending Login Authentication..."), QStringLiteral("Host Login Failed!")}},
        {"not offered", account(withoutLogIn.port), true, {connecting, hello, QStringLiteral("Login Not Supported by Host, Continuing..."), sender}},
    };
    for (const auto& c : cases) {
        MailMessage m;
        m.to = QStringLiteral("ravi@example.in");
        m.from = kUser;
        m.subject = QStringLiteral("s");
        QStringList statuses;
        SendObserver observer;
        observer.status = [&](const QString& text) { statuses << text; };
        const SendResult r = sendMail(c.account, m, observer);
        EXPECT_EQ(r.ok, c.sent) << c.name << ": " << r.error.toStdString();
        // Only the opening is compared, cut to the length of the expected list. A run with fewer
        // statuses gives a shorter list and fails as well.
        EXPECT_EQ(statuses.mid(0, c.opening.size()), c.opening) << c.name << ": " << statuses.join(QLatin1Char('|')).toStdString();
        // Completion must be announced exactly when the message was sent, so the refused log-in
        // may not report it.
        EXPECT_EQ(statuses.contains(QStringLiteral("Transmission Complete...")), c.sent) << c.name;
    }
    // Three sends leave one message in each sink: the accepted log-in in the first, the send
    // without log-in support in the second, and nothing from the refused one.
    EXPECT_EQ(withLogIn.count(), 1);
    EXPECT_EQ(withoutLogIn.count(), 1);
}

// One good and one rejected address: the whole send fails, and the good recipient gets nothing
// either. The observer must not see completion or 100 percent, since a display fed by it would
// show success.
TEST(Smtp, ARefusedRecipientIsAFailureWithoutCompletion)
{
    SmtpSink sink({QStringLiteral("--reject"), QStringLiteral("gone@example.in")});
    ASSERT_GT(sink.port, 0);
    MailMessage m;
    m.from = QStringLiteral("hr@zorv.in");
    m.to = QStringLiteral("ravi@example.in; gone@example.in");
    m.subject = QStringLiteral("s");
    QStringList statuses;
    QList<int> percents;
    SendObserver observer;
    observer.status = [&](const QString& s) { statuses << s; };
    observer.progress = [&](int p) { percents << p; };
    SmtpAccount acc = account(sink.port);
    acc.user.clear();
    const SendResult r = sendMail(acc, m, observer);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("550"))) << r.error.toStdString();
    EXPECT_EQ(sink.count(), 0);
    EXPECT_FALSE(statuses.contains(QStringLiteral("Transmission Complete...")));
    EXPECT_FALSE(percents.contains(100));
}

// An account without a server sends to the local domain's mail exchanger, found first.
TEST(Smtp, WithoutAServerTheLocalMailExchangerIsLookedUpFirst)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    const QString query = QStringLiteral("Performing MX Query");
    const QString missing = QStringLiteral("Invalid or Missing SMTP Host Name");
    const struct {
        const char* name;
        // Separates a lookup that gives an empty answer from having no lookup at all; both end
        // with the same error.
        bool lookupSet;
        ExchangerAnswer answer;
        QString error;        // blank: sent
        QStringList opening;  // the statuses it starts with
    } cases[] = {
        {"exchanger found", true, {QStringLiteral("127.0.0.1"), {}}, {}, {query, QStringLiteral("Connecting to SMTP Server (127.0.0.1)...")}},
        {"no exchanger", true, {}, missing, {query}},
        {"lookup failed", true, {{}, QStringLiteral("Problem receiving MX query")}, missing, {query, QStringLiteral("Problem receiving MX query")}},
        {"an exchanger that is no host", true, {QStringLiteral("mx.example.in/x"), {}}, missing, {query}},
        {"no lookup", false, {}, missing, {query}},
    };
    for (const auto& c : cases) {
        QStringList domains;
        // The lambda holds references to this pass's case and list, so it has to be replaced
        // before a later send could call it. The next pass does that, and the reset after the loop
        // covers the last one.
        const ExchangerLookup fake = [&](const QString& domain) {
            domains << domain;
            return c.answer;
        };
        setExchangerLookup(c.lookupSet ? fake : ExchangerLookup{});
        SmtpAccount a = account(sink.port);
        // Blanks alone count as no server. The port of the account still applies to the host
        // found, which is how the first case reaches the sink.
        a.server = QStringLiteral("  ");
        MailMessage m;
        m.to = QStringLiteral("ravi@example.in");
        m.from = kUser;
        m.subject = QStringLiteral("s");
        QStringList statuses;
        SendObserver observer;
        observer.status = [&](const QString& text) { statuses << text; };
        const SendResult r = sendMail(a, m, observer);
        EXPECT_EQ(r.ok, c.error.isEmpty()) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(statuses.mid(0, c.opening.size()), c.opening) << c.name << ": " << statuses.join(QLatin1Char('|')).toStdString();
        // A successful send goes on past the opening, while a failed one must report exactly the
        // opening, which shows that no connection was announced for an unusable host.
        if (c.error.isEmpty()) {
            EXPECT_GT(statuses.size(), c.opening.size()) << c.name;
        } else {
            EXPECT_EQ(statuses, c.opening) << c.name;
        }
        // One entry in the list means one lookup per send; the case without a lookup records
        // nothing.
        EXPECT_EQ(domains, c.lookupSet ? QStringList{QString()} : QStringList{}) << c.name; // the local domain
    }
    setExchangerLookup({});
    // Of the five cases only the one with a usable exchanger delivers.
    EXPECT_EQ(sink.count(), 1);
    // A server of the account's own is used as it is, without a lookup.
    int asked = 0;
    setExchangerLookup([&](const QString&) {
        ++asked;
        return ExchangerAnswer{};
    });
    MailMessage m;
    m.to = QStringLiteral("ravi@example.in");
    m.from = kUser;
    EXPECT_TRUE(sendMail(account(sink.port), m).ok);
    EXPECT_EQ(asked, 0);
    // This lookup refers to the local counter, so it must be cleared before the test returns and
    // the counter disappears.
    setExchangerLookup({});
}
