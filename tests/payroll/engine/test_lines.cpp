/*
 * Checks what the payroll engine computes for one employee's month. Each test builds an
 * EmployeeMonth, adds heads and lines, sets the inputs in m.in or m.run, calls compute() and reads
 * the outcome, totals and lines of the result. Head ids tie a line to its head and serve to find
 * it again through resultLine, so they are copied out before compute(). The formula tests put a
 * lambda in m.run.evaluateFormula that returns a figure without reading the formula text, and so
 * isolate how the engine passes days and lines in and treats the value coming back.
 */
#include "enginefixture.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace zorv::test;

namespace {

// One row of the table below. Rows are filled by position, so a field added or moved here shifts
// the meaning of every row.
struct LineCase {
    const char* name;
    const char* ed;
    bool workDay;
    // Group 1 lines are worked out from base. The group 2 row keeps its stored 700, neither
    // replaced by the base of 1,000 nor reduced for the 3 days lost.
    int group;
    bool manual;
    // base is handed to the line as its structure amount and stored is what pamount holds before
    // the call. minus and prvMinus are both taken off: 3,000 - 2,000 - 1,500 = -500, which is not
    // raised to zero.
    double base, stored, minus, prvMinus;
    bool roundOff;
    // Days lost out of 30. A day-based head is scaled: 30,000 x 27 / 30 = 27,000, or 600 x 15 / 30
    // = 300. A deduction not based on days stays whole at 600 with 15 days lost, but falls to 0
    // when all 30 are.
    double lop;
    double expected;
};

// June 2024: 30-day cycle, month divisor 30, weekly offs not counted.
const LineCase kLineCases[] = {
    {"prorated by loss of pay", "E", true, 1, false, 30000, 0, 0, 0, false, 3, 27000},
    {"not day based", "E", false, 1, false, 30000, 0, 0, 0, false, 3, 30000},
    {"deduction without payable days", "D", false, 1, false, 600, 0, 0, 0, false, 30, 0},
    {"deduction with half the days", "D", false, 1, false, 600, 0, 0, 0, false, 15, 600},
    {"day-based deduction", "D", true, 1, false, 600, 0, 0, 0, false, 15, 300},
    {"withholdings below zero", "E", false, 1, false, 3000, 0, 2000, 1500, false, 0, -500},
    {"half rupee rounds up", "E", false, 1, false, 2.5, 0, 0, 0, true, 0, 3},
    {"below half rounds down", "E", false, 1, false, 1000.49, 0, 0, 0, true, 0, 1000},
    {"monthly input is kept", "E", true, 2, false, 1000, 700, 0, 0, false, 3, 700},
    {"hand-set line is kept and rounded", "E", true, 1, true, 1000, 1234.5, 0, 0, true, 3, 1235},
};

class LineAmounts : public ::testing::TestWithParam<LineCase> {};

// Runs each table row as a month with a single line and compares the payable amount.
TEST_P(LineAmounts, PayableAmount)
{
    TempHome home;
    const LineCase& c = GetParam();
    EmployeeMonth m({2024, 6, 1});
    Head& h = m.head(QStringLiteral("Head"), QLatin1String(c.ed), c.workDay);
    h.roundOff = c.roundOff;
    const int id = h.id;
    Line& l = m.line(h, c.base, c.group);
    l.manual = c.manual;
    l.pamount = c.stored;
    // An arbitrary figure that must come back unchanged: computing pamount for a head without a
    // formula leaves the line's amount alone, whereas a formula head has it overwritten.
    l.amount = 55;
    l.minusAmount = c.minus;
    l.prvMinus = c.prvMinus;
    m.in.lop = c.lop;
    const auto r = m.compute();
    // Stops the case here on a refusal, since the checks below dereference the line found in the
    // result.
    ASSERT_EQ(r.outcome, Outcome::Computed) << r.reason.toStdString();
    EXPECT_DOUBLE_EQ(m.resultLine(r, id)->pamount, c.expected);
    EXPECT_EQ(m.resultLine(r, id)->pamountPrv, 0);
    EXPECT_EQ(m.resultLine(r, id)->amount, 55);
}

// GoogleTest takes only letters, digits and underscores in a generated test name and needs the
// names unique, so the row names, which hold spaces and hyphens, go through caseName. No two rows
// may end up with the same name.
INSTANTIATE_TEST_SUITE_P(Lines, LineAmounts, ::testing::ValuesIn(kLineCases), [](const auto& i) { return caseName(i.param.name); });

// Only the net is rounded to cents; the earnings and deductions totals are expected back as
// entered, so 100.125 stays 100.125 while the net becomes 100.12.
TEST(MonthTotals, NetRoundsToEvenCentAndIsFlaggedBelowZero)
{
    TempHome home;
    // Eighths are exact in binary, so the first two rows are true ties. They go to the even cent,
    // one down (100.12) and one up (100.38), which neither plain half-up nor truncation would give
    // for both.
    struct {
        double earning, deduction, net;
    } cases[] = {{100.125, 0, 100.12}, {100.375, 0, 100.38}, {1000, 1500, -500}};
    for (const auto& c : cases) {
        EmployeeMonth m({2024, 6, 1});
        m.line(m.head(QStringLiteral("Pay"), QStringLiteral("E"), false), c.earning);
        m.line(m.head(QStringLiteral("Canteen"), QStringLiteral("D"), false), c.deduction);
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed);
        EXPECT_DOUBLE_EQ(r.totals.net, c.net);
        EXPECT_EQ(r.negativeNet, c.net < 0);
        EXPECT_DOUBLE_EQ(r.totals.totalEarnings, c.earning);
        EXPECT_DOUBLE_EQ(r.totals.totalDeductions, c.deduction);
    }
}

