#include "net/mimedecode.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace zorv::net {

namespace {

constexpr std::array<signed char, 256> base64Values()
{
    std::array<signed char, 256> t{};
    for (auto& v : t)
        v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}
constexpr std::array<signed char, 256> kBase64 = base64Values();

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Windows-1252's 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kCp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Q of an encoded word: like quoted-printable, with "_" a blank and no line structure.
QByteArray decodeQWord(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

struct EncodedWord {
    qsizetype begin = 0; // of "=?"
    qsizetype end = 0;   // after "?="
    QByteArray charset;  // lower case, without an RFC 2231 language
    QByteArray bytes;    // decoded
};

// The encoded word starting at `at` ("=?" there), or false.
// Longest charset name and encoded text looked at: a word is at most 75 characters (RFC 2047,
// 2); generous bounds keep a header of many "=?" that never close from costing its square.
constexpr qsizetype kMaxCharsetName = 64;
constexpr qsizetype kMaxEncodedText = 2048;

bool readEncodedWord(QByteArrayView v, qsizetype at, EncodedWord* w)
{
    const qsizetype nameEnd = std::min(v.size(), at + 2 + kMaxCharsetName + 1);
    const qsizetype q1 = v.first(nameEnd).indexOf('?', at + 2);
    if (q1 < 0 || q1 == at + 2 || q1 + 2 >= v.size() || v[q1 + 2] != '?')
        return false;
    const char kind = v[q1 + 1];
    if (kind != 'B' && kind != 'b' && kind != 'Q' && kind != 'q')
        return false;
    const qsizetype textStart = q1 + 3;
    const qsizetype close = v.first(std::min(v.size(), textStart + kMaxEncodedText + 2)).indexOf("?=", textStart);
    if (close < 0)
        return false;
    const QByteArrayView text = v.sliced(textStart, close - textStart);
    QByteArrayView charset = v.sliced(at + 2, q1 - at - 2);
    for (const char c : charset)
        if (isBlank(c) || c == '\r' || c == '\n')
            return false;
    for (const char c : text)
        if (isBlank(c) || c == '\r' || c == '\n')
            return false;
    if (const qsizetype star = charset.indexOf('*'); star >= 0)
        charset = charset.first(star);
    w->begin = at;
    w->end = close + 2;
    w->charset = charset.toByteArray().toLower();
    w->bytes = (kind == 'B' || kind == 'b') ? decodeBase64(text) : decodeQWord(text);
    return true;
}

} // namespace

QByteArray decodeBase64(QByteArrayView encoded)
{
    QByteArray out;
    out.reserve(encoded.size() * 3 / 4 + 3);
    quint32 bits = 0;
    int count = 0;
    for (const char c : encoded) {
        if (c == '=')
            break;
        const int v = kBase64[static_cast<unsigned char>(c)];
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<quint32>(v);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xff);
            out += static_cast<char>((bits >> 8) & 0xff);
            out += static_cast<char>(bits & 0xff);
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) {
        out += static_cast<char>((bits >> 4) & 0xff);
    } else if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xff);
        out += static_cast<char>((bits >> 2) & 0xff);
    }
    return out;
}

QByteArray decodeQuotedPrintable(QByteArrayView encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    qsizetype start = 0;
    while (start <= encoded.size()) {
        qsizetype eol = encoded.indexOf('\n', start);
        const bool lastLine = eol < 0;
        if (lastLine)
            eol = encoded.size();
        QByteArrayView line = encoded.sliced(start, eol - start);
        if (line.endsWith('\r'))
            line.chop(1);
        while (!line.isEmpty() && isBlank(line.back()))
            line.chop(1);
        bool soft = false;
        if (line.endsWith('=')) {
            soft = true;
            line.chop(1);
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '=' && i + 2 < line.size() && hexValue(line[i + 1]) >= 0 && hexValue(line[i + 2]) >= 0) {
                out += static_cast<char>(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2]));
                i += 2;
            } else {
                out += c;
            }
        }
        if (lastLine)
            break;
        if (!soft)
            out += "\r\n";
        start = eol + 1;
    }
    return out;
}

