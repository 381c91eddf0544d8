#include "enginefixture.h"
#include "statutoryoverride.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace zorv::test;

namespace {

// An employee with a PF-liable Basic and the PF line.
struct PfMonth : EmployeeMonth {
    explicit PfMonth(const QDate& month, double basic, bool basicWorkDay = true) : EmployeeMonth(month)
    {
        Head& b = head(QStringLiteral("Basic"), QStringLiteral("E"), basicWorkDay);
        b.pf = true;
        b.nature = QStringLiteral("BASIC");
        basicHead = b.id;
        line(run.heads[basicHead], basic);
        pfHead = statutoryLine(QStringLiteral("PF")).headId;
    }
    const Line& pf(const EmployeeResult& r) const { return *resultLine(r, pfHead); }
    int basicHead = 0, pfHead = 0;
};

struct PfCase {
    const char* name;
    QDate month;
    double basic;
    const char* setting30;
    const char* setting71;
    double lop;
    double pamount, amount, onAmt;
};

const PfCase kPfCases[] = {
    {"below the ceiling", {2024, 6, 1}, 12000, "", "", 0, 1440, 1440, 12000},
    {"no setting: no ceiling", {2024, 6, 1}, 20000, "", "", 0, 2400, 2400, 20000},
    {"capped by setting 71", {2024, 6, 1}, 20000, "", "18000", 0, 2160, 2160, 18000},
    {"before September 2014 without setting 30: setting 71", {2014, 8, 1}, 20000, "", "15000", 0, 1800, 1800, 15000},
    {"before September 2014 without settings: no ceiling", {2014, 8, 1}, 20000, "", "", 0, 2400, 2400, 20000},
    // A setting below the statutory ceiling of the month (6,500 then) yields to it.
    {"before September 2014, setting 30 below the law", {2014, 8, 1}, 20000, "5000", "15000", 0, 780, 780, 6500},
    {"before September 2014, setting 30 above the law", {2014, 8, 1}, 20000, "8000", "15000", 0, 960, 960, 8000},
    // The ceiling rises from 15,000 to 25,000 on 17 September 2026; a setting of 15,000 typed
    // years ago yields to it. September: 16 days under 15,000 and 14 under 25,000.
    // 30,000: 8,000 + 11,666.67 = 19,666.67, 12% = 2,360.
    {"setting 71 across 17 September 2026, above both", {2026, 9, 1}, 30000, "", "15000", 0, 2360, 2360, 19666.67},
    // 22,000: 16/30 of it (11,733.33) capped at 8,000, 14/30 (10,266.67) under 11,666.67: 18,266.67, 12% = 2,192.
    {"setting 71 across 17 September 2026, between", {2026, 9, 1}, 22000, "", "15000", 0, 2192, 2192, 18266.67},
    {"below both ceilings in September 2026", {2026, 9, 1}, 12000, "", "15000", 0, 1440, 1440, 12000},
    {"August 2026 under 15,000", {2026, 8, 1}, 22000, "", "15000", 0, 1800, 1800, 15000},
    {"October 2026 between the ceilings", {2026, 10, 1}, 22000, "", "15000", 0, 2640, 2640, 22000},
    {"October 2026 above 25,000", {2026, 10, 1}, 30000, "", "15000", 0, 3000, 3000, 25000},
    // A setting above the law is the company's own: 20,000 on days 1-16, 25,000 on 17-30:
    // 10,666.67 + 11,666.67 = 22,333.33, 12% = 2,680.
    {"setting above the old ceiling across 17 September 2026", {2026, 9, 1}, 30000, "", "20000", 0, 2680, 2680, 22333.33},
    {"setting above the new ceiling", {2026, 10, 1}, 30000, "", "28000", 0, 3360, 3360, 28000},
    {"no setting after 17 September 2026", {2026, 10, 1}, 30000, "", "", 0, 3600, 3600, 30000},
    {"loss of pay below the ceiling", {2024, 6, 1}, 15000, "", "", 6, 1440, 1800, 12000},
    // 10,012.50 x 12% = 1,201.50: a half rupee rounds up.
    {"half rupee", {2024, 6, 1}, 10012.5, "", "", 0, 1202, 1202, 10012.5},
};

class PfLine : public ::testing::TestWithParam<PfCase> {};

// The months run under a table whose wage ceiling rises from 15,000 to 25,000 on 17 September 2026.
TEST_P(PfLine, CeilingAndRate)
{
    TempHome home;
    overridePfCeilingChangeInSeptember2026();
    const PfCase& c = GetParam();
    PfMonth m(c.month, c.basic);
    m.run.ctx.settings.setText(Setting::PFOnMaximumSalaryBeforeSEP2014, QLatin1String(c.setting30));
    m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QLatin1String(c.setting71));
    m.in.lop = c.lop;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    EXPECT_DOUBLE_EQ(m.pf(r).pamount, c.pamount);
    EXPECT_DOUBLE_EQ(m.pf(r).amount, c.amount);
    EXPECT_DOUBLE_EQ(m.pf(r).onAmt, c.onAmt);
    EXPECT_DOUBLE_EQ(r.totals.totalDeductions, c.pamount);
}

INSTANTIATE_TEST_SUITE_P(Pf, PfLine, ::testing::ValuesIn(kPfCases), [](const auto& i) { return caseName(i.param.name); });

