#include "platform/db/pghandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace zorv::db {

pg_conn* postgresHandle(const QSqlDatabase& connection)
{
    const QVariant h = connection.driver()->handle();
    // The driver's name for libpq's connection type differs between Qt releases.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    PGconn* pg = *static_cast<PGconn* const*>(h.constData());
    return pg && PQstatus(pg) == CONNECTION_OK ? pg : nullptr;
}

} // namespace zorv::db
