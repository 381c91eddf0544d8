#include "enginefixture.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace zorv::test;

namespace {

struct ArrearMonth : EmployeeMonth {
    explicit ArrearMonth(const QDate& month, double base) : EmployeeMonth(month)
    {
        run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("y"));
        basicHead = head(QStringLiteral("Basic")).id;
        line(run.heads[basicHead], base);
        in.historyLoaded = true;
    }
    void earlier(const QDate& month, double base, bool previousYear = false, bool withAttendance = true, double workDays = 0,
                 double lop = 0)
    {
        HistoryLine h;
        h.id = 900 + qint64(in.history.size());
        h.month = month;
        h.headId = basicHead;
        h.previousYear = previousYear;
        h.baseAmount = base;
        h.pamount = base;
        in.history.push_back(h);
        if (withAttendance)
            in.historyMonths.push_back({month, previousYear, lop, workDays});
    }
    double column(const EmployeeResult& r, const QDate& month, bool previousYear = false) const
    {
        for (const HistoryLine& h : r.historyWrites)
            if (h.month == month && h.previousYear == previousYear)
                return h.next[size_t(run.ctx.monthStart.month())];
        return -1;
    }
    int basicHead = 0;
};

// A head raised from `before` to `after` from 1 June, paid with August: August's line at the new
// amount, and June's and July's lines (whole months, 30 and 31 days) at the old one.
void increasedFromJune(EmployeeMonth& m, int head, double before, double after)
{
    m.line(m.run.heads[head], after).amountPrv = before;
    for (const QDate month : {QDate(2026, 6, 1), QDate(2026, 7, 1)}) {
        HistoryLine h;
        h.id = 900 + qint64(m.in.history.size());
        h.month = month;
        h.headId = head;
        h.baseAmount = h.pamount = h.amount = before;
        m.in.history.push_back(h);
    }
    m.in.historyMonths = {{{2026, 6, 1}, false, 0, 30}, {{2026, 7, 1}, false, 0, 31}};
    m.in.historyLoaded = true;
}

TEST(Arrears, ManualArrearsAtTheDailyDifference)
{
    TempHome home;
    ArrearMonth m({2024, 7, 1}, 12000); // June has 30 days
    m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("N"));
    m.in.lines[0].amountPrv = 10000;
    m.in.arrearDays = 15;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, 1000);
    EXPECT_DOUBLE_EQ(r.lines[0].pamount, 13000);
    // June's part is kept on June's line, which is added.
    ASSERT_EQ(r.historyWrites.size(), 1u);
    EXPECT_EQ(r.historyWrites[0].month, QDate(2024, 6, 1));
    EXPECT_DOUBLE_EQ(r.historyWrites[0].next[7], 1000);
}

// An increment effective 1 June 2026 paid with August (arrears not automatic): Basic 9,000 to
// 14,000 and Special 5,000 to 8,000 (PF heads), HRA 3,600 to 5,600. Each earlier month pays its
// own days at its own divisor and keeps its part on its line; PF on the arrear follows each
// month's ceiling: June and July paid 14,000 of PF wages, so each leaves 1,000 under 15,000.
TEST(Arrears, DifferenceArrearWorkedMonthByMonthWithPfUnderEachMonthsCeiling)
{
    TempHome home;
    const struct {
        const char* name;
        const char* setting40;
        double days;
        double basic, hra, special;   // arrears
        double junePart, julyPart;    // Basic's part kept on June's and July's lines
        double pfArrear;
    } cases[] = {
        // June and July whole: 5,000 + 2,000 + 3,000 a month, 20,000 (not 10,000 x 61 / 31 = 19,677);
        // PF 12% of 1,000 + 1,000 = 240 (not 12% of 15,742 = 1,889).
        {"61 days, setting blank", "", 61, 10000, 4000, 6000, 5000, 5000, 240},
        {"61 days, setting N", "N", 61, 10000, 4000, 6000, 5000, 5000, 240},
        // 15 days of July: 5,000 x 15/31 = 2,419, 2,000 x 15/31 = 968, 3,000 x 15/31 = 1,452;
        // July's PF wages 14,000 + 3,871 are capped at 15,000: PF on 1,000 = 120.
        {"15 days of July", "", 15, 2419, 968, 1452, -1, 2419, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeMonth m({2026, 8, 1});
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QLatin1String(c.setting40));
        m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
        Head& basic = m.head(QStringLiteral("Basic"));
        basic.pf = true;
        Head& hra = m.head(QStringLiteral("HRA"));
        Head& special = m.head(QStringLiteral("Special"));
        special.pf = true;
        const struct {
            int head;
            double before, after;
        } structure[] = {{basic.id, 9000, 14000}, {hra.id, 3600, 5600}, {special.id, 5000, 8000}};
        for (const auto& s : structure)
            increasedFromJune(m, s.head, s.before, s.after);
        const int pfHead = m.statutoryLine(QStringLiteral("PF")).headId;
        m.in.arrearDays = c.days;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, basic.id)->pamountPrv, c.basic);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hra.id)->pamountPrv, c.hra);
        EXPECT_DOUBLE_EQ(m.resultLine(r, special.id)->pamountPrv, c.special);
        const auto part = [&](const QDate& month) {
            for (const HistoryLine& h : r.historyWrites)
                if (h.headId == basic.id && h.month == month)
                    return h.next[8];
            return -1.0;
        };
        EXPECT_DOUBLE_EQ(part({2026, 6, 1}), c.junePart);
        EXPECT_DOUBLE_EQ(part({2026, 7, 1}), c.julyPart);
        const Line* pf = m.resultLine(r, pfHead);
        EXPECT_DOUBLE_EQ(pf->pamountPrv, c.pfArrear);
        EXPECT_DOUBLE_EQ(pf->pamount, 1800 + c.pfArrear);   // the month's own 22,000 capped at 15,000
        const double arrears = c.basic + c.hra + c.special;
        EXPECT_DOUBLE_EQ(r.totals.net, 27600 + arrears - 1800 - c.pfArrear);
    }
}

