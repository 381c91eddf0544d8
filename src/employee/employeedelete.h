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
// has, when not on contract, no salary structure (EMPS), and has no salary month (ATT, ATTS).
DeleteCheck checkEmployeeDelete(const payroll::PayrollContext& ctx, qint64 empId);
// Checks again and deletes the employee with the salary structure and the daily register (EMPS,
// ATTOT), in one transaction; the employee's other rows and attachment files stay. Returns the
// check's result (Allowed when deleted).
DeleteCheck deleteEmployee(const payroll::PayrollContext& ctx, qint64 empId);

} // namespace zorv::employee
