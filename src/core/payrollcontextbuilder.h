#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/session.h"

namespace zorv {

class LoginContext;

// The payroll context of the open company, salary month and user, taken from the login context.
payroll::PayrollContext payrollContext();

// A session value taken from the log-on sequence's state.
SessionPtr sessionFrom(const LoginContext& login);
// Publishes the log-on sequence's present state as the session of the desktop.
void publishLoginSession();

} // namespace zorv
