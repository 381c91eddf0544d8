#pragma once
#include "foundation/context/payrollcontext.h"
#include "imports/importcells.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

// The employee master import: employees with their salary heads, reimbursement heads and
// user-defined values from a workbook in the employee master layout (first sheet):
//   row 1     headings; columns BA to CZ name salary heads, DA to DZ reimbursement heads (heads
//             ticked as reimbursement), EA to EZ user-defined field codes; a blank heading or
//             "END" leaves its column unused
//   row 2 on  one employee per row, up to the first row whose column A (the name) is blank;
//             columns A to AT are the fields of the employee record (employeeFieldHeadings()).
// Headings that name no head or field, or a row with a date of leaving (W) and no reason (AT),
// refuse the workbook: nothing is imported (workbookRefusal). Otherwise every row passes exactly
// the checks of the employee save (employee::EmployeeBatch); the rows that pass are written
// together in one transaction and every refused row is listed with its column and reason. The
// rows end before the first blank code ("Can't Import Because Employee Code Is Blank...",
// listed). A blank cell leaves the stored value as it is; a processing run of the salary month
// holds the import back (the month's write lock, held until the end), as the month's run reads
// what the import writes; the months' state refuses nothing. A salary or
// reimbursement cell writes its head only with an amount above 0 (a salary cell "Y": the head
// with 0). A list entry (city type, payment mode, gender, marital status) that is no item of its
// list, a location, grade or shift that no master row names, and a PAN that is none are emptied
// without a message, as the employee form empties them (a blank mandatory entry is then refused
// by the save); a city, department, designation or cost centre the lists lack is offered for
// adding (newListEntries); a bank the bank master lacks is named.
namespace zorv::imports {

// The columns of the layout.
inline constexpr int kEmployeeFieldColumns = 46;   // A to AT
inline constexpr int kSalaryHeadFirst = 53;        // BA
inline constexpr int kSalaryHeadLast = 104;        // CZ
inline constexpr int kReimbursementFirst = 105;    // DA
inline constexpr int kReimbursementLast = 130;     // DZ
inline constexpr int kUdfFirst = 131;              // EA
inline constexpr int kUdfLast = 156;               // EZ
inline constexpr int kEmployeeLastRow = 999999;

// The row-1 headings of columns A to AT, in order.
const QStringList& employeeFieldHeadings();
// The column letters of an employee form box ("MLOCATION" -> "G"); blank for a box the layout lacks.
QString employeeColumnOfBox(const QString& box);

// A name of the workbook's City, Department, Designation or Cost Center column that its short
// list does not hold: the column's heading, the list (ALLMST.TABLE_NAME), the name as written
// and the row that holds it.
struct NewListEntry {
    QString caption;
    QString list;
    QString name;
    int row = 0;
};
// Each such name at every row that holds it, by row and then column, up to the first blank code.
// A name agreed to at one row is in the list at the rows after it, so the operator is asked
// again only where a name was declined.
std::vector<NewListEntry> newListEntries(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet);
// The question that offers to add such a name to its list: "Deptment Not Found in Master
// File....", "Are You Sure To Create New Record As..." and the name, a line each.
QString newListEntryQuestion(const NewListEntry& entry);

// Why the workbook is refused whole, blank when it is not: its salary-head, then its
// user-defined-field headings ("Some Invalid Salary Head Found ..."), then a date of leaving
// without its reason, neither in AT nor stored for the employee of the code ("Reason for
// leaving has not been defined for some employees" and "whose DOR has been set.").
QString workbookRefusal(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet);

struct EmployeeImportRequest {
    bool mayAdd = false;        // the user holds the Add right of the employee master
    bool mayEdit = false;       // ... and its Edit right, which an overwrite needs
    bool overwrite = false;     // a row whose code names an employee overwrites him; else it is left out
    bool hodShortList = false;  // the head-of-department columns name the short list "HOD"
    // The names of newListEntries the operator agreed to add: added before the rows are checked,
    // within the run. A name declined at a row is emptied in that row, as the employee form
    // empties a name it may not add (a department or designation the save needs then refuses
    // the row); a name neither added nor declined refuses its row.
    std::vector<NewListEntry> addListEntries{};
    std::vector<NewListEntry> declinedListEntries{};
    // The rows that pass are written though others are refused; false: a refused row writes nothing.
    bool writeGoodRows = true;
    // Rows whose code names an employee, answered No to the overwrite: left out, the employee untouched.
    QSet<int> keptRows{};
};

enum class ImportStatus { Done, NoRight, MonthClosed, Refused, Failed };

struct EmployeeImportResult {
    ImportStatus status = ImportStatus::Done;
    int added = 0;
    int overwritten = 0;
    int skipped = 0;            // rows of existing employees left out (no overwrite)
    QList<RefusedCell> refused; // rows not imported
    QList<RefusedCell> warned;  // written, but a name the PF and ESI returns cannot carry
    QString message;            // the refusal; when Refused by the workbook, workbookRefusal
};

// A workbook row whose code already names an employee (stored, or written by an earlier row of
// the workbook), with the question asked for it:
// "Duplicate Employee Name Asha Rao(C1)" and "Do You Want To Overwrite", a line each.
struct ExistingEmployeeRow {
    int row = 0;
    QString question;
};
// Those rows in row order, up to the first blank code.
std::vector<ExistingEmployeeRow> duplicateEmployeeEntries(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet);

using ImportProgress = std::function<void(int done, int total)>;

EmployeeImportResult importEmployees(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet,
                                     const EmployeeImportRequest& request, const ImportProgress& progress = {});

} // namespace zorv::imports
