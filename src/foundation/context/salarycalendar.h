#pragma once
#include <QDate>
#include <array>

// The salary-cycle calendar: a pure function of the financial year and the cycle setting.
//
// The day D of the setting "Salary Cycle Start Date (DD/MM/YYYY)" starts each cycle: salary
// month m runs from day D of the month before m to the day before day D of month m. An invalid
// (blank) setting gives calendar months. Where day D does not exist in a month (29 to 31) the
// cycle starts on that month's last day, so the cycles of a year follow one another without a gap
// or an overlap.
namespace zorv::payroll {

// One salary cycle: first and last day.
struct CycleRow {
    QDate start;
    QDate end;
};

// Rows 1 to 12 by calendar month; row 0 is unused.
using CycleTable = std::array<CycleRow, 13>;

// The cycles of the financial year whose April lies in `fyStartYear`.
CycleTable salaryCycleTable(int fyStartYear, const QDate& cycleStartSetting);

// Days of the cycle of the date's calendar month, both ends counted; 0 for an invalid date or a
// table that is not built.
int cycleDays(const CycleTable& table, const QDate& date);

// First day of the salary month a date falls in (the calendar month, or the next one when the
// date lies on or after the cycle start day); invalid for an invalid date.
QDate salaryMonthOf(const QDate& date, const QDate& cycleStartSetting);

// The month divisor: the average working days when not 0, else the days of the month's cycle
// (0 when the table has no row for it).
double monthDivisor(const CycleTable& table, const QDate& monthStart, double averageWorkingDays);

// Days from the first to the second date, both counted; 0 when either is not a valid date.
int daysBetween(const QDate& first, const QDate& second);

} // namespace zorv::payroll
