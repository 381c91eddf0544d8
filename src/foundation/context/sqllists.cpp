#include "foundation/context/sqllists.h"

#include "foundation/context/payrollcontext.h"
#include "platform/db/rowreader.h"

#include <QSqlRecord>

namespace zorv::payroll {

namespace {
constexpr qsizetype kChunk = 500;
}

QString placeholders(qsizetype n)
{
    QString s;
    s.reserve(int(n) * 2);
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

QString userLocationFilter(const PayrollContext& ctx, db::Params& params)
{
    if (ctx.userLocations.isEmpty())
        return QString();
    for (int id : ctx.userLocations)
        params << id;
    return QStringLiteral(" AND EMP.LOCATION IN (%1)").arg(placeholders(ctx.userLocations.size()));
}

QString userEmployeeFilter(const PayrollContext& ctx, const QString& column, db::Params& params)
{
    if (ctx.userLocations.isEmpty())
        return QString();
    return QStringLiteral(" AND %1 IN (SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0%2)").arg(column, userLocationFilter(ctx, params));
}

bool employeeOfUserLocations(const PayrollContext& ctx, qint64 empId)
{
    db::Params params{empId};
    const QString sql = QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID = ?") + userLocationFilter(ctx, params);
    return ctx.db.row(sql, params).has_value();
}

namespace {

// Runs `run` with the statement and values of each chunk of `ids`.
void eachChunk(const QString& sql, const QList<int>& ids, const db::Params& before,
               const std::function<void(const QString&, const db::Params&)>& run)
{
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QList<int> part = ids.mid(at, kChunk);
        db::Params params = before;
        for (int id : part)
            params << id;
        run(sql.arg(placeholders(part.size())), params);
    }
}

} // namespace

void forIdChunks(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before,
                 const std::function<void(const QSqlRecord&)>& each)
{
    eachChunk(sql, ids, before, [&](const QString& text, const db::Params& params) {
        for (const QSqlRecord& r : db.rows(text, params))
            each(r);
    });
}

int executeIdChunks(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before)
{
    int changed = 0;
    eachChunk(sql, ids, before, [&](const QString& text, const db::Params& params) { changed += db.execute(text, params); });
    return changed;
}

void forIdRows(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before,
               const std::function<void(const db::RowReader&)>& each)
{
    eachChunk(sql, ids, before, [&](const QString& text, const db::Params& params) {
        db::RowReader rows(db, text, params);
        while (rows.next())
            each(rows);
    });
}

} // namespace zorv::payroll
