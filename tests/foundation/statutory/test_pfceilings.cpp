// The PF wage ceilings as a company applies them to the days of a month, on the built-in table:
// 15,000 to 16 September 2026, 25,000 from the 17th (16 and 14 of September's 30 days).
#include "foundation/context/settingnumbers.h"
#include "foundation/context/settingvalues.h"
#include "foundation/statutory/pfceilings.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::statutory;

namespace {

const Table& pfTable()
{
    static const Table t = load(QStringLiteral("pf")).table;
    return t;
}

PfWageCap capOf(const CompanyPfCeilings& company, PfWage wage, const QDate& month)
{
    const std::optional<PfWageCap> c = PfWageCap::over(pfTable(), company, wage, month);
    EXPECT_TRUE(c.has_value()) << month.toString(Qt::ISODate).toStdString();
    return c.value_or(PfWageCap());
}

const QDate august(2026, 8, 1), september(2026, 9, 1), october(2026, 10, 1);

// Setting 71 of 15,000, typed when the law said so, yields to the 25,000 of the law from
// 17 September 2026, as the pension and insurance wages follow the law: PF wages of 12,000, 22,000
// and 30,000 a month.
TEST(PfCeilings, ASettingBelowTheLawYieldsToItDayByDay)
{
    CompanyPfCeilings company;
    company.epf = 15000;
    const struct {
        QDate month;
        double wage, capped;
    } cases[] = {
        {august, 12000, 12000},    {august, 22000, 15000},    {august, 30000, 15000},
        // 16/30 of each wage capped at 15,000 and 14/30 at 25,000: 8,000 + 10,266.67, 8,000 + 11,666.67.
        {september, 12000, 12000}, {september, 22000, 18266.67}, {september, 30000, 19666.67},
        {october, 12000, 12000},   {october, 22000, 22000},   {october, 30000, 25000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.wage));
        for (PfWage w : {PfWage::Epf, PfWage::Eps, PfWage::Edli})
            EXPECT_DOUBLE_EQ(capOf(company, w, c.month).capped(c.wage), c.capped);
    }
    EXPECT_DOUBLE_EQ(capOf(company, PfWage::Epf, august).weighted(), 15000);
    EXPECT_DOUBLE_EQ(capOf(company, PfWage::Epf, september).weighted(), 19666.67);
    EXPECT_DOUBLE_EQ(capOf(company, PfWage::Epf, october).weighted(), 25000);
}

// A PF ceiling above the law stands (contributions on higher wages), on the days it is above:
// 20,000 over September caps 16 days at 20,000 and 14 at the law's 25,000. The pension and the
// insurance take the law alone.
TEST(PfCeilings, ASettingAboveTheLawStandsForThePfWagesAlone)
{
    payroll::SettingValues s;
    s.setText(Setting::PFOnMaximumSalary, QStringLiteral("30000"));
    s.setText(Setting::MaximumPensionableAmount, QStringLiteral("30000"));
    const CompanyPfCeilings above = CompanyPfCeilings::of(s);
    EXPECT_DOUBLE_EQ(capOf(above, PfWage::Epf, august).capped(35000), 30000);
    EXPECT_DOUBLE_EQ(capOf(above, PfWage::Eps, october).capped(35000), 25000);
    EXPECT_DOUBLE_EQ(capOf(above, PfWage::Eps, august).capped(35000), 15000);
    EXPECT_DOUBLE_EQ(capOf(above, PfWage::Edli, august).capped(35000), 15000);
    EXPECT_DOUBLE_EQ(capOf(above, PfWage::Edli, september).capped(35000), 19666.67);

    CompanyPfCeilings twenty;
    twenty.epf = 20000;
    // 22,000 x 16/30 capped at 20,000 = 10,666.67, 22,000 x 14/30 = 10,266.67.
    EXPECT_DOUBLE_EQ(capOf(twenty, PfWage::Epf, september).capped(22000), 20933.33);
    EXPECT_DOUBLE_EQ(capOf(twenty, PfWage::Epf, september).weighted(), 22333.33);

    // Blank: the PF wages are not capped at all, the pension wages take the law.
    const CompanyPfCeilings blank;
    const PfWageCap epf = capOf(blank, PfWage::Epf, september);
    EXPECT_FALSE(epf.caps());
    EXPECT_DOUBLE_EQ(epf.capped(30000), 30000);
    EXPECT_DOUBLE_EQ(epf.weighted(), 0);
    EXPECT_DOUBLE_EQ(capOf(blank, PfWage::Eps, september).capped(22000), 18266.67);
}

// Before September 2014 the PF wages take setting 30 when it holds an amount (else 71); the
// pension wages the law's 6,500 whatever setting 6 holds.
TEST(PfCeilings, TheSettingsOfTheMonthsBeforeSeptember2014)
{
    const QDate august2014(2014, 8, 1), september2014(2014, 9, 1);
    payroll::SettingValues s;
    s.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    s.setText(Setting::PFOnMaximumSalaryBeforeSEP2014, QStringLiteral("6500"));
    s.setText(Setting::MaximumPensionableAmount, QStringLiteral("15000"));
    s.setText(Setting::MaximumPensionableAmountBeforeSEP2014, QStringLiteral("9000"));
    CompanyPfCeilings c = CompanyPfCeilings::of(s);
    EXPECT_DOUBLE_EQ(c.ceilingOf(PfWage::Epf, august2014), 6500);
    EXPECT_DOUBLE_EQ(c.ceilingOf(PfWage::Epf, september2014), 15000);
    EXPECT_DOUBLE_EQ(c.ceilingOf(PfWage::Eps, august2014), 0);
    EXPECT_DOUBLE_EQ(c.ceilingOf(PfWage::Edli, september2014), 0);
    EXPECT_DOUBLE_EQ(c.ceilingOf(PfWage::Eps, september2014), 0);
    EXPECT_DOUBLE_EQ(capOf(c, PfWage::Eps, august2014).capped(9000), 6500);
    c.epfBefore2014 = 0;
    EXPECT_DOUBLE_EQ(capOf(c, PfWage::Epf, august2014).capped(20000), 15000);
    // No statutory ceiling before June 2001: none for a capped wage, nothing needed for an uncapped one.
    EXPECT_FALSE(PfWageCap::over(pfTable(), c, PfWage::Eps, QDate(2001, 5, 1)).has_value());
    EXPECT_TRUE(PfWageCap::over(pfTable(), CompanyPfCeilings(), PfWage::Epf, QDate(2001, 5, 1)).has_value());
}