// One month with heads whose flags differ, so that each total shows which heads it takes in.
TEST(MonthTotals, WageBasesAndTotalsFollowTheHeadFlags)
{
    TempHome home;
    EmployeeMonth m({2024, 6, 1});
    // ESI wages of 14,000 a month, well above the low-wage limit of 176 a day (4,576 a month),
    // so that the employee's share is due.
    Head& notional = m.head(QStringLiteral("Notional"), QStringLiteral("E"), false);
    notional.notional = true;
    notional.esi = true;
    m.line(m.run.heads[notional.id], 4000);
    // Off the payslip but still earned: its 500 joins the 10,000 of the variable head in total
    // earnings. The non-payslip net is this 500 less the 200 of the off-slip deduction, 300.
    Head& offSlip = m.head(QStringLiteral("Off slip"), QStringLiteral("E"), false);
    offSlip.payslip = false;
    m.line(m.run.heads[offSlip.id], 500);
    Head& offSlipD = m.head(QStringLiteral("Off slip D"), QStringLiteral("D"), false);
    offSlipD.payslip = false;
    m.line(m.run.heads[offSlipD.id], 200);
    Head& variable = m.head(QStringLiteral("Variable"), QStringLiteral("E"), false);
    variable.salaryType = QStringLiteral("OA");
    variable.esi = true;
    m.line(m.run.heads[variable.id], 10000);
    Line& esi = m.statutoryLine(QStringLiteral("ESIC"), false);
    const int esiHead = esi.headId;
    // The employee's rate in percent: 1% of 14,000 gives the 140 expected below.
    m.run.ctx.esiPercent = 1;
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed);
    EXPECT_DOUBLE_EQ(r.totals.totalEarnings, 10500);      // notional earning left out
    EXPECT_DOUBLE_EQ(r.totals.nonPayslipNet, 300);
    const Line* e = m.resultLine(r, esiHead);
    EXPECT_DOUBLE_EQ(e->onAmt, 14000);                     // notional and variable both count as ESI wages
    EXPECT_DOUBLE_EQ(e->amount, 140);                      // full month of every ESI head
    EXPECT_DOUBLE_EQ(e->esiBaseEmplr, 455);                // 3.25% of the 14,000 paid
    EXPECT_DOUBLE_EQ(r.totals.totalDeductions, 200 + 140);
}

