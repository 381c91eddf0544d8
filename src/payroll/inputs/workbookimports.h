#pragma once
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zorv::workbook {
class Sheet;
class WorkbookWriter;
}

// The workbook imports of the month's inputs. Each reads the first sheet of the file: row 1
// holds headings, employee codes stand in column A from row 2, column B is free for the name.
// The arrear days import stores its good rows and leaves the recomputation to the next
// processing of the salary (its rules stand at importArrearDays). The other imports read .xlsx or .xls, match
// codes trimmed and without regard to case and check every row before anything is written: one
// bad row writes nothing, a blank cell leaves the stored value alone, and what is written with
// the recomputation of the employees written is one transaction.
namespace zorv::payroll::inputs {

enum class ImportKind {
    ArrearDays,      // column C: arrear days (ATT.AREAR); a .xls file only
    LwpDays,         // column C: loss-of-pay days (ATT.LOP and the month's LWP leave row)
    HoldStopRemark,  // column C: hold remark, column D: stop remark (each sets its flag)
    SalaryRegister,  // columns C on: one monthly input head each, named in row 1: the month's amount
};

struct RowProblem {
    int row = 0;                 // the sheet's row number
    QString reason;
};

struct ImportResult {
    enum class Status { Imported, NothingToImport, BadRows, MonthRefused };
    Status status = Status::NothingToImport;
    QString refusal;             // MonthRefused: why
    std::vector<RowProblem> problems;
    int written = 0;             // employee rows written
    QStringList notes;             // to tell: employees the recompute refused, PF/ESI and loan notes
};

// The columns every import reads first: the code in A, the name in B (not read); the salary
// register's heads follow from C, each named in row 1 by the user. Its blank template
// "WKTPLSALARY.XLS" heads these columns.
inline constexpr const char* kImportColumns[] = {"Emp Code", "Emp Name"};
inline constexpr int kCodeColumn = 1;              // A
inline constexpr int kFirstSalaryHeadColumn = 3;   // C
inline constexpr const char* kSalaryTemplate = "WKTPLSALARY.XLS";
// Registers the blank salary register workbooks "WKTPLSALARY.XLS" and "WKTPLVARIABLEHEAD.XLS":
// the two headings, the heads' columns left for the operator to name. Safe to call more than once.
void registerSalaryTemplate();

// The workbooks of the month's inputs of the open company, "WKTPLSALARY.XLS" and
// "WKTPLVARIABLEHEAD.XLS": the same columns, with the company's monthly input heads (those of
// the column grid, in its order) named from column C, for the salary register import to read,
// and an example row: the first employee of the month (by code) with his present amounts of
// the month (0 where he has none), so that the workbook imported as it stands changes nothing.
// Without an employee of the month there is no example row.
inline constexpr const char* kVariableHeadsTemplate = "WKTPLVARIABLEHEAD.XLS";
// The names of the monthly input heads, in the order of the column grid.
QStringList monthlyInputHeads(const db::Database& db);
void writeSalaryTemplate(const PayrollContext& ctx, workbook::WorkbookWriter& book);
void writeVariableHeadsTemplate(const PayrollContext& ctx, workbook::WorkbookWriter& book);

// The caption of each import's button and of its question.
QString importCaption(ImportKind kind);

// Told the name of each employee as the arrear days import writes his row (the other imports
// tell nothing).
using WrittenName = std::function<void(const QString& name)>;

// Checks the sheet and writes it: the arrear days row by row, the others when every row is good.
ImportResult importSheet(const PayrollContext& ctx, ImportKind kind, const workbook::Sheet& sheet, const WrittenName& written = {});
// The same for a workbook file (its first sheet); throws workbook::WorkbookError for a file that
// cannot be read.
ImportResult importWorkbook(const PayrollContext& ctx, ImportKind kind, const QString& file);

// What the screen tells the operator.
QString importMessage(const ImportResult& result);

} // namespace zorv::payroll::inputs
