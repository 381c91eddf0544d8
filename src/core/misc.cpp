#include "core/misc.h"

namespace zorv {

namespace {

// The work buffer shared by every replacement; grows, never shrinks. The program runs on one thread.
QString& workBuffer()
{
    static QString buffer;
    return buffer;
}

QString lowerSameLength(const QString& s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i)
        out[i] = s.at(i).toLower();
    return out;
}

} // namespace

QString FastReplace(const QString& text, const QString& find, const QString& replacement, int start, int count,
                    int compareMode)
{
    if (find.isEmpty() || count < 1)
        return text;
    const QString searchIn = compareMode == 0 ? text : lowerSameLength(text);
    const QString what = compareMode == 0 ? find : lowerSameLength(find);
    const qsizetype from = start < 2 ? 0 : qsizetype(start) - 1;
    if (from >= text.size())
        return text;

    qsizetype pos = searchIn.indexOf(what, from, Qt::CaseSensitive);
    if (pos < 0)
        return text;

    const qsizetype fl = find.size();
    if (fl == replacement.size()) {
        // Equal lengths: overwrite in a copy.
        QString out = text;
        int done = 0;
        while (pos >= 0 && done < count) {
            out.replace(pos, fl, replacement);
            ++done;
            pos = searchIn.indexOf(what, pos + fl, Qt::CaseSensitive);
        }
        return out;
    }

    QString& buf = workBuffer();
    buf.resize(0);
    const qsizetype needed = replacement.size() > fl ? text.size() + replacement.size() : text.size();
    if (buf.capacity() < needed)
        buf.reserve(2 * needed);
    qsizetype read = 0;
    int done = 0;
    while (pos >= 0 && done < count) {
        buf.append(QStringView(text).mid(read, pos - read));
        buf.append(replacement);
        read = pos + fl;
        ++done;
        pos = searchIn.indexOf(what, read, Qt::CaseSensitive);
    }
    buf.append(QStringView(text).mid(read));
    return QString(buf.constData(), buf.size());
}

QStringList JoinLinesRange(int first, int last, const QStringList& lines)
{
    if (last < first || first < 0 || last >= lines.size())
        return {};
    QString joined = lines.mid(first, last - first + 1).join(QStringLiteral("\r\n"));
    const QString crlf = QStringLiteral("\r\n");
    for (QChar c : {QChar(u'\t'), QChar(u'\v'), QChar(u' '), QChar(0xFF)})
        joined = FastReplace(joined, crlf + c, QStringLiteral(" "));
    return joined.split(crlf);
}

int LastEmptyLine(const QStringList& lines)
{
    if (lines.isEmpty())
        return -1;
    if (lines.size() == 1)
        return lines.at(0).isEmpty() ? 0 : -1;
    for (int i = lines.size() - 1; i >= 1; --i)
        if (lines.at(i).isEmpty())
            return i;
    return -1;
}

int NextEmptyLine(int index, const QStringList& lines)
{
    if (index < 0 || lines.isEmpty())
        return -1;
    const int upper = lines.size() - 1;
    for (int k = 0; k < upper; ++k) {
        const int i = index + k;
        if (i > upper)
            return -1;
        if (lines.at(i).isEmpty())
            return i;
    }
    return -1;
}

int FindLine(int start, const QString& text, const QStringList& lines, int mode)
{
    if (mode != -1 && mode != 0)
        return -1;
    for (int i = qMax(0, start); i < lines.size() - 1; ++i) {
        const bool hit = mode == -1 ? lines.at(i).contains(text, Qt::CaseSensitive) : FindWholeWord(lines.at(i), text) > 0;
        if (hit)
            return i;
    }
    return -1;
}

QString HeaderParameterValue(int index, const QString& key, const QStringList& lines)
{
    if (index < 0 || index >= lines.size() || key.isEmpty())
        return {};
    const QString& line = lines.at(index);
    const qsizetype pos = lowerSameLength(line).indexOf(key);
    if (pos < 0)
        return {};
    QString rest = line.mid(pos + key.size());
    if (rest.startsWith(QLatin1Char('"')))
        rest.remove(0, 1);
    if (rest.endsWith(QLatin1Char('"')))
        rest.chop(1);
    return FastReplace(rest, QStringLiteral(" "), QString());
}

int LastLineContaining(const QString& text, const QStringList& lines)
{
    for (int i = lines.size() - 1; i >= 1; --i)
        if (lines.at(i).contains(text, Qt::CaseSensitive))
            return i;
    return -1;
}

int FindWholeWord(const QString& text, const QString& word)
{
    if (word.isEmpty())
        return 0;
    qsizetype pos = text.indexOf(word, 0, Qt::CaseInsensitive);
    while (pos >= 0) {
        const qsizetype end = pos + word.size();
        const bool before = pos == 0 || IsWordDelimiter(text.at(pos - 1));
        const bool after = end >= text.size() || IsWordDelimiter(text.at(end));
        if (before && after)
            return int(pos + 1);
        pos = text.indexOf(word, end, Qt::CaseInsensitive);
    }
    return 0;
}

bool IsWordDelimiter(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('-') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r') || c == QLatin1Char(' ');
}

void MoveArrayRange(QStringList& source, QStringList& destination, int first, int last)
{
    destination = QStringList();
    if (last < first || first < 0 || last >= source.size())
        return;
    destination.reserve(last - first + 1);
    for (int i = first; i <= last; ++i) {
        destination.append(std::move(source[i]));
        source[i] = QString();
    }
}

} // namespace zorv
