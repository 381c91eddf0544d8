#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/engine/enginestore.h"

#include <QStringList>
#include <vector>

// Recomputing employee-months after their inputs changed.
namespace zorv::payroll::processing {

struct RecomputeResult {
    engine::RunReport engine;              // per employee, refused ones with their reason
    QStringList problems;                  // what the operator must be told (PF/ESI, welfare fund)
    bool ok() const;                       // nothing refused, no problem
};

// Reruns the engine for these employees of ctx's salary month, rebuilds their PF_ESI rows and
// rewrites the month's welfare fund lines; runs inside the caller's transaction when one is open
// (db::Transaction nests as savepoints), else in its own. `progress` follows the engine's run.
RecomputeResult recomputeEmployees(const PayrollContext& ctx,
                                   const std::vector<engine::EmployeeRequest>& employees,
                                   const engine::Progress& progress = {});

// Rewrites the month's welfare fund lines and computes again the employees whose line changed, so
// that their totals hold it; adds them to `recomputed`. Returns what the operator must be told.
QStringList rewriteWelfareFund(const PayrollContext& ctx, QList<int>* recomputed = nullptr);

} // namespace zorv::payroll::processing
