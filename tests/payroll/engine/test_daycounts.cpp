#include "enginefixture.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace zorv::test;

namespace {

struct DayCase {
    const char* name;
    bool weeklyOffSetting;
    QDate doj;
    QDate dor;
    const char* offDay;        // grade weekly-off day: "SUN", "THU" or ""
    double monthDays;          // 0: the cycle's days
    QDate cycleStartSetting;
    double periodDays, monthDivisor, serviceDays;
};

// June 2024: Sundays 2, 9, 16, 23, 30; holiday on Wednesday 5 June.
const DayCase kDayCases[] = {
    {"whole month", true, {2010, 1, 1}, {}, "SUN", 0, {}, 30, 24, 24},
    {"joined 10 June", true, {2024, 6, 10}, {}, "SUN", 0, {}, 21, 24, 18},
    // A weekly off on the day of joining is a day of service, paid: 9 to 30 June less the
    // Sundays 16, 23 and 30.
    {"joined on Sunday 9 June", true, {2024, 6, 9}, {}, "SUN", 0, {}, 22, 24, 19},
    {"left 20 June", true, {2010, 1, 1}, {2024, 6, 20}, "SUN", 0, {}, 20, 24, 14},
    {"setting off, joined 10 June", false, {2024, 6, 10}, {}, "SUN", 0, {}, 21, 30, 21},
    {"Thursday off", true, {2010, 1, 1}, {}, "THU", 0, {}, 30, 25, 25},
    {"average days 26, left 3 June", false, {2010, 1, 1}, {2024, 6, 3}, "", 26, {}, 3, 26, 3},
    {"joined before, left after the cycle", true, {2024, 5, 31}, {2024, 7, 1}, "", 0, {}, 30, 29, 29},
    // Cycle 21 May to 20 June (31 days): joined 1 June leaves 20 days of the cycle.
    {"cycle from the 21st, joined 1 June", false, {2024, 6, 1}, {}, "", 0, {2024, 3, 21}, 20, 31, 20},
    // Holidays and weekly offs always walk the calendar month, whatever the cycle.
    {"cycle from the 21st, Sundays off", true, {2010, 1, 1}, {}, "SUN", 0, {2024, 3, 21}, 31, 25, 25},
};

class DayCounts : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayCounts, Counts)
{
    TempHome home;
    const DayCase& c = GetParam();
    EmployeeMonth m({2024, 6, 1}, c.cycleStartSetting);
    if (c.monthDays)
        m.run.ctx.monthDays = c.monthDays;
    m.run.ctx.settings.setText(Setting::WeeklyOffShouldEffectInSalaryCalculation, c.weeklyOffSetting ? "y" : "N");
    m.run.holidays.insert(QDate(2024, 6, 5));
    m.in.employee.doj = c.doj;
    m.in.employee.dor = c.dor;
    if (QLatin1String(c.offDay) == QLatin1String("SUN"))
        m.in.employee.gradeOff[7] = true;
    if (QLatin1String(c.offDay) == QLatin1String("THU"))
        m.in.employee.gradeOff[4] = true;
    const auto dc = dayCounts(m.run, m.in);
    EXPECT_EQ(dc.periodDays, c.periodDays);
    EXPECT_EQ(dc.monthDivisor, c.monthDivisor);
    EXPECT_EQ(dc.serviceDays, c.serviceDays);
}

INSTANTIATE_TEST_SUITE_P(June2024, DayCounts, ::testing::ValuesIn(kDayCases),
                         [](const auto& i) { return caseName(i.param.name); });

TEST(DayCountsArrears, ArrearDivisorLessTheEmployeesOwnWeeklyOffs)
{
    TempHome home;
    // May 2024 has Sundays 5, 12, 19 and 26.
    struct {
        double arrearDays;
        const char* setting;
        int expected;
    } cases[] = {{5, "Y", 27}, {0, "Y", 31}, {5, "N", 31}};
    for (const auto& c : cases) {
        EmployeeMonth m({2024, 6, 1});
        m.run.ctx.settings.setText(Setting::WeeklyOffShouldEffectInSalaryCalculation, c.setting);
        m.in.employee.weeklyOff = QStringLiteral("sun");
        m.in.arrearDays = c.arrearDays;
        EXPECT_EQ(dayCounts(m.run, m.in).arrearDivisor, c.expected) << c.arrearDays << c.setting;
    }
}

TEST(DayCountsArrears, PreviousMonthJoiningDays)
{
    TempHome home;
    const auto june = monthRun({2024, 6, 1}).ctx;
    EXPECT_EQ(previousMonthJoiningDays(june, {2024, 5, 20}, false), 12);
    EXPECT_EQ(previousMonthJoiningDays(june, {2024, 5, 20}, true), 0);
    EXPECT_EQ(previousMonthJoiningDays(june, {2024, 4, 30}, false), 0);
    const auto april = monthRun({2024, 4, 1}).ctx;
    EXPECT_EQ(previousMonthJoiningDays(april, {2024, 3, 20}, false), 0);
}