// A wage stored after the cap is taken back to what it was before it, so that capping it under
// another ceiling (the insurance's) does not cut the month's split twice: 18,266.67 capped again
// over September would be 8,000 + 8,524.44.
TEST(PfCeilings, AWageStoredAfterTheCapIsTakenBackBeforeAnotherCap)
{
    CompanyPfCeilings company;
    company.epf = 15000;
    const PfWageCap sep = capOf(company, PfWage::Epf, september);
    const struct {
        double stored, before;
    } cases[] = {
        {12000, 12000},
        {15000, 15000},
        {16000, 17142.857142857},   // 8,000 + 17,142.86 x 14/30 = 16,000
        {18266.67, 22000.007142857},
        {19666.67, 25000},          // at the full ceiling: the least wage is the highest day's ceiling
        {0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(sep.uncapped(c.stored), c.before, 1e-6) << c.stored;
        EXPECT_DOUBLE_EQ(sep.capped(sep.uncapped(c.stored)), c.stored) << c.stored;
    }
    EXPECT_DOUBLE_EQ(sep.capped(18266.67), 16524.45);

    // The insurance wages of a month from its pension wages as stored, which the law's split
    // already capped: never capped a second time (19,666.67 in September would become
    // 8,000 + 9,177.78 = 17,177.78), and the same whatever the PF ceiling setting holds.
    const struct {
        QDate month;
        double pension, edli;
    } edli[] = {
        {september, 18266.67, 18266.67},   // 22,000 a month
        {september, 19666.67, 19666.67},   // at the ceiling of every day
        {september, 12000, 12000},         // below every ceiling
        {august, 15000, 15000},
        {october, 25000, 25000},
        {october, 22000, 22000},
        {september, 0, 0},
    };
    for (const auto& c : edli) {
        for (double setting : {0.0, 15000.0, 30000.0}) {
            CompanyPfCeilings co;
            co.epf = setting;
            EXPECT_DOUBLE_EQ(PfMonthCeilings::of(pfTable(), co, c.month).value().edliWagesOf(c.pension), c.edli)
                << c.month.toString(Qt::ISODate).toStdString() << " " << c.pension << " setting " << setting;
        }
    }
}

// The days of September 2026 an employee served, and the month's wage capped over them: each part
// takes the wage of its days served, capped at its ceiling shared by the same days. A member who
// served no day of the period keeps the whole period.
TEST(PfCeilings, AMonthsWageIsCappedOverTheDaysServed)
{
    const QDate first(2026, 9, 1), last(2026, 9, 30);
    const struct {
        const char* name;
        QDate joined, relieved, from, to;
        double wage, capped;
    } cases[] = {
        {"the whole month", {2020, 1, 1}, {}, first, last, 30000, 19666.67},
        {"relieved on the 16th", {2020, 1, 1}, {2026, 9, 16}, first, {2026, 9, 16}, 16000, 15000},
        {"joined on the 17th", {2026, 9, 17}, {}, {2026, 9, 17}, last, 14000, 14000},
        {"relieved on the 20th", {2020, 1, 1}, {2026, 9, 20}, first, {2026, 9, 20}, 20000, 16000},
        // 11 days: 7/11 x 15,000 (9,545.45 of 14,000) + 4/11 x 22,000 (8,000)
        {"joined on the 10th, relieved on the 20th", {2026, 9, 10}, {2026, 9, 20}, {2026, 9, 10}, {2026, 9, 20}, 22000, 17545.45},
        {"relieved before the month", {2020, 1, 1}, {2026, 8, 31}, first, last, 20000, 17333.33},
        {"joined after the month", {2026, 10, 1}, {}, first, last, 20000, 17333.33},
        {"no dates", {}, {}, first, last, 20000, 17333.33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [from, to] = daysServed(first, last, c.joined, c.relieved);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
        const std::optional<PfWageCap> cap = PfWageCap::over(pfTable(), CompanyPfCeilings(), PfWage::Eps, september, from, to);
        ASSERT_TRUE(cap.has_value());
        EXPECT_DOUBLE_EQ(cap->capped(c.wage), c.capped);
    }
}

TEST(PfCeilings, AFlatCapAndNoCap)
{
    const PfWageCap flat = PfWageCap::flat(15000);
    EXPECT_TRUE(flat.caps());
    EXPECT_DOUBLE_EQ(flat.capped(20000), 15000);
    EXPECT_DOUBLE_EQ(flat.uncapped(15000), 15000);
    EXPECT_DOUBLE_EQ(flat.weighted(), 15000);
    const PfWageCap none;
    EXPECT_FALSE(none.caps());
    EXPECT_DOUBLE_EQ(none.capped(20000), 20000);
    EXPECT_DOUBLE_EQ(none.uncapped(20000), 20000);
}

} // namespace
