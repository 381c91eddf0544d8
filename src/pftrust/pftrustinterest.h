#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

// The monthly interest of the PF trust. For a salary month each member whose PF is not settled
// on or before the month's first day gets one "INT" document of the month: the interest on his
// balance at the rate of the financial year, with his contributions and withdrawals to date.
//
// The balance of a member for the month:
//   + the opening's total ("OPEN" TOT_AMT, already net of the loans taken before the year)
//   + transfers from a previous employer dated on or before the month's last day (EMP_PF + EMPL_PF)
//   + the year's contributions of the months before the salary month: employee PF, voluntary PF
//     and the employer's share credited to the PF account (the pension fund's share is not the
//     trust's money and is not counted)
//   - withdrawals ("LOAN" LOAN_AMT) dated on or before the month's last day
//   - non-repayable PF loan instalments of the year up to the month's last day
// Contributions earn from the month after the one they belong to; openings, transfers and
// withdrawals from the month they are dated in.
namespace zorv::pftrust {

// The month's interest on `balance` at `ratePercent` a year: balance x rate / 1200 to the paisa
// (half to the even paisa), then brought down to a whole even number of paise (toward minus
// infinity, so a negative balance gives a negative interest). 12,345.67 at 8.65% is 88.98.
double monthInterest(double balance, double ratePercent);

struct MemberBalance {
    int empId = 0;
    double opening = 0;
    double transfersEmp = 0, transfersEmpl = 0;
    double contribEmp = 0;        // PF + VPF of the months before the salary month
    double contribEmpl = 0;       // the employer's EPF share of those months
    double withdrawals = 0;       // "LOAN" documents to date
    double nonRepayable = 0;      // instalments of the year to date
    double nonRepayableMonth = 0; // instalments of the salary month
    double balance() const
    {
        return opening + transfersEmp + transfersEmpl + contribEmp + contribEmpl - withdrawals - nonRepayable;
    }
};

enum class InterestStatus { Done, NoRight, NoMonth };

struct InterestRequest {
    QDate month;            // any day of the salary month; the context's month when invalid
    QList<int> employees;   // the members chosen; empty: every member
};

struct StaleDocument {
    qint64 id = 0;
    int empId = 0;
    QString empName;
};

struct InterestResult {
    InterestStatus status = InterestStatus::Done;
    QString message;
    int written = 0;
    // A run over every member: the month's documents of members this run no longer selects
    // (settled since an earlier run), for the operator to remove or keep.
    QList<StaleDocument> stale;
};

// The members' balances of the month, read in a few set-based queries, for the employees of the
// user's allotted locations.
QList<MemberBalance> memberBalances(const payroll::PayrollContext& ctx, const QDate& month, const QList<int>& employees);

// Writes the month's interest documents in one transaction: a member's document of the month is
// overwritten, otherwise added, at the rate of the year (rateForRun: the trust's declared rate,
// else the yearly rate). Needs the add right on the interest menu item.
InterestResult runInterest(const payroll::PayrollContext& ctx, const InterestRequest& request);

struct InterestDocumentRow {
    qint64 id = 0;
    int empId = 0;
    QString empName, empCode, father;
    QDate dob;
    double interest = 0, loan = 0;
};

// The interest documents of the salary month of `anyDay`, of the user's locations, by name.
QList<InterestDocumentRow> interestDocuments(const payroll::PayrollContext& ctx, const QDate& anyDay);

// The employees that may be chosen for a run: of the user's locations, by name.
QList<std::pair<int, QString>> interestEmployees(const payroll::PayrollContext& ctx);

// Removes the month's interest documents of the given ids (the stale ones the operator agreed to
// remove), within the user's locations. Needs the delete right. Returns the rows removed.
int deleteInterestDocuments(const payroll::PayrollContext& ctx, const QList<qint64>& ids);

} // namespace zorv::pftrust
