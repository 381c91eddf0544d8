#include "payroll/context/sqllists.h"

#include <QSqlQuery>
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

void forIdChunks(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before,
                 const std::function<void(const QSqlRecord&)>& each)
{
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QList<int> part = ids.mid(at, kChunk);
        db::Params params = before;
        for (int id : part)
            params << id;
        for (const QSqlRecord& r : db.rows(sql.arg(placeholders(part.size())), params))
            each(r);
    }
}

void forIdRows(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before,
               const std::function<void(const QSqlQuery&)>& each)
{
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QList<int> part = ids.mid(at, kChunk);
        db::Params params = before;
        for (int id : part)
            params << id;
        QSqlQuery q = db.exec(sql.arg(placeholders(part.size())), params);
        while (q.next())
            each(q);
    }
}

} // namespace zorv::payroll
