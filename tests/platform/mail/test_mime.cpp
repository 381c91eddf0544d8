/*
 * Checks how a mail is built: address lists are split and checked, header texts and bodies
 * encoded, and composeMessage puts them together into data, recipients and an error text that the
 * tests compare with literals. headerLines and headerNamesOf unfold the header block so that an
 * added, lost or moved header shows; headerOf and decodedPhrase take one display name back out of
 * a finished message. sendMail is called here just with a host or port it must refuse, so those
 * calls end in an error.
 */
#include "platform/mail/mimemessage.h"
#include "platform/mail/smtpmailer.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace zorv;
using namespace zorv::mail;

namespace {

// A message that composes without error, in plain ASCII. Tests change a few fields of it, so a
// difference in the result comes from those fields; the sender's name and address are the ones the
// receipt header repeats.
MailMessage plainMessage()
{
    MailMessage m;
    m.from = QStringLiteral("hr@zorv.in");
    m.fromName = QStringLiteral("HR Desk");
    m.to = QStringLiteral("a@x.in");
    m.subject = QStringLiteral("Slip");
    m.body = QStringLiteral("b");
    return m;
}

// The header block's lines, continuation lines joined to theirs.
QStringList headerLines(const QByteArray& data)
{
    QStringList lines;
    // Cutting before the blank line leaves the last header without a line end, so the CR is taken
    // off just where there is one. A line that starts with a blank or tab is appended to the entry
    // before it, which means the first line must be a header proper: last() needs an entry to add
    // to.
    for (const QByteArray& line : data.left(data.indexOf("\r\n\r\n")).split('\n')) {
        const QString text = QString::fromLatin1(line).chopped(line.endsWith('\r') ? 1 : 0);
        if (text.startsWith(QLatin1Char(' ')) || text.startsWith(QLatin1Char('\t')))
            lines.last() += text;
        else
            lines << text;
    }
    return lines;
}

// The name is the text before the first colon. Order and duplicates are kept, so comparing two of
// these lists also finds a header that moved or came twice.
QStringList headerNamesOf(const QByteArray& data)
{
    QStringList names;
    for (const QString& line : headerLines(data))
        names << line.section(QLatin1Char(':'), 0, 0);
    return names;
}

} // namespace

TEST(Mime, AddressesAreCheckedAndSplit)
{
    // This splitter takes both ";" and "," and drops empty elements: of the five pieces here two
    // are left. splitAddressList below behaves differently on both points.
    EXPECT_EQ(splitAddresses(QStringLiteral(" a@x.in; b.c@y.co.in ,, ;")),
              (QStringList{QStringLiteral("a@x.in"), QStringLiteral("b.c@y.co.in")}));
    for (const char* good : {"ravi.k@zorv.in", "first+tag@mail.example.com", "o'neil@x.in", "a_b-c@d-e.org"})
        EXPECT_TRUE(isValidAddress(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "plain", "@x.in", "a@", "a b@x.in", "a@x.in\r\nBcc: c@d.in", "a@x.in\n", "<a@x.in>",
                            "-oQ/tmp@x.in", "a@x.in>", "Ravi <a@x.in>", "a@x..in.", "ä@x.in", "a@b@c"})
        EXPECT_FALSE(isValidAddress(QString::fromUtf8(bad))) << bad;

    // A message's lists split at the delimiter alone, empty elements kept, each element trimmed
    // and rid of its line breaks and tabs.
    struct Split {
        const char* text;
        const char* delimiter;
        // Empty text gives no element at all, while a trailing delimiter gives an empty last one.
        // An empty delimiter leaves the text whole.
        QStringList elements;
    } const splits[] = {
        {"", ";", {}},
        {"a@x.in", ";", {QStringLiteral("a@x.in")}},
        {"a@x.in;", ";", {QStringLiteral("a@x.in"), QString()}},
        {" a@x.in ; b@y.in", ";", {QStringLiteral("a@x.in"), QStringLiteral("b@y.in")}},
        {"a@x.in, b@y.in", ";", {QStringLiteral("a@x.in, b@y.in")}},
        {"a@x.in, b@y.in", ",", {QStringLiteral("a@x.in"), QStringLiteral("b@y.in")}},
        {"a@x\r\n.in\t;;b@y.in", ";", {QStringLiteral("a@x.in"), QString(), QStringLiteral("b@y.in")}},
        {"a@x.in;b@y.in", "", {QStringLiteral("a@x.in;b@y.in")}},
    };
    for (const Split& c : splits)
        EXPECT_EQ(splitAddressList(QString::fromUtf8(c.text), QString::fromUtf8(c.delimiter)), c.elements) << c.text;
    // A valid address followed by the delimiter has an empty second element: the recipient is refused.
    MailMessage m;
    m.from = QStringLiteral("hr@zorv.in");
    m.to = QStringLiteral("a@x.in;");
    EXPECT_EQ(composeMessage(m).error, QStringLiteral("Missing or Invalid Recipient E-mail Address"));
    m.to = QStringLiteral("a@x.in;b@y.in");
    const ComposedMail two = composeMessage(m);
    ASSERT_TRUE(two.error.isEmpty()) << two.error.toStdString();
    EXPECT_EQ(two.recipients, (QStringList{QStringLiteral("a@x.in"), QStringLiteral("b@y.in")}));
}

