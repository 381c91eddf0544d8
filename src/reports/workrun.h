#pragma once
#include "platform/db/database.h"

#include <QString>

// The rows a report run writes into a work table (WKSLIP, WKCOMPUTE, WKREMB) carry the run's own
// key, so two operators printing at the same time never read or clear each other's rows.
namespace zorv::reports {

// A new run key: the time it was made (UTC, sortable) and a random part.
QString newRunId();

// Deletes the run's rows of the work table (WKSLIP, WKCOMPUTE or WKREMB).
void releaseRun(const db::Database& db, const QString& table, const QString& runId);

// Deletes the rows of runs older than a day that were never released (a crash, a killed program).
void releaseStaleRuns(const db::Database& db, const QString& table);

} // namespace zorv::reports
