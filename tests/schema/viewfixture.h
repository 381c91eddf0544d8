#pragma once
#include "platform/db/database.h"

#include <QDate>

namespace zorv::test {

// The tables that the views and triggers read, with the columns they read.
void createViewTables(const db::Database& db);

} // namespace zorv::test
