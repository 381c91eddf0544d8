#include "foundation/statutory/ptaxslabs.h"
#include "foundation/statutory/statutorytables.h"

#include <cmath>
#include <string>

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

// A gap wider than a rupee is a fault of the table: a wage in it is in no slab (the run tells it).
TEST(PtaxSlabRule, AWageInAGapWiderThanARupeeIsInNoSlab)
{
    const std::vector<PtaxSlab> slabs{{0, 5000, 0}, {10001, 99999999, 200}, {5001, 7500, 175}};
    const struct {
        double wage;
        int slab;
    } cases[] = {
        {5000.5, 2},     // a gap of one rupee: the next slab
        {7500, 2},
        {7500.5, -1},    // in the gap of 7,500 to 10,001
        {9000, -1},
        {10000.5, -1},
        {10001, 1},
    };
    for (const auto& c : cases) {
        const auto s = statutory::ptaxSlabOf(slabs, c.wage);
        EXPECT_EQ(s ? int(*s) : -1, c.slab) << "wage " << c.wage;
    }
}

// Where ranges overlap beyond a shared bound, the slab with the higher From decides.
TEST(PtaxSlabRule, OverlappingSlabsGoToTheHigherFrom)
{
    const std::vector<PtaxSlab> slabs{{5000, 20000, 175}, {0, 10000, 0}, {15000, 99999999, 200}};
    const struct {
        double wage;
        int slab;
    } cases[] = {
        {4999, 1},   // only the first
        {5000, 0},   // the second starts here; the first goes on to 10,000
        {7000, 0},
        {10000, 0},
        {14999, 0},
        {15000, 2},
        {20000, 2},
        {20000.5, 2},
    };
    for (const auto& c : cases) {
        const auto s = statutory::ptaxSlabOf(slabs, c.wage);
        EXPECT_EQ(s ? int(*s) : -1, c.slab) << "wage " << c.wage;
    }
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
    // Haryana levies 0.2 per cent of the month's wages up to the year's limit, the employer twice
    // the employee's deduction: a monthly fund of the limit (34 in 2025) and twice it.
    const auto hr = find(funds, "HARYANA");
    ASSERT_TRUE(hr);
    EXPECT_EQ(hr->fund.type, QStringLiteral("MONTHLY"));
    EXPECT_EQ(hr->fund.amount1, 34);
    EXPECT_EQ(hr->fund.emplAmount1, 68);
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

// West Bengal's shipped tables, each month's tax read off the schedule of its date: nil below
// 7,001 from April 2013, 8,500 from April 2014, 10,000 from April 2016 and 20,000 from
// October 2026, when 100 / 140 / 170 / 208 replace 110 / 130 / 150 / 200; no February extra.
TEST(PtaxPublished, WestBengalByDate)
{
    const statutory::Loaded pt = statutory::load(QStringLiteral("ptax"));
    ASSERT_TRUE(pt.message.isEmpty()) << pt.message.toStdString();
    const struct {
        QDate month;
        double wage, tax;
    } cases[] = {
        {{2013, 6, 1}, 7000, 0},     {{2013, 6, 1}, 7500, 50},     {{2013, 6, 1}, 8500, 90},     {{2013, 6, 1}, 9500, 110},
        // 2013's slabs read "7,001 or more, but less than 8,001": a wage between the rupees
        // belongs to the lower slab; the later tables' wording gives it to the next.
        {{2013, 6, 1}, 7000.5, 0},   {{2013, 6, 1}, 8000.5, 50},   {{2013, 6, 1}, 8001, 90},     {{2013, 6, 1}, 40000.5, 150},
        {{2013, 6, 1}, 40001, 200},  {{2014, 6, 1}, 8500.5, 90},   {{2016, 4, 1}, 15000.5, 130},
        {{2014, 6, 1}, 8500, 0},     {{2014, 6, 1}, 9000, 90},     {{2016, 3, 1}, 9000, 90},     {{2016, 4, 1}, 9000, 0},
        {{2016, 4, 1}, 10000.5, 110},
        {{2026, 9, 1}, 15000, 110},  {{2026, 9, 1}, 25000, 130},   {{2026, 9, 1}, 45000, 200},   {{2026, 9, 1}, 120000, 200},
        {{2026, 10, 1}, 15000, 0},   {{2026, 10, 1}, 20000, 0},    {{2026, 10, 1}, 25000, 100},  {{2026, 10, 1}, 45000, 140},
        {{2026, 10, 1}, 60000, 170}, {{2026, 10, 1}, 100000, 170}, {{2026, 10, 1}, 120000, 208}, {{2027, 2, 1}, 120000, 208},
    };
    for (const auto& c : cases) {
        double tax = -1;
        for (const statutory::PublishedPtax& p : statutory::ptaxSlabsOn(pt.table, c.month))
            if (p.state == QLatin1String("WEST BENGAL"))
                if (const auto i = statutory::ptaxSlabOf(p.slabs, c.wage))
                    tax = statutory::ptaxOfSlab(p.slabs[*i], QStringLiteral("M"), c.month.month());
        EXPECT_EQ(tax, c.tax) << c.month.toString(Qt::ISODate).toStdString() << " wage " << c.wage;
    }
}

// Two lists of slabs are the same where they tax every wage alike in every month.
TEST(PtaxLocationSlabs, SameSlabs)
{
    const std::vector<PtaxSlab> table{{0, 10000, 0}, {10001, 99999999, 200, 0, false, 100, 200}};
    const std::vector<PtaxSlab> shuffled{table[1], table[0]};
    std::vector<PtaxSlab> secondTaxUnused = table;
    secondTaxUnused[1].amount2 = 150;           // no gender rule: the second tax is never charged
    std::vector<PtaxSlab> byGender = secondTaxUnused;
    byGender[1].byGender = true;
    std::vector<PtaxSlab> noFebruary = table;
    noFebruary[1].febExtra = 0;
    std::vector<PtaxSlab> paise = table;
    paise[1].amount = 200.001;                  // the same to two decimals
    std::vector<PtaxSlab> wider = table;
    wider[0].to = 10500;
    EXPECT_TRUE(statutory::sameSlabs(table, shuffled));
    EXPECT_TRUE(statutory::sameSlabs(table, secondTaxUnused));
    EXPECT_TRUE(statutory::sameSlabs(table, paise));
    EXPECT_FALSE(statutory::sameSlabs(table, byGender));
    EXPECT_FALSE(statutory::sameSlabs(table, noFebruary));
    EXPECT_FALSE(statutory::sameSlabs(table, wider));
    EXPECT_FALSE(statutory::sameSlabs(table, {table[0]}));
    EXPECT_TRUE(statutory::sameSlabs({}, {}));
}

// A location's slabs in a month: a copy of any published table of its state follows the table in
// force in the month, others stand as they are. The tax of a wage of 45,000 tells which table
// was applied (West Bengal: 200 to September 2026, 140 from October 2026).
TEST(PtaxLocationSlabs, ACopyOfAPublishedTableFollowsTheLaw)
{
    const statutory::Loaded pt = statutory::load(QStringLiteral("ptax"));
    ASSERT_TRUE(pt.message.isEmpty()) << pt.message.toStdString();
    const auto published = [&](const char* state, const QDate& on) {
        for (const statutory::PublishedPtax& p : statutory::ptaxSlabsOn(pt.table, on))
            if (p.state == QLatin1String(state))
                return p.slabs;
        return std::vector<PtaxSlab>();
    };
    const std::vector<PtaxSlab> of2016 = published("WEST BENGAL", QDate(2026, 9, 1));
    const std::vector<PtaxSlab> of2013 = published("WEST BENGAL", QDate(2013, 6, 1));
    const std::vector<PtaxSlab> of2026 = published("WEST BENGAL", QDate(2026, 10, 1));
    // 2013's table as a master types it: "less than 8,001" as 8,000.
    std::vector<PtaxSlab> of2013Typed = of2013;
    for (PtaxSlab& slab : of2013Typed)
        slab.to = std::floor(slab.to);
    ASSERT_NE(of2013Typed[1].to, of2013[1].to);
    std::vector<PtaxSlab> typed = of2016;
    typed.back().amount = 210;                  // a clerk's own top slab
    const std::vector<PtaxSlab> flat{{0, 99999999, 150}};
    using statutory::SlabOrigin;
    const struct {
        const char* name;
        const char* state;
        const std::vector<PtaxSlab>* stored;
        QDate month;
        SlabOrigin origin;
        double taxOf45000;
        QDate lawFrom;
        QDate heldFrom;   // the table the location holds, where it is a published one
    } cases[] = {
        {"saved in September, run in September", "WEST BENGAL", &of2016, {2026, 9, 1}, SlabOrigin::Published, 200, {2016, 4, 1}, {2016, 4, 1}},
        {"saved in September, run in October", "WEST BENGAL", &of2016, {2026, 10, 1}, SlabOrigin::Published, 140, {2026, 10, 1}, {2016, 4, 1}},
        {"saved in 2013, run in October 2026", "WEST BENGAL", &of2013, {2026, 10, 1}, SlabOrigin::Published, 140, {2026, 10, 1}, {2013, 4, 1}},
        {"2013's typed in rupees, run in 2013", "WEST BENGAL", &of2013Typed, {2013, 6, 1}, SlabOrigin::Published, 200, {2013, 4, 1}, {2013, 4, 1}},
        {"2013's typed in rupees, run in October 2026", "WEST BENGAL", &of2013Typed, {2026, 10, 1}, SlabOrigin::Published, 140, {2026, 10, 1}, {2013, 4, 1}},
        {"saved in October, run in September", "WEST BENGAL", &of2026, {2026, 9, 1}, SlabOrigin::Published, 200, {2016, 4, 1}, {2026, 10, 1}},
        {"saved in October, run in December", "WEST BENGAL", &of2026, {2026, 12, 1}, SlabOrigin::Published, 140, {2026, 10, 1}, {2026, 10, 1}},
        {"the state's name typed loosely", " west bengal ", &of2016, {2026, 11, 1}, SlabOrigin::Published, 140, {2026, 10, 1}, {2016, 4, 1}},
        {"typed slabs stand", "WEST BENGAL", &typed, {2026, 10, 1}, SlabOrigin::Own, 210, {2026, 10, 1}, {}},
        {"typed slabs stand before the change too", "WEST BENGAL", &flat, {2026, 9, 1}, SlabOrigin::Own, 150, {2016, 4, 1}, {}},
        {"a state without a table", "TAMIL NADU", &of2016, {2026, 10, 1}, SlabOrigin::Unpublished, 200, {}, {}},
        {"no state", "", &of2016, {2026, 10, 1}, SlabOrigin::Unpublished, 200, {}, {}},
        {"before the state's first table", "WEST BENGAL", &of2016, {2012, 6, 1}, SlabOrigin::Unpublished, 200, {}, {}},
        {"another state's table", "MAHARASHTRA", &of2016, {2026, 10, 1}, SlabOrigin::Own, 200, {2023, 4, 1}, {}},
    };
    for (const auto& c : cases) {
        const statutory::SlabsInForce in = statutory::slabsInForce(pt.table, QLatin1String(c.state), *c.stored, c.month);
        EXPECT_EQ(in.origin, c.origin) << c.name;
        EXPECT_EQ(in.lawFrom, c.lawFrom) << c.name;
        EXPECT_EQ(in.heldFrom, c.heldFrom) << c.name;
        // The run names the table it charged exactly where it is not the one held.
        EXPECT_EQ(in.replaced(), c.origin == SlabOrigin::Published && c.heldFrom != c.lawFrom) << c.name;
        const auto i = statutory::ptaxSlabOf(in.slabs, 45000);
        ASSERT_TRUE(i) << c.name;
        EXPECT_EQ(statutory::ptaxOfSlab(in.slabs[*i], QStringLiteral("M"), c.month.month()), c.taxOf45000) << c.name;
    }
    // A location without slabs has none, whatever its state's law.
    const statutory::SlabsInForce none = statutory::slabsInForce(pt.table, QStringLiteral("WEST BENGAL"), {}, QDate(2026, 10, 1));
    EXPECT_TRUE(none.slabs.empty());
    EXPECT_EQ(none.origin, SlabOrigin::Unpublished);
}

// Haryana's welfare fund: 0.2 per cent of the month's gross up to a limit set each January (25
// from 31 March 2019, 31, 34 from 2025, 35 from 2026); a location's lower limit yields to the
// law's, a higher one stands. Shares worked by hand: 0.2% of 12,000 = 24; of 16,000 = 32; of
// 17,250 = 34.5 -> 35 (half up); of 25,000 = 50.
TEST(WelfarePercent, HaryanasLimitByDateAndTheLocationsOwn)
{
    const statutory::Loaded lwf = statutory::load(QStringLiteral("lwf"));
    ASSERT_TRUE(lwf.message.isEmpty()) << lwf.message.toStdString();
    const struct {
        const char* state;
        QDate month;
        double locationLimit, gross;
        bool levied;
        double lawLimit, share;
    } cases[] = {
        {"HARYANA", {2026, 1, 1}, 31, 12000, true, 35, 24},
        {"HARYANA", {2026, 1, 1}, 31, 16000, true, 35, 32},
        {"HARYANA", {2026, 1, 1}, 31, 17250, true, 35, 35},
        {"HARYANA", {2026, 1, 1}, 31, 25000, true, 35, 35},
        {"HARYANA", {2025, 12, 1}, 31, 25000, true, 34, 34},
        {"HARYANA", {2024, 12, 1}, 31, 25000, true, 31, 31},
        {"HARYANA", {2023, 1, 1}, 25, 25000, true, 31, 31},     // 31 from January 2023
        {"HARYANA", {2022, 12, 1}, 25, 25000, true, 25, 25},    // 25 through 2022
        {"HARYANA", {2019, 6, 1}, 31, 25000, true, 25, 31},     // a higher limit of the location's stands
        {"haryana ", {2026, 1, 1}, 40, 25000, true, 35, 40},
        {"HARYANA", {2026, 1, 1}, 0, 25000, true, 35, 35},
        {"HARYANA", {2019, 3, 1}, 31, 25000, false, 0, 0},      // before the 2019 amendment: no per cent
        {"MAHARASHTRA", {2026, 6, 1}, 25, 25000, false, 0, 0},
        {"", {2026, 1, 1}, 31, 25000, false, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string at = std::string(c.state) + " " + c.month.toString(Qt::ISODate).toStdString() + " gross " + std::to_string(c.gross);
        const auto p = statutory::percentWelfareOn(lwf.table, QLatin1String(c.state), c.month, c.locationLimit);
        ASSERT_EQ(p.has_value(), c.levied) << at;
        if (!p)
            continue;
        EXPECT_EQ(p->percent, 0.2) << at;
        EXPECT_EQ(p->lawLimit, c.lawLimit) << at;
        EXPECT_EQ(p->shareOf(c.gross), c.share) << at;
    }
    EXPECT_EQ(statutory::percentWelfareOn(lwf.table, QStringLiteral("HARYANA"), QDate(2026, 3, 1), 31)->lawFrom, QDate(2026, 1, 1));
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

// The funds shipped for the states whose professional tax the program holds, by date: West
// Bengal 3 and 15 each half-year, the employer's share 30 from 1 January 2024; Gujarat 3 and 6
// each half-year, 6 and 12 from the December 2016 half-year; Andhra Pradesh 30 and 70 a year from the calendar year 2024, earlier years
// levied in December but not held; Telangana 2 and 5 a year.
TEST(WelfarePublished, TheFundsOfThePtaxStatesByDate)
{
    const statutory::Loaded lwf = statutory::load(QStringLiteral("lwf"));
    ASSERT_TRUE(lwf.message.isEmpty()) << lwf.message.toStdString();
    const struct {
        const char* state;
        QDate on;
        bool found, held;
        const char* type;
        const char* month1;
        const char* month2;
        double employee1, employer1, employee2, employer2;
    } cases[] = {
        {"WEST BENGAL", {2023, 12, 1}, true, true, "HALF YEARLY", "June", "December", 3, 15, 3, 15},
        {"WEST BENGAL", {2024, 1, 1}, true, true, "HALF YEARLY", "June", "December", 3, 30, 3, 30},
        {"west bengal ", {2026, 12, 1}, true, true, "HALF YEARLY", "June", "December", 3, 30, 3, 30},
        {"WEST BENGAL", {2013, 3, 1}, false, false, "", "", "", 0, 0, 0, 0},
        {"GUJARAT", {2026, 12, 1}, true, true, "HALF YEARLY", "June", "December", 6, 12, 6, 12},
        {"GUJARAT", {2016, 12, 1}, true, true, "HALF YEARLY", "June", "December", 6, 12, 6, 12},
        {"GUJARAT", {2016, 11, 30}, true, true, "HALF YEARLY", "June", "December", 3, 6, 3, 6},
        {"ANDHRA PRADESH", {2023, 12, 1}, true, false, "YEARLY", "December", "", 0, 0, 0, 0},
        {"ANDHRA PRADESH", {2024, 12, 1}, true, true, "YEARLY", "December", "", 30, 70, 0, 0},
        {"TELANGANA", {2026, 12, 1}, true, true, "YEARLY", "December", "", 2, 5, 0, 0},
        {"TELANGANA", {2014, 6, 1}, false, false, "", "", "", 0, 0, 0, 0},
        // A per cent of the gross up to the year's limit: a monthly fund of the limit and twice it.
        {"HARYANA", {2026, 1, 1}, true, true, "MONTHLY", "", "", 35, 70, 0, 0},
        {"haryana", {2025, 12, 31}, true, true, "MONTHLY", "", "", 34, 68, 0, 0},
        {"HARYANA", {2022, 12, 1}, true, true, "MONTHLY", "", "", 25, 50, 0, 0},
        {"HARYANA", {2019, 3, 30}, false, false, "", "", "", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string at = std::string(c.state) + " " + c.on.toString(Qt::ISODate).toStdString();
        const auto w = statutory::welfareOfStateOn(lwf.table, QLatin1String(c.state), c.on);
        ASSERT_EQ(w.has_value(), c.found) << at;
        if (!w)
            continue;
        EXPECT_EQ(w->held, c.held) << at;
        EXPECT_EQ(w->fund.type, QLatin1String(c.type)) << at;
        EXPECT_EQ(w->fund.month1, QLatin1String(c.month1)) << at;
        EXPECT_EQ(w->fund.month2, QLatin1String(c.month2)) << at;
        EXPECT_EQ(w->fund.amount1, c.employee1) << at;
        EXPECT_EQ(w->fund.emplAmount1, c.employer1) << at;
        EXPECT_EQ(w->fund.amount2, c.employee2) << at;
        EXPECT_EQ(w->fund.emplAmount2, c.employer2) << at;
    }
}

// A location's fund copied from one of its state's published funds follows the law: the fund in
// force on the date takes its place, months and shares. Any other fund stands.
TEST(WelfareLaw, AFundCopiedFromThePublishedOneFollowsTheLaw)
{
    const statutory::Loaded lwf = statutory::load(QStringLiteral("lwf"));
    ASSERT_TRUE(lwf.message.isEmpty()) << lwf.message.toStdString();
    using statutory::WelfareFund;
    const WelfareFund wb2013{QStringLiteral("HALF YEARLY"), QStringLiteral("June"), QStringLiteral("December"), 3, 3, 15, 15};
    const WelfareFund wb2024{QStringLiteral("HALF YEARLY"), QStringLiteral("June"), QStringLiteral("December"), 3, 3, 30, 30};
    const WelfareFund wbLoosely{QStringLiteral(" half yearly"), QStringLiteral("JUNE"), QStringLiteral("december "), 3, 3, 15, 15};
    const WelfareFund wbOwn{QStringLiteral("HALF YEARLY"), QStringLiteral("June"), QStringLiteral("December"), 3, 3, 20, 20};
    const WelfareFund wbNone{QStringLiteral("NA"), QStringLiteral("June"), QStringLiteral("December"), 3, 3, 15, 15};
    const WelfareFund blank{};
    const WelfareFund ka2017{QStringLiteral("YEARLY"), QStringLiteral("December"), QString(), 20, 0, 40, 0};
    const WelfareFund ap2024{QStringLiteral("YEARLY"), QStringLiteral("December"), QString(), 30, 0, 70, 0};
    const WelfareFund gj2004{QStringLiteral("HALF YEARLY"), QStringLiteral("June"), QStringLiteral("December"), 3, 3, 6, 6};
    const WelfareFund gj2016{QStringLiteral("HALF YEARLY"), QStringLiteral("June"), QStringLiteral("December"), 6, 6, 12, 12};
    const WelfareFund hr2026{QStringLiteral("MONTHLY"), QString(), QString(), 35, 0, 70, 0};
    const WelfareFund hr2023{QStringLiteral("Monthly "), QString(), QString(), 31, 0, 62, 0};
    const WelfareFund hrOwn{QStringLiteral("MONTHLY"), QString(), QString(), 40, 0, 80, 0};
    const struct {
        const char* name;
        const char* state;
        const WelfareFund* held;
        QDate on;
        bool published, replaced;
        double employee, employer;   // the shares due in the month of `on`, 0 when none
        QDate heldFrom;
    } cases[] = {
        {"West Bengal's 2013 fund in December 2026", "WEST BENGAL", &wb2013, {2026, 12, 1}, true, true, 3, 30, {2013, 4, 1}},
        {"the same typed loosely", "West Bengal", &wbLoosely, {2026, 12, 1}, true, true, 3, 30, {2013, 4, 1}},
        {"West Bengal's 2013 fund in June 2023", "WEST BENGAL", &wb2013, {2023, 6, 1}, true, false, 3, 15, {2013, 4, 1}},
        {"West Bengal's 2024 fund in June 2023", "WEST BENGAL", &wb2024, {2023, 6, 1}, true, true, 3, 15, {2024, 1, 1}},
        {"West Bengal's 2024 fund in December 2026", "WEST BENGAL", &wb2024, {2026, 12, 1}, true, false, 3, 30, {2024, 1, 1}},
        {"a fund of the location's own stands", "WEST BENGAL", &wbOwn, {2026, 12, 1}, false, false, 3, 20, {}},
        {"NA stands", "WEST BENGAL", &wbNone, {2026, 12, 1}, false, false, 0, 0, {}},
        {"a blank fund stands", "WEST BENGAL", &blank, {2026, 12, 1}, false, false, 0, 0, {}},
        {"Karnataka's 2017 fund in December 2025", "KARNATAKA", &ka2017, {2025, 12, 1}, true, true, 50, 100, {2017, 4, 6}},
        {"Karnataka's 2017 fund in December 2024", "KARNATAKA", &ka2017, {2024, 12, 1}, true, false, 20, 40, {2017, 4, 6}},
        {"a year whose fund is not held", "ANDHRA PRADESH", &ap2024, {2023, 12, 1}, false, false, 30, 70, {}},
        {"another state's fund stands", "GUJARAT", &wb2013, {2026, 12, 1}, false, false, 3, 15, {}},
        {"Gujarat's 2004 fund in June 2016", "GUJARAT", &gj2004, {2016, 6, 1}, true, false, 3, 6, {2004, 12, 31}},
        {"Gujarat's 2004 fund in December 2016", "GUJARAT", &gj2004, {2016, 12, 1}, true, true, 6, 12, {2004, 12, 31}},
        {"Gujarat's 2016 fund in June 2016", "GUJARAT", &gj2016, {2016, 6, 1}, true, true, 3, 6, {2016, 12, 1}},
        {"a state without a fund", "KERALA", &wb2013, {2026, 12, 1}, false, false, 3, 15, {}},
        // Haryana's limit as a monthly fund: a master of 2026 in a 2025 month takes 2025's 34.
        {"Haryana's 2026 fund in December 2025", "HARYANA", &hr2026, {2025, 12, 1}, true, true, 34, 68, {2026, 1, 1}},
        {"Haryana's 2026 fund in June 2026", "HARYANA", &hr2026, {2026, 6, 1}, true, false, 35, 70, {2026, 1, 1}},
        {"Haryana's 2023 fund in March 2026", "Haryana", &hr2023, {2026, 3, 1}, true, true, 35, 70, {2023, 1, 1}},
        {"a limit of Haryana's location's own stands", "HARYANA", &hrOwn, {2026, 6, 1}, false, false, 40, 80, {}},
    };
    for (const auto& c : cases) {
        const statutory::WelfareInForce w = statutory::welfareInForce(lwf.table, QLatin1String(c.state), *c.held, c.on);
        EXPECT_EQ(w.published, c.published) << c.name;
        EXPECT_EQ(w.replaced(), c.replaced) << c.name;
        EXPECT_EQ(w.heldFrom, c.heldFrom) << c.name;
        const auto due = statutory::welfareSharesIn(w.fund, c.on.month());
        EXPECT_EQ(due ? due->employee : 0.0, c.employee) << c.name;
        EXPECT_EQ(due ? due->employer : 0.0, c.employer) << c.name;
        // The employer's share stored on the month's line follows the same fund.
        if (due) {
            EXPECT_EQ(statutory::employerWelfareShare(lwf.table, QLatin1String(c.state), c.on, *c.held, due->employee), c.employer)
                << c.name;
        }
    }
}

} // namespace
} // namespace zorv::test
