#include "foundation/statutory/ptaxslabs.h"
#include "foundation/statutory/statutorytables.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

using statutory::PtaxSlab;

// Slabs of one location as a table of wages and the slab each belongs to (-1: none).
TEST(PtaxSlabRule, SlabEdges)
{
    const std::vector<PtaxSlab> slabs{
        {10001, 99999999, 200},  // stored out of order on purpose
        {0, 7500, 0},
        {7501, 10000, 175},
    };
    const struct {
        double wage;
        int slab;
    } cases[] = {
        {0, 1},          // a slab may start at 0
        {0.5, 1},
        {7500, 1},       // the upper bound belongs to its slab
        {7500.5, 2},     // between two slabs: the next one
        {7500.99, 2},
        {7501, 2},
        {10000, 2},
        {10000.01, 0},
        {99999999, 0},
        {100000000, -1}, // above the last slab
        {-1, -1},        // below the first
    };
    for (const auto& c : cases) {
        const auto s = statutory::ptaxSlabOf(slabs, c.wage);
        EXPECT_EQ(s ? int(*s) : -1, c.slab) << "wage " << c.wage;
    }
}

TEST(PtaxSlabRule, SharedBoundGoesToTheLowerSlabAndAFirstSlabAboveZeroLeavesSmallWagesOut)
{
    const std::vector<PtaxSlab> shared{{7500, 10000, 175}, {0, 7500, 0}};
    EXPECT_EQ(statutory::ptaxSlabOf(shared, 7500), std::optional<size_t>(1));
    EXPECT_EQ(statutory::ptaxSlabOf(shared, 7500.01), std::optional<size_t>(0));
    const std::vector<PtaxSlab> fromOne{{1, 7500, 0}, {7501, 10000, 175}};
    EXPECT_FALSE(statutory::ptaxSlabOf(fromOne, 0.5));
    EXPECT_EQ(statutory::ptaxSlabOf(fromOne, 1), std::optional<size_t>(0));
    EXPECT_FALSE(statutory::ptaxSlabOf({}, 100));
}

