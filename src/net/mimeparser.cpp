#include "net/mimeparser.h"

#include "net/mimedecode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <algorithm>

namespace zorv::net {

namespace {

struct Field {
    QByteArray name;  // lower case
    QByteArray value; // unfolded, trimmed
};

struct Entity {
    QByteArray headerBlock; // unfolded, CRLF between fields
    QList<Field> fields;
    QByteArrayView body;

    QByteArray field(QByteArrayView name) const
    {
        for (const Field& f : fields)
            if (f.name == name)
                return f.value;
        return {};
    }
};

bool isFoldBlank(char c) { return c == ' ' || c == '\t'; }

// Parameters read from one header value; a real one has a handful.
constexpr int kMaxParameters = 64;

QByteArrayView trimmedLine(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Splits an entity at its first empty line into header fields and body.
Entity splitEntity(QByteArrayView raw)
{
    Entity e;
    qsizetype pos = 0;
    QList<QByteArray> lines;
    bool ended = false;
    while (pos < raw.size()) {
        qsizetype eol = raw.indexOf('\n', pos);
        const qsizetype next = eol < 0 ? raw.size() : eol + 1;
        if (eol < 0)
            eol = raw.size();
        const QByteArrayView line = trimmedLine(raw.sliced(pos, eol - pos));
        pos = next;
        if (line.isEmpty()) {
            ended = true;
            break;
        }
        // A line that goes on the one before it begins with a blank, a tab, a vertical tab or the
        // character 255: the line break and that character become one blank.
        const char first = line.front();
        if ((isFoldBlank(first) || first == '\v' || first == '\xff') && !lines.isEmpty())
            lines.last() += ' ' + line.sliced(1).toByteArray();
        else
            lines << line.toByteArray();
    }
    e.body = ended ? raw.sliced(pos) : QByteArrayView();
    for (const QByteArray& line : lines) {
        if (!e.headerBlock.isEmpty())
            e.headerBlock += "\r\n";
        e.headerBlock += line;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // The name is all before the colon: "From :" names no "from" field.
        e.fields.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }
    return e;
}

QByteArray percentDecode(QByteArrayView text)
{
    return QByteArray::fromPercentEncoding(text.toByteArray());
}

// The parts of a multipart body between its delimiter lines "--boundary"; the line break before
// a delimiter belongs to the delimiter. A body whose closing delimiter never comes ends its last
// part at its end.
QList<QByteArrayView> splitMultipart(QByteArrayView body, const QByteArray& boundary, int limit)
{
    const QByteArray dash = "--" + boundary;
    QList<QByteArrayView> parts;
    qsizetype pos = 0;
    qsizetype partStart = -1;
    bool closed = false;
    while (pos < body.size()) {
        qsizetype eol = body.indexOf('\n', pos);
        const qsizetype lineEnd = eol < 0 ? body.size() : eol;
        const QByteArrayView line = trimmedLine(body.sliced(pos, lineEnd - pos));
        if (line.startsWith(dash)) {
            QByteArrayView rest = line.sliced(dash.size());
            while (!rest.isEmpty() && isFoldBlank(rest.back()))
                rest.chop(1);
            if (rest.isEmpty() || rest == "--") {
                if (partStart >= 0) {
                    qsizetype end = pos;
                    if (end > partStart && body[end - 1] == '\n')
                        --end;
                    if (end > partStart && body[end - 1] == '\r')
                        --end;
                    parts << body.sliced(partStart, end - partStart);
                    if (parts.size() >= limit)
                        return parts;
                }
                if (rest == "--") {
                    closed = true;
                    break;
                }
                partStart = eol < 0 ? body.size() : eol + 1;
            }
        }
        if (eol < 0)
            break;
        pos = eol + 1;
    }
    if (!closed && partStart >= 0 && partStart < body.size())
        parts << body.sliced(partStart);
    return parts;
}

QByteArray decodeTransfer(QByteArrayView body, const QByteArray& encoding, QString* uuName)
{
    if (encoding == "base64")
        return decodeBase64(body);
    if (encoding == "quoted-printable")
        return decodeQuotedPrintable(body);
    if (encoding == "x-uuencode" || encoding == "x-uue" || encoding == "uuencode")
        return decodeUuencode(body, uuName);
    return body.toByteArray();
}

QString textOf(const QByteArray& bytes, const HeaderValue& type)
{
    QString text;
    if (!decodeCharset(bytes, type.parameter("charset").toLatin1(), &text))
        text = decodeRawHeader(bytes);
    return text;
}

struct Walker {
    MailMessage& mail;
    int partsLeft = kMaxMimeParts;

    void entity(QByteArrayView raw, int depth)
    {
        const Entity e = splitEntity(raw);
        HeaderValue type = parseHeaderValue(e.field("content-type"));
        if (type.value.isEmpty() || !type.value.contains('/'))
            type.value = "text/plain";
        const QByteArray encoding = e.field("content-transfer-encoding").trimmed().toLower();
        const HeaderValue disposition = parseHeaderValue(e.field("content-disposition"));

        if (type.value.startsWith("multipart/")) {
            const QByteArray boundary = type.parameter("boundary").toUtf8();
            if (depth >= kMaxMimeDepth)
                return;
            if (!boundary.isEmpty() && boundary.size() <= 200) {
                for (const QByteArrayView part : splitMultipart(e.body, boundary, partsLeft)) {
                    if (--partsLeft < 0)
                        return;
                    entity(part, depth + 1);
                }
                return;
            }
            type.value = "text/plain"; // a multipart without its boundary reads as text
        }

        QString uuName;
        const QByteArray data = decodeTransfer(e.body, encoding, &uuName);
        // The name of the first header line that gives one: the Content-Type's "name" or the
        // Content-Disposition's "filename", whichever line comes first.
        QString name;
        for (const Field& f : e.fields) {
            if (f.name == "content-type")
                name = type.parameter("name");
            else if (f.name == "content-disposition")
                name = disposition.parameter("filename");
            if (!name.isEmpty())
                break;
        }
        if (name.isEmpty())
            name = uuName;
        const bool text = type.value == "text/plain" || type.value == "text/html";
        const bool attachment = disposition.value == "attachment" || !name.isEmpty() || !text;
        if (!attachment) {
            // Of several text parts the last one read is kept.
            QString& target = type.value == "text/html" ? mail.HtmlBody : mail.TextBody;
            target = textOf(data, type);
            return;
        }
        // The name as the mail gives it, without its blanks ("a b.pdf" is kept as "ab.pdf").
        mail.Attachments.append({safeAttachmentName(name.remove(QLatin1Char(' '))), QString::fromLatin1(type.value), data});
    }
};

} // namespace

QString HeaderValue::parameter(QByteArrayView name) const
{
    for (const auto& p : parameters)
        if (p.first == name)
            return p.second;
    return {};
}

HeaderValue parseHeaderValue(QByteArrayView text)
{
    HeaderValue out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (isFoldBlank(text[i]) || text[i] == '\r' || text[i] == '\n'))
            ++i;
    };
    // The value up to the first ';' outside quotes.
    {
        QByteArray v;
        bool quoted = false;
        for (; i < n; ++i) {
            const char c = text[i];
            if (c == '"')
                quoted = !quoted;
            else if (c == ';' && !quoted)
                break;
            else
                v += c;
        }
        out.value = v.trimmed().toLower();
    }

