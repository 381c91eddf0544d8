#pragma once
#include "foundation/context/payrollcontext.h"

// The month's credit of monthly leave heads, and of quarterly heads in the first month of a
// calendar quarter.
namespace zorv::leave {

struct CreditResult {
    int credited = 0;   // EARN rows written or kept
    int removed = 0;    // stale monthly or quarterly credits of the month deleted
};

// Credits the salary month in the caller's transaction. Every employee of the user's locations
// who has the head in EMPLEAVE from a start date on or before the month's end and had not left
// before the month's cycle began (with or without an employee-month in the salary month) earns
// the head's NO_LEAVE as one EARN row dated the month's first day, unless the head asks for days
// worked (WORK_DAY above 0) and the days of the period less his leave taken in the month (heads
// "S" and "F" left out) are not above it. The month's other EARN rows of monthly and quarterly
// heads for those employees are removed; EARN rows of other heads (a yearly allotment) are kept.
CreditResult Calculate_Monthly_Leaves(const payroll::PayrollContext& ctx);

} // namespace zorv::leave
