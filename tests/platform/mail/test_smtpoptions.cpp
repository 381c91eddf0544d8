/*
 * Exercises the optional parts of sending mail: repeated connection attempts, a POP3 login ahead
 * of SMTP, uuencoded attachments, pictures linked into HTML bodies, and extra headers. A sending
 * test starts its loopback servers, builds an account and a message from the shared helpers,
 * changes the fields under test, calls sendMail and then inspects what the servers recorded.
 * Checks that need no connection call composeMessage, uuencodeLine or linkEmbeddedFiles directly.
 * Servers and accounts take their credentials from the same constants, so a login succeeds unless
 * a test changes the password.
 */
#include "platform/mail/smtpmailer.h"
#include "tests/platform/mail/smtpsink.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

using namespace zorv;
using namespace zorv::mail;
using zorv::test::SmtpSink;

// Named, not anonymous: the test programs are built as one unit with their neighbours.
namespace smtpoptions {

// Serves as the login name for both SMTP and POP3 and as the sender address, so a change here also
// alters the expected receipt header further down.
const QString kUser = QStringLiteral("payroll@zorv.in");
// Kept distinctive because the retry test searches error texts for it; a common word could match
// by accident.
const QString kPassword = QStringLiteral("s3cr3t-Pa55");

// The port must come from a server that is already running. Retry count and POP3 fields keep their
// defaults here, so a test that depends on them sets them on the returned copy.
SmtpAccount account(int port)
{
    SmtpAccount a;
    a.server = QStringLiteral("127.0.0.1");
    a.port = port;
    a.security = Security::None; // the loopback servers speak plain
    a.user = kUser;
    a.password = kPassword;
    a.timeoutSeconds = 5;
    return a;
}

// The body is plain ASCII, which uuencoded sending requires, and has no final line break, so the
// uuencode test can see that one is added.
MailMessage plainMessage()
{
    MailMessage m;
    m.to = QStringLiteral("ravi@example.in");
    m.from = kUser;
    m.subject = QStringLiteral("Salary Slip For The Month Of Apr-20");
    m.body = QStringLiteral("Dear Ravi,\r\nYour slip is attached.");
    return m;
}

// Returns the path even when the file could not be opened, so a failure shows up later, in the
// send or in the comparison of bytes. The file lives as long as dir, which must therefore outlast
// the sendMail or composeMessage call that reads it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

// Gives the same bytes on every run. The first 256 run through every byte value once, zero and
// line break bytes included, so an encoder that mishandles one of them is caught; the rest are
// pseudo-random. A size below 256 just gives 0, 1, 2 and so on.
QByteArray sampleBytes(int size)
{
    QByteArray b(size, '\0');
    quint32 x = 777;
    for (int i = 0; i < size; ++i) {
        // Unsigned 32-bit arithmetic wraps by definition, which the generator relies on; a signed
        // type would make the overflow undefined.
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<char>(i < 256 ? i : (x >> 16) & 0xff);
    }
    return b;
}

// The loopback POP3 server of tests/net/pop3_server.py with an empty mailbox; it logs every
// command (PASS as "PASS *") into commands.log.
class Pop3Server {
public:
    // Standard error is passed through to the test's own output, which leaves standard output to
    // carry just the port line read below.
    Pop3Server()
    {
        const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/net/pop3_server.py");
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--user"), kUser,
                                                          QStringLiteral("--password"), kPassword});
        // Leaves the loop once a whole line has arrived, or once the process has ended with
        // nothing more to read. A one-second wait that times out is no failure while Python is
        // still starting.
        while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
        }
        // An empty or unreadable line converts to 0, so tests assert that the port is above 0
        // before using the server.
        port = m_proc.readLine().trimmed().toInt();
    }
    // Waiting after the kill reaps the process before the members go, so QProcess is not destroyed
    // while its child runs and the log directory is not removed under it.
    ~Pop3Server()
    {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    // Reads the log afresh on each call, so two calls can be compared to see whether a send
    // reached the server. A log that cannot be opened gives an empty list.
    QStringList commands() const
    {
        QFile f(m_dir.filePath(QStringLiteral("commands.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }
    int port = 0;

private:
    // Declared before the process so that it is destroyed after it; the server writes its log
    // here.
    QTemporaryDir m_dir;
    QProcess m_proc;
};

// The files of a uuencoded message, decoded by Python's own uudecoder: name and bytes.
QList<std::pair<QString, QByteArray>> uudecoded(const QByteArray& raw)
{
    QProcess py;
    // The script skips headers and body text, since lines count as data only between "begin 600 "
    // (10 characters, hence l[10:]) and "end". It prints one line per file, the name and the bytes
    // in base64, which keeps binary data intact through the line-based output.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys, binascii, base64\n"
                                                   "lines = sys.stdin.buffer.read().split(b'\\r\\n')\n"
                                                   "name = None\n"
                                                   "for l in lines:\n"
                                                   "    if l.startswith(b'begin 600 '):\n"
                                                   "        name, data = l[10:], b''\n"
                                                   "    elif l == b'end':\n"
                                                   "        print(name.decode(), base64.b64encode(data).decode()); name = None\n"
                                                   "    elif name is not None:\n"
                                                   "        data += binascii.a2b_uu(l)\n")});
    py.write(raw);
    // The script reads to end of input, so without this close it would never start decoding and
    // the wait below would run out.
    py.closeWriteChannel();
    py.waitForFinished(20000);
    QList<std::pair<QString, QByteArray>> out;
    for (const QByteArray& line : py.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            // Splitting at spaces means file names in these tests must contain none; "my slip.pdf"
            // would put "slip.pdf" where the base64 is expected. value() gives an empty entry
            // instead of failing on a short line.
            const QList<QByteArray> f = line.split(' ');
            out.push_back(std::make_pair(QString::fromUtf8(f.value(0)), QByteArray::fromBase64(f.value(1))));
        }
    }
    return out;
}