QByteArray decodeUuencode(QByteArrayView encoded, QString* fileName)
{
    QByteArray out;
    qsizetype start = 0;
    bool begun = false;
    // Without a "begin" line every line is data.
    const bool hasBegin = encoded.startsWith("begin ") || encoded.indexOf("\nbegin ") >= 0;
    while (start < encoded.size()) {
        qsizetype eol = encoded.indexOf('\n', start);
        if (eol < 0)
            eol = encoded.size();
        QByteArrayView line = encoded.sliced(start, eol - start);
        start = eol + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (hasBegin && !begun) {
            if (line.startsWith("begin ")) {
                begun = true;
                if (fileName) {
                    // "begin 644 name with blanks.pdf"
                    const QByteArrayView rest = line.sliced(6).trimmed();
                    const qsizetype blank = rest.indexOf(' ');
                    *fileName = blank < 0 ? QString() : decodeRawHeader(rest.sliced(blank + 1).trimmed());
                }
            }
            continue;
        }
        if (line == "end" || line.startsWith("end "))
            break;
        if (line.isEmpty())
            continue;
        const int n = (static_cast<unsigned char>(line[0]) - 32) & 63;
        if (n == 0)
            continue;
        const QByteArrayView data = line.sliced(1);
        if (data.size() < (n + 2) / 3 * 4 - (n % 3 == 0 ? 0 : 3 - n % 3))
            break; // too short for its own count
        QByteArray bytes;
        for (qsizetype i = 0; i < data.size() && bytes.size() < n; i += 4) {
            int v[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k)
                v[k] = i + k < data.size() ? (static_cast<unsigned char>(data[i + k]) - 32) & 63 : 0;
            bytes += static_cast<char>((v[0] << 2) | (v[1] >> 4));
            bytes += static_cast<char>(((v[1] & 15) << 4) | (v[2] >> 2));
            bytes += static_cast<char>(((v[2] & 3) << 6) | v[3]);
        }
        out += bytes.left(n);
    }
    return out;
}

bool decodeCharset(QByteArrayView bytes, QByteArrayView charset, QString* out)
{
    const QByteArray name = charset.trimmed().toByteArray().toLower();
    if (name.isEmpty() || name == "us-ascii" || name == "ascii") {
        // No set, or ASCII that may well hold other bytes: UTF-8 when it is, else Latin-1.
        *out = decodeRawHeader(bytes);
        return true;
    }
    if (name == "utf-8" || name == "utf8") {
        *out = QString::fromUtf8(bytes);
        return true;
    }
    if (name == "iso-8859-1" || name == "latin1" || name == "iso_8859-1" || name == "l1") {
        *out = QString::fromLatin1(bytes);
        return true;
    }
    if (name == "windows-1252" || name == "cp1252") {
        QString s;
        s.reserve(bytes.size());
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            const char16_t high = (b >= 0x80 && b < 0xa0) ? kCp1252High[b - 0x80] : 0;
            s += high ? QChar(high) : QChar(b);
        }
        *out = s;
        return true;
    }
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    *out = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeRawHeader(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : s;
}

QString decodeHeaderWords(QByteArrayView v)
{
    QString out;
    qsizetype pos = 0;
    // Decoded bytes of the run of adjacent encoded words, and where the run ended.
    QByteArray pendingBytes;
    QByteArray pendingCharset;
    QByteArrayView pendingRaw;
    qsizetype pendingStart = -1;
    qsizetype pendingEnd = -1;

    auto flush = [&] {
        if (pendingStart < 0)
            return;
        QString text;
        if (decodeCharset(pendingBytes, pendingCharset, &text))
            out += text;
        else
            out += decodeRawHeader(v.sliced(pendingStart, pendingEnd - pendingStart));
        pendingStart = -1;
        pendingBytes.clear();
    };

    while (pos < v.size()) {
        const qsizetype at = v.indexOf("=?", pos);
        EncodedWord w;
        if (at < 0 || !readEncodedWord(v, at, &w)) {
            const qsizetype stop = at < 0 ? v.size() : at + 2;
            const QByteArrayView between = v.sliced(pos, stop - pos);
            flush();
            out += decodeRawHeader(between);
            pos = stop;
            continue;
        }
        const QByteArrayView between = v.sliced(pos, at - pos);
        bool onlyBlanks = true;
        for (const char c : between)
            if (!isBlank(c) && c != '\r' && c != '\n')
                onlyBlanks = false;
        const bool adjacent = pendingStart >= 0 && onlyBlanks;
        if (adjacent && w.charset == pendingCharset) {
            pendingBytes += w.bytes;
            pendingEnd = w.end;
        } else {
            flush();
            if (!adjacent)
                out += decodeRawHeader(between);
            pendingStart = at;
            pendingEnd = w.end;
            pendingCharset = w.charset;
            pendingBytes = w.bytes;
        }
        pos = w.end;
    }
    flush();
    return out;
}

bool SaveStr2File(QByteArrayView strInput, const QString& strPathName, QString* error)
{
    QSaveFile file(strPathName);
    if (!file.open(QIODevice::WriteOnly) || file.write(strInput.data(), strInput.size()) != strInput.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Decoded mail content may be personal: the owner alone reads it.
    QFile::setPermissions(strPathName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool DecodeToFile(QByteArrayView sInput, const QString& sOutputFile, QString* error)
{
    return SaveStr2File(decodeBase64(sInput), sOutputFile, error);
}

bool DecodeFile(const QString& sInputFile, const QString& sOutputFile, QString* error)
{
    QFile input(sInputFile);
    if (!input.open(QIODevice::ReadOnly)) {
        if (error)
            *error = input.errorString();
        return false;
    }
    const QByteArray encoded = input.readAll();
    input.close();
    return DecodeToFile(encoded, sOutputFile, error);
}

} // namespace zorv::net
