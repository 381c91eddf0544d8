#include "tax/savings/savingsentry.h"

#include <gtest/gtest.h>

using namespace zorv::tax::savings;

namespace {

TEST(SavingsAmounts, TypedAmountIsTheNumberItsTextBeginsWith)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1,50,000", true, 150000},       {"150000", true, 150000},         {"12,34,567.50", true, 1234567.5},
        {"150,000", true, 150000},        {"", true, 0},                    {"  ", true, 0},
        {"0.75", true, 0.75},             {"12abc", true, 12},              {"abc", true, 0},
        {"4O", true, 4},                  {"-10000", true, -10000},         {"-1,00,000", true, -100000},
        {"-", true, 0},                   {"--5", true, 0},                 {"1,50,000abc", true, 1},
        {"999999999.99", true, 999999999.99}, {"1000000000", false, 0},     {"99999999999999999999", false, 0},
        {"-1000000000", false, 0},
    };
    for (const Case& c : cases) {
        const Amount a = readAmount(QString::fromLatin1(c.text), QStringLiteral("Rent Paid"));
        EXPECT_EQ(a.ok, c.ok) << c.text;
        EXPECT_DOUBLE_EQ(a.value, c.value) << c.text;
        if (!c.ok) {
            EXPECT_TRUE(a.error.startsWith(QStringLiteral("Rent Paid can't be"))) << c.text << " " << a.error.toStdString();
        }
    }
}

TEST(SavingsPans, FormatOfAPan)
{
    EXPECT_TRUE(isValidPan(QStringLiteral("ABCPE1234F")));
    EXPECT_TRUE(isValidPan(QStringLiteral(" abcpe1234f ")));
    for (const char* bad : {"", "ABCPE1234", "ABCP11234F", "ABCPE12345", "1BCPE1234F", "ABCPE1234FF", "ABC PE1234"})
        EXPECT_FALSE(isValidPan(QString::fromLatin1(bad))) << bad;
}

QList<RentEntry> twelve(double amount, const QString& pan = {})
{
    QList<RentEntry> months;
    for (int i = 0; i < 12; ++i)
        months.append({amount, QStringLiteral("M"), QStringLiteral("Ravi Landlord"), pan});
    return months;
}

TEST(SavingsRent, FourLandlordsAtMost)
{
    QList<RentEntry> months = twelve(5000);
    for (int i = 0; i < 12; ++i)
        months[i].landlordName = QStringLiteral("Landlord %1").arg(std::min(i, 3));
    EXPECT_TRUE(checkRent(months, 100000).isEmpty());   // four names, the last repeated eight times
    // The fifth month's landlord as typed: a name is counted by its text exactly, and a cell of
    // blanks is no landlord. The PAN count is told only when the names pass.
    const struct {
        const char* name;
        const char* pan;
        const char* refusal;   // empty: saved
    } cases[] = {
        {"Landlord 4", "", "Landlord count should not exceed 4.\nCan't Save"},
        {"landlord 3", "", "Landlord count should not exceed 4.\nCan't Save"},
        {"Landlord 3 ", "", "Landlord count should not exceed 4.\nCan't Save"},
        {"   ", "", ""},
        {"Landlord 3", "", ""},
        {"Landlord 4", "FGHPE1234F", "Landlord count should not exceed 4.\nCan't Save"},
        {"Landlord 3", "FGHPE1234F", "PAN count should not exceed 4.\nCan't Save"},
    };
    const char* const pans[] = {"ABCPA1234F", "ABCPB1234F", "ABCPC1234F", "ABCPD1234F"};
    for (int i = 0; i < 4; ++i)
        months[i].landlordPan = QString::fromLatin1(pans[i]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<RentEntry> m = months;
        m[4].landlordName = QString::fromLatin1(c.name);
        m[4].landlordPan = QString::fromLatin1(c.pan);
        const QStringList p = checkRent(m, std::nullopt);
        if (*c.refusal)
            EXPECT_EQ(p, QStringList{QString::fromLatin1(c.refusal)});
        else
            EXPECT_TRUE(p.isEmpty()) << p.join(QLatin1Char('|')).toStdString();
    }
}

TEST(SavingsRent, PanRequiredAboveTheYearlyRentAndWellFormed)
{
    // 12 x 8,000 = 96,000: not above the limit, no PAN needed.
    EXPECT_TRUE(checkRent(twelve(8000), 100000).isEmpty());
    // 12 x 9,000 = 1,08,000: above it.
    const QStringList p = checkRent(twelve(9000), 100000);
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains(QStringLiteral("Landlord PAN No")));
    EXPECT_TRUE(checkRent(twelve(9000, QStringLiteral("ABCPE1234F")), 100000).isEmpty());
    // With no limit in force nothing is required, but a PAN given must be one.
    EXPECT_TRUE(checkRent(twelve(9000), std::nullopt).isEmpty());
    EXPECT_EQ(checkRent(twelve(9000, QStringLiteral("ABC123")), 100000).size(), 1);
}

// The save takes a month's city type as the grid shows it, whatever it holds.
TEST(SavingsRent, AnyCityTypeIsSaved)
{
    for (const char* type : {"X", "", " m", "metro", "n "}) {
        QList<RentEntry> months = twelve(5000);
        months[3].cityType = QString::fromLatin1(type);
        EXPECT_TRUE(checkRent(months, 100000).isEmpty()) << '"' << type << '"';
    }
}

TEST(SavingsLenders, LenderPansMustBePans)
{
    EXPECT_TRUE(checkLenderPans({QStringLiteral("ABCPE1234F"), {}, {}, {}}).isEmpty());
    const QStringList p = checkLenderPans({{}, QStringLiteral("XYZ"), {}, {}});
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains(QStringLiteral("Lender PAN No 2")));
}

} // namespace
