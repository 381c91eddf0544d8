#pragma once
#include <optional>
#include "foundation/context/payrollcontext.h"
#include "imports/employeeimport.h"
#include "imports/importcells.h"
#include "platform/workbook/workbookreader.h"

// The portal's leave and reimbursement balances of a month, from a workbook of two sheets: the
// first into WEBLEAVE, the second into WEBREMB. Each sheet: B1 the month (a date, any day of it),
// D1 the company code written into every row, row 2 the names of up to seven heads in C, G, K, O,
// S, W and AA (a blank name leaves its block out), row 3 not read, employee codes in column A
// from row 4 up to the first blank one, and under each head its four columns: per month, till
// date, taken, balance. Each sheet's month is replaced as a whole; a blank cell keeps the value
// the month held for that employee and head, and of two rows of one employee the later holds.
// A row whose code names no employee the user reaches is left out and named (invalidCodes), as
// is a row with a figure that is no number (refused). A sheet whose B1 holds no date ends the run
// ("Please Enter Month in [dd/mm/yyyy] Format in Excel Sheet" in `message`); the first sheet's
// rows stay when the second is the one refused. One transaction.
namespace zorv::imports {

inline constexpr int kPortalHeadBlocks = 7;
inline constexpr int kPortalFirstRow = 4;

struct PortalBalanceResult {
    ImportStatus status = ImportStatus::Done;
    int leaveRows = 0;       // WEBLEAVE rows written
    int reimbursementRows = 0;
    QList<RefusedCell> refused;        // the sheet's name leads each reason
    QList<RefusedCell> invalidCodes;   // reason: the sheet's name and the code
    QString message;                   // the month refusal, else blank
    QString markedFile;                // with invalid codes: a copy of the workbook with their rows marked
};

PortalBalanceResult importPortalBalances(const payroll::PayrollContext& ctx, const workbook::Workbook& book, bool mayRun);
// The import's refusal of a company without employees ("Record not found in emp table..."),
// asked before the workbook is opened; none when there are employees.
std::optional<QString> portalBalanceNoEmployees(const payroll::PayrollContext& ctx);

} // namespace zorv::imports
