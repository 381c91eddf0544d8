#pragma once
#include "platform/db/database.h"

#include "schema/upgradecontext.h"
#include "tests/support/testsupport.h"

#include <QDate>

namespace zorv::test {

// A new company database as the program makes one: the base-table statements, then the upgrade
// run (which builds every view, the history tables and the triggers). Needs a TempHome.
void upgradeNewCompany(const db::Database& db, const schema::UpgradeContext& ctx);
// The same for a test's company, copied from the first one made alike in this test run.
void upgradeNewCompany(TempCompany& company, const schema::UpgradeContext& ctx);

// Only the tables that the views and triggers read, with only the columns they read.
void createMinimalViewTables(const db::Database& db);

} // namespace zorv::test
