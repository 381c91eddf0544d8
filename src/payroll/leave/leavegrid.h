#pragma once
#include "payroll/leave/leavecredit.h"
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The monthly leave grid: one row per employee with an employee-month in the salary month, one
// column per leave head with the days of that head taken in the month; its entry checks and its
// save into the ledger and the employee-month's loss-of-pay days.
namespace zorv::leave {

struct GridHead {
    qint64 id = 0;
    QString name;
    QString leaveType;
    double payFactor = 0;       // Leave_Pay_Factor of the type
    bool lwp = false;           // the loss-of-pay head
    bool balanceChecked = false; // days may not exceed the available balance (every head but LWP)
};

struct GridRow {
    qint64 empId = 0;
    QString code;
    QString name;
    QDate doj;
    QDate dor;
    double lop = 0;              // ATT.LOP as stored
    int serviceDays = 0;         // days of the cycle in service
    double presentDays = 0;      // service days less loss of pay
    std::optional<double> absentByAttendance; // daily register: "A" days 1, "H" days 0.5
    std::vector<std::optional<double>> values; // per head; nullopt: no row (blank cell)
    std::vector<double> available; // per head: balance on the month's first day plus the month's stored leave
    double allocated = 0;        // "Total Leave Allocated" as shown: the total when the grid was built, or
                                 // when a head's entry last passed its balance check

    QString caption() const { return name + QStringLiteral(" (") + code + QLatin1Char(')'); }
    double total() const;        // sum of the head values
    double lossOfPay(const std::vector<GridHead>& heads) const; // sum of value x pay factor
};

// The filter of the grid: chosen employee names, and "Filter By" (blank: none) with an operator
// (">=", "<=", "=", "<>") and a value.
struct GridFilter {
    QStringList names;
    QString filterBy;
    QString op;
    double value = 0;
};

struct MonthlyLeaveGrid {
    std::vector<GridHead> heads;  // "Not Paid" heads first, then the others, each by name
    std::vector<GridRow> rows;
    payroll::CycleRow cycle;
    int cycleDays = 0;            // days of the month's salary cycle
    int monthDays = 0;            // days of the calendar month
    bool attendanceShown = false; // "Daily Attendance Required [Y/N]"
    int selected = 0;             // employees the query found, before "Filter By" hid any

    int lwpHead() const;          // index of the loss-of-pay head, -1 when none
    int headIndex(qint64 headId) const;
    int headIndexByName(const QString& name) const;
    int rowOf(qint64 empId) const;
};

// True when the operator is one of the four; `passes` then tells whether the amount passes.
bool filterOperatorValid(const QString& op);
bool passesFilter(const QString& op, double amount, double value);
// "LWP" and every head's name in name order: the choices of "Filter By".
QStringList filterChoices(const payroll::PayrollContext& ctx);

// Employee codes in the grid's order: all-digit codes first by their value (any length), then
// the others by code; `descending` reverses it.
bool codeLess(const QString& a, const QString& b);

MonthlyLeaveGrid loadMonthlyGrid(const payroll::PayrollContext& ctx, const GridFilter& filter = {});

enum class EntryCheck {
    Ok,
    AboveMonthDays,      // one head's days above the month's days
    AboveAvailable,      // more days than the balance allows (limit: the balance)
    BelowAttendance,     // allocated leave below the days absent by attendance (limit: those days)
    NoLwpHead,           // present days typed but no loss-of-pay head exists
};
struct EntryResult {
    EntryCheck check = EntryCheck::Ok;
    double limit = 0;
    int head = -1;       // the head at fault, -1 for the row
    bool aboveMonthDays = false;   // told before the check, the entry going on
    bool ok() const { return check == EntryCheck::Ok; }
};
// The message the screen shows for a check that failed.
QString entryMessage(const EntryResult& r, const MonthlyLeaveGrid& grid);
// Every message of an entry, in the order the screen shows them.
QStringList entryMessages(const EntryResult& r, const MonthlyLeaveGrid& grid);

// Present days typed for a row: the loss-of-pay head takes the service days less them (not below
// 0 for one who left in the cycle without joining in it; a negative figure otherwise stays).
EntryResult enterPresentDays(MonthlyLeaveGrid& grid, int row, double presentDays);
// Days typed for a head (nullopt: the cell cleared); the loss-of-pay head recomputes the present
// days, and the row's allocated total follows unless the balance check refused the days. The value stays in the row whatever the checks find: days above the month's days are
// told and the entry goes on; another head's days above its balance, and allocated leave below
// the days absent by attendance, are told and end the entry.
EntryResult enterHeadValue(MonthlyLeaveGrid& grid, int row, int head, std::optional<double> value, bool attendanceCheck);

struct GridSaveResult {
    enum class Status { Saved, NothingToSave, MonthLocked, MonthRefused, LocationRefused };
    Status status = Status::Saved;
    QString message;              // the month rules' refusal
    QStringList problems;         // from the recompute, for the operator
    int row = -1;                 // the row refused
    std::vector<qint64> employees; // saved, for the recompute
    CreditResult credit;
    bool credited = false;
};

// Saves the grid in one transaction: first the month's credit (unless the setting "Other Module
// Linked Menu Exe Name" names a program), then each employee's month of leave by bookMonthLeave
// (the grid owns every TAKEN row of the employees it saves; the loss-of-pay head's row kept at 0,
// other heads' rows removed at 0), LOP of each employee-month by setMonthLossOfPay, and the
// recompute of the saved employees. Nothing is written when a row fails its checks or the month
// rules refuse the month (locked, a later month processed, the month before not processed); a
// month without salary rows takes the credit only (NothingToSave). `progress` follows the
// recompute: the count done, of how many, and the employee just recomputed.
GridSaveResult saveMonthlyGrid(const payroll::PayrollContext& ctx, const MonthlyLeaveGrid& grid,
                               const std::function<void(int done, int total, int employeeId)>& progress = {});

} // namespace zorv::leave