// The PF wage ceiling rose from 15,000 to 25,000 on 17 September 2026; an arrear takes the ceiling
// of the month it was earned in. Basic (a PF head) 14,000 to 24,000 from 1 August 2026, paid with
// November (92 days: August, September and October whole):
//   August under 15,000:              15,000 - 14,000                          =  1,000
//   September, 16 days under 15,000 and 14 under 25,000:
//                                     8,000 + 24,000 x 14/30 (11,200) - 14,000 =  5,200
//   October under 25,000:             24,000 - 14,000                          = 10,000
// PF on the arrears 12% of 16,200 = 1,944; November's own 24,000 under 25,000: 2,880.
TEST(Arrears, EachEarnedMonthUnderItsOwnPfCeilingAcrossTheRiseOf17September2026)
{
    TempHome home;
    EmployeeMonth m({2026, 11, 1});
    m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    Head& basic = m.head(QStringLiteral("Basic"));
    basic.pf = true;
    m.line(m.run.heads[basic.id], 24000).amountPrv = 14000;
    const QDate months[] = {{2026, 8, 1}, {2026, 9, 1}, {2026, 10, 1}};
    for (const QDate& month : months) {
        HistoryLine h;
        h.id = 900 + qint64(m.in.history.size());
        h.month = month;
        h.headId = basic.id;
        h.baseAmount = h.pamount = h.amount = 14000;
        m.in.history.push_back(h);
        m.in.historyMonths.push_back({month, false, 0, double(month.daysInMonth())});
    }
    m.in.historyLoaded = true;
    m.in.arrearDays = 92;
    const int pfHead = m.statutoryLine(QStringLiteral("PF")).headId;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    EXPECT_DOUBLE_EQ(m.resultLine(r, basic.id)->pamountPrv, 30000);
    const Line* pf = m.resultLine(r, pfHead);
    EXPECT_DOUBLE_EQ(pf->onAmtPrv, 16200);
    EXPECT_DOUBLE_EQ(pf->pamountPrv, 1944);
    EXPECT_DOUBLE_EQ(pf->pamount, 2880 + 1944);
}

// The same increment where the earlier months were already paid above the ceiling: Basic 80,000 to
// 88,000 and Special 40,000 to 44,000 from 1 June, paid with August. June and July each paid
// 1,20,000 of PF wages, above 15,000, so their arrears of 24,000 carry no PF; the setting left
// blank must not bring the whole arrear back as PF wages (12% of 24,000 = 2,880).
TEST(Arrears, DifferenceArrearOfMonthsAboveTheCeilingCarriesNoPf)
{
    TempHome home;
    for (const char* setting40 : {"", "N"}) {
        SCOPED_TRACE(setting40);
        EmployeeMonth m({2026, 8, 1});
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QLatin1String(setting40));
        m.run.ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
        Head& basic = m.head(QStringLiteral("Basic"));
        basic.pf = true;
        Head& special = m.head(QStringLiteral("Special"));
        special.pf = true;
        const struct {
            int head;
            double before, after;
        } structure[] = {{basic.id, 80000, 88000}, {special.id, 40000, 44000}};
        for (const auto& s : structure)
            increasedFromJune(m, s.head, s.before, s.after);
        const int pfHead = m.statutoryLine(QStringLiteral("PF")).headId;
        m.in.arrearDays = 61;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, basic.id)->pamountPrv, 16000);
        EXPECT_DOUBLE_EQ(m.resultLine(r, special.id)->pamountPrv, 8000);
        const Line* pf = m.resultLine(r, pfHead);
        EXPECT_DOUBLE_EQ(pf->pamountPrv, 0);
        EXPECT_DOUBLE_EQ(pf->pamount, 1800);
    }
}

