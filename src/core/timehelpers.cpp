#include "core/timehelpers.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zorv {

namespace {

double minutesOf(double hhmm)
{
    const double whole = std::trunc(hhmm);
    return whole * 60.0 + (hhmm - whole) * 100.0;
}

// A rounded count held in 16 bits, as the time columns were designed for.
int16_t toInt16(double v)
{
    if (v > std::numeric_limits<int16_t>::max() || v < std::numeric_limits<int16_t>::min() || std::isnan(v))
        throw std::overflow_error("Overflow");
    return static_cast<int16_t>(v);
}

} // namespace

double Time_Difference_Signed(double first, double second)
{
    // Nearest whole minute, a half to the even number.
    const int d = toInt16(std::nearbyint(minutesOf(first) - minutesOf(second)));
    if (d % 60 == 0)
        return d / 60;
    const int a = d < 0 ? -d : d;
    const int h = a / 60;
    const int m = a - 60 * h;
    const double r = h + m / 100.0;
    return d < 0 ? -r : r;
}

double Time_Difference(double first, double second)
{
    return std::fabs(Time_Difference_Signed(first, second));
}

int16_t Round_Up(double value)
{
    const double f = std::floor(value);
    return toInt16(f == value ? value : f + 1.0);
}

} // namespace zorv
