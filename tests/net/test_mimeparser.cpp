/*
 * Hands raw mails, written out by hand or generated, to parseMail and compares the decoded
 * headers, bodies and attachments with exact values. One test takes its input from composeMessage,
 * so writer and reader are checked against each other. Damaged and oversized mails are held to
 * looser limits: the recorded size, a highest number of attachments and clean names. Attachment
 * names are then tested directly through safeAttachmentName, and through saveAttachment, which
 * writes into a temporary folder. The tests share no state beyond the crlf helper and can run in
 * any order.
 */
#include "net/mimeparser.h"
#include "platform/mail/mimemessage.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace zorv::net;

namespace {

// Expects text with bare LF line ends: a CRLF already present would turn into CR CR LF. The
// argument is taken by value, so the in-place replace changes a copy.
QByteArray crlf(QByteArray text) { return text.replace("\n", "\r\n"); }

} // namespace

TEST(MimeParser, HeaderFieldsAndASinglePart)
{
    // The body ends its first line with "=", a soft line break of quoted-printable. It vanishes
    // together with the line end, so "au lait" and " ready" become one line. =E9 is one byte that
    // becomes é through the ISO-8859-1 named in the header.
    const QByteArray raw = crlf("Received: from x\n"
                                "Subject: part one\n"
                                "\tpart two\n"
                                "From: =?utf-8?B?4KSw4KS14KS/?= <ravi@example.in>\n"
                                "To: hr@zorv.in\n"
                                "Date: Mon, 14 Dec 2026 10:00:00 +0530\n"
                                "Content-Type: text/plain; charset=\"iso-8859-1\"\n"
                                "Content-Transfer-Encoding: quoted-printable\n"
                                "\n"
                                "Caf=E9 au lait=\n"
                                " ready\n");
    const MailMessage m = parseMail(raw);
    // A folded line joins the one before it with one blank.
    EXPECT_EQ(m.Subject, QStringLiteral("part one part two"));
    EXPECT_EQ(m.From, QStringLiteral("रवि <ravi@example.in>"));
    EXPECT_EQ(m.To, QStringLiteral("hr@zorv.in"));
    EXPECT_EQ(m.Date, QStringLiteral("Mon, 14 Dec 2026 10:00:00 +0530"));
    // The last line end belongs to a single-part body and stays, unlike that of a part inside a
    // multipart.
    EXPECT_EQ(m.TextBody, QStringLiteral("Café au lait ready\r\n"));
    EXPECT_TRUE(m.HtmlBody.isEmpty());
    EXPECT_TRUE(m.Attachments.isEmpty());
    // Size counts the bytes of the raw mail, headers included, before any decoding.
    EXPECT_EQ(m.Size, raw.size());
    EXPECT_TRUE(m.Header.startsWith(QStringLiteral("Received: from x\r\nSubject: part one part two\r\n")));

    // A name with a blank before its colon is no field; a later line of a name replaces the earlier.
    const MailMessage twice = parseMail(crlf("From : a@b.in\nSubject: first\nSubject: second\n\nx\n"));
    EXPECT_TRUE(twice.From.isEmpty());
    EXPECT_EQ(twice.Subject, QStringLiteral("second"));

    // Of two text parts the last one read stays.
    const MailMessage two = parseMail(crlf("Content-Type: multipart/mixed; boundary=z\n\n--z\n\none\n--z\n"
                                           "Content-Type: text/plain\n\ntwo\n--z--\n"));
    // The first part has no header at all and still counts as text. The line break before a
    // delimiter belongs to the delimiter, so the result is "two" without a line end.
    EXPECT_EQ(two.TextBody, QStringLiteral("two"));

    // An HTML mail fills the HTML body, also with LF line ends only.
    const MailMessage html = parseMail("Subject: h\nContent-Type: TEXT/HTML\n\n<p>x</p>\n");
    // The type matches in any letter case, and the bare LF at the end of the body is kept rather
    // than turned into CRLF.
    EXPECT_EQ(html.HtmlBody, QStringLiteral("<p>x</p>\n"));
    EXPECT_TRUE(html.TextBody.isEmpty());
}