// Under the Code on Social Security (from 21 November 2025) the allowances it excludes from
// wages count as PF wages where they exceed half of the month's remuneration.
TEST(PfCodeWages, ExclusionsAboveHalfTheRemunerationArePfWages)
{
    TempHome home;
    struct {
        const char* name;
        QDate month;
        double basic, special, hra;
        const char* setting71;
        double lop;
        double pamount;
        bool noted;
    } cases[] = {
        // 25,000 paid, 15,000 excluded: 2,500 above half; PF on 12,500.
        {"above half", {2025, 12, 1}, 10000, 0, 15000, "", 0, 1500, true},
        {"month ending after 21 November 2025", {2025, 11, 1}, 10000, 0, 15000, "", 0, 1500, true},
        {"before the Code", {2025, 10, 1}, 10000, 0, 15000, "", 0, 1200, false},
        {"exclusions within half", {2025, 12, 1}, 10000, 10000, 5000, "", 0, 1200, false},
        // 14,000 + 3,000, capped at 15,000.
        {"raised up to the ceiling", {2025, 12, 1}, 14000, 0, 20000, "15000", 0, 1800, true},
        {"already at the ceiling", {2025, 12, 1}, 16000, 0, 20000, "15000", 0, 1800, false},
        // Half a month paid: 5,000 and 7,500; 1,250 above half.
        {"on the pay of the days paid", {2025, 12, 1}, 10000, 0, 15000, "", 15.5, 750, true},
    };
    for (const auto& c : cases) {
        PfMonth m(c.month, c.basic);
        m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QLatin1String(c.setting71));
        m.in.lop = c.lop;
        if (c.special) {
            Head& sp = m.head(QStringLiteral("Special"));
            m.line(m.run.heads[sp.id], c.special);
        }
        Head& hra = m.head(QStringLiteral("HRA"));
        hra.codeExclusion = true;
        m.line(m.run.heads[hra.id], c.hra);
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.pf(r).pamount, c.pamount) << c.name;
        EXPECT_EQ(!r.codeWagesNote.isEmpty(), c.noted) << c.name;
        if (c.noted) {
            EXPECT_TRUE(r.codeWagesNote.contains(QStringLiteral("Asha Rao"))) << r.codeWagesNote.toStdString();
        }
    }
}

TEST(PfOptions, FixedPfAndStructureMaximum)
{
    TempHome home;
    struct {
        bool fixPf;
        double basic, structure;
        double pamount, onAmt;
    } cases[] = {
        {true, 10000, 1800, 1800, 15000},  // fixed: the structure amount, wages derived back
        {false, 20000, 1800, 1800, 15000}, // computed 2,400 (setting 71 at 25,000) above the maximum
        {false, 12500, 1800, 1500, 12500}, // computed below the maximum
    };
    for (const auto& c : cases) {
        PfMonth m({2024, 6, 1}, c.basic);
        m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("25000"));
        m.in.employee.fixPf = c.fixPf;
        for (Line& l : m.in.lines)
            if (l.headId == m.pfHead)
                l.baseAmount = c.structure;
        const auto r = m.compute();
        EXPECT_DOUBLE_EQ(m.pf(r).pamount, c.pamount) << c.basic;
        EXPECT_DOUBLE_EQ(m.pf(r).onAmt, c.onAmt) << c.basic;
    }
}

TEST(PfOptions, ProportionateToDaysWorked)
{
    TempHome home;
    struct {
        const char* setting71;
        double lop, pamount;
    } cases[] = {
        {"15000", 10, 1200},
        {"15000", 0, 1800},
        // No ceiling: no proration either, PF on the month's wages.
        {"", 10, 2400},
    };
    for (const auto& c : cases) {
        PfMonth m({2024, 6, 1}, 20000, false);
        m.run.ctx.settings.setText(Setting::PFContributionToBeProportionateBasedDaysWorked, QStringLiteral(" y "));
        m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QLatin1String(c.setting71));
        m.in.lop = c.lop;
        const auto r = m.compute();
        EXPECT_DOUBLE_EQ(m.pf(r).pamount, c.pamount) << c.setting71 << " " << c.lop;
    }
}

TEST(PfOptions, KolpRoundsUp)
{
    TempHome home;
    for (auto [basic, pamount] : {std::pair{10002.0, 1001.0}, {10006.0, 1001.0}, {10000.0, 1000.0}}) {
        PfMonth m({2024, 6, 1}, basic, false);
        m.run.ctx.pfPercent = 10;
        m.run.ctx.settings.setText(Setting::ReportsFolderName, QStringLiteral("kolp"));
        const auto r = m.compute();
        EXPECT_DOUBLE_EQ(m.pf(r).pamount, pamount) << basic;
    }
}

TEST(PfOptions, HandSetLineIsKeptAndCounted)
{
    TempHome home;
    PfMonth m({2024, 6, 1}, 20000);
    for (Line& l : m.in.lines)
        if (l.headId == m.pfHead) {
            l.manual = true;
            l.pamount = 999;
            l.onAmt = 5;
        }
    const auto r = m.compute();
    EXPECT_DOUBLE_EQ(m.pf(r).pamount, 999);
    EXPECT_DOUBLE_EQ(m.pf(r).onAmt, 5);
    EXPECT_DOUBLE_EQ(r.totals.totalDeductions, 999);
}

// Arrears traced to their months and capped by each month's own wages (July 2024, ceiling 15,000).
TEST(PfArrears, EachEarlierMonthCappedByItsOwnWages)
{
    TempHome home;
    PfMonth m({2024, 7, 1}, 15000, false);
    m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("N"));
    m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    m.in.arrearDays = 10;
    m.in.historyLoaded = true;
    struct {
        int month;
        double own, part;
    } earlier[] = {{4, 14000, 2000}, {5, 16000, 5000}, {6, 10000, 3000}};
    for (const auto& e : earlier) {
        HistoryLine h;
        h.id = 500 + e.month;
        h.month = QDate(2024, e.month, 1);
        h.headId = m.basicHead;
        h.pamount = e.own;
        h.next[7] = e.part;
        m.in.history.push_back(h);
    }
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    // 1,000 + 0 + 3,000 of arrear wages; 12% is 480.
    EXPECT_DOUBLE_EQ(m.pf(r).onAmtPrv, 4000);
    EXPECT_DOUBLE_EQ(m.pf(r).pamountPrv, 480);
    EXPECT_DOUBLE_EQ(m.pf(r).pamount, 1800 + 480);
    EXPECT_DOUBLE_EQ(m.pf(r).onAmt, 19000);
}

