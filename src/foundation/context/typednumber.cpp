#include "foundation/context/typednumber.h"
#include "foundation/context/settingvalues.h"
#include "foundation/entry/entryvalues.h"

namespace zorv::payroll {

double typedNumber(const QString& text)
{
    const QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (const auto grouped = entry::groupedNumber(negative ? t.mid(1).trimmed() : t))
        return negative ? -*grouped : *grouped;
    return leadingNumber(t);
}

} // namespace zorv::payroll
