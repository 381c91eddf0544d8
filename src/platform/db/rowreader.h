#pragma once
#include "platform/db/database.h"

#include <QSqlQuery>
#include <memory>

namespace zorv::db {

// Reads the rows of one query by position, for large results: on SQLite one statement on the
// connection's own handle (prepare, bind, step) without Qt's per-row value cache; on PostgreSQL
// a forward-only QSqlQuery. Values come as the ordinary path (Database::exec) gives them: an
// integer as qint64, a real as double, a text as QString, NULL as a null QVariant. Parameters
// are bound as Database::run binds them. No other statement may run on the connection while
// the rows are read.
class RowReader {
public:
    // Runs the query; throws DbError.
    RowReader(const Database& db, const QString& sql, const Params& params = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the next row; false after the last. Throws DbError.
    bool next();
    QVariant value(int column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zorv::db