// Arrears not worked automatically, reaching back over the start of the year: May 2024 with an
// increment from 20 February 2024, Basic 10,000 to 12,000 (2,000 a month). April's part is kept
// on this year's April line; March's and February's on the year before's copies, February at its
// own 29 days (2,000 x 10 / 29 = 689.66), not this year's 28 (714.29). Without the copies no
// month keeps a part, though the whole arrear is paid.
TEST(Arrears, ManualArrearsKeepEachMonthOnItsOwnYearsLine)
{
    TempHome home;
    const struct {
        const char* name;
        double days;
        bool copies;
        double april, march, february;   // the parts kept; -1: none
        double arrear;
    } cases[] = {
        // 2,000 x 10 / 30 = 666.67
        {"10 days of April", 10, false, 667, -1, -1, 667},
        {"to 20 February, with the year before's copies", 71, true, 2000, 2000, 690, 4690},
        {"to 20 February, without them", 71, false, -1, -1, -1, 4690},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArrearMonth m({2024, 5, 1}, 12000);
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("N"));
        m.run.previousYearCopies = c.copies;
        m.in.lines[0].amountPrv = 10000;
        m.in.increments.push_back({m.basicHead, 10000, QDate(2024, 2, 20)});
        m.in.arrearDays = c.days;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, c.arrear);
        EXPECT_DOUBLE_EQ(m.column(r, {2024, 4, 1}), c.april);
        EXPECT_DOUBLE_EQ(m.column(r, {2024, 3, 1}, true), c.march);
        EXPECT_DOUBLE_EQ(m.column(r, {2024, 2, 1}, true), c.february);
        EXPECT_DOUBLE_EQ(m.column(r, {2024, 4, 1}, true), -1);
    }
}

TEST(Arrears, IncrementAllocatedToTheMonthsItCovers)
{
    TempHome home;
    struct {
        const char* name;
        double mayLop;
        double april, may;
    } cases[] = {
        // From 17 April: 14 of 30 days of April (933), the whole of May (2,000).
        {"no loss of pay", 0, 933, 2000},
        // Three unpaid days of May take their part off May's arrear: 28 of 31 days (1,806).
        {"loss of pay in May", 3, 933, 1806},
    };
    for (const auto& c : cases) {
        ArrearMonth m({2024, 6, 1}, 12000);
        m.earlier({2024, 4, 1}, 10000);
        m.earlier({2024, 5, 1}, 10000, false, true, 0, c.mayLop);
        m.in.increments.push_back({m.basicHead, 10000});
        m.in.arrearDays = 45;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.column(r, {2024, 4, 1}), c.april) << c.name;
        EXPECT_DOUBLE_EQ(m.column(r, {2024, 5, 1}), c.may) << c.name;
        EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, c.april + c.may) << c.name;
        EXPECT_DOUBLE_EQ(r.lines[0].pamount, 12000 + c.april + c.may) << c.name;
    }
}

// A month whose line of the head is missing is added and taken as a month that paid the head:
// the first month entered part-way pays its days without its loss of pay, and a month without
// attendance is paid whole. A month whose line paid nothing pays its days less its loss of pay.
TEST(Arrears, AnEarlierLineAddedNowIsTakenAsAMonthThatPaidTheHead)
{
    TempHome home;
    struct {
        const char* name;
        bool linesPresent; // April and May lines stored with BASE_AMOUNT 0
        bool attendance;   // April 2 and May 3 days of loss of pay
        double april, may;
    } cases[] = {
        // April from 17: 14 of 30 days, 2,000 x 14 / 30 = 933.33; May 28 of 31 days, 1,806.45.
        {"lines added, with attendance", false, true, 933, 1806},
        // No attendance: each month at 100, 2,000 each.
        {"lines added, no attendance", false, false, 2000, 2000},
        // Lines that paid nothing: April (14 - 2) of 30 days, 800; May as above, 1,806.
        {"lines of 0, with attendance", true, true, 800, 1806},
        // Lines that paid nothing, no attendance: April 14 of 30 days, 933; May whole, 2,000.
        {"lines of 0, no attendance", true, false, 933, 2000},
    };
    for (const auto& c : cases) {
        ArrearMonth m({2024, 6, 1}, 12000);
        if (c.linesPresent) {
            m.earlier({2024, 4, 1}, 0, false, false);
            m.earlier({2024, 5, 1}, 0, false, false);
        }
        if (c.attendance)
            m.in.historyMonths = {{{2024, 4, 1}, false, 2, 0}, {{2024, 5, 1}, false, 3, 0}};
        m.in.increments.push_back({m.basicHead, 10000});
        m.in.arrearDays = 45;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.column(r, {2024, 4, 1}), c.april) << c.name;
        EXPECT_DOUBLE_EQ(m.column(r, {2024, 5, 1}), c.may) << c.name;
        EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, c.april + c.may) << c.name;
        EXPECT_DOUBLE_EQ(r.lines[0].pamount, 12000 + c.april + c.may) << c.name;
    }
}

TEST(Arrears, TwoIncrementsUseTheirDifference)
{
    TempHome home;
    ArrearMonth m({2024, 6, 1}, 15000);
    m.earlier({2024, 5, 1}, 10000);
    m.in.increments.push_back({m.basicHead, 10000});
    m.in.increments.push_back({m.basicHead, 11000});
    m.in.arrearDays = 31;
    const auto r = m.compute();
    EXPECT_DOUBLE_EQ(m.column(r, {2024, 5, 1}), 1000);
    EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, 1000);
}

