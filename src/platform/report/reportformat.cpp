#include "platform/report/reportformat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>

namespace zorv::report {
namespace {

struct Pattern {
    QString prefix, suffix;
    int minInt = 1;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool indian = false;    // "#,##,##0": thousands, then lakhs and crores in pairs
};

Pattern parsePattern(const QString& p)
{
    Pattern r;
    const auto isDigit = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    const auto isPart = [&](QChar c) { return isDigit(c) || c == QLatin1Char(',') || c == QLatin1Char('.'); };
    qsizetype first = -1;
    for (qsizetype i = 0; i < p.size(); ++i)
        if (isDigit(p[i]) || (p[i] == QLatin1Char('.') && i + 1 < p.size() && isDigit(p[i + 1]))) {
            first = i;
            break;
        }
    if (first < 0) {
        r.prefix = p;
        r.minInt = 1;
        return r;
    }
    qsizetype last = first;
    while (last + 1 < p.size() && isPart(p[last + 1]))
        ++last;
    r.prefix = p.left(first);
    r.suffix = p.mid(last + 1);
    const QString body = p.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString ip = dot < 0 ? body : body.left(dot);
    const QString fp = dot < 0 ? QString() : body.mid(dot + 1);
    r.grouping = ip.contains(QLatin1Char(','));
    const QStringList groups = ip.split(QLatin1Char(','));
    r.indian = groups.size() >= 3 && groups[groups.size() - 2].size() == 2;
    r.minInt = int(ip.count(QLatin1Char('0')));
    r.minDecimals = int(fp.count(QLatin1Char('0')));
    r.maxDecimals = int(fp.count(QLatin1Char('0')) + fp.count(QLatin1Char('#')));
    return r;
}

// |v| rounded half away from zero to `decimals` places, as integer and fraction digits.
void roundDecimal(double v, int decimals, std::string& intDigits, std::string& fracDigits)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const std::string s(buf, res.ptr);
    const auto e = s.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            digits += s[i];
    int point = std::stoi(s.substr(e + 1)) + 1; // digits before the decimal point
    if (point <= 0) {
        digits.insert(0, size_t(1 - point), '0');
        point = 1;
    }
    if (int(digits.size()) < point)
        digits.append(size_t(point - int(digits.size())), '0');
    const int keep = point + decimals;
    if (int(digits.size()) > keep) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i < 0) {
                digits.insert(0, 1, '1');
                ++point;
            } else {
                ++digits[size_t(i)];
            }
        }
    }
    if (int(digits.size()) < point + decimals)
        digits.append(size_t(point + decimals - int(digits.size())), '0');
    intDigits = digits.substr(0, size_t(point));
    fracDigits = digits.substr(size_t(point));
    const auto nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

bool isNumericType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegralType(const QVariant& v)
{
    return isNumericType(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

bool isNumberFormat(const QString& f) { return f.contains(QLatin1Char('0')) || f.contains(QLatin1Char('#')); }

const QRegularExpression& isoDate()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    return re;
}

// A number held by the value: numbers, and text that reads as a number when a number format asks.
bool numberOf(const QVariant& v, const QString& format, double& out)
{
    if (isNumericType(v)) {
        out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QString && isNumberFormat(format)) {
        bool ok = false;
        out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

} // namespace

QString formatNumber(double value, const QString& pattern)
{
    if (!std::isfinite(value))
        return {};
    const Pattern p = parsePattern(pattern);
    std::string ip, fp;
    roundDecimal(value, p.maxDecimals, ip, fp);
    while (int(fp.size()) > p.minDecimals && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    if (int(ip.size()) < p.minInt)
        ip.insert(0, size_t(p.minInt - int(ip.size())), '0');
    QString digits;
    for (size_t i = 0; i < ip.size(); ++i) {
        const size_t left = ip.size() - i; // digits from here to the decimal point
        const bool groupStart = p.indian ? (left == 3 || (left > 3 && (left - 3) % 2 == 0)) : left % 3 == 0;
        if (p.grouping && i > 0 && groupStart)
            digits += QLatin1Char(',');
        digits += QLatin1Char(ip[i]);
    }
    if (!fp.empty())
        digits += QLatin1Char('.') + QString::fromStdString(fp);
    const bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    return p.prefix + (value < 0 && !zero ? QStringLiteral("-") : QString()) + digits + p.suffix;
}

bool isDateFormat(const QString& format)
{
    if (format.isEmpty() || isNumberFormat(format))
        return false;
    return format.contains(QLatin1Char('d')) || format.contains(QLatin1Char('M')) || format.contains(QLatin1Char('y'));
}

QString formatValue(const QVariant& value, const QString& format, const QString& dateFormat)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QString df = isDateFormat(format) ? format : dateFormat;
    const QLocale c = QLocale::c();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return c.toString(value.toDate(), df);
    case QMetaType::QDateTime:
        return c.toString(value.toDateTime().date(), df);
    default:
        break;
    }
    double n = 0;
    if (numberOf(value, format, n)) {
        if (isNumberFormat(format))
            return formatNumber(n, format);
        if (isIntegralType(value))
            return QString::number(value.toLongLong());
        if (isNumericType(value))
            return formatNumber(n, QStringLiteral("0.00"));
    }
    const QString s = value.toString();
    const auto m = isoDate().match(s);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid())
            return c.toString(d, df);
    }
    return s;
}

bool showsAsZero(const QVariant& value, const QString& format)
{
    double n = 0;
    if (!numberOf(value, format.isEmpty() ? QStringLiteral("0.00") : format, n))
        return false;
    const QString f = isNumberFormat(format) ? format
                      : isIntegralType(value) ? QStringLiteral("0")
                                              : QStringLiteral("0.00");
    const QString s = formatNumber(n, f);
    for (QChar ch : s)
        if (ch.isDigit() && ch != QLatin1Char('0'))
            return false;
    return true;
}

} // namespace zorv::report
