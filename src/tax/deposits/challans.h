#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/deposits/depositsplit.h"
#include "tax/taxtables.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

// TDS deposit challans (TDSDEP) and each employee's share of one (TDSDEPE): the year's list, the
// employee lines a new challan offers with their taxable salary and the split of their tax, the
// challan's totals, loading, checking and saving a challan as one transaction, deleting it, the
// nil challan of a month and the line added by hand. Every command checks the user's right on
// the menu item "TDS Deposit" and the user's allotted locations itself.
namespace zorv::tax::deposits {

inline const QString kDepositMenuItem = QStringLiteral("TDSDepositm");

// One row of the deposit list.
struct ChallanListRow {
    int id = 0;
    QDate month;
    QString bankName;
    QString bsr;
    QDate depositDate;
    QString challanNo;
    double tds = 0;       // tax, surcharge and cess
    double interest = 0;
    double other = 0;
    double net = 0;
};

// The challans of the financial year with a bank of the bank master, by salary month and deposit
// date: a nil challan (no bank) is not listed, nor a challan whose bank has been deleted. A
// challan with a share of an employee outside the user's locations is not listed.
std::vector<ChallanListRow> listChallans(const payroll::PayrollContext& ctx);

// What a challan pays: the tax on the month's salary, on its commission, or on both. Each share
// keeps its challan's kind.
enum class ChallanKind { Salary, Commission, Both };
// The code a share stores ("S", "C", "B") and back (anything else reads as Salary).
QString kindCode(ChallanKind kind);
ChallanKind kindOfCode(const QString& code);

// One employee line of a challan: the TDS salary line of the employee-month it pays.
struct ChallanLine {
    int attsId = 0;
    int empId = 0;
    QString empName;
    double salary = 0;
    double tds = 0;
    double surcharge = 0;
    double cess = 0;
    bool deposited = true;   // "Y"
};

struct ChallanTotals {
    double salary = 0, tds = 0, surcharge = 0, cess = 0, total = 0, net = 0;
};
// The totals of the deposited lines: each sum in whole rupees, the total their sum, the net
// amount the total with interest and other amounts.
ChallanTotals challanTotals(const std::vector<ChallanLine>& lines, double interest, double other);

// Which rule finds the taxable salary of a salary month: the taxable income of the year spread
// over the months left (salary months April 2013 to March 2015), else the month's taxable
// earnings.
bool usesTaxableIncomeRule(const QDate& month);
// The taxable-income rule: (taxable income less the salary already deposited) over the months
// left to the year's end or the month of leaving (at least 1), half to even.
double salaryFromTaxableIncome(double taxableIncome, double deposited, const QDate& month, const QDate& fyEnd, const QDate& dor);

// The months of the year that have employee-months, first days, in order.
QList<QDate> challanMonths(const payroll::PayrollContext& ctx);
// The bank names of the bank master, distinct, non-blank, in order.
QStringList bankNames(const payroll::PayrollContext& ctx);
// The BSR code that the bank master holds for a bank name (trimmed; blank when none).
QString bankBsr(const payroll::PayrollContext& ctx, const QString& bankName);

// The day the statement reports as the deduction of the tax on a month's salary: the month's
// last day. A challan's payment date (the salary paid or credited on) must lie in the quarter
// of its salary month, not before the month and not after that day.
QDate deductionDate(const QDate& month);

// The id of the salary head named by the standard TDS head name; 0 when there is none.
int tdsHeadId(const payroll::PayrollContext& ctx);

struct LinesResult {
    bool ok = true;
    QString message;                 // why nothing was listed
    std::vector<ChallanLine> lines;
};
// The lines a new challan of `month` offers, by employee name: every employee of the user's
// locations with a TDS line in the month; under Salary and Both without the lines any challan
// carries already, under Commission the employees with a commission entry in the month whether
// or not a challan carries their line. The salary follows the month's rule, the tax is the TDS
// line (with the month's commission TDS under Both and Commission) split by splitDeposit on the
// employee's income-tax record of the year. Reads only: the tax of the month is computed beforehand.
LinesResult newChallanLines(const payroll::PayrollContext& ctx, const TaxTables& tables, const QDate& month, ChallanKind kind);

// A challan as the entry form holds it.
struct Challan {
    int id = 0;                      // 0: a new challan
    ChallanKind kind = ChallanKind::Salary;   // what it pays; kept on each of its shares
    QDate month;                     // any day of the salary month
    QString bankName;
    QString bsr;                     // the BSR code of the bank's branch (the bank master's, or typed where it has none)
    QString chequeNo;
    QString challanNo;
    QDate depositDate;
    QDate paymentDate;               // the salary paid or credited on (the statement's date of payment)
    double interest = 0;
    double other = 0;
    ChallanTotals totals;            // as stored; the save recomputes them from the lines
    std::vector<ChallanLine> lines;  // the challan's shares, by employee name
};

// A stored challan with its shares and their stored amounts; none when it does not exist or
// has a share outside the user's locations.
std::optional<Challan> readChallan(const payroll::PayrollContext& ctx, int id);

// Which box a refusal is about.
enum class ChallanField { None, Month, Bank, Bsr, ChallanNo, DepositDate, PaymentDate, Lines };

struct SaveResult {
    bool ok = false;
    QString message;
    ChallanField field = ChallanField::None;
    int id = 0;
    int shares = 0;                  // NO_REC
};
// Checks and saves a challan with its deposited lines as one transaction: the challan row with
// totals recomputed from the lines, then its shares by mark-and-sweep (a share still deposited
// keeps its ID). A challan with no deposited line is saved without shares. Refused, with nothing
// written: the checks of the entry form, a bank that is not in the bank master (the challan would
// be stored as a nil challan), a BSR code that is not of 7 digits or differs from the bank
// master's (a bank without one takes the code typed), a salary paid or credited on a day outside
// the salary month's quarter or after the day of deduction, another challan with the same BSR
// code, deposit date and challan number (the statement would claim one deposit twice), a line of
// another month or outside the user's locations, and the want of the right.
SaveResult saveChallan(const payroll::PayrollContext& ctx, const Challan& challan);

enum class DeleteStatus { Deleted, NotFound, NoRight, NotAllowed };
// Whether the challan is stored.
bool challanExists(const payroll::PayrollContext& ctx, int id);
// Deletes a challan and its shares in one transaction.
DeleteStatus deleteChallan(const payroll::PayrollContext& ctx, int id);

enum class NilStatus { Created, BadDate, Exists, NoRight };
struct NilResult {
    NilStatus status = NilStatus::BadDate;
    QString message;
    QDate month;
    int id = 0;
};
// The nil challan of the month of the date typed as dd/mm/yyyy (a date of the payroll's days,
// else refused naming the "Month"): no bank, blank numbers, zero
// amounts, deposit and payment dates the first of the month, and one zero share on the TDS line
// of the month of the first employee (by EMP_ID, in the user's locations) that has one. A month
// where no employee has a TDS line gets the challan without a share: no salary line is made up.
NilResult createNilChallan(const payroll::PayrollContext& ctx, const QString& typed);

enum class ManualStatus { Added, NotFound, Exists };
struct ManualResult {
    ManualStatus status = ManualStatus::NotFound;
    QString message;
    ChallanLine line;
};
// The TDS line of the month of the employee, with zero amounts and deposited, unless the grid
// holds it already (`inGrid`, ATTS ids). An employee outside the user's locations has none.
ManualResult manualLine(const payroll::PayrollContext& ctx, const QDate& month, int empId, const QSet<int>& inGrid);

} // namespace zorv::tax::deposits
