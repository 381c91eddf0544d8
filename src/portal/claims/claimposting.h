#pragma once
#include "foundation/context/payrollcontext.h"
#include "portal/claims/claimapproval.h"

#include <QString>
#include <QStringList>
#include <vector>

// Posting decided claims into the salary month: each claim's approved amount, capped by the
// eligibility the portal holds for it, is added to the employee's monthly input line of the
// claim head (an ATTS line of group 2) and the claim is marked posted (CLAIM.POSTED = 1), so a
// second posting adds nothing. A line of the head that the salary structure or another posting
// made (any group but 2) is never written: that claim is refused. The employee's month is then
// computed again.
//
// Each employee is one step over two databases: the company side (his lines and the rerun of his
// month) in a company transaction, the portal marks in a portal transaction. The portal commits
// first and the company after it; when the company commit fails, the portal marks of the step are
// taken back, so a failure leaves neither half done.
namespace zorv::portal {

struct ClaimPostFailure {
    ClaimKey key;
    QString employee;   // the employee's name as listed
    QString reason;
};

enum class PostRefusal { None, Rights, Month };

struct ClaimPostResult {
    PostRefusal refusal = PostRefusal::None;
    QString message;                          // the month's refusal; blank for Rights
    int posted = 0;                           // claims marked posted
    double amount = 0;                        // what was added to the month's lines
    QList<qint64> employees;                  // employees whose month was computed again
    std::vector<ClaimPostFailure> failures;   // claims left unposted, with the reason
    QStringList notes;                        // capped claims and what the rerun must tell
    bool ok() const { return refusal == PostRefusal::None; }
};

// Posts the claims of `keys` that are decided and not yet posted, into ctx's salary month.
// Refused as a whole, with nothing written, without the add right or when the month may not be
// written (locked, a later month processed, the month before not processed, a run on it). A claim
// is left unposted, with its reason, when the employee has no employee-month in the salary month,
// his month is held, stopped or paid, he is not of the user's allotted locations, no eligibility
// is stored, or a line of the head of another kind exists. Throws db::DbError on a failure of
// either database; the steps committed before it stay, the failing one leaves nothing.
ClaimPostResult postDecidedClaims(const payroll::PayrollContext& ctx, const db::Database& portal, const QString& portalCompanyCode,
                                  const std::vector<ClaimKey>& keys, const ClaimRights& rights);

// The company's employee-month message for an employee without one in the salary month.
QString salaryNotProcessedText(const QString& employeeName);

} // namespace zorv::portal
