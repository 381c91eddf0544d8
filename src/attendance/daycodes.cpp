/*
 * Tests and translates the register's status letters and converts hours between hours.minutes and
 * decimals. Both conversions work on the absolute value and put the sign back last, because
 * floor() takes -1.5 to -2.
 */
#include "attendance/daycodes.h"

#include <cmath>

namespace zorv::attendance::daycode {

bool isStatus(const QString& letter)
{
    return letter == kPresent || letter == kAbsent || letter == kHalfDay || letter == kWeeklyOff || letter == kHoliday;
}

double absentDays(const QString& letter)
{
    if (letter == kAbsent)
        return 1;
    if (letter == kHalfDay)
        return 0.5;
    return 0;
}

QString fromTimeOffice(const QString& letter)
{
    const QString l = letter.trimmed();
    return l == QLatin1String("H") ? kWeeklyOff : l;
}

namespace {
// Whole minutes of the fraction of an hours.minutes value (0.30 -> 30).
double minutesPart(double hoursMinutes, double* whole)
{
    const double a = std::fabs(hoursMinutes);
    *whole = std::floor(a);
    // Rounding to six decimals removes the binary noise of the subtraction, so 1.60 gives exactly
    // 60 and fails isHoursMinutes().
    return std::round((a - *whole) * 100.0 * 1e6) / 1e6;
}
} // namespace

double hoursMinutesToDecimal(double hoursMinutes)
{
    double whole = 0;
    const double minutes = minutesPart(hoursMinutes, &whole);
    const double v = whole + minutes / 60.0;
    return hoursMinutes < 0 ? -v : v;
}

double decimalToHoursMinutes(double hours)
{
    const double a = std::fabs(hours);
    double whole = std::floor(a);
    double minutes = std::round((a - whole) * 60.0);
    // Rounding can reach a full hour: 1.999 hours has 59.94 minutes, rounded to 60, and becomes
    // 2.00 instead of 1.60.
    if (minutes >= 60) {
        whole += 1;
        minutes -= 60;
    }
    const double v = whole + minutes / 100.0;
    return hours < 0 ? -v : v;
}

bool isHoursMinutes(double hoursMinutes)
{
    double whole = 0;
    return minutesPart(hoursMinutes, &whole) < 60;
}

} // namespace zorv::attendance::daycode
