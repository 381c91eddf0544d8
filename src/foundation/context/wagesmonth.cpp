#include "foundation/context/wagesmonth.h"

#include <algorithm>

namespace zorv::payroll {

QString wagesMonthFilter(const QString& alias, const QDate& first, const QDate& last, db::Params& params)
{
    const QDate from(first.year(), first.month(), 1);
    const QDate to = QDate(last.year(), last.month(), 1).addMonths(1).addDays(-1);
    // A moved row lies after the month it came from: the lower bound on MONTH holds for it too.
    params << db::dateParam(from) << db::dateParam(to) << db::dateParam(from) << db::dateParam(to);
    return QStringLiteral(" AND %1.MONTH >= ? AND ((%1.OLD_MONTH IS NULL AND %1.MONTH <= ?) OR (%1.OLD_MONTH >= ? AND %1.OLD_MONTH <= ?))")
        .arg(alias);
}

QString wagesMonthBounds(const db::Database& db, const QString& alias, const QDate& first, const QDate& last, db::Params& params)
{
    const QDate from(first.year(), first.month(), 1);
    QDate to = QDate(last.year(), last.month(), 1).addMonths(1).addDays(-1);
    const QDate moved = db::toDate(db.scalar(QStringLiteral("SELECT MAX(MONTH) FROM ATT WHERE OLD_MONTH >= ? AND OLD_MONTH <= ?"),
                                             {db::dateParam(from), db::dateParam(to)}));
    if (moved.isValid())
        to = std::max(to, QDate(moved.year(), moved.month(), 1).addMonths(1).addDays(-1));
    params << db::dateParam(from) << db::dateParam(to);
    return QStringLiteral(" AND %1.MONTH >= ? AND %1.MONTH <= ?").arg(alias);
}

QString wagesMonthRows(const db::Database& db, const QString& linesAlias, const QString& rowAlias, const QDate& first,
                       const QDate& last, db::Params& params)
{
    QString sql = wagesMonthBounds(db, linesAlias, first, last, params);
    sql += wagesMonthFilter(rowAlias, first, last, params);
    return sql;
}

QString wagesMonthColumn(const QString& alias)
{
    return QStringLiteral("COALESCE(%1.OLD_MONTH, %1.MONTH)").arg(alias);
}

} // namespace zorv::payroll
