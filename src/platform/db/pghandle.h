#pragma once

class QSqlDatabase;
struct pg_conn;

namespace zorv::db {

// libpq's handle of an open Qt PostgreSQL connection; nullptr for another driver or a
// connection that is not open.
pg_conn* postgresHandle(const QSqlDatabase& connection);

} // namespace zorv::db