// The exempt part is the smaller of the amount and the ceiling. With 15 of 30 days lost the line
// pays 1,000, all of it under 1,600, so pexemption is 1,000. The ceiling itself is not scaled, or
// 800 would come out. The exemption column goes by the full 2,000 and stays at 1,600.
TEST(MonthTotals, ExemptionColumns)
{
    TempHome home;
    EmployeeMonth m({2024, 6, 1});
    Head& h = m.head(QStringLiteral("Conveyance"));
    h.exemption = true;
    h.exemptionAmount = 1600;
    const int id = h.id;
    m.line(m.run.heads[id], 2000);
    m.in.lop = 15;
    auto r = m.compute();
    EXPECT_DOUBLE_EQ(m.resultLine(r, id)->pexemption, 1000);
    EXPECT_DOUBLE_EQ(m.resultLine(r, id)->exemption, 1600);
    // The same month is computed again with only the loss of pay changed; the full 2,000 is now
    // paid and the ceiling limits it.
    m.in.lop = 0;
    r = m.compute();
    EXPECT_DOUBLE_EQ(m.resultLine(r, id)->pexemption, 1600);
}

// A loss of pay one day over the 30 of June, or below zero, is refused with a reason and no lines
// at all, rather than being cut to fit the range.
TEST(Refusals, DaysOutsideTheMonthAreRefused)
{
    TempHome home;
    struct {
        double lop, arrear;
        const char* says;
    } cases[] = {{31, 0, "more than the days payable"}, {-1, 0, "below 0"}};
    for (const auto& c : cases) {
        EmployeeMonth m({2024, 6, 1});
        m.line(m.head(QStringLiteral("Basic")), 30000);
        m.in.lop = c.lop;
        m.in.arrearDays = c.arrear;
        const auto r = m.compute();
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_TRUE(r.reason.contains(QLatin1String(c.says))) << r.reason.toStdString();
        EXPECT_TRUE(r.lines.empty());
    }
}

TEST(Refusals, MissingHeadAndMissingJoiningDate)
{
    TempHome home;
    EmployeeMonth m({2024, 6, 1});
    Line l;
    // No head with this id was added to the run, so the line points at nothing.
    l.headId = 999;
    m.in.lines.push_back(l);
    auto r = m.compute();
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("no longer exists")));
    // A fresh month, because the first still holds the line without a head and would be refused
    // for that.
    EmployeeMonth n({2024, 6, 1});
    // A default QDate is null, which stands for no joining date.
    n.in.employee.doj = QDate();
    r = n.compute();
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("date of joining")));
}

// A formula head reads the Basic line that comes after it: the first pass sees the stored
// amount, the second the first pass's.
TEST(Formulas, SecondPassSeesTheFirstPassesAmounts)
{
    TempHome home;
    EmployeeMonth m({2024, 6, 1});
    Head& bonus = m.head(QStringLiteral("Bonus"), QStringLiteral("E"), false);
    bonus.formula = QStringLiteral("=Basic_AAMOUNT*10%");
    const int bonusId = bonus.id;
    m.line(m.run.heads[bonusId], 0);
    const int basicId = m.head(QStringLiteral("Basic")).id;
    Line& basic = m.line(m.run.heads[basicId], 30000);
    basic.pamount = 1000; // stored before the call
    m.in.lop = 3;
    std::vector<double> seen;
    // Stands in for the formula: 10% of whatever Basic's payable amount is at the time of the
    // call, recorded so that the two passes can be told apart.
    m.run.evaluateFormula = [&](const Head&, const EmployeeInputs&, const std::vector<Line>& lines, const FormulaDays&) {
        FormulaOutcome out;
        for (const Line& l : lines)
            if (l.headId == basicId) {
                seen.push_back(l.pamount);
                out.value = l.pamount * 10 / 100;
            }
        return out;
    };
    const auto r = m.compute();
    ASSERT_EQ(r.outcome, Outcome::Computed);
    EXPECT_EQ(r.passes, 2);
    // 27,000 is 30,000 x 27 / 30. Had the engine stopped after one pass, the bonus would have been
    // 100, from the stored 1,000.
    EXPECT_EQ(seen, (std::vector<double>{1000, 27000}));
    EXPECT_DOUBLE_EQ(m.resultLine(r, bonusId)->pamount, 2700);
    EXPECT_DOUBLE_EQ(m.resultLine(r, bonusId)->amount, 2700);
    EXPECT_DOUBLE_EQ(r.totals.totalEarnings, 29700);
}

