#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/engine/pfesicompute.h"
#include "payroll/engine/pfesirecord.h"

#include <functional>
#include <vector>

// Reading what the PF and ESI record's rebuild needs in a few set-based queries, and writing its
// rows: changed rows updated with one prepared statement, new rows with the bulk writer.
namespace zorv::payroll::engine {

// The employee-months of the selection within the user's locations, with their PF and ESIC
// lines' sums, and what their rows are made from. Throws db::DbError.
PfEsiInputs readPfEsiInputs(const PayrollContext& ctx, const PfEsiSelection& selection);

// Writes the rows inside the caller's transaction: a stored row only when its values changed.
// `progress` hears of each row written or left (its place in the source of `total`). Throws
// db::DbError.
void writePfEsiRows(const db::Database& db, const std::vector<PfEsiRow>& rows, int total,
                    const std::function<void(int done, int total)>& progress = {});

} // namespace zorv::payroll::engine
