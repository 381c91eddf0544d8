#include "platform/mail/mimemessage.h"

#include "platform/mail/hostcheck.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace zorv::mail {

namespace {

constexpr qsizetype kMaxPlainSubject = 900;
// The longest display name sent as a quoted string; a longer one goes as encoded words, which
// fold, so that its header line stays far within the limit of 998 characters whatever the
// address beside it.
constexpr qsizetype kMaxQuotedName = 200;
// No line of a message may be longer (RFC 5322, 2.1.1).
constexpr qsizetype kMaxLine = 998;

// The length of the longest line of CRLF-separated data, its line end left out.
qsizetype longestLine(const QByteArray& data)
{
    qsizetype longest = 0;
    qsizetype from = 0;
    while (from < data.size()) {
        qsizetype end = data.indexOf("\r\n", from);
        if (end < 0)
            end = data.size();
        longest = std::max(longest, end - from);
        from = end + 2;
    }
    return longest;
}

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

// RFC 2047 encoded words in UTF-8, B form, of at most 45 bytes each (36 for the first, which
// shares its line with the header's name), never splitting a character.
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

// The same words in the Q form: a blank as "_", letters and digits as themselves, and so are
// "!*+-/" in a phrase (RFC 2047, 5 (3)) or any printable character but "=?_" in unstructured
// text such as a subject (5 (1)); every other byte as "=XX"; at most 60 encoded characters a
// word, never splitting a character.
QByteArray encodedWordsQ(const QString& text, bool phrase)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?Q?" + chunk + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QByteArray encoded;
        for (const char ch : text.mid(i, n).toUtf8()) {
            const auto b = static_cast<unsigned char>(ch);
            if (std::isalnum(b) && b < 0x80)
                encoded += ch;
            else if (ch == ' ')
                encoded += '_';
            else if (ch == '!' || ch == '*' || ch == '+' || ch == '-' || ch == '/')
                encoded += ch;
            else if (!phrase && b > 32 && b < 127 && ch != '=' && ch != '?' && ch != '_')
                encoded += ch;
            else
                encoded += QByteArray("=") + hex[b >> 4] + hex[b & 15];
        }
        if (chunk.size() + encoded.size() > (out.isEmpty() ? 48 : 60))
            flush();
        chunk += encoded;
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

QString priorityText(int priority)
{
    switch (priority) {
    case 1:
        return QStringLiteral("High");
    case 3:
        return QStringLiteral("Normal");
    case 5:
        return QStringLiteral("Low");
    default:
        return {};
    }
}

void MailMessage::setPriority(int value)
{
    priority = value;
    if (const QString word = priorityText(value); !word.isEmpty())
        priorityName = word;
}

QString contentBaseOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString s = text;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!s.contains(QLatin1String("http://"), Qt::CaseInsensitive))
        s.prepend(QLatin1String("http://"));
    if (!s.endsWith(QLatin1Char('/')))
        s += QLatin1Char('/');
    return s;
}

bool isValidAddress(const QString& address)
{
    static const QRegularExpression local(
        QRegularExpression::anchoredPattern(QStringLiteral("[!#-'*+\\-/0-9=?A-Z^-~]+(\\.[!#-'*+\\-/0-9=?A-Z^-~]+)*")));
    static const QRegularExpression literal(
        QRegularExpression::anchoredPattern(QStringLiteral("\\[(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\]")));
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')))
        return false;
    const QString user = address.left(at);
    const QString domain = address.mid(at + 1);
    if (user.size() > 64 || user.startsWith(QLatin1Char('-')) || !local.match(user).hasMatch())
        return false;
    if (const QRegularExpressionMatch m = literal.match(domain); m.hasMatch()) {
        for (int i = 1; i <= 4; ++i)
            if (m.captured(i).toInt() > 255)
                return false;
        return true;
    }
    return isDomainName(domain);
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

QStringList splitAddressList(const QString& text, const QString& delimiter)
{
    if (text.isEmpty())
        return {};
    const QStringList parts = delimiter.isEmpty() ? QStringList{text} : text.split(delimiter.at(0));
    QStringList out;
    for (const QString& part : parts) {
        QString a = part.trimmed();
        a.remove(QStringLiteral("\r\n"));
        a.remove(QLatin1Char('\t'));
        out << a;
    }
    return out;
}

QByteArray encodeSubject(const QString& subject)
{
    const QString s = singleLine(subject);
    if (isPlainAscii(s) && s.size() <= kMaxPlainSubject)
        return s.toLatin1();
    const QByteArray b = encodedWords(s);
    const QByteArray q = encodedWordsQ(s, false);
    return q.size() < b.size() ? q : b;
}

QByteArray encodeDisplayName(const QString& name)
{
    const QString s = singleLine(name).trimmed();
    if (s.isEmpty())
        return {};
    if (isPlainAscii(s) && s.size() <= kMaxQuotedName) {
        QByteArray quoted = "\"";
        for (const QChar c : s) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                quoted += '\\';
            quoted += c.toLatin1();
        }
        return quoted + "\"";
    }
    const QByteArray b = encodedWords(s);
    const QByteArray q = encodedWordsQ(s, true);
    return q.size() < b.size() ? q : b;
}

