#pragma once
#include "foundation/context/payrollcontext.h"
#include "imports/employeeimport.h"

// The imports into the tables an employee owns beside his record, each from the first sheet of
// a workbook whose column A holds employee codes (trimmed, without letter case), data from row 2
// up to the first row whose column A is blank. Each writes in one transaction. They change
// existing employees, so they need the employee master's edit right, and reach only employees
// of the user's allotted locations.
namespace zorv::imports {

struct TableImportResult {
    ImportStatus status = ImportStatus::Done;
    int written = 0;            // rows written
    QList<RefusedCell> refused;
    QList<RefusedCell> invalidCodes;   // rows whose code names no employee the user reaches (reason: the code)
    QString markedFile;         // nominees: with invalid codes, a copy of the sheet with their rows marked
    QString message;
};

inline constexpr int kTableLastRow = 65534;

// Nominees: A code, B (not read), C nominee's name, D relation, E date of birth, F occupation,
// G remark. A nominee is the employee's nominee of that name (without letter case): found, he is
// updated and keeps his serial; else he is added with the next serial. Every column is written as
// the row holds it, a blank cell as blank. The code is compared as the cell holds it (letter case
// aside); a date of birth that is no date is written as none. The good rows are written; a row
// whose code names no employee is in invalidCodes and marked in a copy of the sheet
// (markedFile). Without any employee: Failed, "Record not found in emp table...".
TableImportResult importNominees(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit);

// User-defined values: A code, B the field's code, C the value. A row whose code names no
// employee or no field is passed over silently; a blank value removes the stored one. A value of
// a numeric field must begin with a number other than 0 ("12 kg" is stored as written), of a date field be a
// date, of a Yes/No field read Y or N; "Y" and "N" are stored in capitals. The first value that
// fails ends the import (Refused, its "Data type mismatch..." in `message`); the rows before it
// stay written.
TableImportResult importUdfValues(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit);

// Leave openings: row 1 names a leave head in each of eleven slots of three columns from C (C, F,
// I, ... AG): the slot's first column holds the opening, the next the allotted quantity, the
// third the start date. A slot whose heading is blank or begins with "LEAVE_HEAD" is not used;
// any other heading must name a leave head, else nothing is imported (Refused, `message` the
// "Some Invalid Salary Head Found " box listing "I-Sick Leave" lines). Row 2 is not read;
// employees from row 3; a code of no employee the user reaches is in invalidCodes and its row
// skipped. A slot is written when its allotment or opening reads "0" or either is above 0, as
// the employee form writes it (EMPLEAVE and its "O/B" and "DUE" ledger rows; 0 removes a ledger
// row), a blank quantity as 0 and a start date that is blank or none as the financial year's
// first day; any other slot leaves the employee's records of the head as they are. A quantity
// that is no number refuses the run (Refused, `refused`).
inline constexpr int kLeaveSlots = 11;
TableImportResult importLeaveOpenings(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit);

} // namespace zorv::imports
