#include "platform/report/reportformat.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace zorv::report;

TEST(ReportFormat, NumberPatterns)
{
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 999.995, "1,000.00"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", 12.0, "12.00"},
        {"#,##0", 100000, "100,000"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 15000, "15000"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 0.005, "0.01"},
        {"0.00", -0.001, "0.00"},
        {"0.000", 1e-7, "0.000"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"00000", 42, "00042"},
        {"Rs. #,##0.00 only", 1500, "Rs. 1,500.00 only"},
        {"#,##0.00", 123456789012.34, "123,456,789,012.34"},
        {"#,##,##0.00", 1234567, "12,34,567.00"},
        {"#,##,##0.00", 123456789.5, "12,34,56,789.50"},
        {"#,##,##0.00", -100000, "-1,00,000.00"},
        {"#,##,##0.00", 99999.995, "1,00,000.00"},
        {"#,##,##0.00", 999, "999.00"},
        {"#,##,##0", 1000, "1,000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << c.pattern << " " << c.value;
}

TEST(ReportFormat, ValuesByType)
{
    const QString dmy = QStringLiteral("dd/MM/yyyy");
    EXPECT_EQ(formatValue(QDate(2024, 3, 5), {}, dmy), QStringLiteral("05/03/2024"));
    EXPECT_EQ(formatValue(QStringLiteral("2024-03-05"), {}, dmy), QStringLiteral("05/03/2024"));
    EXPECT_EQ(formatValue(QStringLiteral("2024-03-05 00:00:00"), {}, dmy), QStringLiteral("05/03/2024"));
    EXPECT_EQ(formatValue(QDate(2024, 3, 5), QStringLiteral("dd-MMM-yyyy"), dmy), QStringLiteral("05-Mar-2024"));
    EXPECT_EQ(formatValue(QStringLiteral("2024-13-45"), {}, dmy), QStringLiteral("2024-13-45"));
    EXPECT_EQ(formatValue(42, {}, dmy), QStringLiteral("42"));
    EXPECT_EQ(formatValue(qlonglong(1234), QStringLiteral("#,##0.00"), dmy), QStringLiteral("1,234.00"));
    EXPECT_EQ(formatValue(1.5, {}, dmy), QStringLiteral("1.50"));
    // PostgreSQL hands NUMERIC columns over as text.
    EXPECT_EQ(formatValue(QStringLiteral("1234.5"), QStringLiteral("#,##0.00"), dmy), QStringLiteral("1,234.50"));
    EXPECT_EQ(formatValue(QStringLiteral("ABC"), QStringLiteral("#,##0.00"), dmy), QStringLiteral("ABC"));
    EXPECT_EQ(formatValue(QVariant(), {}, dmy), QString());
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::Double)), QStringLiteral("0.00"), dmy), QString());
}

TEST(ReportFormat, ShowsAsZero)
{
    EXPECT_TRUE(showsAsZero(0, {}));
    EXPECT_TRUE(showsAsZero(0.004, QStringLiteral("0.00")));
    EXPECT_FALSE(showsAsZero(0.005, QStringLiteral("0.00")));
    EXPECT_TRUE(showsAsZero(0.4, QStringLiteral("0")));
    EXPECT_TRUE(showsAsZero(QStringLiteral("0.00"), QStringLiteral("#,##0.00")));
    EXPECT_FALSE(showsAsZero(QStringLiteral("12"), QStringLiteral("0")));
    EXPECT_FALSE(showsAsZero(QStringLiteral("text"), {}));
    EXPECT_FALSE(showsAsZero(QVariant(), {}));
}
