/*
 * Runs readMailbox and GetMail against a scripted POP3 server on the loopback address and checks
 * the mails, status texts and error texts they give back. Each Pop3Server has a temporary folder
 * holding both the mailbox and the server's logs, so a test can also see which commands and
 * passwords arrived and which mails are left. Servers that refuse, stay silent or show an
 * unverifiable certificate cover the failures. The last two tests need no network: they check how
 * curl and system errors become socket error codes and texts.
 */
#include "net/pop3reader.h"
#include "platform/mail/socketerror.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <cerrno>

using namespace zorv;
using namespace zorv::net;

namespace {

// Both the server's command line and account() use these two values, so a log-in with an unchanged
// account matches.
const QString kUser = QStringLiteral("ravi@zorv.in");
const QString kPassword = QStringLiteral("p0p-Secret");

// The loopback server of pop3_server.py over a mailbox folder of its own.
class Pop3Server {
public:
    // Writes the mailbox first and starts the script after it, then blocks until the server
    // reports its port. The extra arguments go to the script unchanged, as the TLS test does with
    // its certificate and key.
    explicit Pop3Server(const QList<QByteArray>& mails, const QStringList& extra = {})
    {
        // POP3 numbers its mails from 1, and so do the file names: the first mail of the list
        // becomes 1.eml.
        for (qsizetype i = 0; i < mails.size(); ++i) {
            QFile f(m_dir.filePath(QString::number(i + 1) + QStringLiteral(".eml")));
            if (f.open(QIODevice::WriteOnly))
                f.write(mails.at(i));
        }
        // ZORV_SOURCE_DIR is a string literal that the compiler joins with the path after it.
        const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/net/pop3_server.py");
        // The script's error output goes straight to the test's own, which leaves standard output
        // free for the line with the port.
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{script, QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--user"), kUser,
                                 QStringLiteral("--password"), kPassword}
                         + extra);
        // Waits for a whole line, since part of one could give a wrong port. A wait of one second
        // that brings nothing is repeated while the process runs; if it has ended or did not
        // start, the loop stops.
        while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
        }
        // Without a line to read the text is empty and toInt gives 0, which the tests catch with
        // ASSERT_GT before they go on.
        port = m_proc.readLine().trimmed().toInt();
    }
    ~Pop3Server()
    {
        // Waiting after the kill lets the process end before QProcess is destroyed and the folder
        // goes.
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    // Returns the lines of one of the server's logs. A log that does not exist gives an empty
    // list, the same as one without entries.
    QStringList log(const QString& name) const
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Also drops the empty text that split leaves after the last line end.
        lines.removeAll(QString());
        return lines;
    }
    // Counts the mail files alone, as the logs in the same folder have another suffix.
    int mailsLeft() const { return QDir(m_dir.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size(); }
    Pop3Account account() const
    {
        Pop3Account a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = port;
        a.security = mail::Security::None; // the loopback server speaks plain POP3
        a.user = kUser;
        a.password = kPassword;
        return a;
    }
    int port = 0;

private:
    // Members are destroyed in reverse order, so the process object goes before the folder it
    // works in. Keep the folder declared first.
    QTemporaryDir m_dir;
    QProcess m_proc;
};

QByteArray withCrlf(QByteArray text) { return text.replace("\n", "\r\n"); }

// The order matters: the reading test takes mail 0 as the plain one, 1 as the malformed one and 2
// as the one with an attachment.
QList<QByteArray> sampleMailbox()
{
    // A line with a single dot ends a mail in POP3, and the sender doubles a leading dot. These
    // lines start with one and two dots, so a step missed on either side changes the text.
    const QByteArray plain = withCrlf("From: Ravi <ravi@example.in>\n"
                                  "To: hr@zorv.in\n"
                                  "Subject: Leave\n"
                                  "\n"
                                  "Line one\n"
                                  ".\n"
                                  "..two dots\n"
                                  ".leading\n"
                                  "last\n");
    // Broken from top to bottom: a multipart whose parts are never closed, a part that claims
    // base64 and holds none, a header line without a colon, NUL bytes.
    QByteArray malformed = "Subject: broken\r\nno colon here\r\n"
                           "Content-Type: multipart/mixed; boundary=\"b\r\n\r\n"
                           "--b\r\nContent-Type: application/pdf; name=\"../../x.pdf\r\n"
                           "Content-Transfer-Encoding: base64\r\n\r\n%%%";
    // Added as a QByteArray with a length, because appending a C string stops at its first NUL.
    malformed += QByteArray(2, '\0');
    malformed += "\r\n--b\r\n--b\r\n";
    // 13 is the number of characters written, without the closing NUL of the literal.
    const QByteArray pdf("%PDF-1.4 slip", 13);
    const QByteArray withFile = withCrlf("From: =?UTF-8?B?4KS14KWH4KSk4KSoIOCkteCkv+CkreCkvuCklw==?= <hr@zorv.in>\n"
                                     "Subject: =?UTF-8?Q?Slip_=E0=A4=B5=E0=A5=87=E0=A4=A4=E0=A4=A8?=\n"
                                     "Content-Type: multipart/mixed; boundary=\"x\"\n"
                                     "\n"
                                     "--x\n"
                                     "Content-Type: text/plain; charset=utf-8\n"
                                     "\n"
                                     "See attached.\n"
                                     "--x\n"
                                     "Content-Type: application/pdf; name=\"slip.pdf\"\n"
                                     "Content-Transfer-Encoding: base64\n"
                                     "\n")
        + pdf.toBase64() + withCrlf("\n--x--\n");
    return {plain, malformed, withFile};
}

} // namespace

