#pragma once
#include "payroll/leave/leavegrid.h"

#include <QDate>
#include <functional>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace zorv::workbook {
class Sheet;
}

// What fills the monthly leave grid from outside: the monthly leave workbook, the outside time
// office's day counts, and the loss of pay of the daily register.
namespace zorv::leave {

struct MonthlyImportResult {
    QStringList missingHeads;    // headings that name no leave head: nothing was imported
    QStringList badCells;        // "Row 3, column E: ..." for cells that hold no day count: that row left out
    QString overLimitCode;       // the employee whose days exceed the month's days: import stopped there
    QStringList unknownCodes;
    QString markedFile;          // a copy of the sheet with "Invalid Code" in column C of those codes' rows
    std::vector<std::pair<QString, EntryResult>> refusedPresentDays;   // code, refusal
    int rows = 0;                // employee rows put into the grid
    bool ok() const { return missingHeads.isEmpty() && overLimitCode.isEmpty(); }
};
// Fills the grid from the workbook: headings in row 1 from column D ("PRESENT DAYS" or a leave
// head's name), employee codes in column A from row 2, row by row. Each day cell is read as a day
// box reads it (0 to 31, decimals allowed; a blank cell is 0): a row with a cell that is no such
// number is left out and the cell named in `badCells`. Present days go through the grid's entry
// (the loss-of-pay head takes the rest of the days in service); head days are put into their
// cells. A row whose day total exceeds the month's days (from the day of joining for one who
// joined in the month) stops the import there; the rows before it stay in the grid. When the run
// ends with codes of no employee, their rows are marked "Invalid Code" in column C of a copy of
// the sheet written to the user's folder (`markedFile`). Nothing is stored: the grid is saved by
// its own save. A refusal of the present-days entry is told to `told` as it happens (and kept in
// `refusedPresentDays`).
MonthlyImportResult importMonthlyLeave(const payroll::PayrollContext& ctx, MonthlyLeaveGrid& grid, const workbook::Sheet& sheet,
                                       const std::function<void(const EntryResult&)>& told = {});
// The monthly leave workbook's columns: kMonthlyLeaveColumns head A to C (only A, the code, is
// read), the days from D, each column headed kPresentDaysHeading or a leave head's name. The
// import and the blank template "WKTPLLEAVE.XLS" share them.
inline constexpr const char* kMonthlyLeaveColumns[] = {"Emp Code", "Emp Name", "Present Days"};
inline constexpr int kFirstDayColumn = 4;   // D
inline constexpr const char* kPresentDaysHeading = "PRESENT DAYS";
inline constexpr const char* kMonthlyLeaveTemplate = "WKTPLLEAVE.XLS";
// Registers the blank monthly leave workbook (D headed for the present days, the leave heads'
// names the user's to type from E). Safe to call more than once.
void registerMonthlyLeaveTemplate();

// Where the grid's export of a month goes: the user's own folder under PrintReport/ (made
// owner-only), a name unique to the moment ("LEAVE_2024-06_20240612_101500123.xlsx").
QString monthlyLeaveExportFile(const QString& user, const QDate& month);

// Day counts of the time office: per employee code, per leave code ("HLD" and "WO" for holidays and
// weekly offs), the days of the month.
using TimeOfficeCounts = std::map<QString, std::map<QString, double>>;
// Puts the counts into the grid: every head cell is emptied, then a head named like a code of the
// employee takes its count. Returns the cells filled.
int fillGridFromTimeOffice(MonthlyLeaveGrid& grid, const TimeOfficeCounts& counts);

// The loss of pay of the daily register for the month's cycle ("A" days 1, "H" days 0.5) of the
// user's employees, and the month's other loss-of-pay rows that taking it over would remove.
struct RegisterLwp {
    qint64 lwpHead = 0;             // 0: no loss-of-pay head
    std::map<qint64, double> days;  // employee -> days
    int staleRows = 0;              // TAKEN rows of the head that no count backs
};
RegisterLwp registerLwp(const payroll::PayrollContext& ctx);
enum class RegisterImportStatus { Done, NoLwpHead, MonthLocked, MonthRefused };
// Books the loss-of-pay head of each counted employee's month (bookMonthTaken, as the grid), and
// removes the stale rows when asked. One transaction under the month's write lock; refused, with
// the month rules' text in `refusal`, when the month may not be changed or a run holds it.
RegisterImportStatus applyRegisterLwp(const payroll::PayrollContext& ctx, const RegisterLwp& plan, bool removeStale,
                                      QString* refusal = nullptr);

} // namespace zorv::leave