TEST(Arrears, NewJoinerPaidForThePreviousMonthsDays)
{
    TempHome home;
    ArrearMonth m({2024, 6, 1}, 15000);
    m.in.employee.doj = QDate(2024, 5, 22);
    m.in.arrearDays = 10;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    // 15,000 / 31 x 10 = 4,838.71
    EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, 4839);
    ASSERT_EQ(r.historyWrites.size(), 1u);
    EXPECT_EQ(r.historyWrites[0].id, 0); // the May line is added
    EXPECT_EQ(r.historyWrites[0].month, QDate(2024, 5, 1));
    EXPECT_DOUBLE_EQ(r.historyWrites[0].next[6], 4839);
}

TEST(Arrears, WithoutIncrementOrJoiningNothingIsPaidButLinesAreAdded)
{
    TempHome home;
    ArrearMonth m({2024, 6, 1}, 15000);
    m.in.arrearDays = 40;
    const auto r = m.compute();
    EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, 0);
    ASSERT_EQ(r.historyWrites.size(), 2u);
    for (const HistoryLine& h : r.historyWrites) {
        EXPECT_EQ(h.id, 0);
        EXPECT_DOUBLE_EQ(h.next[6], 0);
    }
}

TEST(Arrears, AcrossTheStartOfTheFinancialYear)
{
    TempHome home;
    ArrearMonth m({2024, 5, 1}, 12000);
    m.run.previousYearCopies = true;
    m.earlier({2024, 3, 1}, 10000, true, true, 31);
    m.earlier({2024, 4, 1}, 10000);
    m.in.increments.push_back({m.basicHead, 10000});
    m.in.arrearDays = 45; // from 17 March
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    // March of the previous year counts its own days worked (31 of 31): the whole 2,000.
    EXPECT_DOUBLE_EQ(m.column(r, {2024, 3, 1}, true), 2000);
    EXPECT_DOUBLE_EQ(m.column(r, {2024, 4, 1}), 2000);
    EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, 4000);

    m.run.previousYearCopies = false;
    const auto refused = m.compute();
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("previous year"))) << refused.reason.toStdString();
}

// Arrear days of 0 or below pay no arrear, though an increment would: the month is worked on its
// own days, and the arrears an earlier run of it allocated to May are taken back.
TEST(Arrears, ArrearDaysOfZeroOrBelowPayNothingAndClearTheMonthsColumn)
{
    TempHome home;
    for (double days : {0.0, -2.0, -0.5}) {
        SCOPED_TRACE(days);
        ArrearMonth m({2024, 6, 1}, 15000);
        m.earlier({2024, 5, 1}, 10000);
        m.in.increments.push_back({m.basicHead, 10000});
        m.in.history[0].next[6] = 500;
        m.in.lines[0].next[6] = 300;
        m.in.lines[0].pamountPrv = 500;
        m.in.arrearDays = days;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, 0);
        EXPECT_DOUBLE_EQ(r.lines[0].pamount, 15000);
        EXPECT_TRUE(r.clearArrearColumn);
        EXPECT_EQ(r.lines[0].next[6], 0);
        EXPECT_TRUE(r.historyWrites.empty());
    }
    // One arrear day of May's 31 pays its part, and May keeps it.
    ArrearMonth m({2024, 6, 1}, 15000);
    m.earlier({2024, 5, 1}, 10000);
    m.in.increments.push_back({m.basicHead, 10000});
    m.in.arrearDays = 1;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    EXPECT_DOUBLE_EQ(r.lines[0].pamountPrv, 161);   // 5,000 x 1 / 31 = 161.29
    EXPECT_FALSE(r.clearArrearColumn);
    EXPECT_DOUBLE_EQ(m.column(r, {2024, 5, 1}), 161);
}

TEST(Arrears, DeductionsAndFixedHeadsGetNoArrear)
{
    TempHome home;
    for (auto [ed, workDay] : {std::pair{"D", true}, {"E", false}}) {
        ArrearMonth m({2024, 6, 1}, 0);
        const int id = m.head(QStringLiteral("Other"), QLatin1String(ed), workDay).id;
        m.line(m.run.heads[id], 9000);
        m.in.increments.push_back({id, 6000});
        m.in.arrearDays = 10;
        const auto r = m.compute();
        EXPECT_DOUBLE_EQ(m.resultLine(r, id)->pamountPrv, 0) << ed;
    }
}

// Arrear days are owed only from the date of joining, or from the effective date of the
// increment whose arrear is paid, to the start of the month: 45 days paid in August for a
// 31-day July are refused, naming the limit. Of two increments the earlier one's date counts.
TEST(Arrears, ArrearDaysBoundedByTheDaysThatCanBeOwed)
{
    TempHome home;
    const struct {
        const char* name;
        QDate doj, effect;
        double days;
        const char* refusal;   // nullptr: computed
        QDate laterEffect{};   // a second increment, listed first
    } cases[] = {
        {"joined 1 July, 45 days", {2026, 7, 1}, {}, 45,
         "the arrear days (45) are more than the 31 days that can be owed before August 2026: the employee joined on 01/07/2026"},
        {"joined 1 July, 31 days", {2026, 7, 1}, {}, 31, nullptr},
        {"increment from 1 July, 45 days", {2010, 1, 1}, {2026, 7, 1}, 45,
         "the arrear days (45) are more than the 31 days that can be owed before August 2026: the increment takes effect on 01/07/2026"},
        {"increment from 17 June, 45 days", {2010, 1, 1}, {2026, 6, 17}, 45, nullptr},
        // 17 June to 31 July: 14 days of June and 31 of July, 45 owed (from 1 July only 31).
        {"increments from 17 June and 1 July, 45 days", {2010, 1, 1}, {2026, 6, 17}, 45, nullptr, {2026, 7, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArrearMonth m({2026, 8, 1}, 12000);
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QString());
        m.in.employee.doj = c.doj;
        if (c.laterEffect.isValid())
            m.in.increments.push_back({m.basicHead, 11000, c.laterEffect});
        if (c.effect.isValid())
            m.in.increments.push_back({m.basicHead, 10000, c.effect});
        m.in.arrearDays = c.days;
        const auto r = m.compute();
        if (c.refusal) {
            EXPECT_EQ(r.outcome, Outcome::Refused);
            EXPECT_EQ(r.reason, QLatin1String(c.refusal));
        } else {
            EXPECT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        }
    }
}

} // namespace

