#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QList>
#include <QString>

// A processing run writes each employee's month in the employee's own transaction, then takes the
// month's loan instalments into the deduction lines in a step of its own. The employee-months it
// writes are marked before the first of them, and the mark is taken off by the loan step: a run
// killed or cancelled before that step leaves months that are whole but without their instalments,
// and the outputs that pay the month out (registers, bank statements, the voucher) refuse them
// until the month is processed again.
namespace zorv::payroll {

// Marks the employees' months of `month`, in a transaction of its own (committed before the run
// writes any month). Throws db::DbError.
void markLoanStepDue(const db::Database& db, const QDate& month, const QList<int>& employees);
// Takes the mark off the employees' months once the loan step has taken their instalments.
void clearLoanStepDue(const db::Database& db, const QDate& month, const QList<int>& employees);
// Why an output of `month` may not pay it out: employee-months of ctx's user's locations that a run
// left before its loan step, named with what to run; blank when none.
QString loanStepRefusal(const PayrollContext& ctx, const QDate& month);

} // namespace zorv::payroll
