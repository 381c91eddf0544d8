#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Reading a received mail (RFC 5322 with the MIME structure of RFC 2045 and 2046) into its
// header fields, text and HTML bodies and attachments. Built for mail from anywhere: a
// malformed message gives what can be read of it and never more work than its size allows.
namespace zorv::net {

struct MailAttachment {
    QString Name;        // the mail's name without its blanks, safe as a file name (safeAttachmentName);
                         // "unnamed" when the mail gave none
    QString contentType; // lower case, as "application/pdf"
    QByteArray data;     // decoded content
};

struct MailMessage {
    QString Header;  // the header block, each folded line joined to the one before by one blank
    QString From;    // header fields (the last line of each name), encoded words decoded
    QString To;
    QString Date;
    QString Subject;
    QString TextBody; // the last text/plain part that is no attachment, decoded to text
    QString HtmlBody; // the last text/html part that is no attachment
    qsizetype Size = 0; // bytes of the whole mail
    QList<MailAttachment> Attachments;
};

// A header value split into its lower-case value and parameters (RFC 2045 quoted strings,
// RFC 2231 continued and encoded parameters, RFC 2047 words inside a quoted name).
struct HeaderValue {
    QByteArray value;
    QString parameter(QByteArrayView name) const;
    QList<QPair<QByteArray, QString>> parameters; // names in lower case, in order
};
HeaderValue parseHeaderValue(QByteArrayView text);

// How deep multiparts may nest and how many parts one mail may have; what lies beyond is left.
inline constexpr int kMaxMimeDepth = 12;
inline constexpr int kMaxMimeParts = 1000;

MailMessage parseMail(QByteArrayView raw);

// A name from a mail made safe as a file name in a folder of ours: no folder part (neither "/"
// nor "\"), no control characters, none of <>:"|?*, no leading dots (no hidden file, never
// "." or ".."), no trailing dots or blanks, at most 200 bytes of UTF-8 with the extension kept;
// "unnamed" when nothing is left.
QString safeAttachmentName(const QString& name);

// Writes an attachment into `folder` under its safe name, "name (2).ext" and so on when the
// name is taken (an existing file is never overwritten), readable by the owner only. Returns the
// path written, or an empty text with *error set.
QString saveAttachment(const MailAttachment& attachment, const QString& folder, QString* error = nullptr);

} // namespace zorv::net
