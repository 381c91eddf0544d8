#include "foundation/context/filters.h"

#include <QStringList>

namespace zorv {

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

QString Month_Name_To_Date(const payroll::PayrollContext& session, const QString& monthName)
{
    static const char* const names[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    static const QString kEmptyDate = QStringLiteral("__/__/____");
    const QDate& fyStart = session.fyStart;
    const QDate& fyEnd = session.fyEnd;
    const QString upper = monthName.toUpper();
    for (int m = 1; m <= 12; ++m) {
        if (upper != QLatin1String(names[m - 1]))
            continue;
        int year = 0;
        if (m >= 4)
            year = fyStart.year();
        else if (m == 3)
            year = fyStart.month() == 3 ? fyStart.year() : fyEnd.year();
        else
            year = fyEnd.year();
        const QDate d(year, m, 1);
        if (!d.isValid())
            return kEmptyDate;
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return kEmptyDate;
}

} // namespace zorv
