#pragma once
#include "foundation/context/settingvalues.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"

#include <QDate>
#include <QString>
#include <optional>

// The increment form's grid columns and the texts its boxes and cells show.
namespace zorv::incrforms {

enum GridColumn { ColNo, ColHead, ColOld, ColNew, ColIncrement, ColId, GridColumns };

inline QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

inline QString amountText(double v)
{
    return QString::number(v, 'f', 2);
}

// A number as the arrear preview shows it: every decimal of its fifteen significant digits
// (6066.66666666667), nothing added to a whole number.
inline QString fullNumberText(double v)
{
    return QString::number(v, 'g', 15);
}

// A number typed into a grid cell or box: a grouped figure in full, otherwise the number the
// text begins with (0 when it begins with none); a figure beyond the amount limit refused in words
// naming the cell or box by `caption`.
inline payroll::TypedNumber typedAmountOf(const QString& text, const QString& caption)
{
    return payroll::typedNumber(text, caption);
}

// The same figure, nothing for blank (and 0 for a figure the save refuses).
inline std::optional<double> typedAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return typedAmountOf(text, QString()).number;
}

} // namespace zorv::incrforms
