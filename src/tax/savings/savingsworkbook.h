#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/savings/savingsheads.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zorv::workbook {
class WorkbookWriter;
class Worksheet;
}

// The savings workbook: every employee's declarations of the year on five worksheets, written by
// the export and read back by the import.
//   1  heads with one amount (the 80C group, 80TTA/80TTB and Section-10): a head name per column
//      from I on row 1, employees from row 2;
//   2  heads of 80D to 80U: a name per block of three columns (Gross, Qualifying, Deductible);
//   3  rent: twelve blocks of four columns (Rent Paid, City Type, Landlord Name, Landlord PAN),
//      April to March, each month always in its own block;
//   4  Form 12BA: a perquisite per block of three columns (Value, Recovered, Taxable);
//   5  other income, house property with its four lenders and the previous employer, I to AC;
//      the choice of regime in AF.
// Column A holds the employee code, B the name; worksheets 2 to 5 start their employees on row 3.
namespace zorv::tax::savings {

inline constexpr int kFirstValueColumn = 9;   // I
// Worksheet 5: the employee's choice of regime for the year ("Old" or "New"), after the columns
// of the tax record and the leave-travel columns of the portal export.
inline constexpr int kRegimeColumn = kFirstValueColumn + 23;   // AF

// The first data row of a worksheet (1 to 5).
int firstDataRow(int sheet);
// The column of rent block `month` (0 for the year's first month) on worksheet 3.
int rentColumn(int month);
// The FORM16 columns of worksheet 5, from I on.
const QStringList& incomeColumns();

// Adds the five worksheets of the layout to `book` with their headings: the heads of worksheet 1
// (`single`) and worksheet 2 (`chapter80D`) in the order given, the months of the year (April
// first) on worksheet 3, the perquisites on worksheet 4 and the captions of worksheet 5. Row 2 of
// worksheet 2 gets "Gross", "Qualifying" and "Deductible" under each head when `amountCaptions`.
std::array<workbook::Worksheet*, 5> startSavingsLayout(workbook::WorkbookWriter& book, const std::vector<InvestHead>& single,
                                                       const std::vector<InvestHead>& chapter80D,
                                                       const std::vector<std::pair<int, QString>>& perks, const std::vector<QDate>& months,
                                                       bool amountCaptions = true);
// The blank savings workbook handed out by the templates window: the five worksheets headed as
// the export heads them for the open year (its heads, the perquisites of Form 12BA, its months)
// with no employee, for the operator to fill and the import to read.
inline constexpr const char* kSavingsTemplate = "WKTPLINVESTMENT.XLS";
void writeSavingsTemplate(const payroll::PayrollContext& ctx, workbook::WorkbookWriter& book);
// The order of the heads on the worksheets: by name, letter case ignored.
void sortHeadsByName(std::vector<InvestHead>& heads);

struct ExportRequest {
    QString file;             // the workbook to write (.xlsx); replaced only when complete
    bool mayExport = false;   // the user's right on the savings list
    // Told at each employee written: his place among them (from 1) and their number.
    std::function<void(int done, int total)> progress{};
};

enum class WorkbookStatus { Done, NoRight, MonthClosed, NoEmployees, Refused, Failed };

struct ExportResult {
    WorkbookStatus status = WorkbookStatus::Done;
    int employees = 0;
    QString message;
};

// Writes the declarations of the year for the employees in service on or after the year's first
// day who lie in the user's allotted locations, with the choice of regime kept for each in a year
// that offers one (an empty cell where none is kept). The file is owner-only.
ExportResult exportSavings(const payroll::PayrollContext& ctx, const ExportRequest& request);

// The file of the savings and portal declarations exports: WKINVEST.xlsx in the user's own
// owner-only folder under PrintReport/, the same on every run, so that an export replaces the
// previous one.
QString exportFileName(const QString& userName);
// A name for the marked copy of an imported workbook in that folder, unique to the millisecond
// and never one that exists.
QString markedFileName(const QString& userName);

struct ImportRequest {
    QString file;
    bool mayImport = false;
    // The questions of a run, asked in its order. A row of worksheet 5 whose four lenders'
    // amounts add up to a loss beyond what the year's law sets off (houseLossLimit) is stored
    // only when this answers yes; without an answer it is not.
    std::function<bool(const QString& employeeName, double total)> keepHouseLoss{};
    // The savings of the year of employees of the user's locations that the workbook does not
    // list are deleted only when this answers yes; without an answer they are kept.
    std::function<bool(int employees)> deleteMissing{};
    // The information boxes of a run: the heads that are no head (before worksheet 5 is read)
    // and the rows not stored (after the house-property questions).
    std::function<void(const QString& text)> inform{};
    // Where to write a copy of the workbook with the rows not stored marked in red; none when
    // empty.
    QString markedFile{};
};

// The most of a house-property loss the law of the year sets off against other income; none
// when it sets no limit.
std::optional<double> houseLossLimit(const QDate& fyStart);
// The question for a row whose house-property total is below minus that limit.
QString houseLossQuestion(const QString& employeeName, double limit);
// The question for the employees with savings whom the workbook does not list.
QString missingEmployeesQuestion(int employees);

struct RefusedRow {
    int sheet = 0;
    int row = 0;
    QString reason;
    bool unknownCode = false;   // the code is no employee: marked, not listed in the box
};

struct ImportResult {
    WorkbookStatus status = WorkbookStatus::Done;
    int employees = 0;        // employees whose rows were written
    QList<RefusedRow> refused;
    QString message;
    int skippedHouseLoss = 0; // worksheet 5 rows not stored on the house-property question
    int deletedEmployees = 0; // employees whose savings were deleted on the missing-employee question
    bool invalidHeads = false;  // a head of worksheet 1, 2 or 4 is none: those worksheets were not read
    QString markedFile{};     // the marked copy written, when one was asked for and rows were not stored
};

// The box for the heads of worksheets 1, 2 and 4 that are no head of the year (or no perquisite
// of Form 12BA), each given as its column's letters, "-" and the text found.
QString invalidHeadsMessage(const QStringList& heads);

// Reads a workbook in the savings layout into the declarations of the year, in one transaction.
// Every head of worksheets 1, 2 and 4 is checked first; when one is not a head of the year (or
// a perquisite of Form 12BA), worksheets 1 to 4 are not read and worksheet 5 alone is stored. A
// row whose code is no employee (matched as the cell holds it, letter case ignored), whose
// employee is outside the user's locations, or which holds an amount that is not one ("1,50,000"
// is 150000), a city type other than M or N, a PAN that is not one, or a regime other than Old
// or New (or any regime in a year without a choice) is named in `refused` and not stored; every other row is. An empty amount cell stores 0, an empty
// text cell an empty text; an employee on two rows gets the later row's values. Under the month
// guard of the salary month, as saveDeclaration.
ImportResult importSavings(const payroll::PayrollContext& ctx, const ImportRequest& request);

} // namespace zorv::tax::savings