EncodedBody encodeTextBody(const QString& text)
{
    const QByteArray utf8 = crlfText(text);
    bool plain = true;
    qsizetype lineLength = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            lineLength = 0;
            continue;
        }
        if (ch != '\r')
            ++lineLength;
        if (b >= 0x80 || b == 0 || lineLength > 998) {
            plain = false;
            break;
        }
    }
    if (plain)
        return {"7bit", utf8};

    // Quoted-printable (RFC 2045, 6.7): hard line breaks stay CRLF; "=" and bytes outside
    // 33..126 become "=XX", a blank or tab only at the end of a line; soft breaks keep every
    // line within 76 characters.
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(utf8.size() * 3 / 2);
    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype li = 0; li < lines.size(); ++li) {
        QByteArray line = lines.at(li);
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line.at(i));
            const bool last = i + 1 == line.size();
            QByteArray token;
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last))
                token = QByteArray(1, static_cast<char>(b));
            else
                token = QByteArray("=") + hex[b >> 4] + hex[b & 15];
            // Room for the soft break's "=" unless this token ends the line.
            if (width + token.size() > (last ? 76 : 75)) {
                out += "=\r\n";
                width = 0;
            }
            out += token;
            width += token.size();
        }
        if (li + 1 < lines.size())
            out += "\r\n";
    }
    return {"quoted-printable", out};
}

LinkedBody linkEmbeddedFiles(const QString& html, const QStringList& fileNames)
{
    LinkedBody out{html, QList<bool>(fileNames.size(), false)};
    QString& body = out.html;
    for (qsizetype n = 0; n < fileNames.size(); ++n) {
        const QString& name = fileNames.at(n);
        if (name.isEmpty())
            continue;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = body.indexOf(name, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            from = at + name.size();
            // Inside a tag: a "<" before it with its ">" after it.
            const qsizetype open = at > 0 ? body.lastIndexOf(QLatin1Char('<'), at - 1) : -1;
            const qsizetype close = open < 0 ? -1 : body.indexOf(QLatin1Char('>'), open);
            if (open < 0 || close < at + name.size())
                continue;
            // The attribute's value begins after its "=" (and its quote, when it has one).
            const qsizetype eq = body.lastIndexOf(QLatin1Char('='), at);
            if (eq <= open)
                continue;
            qsizetype cut = eq;
            for (qsizetype q = eq + 1; q < at; ++q) {
                if (body.at(q) == QLatin1Char('"') || body.at(q) == QLatin1Char('\'')) {
                    cut = q;
                    break;
                }
            }
            const QString cid = QStringLiteral("cid:") + name;
            // Already linked: the value is "cid:" and the name.
            if (body.mid(cut + 1, at + name.size() - cut - 1).compare(cid, Qt::CaseInsensitive) == 0) {
                out.linked[n] = true;
                continue;
            }
            body = body.left(cut + 1) + cid + body.mid(at + name.size());
            out.linked[n] = true;
            from = cut + 1 + cid.size();
        }
    }
    return out;
}