TEST(Pop3, ReadsEveryMailIncludingAMalformedOne)
{
    Pop3Server server(sampleMailbox());
    ASSERT_GT(server.port, 0);
    QStringList statuses;
    Pop3Observer observer;
    // The lambda holds a reference to the list, so the list has to outlive the observer's use.
    observer.status = [&](const QString& s) { statuses << s; };
    const Pop3Result r = readMailbox(server.account(), false, observer);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.mails.size(), 3);

    const MailMessage& plain = r.mails.at(0);
    EXPECT_EQ(plain.From, QStringLiteral("Ravi <ravi@example.in>"));
    EXPECT_EQ(plain.Subject, QStringLiteral("Leave"));
    // The server's dot-stuffing is undone: each line arrives as it was written.
    EXPECT_EQ(plain.TextBody, QStringLiteral("Line one\r\n.\r\n..two dots\r\n.leading\r\nlast\r\n"));

    const MailMessage& broken = r.mails.at(1);
    EXPECT_EQ(broken.Subject, QStringLiteral("broken"));
    // The malformed name contains "../../". How many attachments come out is left open, but no
    // name may keep a slash.
    for (const MailAttachment& a : broken.Attachments)
        EXPECT_FALSE(a.Name.contains(QLatin1Char('/')));

    const MailMessage& withFile = r.mails.at(2);
    EXPECT_EQ(withFile.From, QStringLiteral("वेतन विभाग <hr@zorv.in>"));
    EXPECT_EQ(withFile.Subject, QStringLiteral("Slip वेतन"));
    EXPECT_EQ(withFile.TextBody, QStringLiteral("See attached."));
    ASSERT_EQ(withFile.Attachments.size(), 1);
    EXPECT_EQ(withFile.Attachments.at(0).Name, QStringLiteral("slip.pdf"));
    EXPECT_EQ(withFile.Attachments.at(0).data, QByteArray("%PDF-1.4 slip"));

    // Blank texts clear the status line: once the server answers and when the session ends.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Connecting to Pop3 Server..."), QString(), QStringLiteral("Authenticate User..."),
                                     QStringLiteral("Send Password..."), QStringLiteral("Get Number of E-Mails..."),
                                     QStringLiteral("Decode Mail...1"), QStringLiteral("Receive next mail..."),
                                     QStringLiteral("Decode Mail...2"), QStringLiteral("Receive next mail..."),
                                     QStringLiteral("Decode Mail...3"), QStringLiteral("All mails received!"), QString()}));
    EXPECT_EQ(r.deleted, 0);
    EXPECT_EQ(server.mailsLeft(), 3);
    // Goes further than counting the files: no DELE command was sent at all.
    EXPECT_FALSE(server.log(QStringLiteral("commands.log")).filter(QStringLiteral("DELE")).size());
}

