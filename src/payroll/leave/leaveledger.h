#pragma once
#include "foundation/context/monthlock.h"
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <map>
#include <utility>

// The leave ledger (LEAVETRAN) and the rules every writer of it shares: the sign of AQTY by
// document type, the pay factor of a leave type, the loss-of-pay head, balances, and the guards
// that every write of a month's leave passes (month lock, allotted locations).
namespace zorv::leave {

inline const QString kOpening = QStringLiteral("O/B");
inline const QString kDue = QStringLiteral("DUE");
inline const QString kEarn = QStringLiteral("EARN");
inline const QString kTaken = QStringLiteral("TAKEN");
inline const QString kAdjust = QStringLiteral("ADJUST");
// Days paid out by an encashment head in a settlement: they leave the balance as TAKEN does, but
// no leave screen books or removes them.
inline const QString kEncash = QStringLiteral("ENCASH");

// QTY and AQTY of a movement. O/B, DUE and EARN add their quantity, TAKEN and ENCASH subtract it; for
// ADJUST the movement is the lapse L: QTY |L|, AQTY -L. Throws for an unknown document type.
struct LedgerQuantities {
    double qty = 0;
    double aqty = 0;
};
LedgerQuantities ledgerQuantities(const QString& docType, double movement);

// The part of a leave day that is loss of pay: "Not Paid" 1, "Half Paid" 0.5, "Quarter Paid"
// 0.25 (compared without regard to case, untrimmed), anything else 0.
double Leave_Pay_Factor(const QString& leaveType);

// True for a leave type whose days are drawn from a balance: every type but "Not Paid" and "NA"
// (trimmed, any case). The others keep no balance: no opening, no carry-over, no balance shown.
bool isBalanceLeave(const QString& leaveType);

// The leave head that an encashment salary head pays out: the leave head named as the salary head
// without its last word "Encashment" ("EL Encashment" pays "EL"), any case; 0 when there is none.
qint64 encashedLeaveHeadId(const db::Database& db, const QString& encashHeadName);

// ID of the loss-of-pay head (named ctx.headLWP, any case); 0 when there is none.
qint64 LWP_Leave_Head_Id(const payroll::PayrollContext& ctx);

// Writes the one row of an employee, document type and head (with `sameDate`, of that date too),
// replacing the first matching row; QTY and AQTY follow ledgerQuantities(). A zero quantity with
// `deleteWhenZero` leaves no matching row. Runs inside the caller's transaction; returns the id of
// the row written, 0 when none remains.
qint64 Save_Leave_Transaction(const db::Database& db, qint64 empId, const QString& docType, qint64 headId,
                            const QDate& date, double quantity, bool sameDate, bool deleteWhenZero);

// Which screen booked a month's TAKEN row (LEAVETRAN.ATTENDYN): the monthly leave grid 0, the
// daily attendance register and its month roll-up 1, the posting of leave approved on the portal
// 2 (a row of its own per posting, which the leave approval's month reset removes again).
enum class TakenBy { MonthlyGrid = 0, DailyRegister = 1, PortalPosting = 2 };

// The one rule for the leave taken in a month, which the daily register, its roll-up and the
// monthly leave grid all follow: an employee has at most one TAKEN row per head dated in the
// calendar month of `month`, dated its first day. The screen that saves a head's days last owns
// that row: it rewrites it whoever wrote it before, marks it as its own and removes every other
// TAKEN row of the head dated in that month, so no save adds days to another screen's. A zero
// quantity removes the row unless `keepZero`. Runs inside the caller's transaction.
void bookMonthTaken(const db::Database& db, qint64 empId, const QDate& month, qint64 headId, double days, TakenBy by,
                    bool keepZero = false);
// The whole month of an employee as one screen saves it (the register and the grid): each head of
// `days` is booked as above, and every other head with a TAKEN row in the month loses it
// (`keepZeroHead`, the loss-of-pay head of the grid, is kept at 0 instead). With `kKeepEveryHead`
// every other head's row stays, at 0 days and with the mark of the screen that booked it.
inline constexpr qint64 kKeepEveryHead = -1;
void bookMonthLeave(const db::Database& db, qint64 empId, const QDate& month, const std::map<qint64, double>& days, TakenBy by,
                    qint64 keepZeroHead = 0);
// The loss-of-pay days of an employee-month by the one rule every leave screen sets ATT.LOP by:
// the days of the month's TAKEN rows times their head's pay factor (Leave_Pay_Factor). The days
// of earlier months charged to this month (PRV_LOP) are not in it: their pay is withheld line by
// line through PRV_MINUS, and counting them here as well would deduct them twice.
double monthLossOfPay(const db::Database& db, qint64 empId, const QDate& month);
// Sets LOP of the employee-month to monthLossOfPay(); false when there is no employee-month.
bool setMonthLossOfPay(const db::Database& db, qint64 empId, const QDate& month);

// Balance of an employee in a head on a date: the sum of AQTY over rows dated on or before it.
double leaveBalance(const db::Database& db, qint64 empId, qint64 headId, const QDate& asOf);
// Every (employee, head) balance on a date.
std::map<std::pair<qint64, qint64>, double> leaveBalances(const db::Database& db, const QDate& asOf);

// True when the salary month of that date is locked (MONTH_LOCK.LOCKYN 1 for its calendar month).
bool monthLocked(const db::Database& db, const QDate& month);
// What a year-end leave write dated in a month passes before it writes: the month's write lock
// (refused at once while a processing run holds the month) and MONTH_LOCK; later or earlier
// months processed do not refuse it; a date after the open year is in none of its months and
// passes without a lock. Gives the refusal in the system's words, blank when the
// write may go on; `lock` then holds the month until it is released, so declare it before the
// write's transaction.
QString lockLeaveMonth(const payroll::PayrollContext& ctx, const QDate& date, payroll::MonthWrite& lock);

// " AND EMP.LOCATION IN (?, ...)" for a user restricted to locations (values appended to
// `params`), blank otherwise.
QString locationClause(const payroll::PayrollContext& ctx, db::Params& params);
// True when the user may work on the employee (his location is allotted, or all are).
bool employeeAllowed(const payroll::PayrollContext& ctx, qint64 empId);

using payroll::leadingNumber;
// A text for binding: never null, so that a blank text is stored as '' in NOT NULL columns.
inline QString textParam(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// A number as the grid writes it: 2, 1.5, 0.
QString numberText(double value);

// First and last day of the salary month's cycle (the calendar month when no cycle is built).
payroll::CycleRow monthCycle(const payroll::PayrollContext& ctx);
// Days of an employee's service inside a cycle: from the later of its start and DOJ to the
// earlier of its end and DOR, both counted; 0 when he is not in service during it. A missing DOJ
// counts as joined before the cycle.
int daysInService(const payroll::CycleRow& cycle, const QDate& doj, const QDate& dor);

} // namespace zorv::leave
