#pragma once

class QSqlDatabase;
struct sqlite3;

namespace zorv::db {

// The SQLite library's own handle of a Qt SQLite connection; nullptr for another driver or a
// connection that is not open.
sqlite3* sqliteHandle(const QSqlDatabase& connection);

} // namespace zorv::db