// A formula on the month's days reads the days the pass works out, in both passes, whatever
// the employee-month held before: the row of a month computed for the first time holds none.
TEST(Formulas, TheMonthsDaysAreThoseOfThePass)
{
    TempHome home;
    struct Case {
        const char* what;
        QDate doj;
        // storedLop and lop are equal in every row, and the check on periodDays relies on that.
        // The third row keeps a print figure of 27 that no longer fits its 5 days lost, so reading
        // it instead of working out 25 would fail.
        double storedLop, storedWorkDays, storedPrintDays, lop;
        // In the order loss of pay, work days, print days. Work days are the days in service
        // before loss of pay, 20 for a joiner of 11 June; print days are those less the days lost.
        FormulaDays expected;
    };
    const Case cases[] = {
        {"a month not yet computed", QDate(2010, 1, 1), 0, 0, 0, 0, {0, 30, 30}},
        {"loss of pay typed before the first run", QDate(2010, 1, 1), 3, 0, 0, 3, {3, 30, 27}},
        {"loss of pay changed since the last run", QDate(2010, 1, 1), 5, 30, 27, 5, {5, 30, 25}},
        {"a joiner of the 11th", QDate(2024, 6, 11), 0, 0, 0, 0, {0, 20, 20}},
    };
    for (const Case& c : cases) {
        EmployeeMonth m({2024, 6, 1});
        m.in.employee.doj = c.doj;
        m.in.month.lop = c.storedLop;
        m.in.month.workDays = c.storedWorkDays;
        m.in.month.printDays = c.storedPrintDays;
        m.in.lop = c.lop;
        // Not day based, because the formula already scales by the print days; a day-based head
        // would be reduced a second time.
        Head& hra = m.head(QStringLiteral("HRA"), QStringLiteral("E"), false);
        hra.formula = QStringLiteral("=days");
        const int hraId = hra.id;
        m.line(m.run.heads[hraId], 0);
        m.line(m.head(QStringLiteral("Basic")), 20000);
        std::vector<FormulaDays> seen;
        m.run.evaluateFormula = [&](const Head&, const EmployeeInputs&, const std::vector<Line>&, const FormulaDays& days) {
            seen.push_back(days);
            // 40% of Basic for the days paid.
            return FormulaOutcome{20000 * 0.4 * days.printDays / 30, {}};
        };
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << c.what << ": " << r.reason.toStdString();
        // One formula head and two passes give two calls.
        ASSERT_EQ(seen.size(), 2u) << c.what;
        for (const FormulaDays& d : seen) {
            EXPECT_DOUBLE_EQ(d.lossOfPay, c.expected.lossOfPay) << c.what;
            EXPECT_DOUBLE_EQ(d.workDays, c.expected.workDays) << c.what;
            EXPECT_DOUBLE_EQ(d.printDays, c.expected.printDays) << c.what;
        }
        // What the formulas saw is what the employee-month is given.
        EXPECT_DOUBLE_EQ(r.totals.workDays, c.expected.workDays) << c.what;
        // periodDays does not yet have the loss of pay taken off: 30 - 5 = 25 in the third row.
        EXPECT_DOUBLE_EQ(r.totals.periodDays - c.storedLop, c.expected.printDays) << c.what;
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamount, 8000 * c.expected.printDays / 30) << c.what;
    }
}

// A formula that cannot be evaluated refuses the whole month, and the reason names the head as
// well as the evaluator's own error text.
TEST(Formulas, AnErrorReachesTheCallerWithTheHead)
{
    TempHome home;
    EmployeeMonth m({2024, 6, 1});
    Head& h = m.head(QStringLiteral("Special"));
    h.formula = QStringLiteral("=1/0");
    m.line(m.run.heads[h.id], 100);
    m.run.evaluateFormula = [](const Head&, const EmployeeInputs&, const std::vector<Line>&, const FormulaDays&) {
        return FormulaOutcome{std::nullopt, QStringLiteral("#DIV/0!")};
    };
    auto r = m.compute();
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("Special"))) << r.reason.toStdString();
    EXPECT_TRUE(r.reason.contains(QStringLiteral("#DIV/0!"))) << r.reason.toStdString();

    // With no evaluator set, a formula head is also refused by name instead of being paid its
    // stored or structure amount.
    m.run.evaluateFormula = nullptr;
    r = m.compute();
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("Special"))) << r.reason.toStdString();
}