TEST(Mime, DateHeaderFollowsRfc5322)
{
    // The offset is in seconds: 5 * 3600 + 1800 is 19800, written +0530. The day has no leading
    // zero, the time has.
    const QDateTime ist(QDate(2026, 4, 5), QTime(9, 3, 7), QTimeZone(5 * 3600 + 1800));
    EXPECT_EQ(rfc5322Date(ist), QByteArray("Sun, 5 Apr 2026 09:03:07 +0530"));
    // -12600 seconds is three and a half hours west. Hours and minutes are both taken from the
    // size of the offset, giving -0330; rounding the hours down instead would give -4.
    const QDateTime west(QDate(2026, 12, 13), QTime(23, 59, 0), QTimeZone(-3 * 3600 - 1800));
    EXPECT_EQ(rfc5322Date(west), QByteArray("Sun, 13 Dec 2026 23:59:00 -0330"));
}

TEST(Mime, SubjectNeverCarriesALineBreak)
{
    EXPECT_EQ(encodeSubject(QStringLiteral("Salary Slip For The Month Of Apr-20")),
              QByteArray("Salary Slip For The Month Of Apr-20"));
    // The CRLF pair becomes one blank, so the would-be header stays inside the subject's text. The
    // next check shows a lone LF, CR or tab turning into a blank as well.
    EXPECT_EQ(encodeSubject(QStringLiteral("Slip\r\nBcc: evil@x.in")), QByteArray("Slip Bcc: evil@x.in"));
    EXPECT_EQ(encodeSubject(QStringLiteral("a\nb\rc\td")), QByteArray("a b c d"));
    // Non-ASCII text goes as encoded words, folded onto continuation lines that start with a blank.
    const QByteArray encoded = encodeSubject(QStringLiteral("वेतन पर्ची अप्रैल २०२० के लिए — ₹ 12,345 और भी कुछ"));
    EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?"));
    // Splitting at the LF leaves the CR on each line but the last. It counts towards the 76, and a
    // CR anywhere but at the end of a line would be a stray break.
    for (const QByteArray& line : encoded.split('\n')) {
        EXPECT_LE(line.size(), 76);
        EXPECT_FALSE(line.contains('\r') && !line.endsWith('\r'));
    }
    EXPECT_TRUE(encoded.contains("\r\n "));
}

