#pragma once
#include "leave/leavegrid.h"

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
    QString overLimitCode;       // the employee whose days exceed his days in the month: import stopped there
    QStringList unknownCodes;
    std::vector<std::pair<QString, EntryResult>> refusedPresentDays;   // code, refusal
    int rows = 0;                // employee rows put into the grid
    bool ok() const { return missingHeads.isEmpty() && overLimitCode.isEmpty(); }
};
// Fills the grid from the workbook: headings in row 1 from column D ("PRESENT DAYS" or a leave
// head's name), employee codes in column A from row 2. Present days go through the grid's entry
// (the loss-of-pay head takes the rest of the days in service); head days are put into their
// cells. A row whose days exceed the employee's days in service in the month stops the import.
// Nothing is stored: the grid is saved by its own save.
MonthlyImportResult importMonthlyLeave(const payroll::PayrollContext& ctx, MonthlyLeaveGrid& grid, const workbook::Sheet& sheet);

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
enum class RegisterImportStatus { Done, NoLwpHead, MonthLocked };
// Writes one TAKEN row of the loss-of-pay head per counted employee, and removes the stale rows
// when asked. One transaction.
RegisterImportStatus applyRegisterLwp(const payroll::PayrollContext& ctx, const RegisterLwp& plan, bool removeStale);

} // namespace zorv::leave