// connectRetry counts all attempts, the first included: with two connections cut and four allowed,
// the third one delivers, while three cut out of three allowed leaves none. In the out-of-range
// case 50 must still yield at least four attempts, because the fourth is the first to get through.
TEST(SmtpOptions, AServerThatCutsTheFirstConnectionsIsTriedAgain)
{
    struct Case {
        const char* what;
        int dropFirst;
        int connectRetry;
        bool sent;
        int dropped; // connections the server cut
    } const cases[] = {
        {"two cut, four attempts", 2, 4, true, 2},
        {"three cut, three attempts", 3, 3, false, 3},
        {"one cut, one attempt", 1, 1, false, 1},
        {"a count out of range means four", 3, 50, true, 3},
        {"nothing cut", 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--drop-first"),
                       QString::number(c.dropFirst)});
        // An ASSERT returns from the whole test, so a sink that fails to start also skips the
        // remaining cases; the trace names the case that stopped it.
        ASSERT_GT(sink.port, 0);
        SmtpAccount a = account(sink.port);
        a.connectRetry = c.connectRetry;
        const SendResult r = sendMail(a, plainMessage());
        EXPECT_EQ(r.ok, c.sent) << r.error.toStdString();
        // A success after cut connections must leave exactly one message, so a retry may not
        // deliver twice.
        EXPECT_EQ(sink.count(), c.sent ? 1 : 0);
        EXPECT_EQ(sink.dropped(), c.dropped);
        EXPECT_FALSE(r.error.contains(kPassword));
    }
}

// Retrying is for connections that fail, not for replies. The sink refuses the recipient, and
// although three attempts are allowed the mailer must stop at that refusal.
TEST(SmtpOptions, AServerThatAnsweredIsNotTriedAgain)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                   QStringLiteral("gone@example.in")});
    ASSERT_GT(sink.port, 0);
    MailMessage m = plainMessage();
    m.to = QStringLiteral("gone@example.in");
    SmtpAccount a = account(sink.port);
    a.connectRetry = 3;
    QStringList steps;
    SendObserver o;
    // The lambda holds a reference to steps, so steps has to outlive the send.
    o.status = [&](const QString& s) { steps << s; };
    const SendResult r = sendMail(a, m, o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("550"))) << r.error.toStdString();   // the server's own text
    // Counting the status lines shows the number of attempts; a retry after the refusal would
    // report connecting more than once.
    EXPECT_EQ(steps.count(QStringLiteral("Connecting to SMTP Server (127.0.0.1)...")), 1);
    EXPECT_EQ(steps.count(QStringLiteral("Sending Recipient Information...")), 1) << steps.join(QLatin1Char('|')).toStdString();
}