// Differs from the ordinary lines above, where 2.5 rounds up to 3. The 3.5 case shows that ties
// are not simply rounded down.
TEST(Formulas, RoundingOfAFormulaHeadIsHalfToEven)
{
    TempHome home;
    for (auto [value, expected] : {std::pair{2.5, 2.0}, {3.5, 4.0}}) {
        EmployeeMonth m({2024, 6, 1});
        Head& h = m.head(QStringLiteral("Special"), QStringLiteral("E"), false);
        h.formula = QStringLiteral("=x");
        h.roundOff = true;
        const int id = h.id;
        m.line(m.run.heads[id], 0);
        // The value is copied under a new name because C++17 does not let a lambda capture a
        // structured binding directly.
        m.run.evaluateFormula = [v = value](const Head&, const EmployeeInputs&, const std::vector<Line>&, const FormulaDays&) {
            return FormulaOutcome{v, {}};
        };
        const auto r = m.compute();
        EXPECT_DOUBLE_EQ(m.resultLine(r, id)->pamount, expected) << value;
    }
}

// A formula head paid by the days worked gives its formula's figure for the full month and is
// paid for the days paid, as a structure amount is. July 2024: 31 days, Basic 18,000, HRA 40%
// of it (7,200) on the days in service.
TEST(Formulas, AHeadPaidByDaysWorkedPaysItsFormulaForTheDaysPaid)
{
    TempHome home;
    struct Case {
        const char* what;
        bool workDay;
        QDate doj;
        double lop, minus;
        // Days in service do not fall with loss of pay, so for someone employed all month both
        // forms give 7,200 and the engine must take off the lost days itself.
        bool onServiceDays;   // 7,200 x days in service / 31, else a flat 7,200
        double expected;
        // Stays at 7,200 when the payable amount is reduced, by days or by withholding, but drops
        // to 0 along with it when all 31 days are lost.
        double monthly;       // the line's monthly amount: the formula's figure for the full month
    };
    const Case cases[] = {
        // 7,200 x 29 / 31 = 6,735.48
        {"two days' loss of pay", true, QDate(2010, 1, 1), 2, 0, true, 6735, 7200},
        {"no loss of pay", true, QDate(2010, 1, 1), 0, 0, true, 7200, 7200},
        {"not paid by days: the formula's figure stands", false, QDate(2010, 1, 1), 2, 0, true, 7200, 7200},
        {"every day lost", true, QDate(2010, 1, 1), 31, 0, true, 0, 0},
        // 6,735.48 less the 400 not due before a mid-month increment
        {"a mid-month increment's withholding", true, QDate(2010, 1, 1), 2, 400, true, 6335, 7200},
        // A joiner of the 11th: 21 days in service, 7,200 x 21 / 31 = 4,877.42
        {"a joiner on a flat formula", true, QDate(2024, 7, 11), 0, 0, false, 4877, 7200},
        // 21 days in service less 1 lost: 7,200 x 20 / 31 = 4,645.16
        {"a joiner with a day lost", true, QDate(2024, 7, 11), 1, 0, false, 4645, 7200},
    };
    for (const Case& c : cases) {
        EmployeeMonth m({2024, 7, 1});
        m.in.employee.doj = c.doj;
        m.in.lop = c.lop;
        Head& hra = m.head(QStringLiteral("HRA"), QStringLiteral("E"), c.workDay);
        hra.formula = QStringLiteral("=x");
        hra.roundOff = true;
        const int hraId = hra.id;
        Line& l = m.line(m.run.heads[hraId], 0);
        l.minusAmount = c.minus;
        m.line(m.head(QStringLiteral("Basic")), 18000);
        // Capturing the row by reference is fine here, as the evaluator is called within compute()
        // in the same turn of the loop.
        m.run.evaluateFormula = [&c](const Head&, const EmployeeInputs&, const std::vector<Line>&, const FormulaDays& days) {
            return FormulaOutcome{c.onServiceDays ? 18000 * 40.0 / 100 * days.workDays / 31 : 7200.0, {}};
        };
        const auto r = m.compute();
        ASSERT_EQ(r.outcome, Outcome::Computed) << c.what << ": " << r.reason.toStdString();
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->pamount, c.expected) << c.what;
        EXPECT_DOUBLE_EQ(m.resultLine(r, hraId)->amount, c.monthly) << c.what;
    }
}

} // namespace
