#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/processing/monthrules.h"

#include <QList>
#include <QString>
#include <QStringList>

// The states of the month's employee-months that the salary sheet changes: sheets, deletion from
// the month and the clean-up of employee-months a run did not refresh.
namespace zorv::payroll::processing {

struct SheetResult {
    MonthCheck check;       // the month rules; nothing done when refused
    int sheet = 0;          // the sheet created or dropped
    int rows = 0;           // employee-months that joined or left it
    QString message;        // what the operator is told
};
// Puts every employee-month of the month that is in no sheet into a new sheet numbered one more
// than the month's highest, whatever the month's state; refused only while a run holds the month.
// Nothing when the month has no employee-month.
SheetResult createSheet(const PayrollContext& ctx);
SheetResult dropSheet(const PayrollContext& ctx, int sheet);
// The month's sheet numbers in ascending order.
QList<int> monthSheets(const PayrollContext& ctx);

enum class DeleteOutcome { Deleted, MovedBack, TdsDeposit, NoMonth, Refused, Failed };
struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::NoMonth;
    QString message;        // Failed: the database's description of the failure
    QStringList notes;      // what rebuilding a loan's schedule told
};
// The procedure a failed deletion names in the error box.
inline constexpr const char* kDeleteSalaryProcedure = "DELETE_SALARY";
// Undoes an employee's month in one transaction: its employee-month and every line, the PF and
// ESI row, the month's rate-based quantities, earlier-months loss of pay, leave taken, what its
// lines recovered of loans (the instalments from the month on lose their salary recoveries and
// balances, balance instalments go), and this month's arrear column on the employee's earlier
// lines; a month moved in by a settlement goes back to its former month. On the settlement sheet
// the employee's settlement is undone: settlement date and reason cleared, and the date of
// leaving too unless the month went back. Refused when a TDS deposit holds one of the
// lines, or by the month rules. A database failure is Failed: nothing of the month changed.
DeleteResult Delete_Employee_Month(const PayrollContext& ctx, int employeeId, bool settlementMode);

// Deletes these employees' employee-months of the salary month with every line of the month (all
// groups) and their PF and ESI rows, in one transaction; returns the employee-months deleted. For
// the processing run, which holds the month and has checked its rules. Throws db::DbError.
int deleteWronglyProcessed(const PayrollContext& ctx, const QList<int>& employees);

} // namespace zorv::payroll::processing
