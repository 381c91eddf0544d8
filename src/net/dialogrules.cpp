/*
 * Turns flag bits, filter texts, paths and sizes into plain values for the file, colour and font
 * dialogs, without opening a window. The functions keep no state, so whatever has to last, such as
 * changed flags, goes back as the result; NullTrim alone also rewrites its argument. The path
 * functions share extensionDot, and those that take a default extension share bareExtension, so
 * they agree on what counts as an extension.
 */
#include "net/dialogrules.h"

#include <algorithm>

namespace zorv::net {

QString storedFilter(const QString& pipeFilter)
{
    QString s = pipeFilter;
    s.replace(QLatin1Char('|'), QChar(0));
    // Adds only the NULs that are missing: "" gets two, "a|" one and "a||" none.
    for (int i = 0; i < 2; ++i)
        if (!s.endsWith(QStringLiteral("%1%1").arg(QChar(0))))
            s += QChar(0);
    return s;
}

QString readFilter(const QString& stored)
{
    QString s = stored;
    s.replace(QChar(0), QLatin1Char('|'));
    // storedFilter leaves at least two NULs at the end, so two separators go; a filter given with
    // its own last "|" comes back without it.
    for (int i = 0; i < 2; ++i)
        if (s.endsWith(QLatin1Char('|')))
            s.chop(1);
    return s;
}

QStringList nameFilters(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns =
            parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i).trimmed(), patterns);
    }
    // An empty filter splits into one blank part, so the list stays empty and showFile leaves the
    // dialog's filters alone.
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty())
        filters << parts.last().trimmed(); // a last description without its pattern
    return filters;
}

int nameFilterPosition(int filterIndex, int filterCount)
{
    return filterIndex >= 1 && filterIndex <= filterCount ? filterIndex - 1 : 0;
}

FileDialogSetup fileDialogSetup(quint32 flags, bool save)
{
    FileDialogSetup s;
    s.severalFiles = !save && (flags & OFN_ALLOWMULTISELECT);
    s.mustExist = !save && (flags & OFN_FILEMUSTEXIST);
    s.confirmOverwrite = save && (flags & OFN_OVERWRITEPROMPT);
    s.followLinks = !(flags & OFN_NODEREFERENCELINKS);
    s.showHidden = flags & OFN_FORCESHOWHIDDEN;
    return s;
}

namespace {

// The position of the extension's "." in the file name part of `path`, or -1.
qsizetype extensionDot(const QString& path)
{
    // A dot in a folder name does not count: in "/a.b/file" the name starts at 5 and the dot is at
    // 2, which gives -1. Without a "/" the name starts at 0.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= nameStart ? dot : -1;
}

QString bareExtension(const QString& ext)
{
    QString e = ext.trimmed();
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    return e;
}

} // namespace

QString withDefaultExtension(const QString& path, const QString& defaultExt)
{
    const QString ext = bareExtension(defaultExt);
    if (ext.isEmpty() || path.isEmpty() || extensionDot(path) >= 0)
        return path;
    return path + QLatin1Char('.') + ext;
}

quint32 flagsAfterFileChoice(quint32 flags, const QString& path, const QString& defaultExt)
{
    const QString ext = bareExtension(defaultExt);
    const qsizetype dot = extensionDot(path);
    const QString chosen = dot >= 0 ? path.mid(dot + 1) : QString();
    // A name without an extension counts as different once a default is given, so the default has
    // to be added before this call.
    const bool different = !ext.isEmpty() && chosen.compare(ext, Qt::CaseInsensitive) != 0;
    return different ? flags | OFN_EXTENSIONDIFFERENT : flags & ~OFN_EXTENSIONDIFFERENT;
}

QString NullTrim(QString& s)
{
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    QString t = nul < 0 ? s : s.left(nul);
    qsizetype from = 0;
    while (from < t.size() && t.at(from) == QLatin1Char(' '))
        ++from;
    qsizetype to = t.size();
    while (to > from && t.at(to - 1) == QLatin1Char(' '))
        --to;
    s = t.mid(from, to - from);
    return s;
}

int fileExtensionOffset(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    if (dot < 0)
        return int(path.size());
    if (dot == path.size() - 1)
        return 0;
    return int(dot + 1);
}

quint32 fontDialogFlags(quint32 flags, bool fontColourSet, int minSize, int maxSize)
{
    if (!(flags & CF_PRINTERFONTS))
        flags |= CF_SCREENFONTS;
    if (fontColourSet)
        flags |= CF_EFFECTS;
    if (minSize > 0 || maxSize > 0)
        flags |= CF_LIMITSIZE;
    flags &= ~(CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_APPLY);
    return flags | CF_INITTOLOGFONTSTRUCT;
}

double limitedPointSize(double size, quint32 flags, int minSize, int maxSize)
{
    if (!(flags & CF_LIMITSIZE))
        return size;
    // The lower limit is applied last, so it wins when the two cross: size 10 with limits 12 and 8
    // becomes 8, then 12.
    if (maxSize > 0)
        size = std::min(size, double(maxSize));
    if (minSize > 0)
        size = std::max(size, double(minSize));
    return size;
}

quint32 colorDialogFlags(quint32 flags)
{
    return flags & ~(CC_ENABLEHOOK | CC_ENABLETEMPLATE);
}

std::optional<QPoint> centredPosition(const QRect& frame, const QRect& target)
{
    if (target.x() + target.width() <= 0 || target.y() + target.height() <= 0)
        return std::nullopt;
    // A target of 1920 by 1080 at 0, 0 and a frame of 640 by 480 give 640, 300. A frame wider than
    // the target starts to the left of it.
    return QPoint(target.x() + (target.width() - frame.width()) / 2,
                  target.y() + (target.height() - frame.height()) / 2);
}

} // namespace zorv::net