// Loss of pay charged this month to an earlier month takes that month's pay for the days off
// the arrear wages. With "PF On Maximum Salary" set, a month whose wages stay above its own
// ceiling after the cut (the shipped table's: 15,000 to 16 September 2026, 25,000 from the 17th,
// a setting below it yielding) loses nothing; with "PF Contribution To Be Proportionate" the
// day's pay is taken on the ceiling instead. Blank, there is no ceiling and the days always go.
TEST(PfArrears, LossOfPayChargedToAnEarlierMonth)
{
    TempHome home;
    const struct {
        const char* name;
        QDate month, earlier;      // the salary month and the month the days are charged to
        double earlierDays;        // the earlier month's days
        double wages, basic;       // the earlier month's PF wages, this month's Basic
        const char* setting71;
        bool proportionate;
        double onAmtPrv, pamountPrv, pamount;
    } cases[] = {
        // 15,000 / 30 days = 500 a day; two days take 1,000 off the arrear wages (12%: 120).
        {"at the ceiling", {2024, 7, 1}, {2024, 6, 1}, 30, 15000, 15000, "15000", false, -1000, -120, 1680},
        // No ceiling: 20,000 / 30 = 666.67 a day, 1,333.34 for two (12%: 160.0008, -160); this
        // month's 20,000 uncapped: 2,400 - 160.0008 = 2,239.9992, 2,240.
        {"above the ceiling, setting blank", {2024, 7, 1}, {2024, 6, 1}, 30, 20000, 20000, "", false, -1333.34, -160, 2240},
        // 20,000 - 1,333.34 = 18,666.66 is still above 15,000: nothing taken; July capped, 1,800.
        {"above the ceiling, setting set", {2024, 7, 1}, {2024, 6, 1}, 30, 20000, 20000, "15000", false, 0, 0, 1800},
        {"above the ceiling, proportionate, setting blank", {2024, 7, 1}, {2024, 6, 1}, 30, 20000, 20000, "", true, -1333.34, -160, 2240},
        // Proportionate: 15,000 / 30 = 500 a day on the ceiling, 1,000 for two; 1,800 - 120.
        {"above the ceiling, proportionate, setting set", {2024, 7, 1}, {2024, 6, 1}, 30, 20000, 20000, "15000", true, -1000, -120, 1680},
        // October 2026 under 25,000 though the setting says 15,000: 22,000 / 31 = 709.68 a day,
        // 1,419.36 for two, leaving 20,580.64, below 25,000: taken (12%: 170.3232, -170);
        // November's 22,000 is under 25,000: 2,640 - 170.3232 = 2,469.6768, 2,470.
        {"between the ceilings after the rise", {2026, 11, 1}, {2026, 10, 1}, 31, 22000, 22000, "15000", false, -1419.36, -170, 2470},
        // September 2026: (16 x 15,000 + 14 x 25,000) / 30 = 19,666.67. 20,000 - 1,333.34 =
        // 18,666.66 is below it: taken; October's 20,000 uncapped: 2,400 - 160.0008, 2,240.
        {"below September 2026's ceiling after the cut", {2026, 10, 1}, {2026, 9, 1}, 30, 20000, 20000, "15000", false, -1333.34, -160, 2240},
        // 22,000 / 30 = 733.33 a day, 1,466.66 for two: 20,533.34 is above 19,666.67: nothing
        // taken; October 22,000 x 12% = 2,640.
        {"above September 2026's ceiling after the cut", {2026, 10, 1}, {2026, 9, 1}, 30, 22000, 22000, "15000", false, 0, 0, 2640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PfMonth m(c.month, c.basic, false);
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("N"));
        m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QLatin1String(c.setting71));
        if (c.proportionate)
            m.run.ctx.settings.setText(Setting::PFContributionToBeProportionateBasedDaysWorked, QStringLiteral("Y"));
        m.in.month.prvLop = 2;
        MonthColumns lwp{};
        lwp[size_t(c.earlier.month())] = 2;
        m.in.prvLwp = lwp;
        m.in.historyLoaded = true;
        HistoryLine earlier;
        earlier.id = 600;
        earlier.month = c.earlier;
        earlier.headId = m.basicHead;
        earlier.pamount = c.wages;
        earlier.amount = c.wages;
        m.in.history.push_back(earlier);
        m.in.historyMonths.push_back({c.earlier, false, 0, c.earlierDays});
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.pf(r).onAmtPrv, c.onAmtPrv);
        EXPECT_DOUBLE_EQ(m.pf(r).pamountPrv, c.pamountPrv);
        EXPECT_DOUBLE_EQ(m.pf(r).pamount, c.pamount);
    }
}

TEST(PfArrears, ManualArrearsWhenTheSettingIsBlank)
{
    TempHome home;
    struct {
        QDate month;
        const char* setting40;
        const char* setting30;
        const char* setting71;
        double arrear, pamount;
    } cases[] = {
        {{2024, 6, 1}, "", "", "", 3000, 1560},
        {{2024, 6, 1}, "N", "", "", 3000, 1200},
        // Before September 2014 a ceiling from setting 71 leaves the arrears of a month without
        // arrear days uncapped: (6,500 + 20,000) x 12%; one from setting 30 caps them.
        {{2014, 8, 1}, "", "", "6500", 20000, 3180},
        {{2014, 8, 1}, "", "6500", "", 20000, 1560},
    };
    for (const auto& c : cases) {
        PfMonth m(c.month, 10000, false);
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QLatin1String(c.setting40));
        m.run.ctx.settings.setText(Setting::PFOnMaximumSalaryBeforeSEP2014, QLatin1String(c.setting30));
        m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QLatin1String(c.setting71));
        Head& input = m.head(QStringLiteral("Arrear input"));
        input.pf = true;
        Line& l = m.line(m.run.heads[input.id], 0, 2);
        l.pamount = c.arrear;
        l.pamountPrv = c.arrear;
        const auto r = m.compute();
        EXPECT_DOUBLE_EQ(m.pf(r).pamount, c.pamount) << c.month.toString().toStdString() << c.setting40 << c.setting30 << c.setting71;
    }
}

