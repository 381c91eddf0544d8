#include "foundation/money/money.h"
#include "platform/formula/numbers.h"

#include <cmath>

namespace zorv::money {

using formula::detail::RoundMode;
using formula::detail::roundPlaces;

namespace {

double roundBy(double amount, int places, Rule rule)
{
    switch (rule) {
    case Rule::HalfAwayFromZero:
        return roundPlaces(amount, places, RoundMode::HalfAwayFromZero);
    case Rule::HalfEven:
        return roundPlaces(amount, places, RoundMode::HalfEven);
    case Rule::Up:
        return roundPlaces(amount, places, amount < 0 ? RoundMode::TowardZero : RoundMode::AwayFromZero);
    case Rule::Down:
        return roundPlaces(amount, places, amount < 0 ? RoundMode::AwayFromZero : RoundMode::TowardZero);
    }
    return amount;
}

} // namespace

double round(double amount, int places, Rule rule)
{
    const double r = roundBy(amount, places, rule);
    return r == 0 ? 0.0 : r; // never -0
}

double rupees(double amount)
{
    return round(amount, 0, Rule::HalfAwayFromZero);
}

double twoDecimals(double amount)
{
    return round(amount, 2, Rule::HalfEven);
}

double upToRupee(double amount)
{
    return round(amount, 0, Rule::Up);
}

double tensPaiseIgnored(double amount)
{
    const double whole = roundPlaces(amount, 0, RoundMode::TowardZero);
    return round(whole, -1, Rule::HalfAwayFromZero);
}

double twoPaiseDown(double amount)
{
    const double whole = std::floor(amount);
    const double fraction = round(amount - whole, 2, Rule::HalfEven);
    return whole + std::floor(fraction / 0.02) * 0.02;
}

} // namespace zorv::money
