#pragma once
#include "platform/db/database.h"

namespace zorv::test {

// Creates, when missing, the few company tables the core reads (a subset of their columns).
void createCoreTables(const db::Database& db);
// Creates the main settings database's COMPANY table when missing.
void createMainTables(const db::Database& db);

} // namespace zorv::test