TEST(Gsli, RateOnWagesAndFullMonth)
{
    TempHome home;
    EmployeeMonth m({2024, 6, 1});
    Head& b = m.head(QStringLiteral("Basic"));
    b.gsli = true;
    m.line(m.run.heads[b.id], 25000);
    m.in.lop = 6; // 20,000 paid
    const int g = m.statutoryLine(QStringLiteral("GSLI")).headId;
    const auto r = m.compute();
    EXPECT_DOUBLE_EQ(m.resultLine(r, g)->pamount, 100);
    EXPECT_DOUBLE_EQ(m.resultLine(r, g)->amount, 125);
    EXPECT_DOUBLE_EQ(m.resultLine(r, g)->onAmt, 20000);
}

struct EsiCase {
    const char* name;
    QDate month;
    double settingRate;
    double wages;
    double pamount, employer;
    double lop = 0;
    bool coveredEarlier = false;   // covered in an earlier month of the contribution period
};

const EsiCase kEsiCases[] = {
    // 262.50 rounds up to 263; employer 4.75% of 15,000 = 712.50 (+0.49) -> 713.
    {"June 2019 at 1.75", {2019, 6, 1}, 1.75, 15000, 263, 713},
    {"whole amount stays", {2019, 6, 1}, 1.75, 16000, 280, 760},
    // 0.75% of 17,000 = 127.50 -> 128; employer 3.25% = 552.50 (+0.49) -> 553.
    {"July 2019 at 0.75", {2019, 7, 1}, 0.75, 17000, 128, 553},
    // Employer 4.75% of 17,000 = 807.50 (+0.49) -> 808; of 20,000 = 950 (+0.49) -> 950.
    {"employer before July 2019", {2019, 6, 1}, 1.75, 17000, 298, 808},
    {"employer on a whole amount", {2019, 6, 1}, 1.75, 20000, 350, 950},
    // No ceiling in the deduction itself: covered earlier in the period, covered to its end.
    {"above the ESI wage ceiling", {2024, 6, 1}, 0.75, 50000, 375, 1625, 0, true},
    // 0.75% of 10,010 = 75.075 and 3.25% = 325.325: up to the next rupee, not to the nearest.
    {"contribution not ending in 50 paise", {2024, 6, 1}, 0.75, 10010, 76, 326},
    // Two of 31 days unpaid: 11,225.81 paid; the employer's 3.25% is on that (364.84), not on
    // the full 12,000 (390).
    {"loss of pay", {2024, 7, 1}, 0.75, 12000, 85, 365, 2},
    // The low-wage rule: no employee's share where the average daily wage, the whole month's
    // wages over 26 days, is up to 176; the employer pays his 3.25% all the same.
    // 4,400 / 26 = 169.23 a day: employee 0, employer 4,400 x 3.25% = 143.
    {"169.23 a day pays no share", {2026, 8, 1}, 0.75, 4400, 0, 143},
    // 4,576 / 26 = 176.00, the limit itself; employer 148.72 -> 149.
    {"176 a day pays no share", {2026, 8, 1}, 0.75, 4576, 0, 149},
    // 4,577 / 26 = 176.04: 0.75% = 34.33 -> 35; employer 148.75 -> 149.
    {"176.04 a day pays", {2026, 8, 1}, 0.75, 4577, 35, 149},
    // The average is of the whole month's wages, not of the days paid: 4,800 / 26 = 184.62, though
    // 4 of June's 30 days lost leave 4,160 for 26 days (160 a day). 0.75% of 4,160 = 31.20 -> 32;
    // employer 135.20 -> 136.
    {"the whole month's wages decide", {2024, 6, 1}, 0.75, 4800, 32, 136, 4},
    // The limit was 137 until 6 September 2019: 4,000 / 26 = 153.85 pays 30 in August 2019 and
    // nothing from September, the limit in force by the month's end deciding; employer 130.
    {"153.85 a day under the limit of 137", {2019, 8, 1}, 0.75, 4000, 30, 130},
    {"153.85 a day in September 2019", {2019, 9, 1}, 0.75, 4000, 0, 130},
    {"153.85 a day in October 2019", {2019, 10, 1}, 0.75, 4000, 0, 130},
};

class EsiLine : public ::testing::TestWithParam<EsiCase> {};

TEST_P(EsiLine, DatedEmployerRate)
{
    TempHome home;
    const EsiCase& c = GetParam();
    EmployeeMonth m(c.month);
    m.run.ctx.esiPercent = c.settingRate;
    Head& b = m.head(QStringLiteral("Basic"), QStringLiteral("E"), true);
    b.esi = true;
    m.line(m.run.heads[b.id], c.wages);
    m.in.lop = c.lop;
    m.in.esiEarlierMonthInPeriod = c.coveredEarlier;
    const int e = m.statutoryLine(QStringLiteral("ESIC")).headId;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    EXPECT_DOUBLE_EQ(m.resultLine(r, e)->pamount, c.pamount);
    if (c.lop == 0) {
        EXPECT_DOUBLE_EQ(m.resultLine(r, e)->amount, c.pamount);
    }
    EXPECT_DOUBLE_EQ(m.resultLine(r, e)->esiBaseEmplr, c.employer);
    EXPECT_DOUBLE_EQ(r.totals.totalDeductions, c.pamount);
}

INSTANTIATE_TEST_SUITE_P(Esi, EsiLine, ::testing::ValuesIn(kEsiCases), [](const auto& i) { return caseName(i.param.name); });

TEST(EsiRemoval, ZerosUnlessHandSet)
{
    TempHome home;
    for (bool manual : {false, true}) {
        // Removed in April, the period's first month, and still above the ceiling in June.
        EmployeeMonth m({2024, 6, 1});
        Head& b = m.head(QStringLiteral("Basic"), QStringLiteral("E"), false);
        b.esi = true;
        m.line(m.run.heads[b.id], 25000);
        Line& l = m.statutoryLine(QStringLiteral("ESIC"));
        l.manual = manual;
        l.pamount = 77;
        l.esiBaseEmplr = 9;
        const int e = l.headId;
        m.in.esiRemovals = {QDate(2024, 4, 1)};
        m.in.esiEarlierMonthInPeriod = true;
        const auto r = m.compute();
        EXPECT_DOUBLE_EQ(m.resultLine(r, e)->pamount, manual ? 77 : 0);
        EXPECT_DOUBLE_EQ(m.resultLine(r, e)->esiBaseEmplr, manual ? 9 : 0);
        EXPECT_DOUBLE_EQ(r.totals.totalDeductions, manual ? 77 : 0);
        EXPECT_EQ(r.esiMark, EsiMark::Keep);
    }
}

