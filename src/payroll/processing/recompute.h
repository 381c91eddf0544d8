#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/engine/enginestore.h"

#include <QHash>
#include <QSet>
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
// Once it has committed, ctx.slabNotFound is told each employee whose wages fall outside his slabs.
RecomputeResult recomputeEmployees(const PayrollContext& ctx,
                                   const std::vector<engine::EmployeeRequest>& employees,
                                   const engine::Progress& progress = {});

// The engine's request for an employee-month recomputed after its inputs changed: the loss-of-pay
// and arrear days the caller gives, else the month row's own; but a settled employee's month is
// recomputed without loss of pay unless the caller gives its days.
engine::EmployeeRequest recomputeRequest(engine::EmployeeRequest asked, bool settled);

// Tells ctx.slabNotFound the message of each employee of `report` computed with wages outside his
// professional-tax slabs, in the report's order; call it once their months are written.
void tellSlabsNotFound(const PayrollContext& ctx, const engine::RunReport& report);

// Rewrites the month's welfare fund lines, but those of the employees in `done`, and computes
// again the employees whose line changed, so that their totals hold it, all in one transaction:
// each employee-month is whole at its commit. With `recomputed` the employees computed again are
// added to it, for the caller to rebuild their PF and ESI record in its own transaction; without,
// their record is rebuilt here, in the same transaction. `requests` as for recomputeWelfareFund.
// Returns what the operator must be told.
QStringList rewriteWelfareFund(const PayrollContext& ctx, QList<int>* recomputed = nullptr, const QSet<int>& done = {},
                               const QHash<int, engine::EmployeeRequest>& requests = {});

struct WelfareRecompute {
    QStringList problems;                       // the setting names no head, or no valid one
    QStringList refused;                        // employees left as they were, with the reason
    std::vector<engine::EmployeeResult> results; // the employees computed again, with their new totals
};
// Rewrites the welfare fund lines of `employees` of the month (none: every employee of the month)
// but those in `leaveAlone`, and computes again each employee whose line changed, in one
// transaction (the caller's when one is open). An employee the engine refuses keeps his line and
// his month as they were. `requests` gives the request an employee was computed with (else
// the one recomputeRequest makes for his month); `run` computes them (else a run of its own; its
// formula inputs are read again). Throws db::DbError: nothing of it is then written.
WelfareRecompute recomputeWelfareFund(const PayrollContext& ctx, const QList<int>& employees, const QSet<int>& leaveAlone = {},
                                      const QHash<int, engine::EmployeeRequest>& requests = {}, engine::EngineRun* run = nullptr);

} // namespace zorv::payroll::processing
