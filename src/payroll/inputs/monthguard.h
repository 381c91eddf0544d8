#pragma once
#include "foundation/context/monthlock.h"
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// What every write of the month's inputs passes: the month must be open for writing, and the
// employees it touched are recomputed (engine, PF and ESI record, welfare fund) inside the same
// transaction as the inputs.
namespace zorv::payroll::inputs {

struct WriteCheck {
    bool allowed = true;
    QString message;          // the refusal, for the screen to show
    std::shared_ptr<MonthLock> lock; // the month's write lock while allowed
};
// Takes the month's write lock (refused while a run holds the month), then the month rules:
// read-only when the salary month of ctx is locked, a later month is processed, or the month
// before it is not processed. An allowed check holds the lock: keep it until the write's
// transaction has ended.
WriteCheck checkMonthWritable(const PayrollContext& ctx);

struct RecomputeOutcome {
    QStringList problems;     // refused employees with their reasons, PF/ESI and welfare notes
    bool ok() const { return problems.isEmpty(); }
};
// Recomputes the employees of ctx's salary month inside the caller's open transaction.
RecomputeOutcome recomputeMonth(const PayrollContext& ctx, const std::vector<qint64>& employees);

} // namespace zorv::payroll::inputs