namespace {

// A stand-in for the formula evaluator: 40% of Basic's full-month amount (BAMOUNT) or of its
// amount as paid (AAMOUNT), read from the lines the engine hands over.
decltype(RunConstants::evaluateFormula) fortyPercentOfBasic(int basicId, bool asPaid)
{
    return [basicId, asPaid](const Head&, const EmployeeInputs&, const std::vector<Line>& lines, const FormulaDays&) {
        for (const Line& l : lines)
            if (l.headId == basicId)
                return FormulaOutcome{(asPaid ? l.pamount : l.baseAmount) * 40 / 100, {}};
        return FormulaOutcome{0.0, {}};
    };
}

} // namespace

// A formula head's arrear is the difference between each earned month at the new structure and
// that month as paid, as for any head, and is paid once; a head marked "Arrear Not Applicable" is
// paid none.
TEST(Arrears, FormulaHeadsArrearMonthByMonthAndOnceOnly)
{
    TempHome home;
    struct {
        const char* name;
        bool asPaid;              // [Basic_AAMOUNT] rather than [Basic_BAMOUNT]
        double before, after;     // Basic from 1 June, paid with August (61 days)
        double hra, hraArrear;
        double juneShare, julyShare; // the HRA arrear kept on June's and July's lines (-1: none)
        bool notApplicable = false;  // HRA marked "Arrear Not Applicable"
    } cases[] = {
        // Basic 10,000 to 11,000: HRA 4,400 a month, 4,000 as paid: 400 for July (31 days) and
        // 400 for June (30 days), not 400 x 61 / 31.
        {"rate formula", false, 10000, 11000, 4400 + 800, 800, 400, 400},
        // Basic 9,000 to 14,000: August's Basic 14,000 + 10,000 of arrears = 24,000; HRA 40% of
        // it, 9,600 = 5,600 for August and 4,000 of arrears (40% of the 5,000 added to June's and
        // to July's Basic, 2,000 kept on each month's line), and nothing added again.
        {"formula on the amount as paid", true, 9000, 14000, 9600, 4000, 2000, 2000},
        // Marked: August's own 4,400 and no arrear, no month's part.
        {"rate formula marked Arrear Not Applicable", false, 10000, 11000, 4400, 0, -1, -1, true},
        // Marked, on the amount as paid: 40% of August's own 14,000, not of the 24,000 with
        // Basic's arrears.
        {"formula on the amount as paid marked Arrear Not Applicable", true, 9000, 14000, 5600, 0, -1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeMonth m({2026, 8, 1});
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("N"));
        Head& basic = m.head(QStringLiteral("Basic"));
        const int basicId = basic.id;
        increasedFromJune(m, basicId, c.before, c.after);
        Head& hra = m.head(QStringLiteral("HRA"));
        hra.formula = QStringLiteral("=x");
        hra.formulaYieldsMonth = c.asPaid;
        hra.roundOff = true;
        hra.arrearNotApplicable = c.notApplicable;
        const int hraId = hra.id;
        m.line(m.run.heads[hraId], 0).amountPrv = c.before * 40 / 100;
        m.run.evaluateFormula = fortyPercentOfBasic(basicId, c.asPaid);
        m.in.arrearDays = 61;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, basicId)->pamountPrv, (c.after - c.before) * 2);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamount, c.hra);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamountPrv, c.hraArrear);
        // The monthly amount is August's own figure, without the arrear paid with it.
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->amount, c.hra - c.hraArrear);
        const auto share = [&](const QDate& month) {
            for (const HistoryLine& h : r.historyWrites)
                if (h.headId == hraId && h.month == month)
                    return h.next[8];
            return -1.0;
        };
        EXPECT_DOUBLE_EQ(share({2026, 6, 1}), c.juneShare);
        EXPECT_DOUBLE_EQ(share({2026, 7, 1}), c.julyShare);
    }
}

