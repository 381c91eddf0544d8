#pragma once
#include "foundation/context/payrollcontext.h"
#include "pftrust/pftrustledger.h"

#include <QDate>
#include <optional>
#include <QList>
#include <QString>

// Openings of the year ("OPEN") and transfers from a previous employer ("TRANSFER"): one document
// per member and type, overwritten when the member already has one. The opening is always dated
// the financial year's first day; a transfer carries the date typed. The total is employee +
// employer + interest - non-repayable loan.
namespace zorv::pftrust {

struct OpeningRow {
    qint64 id = 0;
    int empId = 0;
    QString empName, empCode;
    double empPf = 0, emplPf = 0, intAmt = 0, loanAmt = 0, totAmt = 0;
};

// The documents of a type of the employees of the user's allotted locations, by employee name.
QList<OpeningRow> listOpenings(const payroll::PayrollContext& ctx, const QString& docType);

// What the panel holds, as typed: amounts are read by the one amount reader ("1,500" is 1500).
struct OpeningInput {
    QString empName;
    QString date;        // dd/mm/yyyy; ignored for an opening, which is dated the year's first day
    QString empPf, emplPf, intAmt, loanAmt;
};

enum class SaveStatus { Saved, NoRight, Refused };

struct SaveResult {
    SaveStatus status = SaveStatus::Saved;
    QString message;     // the refusal's text
    QString field;       // the box refused: "MEMP_NAME", "MDOC_DATE", "MEMP_PF", ...
    qint64 id = 0;
};

// Employee + employer + interest - non-repayable loan.
// An amount box of the panel: a figure grouped by commas in full ("1,500" is 1500), otherwise
// the number its text begins with, 0 when it begins with none (the save refuses a figure beyond
// the amount limit, naming the box).
double openingAmount(const QString& text);
double totalOpening(double empPf, double emplPf, double intAmt, double loanAmt);

// The employee the name box names (the first of that name) when the user may see him; the name
// is trimmed. nullopt for a name of no employee of the user's locations.
std::optional<int> panelEmployee(const payroll::PayrollContext& ctx, const QString& empName);

// Saves the member's document of the type: overwrites his one when it exists (the edit right),
// adds one otherwise (the add right). One transaction, under the month guard of the salary
// month (Refused with its message and no field).
SaveResult saveOpening(const payroll::PayrollContext& ctx, const QString& docType, const OpeningInput& input);

// Removes the member's document of the type (the delete right). Returns the rows removed.
int deleteOpening(const payroll::PayrollContext& ctx, const QString& docType, int empId);

struct RefusedRow {
    int row = 0;
    QString reason;
};

enum class ImportStatus { Done, NoRight, Refused, Failed };

struct ImportResult {
    ImportStatus status = ImportStatus::Done;
    int written = 0;
    QList<RefusedRow> refused;
    QString message;
    QString markedFile;   // a refused workbook: its copy with each refused row's reason in column G
};

// The openings workbook: the first worksheet, data from row 4 until column A is empty (row 65000
// at most), in the columns below from A: employee code, name, then the four amounts (employee,
// employer, interest, non-repayable loan), each named as its box on the panel. The import reads
// these columns and its blank template "WKTPLPF_OPENING.XLS" heads row 3 with these names.
inline constexpr int kOpeningFirstRow = 4;
inline constexpr int kOpeningLastRow = 65000;
inline constexpr const char* kOpeningColumns[] = {"Employee Code", "Employee Name", "Employee Contrib. Amt",
                                                  "Employer Contrib. Amt", "Interest Amt", "Non Repayable Loan Amt"};
inline constexpr int kOpeningFirstAmountColumn = 3;   // C
inline constexpr int kOpeningReasonColumn = 7;        // G, written on a refused row's copy
inline constexpr const char* kOpeningsTemplate = "WKTPLPF_OPENING.XLS";
// Registers the blank openings workbook. Safe to call more than once.
void registerOpeningsTemplate();

// Reads the workbook into the members' openings, in one transaction and only when every row
// passes: a code that is no employee, a name that is not that employee's, an employee outside the
// user's locations or an amount that is not one refuses its row, and a refused row writes
// nothing at all; a copy of the sheet then carries each refused row's reason ("Invaid Employee"
// for a code and name of no employee) in column G, for the operator to correct and save. A blank
// amount cell is 0. A member on two rows ends with the later row's.
ImportResult importOpeningsWorkbook(const payroll::PayrollContext& ctx, const QString& file);

// Carries each member's closing position of the previous company-year `previous` (chosen from the
// companies list) into this year's openings: from its view VPFTRUST, of the members not settled
// there, summed per employee name: employee = opening + contributions + transfers, employer the
// same, loan = trust loans + the opening's and transfers' loans + non-repayable instalments,
// interest = the opening's + the year's credits + the transfers'; each to two decimals. The
// openings of this year (of the user's locations) are replaced by them, in one transaction;
// members whose sums are all 0 or less get none; each member goes to this year's employee of his
// name, and members without one are listed as refused.
ImportResult importOpeningsFromPreviousYear(const payroll::PayrollContext& ctx, const db::Database& previous);

} // namespace zorv::pftrust
