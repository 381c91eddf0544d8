#include "foundation/context/settingnumbers.h"
#include "statutory/form12a.h"
#include "tests/statutory/statutoryfixture.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::returns;

namespace {

class Form12ATest : public test::StatutoryTest {
protected:
    payroll::PayrollContext ctx(const QDate& month = QDate(2024, 6, 1)) const
    {
        auto c = context(month);
        c.settings.setText(Setting::PFCode, QStringLiteral("MHBAN0012345000"));
        c.settings.setText(Setting::PFPercent, QStringLiteral("12"));
        return c;
    }
    Form12ARequest request(const QDate& month = QDate(2024, 6, 1)) const
    {
        Form12ARequest r;
        r.reportMonth = month;
        r.refreshPfEsi = false;
        r.runDate = QDate(2026, 12, 14);
        return r;
    }
};

TEST_P(Form12ATest, TheMonthsAccountsWorkedByHand)
{
    // Shares 8,100.06 and 3,934.06 raised to 8,101 and 3,935 on line 2; on line 1 their sum,
    // 12,034.12, is raised as one to 12,035, and line 1's total adds its own fields (16,951 against
    // line 2's 16,952). Pension 4,166. EDLI on the capped
    // wages of the members not marked "Exempt EDLI" (60,000 less Meena's 10,000): 0.5% = 250.
    // Administration 0.5% of 67,500.50 = 337.50, raised to the 500 minimum; no EDLI
    // administration since April 2017.
    const ReturnFileResult res = FORM12A(ctx(), request());
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.members, 5);
    QFile f(res.files.value(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()),
              QStringLiteral("MHBAN0012345000#~#12035#~#500#~#4166#~#250#~#0#~#16951\r\n"
                             "062024#~#5#~#5#~#5#~#500#~#67500.5#~#50000#~#50000#~#3935#~#8101#~#12036#~#500#~#500#~#4166#~#0#~#4166"
                             "#~#250#~#250#~#0#~#0#~#16952#~#0#~#5#~#5#~#12#~#0#~#0#~#0#~#0#~#2024\r\n"));
    auto mumbaiUser = ctx();
    mumbaiUser.userLocations = {location(QStringLiteral("Nagpur"))};
    // A month without PF rows still gets its file: the code, the counts, the rate and the year,
    // with every amount field empty.
    const ReturnFileResult none = FORM12A(mumbaiUser, request());
    ASSERT_EQ(none.outcome, ReturnFileResult::Outcome::Written) << none.message.toStdString();
    QFile g(none.files.value(0));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(g.readAll()),
              QStringLiteral("MHBAN0012345000#~##~##~##~##~##~#\r\n"
                             "062024#~#0#~#0#~#0#~##~##~##~##~##~##~##~##~##~##~#0#~##~##~##~##~##~##~#0#~#0#~#0#~#12"
                             "#~#0#~#0#~#0#~#0#~#2024\r\n"));
}

// Account 1 takes the employee's whole contribution: 3,000 of John's voluntary PF raises the
// employees' share from 8,101 to 11,101 and the two lines' totals with it (line 1: 15,034.12
// raised to 15,035); the charges stay.
TEST_P(Form12ATest, VoluntaryPfIsPartOfAccountOne)
{
    const int vpf = head(QStringLiteral("VPF"), QStringLiteral("D"));
    line(john, june, vpf, 3000);
    const Form12AAmounts a = form12AAmounts(ctx(), request());
    EXPECT_DOUBLE_EQ(a.employee, 11101);
    EXPECT_DOUBLE_EQ(a.employer, 3935);
    EXPECT_DOUBLE_EQ(a.admin, 500);
    const QStringList lines = form12ALines(ctx(), request(), a);
    ASSERT_EQ(lines.size(), 2);
    const QStringList one = lines[0].split(QStringLiteral("#~#"));
    ASSERT_EQ(one.size(), 7);
    EXPECT_EQ(one[1], QStringLiteral("15035"));
    EXPECT_EQ(one[6], QStringLiteral("19951"));
    const QStringList two = lines[1].split(QStringLiteral("#~#"));
    ASSERT_EQ(two.size(), 30);
    EXPECT_EQ(two[9], QStringLiteral("11101"));
    EXPECT_EQ(two[10], QStringLiteral("15036"));
}

