#include "foundation/entry/entryvalues.h"
#include "foundation/checks/entrychecks.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace zorv::entry {

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

Value refused(const QString& message)
{
    Value v;
    v.error = message;
    return v;
}

Value accepted(double number, const QString& text)
{
    Value v;
    v.ok = true;
    v.number = number;
    v.text = text;
    return v;
}

// A plain number or one with its whole part grouped by commas (Indian: the last three digits and
// pairs before them; or groups of three throughout), whatever its size.
std::optional<double> groupedDigits(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^[+-]?(\\d+|\\d{1,2}(,\\d{2})*,\\d{3}|\\d{1,3}(,\\d{3})+)(\\.\\d*)?$|^[+-]?\\.\\d+$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    return plainNumber(QString(t).remove(QLatin1Char(',')));
}

// Lower and upper bound of a numeric field; nothing where it has none.
std::optional<double> lowerBound(const Field& f)
{
    if (f.min)
        return f.min;
    return f.kind == Kind::Number || f.kind == Kind::SignedAmount ? std::optional<double>(-kAmountLimit) : std::optional<double>(0);
}

std::optional<double> upperBound(const Field& f)
{
    if (f.max)
        return f.max;
    if (f.kind == Kind::Percent)
        return 100;
    if (f.kind == Kind::Days)
        return 31;
    return kAmountLimit;
}

bool numericKind(Kind kind)
{
    return kind == Kind::Number || kind == Kind::Amount || kind == Kind::SignedAmount || kind == Kind::Percent
        || kind == Kind::WholeNumber || kind == Kind::Days;
}

// Checks a number of the field's numeric kind against the kind's bounds.
Value checkNumber(double number, const QString& shown, const Field& f)
{
    const std::optional<double> n = std::isfinite(number) ? std::optional<double>(number == 0 ? 0.0 : number) : std::nullopt;
    if (!n)
        return refused(QStringLiteral("%1: %2 is not a number...").arg(f.caption, quoted(shown)));
    if (f.kind == Kind::WholeNumber && std::floor(*n) != *n)
        return refused(QStringLiteral("%1: %2 is not a whole number...").arg(f.caption, quoted(shown)));
    const auto low = lowerBound(f);
    const auto high = upperBound(f);
    if ((low && *n < *low) || (high && *n > *high)) {
        // The amount limit is every amount's bound, not the box's: name only the side passed.
        const bool limitOnly = high && *high == kAmountLimit;
        if (low && high && !limitOnly)
            return refused(QStringLiteral("%1 must be between %2 and %3...").arg(f.caption, numberText(*low), numberText(*high)));
        if (low && *n < *low)
            return refused(QStringLiteral("%1 can't be below %2...").arg(f.caption, numberText(*low)));
        return refused(QStringLiteral("%1 can't be above %2...").arg(f.caption, numberText(*high)));
    }
    return accepted(*n, numberText(*n));
}

Value readNumber(const QString& t, const Field& f)
{
    // A percent may carry its sign: "40%" is 40.
    const bool percentSign = f.kind == Kind::Percent && t.endsWith(QLatin1Char('%'));
    const QString digits = percentSign ? t.chopped(1) : t;
    const bool grouped = f.kind == Kind::Amount || f.kind == Kind::SignedAmount;
    const std::optional<double> n = grouped ? groupedDigits(digits) : plainNumber(digits);
    if (!n)
        return refused(QStringLiteral("%1: %2 is not a number...").arg(f.caption, quoted(t)));
    return checkNumber(*n, t, f);
}

} // namespace

std::optional<double> groupedNumber(const QString& text)
{
    const std::optional<double> v = groupedDigits(text);
    if (!v || std::fabs(*v) > kAmountLimit)
        return std::nullopt;
    return v;
}

Value read(double number, const Field& f)
{
    if (!numericKind(f.kind))
        return read(numberText(number), f);
    return checkNumber(number, numberText(number), f);
}

std::optional<double> plainNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v == 0 ? 0.0 : v;   // no "-0"
}

