#pragma once
#include "platform/db/database.h"

#include <memory>

namespace zorv::db {

// Reads the rows of one query by position, for large results, on the connection's own handle
// below Qt's per-value work: on SQLite one statement (prepare, bind, step); on PostgreSQL one
// extended-protocol statement (parse, bind and execute in a single round trip) whose rows are
// received one at a time. Values come as the ordinary path (Database::exec) gives them: on
// SQLite an integer as qint64, a real as double, a text as QString, NULL as a null QVariant; on
// PostgreSQL each column type as the Qt driver reads it, NULL as a null QVariant of that type.
// Parameters are bound as Database::run binds them. No other statement may run on the
// connection while the rows are read; on PostgreSQL a reader whose remaining rows another
// statement took throws DbError rather than end early.
class RowReader {
public:
    // How a PostgreSQL result comes: a row at a time, or whole in one piece for a result the
    // caller keeps small (a batch), which costs the least per row and leaves the connection free
    // for other statements while it is read. SQLite reads a row at a time either way.
    enum class Fetch { RowByRow, Whole };

    // Runs the query; throws DbError.
    RowReader(const Database& db, const QString& sql, const Params& params = {}, Fetch fetch = Fetch::RowByRow);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the next row; false after the last. Throws DbError.
    bool next();
    // A value of the current row; an invalid QVariant before the first row or after the last.
    QVariant value(int column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// An amount as PostgreSQL reads it back to the same double: NaN, Infinity, -Infinity or the
// shortest positional digits ("0" for either zero), as a parameter or an element of an array.
QByteArray pgNumberText(double v);

} // namespace zorv::db
