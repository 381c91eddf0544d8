#include "foundation/context/typednumber.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>

using zorv::payroll::typedNumber;

namespace {

// Each text as a box or a workbook cell holds it: the figure read, or the words that refuse it.
TEST(TypedNumber, ReadsTheFigureATextHoldsWithinTheAmountLimit)
{
    const QString nines308(308, QLatin1Char('9'));
    const QString nines400(400, QLatin1Char('9'));
    struct Case {
        QString text;
        double number;
        const char* error;   // nullptr: accepted
    } cases[] = {
        {"1,50,000", 150000, nullptr},
        {"150,000", 150000, nullptr},
        {"12,34,567.50", 1234567.5, nullptr},
        {"-1,500", -1500, nullptr},
        {"+1,500", 1500, nullptr},
        {"-5", -5, nullptr},
        {"--5", 0, nullptr},
        {"+-5", 0, nullptr},
        {"-+5", 0, nullptr},
        {"12abc", 12, nullptr},
        {"12.5 km", 12.5, nullptr},
        {"1,5", 1, nullptr},
        {"1.2.3", 1.2, nullptr},
        {" 7.5 ", 7.5, nullptr},
        {".5", 0.5, nullptr},
        {"5.", 5, nullptr},
        {"abc", 0, nullptr},
        {"", 0, nullptr},
        {"nan", 0, nullptr},
        {"inf", 0, nullptr},
        {"-inf", 0, nullptr},
        {"1e5", 1, nullptr},
        {"999999999.99", 999999999.99, nullptr},
        {"99,99,99,999.99", 999999999.99, nullptr},
        {"-999999999.99", -999999999.99, nullptr},
        {"1000000000", 0, "Basic can't be above 999999999.99..."},
        {"1,00,00,00,000", 0, "Basic can't be above 999999999.99..."},
        {"99999999999999999999", 0, "Basic can't be above 999999999.99..."},
        {"99999999999999999999 rupees", 0, "Basic can't be above 999999999.99..."},
        {nines308, 0, "Basic can't be above 999999999.99..."},
        {nines400, 0, "Basic can't be above 999999999.99..."},
        {"-" + nines400, 0, "Basic can't be below -999999999.99..."},
        {"-99999999999999999999", 0, "Basic can't be below -999999999.99..."},
    };
    for (const Case& c : cases) {
        const auto r = typedNumber(c.text, QStringLiteral("Basic"));
        EXPECT_EQ(r.ok, c.error == nullptr) << c.text.left(30).toStdString();
        EXPECT_DOUBLE_EQ(r.number, c.number) << c.text.left(30).toStdString();
        EXPECT_FALSE(std::signbit(r.number) && r.number == 0) << c.text.left(30).toStdString();
        EXPECT_EQ(r.error, c.error ? QString::fromLatin1(c.error) : QString()) << c.text.left(30).toStdString();
        // The reading without a caption gives the same figure: finite, 0 where refused.
        const double plain = typedNumber(c.text);
        EXPECT_TRUE(std::isfinite(plain)) << c.text.left(30).toStdString();
        EXPECT_DOUBLE_EQ(plain, c.number) << c.text.left(30).toStdString();
    }
}

} // namespace
