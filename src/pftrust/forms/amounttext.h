#pragma once
#include <QString>

namespace zorv::pftrust {

// An amount as the trust's boxes show it: two decimals, no grouping.
inline QString amountText(double v)
{
    return QString::number(v, 'f', 2);
}

// An amount as a list shows it: as stored, unformatted (1500, 1500.5).
inline QString plainAmountText(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace zorv::pftrust
