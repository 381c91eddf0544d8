#pragma once
#include "schema/upgradecontext.h"

namespace zorv::schema {

// Brings the company database to the layout and contents of this revision: the fixed, ordered
// list of guarded steps. A failing step is skipped silently; the run opens no transaction, so
// every step commits on its own. Running it again changes nothing once a run has completed.
void Upgrade_Company_Database(const db::Database& company, const UpgradeContext& ctx);

// Runs one data fix of the run by number (1 to 8); false when it failed or is unknown.
bool runDataFix(const db::Database& company, int number);

} // namespace zorv::schema