TEST(EsiCoverage, ContributionPeriodsStartInAprilAndOctober)
{
    const struct {
        QDate month, start;
    } cases[] = {{{2024, 4, 1}, {2024, 4, 1}},  {{2024, 9, 30}, {2024, 4, 1}},  {{2024, 10, 1}, {2024, 10, 1}},
                 {{2024, 12, 15}, {2024, 10, 1}}, {{2025, 1, 1}, {2024, 10, 1}}, {{2025, 3, 31}, {2024, 10, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(esiContributionPeriodStart(c.month), c.start) << c.month.toString(Qt::ISODate).toStdString();
}

// Not covered above the ceiling at the start of the period (or at the first month in it);
// covered to the period's end once covered; looked at again each month while not covered.
TEST(EsiCoverage, DecidedAtThePeriodsStartAndKeptToItsEnd)
{
    const QDate none;
    const struct {
        const char* name;
        QDate month;
        double wages;
        bool earlier;
        std::vector<QDate> removals;
        bool covered;
        EsiMark mark;
    } cases[] = {
        {"April above the ceiling", {2024, 4, 1}, 22000, false, {}, false, EsiMark::Set},
        {"April at the ceiling", {2024, 4, 1}, 21000, false, {}, true, EsiMark::Keep},
        {"April within, removed last period", {2024, 4, 1}, 15000, false, {{2023, 10, 1}}, true, EsiMark::Clear},
        {"May above, covered in April", {2024, 5, 1}, 25000, true, {}, true, EsiMark::Keep},
        {"May above, removed in April", {2024, 5, 1}, 25000, true, {{2024, 4, 1}}, false, EsiMark::Keep},
        {"May within, removed in April", {2024, 5, 1}, 18000, true, {{2024, 4, 1}}, true, EsiMark::Clear},
        {"joined in June above the ceiling", {2024, 6, 1}, 23000, false, {}, false, EsiMark::Set},
        {"October above, removed in April", {2024, 10, 1}, 25000, false, {{2024, 4, 1}}, false, EsiMark::Set},
        // The months before October are another period: none of them is earlier in this one.
        {"October above, covered before", {2024, 10, 1}, 25000, false, {}, false, EsiMark::Set},
        {"January above, removed in October", {2025, 1, 1}, 25000, true, {{2024, 10, 1}}, false, EsiMark::Keep},
        {"April again after the removal screen", {2024, 4, 1}, 25000, false, {{2024, 4, 1}}, false, EsiMark::Keep},
        // The removal screen's decision for the month stands, within the ceiling too.
        {"April within, removed on the screen", {2024, 4, 1}, 15000, false, {{2024, 4, 1}}, false, EsiMark::Keep},
        {"May, covered in April, removed on the screen", {2024, 5, 1}, 18000, true, {{2024, 5, 1}}, false, EsiMark::Keep},
        {"a mark without a date", {2024, 5, 1}, 25000, true, {none}, false, EsiMark::Keep},
        {"a removal from a later month", {2024, 5, 1}, 25000, true, {{2024, 6, 1}}, true, EsiMark::Keep},
    };
    for (const auto& c : cases) {
        const EsiCoverage r = esiCoverage(c.month, c.wages, 21000, c.earlier, c.removals);
        EXPECT_EQ(r.covered, c.covered) << c.name;
        EXPECT_EQ(r.mark, c.mark) << c.name;
    }
}

TEST(EsiCoverage, TheLineFollowsTheRuleAndOvertimeDoesNotCount)
{
    TempHome home;
    struct {
        const char* name;
        double basic, overtime;
        double pamount;
        EsiMark mark;
    } cases[] = {
        // 0.75% of 22,000 would be 165: above the ceiling at the start of the period, none.
        {"above the ceiling", 22000, 0, 0, EsiMark::Set},
        // Overtime is left out of the wages that decide coverage, not out of the wages charged.
        {"overtime beyond the ceiling", 20000, 3000, 173, EsiMark::Keep},
    };
    for (const auto& c : cases) {
        EmployeeMonth m({2024, 4, 1});
        Head& b = m.head(QStringLiteral("Basic"), QStringLiteral("E"), false);
        b.esi = true;
        m.line(m.run.heads[b.id], c.basic);
        Head& ot = m.head(QStringLiteral("Overtime"), QStringLiteral("E"), false);
        ot.esi = true;
        ot.overtime = true;
        m.line(m.run.heads[ot.id], c.overtime);
        const int e = m.statutoryLine(QStringLiteral("ESIC")).headId;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, e)->pamount, c.pamount) << c.name;
        EXPECT_EQ(r.esiMark, c.mark) << c.name;
        EXPECT_EQ(r.esiHeadId, e) << c.name;
    }
}

// Under the Code on Social Security (from 21 November 2025, the month in force by its last day)
// the excluded allowances above half of the remuneration are ESI wages: for the coverage rule on
// the full month's pay without overtime, and for the contributions on the pay of the days paid.
// Employee 0.75% and employer 3.25%, each up to the next rupee; ceiling 21,000.
TEST(EsiCodeWages, ExcessOverHalfTheRemunerationIsEsiWagesForCoverageAndContributions)
{
    TempHome home;
    struct {
        const char* name;
        QDate month;
        double basic, hra, conveyance, overtime;
        bool hraEsi;          // HRA kept among the ESI heads as well as excluded by the Code
        double lop;
        bool coveredEarlier;  // covered in an earlier month of the contribution period
        double wages, pamount, employer, amount;
        bool covered;
        EsiMark mark;
    } cases[] = {
        // 25,000 paid, 15,000 of it HRA: 2,500 above the 12,500 half. 12,500 x 0.75% = 93.75 -> 94;
        // x 3.25% = 406.25 -> 407.
        {"January 2026", {2026, 1, 1}, 10000, 15000, 0, 0, false, 0, false, 12500, 94, 407, 94, true, EsiMark::Keep},
        {"November 2025, the month the Code began", {2025, 11, 1}, 10000, 15000, 0, 0, false, 0, false, 12500, 94, 407, 94, true, EsiMark::Keep},
        // Before the Code: Basic alone, 75 and 325.
        {"October 2025, before the Code", {2025, 10, 1}, 10000, 15000, 0, 0, false, 0, false, 10000, 75, 325, 75, true, EsiMark::Keep},
        // 44,000 paid, 25,000 HRA: 3,000 above 22,000, wages 22,000 above the ceiling at the
        // period's start; a year earlier his 19,000 was within it (142.50 -> 143, 617.50 -> 618).
        {"April 2026, the excess takes him above the ceiling", {2026, 4, 1}, 19000, 25000, 0, 0, false, 0, false, 0, 0, 0, 0, false, EsiMark::Set},
        {"April 2025, the same pay before the Code", {2025, 4, 1}, 19000, 25000, 0, 0, false, 0, false, 19000, 143, 618, 143, true, EsiMark::Keep},
        // Covered since October on 19,000: covered to March, on 22,000 (165 and 715).
        {"covered earlier in the period, above the ceiling now", {2025, 12, 1}, 19000, 25000, 0, 0, false, 0, true, 22000, 165, 715, 165, true, EsiMark::Keep},
        // 40,000 paid, 22,000 HRA: 2,000 above 20,000, wages 20,000 within the ceiling: 150 and 650.
        {"the excess leaves him within the ceiling", {2026, 4, 1}, 18000, 22000, 0, 0, false, 0, false, 20000, 150, 650, 150, true, EsiMark::Keep},
        // HRA 10,000 of 25,000 is within half: 15,000 (112.50 -> 113, 487.50 -> 488).
        {"exclusions within half", {2026, 1, 1}, 15000, 10000, 0, 0, false, 0, false, 15000, 113, 488, 113, true, EsiMark::Keep},
        // 15.5 of 31 days unpaid: 5,000 and 7,500 paid, 1,250 above 6,250: wages 6,250 (46.875 ->
        // 47, 203.125 -> 204); the full month's 12,500 decides the coverage and the full amount 94.
        {"loss of pay: the pay of the days paid", {2026, 1, 1}, 10000, 15000, 0, 0, false, 15.5, false, 6250, 47, 204, 94, true, EsiMark::Keep},
        // Half of April unpaid: 11,000 paid, but the full month's 22,000 is above the ceiling.
        {"loss of pay does not bring the full month within the ceiling", {2026, 4, 1}, 19000, 25000, 0, 0, false, 15, false, 0, 0, 0, 0, false, EsiMark::Set},
        // HRA an ESI head already: 6,000 + 9,000 = 15,000; the 1,500 above half is within the HRA
        // counted, not added again (113 and 488, not 124 and 537 on 16,500).
        {"HRA already among the ESI heads is counted once", {2026, 1, 1}, 6000, 9000, 0, 0, true, 0, false, 15000, 113, 488, 113, true, EsiMark::Keep},
        // Conveyance 2,000 an ESI head and excluded, HRA 15,000 excluded only: 27,000 paid, 17,000
        // excluded, 3,500 above half of which the conveyance carries 2,000: 10,000 + 2,000 + 1,500
        // = 13,500 (101.25 -> 102, 438.75 -> 439).
        {"an excluded ESI head carries part of the excess", {2026, 1, 1}, 10000, 15000, 2000, 0, false, 0, false, 13500, 102, 439, 102, true, EsiMark::Keep},
        // Overtime 8,000 (excluded, not an ESI head): 44,000 paid, 24,000 excluded, 2,000 above
        // half, wages 22,000 charged (165, 715). Without the overtime the 36,000 has 16,000
        // excluded, within half: 20,000 decides the coverage.
        {"overtime is left out of the coverage wages", {2026, 4, 1}, 20000, 16000, 0, 8000, false, 0, false, 22000, 165, 715, 165, true, EsiMark::Keep},
    };
    for (const auto& c : cases) {
        EmployeeMonth m(c.month);
        Head& b = m.head(QStringLiteral("Basic"));
        b.esi = true;
        m.line(m.run.heads[b.id], c.basic);
        Head& hra = m.head(QStringLiteral("HRA"));
        hra.codeExclusion = true;
        hra.esi = c.hraEsi;
        m.line(m.run.heads[hra.id], c.hra);
        if (c.conveyance) {
            Head& conv = m.head(QStringLiteral("Conveyance"));
            conv.codeExclusion = true;
            conv.esi = true;
            m.line(m.run.heads[conv.id], c.conveyance);
        }
        if (c.overtime) {
            Head& ot = m.head(QStringLiteral("Overtime"), QStringLiteral("E"), false);
            ot.overtime = true;
            ot.codeExclusion = true;
            m.line(m.run.heads[ot.id], c.overtime);
        }
        m.in.lop = c.lop;
        m.in.esiEarlierMonthInPeriod = c.coveredEarlier;
        const int e = m.statutoryLine(QStringLiteral("ESIC")).headId;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << c.name << ": " << r.reason.toStdString();
        const Line& l = *m.resultLine(r, e);
        EXPECT_DOUBLE_EQ(l.onAmt, c.wages) << c.name;
        EXPECT_DOUBLE_EQ(l.pamount, c.pamount) << c.name;
        EXPECT_DOUBLE_EQ(l.esiBaseEmplr, c.employer) << c.name;
        EXPECT_DOUBLE_EQ(l.amount, c.amount) << c.name;
        EXPECT_EQ(r.esiCovered, c.covered) << c.name;
        EXPECT_EQ(r.esiMark, c.mark) << c.name;
    }
}

// The PF line still takes the same excess when the ESI line takes it too; an ESI head's HRA
// leaves the PF wages alone.
TEST(EsiCodeWages, PfAndEsiLinesTakeTheSameExcess)
{
    TempHome home;
    for (bool hraEsi : {false, true}) {
        PfMonth m({2026, 1, 1}, 10000);
        m.run.heads[m.basicHead].esi = true;
        Head& hra = m.head(QStringLiteral("HRA"));
        hra.codeExclusion = true;
        hra.esi = hraEsi;
        m.line(m.run.heads[hra.id], 15000);
        const int e = m.statutoryLine(QStringLiteral("ESIC")).headId;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        // PF on 12,500: 1,500, whatever the HRA's ESI mark.
        EXPECT_DOUBLE_EQ(m.pf(r).onAmt, 12500) << hraEsi;
        EXPECT_DOUBLE_EQ(m.pf(r).pamount, 1500) << hraEsi;
        EXPECT_DOUBLE_EQ(r.codeWagesAdded, 2500) << hraEsi;
        // ESI on 12,500 (94), or on the 25,000 of two ESI heads (187.50 -> 188) with the
        // coverage decided in an earlier month; here January is his first month in the period,
        // so 25,000 is above the ceiling and nothing is charged.
        EXPECT_DOUBLE_EQ(m.resultLine(r, e)->onAmt, hraEsi ? 0 : 12500) << hraEsi;
        EXPECT_DOUBLE_EQ(m.resultLine(r, e)->pamount, hraEsi ? 0 : 94) << hraEsi;
        EXPECT_DOUBLE_EQ(r.totals.totalDeductions, hraEsi ? 1500 : 1594) << hraEsi;
    }
}

// A PF ceiling setting below the statutory ceiling of a day yields to it on that day without a
// word (nothing to change when the law rises); an ESI ceiling setting below the law is noted once.
// The ceiling rises from 15,000 to 25,000 on 17 September 2026.
TEST(CeilingSettings, APfSettingBelowTheLawYieldsWithoutANote)
{
    TempHome home;
    overridePfCeilingChangeInSeptember2026();
    struct {
        QDate month;
        int setting;
        const char* value;
        const char* mentions; // blank: no note
    } cases[] = {
        {{2026, 9, 1}, Setting::PFOnMaximumSalary, "15000", ""},
        {{2026, 8, 1}, Setting::PFOnMaximumSalary, "15000", ""},
        {{2026, 10, 1}, Setting::PFOnMaximumSalary, "15000", ""},
        {{2024, 6, 1}, Setting::PFOnMaximumSalary, "12000", ""},
        {{2014, 8, 1}, Setting::PFOnMaximumSalaryBeforeSEP2014, "5000", ""},
        {{2024, 6, 1}, Setting::ESICOnMaximumSalary, "15000", "ESIC On Maximum Salary"},
        {{2024, 6, 1}, Setting::ESICOnMaximumSalary, "21000", ""},
    };
    for (const auto& c : cases) {
        RunConstants run = monthRun(c.month);
        run.ctx.settings.setText(c.setting, QLatin1String(c.value));
        const QStringList notes = prepareRun(run);
        if (!*c.mentions) {
            EXPECT_TRUE(notes.isEmpty()) << notes.join(QLatin1Char('/')).toStdString();
            continue;
        }
        ASSERT_EQ(notes.size(), 1) << c.value;
        EXPECT_TRUE(notes[0].contains(QLatin1String(c.mentions))) << notes[0].toStdString();
        EXPECT_TRUE(notes[0].contains(QStringLiteral("(Utility > Controls, ESIC Module) holds %1,").arg(QLatin1String(c.value))))
            << notes[0].toStdString();
    }
    // The law's ceiling, not the setting, caps the PF line in September 2026: 8,000 + 9,333.33.
    PfMonth m({2026, 9, 1}, 20000);
    m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    EXPECT_DOUBLE_EQ(m.pf(m.compute()).onAmt, 17333.33);
}

TEST(EsiRateSetting, DisagreementWithTheDatedRateIsNotedOnce)
{
    TempHome home;
    struct {
        QDate month;
        const char* setting;
        bool noted;
    } cases[] = {{{2019, 7, 1}, "1.75", true}, {{2019, 7, 1}, "0.75", false}, {{2019, 6, 1}, "1.75", false}, {{2019, 6, 1}, "0.75", true}};
    for (const auto& c : cases) {
        RunConstants run = monthRun(c.month);
        run.ctx.settings.setText(Setting::ESIPercent, QLatin1String(c.setting));
        run.ctx.esiPercent = run.ctx.settings.number(Setting::ESIPercent);
        EXPECT_EQ(prepareRun(run).size(), c.noted ? 1 : 0) << c.setting;
    }
}

struct PtCase {
    const char* name;
    int month;
    const char* gender;
    bool secondAmount;
    double wages;
    double pamount, amount;
    bool missing;
};

const PtCase kPtCases[] = {
    {"middle slab", 6, "M", false, 9000, 175, 175, false},
    {"between two slabs goes to the next", 6, "M", false, 7500.5, 175, 175, false},
    {"above the last slab", 6, "M", false, 10000000, 0, 0, true},
    {"February extra on 200", 2, "M", false, 12000, 300, 200, false},
    {"March has no extra here", 3, "M", false, 12000, 200, 200, false},
    {"second amount for a woman", 6, "F", true, 12000, 0, 0, false},
    {"second amount, blank gender", 6, "", true, 12000, 0, 0, false},
    {"second amount, a man", 6, "M", true, 12000, 200, 200, false},
    // Both bounds of a slab belong to it.
    {"on the upper bound of a slab", 6, "M", false, 10000, 175, 175, false},
    {"on the lower bound of a slab", 6, "M", false, 10001, 200, 200, false},
    {"on the bound of the first slab", 6, "M", false, 7500, 0, 0, false},
};

class PtLine : public ::testing::TestWithParam<PtCase> {};

TEST_P(PtLine, Slabs)
{
    TempHome home;
    const PtCase& c = GetParam();
    EmployeeMonth m(QDate(c.month <= 3 ? 2025 : 2024, c.month, 1));
    m.in.employee.gender = QLatin1String(c.gender);
    m.in.employee.location = 3;
    m.in.employee.febExtraOn = 200;
    m.in.employee.febExtra = 100;
    m.run.ptSlabs[3] = {{0, 7500, 0, 0, false}, {7501, 10000, 175, 0, false}, {10001, 9999999, 200, 0, c.secondAmount}};
    Head& b = m.head(QStringLiteral("Basic"), QStringLiteral("E"), false);
    b.ptax = true;
    m.line(m.run.heads[b.id], c.wages);
    const int pt = m.statutoryLine(QStringLiteral("Professional Tax"), false).headId;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed);
    EXPECT_DOUBLE_EQ(m.resultLine(r, pt)->pamount, c.pamount);
    EXPECT_DOUBLE_EQ(m.resultLine(r, pt)->amount, c.amount);
    EXPECT_EQ(!r.ptSlabMissing.isEmpty(), c.missing);
    if (c.missing) {
        EXPECT_TRUE(r.ptSlabMissing.contains(QStringLiteral("Asha Rao")));
    }
}