TEST(SmtpOptions, PopLogInBeforeSendingWhenTheAccountAsksForIt)
{
    Pop3Server pop;
    ASSERT_GT(pop.port, 0);
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    SmtpAccount a = account(sink.port);
    a.popLoginFirst = true;
    a.pop3Server = QStringLiteral("127.0.0.1");
    // No separate POP3 credentials are set: the login uses the account's own user and password,
    // which the log check below confirms for the user.
    a.pop3Port = pop.port;
    QStringList steps;
    SendObserver o;
    o.status = [&](const QString& s) { steps << s; };
    const SendResult r = sendMail(a, plainMessage(), o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(sink.count(), 1);
    const QStringList commands = pop.commands();
    EXPECT_TRUE(commands.contains(QStringLiteral("USER ") + kUser)) << commands.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(commands.contains(QStringLiteral("PASS *")));
    EXPECT_TRUE(commands.contains(QStringLiteral("QUIT")));
    const qsizetype popAt = steps.indexOf(QStringLiteral("Connecting to POP3 Server (127.0.0.1)..."));
    const qsizetype okAt = steps.indexOf(QStringLiteral("POP3 Authentication Successful..."));
    const qsizetype smtpAt = steps.indexOf(QStringLiteral("Connecting to SMTP Server (127.0.0.1)..."));
    // indexOf gives -1 for a missing step. Only the first index needs its own check: a missing
    // okAt would fail popAt < okAt, and a missing smtpAt would fail okAt < smtpAt.
    ASSERT_GE(popAt, 0) << steps.join(QLatin1Char('|')).toStdString();
    EXPECT_LT(popAt, okAt);
    EXPECT_LT(okAt, smtpAt);

    // Without the flag the POP3 server is not visited.
    const int before = int(commands.size());
    a.popLoginFirst = false;
    ASSERT_TRUE(sendMail(a, plainMessage()).ok);
    EXPECT_EQ(pop.commands().size(), before);
    EXPECT_EQ(sink.count(), 2);
}

// A POP3 login that was asked for is a condition for sending. Both a refused login and a missing
// host must end the send with an error before the sink receives a message.
TEST(SmtpOptions, AFailedPopLogInSendsNothing)
{
    Pop3Server pop;
    ASSERT_GT(pop.port, 0);
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    SmtpAccount wrong = account(sink.port);
    wrong.popLoginFirst = true;
    wrong.pop3Server = QStringLiteral("127.0.0.1");
    wrong.pop3Port = pop.port;
    wrong.password = QStringLiteral("not-the-Pa55");
    SendResult r = sendMail(wrong, plainMessage());
    EXPECT_FALSE(r.ok);
    // The server's refusal as it gave it.
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("-ERR invalid password"))) << r.error.toStdString();
    // This account carries its own password, so that is the text to search for, not kPassword.
    EXPECT_FALSE(r.error.contains(wrong.password));

    // The password is right here and pop3Server is left unset. Skipping the POP3 step instead of
    // failing would therefore deliver the mail, and the final count of 0 would catch it.
    SmtpAccount noHost = account(sink.port);
    noHost.popLoginFirst = true;
    r = sendMail(noHost, plainMessage());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Invalid or Missing POP3 Host Name"));
    EXPECT_EQ(sink.count(), 0);
}

TEST(SmtpOptions, UuencodedAttachmentsDecodeToTheFilesWithoutMime)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    QTemporaryDir files;
    // 10001 bytes make 222 full lines of 45 (9990 bytes) and a last line of 11.
    const QByteArray big = sampleBytes(10001);   // lines of 45 and a short last one
    // The explicit length is needed because the data begins with a zero byte, which would
    // otherwise end the string at once. Four bytes do not fill two groups of three, so the decoder
    // must drop the padding by the line's length character.
    const QByteArray four("\x00\xffPK", 4);
    MailMessage m = plainMessage();
    m.uuencode = true;
    m.attachments = {writeFile(files, QStringLiteral("slip.pdf"), big), writeFile(files, QStringLiteral("four.bin"), four)};
    const SendResult r = sendMail(account(sink.port), m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(sink.count(), 1);
    const QByteArray raw = sink.raw(1);
    EXPECT_FALSE(raw.contains("MIME-Version")) << raw.left(400).toStdString();
    EXPECT_FALSE(raw.contains("Content-Type"));
    // The last line break is not in the message body; composing adds it so that what follows
    // starts on its own line.
    EXPECT_TRUE(raw.contains("Dear Ravi,\r\nYour slip is attached.\r\n"));
    const auto decoded = uudecoded(raw);
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded[0].first, QStringLiteral("slip.pdf"));
    EXPECT_EQ(decoded[0].second, big);
    EXPECT_EQ(decoded[1].first, QStringLiteral("four.bin"));
    EXPECT_EQ(decoded[1].second, four);
}

