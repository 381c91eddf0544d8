#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace zorv::payroll {

namespace {

// The figure a text holds, whatever its size: the whole text when it is a number whose whole
// part may be grouped by commas (Indian pairs before the last three digits, or thousands), with
// at most one sign; otherwise the number it begins with (one sign, digits, at most one point).
// Infinite for a run of digits too long for a double.
double figureOf(const QString& text)
{
    static const QRegularExpression grouped(QStringLiteral(
        "^[+-]?(\\d+|\\d{1,2}(,\\d{2})*,\\d{3}|\\d{1,3}(,\\d{3})+)(\\.\\d*)?$|^[+-]?\\.\\d+$"));
    static const QRegularExpression leading(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QString t = text.trimmed();
    QString digits;
    if (grouped.match(t).hasMatch()) {
        digits = QString(t).remove(QLatin1Char(','));
    } else {
        const QRegularExpressionMatch m = leading.match(t);
        if (!m.hasMatch())
            return 0;
        digits = m.captured(0);
    }
    // A number past a double's range is refused by toDouble(); it is beyond every limit.
    bool ok = false;
    const double v = QLocale::c().toDouble(digits, &ok);
    if (!ok)
        return digits.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
    return v == 0 ? 0.0 : v;   // no "-0"
}

} // namespace

TypedNumber typedNumber(const QString& text, const QString& caption)
{
    const double v = figureOf(text);
    TypedNumber r;
    if (std::isfinite(v) && std::fabs(v) <= entry::kAmountLimit) {
        r.number = v;
        return r;
    }
    r.ok = false;
    r.error = v < 0 ? QStringLiteral("%1 can't be below -999999999.99...").arg(caption)
                    : QStringLiteral("%1 can't be above 999999999.99...").arg(caption);
    return r;
}

double typedNumber(const QString& text)
{
    return typedNumber(text, QString()).number;
}

} // namespace zorv::payroll
