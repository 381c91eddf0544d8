#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QList>
#include <QString>

namespace zorv::workbook {
class Worksheet;
}

// A member's year on the workbook "WKINT.XLS", in two forms: the subscriber account of the
// reports and the interest statement of the interest screen. Both write A1 the company and, with
// their lines, A5 to D8 the member.
//
// The subscriber account: one line per stored document (opening, transfer, monthly interest) from
// row 11 in date order, openings before transfers before interest on the same day. An interest
// line (the month of its document):
//   B the month's first day (the document's date)
//   C the month's PF wages, E the employee's PF and voluntary PF of the month, F the employer's
//     share credited to the PF account (the pension fund's share is not the trust's); C, E and F
//     stay empty for a month without a PF row
//   H the member's non-repayable PF loans whose loan date falls in the month (paid out whole on
//     that date); 0 when none
//   I the month's interest
//
// The interest statement: only with at least one interest document; row 11 the first opening,
// rows 12 on the interest documents by date: B the month after the document's month, C, E (the
// employee's PF without the voluntary PF) and F of its month, H and I the document's own loan and
// interest amounts. Transfers are not listed.
namespace zorv::pftrust {

struct AccountLine {
    QString docType;               // "OPEN", "TRANSFER" or "INT"
    int row = 0;                   // the sheet row; 0: the row after the line before (row 11 first)
    QDate date;
    bool hasContribution = false;  // an "INT" line whose month has a PF row
    double pfWages = 0;
    double total = 0;              // "OPEN": the opening's total
    double empPf = 0, emplPf = 0, loan = 0, interest = 0;
};

struct MemberAccount {
    int empId = 0;
    QString empName, empCode, address, cityName, locationName;
    QDate doj, dob;
    QList<AccountLine> lines;
};

// The subscriber account of one member of the year; empId 0 in the result when the member is no
// employee of the user's locations.
MemberAccount memberAccount(const payroll::PayrollContext& ctx, int empId);

// The interest statement of one member, as memberAccount otherwise.
MemberAccount interestAccount(const payroll::PayrollContext& ctx, int empId);

// Fills the first sheet of a "WKINT.XLS" workbook: A1 the company, A5 to D8 the member, the lines
// in their rows. A member without lines gets only A1.
void fillAccountSheet(workbook::Worksheet& sheet, const QString& companyName, const MemberAccount& account);

// The account workbook's layout (headings of rows 1 to 10), registered under "WKINT.XLS".
void registerAccountTemplate();

enum class AccountStatus { Done, NoRight, NotFound, Failed };

struct AccountResult {
    AccountStatus status = AccountStatus::Done;
    QStringList files;   // one workbook per member (accountFileName)
    QString message;
};

// The interest statement of one member from the interest screen (the print right on its menu
// item): written to the member's workbook under the user's folder in PrintReport/. An id of no
// employee of the user's locations (0 for an empty row) gives "0_WKINT.XLS" with A1 alone.
AccountResult interestStatement(const payroll::PayrollContext& ctx, int empId);

// The subscriber accounts (the print right on its menu item) of the chosen employees that are
// trust members of the year (a row of VPFTRUST with an amount), of the user's locations, by name:
// one workbook each. "SOURCE REOCRD NOT FOUND..." when none qualifies. First the PF record of the
// salary month is made current (payroll::engine::makePfEsiCurrent, rebuilding a month whose
// salary lines changed after processing); when it cannot be, nothing is written and the refusal
// says why.
AccountResult subscriberAccounts(const payroll::PayrollContext& ctx, const QList<int>& empIds);

// The member's file in the user's owner-only folder under PrintReport/, "<id>_WKINT.XLS": each
// statement or account of the member replaces the one before.
QString accountFileName(const QString& userName, int empId);

} // namespace zorv::pftrust

namespace zorv::pftrust {

// The statement of accounts: each member's year from the view VPFTRUST, the trust's money only.
// The employer's PF share is split as the month's PF rows give it: the part credited to the PF
// account (EPF) counts in the balance; the part paid to the pension fund is shown beside it and
// does not. The employee's contributions include the voluntary PF.
struct AccountSummary {
    int empId = 0;
    QString empCode, empName;
    double opening = 0;        // "OPEN": employee + employer + interest - loan
    double transfers = 0;      // "TRANSFER": the same
    double employee = 0;       // the months' PF and voluntary PF
    double employer = 0;       // the months' employer EPF
    double pension = 0;        // the months' employer share paid to the pension fund
    double withdrawals = 0;    // trust loans (employee's share) and non-repayable instalments
    double interest = 0;       // the months' interest credits
    double closing() const { return opening + transfers + employee + employer + interest - withdrawals; }
};

enum class SettlementFilter { All, NotSettled, Settled, OnlyOpening };

// The members of the user's locations (among `empIds` when not empty) with a view row whose
// employee + employer + loan + interest is not 0, by name; their totals of the year.
QList<AccountSummary> statementOfAccounts(const payroll::PayrollContext& ctx, SettlementFilter filter, const QList<int>& empIds = {});

} // namespace zorv::pftrust