    // Raw parameters; RFC 2231 pieces "name*N" and "name*N*" are gathered per name.
    struct Piece {
        QByteArray bytes;
        bool encoded = false;
    };
    struct Continued {
        QMap<int, Piece> pieces;
    };
    QList<QPair<QByteArray, QString>> plain;
    QMap<QByteArray, Continued> continued;
    QList<QByteArray> order;

    int budget = kMaxParameters;
    while (i < n && --budget >= 0) {
        ++i; // the ';'
        skipBlanks();
        const qsizetype nameStart = i;
        while (i < n && text[i] != '=' && text[i] != ';')
            ++i;
        QByteArray key = text.sliced(nameStart, i - nameStart).toByteArray().trimmed().toLower();
        if (i >= n || text[i] == ';') {
            continue; // a parameter without a value
        }
        ++i; // '='
        skipBlanks();
        QByteArray value;
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < n)
                    ++i;
                value += text[i++];
            }
            if (i < n)
                ++i; // closing quote
            while (i < n && text[i] != ';')
                ++i; // anything after the quoted string
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != ';')
                ++i;
            value = text.sliced(start, i - start).toByteArray().trimmed();
        }
        if (key.isEmpty())
            continue;

        const qsizetype star = key.indexOf('*');
        if (star < 0) {
            plain.append({key, decodeHeaderWords(value)});
            if (!order.contains(key))
                order << key;
            continue;
        }
        const QByteArray base = key.left(star);
        QByteArray rest = key.mid(star + 1);
        Piece piece;
        int index = 0;
        if (rest.isEmpty()) {
            piece.encoded = true; // "name*=" one encoded piece
        } else {
            piece.encoded = rest.endsWith('*');
            if (piece.encoded)
                rest.chop(1);
            bool ok = false;
            index = rest.toInt(&ok);
            if (!ok || index < 0 || index > 999)
                continue;
        }
        piece.bytes = value;
        Continued& c = continued[base];
        if (!c.pieces.contains(index))
            c.pieces.insert(index, piece);
        if (!order.contains(base))
            order << base;
    }

    for (const QByteArray& key : order) {
        if (continued.contains(key)) {
            const Continued& c = continued.value(key);
            QByteArray bytes;
            QByteArray charset;
            bool anyEncoded = false;
            for (int k = 0; c.pieces.contains(k); ++k) {
                const Piece& p = c.pieces.value(k);
                QByteArray b = p.bytes;
                if (p.encoded) {
                    anyEncoded = true;
                    if (k == 0) {
                        // charset'language'text
                        const qsizetype q1 = b.indexOf('\'');
                        const qsizetype q2 = q1 < 0 ? -1 : b.indexOf('\'', q1 + 1);
                        if (q2 >= 0) {
                            charset = b.left(q1);
                            b = b.mid(q2 + 1);
                        }
                    }
                    b = percentDecode(b);
                }
                bytes += b;
            }
            QString value;
            if (!anyEncoded)
                value = decodeHeaderWords(bytes);
            else if (!decodeCharset(bytes, charset, &value))
                value = decodeRawHeader(bytes);
            out.parameters.append({key, value});
        } else {
            for (const auto& p : plain)
                if (p.first == key) {
                    out.parameters.append(p);
                    break;
                }
        }
    }
    return out;
}