// A formula on the amounts as paid reads each structure line without the arrear paid with it,
// wherever that line stands: here HRA comes first and the lines that carry the arrears come
// after it, the last of them last of all (the engine's second pass reads what the first paid
// them). Increments from 1 June paid with August (61 days), arrears not automatic.
TEST(Arrears, AFormulaOnAmountsAsPaidLeavesOutTheArrearOfEveryLineAfterIt)
{
    TempHome home;
    const struct {
        const char* name;
        double specialBefore, specialAfter;   // no Special line when both are 0
        double hra, hraArrear;
    } cases[] = {
        // Basic 9,000 to 14,000 (arrear 10,000), the last line. HRA 40% of August's own 14,000 =
        // 5,600, and 4,000 of arrears (40% of the 5,000 added to June's and to July's Basic):
        // 9,600. With Basic's arrear read as August's own pay: 40% of 24,000 + 4,000 = 13,600.
        {"Basic last", 0, 0, 9600, 4000},
        // Special 5,000 to 8,000 (arrear 6,000) after Basic, the last line. HRA 40% of 14,000 +
        // 8,000 = 8,800, and 40% of the 8,000 added to each earlier month: 3,200 a month, 6,400:
        // 15,200. With Special's arrear read as August's own pay: 11,200 + 6,400 = 17,600.
        {"Basic, then Special last", 5000, 8000, 15200, 6400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeMonth m({2026, 8, 1});
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("N"));
        Head& hra = m.head(QStringLiteral("HRA"));
        hra.formula = QStringLiteral("=x");
        hra.formulaYieldsMonth = true;
        hra.roundOff = true;
        const int hraId = hra.id;
        const int basicId = m.head(QStringLiteral("Basic")).id;
        const bool special = c.specialAfter != 0;
        const int specialId = special ? m.head(QStringLiteral("Special")).id : 0;
        m.line(m.run.heads[hraId], 0).amountPrv = (9000 + c.specialBefore) * 40 / 100;
        increasedFromJune(m, basicId, 9000, 14000);
        if (special)
            increasedFromJune(m, specialId, c.specialBefore, c.specialAfter);
        ASSERT_EQ(m.in.lines.back().headId, special ? specialId : basicId);
        // 40% of Basic and Special as paid.
        m.run.evaluateFormula = [basicId, specialId](const Head&, const EmployeeInputs&, const std::vector<Line>& lines, const FormulaDays&) {
            double paid = 0;
            for (const Line& l : lines)
                if (l.headId == basicId || (specialId && l.headId == specialId))
                    paid += l.pamount;
            return FormulaOutcome{paid * 40 / 100, {}};
        };
        m.in.arrearDays = 61;
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, basicId)->pamount, 24000);
        EXPECT_DOUBLE_EQ(m.resultLine(r, basicId)->pamountPrv, 10000);
        if (special) {
            EXPECT_DOUBLE_EQ(m.resultLine(r, specialId)->pamountPrv, (c.specialAfter - c.specialBefore) * 2);
        }
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamount, c.hra);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamountPrv, c.hraArrear);
        // The monthly amount is August's own figure, without the arrear paid with it.
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->amount, c.hra - c.hraArrear);
    }
}

// A head ticked "Based on Days Worked" pays a rate formula for the days paid; a formula on the
// amounts as paid already gives the month's amount and is not cut again.
TEST(Formulas, AFormulaOnAmountsAsPaidIsNotCutAgainForTheDays)
{
    TempHome home;
    struct {
        const char* name;
        bool asPaid;
        QDate doj;
        double lop, basic, hra;
        double hraRate;   // the line's monthly amount: a rate stays the full month's, as Basic's does
    } cases[] = {
        // July (31 days), Basic 6,000, 2 days lost: Basic 6,000 x 29/31 = 5,612.90 -> 5,613.
        // On the Basic as paid: 40% of 5,613 = 2,245.2 -> 2,245 (not 2,245 x 29/31 = 2,100).
        {"as paid, loss of pay", true, QDate(2010, 1, 1), 2, 5613, 2245, 2245},
        // A rate: 40% of 6,000 = 2,400 for 29 of 31 days = 2,245.16 -> 2,245.
        {"rate, loss of pay", false, QDate(2010, 1, 1), 2, 5613, 2245, 2400},
        // A joiner of 11 July: 21 days, Basic 6,000 x 21/31 = 4,064.52 -> 4,065; HRA 1,626.
        {"as paid, joiner", true, QDate(2024, 7, 11), 0, 4065, 1626, 1626},
        // The rate for 21 days: 2,400 x 21/31 = 1,625.81 -> 1,626.
        {"rate, joiner", false, QDate(2024, 7, 11), 0, 4065, 1626, 2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeMonth m({2024, 7, 1});
        m.in.employee.doj = c.doj;
        m.in.lop = c.lop;
        Head& basic = m.head(QStringLiteral("Basic"));
        basic.roundOff = true;
        const int basicId = basic.id;
        m.line(m.run.heads[basicId], 6000);
        Head& hra = m.head(QStringLiteral("HRA"), QStringLiteral("E"), true);
        hra.formula = QStringLiteral("=x");
        hra.formulaYieldsMonth = c.asPaid;
        hra.roundOff = true;
        const int hraId = hra.id;
        m.line(m.run.heads[hraId], 0);
        m.run.evaluateFormula = fortyPercentOfBasic(basicId, c.asPaid);
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, basicId)->pamount, c.basic);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamount, c.hra);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->amount, c.hraRate);
    }
}