std::optional<double> timeOfDay(const QString& text)
{
    static const QRegularExpression colon(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    static const QRegularExpression point(QStringLiteral("^(\\d{1,2})(?:\\.(\\d{0,2}))?$"));
    const QString t = text.trimmed();
    int hours = 0, minutes = 0;
    if (const auto m = colon.match(t); m.hasMatch()) {
        hours = m.captured(1).toInt();
        minutes = m.captured(2).toInt();
    } else if (const auto p = point.match(t); p.hasMatch()) {
        hours = p.captured(1).toInt();
        // The digits after the point are the minutes: 9.3 is 09:30, 9.05 is 09:05.
        const QString digits = p.captured(2);
        minutes = digits.isEmpty() ? 0 : (digits.size() == 1 ? digits.toInt() * 10 : digits.toInt());
    } else {
        return std::nullopt;
    }
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours + minutes / 100.0;
}

QString notADate(const QString& caption, const QString& text)
{
    return QStringLiteral("%1: %2 is not a date (dd/mm/yyyy)...").arg(caption, quoted(text.trimmed()));
}

std::optional<QString> dateRefusal(const QDate& date, const QString& caption)
{
    if (payroll::isPayrollDate(date))
        return std::nullopt;
    if (!date.isValid())
        return notADate(caption, QString());
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("%1: %2 is not a date a payroll holds; type a date from %3 to %4...")
        .arg(caption, quoted(date.toString(format)), payroll::firstPayrollDate().toString(format),
             payroll::lastPayrollDate().toString(format));
}

bool isBlankDate(const QString& text)
{
    return payroll::isEmptyDateText(text);
}

Value read(const QString& text, const Field& f)
{
    const QString t = text.trimmed();
    const bool blank = f.kind == Kind::Date ? isBlankDate(t) : t.isEmpty();
    if (blank) {
        if (f.required)
            return refused(f.caption + QStringLiteral(" Can't Be Blank..."));
        Value v = accepted(0, QString());
        v.blank = true;
        return v;
    }
    switch (f.kind) {
    case Kind::Number:
    case Kind::Amount:
    case Kind::SignedAmount:
    case Kind::Percent:
    case Kind::WholeNumber:
    case Kind::Days:
        return readNumber(t, f);
    case Kind::TimeOfDay: {
        const auto time = timeOfDay(t);
        if (!time)
            return refused(QStringLiteral("%1: %2 is not a time of day; type HH:MM (00:00 to 23:59) or hours.minutes...")
                               .arg(f.caption, quoted(t)));
        return accepted(*time, numberText(*time));
    }
    case Kind::YesNo:
    case Kind::YesNoWord:
    case Kind::Choice: {
        const QStringList codes = f.kind == Kind::YesNo       ? QStringList{QStringLiteral("Y"), QStringLiteral("N")}
                                  : f.kind == Kind::YesNoWord ? QStringList{QStringLiteral("YES"), QStringLiteral("NO")}
                                                              : f.choices;
        const QString code = t.toUpper();
        for (const QString& c : codes)
            if (c.toUpper() == code)
                return accepted(0, c.toUpper());
        return refused(QStringLiteral("%1 must be %2...").arg(f.caption, codes.join(QStringLiteral(" or "))));
    }
    case Kind::Date: {
        const QStringList parts = t.split(QLatin1Char('/'));
        QDate d;
        if (parts.size() == 3) {
            bool okD = false, okM = false, okY = false;
            const int day = parts[0].trimmed().toInt(&okD);
            const int month = parts[1].trimmed().toInt(&okM);
            const int year = parts[2].trimmed().toInt(&okY);
            if (okD && okM && okY && parts[2].trimmed().size() == 4)
                d = QDate(year, month, day);
        }
        if (!d.isValid())
            return refused(notADate(f.caption, t));
        if (const auto outside = dateRefusal(d, f.caption))
            return refused(*outside);
        return accepted(0, d.toString(QStringLiteral("dd/MM/yyyy")));
    }
    case Kind::Text:
        break;
    }
    return accepted(0, text);
}

} // namespace zorv::entry
