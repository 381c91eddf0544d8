#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/entry/entryvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zorv::workbook {
class Sheet;
}

// The leave year end: the lapse of what may not be carried forward (ADJUST rows on the leave
// year's last day) and the yearly allotment (EARN rows on its first day), from the heads, from a
// workbook or typed row by row.
namespace zorv::leave {

struct LeaveYearDates {
    QDate till;    // the last day of the leave year that closes
    QDate allot;   // the first day of the leave year that begins
};
// A financial leave year: the one before the open financial year closes on its 31 March, the day
// the balances carried from the previous year's database stand on (importLeaveBalances), and
// the allotment falls on 1 April of the open year's end year, the first day of the next
// financial year, which the next year's database carries in with the whole ledger. A calendar
// leave year ends on 31 December of the start year and begins on 1 January of the end year.
LeaveYearDates leaveYearDates(const payroll::PayrollContext& ctx);

struct LapseResult {
    int balances = 0;   // balances other than 0 looked at
    int written = 0;    // ADJUST rows written
    int removed = 0;    // ADJUST rows of the date no longer due
    QString refusal;    // the month of `till` may not be changed now: nothing was written
};
// Lapses every balance on `till` of the employees the user may work on, the loss-of-pay head
// left out: all of it for a head not carried forward, the excess over CF_LIMIT for one carried
// forward with a limit above 0. Running it again for the same date gives the same ledger. One
// transaction under the write lock of the month of `till` (the year's first month for a `till`
// before the open year), which must pass the write lock and MONTH_LOCK (lockLeaveMonth); `progress` (done,
// total) is called after each balance. A user with allotted locations lapses the employees of
// those locations only: he may change no other employee's ledger.
LapseResult lapseLeave(const payroll::PayrollContext& ctx, const QDate& till,
                       const std::function<void(int, int)>& progress = {});

struct YearlyAllotmentResult {
    int written = 0;
    QString refusal;    // the month of the allotment date may not be changed now: nothing was written
};
// Credits every "Full Paid" "Yearly" head's NO_LEAVE to each entitled employee still in service,
// as the EARN row of the allotment date (written again in place on a second run). One
// transaction under the write lock of the allotment date's month (lockLeaveMonth).
YearlyAllotmentResult yearlyAllotment(const payroll::PayrollContext& ctx, const QDate& allot);

struct AllotmentImportResult {
    QStringList invalidHeadings;   // "I-HEADING": nothing was imported
    QStringList badCells;          // "Row 3, column D: ...": that row left out
    QStringList unknownCodes;      // rows skipped
    QString refusal;               // the month of the allotment date may not be changed now: nothing was imported
    int written = 0;
    bool ok() const { return invalidHeadings.isEmpty() && refusal.isEmpty(); }
};
// The allotment workbook (the leave-opening layout): head names in row 1 at C, F, I, ... AG, each
// head's quantity in the next column, employee codes in column A from row 3 down to the first
// blank one. Every quantity is read first as a number box reads it, a negative or a fraction as
// it is ("1,5" and "3 days" are no number): a row with a bad cell is named and left out. A blank
// quantity removes the row. One
// transaction under the write lock of the allotment date's month (lockLeaveMonth).
AllotmentImportResult importAllotment(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, const QDate& allot);

struct AllotmentRow {
    qint64 id = 0;
    qint64 headId = 0;
    QString head;
    QString empName;
    QString designation;
    QString city;
    double qty = 0;
};
// The EARN rows of the allotment date, limited to one employee's name when given. For a named
// employee without rows, a zero row is made first for each head he is entitled to but the
// loss-of-pay head, ready to take a quantity, when the allotment date's month may be changed.
std::vector<AllotmentRow> allotmentRows(const payroll::PayrollContext& ctx, const QDate& allot, const QString& empName = {});
// How a typed allotment quantity is read: the whole text a number, with its sign.
entry::Field allotmentQtyField();
// Sets the quantity of one allotment row; false when it is not an EARN row the user may change,
// or (with the reason in `refusal`) when the quantity is no number allotmentQtyField() takes or
// its month may not be changed now (lockLeaveMonth).
bool setAllotmentQty(const payroll::PayrollContext& ctx, qint64 ledgerId, double qty, QString* refusal = nullptr);

struct LapseRow {
    QString head;
    QString empName;
    QString designation;
    double qty = 0;
};
// The ADJUST rows of the till date.
std::vector<LapseRow> lapseRows(const payroll::PayrollContext& ctx, const QDate& till);

} // namespace zorv::leave
