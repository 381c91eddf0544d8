/*
 * Builds the file names, month texts, masked Aadhaar numbers and code order that the workbook and
 * overtime code share.
 */
#include "outputs/mis/misfiles.h"
#include "platform/paths/paths.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace zorv::reports::mis {

QString privateReportFile(const payroll::PayrollContext& ctx, const QString& stem, const QDate& month, const QString& ext)
{
    const QString name = stem + QLatin1Char('_') + (month.isValid() ? monthTag(month) + QLatin1Char('_') : QString())
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return paths::freshFileName(paths::userOutputFolder(ctx.userName), name, ext);
}

QString maskedAadhaar(const QString& number)
{
    QString digits = number.trimmed();
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty())
        return {};
    // Four digits or fewer are masked whole, since showing the last four would give the number
    // away.
    if (digits.size() <= 4)
        return QString(digits.size(), QLatin1Char('X'));
    return QString(digits.size() - 4, QLatin1Char('X')) + digits.right(4);
}

// Compares as numbers when both codes are whole, so "9" comes before "10". "007" and "7" are
// neither less than the other, so a sort needs its own tie-break.
bool codeOrderLess(const QString& a, const QString& b)
{
    bool na = false, nb = false;
    const qlonglong va = a.trimmed().toLongLong(&na);
    const qlonglong vb = b.trimmed().toLongLong(&nb);
    if (na != nb)
        return na;
    if (na)
        return va < vb;
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

QString monthTitle(const QDate& month)
{
    return QLocale(QLocale::English).toString(month, QStringLiteral("MMMM-yy"));
}

QString monthTag(const QDate& month)
{
    return QLocale(QLocale::English).toString(month, QStringLiteral("MMM-yy"));
}

} // namespace zorv::reports::mis