TEST(SmtpOptions, UuencodeLinesAndRefusals)
{
    // The first character is the length plus 32: 3 gives 35, '#'. The 24 bits of "Cat" split into
    // 16, 54, 5 and 52, and adding 32 to each gives '0', 'V', '%' and 'T'.
    EXPECT_EQ(uuencodeLine("Cat"), QByteArray("#0V%T"));
    // A zero group is written as a backquote, not as the space that adding 32 would give, since
    // spaces at a line's end can be lost in transit.
    EXPECT_EQ(uuencodeLine(QByteArray(3, '\0')), QByteArray("#````"));
    // 45 bytes make 15 groups of four characters plus the length character, 61 in all with no line
    // ending; 45 + 32 is 77, 'M'.
    EXPECT_EQ(uuencodeLine(QByteArray(45, 'a')).size(), 61);
    EXPECT_EQ(uuencodeLine(QByteArray(45, 'a')).at(0), 'M');

    MailMessage html = plainMessage();
    html.uuencode = true;
    html.html = true;
    EXPECT_EQ(composeMessage(html).error, QStringLiteral("Sending HTML requires MIME encoding"));
    // The same accented body is refused with uuencode and accepted without it, which ties the
    // refusal to the missing MIME headers that would declare a character set.
    MailMessage accented = plainMessage();
    accented.uuencode = true;
    accented.body = QStringLiteral("Dear Rávi");
    EXPECT_FALSE(composeMessage(accented).error.isEmpty());
    accented.uuencode = false;
    EXPECT_TRUE(composeMessage(accented).error.isEmpty());
}

TEST(SmtpOptions, PicturesNamedInAnHtmlBodyGoAsRelatedPartsWithContentIds)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    QTemporaryDir files;
    const QByteArray png = sampleBytes(3000);
    const QString logo = writeFile(files, QStringLiteral("logo.png"), png);
    const QString slip = writeFile(files, QStringLiteral("slip.pdf"), sampleBytes(500));
    MailMessage m = plainMessage();
    m.html = true;
    // logo.png is named inside a tag's attribute and slip.pdf only in the text between tags, so
    // just the first may be linked.
    m.body = QStringLiteral("<p>Dear Ravi</p><img alt=\"x\" src=\"%1\"><p>slip.pdf is attached</p>").arg(logo);
    m.attachments = {logo, slip};
    ASSERT_TRUE(sendMail(account(sink.port), m).ok);
    ASSERT_EQ(sink.count(), 1);
    const QByteArray raw = sink.raw(1);
    EXPECT_TRUE(raw.contains("Content-Type: multipart/related;")) << raw.left(600).toStdString();
    EXPECT_TRUE(raw.contains("src=\"cid:logo.png\"")) << raw.toStdString();
    // The sender's local directory must not travel with the message; linking replaces the whole
    // path, not just the file name.
    EXPECT_FALSE(raw.contains(files.path().toUtf8()));
    EXPECT_EQ(raw.count("Content-ID: <logo.png>"), 1);
    EXPECT_FALSE(raw.contains("Content-ID: <slip.pdf>"));
    // Three parts are expected: the body, then the attachments in the order they were listed, logo
    // at 1 and slip at 2.
    const QJsonArray parts = sink.message(1).value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(1).toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("logo.png"));
    // Every file goes as an attachment; the picture the body shows is found by its Content-ID.
    EXPECT_TRUE(parts.at(1).toObject().value(QStringLiteral("is_attachment")).toBool());
    EXPECT_EQ(QByteArray::fromBase64(parts.at(1).toObject().value(QStringLiteral("data")).toString().toLatin1()), png);
    EXPECT_TRUE(parts.at(2).toObject().value(QStringLiteral("is_attachment")).toBool());

    // A name outside every tag leaves the message mixed; so does a plain text body.
    MailMessage text = m;
    text.body = QStringLiteral("logo.png <p>see the logo.png file</p>");
    const ComposedMail mixed = composeMessage(text);
    ASSERT_TRUE(mixed.error.isEmpty());
    EXPECT_TRUE(mixed.data.contains("Content-Type: multipart/mixed;"));
    EXPECT_FALSE(mixed.data.contains("Content-ID"));
    // The body still holds the img tag here, so it is the html flag alone that turns linking off.
    MailMessage plain = m;
    plain.html = false;
    EXPECT_FALSE(composeMessage(plain).data.contains("Content-ID"));
}

