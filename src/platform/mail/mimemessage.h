#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One mail message and its MIME form.
namespace zorv::mail {

struct MailMessage {
    QString to;         // one or more addresses, separated by `delimiter`
    QString from;       // the sender's address
    QString fromName;   // the sender's display name; blank: none
    QStringList toNames; // display names of the `to` addresses, by position; missing or blank: none
    QString cc;         // carbon-copy addresses, separated as `to`
    QString delimiter = QStringLiteral(";"); // separates the addresses of to, cc and bcc (its first
                                              // character; blank: each list is one address)
    QString bcc;        // blind-copy addresses: in the envelope only, never in a header
    QString replyTo;    // blank: none; taken trimmed, as it is (line breaks become blanks)
    QString subject;
    QString body;
    bool html = false;       // the body is HTML rather than plain text; an attached file whose name
                             // a tag of the body names (<img src="C:/pics/logo.png">) is shown in
                             // the body (see linkEmbeddedFiles)
    QStringList attachments; // paths of files to attach
    bool uuencode = false;   // the attachments uuencoded after a plain text body, without MIME, for
                             // readers of old; an HTML body cannot go this way
    int priority = 3;        // any but 3 adds "X-Priority" with the number and "X-MSMail-Priority"
                             // with priorityName; set both through setPriority
    QString priorityName;    // "High" for 1, "Normal" for 3, "Low" for 5; another number keeps the
                             // word of the priority set before it (blank until 1, 3 or 5 was set)
    bool receipt = false;    // asks the reader's program for a read receipt to the sender
                             // ("Disposition-Notification-To")
    QString contentBase;     // an HTML body's base address (made as contentBaseOf says); blank: none

    // Sets the priority and, for 1, 3 and 5, its word (priorityText); another number keeps the word.
    void setPriority(int value);
};

// The "X-MSMail-Priority" word of a priority: "High" for 1, "Normal" for 3, "Low" for 5; blank
// for any other number.
QString priorityText(int priority);

// A content base as an HTML body names it: blank for a blank text; else every backslash turned
// into "/", "http://" put in front unless the text holds "http://" anywhere (any case), and "/"
// at its end ("intranet\payroll" gives "http://intranet/payroll/").
QString contentBaseOf(const QString& text);

// The body with every tag attribute that names one of `fileNames` (in a path or alone, letter
// case aside) pointing at "cid:<file name>" instead, and for each file name whether it was
// linked. A name outside any tag, or in a tag without an attribute before it, is left alone;
// linking a linked body again changes nothing.
struct LinkedBody {
    QString html;
    QList<bool> linked; // by position in fileNames
};
LinkedBody linkEmbeddedFiles(const QString& html, const QStringList& fileNames);

// One line of uuencode for at most 45 bytes: the length character, then four characters for
// every three bytes (the last group filled with zero bits), "`" standing for the value 0.
QByteArray uuencodeLine(const QByteArray& bytes);

// The message as it goes to the server, or why it cannot be made.
struct ComposedMail {
    QByteArray data;        // headers and body, CRLF line ends
    QString sender;         // envelope sender
    QStringList recipients; // envelope recipients
    // Where each attached file's part begins in `data`, with the step a sender tells when it gets
    // there: "Sending Attachment, <file name>..." or, for a picture the body shows, "Sending
    // Embedded File, <file name>...".
    struct Part {
        qsizetype offset = 0;
        QString status;
    };
    QList<Part> parts;
    QString error;          // blank when the message could be made; else every fault, one a line (CRLF between)
};

// The most addresses one message goes to (To, Cc and Bcc together).
inline constexpr int kMaxRecipients = 100;

// A plain address "local@domain" as mail servers take it today: the local part a dot-atom of
// printable ASCII (no blanks, line breaks, brackets or list separators, not starting with '-',
// at most 64 characters); the domain either a host name of at least two labels (letters, digits
// and inner hyphens, at most 63 characters each, 253 in all) whose last label is no number and
// has two characters at least, so any top-level domain of today or tomorrow passes ("in",
// "photography", "xn--h2brj9c"), or an IPv4 address literal in brackets ("[192.0.2.1]").
bool isValidAddress(const QString& address);
// The addresses of a recipient text, trimmed, blanks dropped.
QStringList splitAddresses(const QString& text);
// The elements of an address list: none for an empty text, else the text split at the first
// character of `delimiter` (the whole text when it is blank), empty elements kept; each trimmed,
// its CR LF pairs and tabs removed ("a@x.in;" gives "a@x.in" and "").
QStringList splitAddressList(const QString& text, const QString& delimiter);

// Builds the message: From, To, Cc, Subject, Reply-to ("<address>"), Date, Message-ID, then with
// MIME: MIME-Version, [X-Priority and X-MSMail-Priority], [Disposition-Notification-To: the From
// header's text], then the
// text body (7bit or quoted-printable, see encodeTextBody) and the attachments (base64) as a
// multipart/mixed message, or multipart/related when an HTML body shows attached pictures (each
// such part carries "Content-ID: <file name>"). With `uuencode` the header block ends with the
// date and Message-ID: the body, then each file between "begin 600 <name>" and "end", without a
// line of length 0 before "end" (a uuencoded message cannot carry
// an HTML body or a body outside ASCII: both are refused). In both forms two empty lines follow
// the headers (the first ends them) and two the body. An HTML body carries "Content-Base"
// when the message names one. Every line ends in CRLF; dot-stuffing is the transport's (the SMTP
// session doubles a leading "." of every line). Line breaks in the subject and names fold to
// blanks. Faults give an error with one line for each kind: "Missing or Invalid Sender E-mail
// Address", "Missing or Invalid Recipient E-mail Address", "Invalid Cc: Recipient E-mail
// Address", "Invalid Bcc: Recipient E-mail Address", "No Recipient E-mail Address Specified"
// (none in To, Cc and Bcc together; a message for Cc or Bcc alone has an empty "To: "),
// "Too many recipients" (more than kMaxRecipients), "The file you tried to attach does not
// exist", and, naming what is at fault, an unreadable attachment. The address lists are split
// by the message's delimiter (splitAddressList): an empty element is an invalid address. The
// reply address and the content base go as they are given. No line of a message is longer than 998 characters: a
// message that would hold one (a uuencoded body's own long line, a content base of that length)
// is refused with an error.
ComposedMail composeMessage(const MailMessage& message, const QDateTime& now = QDateTime::currentDateTime());

// The subject as a header value: itself when plain ASCII, else RFC 2047 encoded words in UTF-8
// (the shorter of the Q and the B form) folded onto lines of at most 76 characters.
QByteArray encodeSubject(const QString& subject);
// A display name as the phrase before "<address>": a quoted string when plain ASCII of at most
// 200 characters, else RFC 2047 encoded words in UTF-8 (the shorter of the Q and the B form)
// folded onto lines of at most 76 characters, so that names in Indian scripts arrive as written
// and a name of any length keeps its header lines short. Line breaks become blanks.
QByteArray encodeDisplayName(const QString& name);
// A text body for the wire: CRLF line ends; "7bit" when it is ASCII with lines of at most 998
// characters, else quoted-printable of its UTF-8 (lines of at most 76 characters). Returns the
// transfer encoding's name and the encoded body.
struct EncodedBody {
    QByteArray transferEncoding;
    QByteArray data;
};
EncodedBody encodeTextBody(const QString& text);
// A date in the form of RFC 5322, the day without a leading zero: "Sun, 5 Apr 2026 07:30:00 +0530".
QByteArray rfc5322Date(const QDateTime& when);

} // namespace zorv::mail