INSTANTIATE_TEST_SUITE_P(Pt, PtLine, ::testing::ValuesIn(kPtCases), [](const auto& i) { return caseName(i.param.name); });

// A slab with February extras of its own takes them; the location's single pair serves only
// slabs without.
TEST(PtLocation, EachSlabCarriesItsOwnFebruaryExtra)
{
    TempHome home;
    EmployeeMonth m({2025, 2, 1});
    m.in.employee.gender = QStringLiteral("M");
    m.in.employee.location = 3;
    m.in.employee.febExtraOn = 200;
    m.in.employee.febExtra = 100;
    PtSlab middle{7501, 10000, 175};
    middle.febExtra = 25;
    middle.febExtraOn = 175;
    m.run.ptSlabs[3] = {{0, 7500, 0}, middle, {10001, 9999999, 200}};
    Head& b = m.head(QStringLiteral("Basic"), QStringLiteral("E"), false);
    b.ptax = true;
    m.line(m.run.heads[b.id], 9000);
    const int pt = m.statutoryLine(QStringLiteral("Professional Tax"), false).headId;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed);
    EXPECT_DOUBLE_EQ(m.resultLine(r, pt)->pamount, 200);
    EXPECT_DOUBLE_EQ(m.resultLine(r, pt)->amount, 175);
}