TEST(Pop3, DeletesWhatItReadOnlyWhenAsked)
{
    Pop3Server server(sampleMailbox());
    ASSERT_GT(server.port, 0);
    const Pop3Result r = readMailbox(server.account(), true);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.mails.size(), 3);
    // The reader's own count is compared with the commands in the server's log and with the files
    // left in the folder.
    EXPECT_EQ(r.deleted, 3);
    EXPECT_EQ(server.mailsLeft(), 0);
    // One session: log-in once, the deletions made final by its QUIT.
    const QStringList commands = server.log(QStringLiteral("commands.log"));
    EXPECT_EQ(commands.count(QStringLiteral("CONNECT")), 1);
    EXPECT_EQ(commands.filter(QStringLiteral("DELE ")).size(), 3);
    EXPECT_EQ(commands.last(), QStringLiteral("QUIT"));

    QStringList statuses;
    Pop3Observer observer;
    observer.status = [&](const QString& s) { statuses << s; };
    // The first session has emptied the mailbox. Reading it again succeeds with an empty list, so
    // having no mail is not an error.
    const Pop3Result again = readMailbox(server.account(), true, observer);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_TRUE(again.mails.isEmpty());
    EXPECT_EQ(statuses.mid(statuses.size() - 2), (QStringList{QStringLiteral("You have not mail!"), QString()}));
}

TEST(Pop3, FailuresAreReportedWithoutThePassword)
{
    Pop3Server server(sampleMailbox());
    ASSERT_GT(server.port, 0);

    // A changed copy of the account, while the server still expects the right password. Deletion
    // is asked for, so the mails still there afterwards show that a refused log-in removes
    // nothing.
    Pop3Account wrong = server.account();
    wrong.password = QStringLiteral("not-it");
    QStringList statuses;
    Pop3Observer observer;
    observer.status = [&](const QString& s) { statuses << s; };
    const Pop3Result refused = readMailbox(wrong, true, observer);
    EXPECT_FALSE(refused.ok);
    // The server's reply as it came, the status line cleared.
    EXPECT_EQ(refused.error, QStringLiteral("-ERR invalid password\r\n"));
    EXPECT_EQ(statuses.last(), QString());
    EXPECT_FALSE(refused.error.contains(wrong.password));
    EXPECT_TRUE(refused.mails.isEmpty());
    EXPECT_EQ(server.mailsLeft(), 3);

    // By default the reader asks for TLS; a server without it gets no password at all.
    Pop3Account byDefault;
    EXPECT_EQ(byDefault.security, mail::Security::StartTls);
    EXPECT_EQ(byDefault.timeoutSeconds, 30);
    byDefault.host = QStringLiteral("127.0.0.1");
    byDefault.port = server.port;
    byDefault.user = kUser;
    byDefault.password = kPassword;
    // The refused log-in above went to the same server, so the log is compared with its state
    // before this attempt rather than expected to be empty.
    const QStringList passwordsBefore = server.log(QStringLiteral("passwords.log"));
    const Pop3Result plain = readMailbox(byDefault, false);
    EXPECT_FALSE(plain.ok);
    EXPECT_FALSE(plain.error.isEmpty());
    EXPECT_EQ(server.log(QStringLiteral("passwords.log")), passwordsBefore);
    // The right password has not been used so far in this test, so finding it would mean that the
    // attempt without TLS had sent it.
    EXPECT_FALSE(server.log(QStringLiteral("passwords.log")).contains(kPassword));

    // Nothing listening: the socket's own error, by its code and text.
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Its number is read before close(), after which
    // nothing listens there and a connection is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    Pop3Account closed = server.account();
    closed.port = probe.serverPort();
    probe.close();
    // The observer from the first attempt still appends to this list, so it is emptied before each
    // new comparison.
    statuses.clear();
    const Pop3Result none = readMailbox(closed, false, observer);
    EXPECT_FALSE(none.ok);
    // The code is the Windows number for a refused connection, not the errno of the system the
    // test runs on. The text follows "Desc:" directly after the number.
    EXPECT_EQ(none.error, QStringLiteral("Winsock Error: #10061Desc: Connection refused."));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Connecting to Pop3 Server..."), QString()}));

    // A host that is no host name or address, and a port outside 0 to 65535, give no connection:
    // told as the socket tells them, nothing sent.
    struct Case {
        const char* host;
        int port;
        const char* error;
    };
    // The first three cases use the port of the running server. If the reader cut such a host down
    // to the address inside it, the connection would succeed and show in the server's log.
    const Case cases[] = {
        {"127.0.0.1/evil", server.port, "Winsock Error: #11001Desc: Host not found."},
        {"user@127.0.0.1", server.port, "Winsock Error: #11001Desc: Host not found."},
        {"", server.port, "Winsock Error: #11001Desc: Host not found."},
        {"127.0.0.1", 70000, "Can't connect to the server!"},
        {"127.0.0.1", -1, "Can't connect to the server!"},
    };
    // Taken before the loop and compared after it: an equal log means that none of the cases
    // reached the server.
    const QStringList before = server.log(QStringLiteral("commands.log"));
    for (const Case& c : cases) {
        Pop3Account a = server.account();
        a.host = QString::fromLatin1(c.host);
        a.port = c.port;
        statuses.clear();
        EXPECT_EQ(readMailbox(a, false, observer).error, QString::fromLatin1(c.error)) << c.host << ":" << c.port;
        EXPECT_EQ(statuses, (QStringList{QStringLiteral("Connecting to Pop3 Server..."), QString()})) << c.host;
    }
    EXPECT_EQ(server.log(QStringLiteral("commands.log")), before);
}

