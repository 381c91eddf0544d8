#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// A loan's monthly instalments (LOANDET) and what salary deductions record in them.
namespace zorv::loans {

// ---- the schedule as pure functions ----

// What a schedule is built from (the LOAN row).
struct ScheduleTerms {
    QString loanType;
    QDate loanDate;            // date of the first instalment
    double loanAmount = 0;     // principal
    double instalment = 0;     // principal instalment of a deferred-interest loan
    double instalments = 0;    // NO_INSTALLMENT; a fraction counts as one more
    double interestPercent = 0;
};

// An instalment as stored.
struct StoredInstalment {
    qint64 id = 0;
    int srno = 0;
    QDate month;
    double amount = 0, principal = 0, interest = 0;
    double paid = 0, paidExtra = 0, pending = 0;
    bool manual = false;
    // Paid by salary or outside it: such an instalment is never rewritten or deleted.
    bool isPaid() const { return paid != 0 || paidExtra != 0; }
};

// An instalment of a planned schedule. id 0: a new row. `keep`: the stored row stays as it is.
struct PlannedInstalment {
    qint64 id = 0;
    int srno = 0;
    QDate month;
    double amount = 0, principal = 0, interest = 0;
    bool keep = false;
};

struct SchedulePlan {
    std::vector<PlannedInstalment> rows;   // in month order
    std::vector<qint64> deleted;           // stored rows outside the schedule, unpaid, no balance
    std::vector<qint64> paidOutside;       // stored paid rows outside the schedule: they stay
};

// The number of instalments: NO_INSTALLMENT rounded up (10.2 gives 11), 0 for none.
int instalmentCount(double instalments);
// The monthly payment of an annuity of `principal` over `months` at the monthly rate.
double annuityPayment(double principal, double monthlyRate, int months);
// The date of the instalment after `d`: one calendar month on, the day clamped to the month's
// length (31 January, 29 February, 29 March in a leap year).
QDate nextInstalmentDate(const QDate& d);

// The schedule of a loan: instalments 1 to n (NO_INSTALLMENT rounded up) on the loan date and
// each month after it, matched to the stored rows by date.
//  - deferred-interest loans: principal instalments of `instalment`, the n-th the rest; a row
//    whose amount or pending balance is not 0 keeps its amount; each month's interest in whole
//    rupees on the principal not repaid at its start (a month paid beyond its instalment repays
//    principal early), collected after instalment n in instalments of at most `instalment`;
//  - annuities: instalment k of the annuity on every row, paid or not: the payment, its
//    principal part and its interest part, each rounded to whole rupees by itself (so principal
//    and interest may differ from the payment by a rupee).
// A hand-set instalment (MANUALYN) among 1 to n is kept as it is (keep), counts at the standard
// amount, and no interest accrues for its month. Stored rows outside the schedule are deleted
// when unpaid without a pending balance; paid ones stay (paidOutside).
SchedulePlan planSchedule(const ScheduleTerms& terms, const std::vector<StoredInstalment>& stored);

// ---- the top-up ----

struct TopUpRequest {
    QDate date;                    // date of the top-up
    double amount = 0;             // lent now
    double instalment = 0;         // monthly instalment of the new schedule
    bool includeCurrentMonth = false;
    QDate monthStart, monthEnd;    // the salary month
};

enum class TopUpField { None, Date, Amount, Instalment, Schedule };

struct TopUpPlan {
    TopUpField refused = TopUpField::None;
    QString refusal;                         // the message for the refused field
    std::vector<qint64> deleted;             // unpaid instalments taken into the top-up
    std::vector<PlannedInstalment> added;    // the new instalments, in order
    double loanAmount = 0;                   // principal lent in all: the new LOAN_AMT
    int lastSerial = 0;                      // the new NO_INSTALLMENT
};

// The unpaid instalments after the salary month's first instalment (from that one on when
// `includeCurrentMonth`) are taken back; their principal and the amount lent now are spread over
// new instalments of at most `instalment` (the last one the rest), placed after the last
// instalment that remains. Without an instalment in the salary month nothing is taken back when
// the month is included, and the top-up is refused ("Record not found.") when it is not. An
// annuity's new instalments are the annuity of that principal over their number. The interest
// of the removed instalments is dropped, never lent again: a deferred-interest loan's interest
// is worked afresh by the next rebuild, and the loan amount stays the principal lent.
TopUpPlan planTopUp(const ScheduleTerms& terms, const std::vector<StoredInstalment>& stored, const TopUpRequest& request);

// ---- the database ----

std::vector<StoredInstalment> readInstalments(const db::Database& db, qint64 loanId);

// Builds or rebuilds the instalments of a loan (planSchedule) in one transaction. With
// `interestLoansOnly` an annuity loan is left as it is. Returns what the operator must be told
// (paid instalments left outside the schedule).
QStringList Generate_Loan_Schedule(const db::Database& db, qint64 loanId, bool interestLoansOnly);

// The schedule that "Generate EMI" makes: Generate_Loan_Schedule of any loan type.
QStringList generateInstalments(const payroll::PayrollContext& ctx, qint64 loanId);

// Carries out a top-up (planTopUp) on a loan in one transaction: deletes, adds the marked
// instalments and sets LOAN_AMT and NO_INSTALLMENT. Nothing is written when refused; a loan
// without instalments is refused with "Record not found.".
TopUpPlan Top_Up_Loan(const db::Database& db, qint64 loanId, const TopUpRequest& request);

// The salary month's instalment that takes a deduction of the head: of the employee's loans on
// that head that are not yet repaid (what salary and extra repayments paid outside the salary
// month is below the sum of the instalments), the one with the earliest loan date, then the
// lowest id; the first instalment of that loan in the month. PAID_AMT moves by amount -
// previous, never below 0, and a deferred-interest loan is rebuilt. Nothing happens when there
// is none.
QStringList Update_Loan_Paid_Amount(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId, double previous, double amount);

} // namespace zorv::loans
