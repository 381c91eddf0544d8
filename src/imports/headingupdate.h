#pragma once
#include "foundation/context/payrollcontext.h"
#include "imports/employeeimport.h"

#include <QStringList>
#include <functional>

// The heading-wise update: chosen fields of existing employees from a workbook whose row-1
// headings, from column C to AS, name the fields ("Emp Name", "Location", "Date of Joining", ...,
// headingWiseFields(), compared without letter case but otherwise exactly); the first empty
// heading ends them and a heading that names no field is not read. Column A holds the employee
// code (trimmed, without letter case), data from row 2 up to the first row whose column A is
// blank. Only the columns of the sheet change; every cell under them is written, a blank one
// included (a blank text empties its column, a blank or unknown master name gives 0, a blank
// date none; "Material Status" leaves a value it does not know unchanged; the name, the dates of
// joining and birth, the children and the finance-officer flag stay under a blank cell). A date
// that is none, a gender other than male or female, an ESI number that is not of ten digits, a
// number that is none and a location not allotted to the user refuse the workbook whole. The
// update needs the employee master's edit right and works on employees of the user's allotted
// locations who were not settled before the financial year; a code of any other employee, or
// of none, is passed over silently. It is written in one transaction, under the salary month's
// guard (the month's run reads the employee record). While it writes, `progress` is told the
// present name of the employee each row names, once per row of an employee it reaches (a row
// whose columns change nothing included), before that row is written.
namespace zorv::imports {

// The headings the update knows, in the order of the employee record.
const QStringList& headingWiseFields();

// The blank shift workbook: the employee's code in A, the name in B (not read) and the heading
// of the shift field in C, for the heading-wise update to give employees their shifts by name.
inline constexpr const char* kShiftTemplate = "WKTPLSHIFT.XLS";
// The heading of the shift field ("Shift No.").
QString shiftHeading();
// Registers the blank shift workbook. Safe to call more than once.
void registerShiftTemplate();

struct HeadingUpdateResult {
    ImportStatus status = ImportStatus::Done;
    int employees = 0;          // rows written
    QList<RefusedCell> refused;
    QString message;
};

// Told the name of the employee being updated.
using HeadingUpdateProgress = std::function<void(const QString& employeeName)>;

HeadingUpdateResult updateEmployeesByHeading(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet,
                                             bool mayEdit, bool hodShortList,
                                             const HeadingUpdateProgress& progress = {});

} // namespace zorv::imports