TEST(MimeParser, NestedPartsAndAttachmentNames)
{
    // The length has to be given because the data holds a NUL, at which a plain C string would end
    // after eight bytes. 19 is the 18 bytes written plus the literal's own closing NUL.
    const QByteArray pdf("%PDF-1.4\x00\x01\xff binary", 19);
    // The outer multipart holds a nested one, whose quoted boundary contains a blank, and six
    // further parts. The first attachment's name comes in two numbered pieces: piece 0 is
    // percent-encoded and carries the character set, piece 1 is plain quoted text. The Base64 text
    // is added as a single line outside the string literals.
    const QByteArray raw = crlf("From: a@b.in\n"
                                "Subject: =?UTF-8?Q?Salary_slip?=\n"
                                "MIME-Version: 1.0\n"
                                "Content-Type: multipart/mixed; boundary=outer\n"
                                "\n"
                                "preamble that no reader shows\n"
                                "--outer\n"
                                "Content-Type: multipart/alternative;\n"
                                " boundary=\"in ner\"\n"
                                "\n"
                                "--in ner\n"
                                "Content-Type: text/plain; charset=utf-8\n"
                                "Content-Transfer-Encoding: base64\n"
                                "\n"
                                "4KS14KWH4KSk4KSoIHNsaXA=\n"
                                "--in ner\n"
                                "Content-Type: text/html; charset=utf-8\n"
                                "\n"
                                "<b>slip</b>\n"
                                "--in ner--\n"
                                "--outer\n"
                                "Content-Type: application/pdf\n"
                                "Content-Disposition: attachment;\n"
                                " filename*0*=UTF-8''%E0%A4%B5%E0%A5%87%E0%A4%A4%E0%A4%A8;\n"
                                " filename*1=\" slip.pdf\"\n"
                                "Content-Transfer-Encoding: base64\n"
                                "\n")
        + pdf.toBase64() + crlf("\n"
                                "--outer\n"
                                "Content-Type: application/octet-stream; name=\"=?utf-8?Q?r=C3=A9sum=C3=A9.txt?=\"\n"
                                "\n"
                                "plain bytes\n"
                                "--outer\n"
                                "Content-Type: application/octet-stream\n"
                                "Content-Disposition: attachment; filename=\"../../etc/passwd\"\n"
                                "\n"
                                "x\n"
                                "--outer\n"
                                "Content-Type: image/png\n"
                                "\n"
                                "no name\n"
                                "--outer\n"
                                "Content-Type: application/pdf; name=\"slip.pdf\"\n"
                                "Content-Disposition: attachment; filename=\"other.pdf\"\n"
                                "\n"
                                "a\n"
                                "--outer\n"
                                "Content-Disposition: attachment; filename=\"first.pdf\"\n"
                                "Content-Type: application/pdf; name=\"second.pdf\"\n"
                                "\n"
                                "b\n"
                                "--outer--\n"
                                "epilogue\n");
    const MailMessage m = parseMail(raw);
    EXPECT_EQ(m.Subject, QStringLiteral("Salary slip"));
    EXPECT_EQ(m.TextBody, QStringLiteral("वेतन slip"));
    // Both bodies come from the nested multipart, so its parts must be read as if they stood in
    // the outer one.
    EXPECT_EQ(m.HtmlBody, QStringLiteral("<b>slip</b>"));
    // Six parts of the outer multipart are not text. Checking the count with ASSERT ends the test
    // before at() can reach past the list.
    ASSERT_EQ(m.Attachments.size(), 6);
    // Names lose their blanks.
    EXPECT_EQ(m.Attachments.at(0).Name, QStringLiteral("वेतनslip.pdf"));
    EXPECT_EQ(m.Attachments.at(0).contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(m.Attachments.at(0).data, pdf);
    // The name is an encoded word inside a quoted parameter, a form the MIME standard does not
    // allow but which is decoded here all the same.
    EXPECT_EQ(m.Attachments.at(1).Name, QStringLiteral("résumé.txt"));
    EXPECT_EQ(m.Attachments.at(1).data, QByteArray("plain bytes"));
    // Just the last piece of the path is left, so the folders in the name are gone before a caller
    // sees it.
    EXPECT_EQ(m.Attachments.at(2).Name, QStringLiteral("passwd"));
    // A part that is not text is kept even without a name and gets this fixed one.
    EXPECT_EQ(m.Attachments.at(3).Name, QStringLiteral("unnamed"));
    EXPECT_EQ(m.Attachments.at(3).contentType, QStringLiteral("image/png"));
    // Of a name and a file name, that of the header line that comes first.
    EXPECT_EQ(m.Attachments.at(4).Name, QStringLiteral("slip.pdf"));
    EXPECT_EQ(m.Attachments.at(5).Name, QStringLiteral("first.pdf"));
}

TEST(MimeParser, WhatOurOwnSenderWritesReadsBack)
{
    // The folder must outlive composeMessage, since the attachment is handed over as a path and
    // not as data.
    QTemporaryDir dir;
    // 0x9c on its own is not valid UTF-8, so these bytes come back equal only if nothing on the
    // way treats them as text.
    const QByteArray pdf = QByteArray("%PDF-1.7\n") + QByteArray(5000, '\x9c');
    const QString path = dir.filePath(QStringLiteral("वेतन पर्ची \"अप्रैल\".pdf"));
    {
        // The inner block closes the file, which flushes it to disk before the mail is composed
        // from it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
    }
    // This is the sender's type from zorv::mail. The plain name MailMessage further down means the
    // reader's type from zorv::net, so the qualifier is needed.
    zorv::mail::MailMessage out;
    out.from = QStringLiteral("hr@zorv.in");
    out.fromName = QStringLiteral("वेतन विभाग");
    out.to = QStringLiteral("ravi@example.in");
    out.toNames = {QStringLiteral("ரவி குமார்")};
    out.subject = QStringLiteral("Salary Slip – ಏಪ್ರಿಲ್ 2026, a subject long enough to be folded over several lines");
    out.body = QStringLiteral("Dear Ravi,\n.\nनमस्ते ₹ 12,345.00\nRegards");
    out.attachments = {path};
    // The fixed time makes the Date header predictable: 19800 seconds are five and a half hours,
    // written as +0530.
    const zorv::mail::ComposedMail c =
        zorv::mail::composeMessage(out, QDateTime(QDate(2026, 4, 30), QTime(9, 0), QTimeZone(19800)));
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();

    const MailMessage in = parseMail(c.data);
    EXPECT_EQ(in.From, QStringLiteral("वेतन विभाग <hr@zorv.in>"));
    EXPECT_EQ(in.To, QStringLiteral("ரவி குமார் <ravi@example.in>"));
    // Folding and encoding must leave no trace: a blank lost or added where two lines are joined
    // would make the texts differ.
    EXPECT_EQ(in.Subject, out.subject);
    EXPECT_EQ(in.Date, QStringLiteral("Thu, 30 Apr 2026 09:00:00 +0530"));
    // The empty line before the body and the two after it are the body's.
    EXPECT_EQ(in.TextBody, QStringLiteral("\r\nDear Ravi,\r\n.\r\nनमस्ते ₹ 12,345.00\r\nRegards\r\n\r\n"));
    ASSERT_EQ(in.Attachments.size(), 1);
    // Two steps shape the name: the blank is dropped and each double quote becomes an underscore.
    // The name read back therefore differs from that of the file sent, while the data below does
    // not.
    EXPECT_EQ(in.Attachments.at(0).Name, QStringLiteral("वेतनपर्ची_अप्रैल_.pdf"));
    EXPECT_EQ(in.Attachments.at(0).data, pdf);
}

TEST(MimeParser, MalformedMailNeverCrashesAndStaysBounded)
{
    // Builds multiparts b0 to b199, each opened inside the one before and none closed, with a text
    // part at the bottom. It tries how the parser copes with depth.
    QByteArray deep = "Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
    for (int i = 1; i < 200; ++i)
        deep += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" + QByteArray::number(i)
            + "\r\n\r\n";
    deep += "--b199\r\nContent-Type: text/plain\r\n\r\ndeep text\r\n";

    QByteArray many = "Content-Type: multipart/mixed; boundary=m\r\n\r\n";
    for (int i = 0; i < 5000; ++i)
        many += "--m\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n";

    QByteArray params = "Content-Type: application/pdf";
    for (int i = 0; i < 100000; ++i)
        params += "; a" + QByteArray::number(i) + "=1";
    params += "\r\n\r\nbody";

    // A megabyte of "=?" that never closes, in the subject.
    QByteArray openWords = "Subject: ";
    // Each round adds eight bytes, which makes roughly 131,000 openings without an end. A parser
    // that searched to the end of the line from each of them would take quadratic time.
    while (openWords.size() < 1024 * 1024)
        openWords += "=?a?B?x ";
    openWords += "\r\n\r\nbody";

    QByteArray noise(64 * 1024, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. bounded(256)
    // yields 0 to 255.
    QRandomGenerator rng(42);
    for (char& b : noise)
        b = static_cast<char>(rng.bounded(256));

    struct Case {
        const char* name;
        QByteArray raw;
        // An upper limit, not an expected count: how much of a damaged mail becomes an attachment
        // is left open.
        qsizetype maxAttachments;
    } cases[] = {
        {"empty", QByteArray(), 0},
        {"no empty line", "Subject: only headers", 0},
        {"no colon", "Subject\r\n: x\r\n\r\nbody", 0},
        {"multipart without boundary", "Content-Type: multipart/mixed\r\n\r\n--x\r\nhello", 0},
        {"closing never comes", "Content-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\nContent-Type: image/gif\r\n\r\nGIF", 1},
        {"empty part", "Content-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\n--z\r\n--z--\r\n", 1},
        {"delimiter on the last line", "Content-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\n\r\ntext\r\n--z--", 0},
        {"nested 200 deep", deep, 0},
        {"5000 parts", many, kMaxMimeParts},
        {"100000 parameters", params, 1},
        {"continuation index out of range", "Content-Type: application/pdf; name*999999999=x; name*0=a\r\n\r\nb", 1},
        {"broken base64 and quoted-printable",
         "Content-Type: multipart/mixed; boundary=q\r\n\r\n--q\r\nContent-Type: application/pdf; name=a.pdf\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n!!*==\r\n--q\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n=\r\n=Z=\r\n--q--\r\n",
         1},
        {"random bytes", noise, 1},
        {"encoded words that never close", openWords, 0},
    };
    for (const Case& c : cases) {
        const MailMessage m = parseMail(c.raw);
        EXPECT_EQ(m.Size, c.raw.size()) << c.name;
        EXPECT_LE(m.Attachments.size(), c.maxAttachments) << c.name;
        // Cleaning a name that is already clean must change nothing, so equality shows that
        // parseMail hands out names in their cleaned form.
        for (const MailAttachment& a : m.Attachments)
            EXPECT_EQ(safeAttachmentName(a.Name), a.Name) << c.name;
    }
    // What can be read of a damaged mail is read.
    EXPECT_EQ(parseMail("Content-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\n\r\ntext\r\n--z--").TextBody, QStringLiteral("text"));
    // Without a boundary the multipart cannot be split, and its whole body is read as text.
    EXPECT_EQ(parseMail("Content-Type: multipart/mixed\r\n\r\nhello").TextBody, QStringLiteral("hello"));
    // value(0) returns an empty attachment when the list is empty, so a missing part shows as a
    // failed comparison and not as an access outside the list.
    EXPECT_EQ(parseMail(params).Attachments.value(0).data, QByteArray("body"));
    // The piece numbered 999999999 is ignored and piece 0 alone makes the name. The number must
    // not be used as a size to allocate or a range to count through.
    EXPECT_EQ(parseMail("Content-Type: application/pdf; name*999999999=x; name*0=a\r\n\r\nb").Attachments.value(0).Name,
              QStringLiteral("a"));
}

// Forbidden characters become underscores, while control characters vanish. Dots at the start and
// blanks or dots at the end are cut, and if nothing remains the name is "unnamed". Inner blanks
// stay here, although parseMail delivers names without them.
TEST(MimeParser, AttachmentNamesBecomeSafeFileNames)
{
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("slip.pdf"), QStringLiteral("slip.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\Windows\\evil.bat"), QStringLiteral("evil.bat")},
        {QStringLiteral("C:\\temp\\a.pdf"), QStringLiteral("a.pdf")},
        {QStringLiteral(".."), QStringLiteral("unnamed")},
        {QStringLiteral("."), QStringLiteral("unnamed")},
        {QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("dir/"), QStringLiteral("unnamed")},
        {QStringLiteral("a\r\nb\t.pdf"), QStringLiteral("ab.pdf")},
        {QStringLiteral("a<b>c:d\"e|f?g*h.pdf"), QStringLiteral("a_b_c_d_e_f_g_h.pdf")},
        {QStringLiteral("name. . ."), QStringLiteral("name")},
        {QStringLiteral("  spaced  .pdf  "), QStringLiteral("spaced  .pdf")},
        {QStringLiteral("a\u202Efdp.exe"), QStringLiteral("afdp.exe")}, // no right-to-left override
        {QStringLiteral("वेतन पर्ची.pdf"), QStringLiteral("वेतन पर्ची.pdf")},
        {QString(), QStringLiteral("unnamed")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeAttachmentName(c.in), c.out) << c.in.toStdString();
    // Each character takes three bytes in UTF-8, 904 with the suffix. Of the 200 allowed bytes
    // ".pdf" takes 4; 65 whole characters fill 195 of the other 196, which makes 199. The limit
    // counts bytes, and the suffix survives the cut.
    const QString longName = QString(300, QChar(0x0935)) + QStringLiteral(".pdf");
    const QString cut = safeAttachmentName(longName);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_GT(cut.toUtf8().size(), 190);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".pdf")));
    // A name of a million characters from a hostile mail is cut as quickly as a short one.
    const QString huge = safeAttachmentName(QString(1000000, QLatin1Char('a')) + QStringLiteral(".pdf"));
    // With one byte per character the limit is met exactly: 196 and 4 make 200.
    EXPECT_EQ(huge, QString(196, QLatin1Char('a')) + QStringLiteral(".pdf"));
}

