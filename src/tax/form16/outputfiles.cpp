#include "tax/form16/outputfiles.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace zorv::tax::form16 {

namespace {

QString plain(const QString& text, const QString& otherwise)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_-]"));
    QString t = text.trimmed();
    t.replace(other, QStringLiteral("_"));
    return t.isEmpty() ? otherwise : t;
}

} // namespace

QString userFolder(const QString& userName)
{
    return paths::userOutputFolder(userName);
}

QString uniqueFile(const QString& folder, const QString& tag, const QString& suffix)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return paths::freshFileName(folder, stamp + QLatin1Char('_') + plain(tag, QStringLiteral("file")), suffix);
}

QString fileStamp(const QDateTime& when)
{
    return QLocale::c().toString(when, QStringLiteral("dd-MMM-yyyy-HH-mm-ss"));
}

QString stampedFile(const QString& folder, const QString& suffix)
{
    return paths::freshFileName(folder, fileStamp(QDateTime::currentDateTime()), suffix);
}

QString namedFile(const QString& folder, const QString& tag, const QString& suffix)
{
    return folder + plain(tag, QStringLiteral("file")) + suffix;
}

QString codeFileName(const QString& code, const QString& otherwise)
{
    if (code.isEmpty())
        return otherwise;
    QString name;
    const bool dotsOnly = code.count(QLatin1Char('.')) == code.size();
    for (const QChar ch : code) {
        if (ch == QLatin1Char('%'))
            name += QStringLiteral("%25");
        else if (ch == QLatin1Char('/'))
            name += QStringLiteral("%2F");
        else if (ch == QLatin1Char('\\'))
            name += QStringLiteral("%5C");
        else if (dotsOnly)
            name += QStringLiteral("%2E");
        else
            name += ch;
    }
    return name;
}

void saveOwnerOnly(const workbook::WorkbookWriter& book, const QString& file, bool xls)
{
    if (xls)
        book.saveXls(file);
    else
        book.save(file);
    paths::restrictToOwner(file);
}

OutputBatch::~OutputBatch()
{
    if (m_committed)
        return;
    for (const QString& f : m_files)
        QFile::remove(f);
}

} // namespace zorv::tax::form16
