#pragma once
#include "foundation/context/payrollcontext.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The stores that the month's input screens and imports share: employees by code, the month's
// employee-month rows, loss of pay with its ledger row, salary lines typed for a head, and the
// loan instalment that a loan head's deduction pays.
namespace zorv::payroll::inputs {

struct EmployeeKey {
    qint64 id = 0;
    QString code;
    QString name;
    int location = 0;
};
// A code as the imports match it: trimmed, upper case.
QString codeKey(const QString& code);
// Every employee by codeKey() of his code.
QHash<QString, EmployeeKey> employeesByCode(const db::Database& db);

// The salary month's employee-month row of each employee: the ordinary row when there is one,
// else the settlement row.
QHash<qint64, qint64> monthRows(const PayrollContext& ctx);

// Days of the salary month's cycle (the most days any count of the month may hold).
int cycleDayCount(const PayrollContext& ctx);

// Sets the employee's loss of pay of the month: ATT.LOP and the month's one TAKEN row of the
// loss-of-pay head (removed at 0), booked by leave::bookMonthTaken() as the monthly grid's.
// Inside the caller's transaction.
void setLossOfPay(const PayrollContext& ctx, qint64 lwpHead, qint64 empId, double days);

// Writes the employee's line of a head in the salary month with AMOUNT, PAMOUNT and BASE_AMOUNT
// at `amount` (a new line is a monthly input line), and moves the loan instalment the head pays
// by the change (what the loan's rebuild must tell goes to `notes`). Returns the line's PAMOUNT
// before the save (0 for a new line).
double saveHeadLine(const PayrollContext& ctx, qint64 empId, qint64 headId, double amount, QStringList* notes = nullptr);
// The same write without the loan: returns the line's PAMOUNT before it (0 for a new line).
double writeHeadLine(const PayrollContext& ctx, qint64 empId, qint64 headId, double amount);
// Deletes the employee's line of a head in the salary month with its rate-based quantity, and
// takes its amount back out of the loan instalment. False when there is no line.
bool deleteHeadLine(const PayrollContext& ctx, qint64 empId, qint64 headId, QStringList* notes = nullptr);

// The head of that name (any case, trimmed), 0 when none.
qint64 headIdByName(const db::Database& db, const QString& name);

} // namespace zorv::payroll::inputs
