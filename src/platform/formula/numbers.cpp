#include "platform/formula/numbers.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace zorv::formula::detail {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kIntPow10[] = {1LL,
                                      10LL,
                                      100LL,
                                      1000LL,
                                      10000LL,
                                      100000LL,
                                      1000000LL,
                                      10000000LL,
                                      100000000LL,
                                      1000000000LL,
                                      10000000000LL,
                                      100000000000LL,
                                      1000000000000LL,
                                      10000000000000LL,
                                      100000000000000LL,
                                      1000000000000000LL};

// Via the C library, for magnitudes outside the exact powers of ten.
bool decimal15Slow(double a, Decimal15& out)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", a);
    std::int64_t n = buf[0] - '0';
    for (int i = 2; i < 16; ++i)
        n = n * 10 + (buf[i] - '0');
    int e = std::atoi(buf + 17);
    out.digits = n;
    out.exponent = e - 14;
    return true;
}

// digits * 10^exponent, correctly rounded.
double fromDecimal(std::int64_t digits, int exponent)
{
    if (digits == 0)
        return 0;
    const double n = double(digits);
    if (exponent == 0)
        return n;
    if (exponent > 0 && exponent <= 22)
        return n * kPow10[exponent];
    if (exponent < 0 && exponent >= -22)
        return n / kPow10[-exponent];
    char buf[48];
    const int len = std::snprintf(buf, sizeof buf, "%llde%d", static_cast<long long>(digits), exponent);
    double v = 0;
    std::from_chars(buf, buf + len, v);
    return v;
}

std::int64_t julianDay0()
{
    static const std::int64_t jd = QDate(1899, 12, 31).toJulianDay();
    return jd;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The number forms: [(][sign][$][sign]digits[,ddd...][.digits][e[sign]digits][%][)]
bool parsePlainNumber(QStringView s, double& out)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool paren = false, negative = false, sign = false;
    if (i < n && s[i] == u'(') {
        paren = true;
        ++i;
    }
    auto takeSign = [&] {
        if (!sign && i < n && (s[i] == u'-' || s[i] == u'+')) {
            negative = s[i] == u'-';
            sign = true;
            ++i;
        }
    };
    takeSign();
    if (i < n && s[i] == u'$')
        ++i;
    takeSign();
    if (paren && sign)
        return false;

    std::string ascii;
    ascii.reserve(size_t(n));
    qsizetype digits = 0;
    qsizetype groupStart = -1; // digits since the last thousands separator
    while (i < n && (isDigit(s[i]) || s[i] == u',')) {
        if (s[i] == u',') {
            if (digits == 0 || (groupStart >= 0 && groupStart != 3))
                return false;
            groupStart = 0;
        } else {
            ascii.push_back(char(s[i].unicode()));
            ++digits;
            if (groupStart >= 0)
                ++groupStart;
        }
        ++i;
    }
    if (groupStart >= 0 && groupStart != 3)
        return false;
    if (i < n && s[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < n && isDigit(s[i])) {
            ascii.push_back(char(s[i].unicode()));
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ascii.push_back(char(s[i++].unicode()));
        if (i >= n || !isDigit(s[i]))
            return false;
        while (i < n && isDigit(s[i]))
            ascii.push_back(char(s[i++].unicode()));
    }
    while (i < n && s[i] == u' ')
        ++i;
    bool percent = false;
    if (i < n && s[i] == u'%') {
        percent = true;
        ++i;
    }
    if (paren) {
        if (i >= n || s[i] != u')')
            return false;
        negative = true;
        ++i;
    }
    if (i != n)
        return false;
    double v = 0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v))
        return false;
    if (percent)
        v /= 100;
    out = negative ? -v : v;
    return true;
}

// d/m/y, m/d/y (by `order`) or y-m-d, with '/' or '-' between the parts.
bool parseDate(QStringView s, DateOrder order, double& out)
{
    int part[3] = {0, 0, 0};
    int width[3] = {0, 0, 0};
    QChar sep;
    qsizetype i = 0;
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            if (i >= s.size() || (s[i] != u'/' && s[i] != u'-'))
                return false;
            if (p == 1)
                sep = s[i];
            else if (s[i] != sep)
                return false;
            ++i;
        }
        while (i < s.size() && isDigit(s[i]) && width[p] < 5) {
            part[p] = part[p] * 10 + (s[i].unicode() - '0');
            ++width[p];
            ++i;
        }
        if (width[p] == 0 || width[p] > 4)
            return false;
    }
    if (i != s.size())
        return false;
    int y, m, d, yearWidth;
    if (width[0] == 4) {
        y = part[0], m = part[1], d = part[2], yearWidth = 4;
    } else if (order == DateOrder::DayMonthYear) {
        d = part[0], m = part[1], y = part[2], yearWidth = width[2];
    } else {
        m = part[0], d = part[1], y = part[2], yearWidth = width[2];
    }
    if (yearWidth <= 2)
        y += y < 30 ? 2000 : 1900;
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const int days = (y == 1900 && m == 2) ? 29 : QDate(y, m, 1).daysInMonth();
    if (d > days)
        return false;
    out = double(monthStartSerial(y, m) + d - 1);
    return true;
}

} // namespace