TEST(SmtpOptions, PriorityReceiptAndContentBaseArriveAsHeadersAndNothingMore)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    MailMessage m = plainMessage();
    // The line break inside the name must not start a header of its own. It becomes a single
    // space, so the text after it stays within the quoted display name.
    m.fromName = QStringLiteral("Payroll\r\nBcc: victim@else.in");
    m.setPriority(1);
    m.receipt = true;
    m.html = true;
    m.body = QStringLiteral("<p>Dear Ravi</p><img src=\"logo.png\">");
    m.contentBase = QStringLiteral("intranet.zorv.in\\payroll");
    const SendResult sent = sendMail(account(sink.port), m);
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();
    ASSERT_EQ(sink.count(), 1);
    const QJsonObject got = sink.message(1);
    // Keyed by lower-case name with a list of values, so comparing with a one-entry list also
    // proves that the header occurs exactly once.
    QMap<QString, QStringList> headers;
    for (const QJsonValue& h : got.value(QStringLiteral("headers")).toArray())
        headers[h.toArray().at(0).toString().toLower()] << h.toArray().at(1).toString();
    EXPECT_EQ(headers.value(QStringLiteral("x-priority")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(headers.value(QStringLiteral("x-msmail-priority")), QStringList{QStringLiteral("High")});
    EXPECT_EQ(headers.value(QStringLiteral("disposition-notification-to")),
              QStringList{QStringLiteral("\"Payroll Bcc: victim@else.in\" <payroll@zorv.in>")});
    // The base is normalised on the way: a scheme is put in front, the backslash becomes a slash,
    // and a closing slash is added.
    EXPECT_EQ(headers.value(QStringLiteral("content-base")), QStringList{QStringLiteral("\"http://intranet.zorv.in/payroll/\"")});
    EXPECT_FALSE(headers.contains(QStringLiteral("bcc")));
    // Recipients of the SMTP envelope are checked apart from the headers, since an address could
    // be added there without any header showing it.
    EXPECT_EQ(got.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("ravi@example.in")});
    EXPECT_TRUE(got.value(QStringLiteral("defects")).toArray().isEmpty());
}

// A name is linked only inside a tag and as an attribute's value. Directory and letter case are
// ignored in the match, so C:/pics/Logo.PNG becomes cid:logo.png in the spelling of the list
// passed in, while the quotes around it stay as they were.
TEST(SmtpOptions, LinkingEmbeddedFilesByTable)
{
    struct Case {
        const char* what;
        const char* body;
        const char* linked;
        // True also for a body that was linked beforehand, where the text stays unchanged; it
        // tells whether the body refers to the file, not whether a replacement was made.
        bool found;
    } const cases[] = {
        {"a quoted path", "<img src=\"C:/pics/Logo.PNG\">", "<img src=\"cid:logo.png\">", true},
        {"an unquoted name", "<img src=logo.png>", "<img src=cid:logo.png>", true},
        {"linked already", "<img src=\"cid:logo.png\">", "<img src=\"cid:logo.png\">", true},
        {"before any tag", "logo.png<p>x</p>", "logo.png<p>x</p>", false},
        {"between tags", "<p>logo.png</p>", "<p>logo.png</p>", false},
        {"in a tag without an attribute", "<logo.png>", "<logo.png>", false},
        {"twice", "<img src='a/logo.png'><img src=\"b\\logo.png\">", "<img src='cid:logo.png'><img src=\"cid:logo.png\">", true},
    };
    for (const Case& c : cases) {
        const LinkedBody r = linkEmbeddedFiles(QString::fromUtf8(c.body), {QStringLiteral("logo.png")});
        EXPECT_EQ(r.html, QString::fromUtf8(c.linked)) << c.what;
        // One flag comes back per name passed in, however often the body uses it; the "twice" case
        // still gives a single entry. The ASSERT guards the at(0) below.
        ASSERT_EQ(r.linked.size(), 1);
        EXPECT_EQ(r.linked.at(0), c.found) << c.what;
        EXPECT_EQ(linkEmbeddedFiles(r.html, {QStringLiteral("logo.png")}).html, r.html) << c.what << ": linking again changes nothing";
    }
}

} // namespace smtpoptions