// A January leaver's row moved into the February settlement pays January's tax: 200, not the
// February 300 of those in service in February.
TEST(PtLocation, AMovedRowPaysTheTaxOfItsOwnMonth)
{
    TempHome home;
    for (const bool moved : {false, true}) {
        EmployeeMonth m({2025, 2, 1});
        m.in.employee.gender = QStringLiteral("M");
        m.in.employee.location = 3;
        m.in.employee.febExtraOn = 200;
        m.in.employee.febExtra = 100;
        m.run.ptSlabs[3] = {{0, 7500, 0}, {7501, 10000, 175}, {10001, 9999999, 200}};
        Head& b = m.head(QStringLiteral("Basic"), QStringLiteral("E"), false);
        b.ptax = true;
        m.line(m.run.heads[b.id], 12000);
        const int pt = m.statutoryLine(QStringLiteral("Professional Tax"), false).headId;
        if (moved) {
            m.in.employee.dor = QDate(2025, 1, 31);
            m.in.month.oldMonth = QDate(2025, 1, 1);
        }
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, pt)->pamount, moved ? 200 : 300) << moved;
    }
}

TEST(PtLocation, WithoutSlabsTheLineIsUntouched)
{
    TempHome home;
    EmployeeMonth m({2024, 6, 1});
    m.in.employee.location = 4;
    Head& b = m.head(QStringLiteral("Basic"), QStringLiteral("E"), false);
    b.ptax = true;
    m.line(m.run.heads[b.id], 12000);
    Line& l = m.statutoryLine(QStringLiteral("Professional Tax"));
    l.manual = true;
    l.pamount = 200;
    const int pt = l.headId;
    const auto r = m.compute();
    EXPECT_DOUBLE_EQ(m.resultLine(r, pt)->pamount, 200);
    EXPECT_DOUBLE_EQ(r.totals.totalDeductions, 0);
    EXPECT_TRUE(r.ptSlabMissing.isEmpty());
}

