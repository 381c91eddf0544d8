#pragma once
#include "foundation/context/payrollcontext.h"

#include <QStringList>

// A loan's monthly instalments (LOANDET) and what salary deductions record in them.
namespace zorv::loans {

// Builds or rebuilds the instalments of a loan from its type, date, amount, instalment, number
// of instalments and interest rate. "COMPANY LOAN" and "PF REPAYABLE LOAN" repay principal at
// the instalment and collect the interest on the outstanding principal after it; other types
// are annuities. With `interestLoansOnly` an annuity loan is left as it is. Paid, hand-set and
// pending-balance instalments survive. Inside the caller's transaction; returns what the
// operator must be told (paid instalments left outside the schedule).
QStringList Generate_Loan_Schedule(const db::Database& db, qint64 loanId, bool interestLoansOnly);

// The salary month's instalment of the employee's loan of a deduction head that is not yet
// repaid: PAID_AMT moves by amount - previous, never below 0, and a deferred-interest loan is
// rebuilt. Nothing happens when there is none.
QStringList Update_Loan_Paid_Amount(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId, double previous, double amount);

} // namespace zorv::loans