TEST(PtaxSlabRule, TaxByGenderAndTheMonthsExtras)
{
    PtaxSlab own{10001, 99999999, 200, 150, true, 100, 200, 12, 150};
    PtaxSlab plain{10001, 99999999, 200, 0, false};
    const statutory::PtaxExtras location{50, 200, 30, 200};
    const struct {
        const PtaxSlab* slab;
        const char* gender;
        int month;
        double tax;
    } cases[] = {
        {&own, "M", 6, 200},
        {&own, " m ", 6, 200},
        {&own, "F", 6, 150},
        {&own, "", 6, 150},
        {&own, "M", 2, 300},     // the slab's own February extra, not the location's
        {&own, "F", 2, 150},     // 150 is not the February "on" amount
        {&own, "F", 3, 162},     // March extra on 150
        {&own, "M", 3, 200},
        {&plain, "M", 2, 250},   // no extras of its own: the location's
        {&plain, "M", 3, 230},
        {&plain, "M", 1, 200},
        {&plain, "M", 0, 200},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(statutory::ptaxOfSlab(*c.slab, QLatin1String(c.gender), c.month, location), c.tax)
            << c.gender << " month " << c.month;
}

// The published tables shipped with the program, read as the code reads them.
TEST(PtaxPublished, ShippedTablesByDate)
{
    const statutory::Loaded pt = statutory::load(QStringLiteral("ptax"));
    ASSERT_TRUE(pt.message.isEmpty()) << pt.message.toStdString();
    const auto find = [](const auto& list, const char* state) {
        for (const auto& p : list)
            if (p.state == QLatin1String(state))
                return &p;
        return static_cast<decltype(&list.front())>(nullptr);
    };
    const auto now = statutory::ptaxSlabsOn(pt.table, QDate(2025, 6, 1));
    const auto mh = find(now, "MAHARASHTRA");
    ASSERT_TRUE(mh);
    const auto taxOf = [](const statutory::PublishedPtax& p, double wage, const char* gender, int month) {
        const auto i = statutory::ptaxSlabOf(p.slabs, wage);
        return i ? statutory::ptaxOfSlab(p.slabs[*i], QLatin1String(gender), month) : -1.0;
    };
    EXPECT_EQ(taxOf(*mh, 7500, "M", 6), 0);
    EXPECT_EQ(taxOf(*mh, 7500.5, "M", 6), 175);
    EXPECT_EQ(taxOf(*mh, 9000, "F", 6), 0);
    EXPECT_EQ(taxOf(*mh, 20000, "F", 2), 0);     // women nil up to 25,000 from April 2023
    EXPECT_EQ(taxOf(*mh, 30000, "F", 2), 300);
    EXPECT_EQ(taxOf(*mh, 12000, "M", 2), 300);
    EXPECT_EQ(taxOf(*mh, 12000, "M", 3), 200);
    const auto before = statutory::ptaxSlabsOn(pt.table, QDate(2023, 3, 1));
    ASSERT_TRUE(find(before, "MAHARASHTRA"));
    EXPECT_EQ(taxOf(*find(before, "MAHARASHTRA"), 20000, "F", 6), 200);

    // Karnataka: 300 in February only from April 2025.
    EXPECT_EQ(taxOf(*find(statutory::ptaxSlabsOn(pt.table, QDate(2025, 2, 1)), "KARNATAKA"), 30000, "M", 2), 200);
    EXPECT_EQ(taxOf(*find(statutory::ptaxSlabsOn(pt.table, QDate(2026, 2, 1)), "KARNATAKA"), 30000, "M", 2), 300);
    EXPECT_EQ(taxOf(*find(now, "KARNATAKA"), 24999.995, "M", 6), 200);
    EXPECT_EQ(taxOf(*find(now, "KARNATAKA"), 24999.5, "M", 6), 0);
    EXPECT_EQ(taxOf(*find(now, "WEST BENGAL"), 40000.5, "M", 6), 200);
    EXPECT_EQ(taxOf(*find(now, "TELANGANA"), 15000.5, "F", 6), 150);
    // Gujarat: nil up to 12,000 a month from April 2022, 200 above.
    EXPECT_EQ(taxOf(*find(now, "GUJARAT"), 12000, "M", 6), 0);
    EXPECT_EQ(taxOf(*find(now, "GUJARAT"), 12000.5, "F", 2), 200);
    EXPECT_FALSE(find(statutory::ptaxSlabsOn(pt.table, QDate(2022, 3, 1)), "GUJARAT"));
    // No Karnataka table before April 2023.
    EXPECT_FALSE(find(statutory::ptaxSlabsOn(pt.table, QDate(2022, 6, 1)), "KARNATAKA"));

    const statutory::Loaded lwf = statutory::load(QStringLiteral("lwf"));
    ASSERT_TRUE(lwf.message.isEmpty()) << lwf.message.toStdString();
    const auto ka2024 = statutory::welfareOn(lwf.table, QDate(2024, 6, 1));
    ASSERT_TRUE(find(ka2024, "KARNATAKA"));
    EXPECT_EQ(find(ka2024, "KARNATAKA")->fund.amount1, 20);
    // The Karnataka amendment of 2024 is in force from 10 January 2025: the deduction of December
    // 2024 is still 20, that of December 2025 50.
    EXPECT_EQ(find(statutory::welfareOn(lwf.table, QDate(2024, 12, 1)), "KARNATAKA")->fund.amount1, 20);
    const auto funds = statutory::welfareOn(lwf.table, QDate(2025, 12, 1));
    const auto ka = find(funds, "KARNATAKA");
    ASSERT_TRUE(ka);
    EXPECT_EQ(ka->fund.type, QStringLiteral("YEARLY"));
    EXPECT_EQ(ka->fund.month1, QStringLiteral("December"));
    EXPECT_EQ(ka->fund.amount1, 50);
    EXPECT_EQ(ka->fund.emplAmount1, 100);
    const auto mhf = find(funds, "MAHARASHTRA");
    ASSERT_TRUE(mhf);
    EXPECT_EQ(mhf->fund.month2, QStringLiteral("December"));
    EXPECT_EQ(mhf->fund.emplAmount2, 75);
    // Haryana's table names no settings, only that the employer pays twice the employee's deduction.
    const auto hr = find(funds, "HARYANA");
    ASSERT_TRUE(hr);
    EXPECT_TRUE(hr->fund.type.isEmpty());
    EXPECT_EQ(hr->employerTimesEmployee, 2);
    const struct {
        const char* state;
        QDate month;
        double employee, location, employer;
    } shares[] = {
        {"HARYANA", QDate(2024, 6, 1), 12, 36, 24},
        {" haryana ", QDate(2025, 6, 1), 33.5, 0, 67},
        {"HARYANA", QDate(2019, 2, 1), 12, 36, 36},      // before the 2019 amendment: the location's
        {"MAHARASHTRA", QDate(2024, 6, 1), 25, 75, 75},
        {"KERALA", QDate(2024, 6, 1), 10, 20, 20},
        {"", QDate(2024, 6, 1), 10, 20, 20},
    };
    for (const auto& c : shares)
        EXPECT_EQ(statutory::employerWelfareShare(lwf.table, QLatin1String(c.state), c.month, c.employee, c.location), c.employer)
            << c.state << " " << c.month.toString(Qt::ISODate).toStdString();
}

// The shares a fund's settings levy in each month, and the employer's share worked from them.
TEST(WelfareShares, TheMonthsOfTheFundAndTheEmployersShare)
{
    using statutory::WelfareFund;
    const WelfareFund maharashtra{QStringLiteral("HALF YEARLY"), QStringLiteral("June"), QStringLiteral("December"), 25, 25, 75, 75};
    const WelfareFund typedLoosely{QStringLiteral(" half yearly "), QStringLiteral("JUNE "), QStringLiteral(" december"), 12, 25, 36, 75};
    const WelfareFund yearly{QStringLiteral("YEARLY"), QStringLiteral("December"), QString(), 50, 0, 100, 0};
    const WelfareFund monthly{QStringLiteral("MONTHLY"), QString(), QString(), 31, 0, 62, 0};
    const WelfareFund none{QStringLiteral("NA"), QStringLiteral("June"), QStringLiteral("December"), 25, 25, 75, 75};
    const struct {
        const WelfareFund* fund;
        int month;
        bool due;
        double employee, employer;
    } cases[] = {
        {&maharashtra, 6, true, 25, 75},  {&maharashtra, 12, true, 25, 75}, {&maharashtra, 7, false, 0, 0},
        {&maharashtra, 1, false, 0, 0},   {&typedLoosely, 6, true, 12, 36}, {&typedLoosely, 12, true, 25, 75},
        {&yearly, 12, true, 50, 100},     {&yearly, 6, false, 0, 0},        {&monthly, 3, true, 31, 62},
        {&none, 6, false, 0, 0},          {&maharashtra, 0, false, 0, 0},   {&maharashtra, 13, false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto shares = statutory::welfareSharesIn(*c.fund, c.month);
        ASSERT_EQ(shares.has_value(), c.due) << c.fund->type.toStdString() << " month " << c.month;
        if (shares) {
            EXPECT_EQ(shares->employee, c.employee) << c.fund->type.toStdString() << " month " << c.month;
            EXPECT_EQ(shares->employer, c.employer) << c.fund->type.toStdString() << " month " << c.month;
        }
    }
    // The employer's share from the settings: the location's share of the month the fund falls due
    // in, its first share for a line of another month; Haryana's employer pays twice what the
    // employee paid (24 x 2).
    const statutory::Loaded lwf = statutory::load(QStringLiteral("lwf"));
    const auto employer = [&](const char* state, const QDate& month, const WelfareFund& fund, double employee) {
        return statutory::employerWelfareShare(lwf.table, QLatin1String(state), month, fund, employee);
    };
    EXPECT_EQ(employer("MAHARASHTRA", QDate(2026, 6, 1), maharashtra, 25), 75);
    EXPECT_EQ(employer("MAHARASHTRA", QDate(2026, 12, 1), typedLoosely, 25), 75);
    EXPECT_EQ(employer("MAHARASHTRA", QDate(2026, 6, 1), typedLoosely, 12), 36);
    EXPECT_EQ(employer("MAHARASHTRA", QDate(2026, 7, 1), typedLoosely, 12), 36);
    EXPECT_EQ(employer("Haryana", QDate(2026, 6, 1), monthly, 24), 48);
}

} // namespace
} // namespace zorv::test