TEST(DayCountsSettlement, PrintDaysFromStartToLeaving)
{
    TempHome home;
    EmployeeMonth m({2024, 6, 1});
    m.in.employee.dor = QDate(2024, 6, 15);
    m.in.month.startDate = QDate(2024, 6, 1);
    // What an earlier calculation left in the row counts for nothing: the days are the
    // settlement's own, 1 to 15 June against June's 30.
    m.in.month.workDays = 31;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    EXPECT_EQ(r.settlementPrintDays, 15);
    EXPECT_EQ(r.totals.periodDays, 15);
    EXPECT_EQ(r.totals.workDays, 15);

    m.in.employee.dor = QDate();
    const auto refused = m.compute();
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("date of leaving"))) << refused.reason.toStdString();

    // A start after the day of leaving pays no negative days: the month is refused.
    m.in.employee.dor = QDate(2024, 6, 15);
    m.in.month.startDate = QDate(2024, 6, 16);
    const auto late = m.compute();
    EXPECT_EQ(late.outcome, Outcome::Refused);
    EXPECT_TRUE(late.reason.contains(QStringLiteral("16/06/2024"))) << late.reason.toStdString();
}

// A leaver relieved on 15 June 2024 whose row is counted in the July 2024 run. June: Sundays 2, 9,
// 16, 23, 30 and the holiday of 5 June; July has 31 days, and a holiday on 10 July.
struct SettlementDayCase {
    const char* name;
    QDate oldMonth;            // the row moved in from June, or none
    QDate startDate;           // the settlement's first day paid, or none
    bool weeklyOffSetting;
    double periodDays, monthDivisor, serviceDays;
};

const SettlementDayCase kSettlementDayCases[] = {
    // Moved in from June before its start date is given: June's own days, 15 of June's 30.
    {"moved from June", {2024, 6, 1}, {}, false, 15, 30, 15},
    {"moved from June, started 1 June", {2024, 6, 1}, {2024, 6, 1}, false, 15, 30, 15},
    // Paid from 11 June: 5 days against 30 (10 before the start, 15 after leaving).
    {"moved from June, started 11 June", {2024, 6, 1}, {2024, 6, 11}, false, 5, 30, 5},
    // Days off as the engine counts them for a June leaver: June's 6 off the divisor, then the
    // 15 days after leaving: 24 - 15 = 9.
    {"moved from June, Sundays off", {2024, 6, 1}, {}, true, 15, 24, 9},
    // A settlement row of the month of relieving without a move counts June too.
    {"settlement row of June", {}, {2024, 6, 1}, false, 15, 30, 15},
    // Neither moved nor settled: relieved before July, no day of July is his.
    {"ordinary row after relieving", {}, {}, false, 0, 31, 0},
};

class SettlementDayCounts : public ::testing::TestWithParam<SettlementDayCase> {};

TEST_P(SettlementDayCounts, CountTheMonthOfRelieving)
{
    TempHome home;
    const SettlementDayCase& c = GetParam();
    EmployeeMonth m({2024, 7, 1});
    m.run.ctx.settings.setText(Setting::WeeklyOffShouldEffectInSalaryCalculation, c.weeklyOffSetting ? "Y" : "N");
    m.run.holidays = {QDate(2024, 6, 5), QDate(2024, 7, 10)};
    m.in.employee.gradeOff[7] = true;
    m.in.employee.dor = QDate(2024, 6, 15);
    m.in.month.oldMonth = c.oldMonth;
    m.in.month.startDate = c.startDate;
    const auto dc = dayCounts(m.run, m.in);
    EXPECT_EQ(dc.periodDays, c.periodDays);
    EXPECT_EQ(dc.monthDivisor, c.monthDivisor);
    EXPECT_EQ(dc.serviceDays, c.serviceDays);
}

INSTANTIATE_TEST_SUITE_P(RelievedInJune2024, SettlementDayCounts, ::testing::ValuesIn(kSettlementDayCases),
                         [](const auto& i) { return caseName(i.param.name); });

// The pay of a June leaver moved into July: Basic 15,000 for 15 of June's 30 days, whatever the
// month the row is counted in.
TEST(DayCountsSettlement, AMovedRowIsPaidItsOwnDaysOfItsOwnMonth)
{
    TempHome home;
    EmployeeMonth m({2024, 7, 1});
    const Head& basic = m.head(QStringLiteral("Basic"));
    m.line(basic, 15000);
    m.in.employee.dor = QDate(2024, 6, 15);
    m.in.month.oldMonth = QDate(2024, 6, 1);
    m.in.month.workDays = 31;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    const Line* l = m.resultLine(r, basic.id);
    ASSERT_NE(l, nullptr);
    EXPECT_DOUBLE_EQ(l->pamount, 7500);
    EXPECT_EQ(r.totals.workDays, 15);
    EXPECT_EQ(r.totals.periodDays, 15);
}

} // namespace
