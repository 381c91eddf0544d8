#pragma once
#include "foundation/context/payrollcontext.h"
#include "imports/importcells.h"
#include "imports/employeeimport.h"

#include <QStringList>

// March's PF figures in a new year's database: March is the month before the open financial
// year. For each employee concerned the import writes his March employee-month (ATT, made when
// missing and otherwise kept), his one March line of the PF head (ATTS) and the PF record of that
// employee-month (PF_ESI). Only the employees it brings are replaced: every other employee's
// March stays as it is. One transaction; running it again gives the same rows.
namespace zorv::imports {

// The month before the financial year that starts on `fyStart`: its first day.
QDate pfMarch(const QDate& fyStart);

struct PfMarchResult {
    ImportStatus status = ImportStatus::Done;
    int written = 0;                // employees written
    QList<RefusedCell> invalidCodes;   // the workbook's rows left out for a code of no employee (reason: the code)
    QString markedFile;             // with invalid codes: a copy of the sheet with their rows marked
    QStringList notCarried;         // previous-year codes left out: no employee here, or not of the user's locations
    QString message;
};

// The workbook: the sheet it shows on opening, row 1 headings, from row 2 up to the first row whose column A is
// blank: A employee code (as written, blanks included, without letter case), B not read, C PF wages
// (PF_BASIC_EMPLOYEE, ATTS.ON_AMT), D pension wages (PENSION_BASIC_EMPLOYER, ATTS.AMOUNT), E pension
// fund contribution (FPF_AMT), F employer's PF (EPF_AMT), G employee's PF (ATTS.PAMOUNT). Each
// figure is the number its text begins with; a blank cell or one that begins with no number is 0.
// A row whose code names no employee, or one of a location not allotted to the user, is left out
// (invalidCodes) and marked in a copy of the sheet (markedFile); the other rows are written. A
// code given twice: the later row holds.
PfMarchResult importPfOfMarch(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayRun);

// "Record not found in emp table..." when the open year has no employee; the import asks it
// before it opens the workbook. Empty otherwise.
QString pfMarchEmployeeRefusal(const payroll::PayrollContext& ctx);

// The previous year's March from another company-year: its PF lines (its own PF head, found by
// name) with their PF records, matched to this year's employees by code. "Source Record Not
// Found..." when the source has no PF line in March; nothing is changed then.
PfMarchResult copyPfOfMarch(const payroll::PayrollContext& ctx, const db::Database& source, bool mayRun);

} // namespace zorv::imports