TEST(MimeParser, SavedAttachmentsNeverReplaceAFile)
{
    QTemporaryDir dir;
    const MailAttachment a{QStringLiteral("slip.pdf"), QStringLiteral("application/pdf"), QByteArray("first")};
    QString error;
    const QString p1 = saveAttachment(a, dir.path(), &error);
    ASSERT_FALSE(p1.isEmpty()) << error.toStdString();
    const QString p2 = saveAttachment({QStringLiteral("slip.pdf"), {}, QByteArray("second")}, dir.path(), &error);
    ASSERT_FALSE(p2.isEmpty()) << error.toStdString();
    EXPECT_EQ(QFileInfo(p1).fileName(), QStringLiteral("slip.pdf"));
    // The second file of a name is numbered 2, ahead of the suffix, so the file type is kept.
    EXPECT_EQ(QFileInfo(p2).fileName(), QStringLiteral("slip (2).pdf"));
    QFile f1(p1), f2(p2);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f1.readAll(), QByteArray("first"));
    EXPECT_EQ(f2.readAll(), QByteArray("second"));
    // The masked bits must all be clear: neither the group nor others may read a saved attachment.
    EXPECT_EQ(QFileInfo(p1).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // A name that climbs out of the folder lands inside it.
    const QString p3 = saveAttachment({QStringLiteral("../escape.txt"), {}, QByteArray("x")}, dir.path(), &error);
    EXPECT_EQ(QFileInfo(p3).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).absoluteFilePath(QStringLiteral("../escape.txt"))));
    // A missing target folder is not created: the call returns an empty path and fills in the
    // error text.
    EXPECT_TRUE(saveAttachment(a, dir.filePath(QStringLiteral("missing")), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(MimeParser, TextWithoutACharacterSetReadsAsUtf8OrLatin1)
{
    // 0xE9 followed by a line end is not valid UTF-8, so the text is read as Latin-1, where that
    // byte is é.
    EXPECT_EQ(parseMail("Subject: x\r\n\r\nCaf\xe9\r\n").TextBody, QStringLiteral("Café\r\n"));
    // A declared us-ascii does not cover bytes above 127, so the same fallback applies.
    EXPECT_EQ(parseMail("Content-Type: text/plain; charset=us-ascii\r\n\r\nCaf\xe9").TextBody, QStringLiteral("Café"));
    // The same lack of a character set with valid UTF-8 must not end up as Latin-1, so UTF-8 has
    // to be tried first.
    EXPECT_EQ(parseMail(QByteArray("Subject: x\r\n\r\n") + QStringLiteral("वेतन").toUtf8()).TextBody, QStringLiteral("वेतन"));
    // Byte 0x80 is the euro sign in windows-1252 but a control character in Latin-1, so the two
    // must not be treated as one. The blank also ends the hex escape, which would otherwise take
    // in the 5.
    EXPECT_EQ(parseMail("Content-Type: text/plain; charset=windows-1252\r\n\r\n\x80 5").TextBody, QStringLiteral("€ 5"));
}
