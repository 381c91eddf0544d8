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
    FullFinal,  // settlement sheet: joined before the month's last day, no relieving date or one in this month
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
// The employee's unpaid loan balance per deduction head, over every instalment; heads at 0 or
// below are left out.
std::vector<LoanBalance> loanBalances(const PayrollContext& ctx, int employeeId);

enum class SettlementOutcome { Created, Refused, NoEmployee };
struct SettlementResult {
    SettlementOutcome outcome = SettlementOutcome::NoEmployee;
    MonthCheck check;
    bool relievingDateSet = false;  // DOR and ACSET_DATE became the month's last day
    bool moved = false;             // the processed month of relieving moved into the salary month
    bool rowAdded = false;
    std::vector<LoanBalance> loanLines;
    QStringList notes;              // what the loan schedules report
};
// Creates the settlement month in one transaction: the relieving date of a leaver without one,
// the move of the processed month of relieving with its lines (OLD_MONTH keeps where they came
// from), the month's row unless moved or `transfer`, and one group 2 line per loan head with a
// balance, recorded against the loan. Nothing is written when anything fails.
SettlementResult createSettlementMonth(const PayrollContext& ctx, int employeeId, bool transfer);

} // namespace zorv::payroll::processing
