#include "foundation/context/planstatistics.h"

#include "foundation/context/sqllists.h"
#include "platform/db/dberror.h"

#include <QSqlQuery>
#include <algorithm>

namespace zorv::db {

PlanStatistics::PlanStatistics(const db::Database& db) : m_db(db), m_active(db.isPostgres()) {}

void PlanStatistics::refreshStale(const std::vector<Table>& tables)
{
    if (!m_active || tables.empty())
        return;
    db::Params names;
    for (const Table& t : tables) {
        names << t.name.toLower();
        m_tables[t.name.toUpper()].columns = t.columns;
    }
    QStringList stale;
    try {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT relname, n_live_tup, n_mod_since_analyze, "
                                               "COALESCE(last_analyze, last_autoanalyze) IS NULL FROM pg_stat_user_tables "
                                               "WHERE schemaname = current_schema() AND relname IN (%1)")
                                    .arg(payroll::placeholders(names.size())),
                                names);
        while (q.next()) {
            const QString table = q.value(0).toString().toUpper();
            const qint64 live = q.value(1).toLongLong();
            const qint64 changed = q.value(2).toLongLong();
            const bool never = q.value(3).toBool();
            m_tables[table].rowsAtAnalyse = live;
            if (never || changed > std::max(kMinimumRows, live / 5))
                stale << table;
        }
    } catch (const db::DbError&) {
        return; // only a help to the planner
    }
    // Whole tables: the server restarts its count of changes only after a pass over every
    // column, and a count left standing would have every later run analyse the table again.
    for (const QString& t : stale)
        analyse(t, 0, false);
}

void PlanStatistics::added(const QString& table, qint64 rows)
{
    if (!m_active || rows <= 0)
        return;
    Seen& s = m_tables[table];
    s.addedSince += rows;
    if (s.addedSince >= std::max(kMinimumRows, s.rowsAtAnalyse)) {
        const qint64 now = s.rowsAtAnalyse + s.addedSince;
        analyse(table, kRunSample, true);
        s.rowsAtAnalyse = now;
        s.addedSince = 0;
    }
}

void PlanStatistics::analyse(const QString& table, int sample, bool ownColumns)
{
    const QStringList columns = ownColumns ? m_tables.value(table).columns : QStringList();
    if (!db::isSafeIdentifier(table) || !std::all_of(columns.begin(), columns.end(), [](const QString& c) { return db::isSafeIdentifier(c); }))
        return;
    const QString list = columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", ")));
    // Only a help to the planner: a refusal leaves the run as it was.
    try {
        db::Transaction tx(m_db);
        if (sample > 0)
            m_db.tryExec(QStringLiteral("SET LOCAL default_statistics_target = %1").arg(sample));
        m_db.tryExec(QStringLiteral("ANALYZE ") + table + list);
        tx.commit();
    } catch (const db::DbError&) {
    }
}

} // namespace zorv::db
