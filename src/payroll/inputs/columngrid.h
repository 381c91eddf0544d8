#pragma once
#include "foundation/context/payrollcontext.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The column-wise input grid of the salary month: one row per employee due for the month (an
// employee-month, or an employee in service in the month whose month is not processed yet), the
// loss-of-pay days and one column per head that has a grid column number (in that order), each
// cell the month's amount of the head's line (blank: no line).
namespace zorv::payroll::inputs {

struct GridHead {
    qint64 id = 0;
    QString name;
    QString ed;                    // "E" or "D"
    int colNo = 0;
};

struct GridRow {
    qint64 empId = 0;
    QString code;
    QString name;
    double lop = 0;
    bool lockTds = false;
    bool hasMonth = true;                        // false: no employee-month yet; a save makes it
    std::vector<std::optional<double>> values;   // one per head
    bool dirty = false;                          // changed since loaded: saved by Save_Records
    bool lopChanged = false;                     // the loss of pay among the changes
};

struct InputGrid {
    std::vector<GridHead> heads;
    std::vector<GridRow> rows;
    int headColumn(const QString& name) const;   // index into heads, -1 when none
};

// The month's grid for these employees (all of the user's locations when empty), by code: every
// employee-month of the month, and every employee due for it without one (joined by the month's
// last day, not left before its first, not settled), so that the inputs can be typed before the
// month is first processed.
InputGrid Refresh_ATT_grid(const PayrollContext& ctx, const QList<qint64>& employees = {});

// A typed value of a cell: loss of pay (head -1) or a head's amount; refused with a reason.
QString setGridValue(const PayrollContext& ctx, InputGrid& grid, int row, int head, std::optional<double> value);

enum class GridStatus { Done, NoColumn, NoRecord };
// Fills a loan head's column with each employee's proposed deduction of the month: the month's
// instalment and every earlier instalment's unpaid part of his first loan of the head that is
// not yet repaid, at most the loan's balance, never below 0.
GridStatus Update_Loan_Deduction(const PayrollContext& ctx, InputGrid& grid, const QString& headName);
// Fills the TDS column of the rows (those of `employees`, all when empty) from the year's
// income-tax record: the month's TDS plus the one-time TDS, not below 0 and not beyond what
// the year's tax leaves after the other months' TDS. Employee-months with their TDS locked
// are left alone.
GridStatus Update_TDS(const PayrollContext& ctx, InputGrid& grid, const QList<qint64>& employees = {});

struct GridSaveResult {
    bool saved = false;
    QString refusal;               // month rule refused the save
    std::vector<qint64> employees; // saved and recomputed
    QList<qint64> monthsMade;      // of those, the employees whose employee-month the save made
    QStringList notes;             // to tell: employees the recompute refused, PF/ESI, loan and TDS notes
    // Loss of pay was typed and the leave master has no loss-of-pay head: the days are written
    // without their leave row, and the user is to be told to create the head.
    bool lwpHeadMissing = false;
};
struct GridSaveOptions {
    // The month's TDS taken in afresh after the save when setting 13 "Update TDS Automatically
    // While Process Salary" is "Y", as processing takes it. The processing road's own steps,
    // which take TDS themselves, save without it.
    bool takeTds = true;
};
// Saves the changed rows: an employee due for the month without an employee-month first gets
// the employee-month and structure lines that processing makes (and is computed with them);
// then loss of pay with its leave row, the head lines, and for a loan head the month's
// instalment PAID_AMT set to the line's amount; then recomputes the saved employees; one
// transaction. Then, under setting 13, the saved employees' TDS as processing takes it. The rows
// are clean afterwards.
GridSaveResult Save_Records(const PayrollContext& ctx, InputGrid& grid, const GridSaveOptions& options = {});

} // namespace zorv::payroll::inputs