TEST(Mime, MessageHasItsOwnDateAndMessageId)
{
    MailMessage m;
    m.to = QStringLiteral("a@x.in");
    m.from = QStringLiteral("payroll@zorv.in");
    m.subject = QStringLiteral("Hello");
    m.body = QStringLiteral("line 1\nline 2");
    const ComposedMail c = composeMessage(m, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    // The cut drops the last header's line end, so a pattern that ends in CRLF matches a header
    // with another one after it.
    const QByteArray headers = c.data.left(c.data.indexOf("\r\n\r\n"));
    EXPECT_TRUE(headers.contains("\r\nDate: Fri, 2 Jan 2026 03:04:05 +0000\r\n"));
    EXPECT_TRUE(headers.contains("\r\nMessage-ID: <"));
    EXPECT_TRUE(headers.contains("@zorv.in>\r\n"));
    EXPECT_TRUE(headers.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_EQ(c.recipients, QStringList{QStringLiteral("a@x.in")});
    EXPECT_EQ(c.sender, QStringLiteral("payroll@zorv.in"));
    // Two messages never share a Message-ID.
    const ComposedMail d = composeMessage(m);
    auto messageId = [](const QByteArray& data) {
        const qsizetype at = data.indexOf("Message-ID: ");
        return data.mid(at, data.indexOf("\r\n", at) - at);
    };
    EXPECT_NE(messageId(c.data), messageId(d.data));
}

TEST(Mime, BadInputIsRefusedWithAReason)
{
    struct Case {
        QString to;
        QString from;
        QStringList attachments;
        QString error;
    } cases[] = {
        {QString(), QStringLiteral("p@z.in"), {}, QStringLiteral("No Recipient E-mail Address Specified")},
        // Two empty elements: invalid addresses.
        {QStringLiteral(" ; "), QStringLiteral("p@z.in"), {}, QStringLiteral("Missing or Invalid Recipient E-mail Address")},
        {QStringLiteral("a@x.in\r\nBcc: c@d.in"), QStringLiteral("p@z.in"), {}, QStringLiteral("Missing or Invalid Recipient E-mail Address")},
        {QStringLiteral("a@x.in"), QString(), {}, QStringLiteral("Missing or Invalid Sender E-mail Address")},
        {QStringLiteral("a@x.in"), QStringLiteral("p@z.in\nX: y"), {}, QStringLiteral("Missing or Invalid Sender E-mail Address")},
        {QStringLiteral("a@x.in"), QStringLiteral("p@z.in"), {QStringLiteral("/no/such/file.pdf")},
         QStringLiteral("The file you tried to attach does not exist")},
    };
    for (const Case& c : cases) {
        MailMessage m;
        m.to = c.to;
        m.from = c.from;
        m.attachments = c.attachments;
        const ComposedMail r = composeMessage(m);
        // Each row has a single fault, so the error is exactly one text; with several faults the
        // texts come joined by CRLF.
        EXPECT_EQ(r.error, c.error) << c.to.toStdString();
        EXPECT_TRUE(r.data.isEmpty());
    }
    // Recipients in Cc or Bcc alone are recipients: the message goes with an empty "To: ".
    for (const bool blind : {false, true}) {
        MailMessage m;
        m.from = QStringLiteral("p@z.in");
        (blind ? m.bcc : m.cc) = QStringLiteral("c@x.in");
        const ComposedMail r = composeMessage(m);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_TRUE(r.data.contains("\r\nTo: \r\n")) << r.data.left(300).toStdString();
        // The recipients are what the server is told, apart from the headers. A blind copy is
        // listed here though the headers do not show it.
        EXPECT_EQ(r.recipients, QStringList{QStringLiteral("c@x.in")});
    }
}

TEST(Smtp, SslFlagMeansTlsFirstOn465AndStartTlsElsewhere)
{
    // Without the flag the port makes no difference, not even 465. With it, 465 is the one port of
    // those tried that begins with TLS.
    EXPECT_EQ(securityFor(false, 465), Security::StartTlsIfOffered);
    EXPECT_EQ(securityFor(false, 25), Security::StartTlsIfOffered);
    EXPECT_EQ(securityFor(true, 465), Security::Ssl);
    EXPECT_EQ(securityFor(true, 587), Security::StartTls);
    EXPECT_EQ(securityFor(true, 25), Security::StartTls);
}

TEST(Smtp, ServerNameCannotReshapeTheUrl)
{
    for (const char* good : {"smtp.gmail.com", "127.0.0.1", "mail-01.zorv.in", "[::1]", "localhost"})
        EXPECT_TRUE(isValidHost(QString::fromUtf8(good))) << good;
    // A "/", "?" or "#" would end the host part of a URL, "@" would turn what stands before it
    // into a user name, and ":25" would add a port. Nothing is trimmed before the check: a line
    // end after a good name is refused too, both as CRLF and as the lone LF that a pattern ending
    // in "$" can let through.
    for (const char* bad : {"", "smtp.x.in/evil", "user@smtp.x.in", "smtp.x.in:25", "smtp x", "smtp.x.in\r\n", "smtp.x.in\n", "a?b", "a#b", "-x"})
        EXPECT_FALSE(isValidHost(QString::fromUtf8(bad))) << bad;
    SmtpAccount account;
    account.server = QStringLiteral("evil.example/../");
    // The message itself has no fault, so the error can come from the account alone.
    MailMessage m;
    m.to = QStringLiteral("a@x.in");
    m.from = QStringLiteral("p@z.in");
    const SendResult r = sendMail(account, m);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Invalid or Missing SMTP Host Name"));
    account.server = QStringLiteral("  ");
    EXPECT_EQ(sendMail(account, m).error, QStringLiteral("Invalid or Missing SMTP Host Name"));
    // The server is made good first, so that the port is the one fault left; 65535 is the highest
    // TCP port.
    account.server = QStringLiteral("smtp.x.in");
    account.port = 65536;
    EXPECT_EQ(sendMail(account, m).error, QStringLiteral("Invalid Remote Port"));
}

TEST(Mime, AddressesOfTodaysDomainsPass)
{
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"ravi@zorv.in", true},
        {"hr@payroll.co.in", true},
        {"a@studio.photography", true},      // a top-level domain no fixed list knew
        {"a@sarkar.xn--h2brj9c", true},     // .भारत in its ASCII form
        {"a@mail.xn--11b4c3d", true},
        {"first.last+tag@sub-1.example.com", true},
        {"a@[192.0.2.1]", true},
        {"a@[256.0.2.1]", false},
        {"a@localhost", false},               // one label
        {"a@example.123", false},             // a number is no top-level domain
        {"a@example.c", false},               // nor is a single letter
        {"a@-example.in", false},
        {"a@example-.in", false},
        {"a@exa_mple.in", false},
        {"a@example..in", false},
        {".a@example.in", false},
        {"a.@example.in", false},
        {"a..b@example.in", false},
        {"@example.in", false},
        {"a@b@example.in", false},
        {"a@", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
    // Lengths on both sides of the limits: 64 characters pass before the "@" and 65 do not; 63
    // pass in one label of the domain and 64 do not.
    EXPECT_TRUE(isValidAddress(QString(64, QLatin1Char('a')) + QStringLiteral("@x.in")));
    EXPECT_FALSE(isValidAddress(QString(65, QLatin1Char('a')) + QStringLiteral("@x.in")));
    EXPECT_TRUE(isValidAddress(QStringLiteral("a@") + QString(63, QLatin1Char('b')) + QStringLiteral(".in")));
    EXPECT_FALSE(isValidAddress(QStringLiteral("a@") + QString(64, QLatin1Char('b')) + QStringLiteral(".in")));
}

TEST(Mime, DisplayNamesAreQuotedOrEncoded)
{
    // A name is quoted even where it holds nothing that needs quoting.
    EXPECT_EQ(encodeDisplayName(QStringLiteral("Ravi Kumar")), QByteArray("\"Ravi Kumar\""));
    // A quote and a backslash each get a backslash in front. Without it the quote after O would
    // end the string early.
    EXPECT_EQ(encodeDisplayName(QStringLiteral("O\"Neil \\ Co")), QByteArray("\"O\\\"Neil \\\\ Co\""));
    EXPECT_EQ(encodeDisplayName(QStringLiteral("Ravi\r\nBcc: x@y.in")), QByteArray("\"Ravi Bcc: x@y.in\""));
    // A blank name gives nothing rather than a pair of empty quotes.
    EXPECT_EQ(encodeDisplayName(QStringLiteral("  ")), QByteArray());
    // One accented letter among plain ones: the Q form is shorter and readable.
    EXPECT_EQ(encodeDisplayName(QStringLiteral("Zoë Singh")), QByteArray("=?UTF-8?Q?Zo=C3=AB_Singh?="));
    // Indian scripts: the B form, folded into words that each hold whole characters.
    const QString name = QStringLiteral("श्रीमती अनुराधा वेंकटरमण सुब्रमण्यम");
    const QByteArray encoded = encodeDisplayName(name);
    EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?"));
    QString decoded;
    for (const QByteArray& word : encoded.split('\n')) {
        // Takes off the CR and the blank that starts a continuation line, leaving the bare encoded
        // word, which RFC 2047 limits to 75 characters.
        const QByteArray w = word.trimmed();
        ASSERT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.toStdString();
        EXPECT_LE(w.size(), 75);
        // "=?UTF-8?B?" is 10 characters and "?=" is 2, so the base64 text starts at 10 and is 12
        // shorter than the word.
        const QByteArray bytes = QByteArray::fromBase64(w.mid(10, w.size() - 12));
        decoded += QString::fromUtf8(bytes);
        // Bytes cut inside a character decode to a replacement character, which encodes back to
        // other bytes, so the round trip fails for such a word.
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes); // no character split between words
    }
    EXPECT_EQ(decoded, name);
}

TEST(Mime, TextBodiesGoAsSevenBitOrQuotedPrintable)
{
    const EncodedBody plain = encodeTextBody(QStringLiteral("Dear Ravi,\n.\nRegards"));
    EXPECT_EQ(plain.transferEncoding, QByteArray("7bit"));
    // A bare LF becomes CRLF. The line with a lone "." stays as written: doubling it belongs to
    // the SMTP transfer, not to the body's encoding.
    EXPECT_EQ(plain.data, QByteArray("Dear Ravi,\r\n.\r\nRegards"));

    const EncodedBody accented = encodeTextBody(QStringLiteral("Café = ₹ 500 \r\nnext\t"));
    EXPECT_EQ(accented.transferEncoding, QByteArray("quoted-printable"));
    // "=" must become =3D because it introduces an escape. The blank and the tab at a line's end
    // become =20 and =09, since white space there may be lost on the way, while the blanks inside
    // the line stay. The rupee sign is three bytes and so three escapes.
    EXPECT_EQ(accented.data, QByteArray("Caf=C3=A9 =3D =E2=82=B9 500=20\r\nnext=09"));

    // A 2000-character line is no 7bit line: soft breaks keep every line within 76.
    const EncodedBody longLine = encodeTextBody(QString(2000, QLatin1Char('x')));
    EXPECT_EQ(longLine.transferEncoding, QByteArray("quoted-printable"));
    QByteArray joined;
    for (const QByteArray& line : longLine.data.split('\n')) {
        EXPECT_LE(line.size(), 77); // 76 and the CR
        // A line that ends in "=" and the CR ends in a soft break, which is no part of the text.
        // Taking both characters off and joining the rest must give the 2000 characters back.
        joined += line.endsWith("=\r") ? line.chopped(2) : line;
    }
    EXPECT_EQ(joined, QByteArray(2000, 'x'));
    // A line of exactly 998 characters is still 7bit.
    EXPECT_EQ(encodeTextBody(QString(998, QLatin1Char('y'))).transferEncoding, QByteArray("7bit"));
    EXPECT_EQ(encodeTextBody(QString(999, QLatin1Char('y'))).transferEncoding, QByteArray("quoted-printable"));
}

TEST(Mime, HeadersCarryNamesCopiesAndNoBlindCopy)
{
    MailMessage m;
    m.from = QStringLiteral("hr@zorv.in");
    m.fromName = QStringLiteral("HR Desk");
    m.to = QStringLiteral("a@x.in; b@x.in");
    // Names belong to addresses by position. With one name for two addresses the first gets it,
    // and the second goes bare, without quotes or angle brackets.
    m.toNames = {QStringLiteral("Anil")};
    m.cc = QStringLiteral("c@x.in");
    m.bcc = QStringLiteral("d@x.in");
    m.replyTo = QStringLiteral("r@zorv.in");
    m.body = QStringLiteral("b");
    const ComposedMail c = composeMessage(m, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    // The 2 added keeps the last header's CRLF, so the patterns below can match any header but the
    // first, which has no CRLF before it.
    const QByteArray headers = c.data.left(c.data.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(headers.startsWith("From: \"HR Desk\" <hr@zorv.in>\r\n"));
    EXPECT_TRUE(headers.contains("\r\nTo: \"Anil\" <a@x.in>,\r\n b@x.in\r\n"));
    EXPECT_TRUE(headers.contains("\r\nCc: c@x.in\r\n"));
    EXPECT_TRUE(headers.contains("\r\nReply-to: <r@zorv.in>\r\n"));
    // The whole message is searched, body included; the blind copy is found in the recipients
    // alone, after those of To and Cc.
    EXPECT_FALSE(c.data.contains("d@x.in"));
    EXPECT_EQ(c.recipients, (QStringList{QStringLiteral("a@x.in"), QStringLiteral("b@x.in"), QStringLiteral("c@x.in"),
                                         QStringLiteral("d@x.in")}));
    // Every line ends in CRLF: no bare LF or CR anywhere.
    EXPECT_EQ(c.data.count('\n'), c.data.count("\r\n"));
    EXPECT_EQ(c.data.count('\r'), c.data.count("\r\n"));

    m.bcc = QStringLiteral("not an address");
    EXPECT_EQ(composeMessage(m).error, QStringLiteral("Invalid Bcc: Recipient E-mail Address"));
    m.bcc.clear();
    // The reply address goes as it is given, unchecked; a line break in it adds no header.
    for (const auto& [given, header] : {std::pair{"not an address ", "Reply-to: <not an address>"},
                                        std::pair{"r@zorv.in\r\nX: y", "Reply-to: <r@zorv.in X: y>"}}) {
        // The text is trimmed, its line break becomes one blank, and it goes between "<" and ">".
        // So "X: y" ends up inside the value of Reply-to instead of on a line of its own.
        m.replyTo = QString::fromUtf8(given);
        const ComposedMail r = composeMessage(m);
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_TRUE(headerLines(r.data).contains(QString::fromUtf8(header))) << given;
        EXPECT_FALSE(headerNamesOf(r.data).contains(QStringLiteral("X")));
    }
}

TEST(Mime, EveryFaultOfAMessageIsReportedAtOnce)
{
    MailMessage m;
    m.from = QStringLiteral("hr@zorv.in");
    // One good address does not carry the list: a single bad element makes the whole field faulty.
    // The error texts below follow the order To, Cc, attachments.
    m.to = QStringLiteral("good@x.in; not an address");
    m.cc = QStringLiteral("also bad");
    m.attachments = {QStringLiteral("/no/such/slip.pdf")};
    const ComposedMail c = composeMessage(m);
    EXPECT_TRUE(c.data.isEmpty());
    EXPECT_EQ(c.error, QStringLiteral("Missing or Invalid Recipient E-mail Address\r\n"
                                      "Invalid Cc: Recipient E-mail Address\r\n"
                                      "The file you tried to attach does not exist"));

    // A hundred addresses in all are taken, one more is refused.
    MailMessage many;
    many.from = QStringLiteral("hr@zorv.in");
    QStringList to;
    for (int i = 0; i < 60; ++i)
        to << QStringLiteral("e%1@x.in").arg(i);
    QStringList bcc;
    for (int i = 0; i < 40; ++i)
        bcc << QStringLiteral("b%1@x.in").arg(i);
    many.to = to.join(QLatin1Char(';'));
    many.bcc = bcc.join(QLatin1Char(';'));
    EXPECT_TRUE(composeMessage(many).error.isEmpty());
    EXPECT_EQ(composeMessage(many).recipients.size(), kMaxRecipients);
    // The limit counts the fields together: 60 in To and 40 in Bcc make 100, and this one in Cc
    // makes 101, though no single field comes near it.
    many.cc = QStringLiteral("one.more@x.in");
    EXPECT_EQ(composeMessage(many).error, QStringLiteral("Too many recipients"));
}

TEST(Mime, MostlyPlainSubjectsStayReadable)
{
    // One rupee sign in a plain subject: the Q form, readable and shorter.
    EXPECT_EQ(encodeSubject(QStringLiteral("Bonus ₹ 5,000 credited")), QByteArray("=?UTF-8?Q?Bonus_=E2=82=B9_5,000_credited?="));
    // A long one folds onto continuation lines, none longer than 76 with its header name.
    const QByteArray folded = encodeSubject(QStringLiteral("Salary Slip For The Month Of Apr-26 – please find the slip attached, with regards from HR"));
    const QList<QByteArray> lines = folded.split('\n');
    ASSERT_GT(lines.size(), 1);
    // encodeSubject returns the value without its header name, so the first line has to leave room
    // for nine more characters: at most 67 of its own, then the CR.
    EXPECT_LE(lines.first().size() + 9, 77); // "Subject: " and the CR
    for (const QByteArray& line : lines)
        EXPECT_LE(line.size(), 77);
}

TEST(Mime, PriorityAndReceiptHeadersByTable)
{
    // Each priority set on a message whose earlier priority was `before` (0: none set): 1, 3 and 5
    // set their word; any other number keeps the word set before it, blank when there was none.
    struct Case {
        // Zero means that setPriority is not called beforehand; 0 is also a priority that can be
        // set, as the row {5, 0} does.
        int before;
        // The number set last, which X-Priority shows. With 3 neither of the two priority headers
        // is written. In the row {1, 2} the first call sets "High", the second changes the number
        // alone, and the message says 2 and High.
        int priority;
        bool receipt;
        QStringList extra; // the headers beside those of a plain message, in order
    } const cases[] = {
        {0, 3, false, {}},
        {0, 1, false, {QStringLiteral("X-Priority: 1"), QStringLiteral("X-MSMail-Priority: High")}},
        {0, 2, false, {QStringLiteral("X-Priority: 2"), QStringLiteral("X-MSMail-Priority: ")}},
        {1, 2, false, {QStringLiteral("X-Priority: 2"), QStringLiteral("X-MSMail-Priority: High")}},
        {5, 4, true,
         {QStringLiteral("X-Priority: 4"), QStringLiteral("X-MSMail-Priority: Low"),
          QStringLiteral("Disposition-Notification-To: \"HR Desk\" <hr@zorv.in>")}},
        {0, 5, false, {QStringLiteral("X-Priority: 5"), QStringLiteral("X-MSMail-Priority: Low")}},
        {5, 0, false, {QStringLiteral("X-Priority: 0"), QStringLiteral("X-MSMail-Priority: Low")}},
        {3, 6, false, {QStringLiteral("X-Priority: 6"), QStringLiteral("X-MSMail-Priority: Normal")}},
        {0, 3, true, {QStringLiteral("Disposition-Notification-To: \"HR Desk\" <hr@zorv.in>")}},
    };
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    for (const bool uuencode : {false, true}) {
        MailMessage plain = plainMessage();
        plain.uuencode = uuencode;
        // The names of the unchanged message in the same mode, against which each row is compared
        // once its extra headers are taken out.
        const QStringList plainNames = headerNamesOf(composeMessage(plain, when).data);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.priority) + (c.receipt ? " receipt" : "") + (uuencode ? " uuencode" : ""));
            // Each row needs a copy of its own: the word of an earlier priority stays in the
            // message, so a shared one would carry it into the next row.
            MailMessage m = plain;
            if (c.before != 0)
                m.setPriority(c.before);
            m.setPriority(c.priority);
            m.receipt = c.receipt;
            const ComposedMail composed = composeMessage(m, when);
            ASSERT_TRUE(composed.error.isEmpty()) << composed.error.toStdString();
            QStringList extra;
            for (const QString& line : headerLines(composed.data))
                if (line.startsWith(QLatin1String("X-")) || line.startsWith(QLatin1String("Disposition-")))
                    extra << line;
            // A uuencoded message has no MIME headers, and these are among them.
            EXPECT_EQ(extra, uuencode ? QStringList() : c.extra);
            // They follow MIME-Version; every other header stays as it was.
            QStringList names = headerNamesOf(composed.data);
            // The place right after MIME-Version. A uuencoded message has no such header: indexOf
            // answers -1, at becomes 0, and since extra is empty there, nothing is compared or
            // removed.
            const qsizetype at = names.indexOf(QStringLiteral("MIME-Version")) + 1;
            // mid stops at the end of the list, so fewer names than expected after MIME-Version
            // fail here.
            EXPECT_EQ(names.mid(at, extra.size()).size(), extra.size());
            for (qsizetype i = 0; i < extra.size(); ++i)
                EXPECT_EQ(names.at(at + i), extra.at(i).section(QLatin1Char(':'), 0, 0));
            // With the extra names gone, the rest must equal the plain message's names in the same
            // order.
            names.remove(at, extra.size());
            EXPECT_EQ(names, plainNames);
        }
    }
    EXPECT_EQ(priorityText(1), QStringLiteral("High"));
    EXPECT_EQ(priorityText(3), QStringLiteral("Normal"));
    EXPECT_EQ(priorityText(5), QStringLiteral("Low"));
    // The empty answer for 2 shows that the "High" kept in the row {1, 2} is held by the message
    // and does not come from this function.
    for (const int other : {0, 2, 4, 6, -1})
        EXPECT_EQ(priorityText(other), QString()) << other;
}

