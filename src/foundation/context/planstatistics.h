#pragma once
#include "platform/db/database.h"

#include <QHash>
#include <QStringList>
#include <vector>

// PostgreSQL plans a run's chunk reads from each table's statistics. A bulk load, or a run that
// fills the month, leaves them stale: an IN list of a few hundred employees then looks like the
// whole table and every chunk reads it in full. This gathers them again where they lag behind.
// Nothing happens on SQLite.
namespace zorv::db {

class PlanStatistics {
public:
    explicit PlanStatistics(const Database& db);

    // A table and the columns its look-ups filter and join on: only theirs are gathered.
    struct Table {
        QString name;
        QStringList columns;
    };
    // Gathers the statistics of those tables that were never analysed or changed much since, of
    // every column (`columns` are those of added()).
    void refreshStale(const std::vector<Table>& tables);
    // The run has added `rows` rows to `table` (committed); once they reach the rows the table
    // held when last analysed (at least kMinimumRows), its statistics are gathered again.
    void added(const QString& table, qint64 rows);

    static constexpr qint64 kMinimumRows = 2000;
    // The statistics target of the passes during a run (the server's default is 100): a third of
    // the sample, enough for the look-ups' row counts; the table's own passes use the default.
    static constexpr int kRunSample = 30;

private:
    struct Seen {
        QStringList columns;
        qint64 rowsAtAnalyse = 0;
        qint64 addedSince = 0;
    };
    void analyse(const QString& table, int sample, bool ownColumns);
    Database m_db;
    bool m_active = false;
    QHash<QString, Seen> m_tables;
};

} // namespace zorv::db
