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

// gMonthDays: the setting "Average Working Day" when not 0, else the current cycle's days.
void Set_Month_Days();
// Keeps the twelve AVERAGE_DAYS rows of the company database (month 1 to 12, month name, days
// from "Average Working Day" where 0), writing only the rows that lack something, and, with that
// setting above 0, sets gMonthDays to the current month's days. Throws when the rows cannot be
// read or a needed write fails (gMonthDays then unchanged); the caller tells it.
void Init_Average_Days();

} // namespace zorv