TEST(Mime, NoLineBreakInANameOrAddressAddsAHeader)
{
    MailMessage m = plainMessage();
    // Left as it is, the first break would start a Bcc header, and the double one would end the
    // header block and turn "forged" into body text. Each run of breaks becomes one blank, as the
    // receipt header below shows.
    m.fromName = QStringLiteral("HR\r\nBcc: victim@else.in\r\n\r\nforged");
    m.toNames = {QStringLiteral("Anil\nCc: victim@else.in")};
    m.setPriority(1);
    m.receipt = true;
    const ComposedMail c = composeMessage(m);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    // The whole list is compared, in order, so a Cc or Bcc added from either name would show, and
    // so would a header block that ended too early.
    EXPECT_EQ(headerNamesOf(c.data), (QStringList{QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Subject"),
                                                  QStringLiteral("Date"), QStringLiteral("Message-ID"), QStringLiteral("MIME-Version"),
                                                  QStringLiteral("X-Priority"), QStringLiteral("X-MSMail-Priority"),
                                                  QStringLiteral("Disposition-Notification-To"), QStringLiteral("Content-Type"),
                                                  QStringLiteral("Content-Transfer-Encoding")}));
    EXPECT_TRUE(headerLines(c.data).contains(QStringLiteral("Disposition-Notification-To: \"HR Bcc: victim@else.in forged\" <hr@zorv.in>")));
    EXPECT_EQ(c.recipients, QStringList{QStringLiteral("a@x.in")});
    // A line break in the address the receipt goes to refuses the message.
    m.from = QStringLiteral("hr@zorv.in\r\nBcc: victim@else.in");
    EXPECT_EQ(composeMessage(m).error, QStringLiteral("Missing or Invalid Sender E-mail Address"));
    // This one closes the angle bracket before the break and opens another after it, so that the
    // text would look well formed once it is put between "<" and ">". It is refused all the same.
    m.from = QStringLiteral("hr@zorv.in>\r\nBcc: <victim@else.in");
    EXPECT_TRUE(composeMessage(m).data.isEmpty());
}

