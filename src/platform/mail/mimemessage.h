#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One mail message and its MIME form.
namespace zorv::mail {

struct MailMessage {
    QString to;      // one or more addresses, separated by ',' or ';'
    QString from;    // the sender's address
    QString subject;
    QString body;
    bool html = false;       // the body is HTML rather than plain text
    QStringList attachments; // paths of files to attach
};

// The message as it goes to the server, or why it cannot be made.
struct ComposedMail {
    QByteArray data;        // headers and body, CRLF line ends
    QString sender;         // envelope sender
    QStringList recipients; // envelope recipients
    QString error;          // blank when the message could be made
};

// A plain address "local@domain": printable ASCII, no blanks, line breaks, brackets or list
// separators, not starting with '-'.
bool isValidAddress(const QString& address);
// The addresses of a recipient text, trimmed, blanks dropped.
QStringList splitAddresses(const QString& text);

// Builds the message: Date, Message-ID, From, To, Subject, MIME-Version, then the body (and the
// attachments as a multipart/mixed message), every part base64-encoded. Line breaks in the
// subject fold to blanks; invalid addresses and unreadable attachments give an error.
ComposedMail composeMessage(const MailMessage& message, const QDateTime& now = QDateTime::currentDateTime());

// The subject as a header value: itself when plain ASCII, else RFC 2047 encoded words.
QByteArray encodeSubject(const QString& subject);
// A date in the form of RFC 5322, "Sun, 13 Dec 2026 07:30:00 +0530".
QByteArray rfc5322Date(const QDateTime& when);

} // namespace zorv::mail