TEST(Pop3, AServerThatNeverAnswersEndsOnTheTimeOut)
{
    // A socket that listens but never accepts: the connection opens, no greeting ever comes.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // The system completes the connection by itself from the listen queue, so the client sees an
    // open connection although nobody accepts it.
    silent.pauseAccepting();
    Pop3Account a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = silent.serverPort();
    a.security = mail::Security::None;
    a.user = kUser;
    a.password = kPassword;
    a.timeoutSeconds = 1;
    QElapsedTimer t;
    t.start();
    const Pop3Result r = readMailbox(a, false);
    EXPECT_FALSE(r.ok);
    // A wait that runs out gets this general text and not the socket code for a timed-out
    // connection.
    EXPECT_EQ(r.error, QStringLiteral("Can't connect to the server!"));
    // The limit is wide enough for a slow machine but below the default time-out of 30 seconds, so
    // it shows that the one second set above is used.
    EXPECT_LT(t.elapsed(), 15000);
}

TEST(Pop3, TlsServersAreVerified)
{
    // A server with a self-signed certificate for "localhost" that offers STLS: the reader
    // starts TLS, refuses the certificate and never sends the password.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl not installed";
    // Declared before the server, so the certificate and key are removed after the server has been
    // stopped.
    QTemporaryDir keys;
    const QString cert = keys.filePath(QStringLiteral("cert.pem"));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    QProcess gen;
    // -nodes leaves the key without a passphrase, so the server can load it with nobody there to
    // type one.
    gen.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                        QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

    Pop3Server server(sampleMailbox(), {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key});
    ASSERT_GT(server.port, 0);
    Pop3Account a = server.account();
    // The same name as in the certificate, so the refusal comes from its being self-signed and not
    // from a host name that differs.
    a.host = QStringLiteral("localhost");
    a.security = mail::Security::StartTls;
    a.timeoutSeconds = 10;
    const Pop3Result r = readMailbox(a, true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << r.error.toStdString();
    // The STLS command in the log shows that the attempt got as far as starting TLS and did not
    // fail earlier.
    EXPECT_TRUE(server.log(QStringLiteral("commands.log")).contains(QStringLiteral("STLS")));
    // The certificate is checked before the log-in, so no password may have arrived, not even over
    // the encrypted connection.
    EXPECT_TRUE(server.log(QStringLiteral("passwords.log")).isEmpty());
    EXPECT_EQ(server.mailsLeft(), 3);
}

// GetMail writes the port it chose back into the caller's account: 110 for plain POP3, 995 for TLS
// from the first byte. A port that was given stays as it is.
TEST(Pop3, APortOfZeroIsTheStandardOneAlsoForTheCaller)
{
    Pop3Account a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = 0;
    a.security = mail::Security::None;
    a.user = kUser;
    a.password = kPassword;
    a.timeoutSeconds = 5;
    // The result is not looked at, so it does not matter whether something answers on port 110 of
    // this machine.
    GetMail(a, false);
    EXPECT_EQ(a.port, 110);

    Pop3Account tls;
    tls.host = QStringLiteral("127.0.0.1/evil"); // no connection is made
    // The port is left at its default here, and it is filled in although the host is refused, so
    // the choice does not depend on a connection.
    tls.security = mail::Security::Ssl;
    GetMail(tls, false);
    EXPECT_EQ(tls.port, 995);
    Pop3Account given;
    given.host = QStringLiteral("127.0.0.1/evil");
    given.port = 2110;
    GetMail(given, false);
    EXPECT_EQ(given.port, 2110);
}

TEST(Pop3, SocketFailuresAreToldByTheirCodeAndText)
{
    // Pairs curl's result and the system's errno with the socket code expected from them and the
    // text of that code. Code 0 stands for a failure that is not the socket's.
    struct Case {
        int curlCode;
        long osErrno;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, 10061, "Connection refused."},
        {CURLE_COULDNT_RESOLVE_HOST, 0, 11001, "Host not found."},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, 10051, "Network is unreachable."},
        {CURLE_COULDNT_CONNECT, EHOSTUNREACH, 10065, "No route to host."},
        {CURLE_RECV_ERROR, ECONNRESET, 10054, "Connection reset by peer."},
        {CURLE_SEND_ERROR, EPIPE, 10058, "Cannot send after socket shutdown."},
        {CURLE_COULDNT_CONNECT, ETIMEDOUT, 10060, "Connection timed out."},
        // Not the socket's: the connection wait, the server, TLS; a system error with no code.
        {CURLE_OPERATION_TIMEDOUT, 0, 0, "Unknown error."},
        {CURLE_LOGIN_DENIED, ECONNRESET, 0, "Unknown error."},
        {CURLE_COULDNT_CONNECT, 0, 0, "Unknown error."},
    };
    for (const Case& c : cases) {
        // Both values count. With CURLE_LOGIN_DENIED an errno of ECONNRESET is ignored and the
        // code is 0, while the same errno with CURLE_RECV_ERROR gives 10054.
        const int code = mail::socketErrorCode(c.curlCode, c.osErrno);
        EXPECT_EQ(code, c.code) << c.curlCode << " " << c.osErrno;
        EXPECT_EQ(mail::WinsockErrorText(code), QString::fromLatin1(c.text)) << code;
    }
    // Codes the table does not hold.
    EXPECT_EQ(mail::WinsockErrorText(10059), QStringLiteral("Unknown error."));
    // 12000 lies beyond the highest code of the table, 11004, and 10059 falls in a gap between two
    // entries. Both need an exact match to fail, not a nearest one.
    EXPECT_EQ(mail::WinsockErrorText(12000), QStringLiteral("Unknown error."));
    EXPECT_EQ(mail::WinsockErrorText(11004), QStringLiteral("Valid name, no data record of requested type."));
    EXPECT_EQ(mail::WinsockErrorText(10093), QStringLiteral("Successful WSAStartup not yet performed."));
}