QByteArray uuencodeLine(const QByteArray& bytes)
{
    const auto character = [](int v) { return v == 0 ? '`' : static_cast<char>(v + 32); };
    const qsizetype n = std::min<qsizetype>(bytes.size(), 45);
    QByteArray out;
    out.reserve(1 + (n + 2) / 3 * 4);
    out += character(static_cast<int>(n));
    for (qsizetype i = 0; i < n; i += 3) {
        const auto at = [&](qsizetype k) { return k < n ? static_cast<unsigned char>(bytes.at(k)) : 0u; };
        const unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += character(static_cast<int>((v >> shift) & 0x3f));
    }
    return out;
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
    return (c.toString(when, QStringLiteral("ddd, d MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

namespace {

// "Name" <address> entries of one header, one to a line.
QByteArray addressList(const QStringList& addresses, const QStringList& names)
{
    QByteArray out;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            out += ",\r\n ";
        const QByteArray phrase = encodeDisplayName(names.value(i));
        out += phrase.isEmpty() ? addresses.at(i).toLatin1() : phrase + " <" + addresses.at(i).toLatin1() + ">";
    }
    return out;
}

// The composed message, or the fault of a line too long for any server to take.
ComposedMail& finished(ComposedMail& out, const QByteArray& data, const QString& sender, const QStringList& recipients)
{
    if (longestLine(data) > kMaxLine) {
        out.error = QStringLiteral("A line of the message is longer than %1 characters").arg(kMaxLine);
        return out;
    }
    out.data = data;
    out.sender = sender;
    out.recipients = recipients;
    return out;
}

} // namespace

ComposedMail composeMessage(const MailMessage& message, const QDateTime& now)
{
    ComposedMail out;
    // Every fault of the message is found before any is reported, one line each.
    QStringList faults;
    auto fault = [&](const QString& text) {
        if (!faults.contains(text))
            faults << text;
    };
    const QString from = message.from.trimmed();
    if (from.isEmpty() || !isValidAddress(from))
        fault(QStringLiteral("Missing or Invalid Sender E-mail Address"));
    const QStringList to = splitAddressList(message.to, message.delimiter);
    const QStringList cc = splitAddressList(message.cc, message.delimiter);
    const QStringList bcc = splitAddressList(message.bcc, message.delimiter);
    const auto check = [&](const QStringList& list, const QString& text) {
        if (!std::all_of(list.cbegin(), list.cend(), [](const QString& a) { return isValidAddress(a); }))
            fault(text);
    };
    check(to, QStringLiteral("Missing or Invalid Recipient E-mail Address"));
    check(cc, QStringLiteral("Invalid Cc: Recipient E-mail Address"));
    check(bcc, QStringLiteral("Invalid Bcc: Recipient E-mail Address"));
    if (to.isEmpty() && cc.isEmpty() && bcc.isEmpty())
        fault(QStringLiteral("No Recipient E-mail Address Specified"));
    if (to.size() + cc.size() + bcc.size() > kMaxRecipients)
        fault(QStringLiteral("Too many recipients"));
    // The reply address goes as it is given, on one line.
    const QString replyTo = singleLine(message.replyTo.trimmed());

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
            fault(QStringLiteral("The file you tried to attach does not exist"));
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            fault(QStringLiteral("Cannot read the attachment : %1 (%2)").arg(path, f.errorString()));
            continue;
        }
        const QString type = mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
        files.push_back({singleLine(info.fileName()), type.toLatin1(), f.readAll()});
    }
    // The content base goes as it is made, on one line.
    const QString contentBase = singleLine(contentBaseOf(message.contentBase));
    if (message.uuencode && message.html)
        fault(QStringLiteral("Sending HTML requires MIME encoding"));
    if (message.uuencode && !isPlainAscii(QString(message.body).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t'))))
        fault(QStringLiteral("A uuencoded message takes a plain ASCII body only"));
    if (!faults.isEmpty()) {
        out.error = faults.join(QStringLiteral("\r\n"));
        return out;
    }

    const QByteArray domain = from.section(QLatin1Char('@'), 1).toLatin1();
    QByteArray m;
    const QByteArray sender = addressList({from}, {message.fromName});
    m += "From: " + sender + "\r\n";
    m += "To: " + addressList(to, message.toNames) + "\r\n";
    if (!cc.isEmpty())
        m += "Cc: " + addressList(cc, {}) + "\r\n";
    m += "Subject: " + encodeSubject(message.subject) + "\r\n";
    if (!replyTo.isEmpty())
        m += "Reply-to: <" + replyTo.toUtf8() + ">\r\n";
    m += "Date: " + rfc5322Date(now) + "\r\n";
    // The transport adds no identifier of its own.
    m += "Message-ID: <" + randomToken() + "@" + domain + ">\r\n";
    if (message.uuencode) {
        // No MIME headers: the header block ends with the date and two empty lines (the first
        // ends it), the body is followed by two more; each file between "begin" and "end",
        // without a line of length 0 before "end".
        m += "\r\n\r\n" + crlfText(message.body) + "\r\n\r\n\r\n";
        for (const Attachment& a : files) {
            out.parts.append({m.size(), QStringLiteral("Sending Attachment, %1...").arg(a.name)});
            m += "begin 600 " + a.name.toUtf8() + "\r\n";
            for (qsizetype i = 0; i < a.data.size(); i += 45)
                m += uuencodeLine(a.data.mid(i, 45)) + "\r\n";
            m += "end\r\n";
        }
        return finished(out, m, from, to + cc + bcc);
    }
    m += "MIME-Version: 1.0\r\n";
    if (message.priority != 3) {
        m += "X-Priority: " + QByteArray::number(message.priority) + "\r\n";
        m += "X-MSMail-Priority: " + singleLine(message.priorityName).toUtf8() + "\r\n";
    }
    // The receipt goes to the sender, named as in From: nothing else can be asked for.
    if (message.receipt)
        m += "Disposition-Notification-To: " + sender + "\r\n";

    // Pictures an HTML body shows from its attachments go with it as one multipart/related.
    QList<bool> embedded(qsizetype(files.size()), false);
    QString bodyText = message.body;
    if (message.html && !files.empty()) {
        // Only a name that can stand in a Content-ID as it is (printable ASCII, no blank,
        // bracket or quote) is linked.
        static const QRegularExpression cidSafe(QStringLiteral("^[!#-;=?-~]+$"));
        QStringList names;
        for (const Attachment& a : files)
            names << (cidSafe.match(a.name).hasMatch() ? a.name : QString());
        LinkedBody linked = linkEmbeddedFiles(bodyText, names);
        bodyText = linked.html;
        embedded = linked.linked;
    }
    const bool related = embedded.contains(true);

    const EncodedBody text = encodeTextBody(bodyText);
    QByteArray bodyHeaders = QByteArray("Content-Type: ") + (message.html ? "text/html" : "text/plain")
        + "; charset=UTF-8\r\nContent-Transfer-Encoding: " + text.transferEncoding + "\r\n";
    if (message.html && !contentBase.isEmpty())
        bodyHeaders += "Content-Base: \"" + contentBase.toUtf8() + "\"\r\n";
    // Two empty lines after the headers (the first ends them); the body followed by two more.
    bodyHeaders += "\r\n\r\n";
    const QByteArray body = text.data + "\r\n\r\n\r\n";

    if (files.empty()) {
        m += bodyHeaders + body;
    } else {
        const QByteArray boundary = "=_zorv_" + randomToken();
        m += QByteArray("Content-Type: ") + (related ? "multipart/related" : "multipart/mixed") + ";\r\n boundary=\"" + boundary
            + "\"\r\n\r\n";
        m += "This is a multi-part message in MIME format.\r\n\r\n";
        m += "--" + boundary + "\r\n" + bodyHeaders + body;
        for (size_t i = 0; i < files.size(); ++i) {
            const Attachment& a = files[i];
            const bool inBody = embedded.value(qsizetype(i));
            out.parts.append({m.size(), (inBody ? QStringLiteral("Sending Embedded File, %1...") : QStringLiteral("Sending Attachment, %1..."))
                                            .arg(a.name)});
            m += "--" + boundary + "\r\n";
            m += "Content-Type: " + a.type + fileNameParam("name", a.name) + "\r\n";
            m += "Content-Transfer-Encoding: base64\r\n";
            m += "Content-Disposition: attachment" + fileNameParam("filename", a.name) + "\r\n";
            if (inBody)
                m += "Content-ID: <" + a.name.toUtf8() + ">\r\n";
            m += "\r\n";
            m += base64Lines(a.data);
        }
        m += "--" + boundary + "--\r\n";
    }

    return finished(out, m, from, to + cc + bcc);
}

} // namespace zorv::mail