TEST(EmployerNps, TenPercentOfBasicOrTheStructure)
{
    TempHome home;
    struct {
        const char* setting;
        std::optional<double> structure;
        double pamount, amount, onAmt, yearToDate;
    } cases[] = {
        {"", 4000, 2500, 3000, 25000, 7500},
        {"Y", 4000, 4000, 4000, 4000, 9000},
        {"Y", std::nullopt, 11, 22, 33, 5011},
    };
    for (const auto& c : cases) {
        EmployeeMonth m({2024, 6, 1});
        m.run.ctx.headEmployerNPS = QStringLiteral("Employer NPS");
        m.run.ctx.settings.setText(Setting::Calculate80CCDEmployersContributionManually, QLatin1String(c.setting));
        Head& b = m.head(QStringLiteral("Basic"));
        b.nature = QStringLiteral("BASIC");
        m.line(m.run.heads[b.id], 30000);
        m.in.lop = 5;
        Head& n = m.head(QStringLiteral("Employer NPS"), QStringLiteral("E"), false);
        n.nature = QStringLiteral("80 CCD2");
        const int nps = n.id;
        Line& l = m.line(m.run.heads[nps], 0);
        l.pamount = 11;
        l.amount = 22;
        l.onAmt = 33;
        m.in.npsStructureAmount = c.structure;
        m.in.npsOtherMonths = 5000;
        m.in.npsInvestId = 9;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed);
        EXPECT_DOUBLE_EQ(m.resultLine(r, nps)->pamount, c.pamount) << c.setting;
        EXPECT_DOUBLE_EQ(m.resultLine(r, nps)->amount, c.amount);
        EXPECT_DOUBLE_EQ(m.resultLine(r, nps)->onAmt, c.onAmt);
        EXPECT_DOUBLE_EQ(r.totals.net, 25000); // in neither total
        ASSERT_TRUE(r.saving);
        EXPECT_DOUBLE_EQ(r.saving->amount, c.yearToDate);
        EXPECT_EQ(r.saving->investId, 9);
    }
}

} // namespace
