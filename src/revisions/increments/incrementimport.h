#pragma once
#include "foundation/context/payrollcontext.h"
#include "revisions/increments/incrementstore.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace zorv::workbook {
class Sheet;
class WorkbookWriter;
}

// Increments read from a workbook, one document per data row of the first sheet:
//   B      employee code (EMP_CODE); the first blank B ends the data
//   AY     document date (the log-on date when the cell is not a date)
//   AZ     effective date
//   BA-BV  earning and deduction heads: row 1 the head's name (blank or "END": no head)
//   BW-CF  reimbursement heads (heads marked as part of reimbursement)
// A head cell holds the new amount ("1,500" is 1500), "Y" (an earning or deduction kept at 0) or
// "R" (the head leaves the structure). A row's document has the month of its document date as
// its arrear month (never a month before the salary month), with the days from the effective date
// to the start of that month's salary cycle as arrear days, 0 when the increment starts later.
namespace zorv::revisions::increments {

// Columns of the layout (1-based).
inline constexpr int kCodeColumn = 2;          // B
inline constexpr int kDocDateColumn = 51;      // AY
inline constexpr int kEffectDateColumn = 52;   // AZ
inline constexpr int kFirstHeadColumn = 53;    // BA
inline constexpr int kLastHeadColumn = 74;     // BV
inline constexpr int kFirstReimbursementColumn = 75; // BW
inline constexpr int kLastReimbursementColumn = 84;  // CF

// The headed columns of the layout besides the heads, as its blank template "WKTPLINCREMENT.XLS"
// heads them in row 1 (A and C are for the reader only); the heads' names are the user's to type
// from BA on.
struct LayoutColumn {
    int column;
    const char* heading;
};
inline constexpr LayoutColumn kIncrementColumns[] = {
    {1, "S.No"}, {kCodeColumn, "Emp Code"}, {3, "Emp Name"}, {kDocDateColumn, "Document Date"}, {kEffectDateColumn, "Effective Date"}};
inline constexpr const char* kIncrementTemplate = "WKTPLINCREMENT.XLS";
// Registers the blank increments workbook: its headings; the heads' columns from BA and BW are
// named by the operator. Safe to call more than once.
void registerIncrementTemplate();

struct ImportRequest {
    QString file;                 // .xls or .xlsx
    Rights rights;                // "Import From Excel" is needed
    QDate loginDate;              // the document date of a row without one
    // Asked when the employee already has a document effective the same day and dated in the
    // same month; true replaces it. Without it such a row is refused.
    std::function<bool(const QString& employeeName, const QDate& effectDate)> replaceExisting;
    // Told of each row refused when the row is met, with the refusal's own message; without it
    // the refusals are gathered in `lines`.
    std::function<void(const QString& message)> refused{};
};

enum class ImportStatus { Done, NoRight, MonthClosed, BadFile, BadHeadings, Refused, Failed };

struct ImportResult {
    ImportStatus status = ImportStatus::Done;
    QString message;              // the closing message
    QStringList lines;            // one line per row refused: "Row 3 (A1): " and why
    QStringList invalidCodes;     // the codes that name no employee, in row order
    QStringList savedLines;       // one line per row written: its document and arrear
    int saved = 0;                // documents written
    int withArrears = 0;          // of them, with arrear days set
    int withoutArrears = 0;       // of them, back-dated but with no arrear days (the row says why)
};

// True for a sheet in the increments layout: row 1 names a head in BA to CF.
bool holdsIncrements(const workbook::Sheet& sheet);

// Reads the workbook's first sheet. Headings that name no head refuse it ("Some Invalid Salary
// Head Found ..."); otherwise, when the salary month may be written (the month guard, held until
// the end), the rows that pass are written in one transaction: a row whose code names no
// employee is listed in invalidCodes and the closing message names them ("There are some invalid
// employee codes in the list."), another refused row has its line, a row without an effective
// date is passed over, and a row whose employee, effective date and document month match a
// document (entered before or by an earlier row) replaces it only on the operator's yes and is
// otherwise passed over; else the message is "Successfully Uploaded".
ImportResult importIncrements(const payroll::PayrollContext& ctx, const ImportRequest& request);

// The same from a sheet already read.
ImportResult importIncrements(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, const ImportRequest& request);

} // namespace zorv::revisions::increments
