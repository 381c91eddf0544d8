#include "core/filters.h"
#include "core/logincontext.h"

#include <QStringList>

namespace zorv {

namespace {

SqlFragment monthFragment(const QString& column, const QDate& month)
{
    db::requireColumnReference(column, "Invalid column reference");
    if (!month.isValid())
        throw db::DbError(QStringLiteral("No salary month is set"), column);
    return {QStringLiteral(" AND MONTH(%1) = ? AND YEAR(%1) = ?").arg(column), {month.month(), month.year()}};
}

SqlFragment inServiceFragment(const QString& table, const char* leavingColumn)
{
    db::requireColumnReference(table, "Invalid column reference");
    const LoginContext& c = ctx();
    if (!c.gMonthStart.isValid() || !c.gMonthEnd.isValid())
        throw db::DbError(QStringLiteral("No salary month is set"), table);
    const QString col = table + QLatin1Char('.') + QLatin1String(leavingColumn);
    return {QStringLiteral(" AND (%1 IS NULL OR %1 > ?)   AND (%2.DOJ <= ?)  ").arg(col, table),
            {db::dateParam(c.gMonthStart), db::dateParam(c.gMonthEnd)}};
}

} // namespace

SqlFragment Month_Filter(const QString& column)
{
    return monthFragment(column, ctx().gMonthStart);
}

SqlFragment Previous_Month_Filter(const QString& column)
{
    const QDate m = ctx().gMonthStart;
    return monthFragment(column, m.isValid() ? m.addMonths(-1) : m);
}

SqlFragment Active_Employee_Filter(const QString& table)
{
    return inServiceFragment(table, "DOR");
}

SqlFragment Active_Employee_Filter_Acset(const QString& table)
{
    return inServiceFragment(table, "ACSET_DATE");
}

SqlFragment sqlInList(const QStringList& values)
{
    if (values.isEmpty())
        return {QStringLiteral(" IN (NULL)"), {}};
    SqlFragment f;
    f.sql = QStringLiteral(" IN (");
    for (int i = 0; i < values.size(); ++i) {
        f.sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
        f.params << values.at(i);
    }
    f.sql += QLatin1Char(')');
    return f;
}

QString Month_Name_To_Date(const QString& monthName)
{
    static const char* const names[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    const LoginContext& c = ctx();
    const QString upper = monthName.toUpper();
    for (int m = 1; m <= 12; ++m) {
        if (upper != QLatin1String(names[m - 1]))
            continue;
        int year = 0;
        if (m >= 4)
            year = c.gFYStart.year();
        else if (m == 3)
            year = c.gFYStart.month() == 3 ? c.gFYStart.year() : c.gFYEnd.year();
        else
            year = c.gFYEnd.year();
        const QDate d(year, m, 1);
        if (!d.isValid())
            return c.gEmptyDateMask;
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return c.gEmptyDateMask;
}

} // namespace zorv
