#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/processing/monthrules.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The steps of the salary month that follow or surround the calculation: the month's leave
// credit, the welfare fund lines, the completion of arrear allocations and the ESI ceiling.
// Each runs inside the caller's transaction when one is open, else in its own.
namespace zorv::payroll::processing {

struct LeaveCreditResult {
    int credited = 0;   // EARN rows written or kept
    int removed = 0;    // the month's other credits of these employees deleted
};
// Credits the salary month's monthly leave (and quarterly leave in April, July, October and
// January) to these employees (none: every employee), in full, as one EARN row per employee and
// head dated the month's first day; removes their other EARN rows of the month when at least one
// row was credited.
LeaveCreditResult Calculate_Monthly_Leaves(const PayrollContext& ctx, const QList<int>& employees);

struct WelfareResult {
    bool noFund = false;        // setting 35 blank: the company keeps no welfare fund, nothing is done
    QString message;            // setting 35 names no head
    int lines = 0;              // welfare lines written or kept
    QList<int> changed;         // employees whose welfare line was added, changed or removed
};
// Writes the welfare fund line of every levying employee of the month (employeeId 0), or of one
// employee, with the employer's share of the month on it (EMPLOYER_AMOUNT,
// statutory::employerWelfareShare), and removes the head's other lines in that scope.
WelfareResult Calculate_WelFareFund(const PayrollContext& ctx, int employeeId = 0);
// The same for these employees of the month (none: every employee of the month), leaving the
// lines of the employees in `leaveAlone` as they are.
WelfareResult Calculate_WelFareFund(const PayrollContext& ctx, const QList<int>& employees, const QSet<int>& leaveAlone = {});

// Withdraws the arrear allocations of these employees (none: all) to processed months of the
// financial year that received no arrear; returns the lines changed. Only when arrears are
// calculated automatically (setting 40).
int UpdateArrearAllocated(const PayrollContext& ctx, const QList<int>& employees);

// Employees of the month (these ones; none: all) from whom ESI was deducted on wages above the
// ceiling of setting 7, by name; empty when the setting holds no positive amount.
QStringList esiAboveCeiling(const PayrollContext& ctx, const QList<int>& employees);
// The heading of the ESI ceiling list, with the setting as stored.
QString esiCeilingHeading(const PayrollContext& ctx);
struct EsiCandidate {
    int employeeId = 0;
    QString code, name;
    double wages = 0;       // the month's full-month ESI wages
    bool removed = false;   // already removed from ESI
};
// Employees with the ESIC head whose month's ESI wages exceed the ceiling, by name.
std::vector<EsiCandidate> esiRemovalCandidates(const PayrollContext& ctx);
struct EsiRemovalResult {
    MonthCheck check;           // the month refused the change: nothing written
    QList<int> changed;         // employees whose ESI mark changed, recomputed
    QStringList problems;       // from the recompute
};
// Restores ESI for every employee of the month and removes it from `chosen` from the month's
// first day on, and recomputes the employees whose mark changed, in one transaction.
EsiRemovalResult removeEsi(const PayrollContext& ctx, const QList<int>& chosen);

} // namespace zorv::payroll::processing