// Every code of the socket error table with its text.
TEST(Pop3, EverySocketErrorCodeHasItsText)
{
    // The codes have gaps, such as 10004 to 10013 and 10109 to 11001, so a text cannot be found by
    // counting on from the first code. The texts are compared letter by letter, including the full
    // stop at the end.
    const struct {
        int code;
        const char* text;
    } table[] = {
        {10004, "Interrupted function call."},
        {10013, "Permission denied."},
        {10014, "Bad address."},
        {10022, "Invalid argument."},
        {10024, "Too many open files."},
        {10035, "Resource temporarily unavailable."},
        {10036, "Operation now in progress."},
        {10037, "Operation already in progress."},
        {10038, "Socket operation on nonsocket."},
        {10039, "Destination address required."},
        {10040, "Message too long."},
        {10041, "Protocol wrong type for socket."},
        {10042, "Bad protocol option."},
        {10043, "Protocol not supported."},
        {10044, "Socket type not supported."},
        {10045, "Operation not supported."},
        {10046, "Protocol family not supported."},
        {10047, "Address family not supported by protocol family."},
        {10048, "Address already in use."},
        {10049, "Cannot assign requested address."},
        {10050, "Network is down."},
        {10051, "Network is unreachable."},
        {10052, "Network dropped connection on reset."},
        {10053, "Software caused connection abort."},
        {10054, "Connection reset by peer."},
        {10055, "No buffer space available."},
        {10056, "Socket is already connected."},
        {10057, "Socket is not connected."},
        {10058, "Cannot send after socket shutdown."},
        {10060, "Connection timed out."},
        {10061, "Connection refused."},
        {10064, "Host is down."},
        {10065, "No route to host."},
        {10067, "Too many processes."},
        {10091, "Network subsystem is unavailable."},
        {10092, "Winsock.dll version out of range."},
        {10093, "Successful WSAStartup not yet performed."},
        {10101, "Graceful shutdown in progress."},
        {10107, "System call failure."},
        {10109, "Class type not found."},
        {11001, "Host not found."},
        {11002, "Nonauthoritative host not found."},
        {11003, "This is a nonrecoverable error."},
        {11004, "Valid name, no data record of requested type."},
    };
    for (const auto& t : table)
        EXPECT_EQ(mail::WinsockErrorText(t.code), QString::fromLatin1(t.text)) << t.code;
}
