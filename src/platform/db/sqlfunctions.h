#pragma once
#include "platform/db/database.h"

namespace zorv::db {

// Registers MONTH, YEAR, DAY, LEN, GETDATE and the helpers that translateSql() targets.
void registerSqliteFunctions(QSqlDatabase& handle);
// Creates the same functions (and the citext extension) in the public schema, once per database.
void ensurePostgresFunctions(const Database& db);
// Rewrites function names outside literals and quoted names: ISNULL( becomes IFNULL( on SQLite
// (where ISNULL is an operator) and COALESCE( on PostgreSQL; LEFT( and RIGHT( get SQLite
// functions of their own.
QString translateSql(const QString& sql, Backend backend);

} // namespace zorv::db