MailMessage parseMail(QByteArrayView raw)
{
    MailMessage mail;
    mail.Size = raw.size();
    const Entity top = splitEntity(raw);
    mail.Header = decodeRawHeader(top.headerBlock);
    for (const Field& f : top.fields) {
        QString* target = nullptr;
        if (f.name == "from")
            target = &mail.From;
        else if (f.name == "to")
            target = &mail.To;
        else if (f.name == "date")
            target = &mail.Date;
        else if (f.name == "subject")
            target = &mail.Subject;
        if (target) // a later line of the same name replaces the earlier one
            *target = decodeHeaderWords(f.value);
    }
    Walker walker{mail};
    walker.entity(raw, 0);
    return mail;
}

QString safeAttachmentName(const QString& name)
{
    QString s = name;
    const qsizetype slash = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        s = s.mid(slash + 1);
    QString clean;
    clean.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || c.category() == QChar::Other_Format)
            continue;
        if (QStringLiteral("<>:\"|?*").contains(c))
            clean += QLatin1Char('_');
        else
            clean += c;
    }
    s = clean.trimmed();
    while (s.startsWith(QLatin1Char('.')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    s = s.trimmed();
    if (s.isEmpty())
        return QStringLiteral("unnamed");
    // At most 200 bytes of UTF-8, the extension kept.
    constexpr qsizetype kMaxBytes = 200;
    if (s.toUtf8().size() > kMaxBytes) {
        const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
        QString ext = (dot > 0 && s.size() - dot <= 16) ? s.mid(dot) : QString();
        QString base = ext.isEmpty() ? s : s.left(dot);
        // No character takes less than a byte: cut to that many first, then a character at a time.
        if (base.size() > kMaxBytes) {
            base.truncate(kMaxBytes);
            if (base.back().isHighSurrogate())
                base.chop(1);
        }
        while (!base.isEmpty() && (base + ext).toUtf8().size() > kMaxBytes) {
            base.chop(1);
            if (!base.isEmpty() && base.back().isHighSurrogate())
                base.chop(1);
        }
        s = base.trimmed() + ext;
    }
    return s;
}

QString saveAttachment(const MailAttachment& attachment, const QString& folder, QString* error)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        if (error)
            *error = QStringLiteral("The folder %1 does not exist").arg(folder);
        return {};
    }
    const QString name = safeAttachmentName(attachment.Name);
    const QFileInfo info(name);
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString ext = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = dir.filePath(n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext));
        // The name is taken first, atomically: an existing file is never replaced, also when
        // another writer picks the same name at the same moment.
        QFile reserve(candidate);
        if (!reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(candidate))
                continue;
            if (error)
                *error = reserve.errorString();
            return {};
        }
        reserve.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        reserve.close();
        // The content goes in through a temporary file, so a failure never leaves half of it.
        QSaveFile f(candidate);
        const bool written = f.open(QIODevice::WriteOnly) && f.write(attachment.data) == attachment.data.size() && f.commit();
        if (!written) {
            if (error)
                *error = f.errorString();
            QFile::remove(candidate);
            return {};
        }
        QFile::setPermissions(candidate, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return candidate;
    }
    if (error)
        *error = QStringLiteral("No free name for %1 in %2").arg(name, folder);
    return {};
}

} // namespace zorv::net
