#pragma once
#include "foundation/context/monthlock.h"
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QString>
#include <memory>

// The one guard every writer of a salary month's data passes before it writes: the month's lock
// in write mode (waited for while a processing run holds the month or waits for it, refused
// when the wait is over), then the month rules. The
// salary sheet, the month editor, the input grids and imports, the increments, the employee
// import, loans, savings, incentives, the PF trust entries, the claim and leave posting and the
// contract-labour month all go through it.
namespace zorv::payroll {

enum class MonthRefusal { None, LaterMonthProcessed, PreviousMonthNotProcessed, MonthLocked, BeingProcessed };

struct MonthCheck {
    MonthRefusal refusal = MonthRefusal::None;
    QString message;                       // the system's own text, for the form to show
    bool ok() const { return refusal == MonthRefusal::None; }
};

// Which month rules a writer is held to: all of them; only those that keep a month's filed
// figures as they were filed (no later month processed, the month not locked), for a writer whose
// rows the earlier months never read; the month's lock alone (MONTH_LOCK); or none, for a writer
// that only waits for a processing run of the month.
enum class MonthRules { All, FiledMonths, LockOnly, None };

// The month rules, read-only: a later month processed, the latest earlier processed month not
// the month before (All only), the calendar month locked (MONTH_LOCK.LOCKYN = 1).
MonthCheck monthRules(const PayrollContext& ctx, const QDate& month, MonthRules rules = MonthRules::All);

// True when the calendar month of `month` is locked in MONTH_LOCK (no row: unlocked).
bool monthLocked(const PayrollContext& ctx, const QDate& month);

struct MonthGuard {
    MonthCheck check;
    std::unique_ptr<MonthLock> lock;       // held while ok(): keep it until the write's transaction has ended
    bool ok() const { return check.ok() && lock != nullptr; }
    const QString& message() const { return check.message; }
};
// The month of ctx's salary month, or of `month` when given: its write lock, then its rules.
// A refused guard holds no lock.
MonthGuard guardMonthWrite(const PayrollContext& ctx, const QDate& month = {}, MonthRules rules = MonthRules::All);
// The write lock and MONTH_LOCK alone, for writers that may write a month after which later
// months have been processed (or before the months before it).
MonthGuard guardMonthLock(const PayrollContext& ctx, const QDate& month = {});

} // namespace zorv::payroll
