#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/processing/monthrules.h"

#include <QList>
#include <QString>
#include <vector>

// The full and final settlement month of a leaver, and the hand-added employee-month of the
// ordinary sheet.
namespace zorv::payroll::processing {

enum class Offer {
    Manual,     // ordinary sheet: anyone without a row this month
    FullFinal,  // settlement sheet: no row this month, joined before the month's last day, and relieved
                // this month or still in service
    Transfer,   // settlement sheet: relieved in any month, not yet settled
};

// The condition on EMP that the employee lookup adds for an offer: " AND ..." with its values.
// The lookup applies the user's locations itself.
struct OfferCondition {
    QString sql;
    db::Params params;
};
OfferCondition offerCondition(const PayrollContext& ctx, Offer offer);
// The employees of the user's locations that an offer lists, by id.
QList<int> offeredEmployees(const PayrollContext& ctx, Offer offer);

// True when an issued, non-consumable asset of the asset program is recorded against the
// employee. Checked only when "ASSET.EXE" is in the program folder; a database without the asset
// tables, or one the check cannot read, does not block.
bool assetsPending(const PayrollContext& ctx, int employeeId);

bool hasMonthRow(const PayrollContext& ctx, int employeeId);

enum class AddOutcome { Added, Exists, Refused };
struct AddResult {
    AddOutcome outcome = AddOutcome::Exists;
    MonthCheck check;
};
// Adds the employee's row for the salary month (UPDATEYN 1, the rest left to the salary run)
// when there is none. Refused by the month rules.
AddResult addMonthRow(const PayrollContext& ctx, int employeeId);

struct LoanBalance {
    int headId = 0;
    double amount = 0;
};
// The employee's unpaid loan balance per deduction head, over every instalment, less what was
// repaid by salary and outside it; heads at 0 or below are left out.
std::vector<LoanBalance> loanBalances(const PayrollContext& ctx, int employeeId);

enum class SettlementOutcome {
    Created,
    Refused,          // the salary month's rules refuse it: `check`
    NoEmployee,
    MonthFiled,       // the month of relieving is locked: `message`
};
struct SettlementResult {
    SettlementOutcome outcome = SettlementOutcome::NoEmployee;
    MonthCheck check;
    bool moved = false;             // the processed month of relieving moved into the salary month
    bool rowAdded = false;
    std::vector<LoanBalance> loanLines;
    QString message;                // why it was refused, for the form to show
};
// Creates the settlement month in one transaction: the move of the processed month of relieving
// with its lines (OLD_MONTH keeps where they came from), the month's row unless moved or
// `transfer`, and each loan head's whole balance as the month's one line of that head: a line
// the month already holds of the head grows by the balance rather than a second line being
// added (an employee-month holds one line per head: the run, the month's forms and the loan
// schedule each read and write the head's line, and a second would be lost or counted twice).
// The balance is recorded on each loan's instalment of the month (one is added where a loan has
// none), so every loan of the employee ends repaid. A leaver without a date of relieving gets the
// salary month's last day as his date of relieving and of settlement. Refused, with nothing
// written, when the month of relieving to be moved is locked (its filed returns would lose the
// month's salary). Nothing is written when anything fails.
SettlementResult createSettlementMonth(const PayrollContext& ctx, int employeeId, bool transfer);

} // namespace zorv::payroll::processing
