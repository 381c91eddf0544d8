#pragma once
#include "platform/db/database.h"

#include <QStringList>
#include <memory>

namespace zorv::db {

// Writes many rows of one table and column list inside the caller's transaction, below Qt's
// per-value binding: on SQLite a statement of many rows prepared on the connection's own handle,
// on PostgreSQL COPY FROM STDIN in text format on the connection's own handle.
//
// Values are stored as the ordinary insert path (Database::run) stores them: a date as ISO text
// on SQLite and a DATE on PostgreSQL, an invalid date or a null QString as NULL.
//
// Rows are kept and written together: on SQLite a few dozen rows by one statement, on
// PostgreSQL one COPY when the buffer fills; the rest at flush(). Other statements may run on
// the connection between calls, but they do not see the rows kept so far. A failure throws
// DbError (at the latest from flush()); the caller's transaction must then roll back. Rows not
// flushed when the writer is destroyed are dropped: always end with flush(). As with any statement, a flush on PostgreSQL ends a
// forward-only query of the same connection that is still being read.
class BulkWriter {
public:
    // Throws DbError for an unchecked table or column name, or when no transaction is open.
    BulkWriter(const Database& db, const QString& table, const QStringList& columns);
    ~BulkWriter();
    BulkWriter(const BulkWriter&) = delete;
    BulkWriter& operator=(const BulkWriter&) = delete;

    // The next value of the current row, in column order.
    BulkWriter& add(int v);
    BulkWriter& add(qint64 v);
    BulkWriter& add(double v);
    BulkWriter& add(const QString& v);
    BulkWriter& add(const QDate& v);
    BulkWriter& addNull();
    // A value of the types above, a bool (as 1 or 0) or a null QVariant.
    BulkWriter& addVariant(const QVariant& v);
    // Ends the current row; it must have one value per column.
    void endRow();
    // One whole row.
    void addRow(const Params& values);

    // Writes every kept row; throws DbError when the database refused them.
    void flush();

    qint64 rowCount() const;   // rows ended so far
    const QStringList& columns() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zorv::db
