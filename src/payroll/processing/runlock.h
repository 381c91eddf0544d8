#pragma once
#include "foundation/context/monthlock.h"

#include <memory>

namespace zorv::payroll::processing {

// The right to process one salary month of a company, held by one operator at a time and by no
// writer of the month's inputs meanwhile: the month lock in run mode.
struct MonthRunLock {
    // The lock, or nullptr when another operator runs the month or saves its inputs.
    static std::unique_ptr<MonthLock> tryAcquire(const PayrollContext& ctx)
    {
        return MonthLock::tryAcquire(ctx, ctx.monthStart, MonthLock::Mode::Run);
    }
    // The lock, waited for while other operators save the month's inputs (see MonthLock::acquire).
    static MonthLock::Waited acquire(const PayrollContext& ctx, std::chrono::milliseconds bound = MonthLock::kRunWait,
                                     const MonthLock::WaitReport& report = {})
    {
        return MonthLock::acquire(ctx, ctx.monthStart, MonthLock::Mode::Run, bound, report);
    }
    // The text the operator is shown when another run holds the month.
    static QString busyMessage(const QDate& month) { return MonthLock::busyMessage(month); }
};

} // namespace zorv::payroll::processing