namespace {

// The kinds of HRA formula the formula generator writes, 40% of Basic: on its rate
// ([Basic_BAMOUNT]*40/100), on its amount as paid ([Basic_AAMOUNT]*40/100), or on its rate for
// the month's days, ROUND([Basic_BAMOUNT]*40/100*({WORK_DAYS}-{ATT_LOP})/@MONTH_DAYS,0).
enum class HraKind { Rate, AsPaid, Days };

// A stand-in for the evaluator of those formulas, reading the lines and the days the engine hands
// over; the month's days are those of the month worked (`runMonthDays` for the run's own month).
decltype(RunConstants::evaluateFormula) hraOfBasic(int basicId, HraKind kind, int runMonthDays)
{
    return [=](const Head&, const EmployeeInputs&, const std::vector<Line>& lines, const FormulaDays& days) {
        double rate = 0, paid = 0;
        for (const Line& l : lines)
            if (l.headId == basicId) {
                rate = l.baseAmount;
                paid = l.pamount;
            }
        switch (kind) {
        case HraKind::Rate:
            return FormulaOutcome{rate * 40 / 100, {}};
        case HraKind::AsPaid:
            return FormulaOutcome{paid * 40 / 100, {}};
        case HraKind::Days:
            break;
        }
        const double monthDays = days.month.isValid() ? days.monthDays : runMonthDays;
        return FormulaOutcome{money::round(rate * 40 / 100 * (days.workDays - days.lossOfPay) / monthDays, 0, money::Rule::HalfAwayFromZero),
                              {}};
    };
}

} // namespace

// A formula head's arrear is its figure in each earned month on the new structure less its figure
// there on the old one, whatever its formula reads, each month at its own days. Basic rises from
// 20,000 to 26,000 from 1 July 2026, keyed in September (30 days) with 62 arrear days: July and
// August, 31 days each. September's own HRA is 10,400 in every case.
TEST(Arrears, AFormulaHeadsArrearWhateverItsFormulaReads)
{
    TempHome home;
    const struct {
        const char* name;
        const char* setting40;
        HraKind kind;
        double julyLop;
        double hraArrear, julyPart, augustPart;   // HRA's arrear and the parts kept on its July and August lines
        double basicArrear;
    } cases[] = {
        // Arrears not automatic, no loss of pay: HRA 10,400 - 8,000 = 2,400 for each month,
        // 4,800; Basic 6,000 for each.
        {"rate formula", "", HraKind::Rate, 0, 4800, 2400, 2400, 12000},
        // 40% of Basic as paid in July and August at 26,000 and at 20,000.
        {"formula on the amount as paid", "", HraKind::AsPaid, 0, 4800, 2400, 2400, 12000},
        // ROUND(26,000 x 40% x 31 / 31) - ROUND(20,000 x 40% x 31 / 31), each month.
        {"formula on the month's days", "", HraKind::Days, 0, 4800, 2400, 2400, 12000},
        // July's own days: 3 of its 31 lost. ROUND(10,400 x 28 / 31 = 9,393.55) - ROUND(8,000 x
        // 28 / 31 = 7,225.81) = 9,394 - 7,226 = 2,168 (September's 30 days would give 2,240). The
        // arrear days of a rate, as of Basic, are the operator's: 2,400 for July's 31 days.
        {"formula on the month's days, 3 days lost in July", "", HraKind::Days, 3, 4568, 2168, 2400, 12000},
        {"rate formula, 3 days lost in July", "", HraKind::Rate, 3, 4800, 2400, 2400, 12000},
        // Arrears automatic: July paid for 28 of 31 days. Basic 6,000 x 28 / 31 = 5,419.35 ->
        // 5,419 and 6,000 for August; a rate formula the same way, 2,400 x 28 / 31 = 2,167.74 ->
        // 2,168; the others hold July's days already: 2,168 from their figures.
        {"rate formula, arrears automatic", "Y", HraKind::Rate, 3, 4568, 2168, 2400, 11419},
        // 40% of 26,000 x 28 / 31 (23,483.87) = 9,393.55 -> 9,394 less 40% of 18,064.52 = 7,225.81 -> 7,226.
        {"formula on the amount as paid, arrears automatic", "Y", HraKind::AsPaid, 3, 4568, 2168, 2400, 11419},
        {"formula on the month's days, arrears automatic", "Y", HraKind::Days, 3, 4568, 2168, 2400, 11419},
    };
    const QDate july(2026, 7, 1), august(2026, 8, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeMonth m({2026, 9, 1});
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QLatin1String(c.setting40));
        Head& basic = m.head(QStringLiteral("Basic"));
        basic.roundOff = true;
        const int basicId = basic.id;
        Head& hra = m.head(QStringLiteral("HRA"));
        hra.formula = QStringLiteral("=x");
        hra.formulaYieldsMonth = c.kind != HraKind::Rate;
        hra.roundOff = true;
        const int hraId = hra.id;
        m.line(m.run.heads[basicId], 26000).amountPrv = 20000;
        m.line(m.run.heads[hraId], 0);
        for (const QDate& month : {july, august}) {
            const double lop = month == july ? c.julyLop : 0;
            const double paid = (31 - lop) / 31;
            const struct {
                int head;
                double base, pamount;
            } earlier[] = {{basicId, 20000, money::rupees(20000 * paid)}, {hraId, 0, money::rupees(8000 * paid)}};
            for (const auto& e : earlier) {
                HistoryLine h;
                h.id = 900 + qint64(m.in.history.size());
                h.month = month;
                h.headId = e.head;
                h.baseAmount = e.base;
                h.pamount = h.amount = e.pamount;
                m.in.history.push_back(h);
            }
            m.in.historyMonths.push_back({month, false, lop, 31, 31 - lop});
        }
        m.in.historyLoaded = true;
        m.in.increments.push_back({basicId, 20000, july});
        m.in.arrearDays = 62;
        m.run.evaluateFormula = hraOfBasic(basicId, c.kind, 30);
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, basicId)->pamountPrv, c.basicArrear);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamountPrv, c.hraArrear);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamount, 10400 + c.hraArrear);
        // The monthly amount is September's own, without the arrear paid with it.
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->amount, 10400);
        const auto part = [&](const QDate& month) {
            for (const HistoryLine& h : r.historyWrites)
                if (h.headId == hraId && h.month == month)
                    return h.next[9];
            return -1.0;
        };
        EXPECT_DOUBLE_EQ(part(july), c.julyPart);
        EXPECT_DOUBLE_EQ(part(august), c.augustPart);
    }
}

