#pragma once
#include "platform/db/database.h"

#include <QStringList>

namespace zorv::test {

// "TABLE COLUMN class" for every column of the given tables that the database has, sorted.
QStringList columnListing(const db::Database& db, const QStringList& tables);
// Every table, column (type, nullability, default), index and view of the database, sorted.
QStringList fullSchemaListing(const db::Database& db);

} // namespace zorv::test
