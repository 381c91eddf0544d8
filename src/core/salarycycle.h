#pragma once
#include <QDate>

// The salary-cycle calendar of the open company and the month divisor.
//
// The day of the setting "Salary Cycle Start Date (DD/MM/YYYY)" is the cycle start day D: salary
// month m runs from day D of the month before m to the day before day D of month m. A blank or
// invalid setting gives calendar months. Where day D does not exist in a month (29 to 31) the
// cycle starts on that month's last day, so that the cycles of a year follow one another
// without a gap or an overlap.
namespace zorv {

// Fills gCycleDates for the financial year gFYStart..gFYEnd.
void Build_Salary_Cycle_Dates();
// Fills gCycleDatesPrev for the year before.
void Build_Salary_Cycle_Dates_Prev();

// First day of the salary month the date falls in; an invalid date (after the standard error box)
// when the tables are not built or the date is invalid.
QDate Func_Return_FirstDayOfMonth(const QDate& date);
// Last day of the cycle of the date's calendar month (invalid for an invalid date).
QDate Cycle_End_Date(const QDate& date);
// Days of the cycle of the date's calendar month, both ends counted; 0 for an invalid date.
int fncCalculate_Month_Days(const QDate& date);
// The same on the previous year's table.
int Calculate_Month_Days_Prev(const QDate& date);
// Days from the first to the second date, both counted; 0 when the first is not a valid date.
int Calculate_Days_Between(const QDate& first, const QDate& second);

// gMonthDays: the setting "Average Working Day" when not 0, else the current cycle's days.
void Set_Month_Days();
// Keeps the twelve AVERAGE_DAYS rows of the company database (month 1 to 12, month name, days
// from "Average Working Day" where 0) and, with that setting above 0, sets gMonthDays to the
// current month's days. Failures end it silently.
void Init_Average_Days();

} // namespace zorv