// An earned month of the previous financial year is worked again on that year's salary cycle:
// its days and its month's end come from the year before's cycle table, not from this year's
// month of the same name. Basic rises from 20,000 to 26,000, keyed in May 2024 (arrears not
// automatic); HRA is ROUND(Basic's rate x 40% x (days worked - loss of pay) / days of the
// month), 10,400 at 26,000 and 8,000 at 20,000 for a month worked whole. The month reached back
// into is of a leap year: 2 of its days were lost.
TEST(Arrears, AnEarnedMonthOfThePreviousYearTakesThatYearsSalaryCycle)
{
    TempHome home;
    const struct {
        const char* name;
        QDate cycleSetting;   // the setting "Salary Cycle Start Date"; invalid: calendar months
        QDate effective;
        double arrearDays;
        QDate leapMonth;      // the earned month of the previous year with 29 days
        int runMonthDays;
        std::vector<HistoryMonth> months;
        double hraArrear, leapPart, basicArrear;
    } cases[] = {
        // From 1 February 2024: April (30 days), March (31) and February 2024 (29, not February
        // 2025's 28). February: ROUND(10,400 x 27 / 29 = 9,682.76) - ROUND(8,000 x 27 / 29 =
        // 7,448.28) = 9,683 - 7,448 = 2,235 (on 28 days: 10,029 - 7,714 = 2,315). March and
        // April 2,400 each: 7,035. Basic 6,000 for each month.
        {"calendar months, February 2024",
         {},
         {2024, 2, 1},
         90,
         {2024, 2, 1},
         31,
         {{{2024, 2, 1}, true, 2, 29, 27}, {{2024, 3, 1}, true, 0, 31, 31}, {{2024, 4, 1}, false, 0, 30, 30}},
         7035,
         2235,
         18000},
        // Cycles from the 21st: May 2024 is 21 April to 20 May (30 days). From 21 February
        // 2024: April's cycle, 21 March to 20 April (31 days), and March's, 21 February to 20
        // March 2024 (29 days, not 2025's 28): 2,235 as above, and 2,400 for April: 4,635.
        {"cycles from the 21st, the cycle of March 2024",
         {2024, 4, 21},
         {2024, 2, 21},
         60,
         {2024, 3, 1},
         30,
         {{{2024, 3, 1}, true, 2, 29, 27}, {{2024, 4, 1}, false, 0, 31, 31}},
         4635,
         2235,
         12000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeMonth m({2024, 5, 1}, c.cycleSetting);
        m.run.ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("N"));
        m.run.previousYearCopies = true;
        ASSERT_EQ(m.run.ctx.monthDays, c.runMonthDays);
        Head& basic = m.head(QStringLiteral("Basic"));
        basic.roundOff = true;
        const int basicId = basic.id;
        Head& hra = m.head(QStringLiteral("HRA"));
        hra.formula = QStringLiteral("=x");
        hra.formulaYieldsMonth = true;
        hra.roundOff = true;
        const int hraId = hra.id;
        m.line(m.run.heads[basicId], 26000).amountPrv = 20000;
        m.line(m.run.heads[hraId], 0);
        m.in.historyMonths = c.months;
        m.in.historyLoaded = true;
        m.in.increments.push_back({basicId, 20000, c.effective});
        m.in.arrearDays = c.arrearDays;
        m.run.evaluateFormula = hraOfBasic(basicId, HraKind::Days, c.runMonthDays);
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, basicId)->pamountPrv, c.basicArrear);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamountPrv, c.hraArrear);
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamount, 10400 + c.hraArrear);
        double leapPart = -1;
        for (const HistoryLine& h : r.historyWrites)
            if (h.headId == hraId && h.month == c.leapMonth && h.previousYear)
                leapPart = h.next[5];
        EXPECT_DOUBLE_EQ(leapPart, c.leapPart);
    }
}