// The administration charges are on the employer's PF wages, the EPF wages the ECR files. June
// 2024's members hold 67,500.50 of them; High Paid's PF line is on 1,49,900. When he alone pays on
// more than the 15,000 ceiling, the employer's wages are 15,000: 82,500.50 in all, 0.5% = 412.50,
// raised to the 500 minimum. On the joint option they are his 1,49,900: 2,17,400.50, 0.5% =
// 1,087.0025, to the nearest rupee 1,087. The PF wages of line 2 stay the employees' 2,17,400.50.
TEST_P(Form12ATest, AdministrationChargesAreOnTheEmployersPfWages)
{
    const int high = employee({QStringLiteral("E007"), QStringLiteral("High Paid"), QStringLiteral("100200300407"), pune});
    const qint64 att = month(high, june);
    line(high, june, basic, 149900);
    line(high, june, pf, 17988, 0, 149900);
    const struct {
        const char* name;
        double employerWages, epf;
        double adminWages, admin;
    } cases[] = {
        {"the employee alone above the ceiling", 15000, 550, 82500.5, 500},
        {"both on the higher wage", 149900, 16738, 217400.5, 1087},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID = ?"), {att});
        pfEsi(att, {15000, 0, 1250, 0, c.epf, 0, 0, c.employerWages, 0});
        const Form12AAmounts a = form12AAmounts(ctx(), request());
        EXPECT_EQ(a.members, 6);
        EXPECT_DOUBLE_EQ(a.pfWages, 217400.5);
        EXPECT_DOUBLE_EQ(a.adminWages, c.adminWages);
        EXPECT_EQ(a.admin, c.admin);
        // His ECR line files the same EPF wages.
        EcrRequest ecr;
        ecr.reportMonth = june;
        ecr.refreshPfEsi = false;
        const EcrLines lines = readEcrLines(ctx(), ecr);
        const auto his = std::find_if(lines.members.begin(), lines.members.end(),
                                      [](const ECR_Member_Line& m) { return m.uan == QLatin1String("100200300407"); });
        ASSERT_NE(his, lines.members.end());
        EXPECT_DOUBLE_EQ(his->epfWages, c.employerWages);
    }
}

TEST_P(Form12ATest, ChargesFollowTheRatesAndMinimumsOfTheMonth)
{
    const struct {
        QDate month;
        double pf;
        double admin, edli, edliAdmin;
    } cases[] = {
        {QDate(2014, 12, 1), 780, 72, 33, 2},    // 1.1% of 6,500 = 71.50; EDLI 32.50; 0.01% = 0.65, minimum 2
        // A member who contributes nothing is insured all the same: EDLI 0.5% of his 6,500.
        {QDate(2014, 12, 1), 0, 5, 33, 2},       // nobody contributes before 2015: 5 and 2 a month
        {QDate(2016, 6, 1), 0, 75, 33, 25},      // nobody contributes: the minimums for no member
        {QDate(2017, 6, 1), 0, 75, 33, 0},       // no EDLI administration from April 2017
        {QDate(2016, 6, 1), 780, 500, 33, 200},  // 0.85% = 55.25 and 0.65, raised to 500 and 200
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.pf));
        const int emp = employee({QStringLiteral("C%1").arg(++n), QStringLiteral("Case"), QStringLiteral("1"), mumbai});
        member(emp, c.month, 6500, 6500, 0, c.pf, 0, {6500, 0, 541, 0, 239, 0});
        auto r = request(c.month);
        r.locations = {mumbai};
        auto cx = ctx(c.month);
        // Only this case's member: the others of the month belong to earlier cases.
        db().execute(QStringLiteral("UPDATE EMP SET LOCATION = ? WHERE EMP_ID <> ? AND EMP_CODE LIKE 'C%'"), {pune, emp});
        const Form12AAmounts a = form12AAmounts(cx, r);
        EXPECT_EQ(a.members, 1);
        EXPECT_EQ(a.admin, c.admin);
        EXPECT_EQ(a.edli, c.edli);
        EXPECT_EQ(a.edliAdmin, c.edliAdmin);
    }
}

// The insurance wages around the rise of the wage ceiling to 25,000 on 17 September 2026,
// settings 71 and 72 of 15,000 yielding to the law: the members' PF wages of 12,000, 22,000 and
// 30,000 a month as the engine capped them. September's 18,266.67 and 19,666.67 are already
// capped over the month's days and are the insurance wages as they stand (capped a second time
// they would be 16,524.45 and 17,177.78: EDLI 229). EDLI 0.5%, to the nearest rupee.
TEST_P(Form12ATest, InsuranceWagesAroundTheRiseOfTheCeilingIn2026)
{
    membersAroundTheRiseOf2026(mumbai);
    const struct {
        QDate month;
        double pfWages, edliWages, edli, employee, pension;
    } cases[] = {
        {august2026, 42000, 42000, 210, 5040, 3500},
        {september2026, 49933.34, 49933.34, 250, 5992, 4160},
        {october2026, 59000, 59000, 295, 7080, 4916},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        auto cx = ctx(c.month);
        typedCeilingsOf2014(cx);
        auto r = request(c.month);
        r.locations = {mumbai};
        const Form12AAmounts a = form12AAmounts(cx, r);
        EXPECT_EQ(a.members, 3);
        EXPECT_NEAR(a.pfWages, c.pfWages, 1e-6);
        EXPECT_NEAR(a.pensionWages, c.pfWages, 1e-6);
        EXPECT_NEAR(a.edliWages, c.edliWages, 1e-6);
        EXPECT_EQ(a.edli, c.edli);
        EXPECT_EQ(a.employee, c.employee);
        EXPECT_EQ(a.pension, c.pension);
        EXPECT_EQ(a.admin, 500);   // 0.5% of the PF wages is below the 500 minimum
    }
}

ZORV_INSTANTIATE_BACKENDS(Form12ATest);

} // namespace
