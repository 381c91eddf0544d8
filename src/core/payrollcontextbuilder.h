#pragma once
#include "payroll/context/payrollcontext.h"

namespace zorv {

// The payroll context of the open company, salary month and user, taken from the login context.
// Built by a screen before it calls the payroll rules.
payroll::PayrollContext payrollContext();

} // namespace zorv
