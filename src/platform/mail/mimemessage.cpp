#include "platform/mail/mimemessage.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zorv::mail {

namespace {

constexpr qsizetype kMaxPlainSubject = 900;

bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Line breaks (and other control characters) in a header value become single blanks.
QString singleLine(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\x00-\\x1f\\x7f]+"));
    QString s = text;
    s.replace(breaks, QStringLiteral(" "));
    return s;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// Every line break of a text body as CRLF.
QByteArray crlfText(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s.toUtf8();
}

// RFC 2047 encoded words of at most 45 bytes of UTF-8 each (36 for the first, which shares
// its line with the header's name), never splitting a character.
QByteArray encodedWords(const QString& text)
{
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray c = text.mid(i, n).toUtf8();
        if (chunk.size() + c.size() > (out.isEmpty() ? 36 : 45))
            flush();
        chunk += c;
        i += n - 1;
    }
    flush();
    return out;
}

// A file-name parameter on continuation lines: quoted when plain ASCII, else in the UTF-8
// form of RFC 2231 split into pieces that keep every line short.
QByteArray fileNameParam(const char* key, const QString& name)
{
    const bool plain = isPlainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\'));
    if (plain)
        return QByteArray(";\r\n ") + key + "=\"" + name.toLatin1() + "\"";
    const QByteArray encoded = name.toUtf8().toPercentEncoding();
    QByteArray out;
    int index = 0;
    for (qsizetype i = 0; i < encoded.size(); ++index) {
        qsizetype n = std::min<qsizetype>(48, encoded.size() - i);
        // Never split a "%XX" escape.
        if (i + n < encoded.size()) {
            if (encoded.at(i + n - 1) == '%')
                n -= 1;
            else if (n >= 2 && encoded.at(i + n - 2) == '%')
                n -= 2;
        }
        out += QByteArray(";\r\n ") + key + "*" + QByteArray::number(index) + "*=" + (index == 0 ? "UTF-8''" : "")
            + encoded.mid(i, n);
        i += n;
    }
    return out;
}

QByteArray randomToken()
{
    return QUuid::createUuid().toByteArray(QUuid::Id128);
}

} // namespace

bool isValidAddress(const QString& address)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[!#-'*+\\-./0-9=?A-Z^-~]+@[A-Za-z0-9\\-._]+")));
    return !address.startsWith(QLatin1Char('-')) && re.match(address).hasMatch()
        && !address.endsWith(QLatin1Char('.')) && !address.contains(QStringLiteral("@."));
}

QStringList splitAddresses(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList out;
    for (const QString& part : text.split(separators)) {
        const QString a = part.trimmed();
        if (!a.isEmpty())
            out << a;
    }
    return out;
}

QByteArray encodeSubject(const QString& subject)
{
    const QString s = singleLine(subject);
    if (isPlainAscii(s) && s.size() <= kMaxPlainSubject)
        return s.toLatin1();
    return encodedWords(s);
}

QByteArray rfc5322Date(const QDateTime& when)
{
    const QLocale c = QLocale::c();
    const int offset = when.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

ComposedMail composeMessage(const MailMessage& message, const QDateTime& now)
{
    ComposedMail out;
    const QString from = message.from.trimmed();
    if (from.isEmpty()) {
        out.error = QStringLiteral("No sender address given");
        return out;
    }
    if (!isValidAddress(from)) {
        out.error = QStringLiteral("Invalid E-Mail Address : %1").arg(singleLine(from));
        return out;
    }
    const QStringList to = splitAddresses(message.to);
    if (to.isEmpty()) {
        out.error = QStringLiteral("No recipient address given");
        return out;
    }
    for (const QString& a : to) {
        if (!isValidAddress(a)) {
            out.error = QStringLiteral("Invalid E-Mail Address : %1").arg(singleLine(a));
            return out;
        }
    }

    struct Attachment {
        QString name;
        QByteArray type;
        QByteArray data;
    };
    std::vector<Attachment> files;
    QMimeDatabase mimeTypes;
    for (const QString& path : message.attachments) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            out.error = QStringLiteral("Attachment not found : %1").arg(path);
            return out;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            out.error = QStringLiteral("Cannot read the attachment : %1 (%2)").arg(path, f.errorString());
            return out;
        }
        const QString type = mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
        files.push_back({singleLine(info.fileName()), type.toLatin1(), f.readAll()});
    }

    const QByteArray domain = from.section(QLatin1Char('@'), 1).toLatin1();
    QByteArray m;
    m += "Date: " + rfc5322Date(now) + "\r\n";
    m += "Message-ID: <" + randomToken() + "@" + domain + ">\r\n";
    m += "From: " + from.toLatin1() + "\r\n";
    m += "To: " + to.join(QStringLiteral(", ")).toLatin1() + "\r\n";
    m += "Subject: " + encodeSubject(message.subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";

    const QByteArray bodyHeaders = QByteArray("Content-Type: ") + (message.html ? "text/html" : "text/plain")
        + "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray body = base64Lines(crlfText(message.body));

    if (files.empty()) {
        m += bodyHeaders + body;
    } else {
        const QByteArray boundary = "=_zorv_" + randomToken();
        m += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
        m += "This is a multi-part message in MIME format.\r\n";
        m += "--" + boundary + "\r\n" + bodyHeaders + body;
        for (const Attachment& a : files) {
            m += "--" + boundary + "\r\n";
            m += "Content-Type: " + a.type + fileNameParam("name", a.name) + "\r\n";
            m += "Content-Disposition: attachment" + fileNameParam("filename", a.name) + "\r\n";
            m += "Content-Transfer-Encoding: base64\r\n\r\n";
            m += base64Lines(a.data);
        }
        m += "--" + boundary + "--\r\n";
    }

    out.data = m;
    out.sender = from;
    out.recipients = to;
    return out;
}

} // namespace zorv::mail