bool toDecimal15(double x, Decimal15& out)
{
    if (x == 0 || !std::isfinite(x))
        return false;
    const double a = std::fabs(x);
    int e = int(std::floor(std::log10(a)));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int s = 14 - e;
        double t, residual; // a * 10^s == t + residual exactly (up to the residual's own rounding)
        if (s >= 0 && s <= 22) {
            t = a * kPow10[s];
            residual = std::fma(a, kPow10[s], -t);
        } else if (s < 0 && s >= -22) {
            const double p = kPow10[-s];
            t = a / p;
            residual = -std::fma(t, p, -a) / p;
        } else {
            return decimal15Slow(a, out);
        }
        if (t >= 1e15) {
            ++e;
            continue;
        }
        if (t < 1e14) {
            --e;
            continue;
        }
        const double whole = std::floor(t);
        std::int64_t n = std::int64_t(whole);
        // Half away from zero on the exact value: up when fraction + residual >= 0.5.
        if (residual >= 0.5 - (t - whole))
            ++n;
        if (n >= kIntPow10[15]) {
            n /= 10;
            ++e;
        }
        out.digits = n;
        out.exponent = e - 14;
        return true;
    }
    return decimal15Slow(a, out);
}

double round15(double x)
{
    Decimal15 d;
    if (!toDecimal15(x, d))
        return x;
    const double v = fromDecimal(d.digits, d.exponent);
    return x < 0 ? -v : v;
}

double roundPlaces(double x, int places, RoundMode mode)
{
    Decimal15 d;
    if (!toDecimal15(x, d))
        return x;
    places = std::clamp(places, -400, 400);
    const int drop = -places - d.exponent; // low digits to remove
    double v;
    if (drop <= 0) {
        v = fromDecimal(d.digits, d.exponent);
    } else {
        std::int64_t q = 0;
        bool up;
        if (drop > 15) {
            up = mode == RoundMode::AwayFromZero; // digits < 10^15 <= half of 10^drop
        } else {
            const std::int64_t p = kIntPow10[drop];
            q = d.digits / p;
            const std::int64_t rem = d.digits % p;
            up = mode == RoundMode::HalfAwayFromZero ? rem * 2 >= p
                 : mode == RoundMode::HalfEven       ? (rem * 2 > p || (rem * 2 == p && (q & 1) != 0))
                 : mode == RoundMode::AwayFromZero   ? rem > 0
                                                     : false;
        }
        if (up)
            ++q;
        v = fromDecimal(q, -places);
    }
    return x < 0 ? -v : v;
}

QString numberToText(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("#NUM!");
    if (std::fabs(x) < DBL_MIN)
        return QStringLiteral("0");
    Decimal15 d;
    toDecimal15(x, d);
    int lead = d.exponent + 14; // power of ten of the first digit
    std::int64_t digits = d.digits;
    if (lead > 99 || lead < -98) {
        // A three-digit exponent leaves room for 14 digits only.
        digits = (digits + 5) / 10;
        if (digits >= kIntPow10[14]) {
            digits /= 10;
            ++lead;
        }
    }
    QString s = QString::number(digits);
    while (s.size() > 1 && s.endsWith(u'0'))
        s.chop(1);
    const int sig = int(s.size());
    QString r;
    if (x < 0)
        r += u'-';
    auto scientific = [&] {
        r += s[0];
        if (sig > 1) {
            r += u'.';
            r += QStringView(s).mid(1);
        }
        r += u'E';
        r += lead < 0 ? u'-' : u'+';
        const int ae = std::abs(lead);
        if (ae < 10)
            r += u'0';
        r += QString::number(ae);
        return r;
    };
    if (lead >= 0) {
        const int intDigits = lead + 1;
        if (intDigits > 20)
            return scientific();
        if (sig <= intDigits) {
            r += s;
            r += QString(intDigits - sig, u'0');
        } else {
            r += QStringView(s).left(intDigits);
            r += u'.';
            r += QStringView(s).mid(intDigits);
        }
        return r;
    }
    const int zeros = -lead - 1;
    if (2 + zeros + sig > 20)
        return scientific();
    r += QStringLiteral("0.");
    r += QString(zeros, u'0');
    r += s;
    return r;
}

bool textToNumber(QStringView text, DateOrder order, double& out)
{
    QStringView s = text;
    while (!s.isEmpty() && s.front() == u' ')
        s = s.mid(1);
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    if (s.isEmpty())
        return false;
    return parsePlainNumber(s, out) || parseDate(s, order, out);
}

std::int64_t monthStartSerial(std::int64_t year, std::int64_t month)
{
    const std::int64_t total = year * 12 + (month - 1);
    std::int64_t y = total / 12;
    std::int64_t m = total % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    const std::int64_t serial = QDate(int(y), int(m) + 1, 1).toJulianDay() - julianDay0();
    return serial >= 60 ? serial + 1 : serial;
}

void serialToDate(std::int64_t serial, int& year, int& month, int& day)
{
    if (serial == 0) {
        year = 1900, month = 1, day = 0;
        return;
    }
    if (serial == 60) {
        year = 1900, month = 2, day = 29;
        return;
    }
    const QDate date = QDate::fromJulianDay(julianDay0() + (serial > 60 ? serial - 1 : serial));
    year = date.year(), month = date.month(), day = date.day();
}

} // namespace zorv::formula::detail
