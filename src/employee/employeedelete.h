#pragma once
#include "foundation/context/payrollcontext.h"

#include <QString>

// Deleting an employee.
namespace zorv::employee {

struct DeleteCheck {
    enum class Status { Allowed, NotFound, InUse, LocationNotAllowed };
    Status status = Status::NotFound;
    QString table;    // InUse: the first table that holds the employee's rows
    QString message;  // the message the list shows for a refusal
};

// The checks before the question: the employee exists, belongs to one of the user's locations,
// has no processed month (ATT) nor, when not on contract, a salary structure (EMPS), and no
// loans, increments, PF trust, savings or incentive documents.
DeleteCheck checkEmployeeDelete(const payroll::PayrollContext& ctx, qint64 empId);
// Checks again and deletes the employee with every row that is the employee's own, in one
// transaction. The attachment files stay. Returns the check's result (Allowed when deleted).
DeleteCheck deleteEmployee(const payroll::PayrollContext& ctx, qint64 empId);

} // namespace zorv::employee
