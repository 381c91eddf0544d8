/*
 * Reads the employees of the user's locations and orders them by employee code. The query asks for
 * no order; sortEmployeeList() sorts in memory, because codes are text and "9" has to come before
 * "10". sortAscending() turns the setting into the direction.
 */
#include "employee/employeelist.h"
#include "foundation/context/sqllists.h"

#include <QSqlQuery>
#include <algorithm>

namespace zorv::employee {

namespace {

constexpr qint64 kOtherCodes = 99999999;

qint64 codeKey(const QString& code)
{
    const QString t = code.trimmed();
    // Eighteen digits fit a qint64 in every case and nineteen may not, so longer codes share the
    // common key with blank ones.
    if (t.isEmpty() || t.size() > 18)
        return kOtherCodes;
    // Only the digits 0 to 9 count, so "-5" and "E12" get the common key. "007" and "7" both give
    // 7 and are told apart by their text.
    for (const QChar c : t)
        if (c.unicode() < '0' || c.unicode() > '9')
            return kOtherCodes;
    return t.toLongLong();
}

} // namespace

bool sortAscending(const QString& sortSetting)
{
    const QString s = sortSetting.trimmed().toUpper();
    return s.isEmpty() || s == QLatin1String("A");
}

void sortEmployeeList(std::vector<EmployeeListRow>& rows, bool ascending)
{
    // Sorting pairs of key and row index reads each code as a number once and moves each row once,
    // after the order is known.
    std::vector<std::pair<qint64, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(codeKey(rows[i].code), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return ascending ? a.first < b.first : a.first > b.first;
        const EmployeeListRow& x = rows[a.second];
        const EmployeeListRow& y = rows[b.second];
        const int c = x.code.compare(y.code, Qt::CaseInsensitive);
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        return x.name.compare(y.name, Qt::CaseInsensitive) < 0;
    });
    std::vector<EmployeeListRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(rows[k.second]));
    rows = std::move(sorted);
}

std::vector<EmployeeListRow> loadEmployeeList(const payroll::PayrollContext& ctx, const QString& sortSetting)
{
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE, EMP.FATHER, ISNULL(DESIG.FIELD_NAME,'') "
                                 "FROM EMP LEFT OUTER JOIN ALLMST DESIG ON EMP.DESIG = DESIG.ID WHERE EMP.EMP_ID > 0");
    db::Params params;
    // The filter's text continues the WHERE clause and its values go into params, so both must
    // reach exec() together.
    sql += payroll::userLocationFilter(ctx, params);
    QSqlQuery q = ctx.db.exec(sql, params);
    std::vector<EmployeeListRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString()});
    sortEmployeeList(rows, sortAscending(sortSetting));
    return rows;
}

} // namespace zorv::employee
