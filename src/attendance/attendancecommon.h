#pragma once
#include "foundation/context/monthlock.h"
#include "foundation/context/payrollcontext.h"
#include "foundation/entry/entryvalues.h"
#include "platform/workbook/workbookreader.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// What the attendance rules share: weekly offs and holidays, look-ups by name and code, the
// month guard every write passes and the recompute of the employees a save changed.
namespace zorv::attendance {

using payroll::PayrollContext;

// Day number (1 Monday .. 7 Sunday) of an English weekday name, full or its first three letters,
// any case; 0 when the text names no weekday.
int weekdayNumber(const QString& name);
// The weekly-off day numbers of the settings "Weekly Off Day Name 1" and "Weekly Off Day Name 2".
QSet<int> weeklyOffDays(const PayrollContext& ctx);

// Holidays of a date range. A holiday applies to the locations it is allotted to
// (HOLIDAY_LOCATION), or to every location when it is allotted to none.
class HolidayCalendar {
public:
    static HolidayCalendar load(const db::Database& db, const QDate& from, const QDate& to);
    bool isHoliday(const QDate& date, qint64 location) const;
    // True when the date is a holiday of any location.
    bool isAnyHoliday(const QDate& date) const { return m_days.contains(date); }

private:
    struct Day {
        bool everywhere = false;
        QSet<qint64> locations;
    };
    QHash<QDate, Day> m_days;
};

// EDPS.ID of the head of that name (database comparison), 0 when none.
qint64 headIdByName(const db::Database& db, const QString& name);
// EMP_ID of the employee of that name / code, 0 when none.
qint64 employeeIdByName(const db::Database& db, const QString& name);
qint64 employeeIdByCode(const db::Database& db, const QString& code);
// EMP.LOCATION of an employee.
qint64 employeeLocation(const db::Database& db, qint64 empId);

// The cell's value as a number, checked as an entry box of `field` checks it: numbers as they
// are, times of day as a fraction of a day, a text as the number it begins with
// (payroll::typedNumber: "12abc" is 12, "nan" and a blank cell 0, a figure beyond the amount
// limit refused). When refused, the message names the field.
entry::Value cellNumber(const workbook::Cell& cell, const entry::Field& field);
// The first sheet of a workbook file. Throws WorkbookError when it cannot be read or has none.
workbook::Sheet firstSheet(const QString& file);
// True for the workbook names the imports take (.xls and .xlsx, any case).
bool isWorkbookName(const QString& file);

// A refused write: why, in the system's own words. An allowed check holds the month's write lock:
// keep it until the write's transaction has ended.
struct WriteCheck {
    bool ok = true;
    QString message;
    std::shared_ptr<payroll::MonthLock> lock;
};
// What every write of a salary month passes: the month's write lock (refused while a run holds
// the month), then the month rules (month lock, later month processed, the month before not
// processed).
// With `lockOnly`, the write lock and MONTH_LOCK alone (writes that later months do not close).
WriteCheck checkMonth(const PayrollContext& ctx, const QDate& month, bool lockOnly = false);
// The context of another salary month of the same year.
PayrollContext contextForMonth(const PayrollContext& ctx, const QDate& month);

// Recomputes, inside the caller's transaction, the employees of ctx's salary month that have an
// employee-month; gives what the operator must be told (refusals, PF/ESI problems).
QStringList recomputeEmployees(const PayrollContext& ctx, const QList<qint64>& employees);

// Bad rows of an import, each named by its sheet row.
struct RowProblem {
    int row = 0;
    QString reason;
};
QString problemText(const std::vector<RowProblem>& problems);

} // namespace zorv::attendance
