#include "foundation/money/moneytext.h"
#include "foundation/money/money.h"

#include <QStringList>
#include <cmath>

namespace zorv::money {

namespace {

const char* const kOnes[] = {"",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
                             "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
                             "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// 0..999
QString hundreds(int n)
{
    QStringList w;
    if (n >= 100) {
        w << QLatin1String(kOnes[n / 100]) << QStringLiteral("Hundred");
        n %= 100;
    }
    if (n >= 20) {
        w << QLatin1String(kTens[n / 10]);
        n %= 10;
    }
    if (n > 0)
        w << QLatin1String(kOnes[n]);
    return w.join(QLatin1Char(' '));
}

// A whole number: crore, lakh, thousand, hundred.
QString indianWords(qint64 n)
{
    if (n == 0)
        return QStringLiteral("Zero");
    QStringList w;
    const qint64 crore = n / 10000000;
    n %= 10000000;
    if (crore > 0)
        w << indianWords(crore) << QStringLiteral("Crore");
    const int lakh = int(n / 100000);
    n %= 100000;
    if (lakh > 0)
        w << hundreds(lakh) << QStringLiteral("Lakh");
    const int thousand = int(n / 1000);
    n %= 1000;
    if (thousand > 0)
        w << hundreds(thousand) << QStringLiteral("Thousand");
    if (n > 0)
        w << hundreds(int(n));
    return w.join(QLatin1Char(' '));
}

} // namespace

QString indianGroups(const QString& digits)
{
    if (digits.size() <= 3)
        return digits;
    QString head = digits.left(digits.size() - 3);
    QString out = QLatin1Char(',') + digits.right(3);
    while (head.size() > 2) {
        out.prepend(QLatin1Char(',') + head.right(2));
        head.chop(2);
    }
    return head + out;
}

QString indianFormat(double amount, int places)
{
    if (!std::isfinite(amount))
        return {};
    const double r = round(amount, places, Rule::HalfEven);
    QString text = QString::number(std::fabs(r), 'f', places);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString rest = dot < 0 ? QString() : text.mid(dot);
    const bool zero = r == 0;
    return (r < 0 && !zero ? QStringLiteral("-") : QString()) + indianGroups(whole) + rest;
}

QString inWords(double amount)
{
    const double rounded = twoDecimals(amount);
    const bool negative = rounded < 0;
    const qint64 paiseTotal = qint64(std::llround(std::fabs(rounded) * 100));
    const qint64 rupeesPart = paiseTotal / 100;
    const int paise = int(paiseTotal % 100);
    QString text = QStringLiteral("Rupees ") + indianWords(rupeesPart);
    if (paise > 0)
        text += QStringLiteral(" and ") + hundreds(paise) + QStringLiteral(" Paise");
    text += QStringLiteral(" Only");
    return negative ? QStringLiteral("Minus ") + text : text;
}

} // namespace zorv::money
