#pragma once
#include <QString>

// The status letters of the daily register (ATTOT.APL), one set for every writer and reader,
// and the two notations of hours. The punch hours of the register (TOT_HOUR, LATE_HOUR, OT_HOUR)
// are kept as the time office writes them, in hours.minutes (1.30 is one hour thirty minutes),
// and turned into decimal hours (1.5) where they are priced.
namespace zorv::attendance::daycode {

inline const QString kPresent = QStringLiteral("P");    // present
inline const QString kAbsent = QStringLiteral("A");     // absent or a whole day of leave
inline const QString kHalfDay = QStringLiteral("H");    // half a day of leave or absence
inline const QString kWeeklyOff = QStringLiteral("O");  // weekly off
inline const QString kHoliday = QStringLiteral("F");    // holiday

// True for the five letters above (exact, upper case).
bool isStatus(const QString& letter);
// The days of absence a status counts: A 1, H 0.5, the others 0.
double absentDays(const QString& letter);
// A time office's letter as the register stores it: trimmed and otherwise as written, except H,
// which the time office writes for a weekly off and the register keeps for a half day: it is
// stored as O. A letter the roll-up does not know is kept, and named when the month is rolled up.
QString fromTimeOffice(const QString& letter);

// 1.30 (one hour thirty minutes) -> 1.5. Negative values keep their sign.
double hoursMinutesToDecimal(double hoursMinutes);
// 1.5 -> 1.30, to the nearest minute.
double decimalToHoursMinutes(double hours);
// True when the minutes part of an hours.minutes value is below 60 (1.59 yes, 1.60 no).
bool isHoursMinutes(double hoursMinutes);

} // namespace zorv::attendance::daycode