TEST(Mime, AContentBaseIsMadeOnAnHtmlBodyAndRefusedNever)
{
    // Backslashes become "/", "http://" goes in front unless the text holds it anywhere (any
    // case), "/" closes it; nothing else is checked.
    struct Case {
        const char *given, *made;
    } const cases[] = {
        {"intranet\\payroll", "http://intranet/payroll/"},
        {"HTTP://intranet/payroll", "HTTP://intranet/payroll/"}, // no second prefix
        {"http://intranet/payroll/", "http://intranet/payroll/"},
        {"see http://intranet", "see http://intranet/"},
        {"https://intranet.zorv.in/slips/", "http://https://intranet.zorv.in/slips/"},
        {"ftp://intranet/", "http://ftp://intranet/"},
        {"intranet/pay roll", "http://intranet/pay roll/"},
        {" intranet ", "http:// intranet /"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contentBaseOf(QString::fromUtf8(c.given)), QString::fromUtf8(c.made)) << c.given;

    MailMessage m = plainMessage();
    m.html = true;
    m.body = QStringLiteral("<p><img src=\"logo.png\"></p>");
    m.contentBase = QStringLiteral("intranet\\payroll");
    const ComposedMail html = composeMessage(m);
    ASSERT_TRUE(html.error.isEmpty()) << html.error.toStdString();
    EXPECT_TRUE(headerLines(html.data).contains(QStringLiteral("Content-Base: \"http://intranet/payroll/\"")));
    // A plain body has no base.
    m.html = false;
    // The base is still set on the message; the html flag alone decides whether the header is
    // written.
    EXPECT_FALSE(composeMessage(m).data.contains("Content-Base"));
    // A line break in the base adds no header: it goes on one line.
    m.html = true;
    m.contentBase = QStringLiteral("intranet/\r\nBcc: victim@else.in");
    const ComposedMail folded = composeMessage(m);
    ASSERT_TRUE(folded.error.isEmpty()) << folded.error.toStdString();
    EXPECT_TRUE(headerLines(folded.data).contains(QStringLiteral("Content-Base: \"http://intranet/ Bcc: victim@else.in/\"")));
    EXPECT_FALSE(headerNamesOf(folded.data).contains(QStringLiteral("Bcc")));
}

// The SMTP host check takes a host name, a plain decimal IPv4 address or a bracketed IPv6
// address, and nothing else: no out-of-range or five-part address, no empty label, no name the
// resolver would read as an address, no overlong text.
TEST(Smtp, ServerNameIsAHostNameOrAnAddressAndNothingElse)
{
    struct Case {
        QString host;
        bool valid;
    } const cases[] = {
        {QStringLiteral("smtp.gmail.com"), true},
        {QStringLiteral("localhost"), true},
        {QStringLiteral("mail_01"), true},
        {QStringLiteral("127.0.0.1"), true},
        {QStringLiteral("10.0.0.25"), true},
        {QStringLiteral("[::1]"), true},
        {QStringLiteral("[2001:db8::25]"), true},
        {QStringLiteral("[::ffff:192.0.2.1]"), true},
        {QStringLiteral("999.1.1.1"), false},
        {QStringLiteral("256.1.1.1"), false},
        {QStringLiteral("1.2.3.4.5"), false},
        {QStringLiteral("1.2.3"), false},
        {QStringLiteral("a..b.in"), false},
        {QStringLiteral(".zorv.in"), false},
        {QStringLiteral("zorv.in."), false},
        {QStringLiteral("0x7f.0.0.1"), false},
        {QStringLiteral("0x7f000001"), false},
        {QStringLiteral("2130706433"), false},
        {QStringLiteral("010.0.0.1"), false}, // octal in a URL
        {QStringLiteral("[1.2.3.4]"), false},
        {QStringLiteral("[::1"), false},
        {QStringLiteral("[:::1]"), false},
        {QStringLiteral("[fe80::1%eth0]"), false},
        {QString(10003, QLatin1Char('a')), false},
        {QString(254, QLatin1Char('a')), false},
        {QString(64, QLatin1Char('a')) + QStringLiteral(".in"), false},
    };
    // Just the first 40 characters and the length are printed, since one of the hosts has 10003.
    // Of the three long rows, 64 letters before ".in" are well within 253 characters in all and
    // fail by the limit of 63 for one label.
    for (const Case& c : cases)
        EXPECT_EQ(isValidHost(c.host), c.valid) << c.host.left(40).toStdString() << " (" << c.host.size() << ")";
    SmtpAccount account;
    account.server = QStringLiteral("0x7f.0.0.1");
    MailMessage m;
    m.to = QStringLiteral("a@x.in");
    m.from = QStringLiteral("p@z.in");
    EXPECT_EQ(sendMail(account, m).error, QStringLiteral("Invalid or Missing SMTP Host Name"));
}

namespace {

// A header value's RFC 2047 words decoded and joined, or the text of a quoted string.
QString decodedPhrase(const QByteArray& value)
{
    // The value may still hold the line break of a fold at its end, which must go before the
    // closing quote is counted off. Of the escapes just \" is undone, so this suits quoted names
    // without a backslash of their own.
    const QByteArray v = value.trimmed();
    if (v.startsWith('"'))
        return QString::fromLatin1(v.mid(1, v.size() - 2)).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    // The bytes of all words are gathered first and decoded as UTF-8 once, at the end.
    QByteArray bytes;
    // simplified turns each fold, a CRLF and a blank, into one blank, so that the split yields one
    // word at a time. White space between two encoded words is not part of the text, so the words
    // are joined with nothing between them.
    for (const QByteArray& word : v.simplified().split(' ')) {
        // Both prefixes are 10 characters and the closing "?=" is 2. In the Q form "_" is a blank
        // and "=" starts a byte in hex; the "_" is replaced first, so that an underscore written
        // as =5F survives the decoding.
        if (word.startsWith("=?UTF-8?B?"))
            bytes += QByteArray::fromBase64(word.mid(10, word.size() - 12));
        else if (word.startsWith("=?UTF-8?Q?"))
            bytes += QByteArray::fromPercentEncoding(word.mid(10, word.size() - 12).replace('_', ' '), '=');
        else
            return QStringLiteral("<not a word: %1>").arg(QString::fromLatin1(word));
    }
    return QString::fromUtf8(bytes);
}

// The headers of a message, each unfolded onto one line, by name.
QByteArray headerOf(const QByteArray& message, const QByteArray& name)
{
    // The header block with a line break before its first line, so that every field follows one.
    const QByteArray head = "\r\n" + message.left(message.indexOf("\r\n\r\n"));
    // The line break in front keeps "To" from matching the end of "Disposition-Notification-To".
    const qsizetype at = head.indexOf("\r\n" + name + ": ");
    if (at < 0)
        return {};
    // Looks for the line break that ends the field, passing over those followed by a blank or tab,
    // as these are folds. When none is left, end is -1 and the value runs to the end of the block.
    qsizetype end = at + 2;
    do
        end = head.indexOf("\r\n", end + 1);
    while (end >= 0 && end + 2 < head.size() && (head.at(end + 2) == ' ' || head.at(end + 2) == '\t'));
    // The 4 is the CRLF before the name and the ": " after it. The folds are still in the value
    // returned; decodedPhrase takes them out.
    return head.mid(at + 4 + name.size(), (end < 0 ? head.size() : end) - at - 4 - name.size());
}

} // namespace

// A display name of any length folds: 100,000 characters arrive as written, and no line of the
// message is longer than 998 characters (a quoted name of 200 characters still goes quoted).
TEST(Mime, ALongDisplayNameFoldsAndNoLineOfTheMessageIsLongerThan998)
{
    struct Case {
        QString name;
        // Whether the name still goes as a quoted string: 200 characters do, 201 are encoded even
        // though they are plain letters, because encoded words can be folded between them.
        bool quoted;
    } const cases[] = {
        {QString(200, QLatin1Char('r')), true},
        {QString(201, QLatin1Char('r')), false},
        {QStringLiteral("Ravi \"R\" Kumar ").repeated(6250), false},  // 100,000 characters
        {QString(100000, QLatin1Char('a')), false},
        {QStringLiteral("आशा राव ").repeated(12500), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        MailMessage m;
        m.to = QStringLiteral("ravi@x.in");
        m.toNames = {c.name};
        m.from = QStringLiteral("payroll@zorv.in");
        // The same name stands in To, in From and, through the receipt, in
        // Disposition-Notification-To, so three headers have to fold it.
        m.fromName = c.name;
        m.receipt = true;
        m.subject = QStringLiteral("Slip");
        m.body = QStringLiteral("Dear Ravi");
        const ComposedMail mail = composeMessage(m);
        ASSERT_TRUE(mail.error.isEmpty()) << mail.error.toStdString();
        qsizetype longest = 0;
        for (const QByteArray& line : mail.data.split('\n'))
            longest = std::max(longest, line.size() - 1); // the CR
        EXPECT_LE(longest, 998);
        for (const char* header : {"From", "To", "Disposition-Notification-To"}) {
            SCOPED_TRACE(header);
            const QByteArray name(header);
            const QByteArray value = headerOf(mail.data, name);
            // The blank in front belongs to this part, so chopping it off leaves the name alone.
            // Should the fold fall right before the address, the line break left behind is trimmed
            // by decodedPhrase.
            const QByteArray address = name == "To" ? QByteArray(" <ravi@x.in>") : QByteArray(" <payroll@zorv.in>");
            ASSERT_TRUE(value.endsWith(address)) << value.right(80).toStdString();
            const QByteArray phrase = value.chopped(address.size());
            EXPECT_EQ(phrase.startsWith('"'), c.quoted);
            // Blanks at the ends of a name are not sent, and two of the names end in one, hence
            // the trimmed text.
            EXPECT_EQ(decodedPhrase(phrase), c.name.trimmed());
        }
    }
}

TEST(Mime, AMessageWithALineLongerThan998IsRefused)
{
    MailMessage m;
    m.to = QStringLiteral("ravi@x.in");
    m.from = QStringLiteral("payroll@zorv.in");
    m.subject = QStringLiteral("Slip");
    // A uuencoded message carries its body as it is, so a long line reaches the length check. An
    // ordinary text body of 999 characters would go as quoted-printable and be broken into short
    // lines instead.
    m.uuencode = true;
    m.body = QString(998, QLatin1Char('x'));
    EXPECT_TRUE(composeMessage(m).error.isEmpty());
    m.body = QString(999, QLatin1Char('x'));
    const ComposedMail refused = composeMessage(m);
    EXPECT_EQ(refused.error, QStringLiteral("A line of the message is longer than 998 characters"));
    // A refused message leaves neither data nor recipients behind, so there is nothing that could
    // be sent by mistake.
    EXPECT_TRUE(refused.data.isEmpty());
    EXPECT_TRUE(refused.recipients.isEmpty());

    MailMessage html;
    html.to = QStringLiteral("ravi@x.in");
    html.from = QStringLiteral("payroll@zorv.in");
    html.html = true;
    html.body = QStringLiteral("<p>Slip</p>");
    // This header is not folded, so the 1000 letters alone are more than a line may hold.
    html.contentBase = QStringLiteral("intranet/") + QString(1000, QLatin1Char('p'));
    EXPECT_EQ(composeMessage(html).error, QStringLiteral("A line of the message is longer than 998 characters"));
}

// A uuencoded message: the header block ends with the date, and each file runs from its
// "begin" line to "end" with no line of length 0 between.
TEST(Mime, UuencodedFilesEndWithoutAnEmptyLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    {
        // The file is closed at the end of this block, so its bytes are written out before
        // composeMessage reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abcd");
    }
    MailMessage m;
    m.to = QStringLiteral("ravi@x.in");
    m.from = QStringLiteral("payroll@zorv.in");
    m.subject = QStringLiteral("Slip");
    m.body = QStringLiteral("see the file");
    m.uuencode = true;
    // Set so that the check below shows the header missing because of uuencode and not for want of
    // a priority; 1 adds X-Priority to a MIME message.
    m.setPriority(1);
    m.attachments = {path};
    const ComposedMail c = composeMessage(m);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_FALSE(c.data.contains("MIME-Version"));
    EXPECT_FALSE(c.data.contains("X-Priority"));
    // The mode 600 and the bare file name, without its folder, make up the "begin" line. Four
    // bytes fit on a single data line, and "end" follows it directly.
    EXPECT_TRUE(c.data.contains("\r\nbegin 600 a.bin\r\n" + uuencodeLine("abcd") + "\r\nend\r\n")) << c.data.toStdString();
    // A lone "`" is a data line of length zero, which many encoders write before "end".
    EXPECT_FALSE(c.data.contains("\r\n`\r\nend"));
}
