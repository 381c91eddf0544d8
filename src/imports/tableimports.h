#pragma once
#include "foundation/context/payrollcontext.h"
#include "imports/employeeimport.h"

// The imports into the tables an employee owns beside his record, each from the first sheet of
// a workbook whose column A holds employee codes (trimmed, without letter case), data from row 2
// up to the first row whose column A is blank. Each is checked whole and written in one
// transaction: a refused row writes nothing at all. They change existing employees, so they need
// the employee master's edit right, and every employee must be of the user's allotted locations.
namespace zorv::imports {

struct TableImportResult {
    ImportStatus status = ImportStatus::Done;
    int written = 0;            // rows written
    QList<RefusedCell> refused;
    QString message;
};

inline constexpr int kTableLastRow = 65534;

// Nominees: A code, B (not read), C nominee's name, D relation, E date of birth, F occupation,
// G remark. A nominee is the employee's nominee of that name (without letter case): found, he is
// updated and keeps his serial; else he is added with the next serial. A blank cell leaves the
// stored value as it is; the name must be given.
TableImportResult importNominees(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit);

// User-defined values: A code, B the field's code, C the value, checked as the employee form
// checks it (type, length, uniqueness). A blank value leaves the stored value as it is.
TableImportResult importUdfValues(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit);

// Leave openings: row 1 names a leave head in each of eleven slots of three columns from C (C, F,
// I, ... AG): the slot's first column holds the opening, the next the allotted quantity, the
// third the start date. A slot whose heading is blank or begins with "LEAVE_HEAD" is not used;
// any other heading must name a leave head (the refusal names the company's leave heads), and a
// row 1 whose headings leave every slot unused is refused, naming the headings that stand for
// none. Row 2 is not read; employees from row 3. A slot with
// an opening or an allotment given is written as the employee form writes it (EMPLEAVE and its
// "O/B" and "DUE" ledger rows; 0 removes a ledger row); what it leaves blank keeps the stored
// value, and a start date never given is the financial year's first day. A run that writes
// nothing says why in `message`.
inline constexpr int kLeaveSlots = 11;
TableImportResult importLeaveOpenings(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit);

} // namespace zorv::imports
