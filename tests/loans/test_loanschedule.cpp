#include "loans/loanschedule.h"
#include "tests/payroll/inputs/inputsfixture.h"

#include "loans/loanrecords.h"
#include "payroll/inputs/columngrid.h"

#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace zorv;

namespace {

class ScheduleTest : public test::InputsTest {
protected:
    void SetUp() override
    {
        InputsTest::SetUp();
        if (IsSkipped())
            return;
        emp = employee(QStringLiteral("E001"));
        advance = head(QStringLiteral("Advance"), QStringLiteral("D"), 2);
    }
    qint64 newLoan(const QString& type, double amount, double instalment, double count, double percent, const QDate& date = QDate(2024, 4, 1))
    {
        return db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_TYPE, LOAN_DATE, LOAN_AMT, INSTALLMENT, NO_INSTALLMENT, INT_PERCENT) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {emp, advance, type, date, amount, instalment, count, percent});
    }
    struct Row {
        int srno;
        double amount, principal, interest;
    };
    std::vector<Row> schedule(qint64 loan) const
    {
        std::vector<Row> out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT SRNO, AMOUNT, PRINCIPAL, INTEREST FROM LOANDET WHERE LOAN_ID = ? ORDER BY MONTH"), {loan}))
            out.push_back({r.value(0).toInt(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()});
        return out;
    }
    // The loan's rows: `count` interest-free instalments of `amount`, numbered from 1, a month
    // apart from `first`.
    void expectInterestFreeInstalments(qint64 loan, const QDate& first, size_t count, double amount) const
    {
        const auto rows = db().rows(QStringLiteral("SELECT SRNO, MONTH, AMOUNT, PRINCIPAL, INTEREST FROM LOANDET WHERE LOAN_ID = ? ORDER BY MONTH"), {loan});
        ASSERT_EQ(rows.size(), count);
        QDate d = first;
        for (size_t i = 0; i < rows.size(); ++i, d = loans::nextInstalmentDate(d)) {
            EXPECT_EQ(rows[i].value(0).toInt(), int(i + 1));
            EXPECT_EQ(db::toDate(rows[i].value(1)), d) << i;
            EXPECT_DOUBLE_EQ(rows[i].value(2).toDouble(), amount);
            EXPECT_DOUBLE_EQ(rows[i].value(3).toDouble(), amount);
            EXPECT_DOUBLE_EQ(rows[i].value(4).toDouble(), 0);
        }
        EXPECT_EQ(db::toDate(rows.back().value(1)), first.addMonths(int(count) - 1));
    }
    qint64 emp = 0, advance = 0;
};

TEST_P(ScheduleTest, AnnuityInstalments)
{
    const qint64 a = newLoan(QStringLiteral("EMI"), 100000, 0, 12, 12);
    EXPECT_TRUE(loans::Generate_Loan_Schedule(db(), a, false).isEmpty());
    auto s = schedule(a);
    ASSERT_EQ(s.size(), 12u);
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_DOUBLE_EQ(s[i].amount, 8885);
    EXPECT_DOUBLE_EQ(s[0].principal, 7885);
    EXPECT_DOUBLE_EQ(s[0].interest, 1000);
    // Instalment 12 of the annuity, no rupee moved to it.
    EXPECT_DOUBLE_EQ(s[11].principal, 8797);
    EXPECT_DOUBLE_EQ(s[11].interest, 88);

    const qint64 b = newLoan(QStringLiteral("EMI"), 10000, 0, 6, 8);
    loans::Generate_Loan_Schedule(db(), b, false);
    s = schedule(b);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_DOUBLE_EQ(s[0].amount, 1706);
    EXPECT_DOUBLE_EQ(s[0].principal, 1639);
    EXPECT_DOUBLE_EQ(s[0].interest, 67);
    EXPECT_DOUBLE_EQ(s[5].amount, 1706);
    EXPECT_DOUBLE_EQ(s[5].principal, 1694);
    EXPECT_DOUBLE_EQ(s[5].interest, 11);

    // Interest loans only: an annuity stays as it was.
    db().execute(QStringLiteral("UPDATE LOAN SET INT_PERCENT = 24 WHERE ID = ?"), {b});
    loans::Generate_Loan_Schedule(db(), b, true);
    EXPECT_DOUBLE_EQ(schedule(b)[0].amount, 1706);
}

TEST_P(ScheduleTest, DeferredInterestLoans)
{
    const qint64 a = newLoan(QStringLiteral("COMPANY LOAN"), 12000, 1000, 12, 12);
    loans::Generate_Loan_Schedule(db(), a, true);
    auto s = schedule(a);
    ASSERT_EQ(s.size(), 13u);
    EXPECT_DOUBLE_EQ(s[0].amount, 1000);
    EXPECT_DOUBLE_EQ(s[11].principal, 1000);
    EXPECT_DOUBLE_EQ(s[12].amount, 780);
    EXPECT_DOUBLE_EQ(s[12].interest, 780);
    EXPECT_DOUBLE_EQ(s[12].principal, 0);
    EXPECT_EQ(s[12].srno, 13);

    const qint64 b = newLoan(QStringLiteral("PF REPAYABLE LOAN"), 12000, 500, 24, 12);
    loans::Generate_Loan_Schedule(db(), b, false);
    s = schedule(b);
    ASSERT_EQ(s.size(), 27u);
    EXPECT_DOUBLE_EQ(s[24].amount + s[25].amount + s[26].amount, 1500);
    EXPECT_DOUBLE_EQ(s[26].interest, 500);

    const qint64 c = newLoan(QStringLiteral("COMPANY LOAN"), 10500, 1000, 10.5, 0);
    loans::Generate_Loan_Schedule(db(), c, false);
    s = schedule(c);
    ASSERT_EQ(s.size(), 11u);
    EXPECT_DOUBLE_EQ(s[10].amount, 500);
}

// A month paid beyond its instalment lowers every later month's interest; a paid instalment
// left outside the schedule stays and is told.
TEST_P(ScheduleTest, RepaymentAndPaidRowsOutside)
{
    const qint64 a = newLoan(QStringLiteral("COMPANY LOAN"), 12000, 1000, 12, 12);
    loans::Generate_Loan_Schedule(db(), a, false);
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 3000 WHERE LOAN_ID = ? AND SRNO = 1"), {a});
    loans::Generate_Loan_Schedule(db(), a, true);
    // 120, then every later month 20 lower: 90, 80, ... 10, 0, -10.
    EXPECT_DOUBLE_EQ(schedule(a).back().amount, 560);

    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 100 WHERE LOAN_ID = ? AND SRNO = 13"), {a});
    db().execute(QStringLiteral("UPDATE LOAN SET NO_INSTALLMENT = 6, INSTALLMENT = 2000, INT_PERCENT = 0 WHERE ID = ?"), {a});
    const QStringList notes = loans::Generate_Loan_Schedule(db(), a, false);
    EXPECT_EQ(notes, QStringList{QStringLiteral("Can't Delete Extra Record Because Paid Amount Found...")});
    EXPECT_EQ(schedule(a).size(), 7u);   // six instalments and the paid one kept
}

// Two loans of one employee on one head with instalments in the salary month: the deduction goes
// to the loan with the earlier loan date, whatever order they were entered in, and always the same.
TEST_P(ScheduleTest, RecoveryAcrossTwoLoansOnOneHead)
{
    const qint64 later = loan(emp, advance, QDate(2024, 6, 20), {700, 700});
    const qint64 earlier = loan(emp, advance, QDate(2024, 5, 1), {1000, 1000, 1000});
    const auto ctx = context();
    auto paidOf = [&](qint64 l) {
        return value(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                     {l, QDate(2024, 6, 1), QDate(2024, 6, 30)});
    };
    loans::Update_Loan_Paid_Amount(ctx, emp, advance, 0, 1700);
    EXPECT_DOUBLE_EQ(paidOf(earlier), 1700);
    EXPECT_DOUBLE_EQ(paidOf(later), 0);
    loans::Update_Loan_Paid_Amount(ctx, emp, advance, 1700, 1000);
    EXPECT_DOUBLE_EQ(paidOf(earlier), 1000);
    // Repaid outside the month by payments outside the salary, the earlier loan still counts as
    // owing: it keeps the month's deduction.
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT_EXTRA = AMOUNT WHERE LOAN_ID = ? AND MONTH <> ?"), {earlier, QDate(2024, 6, 1)});
    db().execute(QStringLiteral("UPDATE LOANDET SET AMOUNT = 0, PRINCIPAL = 0 WHERE LOAN_ID = ? AND MONTH = ?"), {earlier, QDate(2024, 6, 1)});
    loans::Update_Loan_Paid_Amount(ctx, emp, advance, 1000, 1700);
    EXPECT_DOUBLE_EQ(paidOf(earlier), 1700);
    EXPECT_DOUBLE_EQ(paidOf(later), 0);
    // Once the salary repaid it outside the month, the later one takes the month's deduction.
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = AMOUNT WHERE LOAN_ID = ? AND MONTH <> ?"), {earlier, QDate(2024, 6, 1)});
    loans::Update_Loan_Paid_Amount(ctx, emp, advance, 0, 700);
    EXPECT_DOUBLE_EQ(paidOf(later), 700);
    // Another employee's or another head's deduction touches neither.
    loans::Update_Loan_Paid_Amount(ctx, emp, head(QStringLiteral("Other"), QStringLiteral("D"), 3), 0, 500);
    EXPECT_DOUBLE_EQ(paidOf(later), 700);
}

// A loan dated in mid-month: its last instalment falls on the 15th of the salary month. Once
// that month's line repaid it, a correction of the line still reaches the instalment; a month of
// another year with the same number is never touched.
TEST_P(ScheduleTest, MidMonthLoanAndTheYearOfTheMonth)
{
    const qint64 l = loan(emp, advance, QDate(2024, 4, 15), {1000, 1000, 1000});
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1000 WHERE LOAN_ID = ? AND MONTH < ?"), {l, QDate(2024, 6, 1)});
    const auto ctx = context();
    loans::Update_Loan_Paid_Amount(ctx, emp, advance, 0, 1000);
    EXPECT_TRUE(loans::isRepaid(db(), l));
    loans::Update_Loan_Paid_Amount(ctx, emp, advance, 1000, 600);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {l, QDate(2024, 6, 15)}), 600);
    EXPECT_FALSE(loans::isRepaid(db(), l));
    EXPECT_DOUBLE_EQ(loans::outstandingBalance(db(), l), 400);

    const qint64 old = loan(emp, head(QStringLiteral("Old"), QStringLiteral("D"), 4), QDate(2023, 6, 1), {500});
    loans::Update_Loan_Paid_Amount(ctx, emp, head(QStringLiteral("Old"), QStringLiteral("D"), 4), 0, 500);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ?"), {old}), 0);
}

// Repaid means salary and extra repayments reach the sum of the instalments, interest included;
// the outstanding balance counts the extra repayments; closing records the balance in the month.
TEST_P(ScheduleTest, BalanceRepaidAndClose)
{
    const qint64 a = newLoan(QStringLiteral("COMPANY LOAN"), 3000, 1000, 3, 12);
    loans::Generate_Loan_Schedule(db(), a, false);
    EXPECT_DOUBLE_EQ(loans::outstandingBalance(db(), a), 3060);   // 30 + 20 + 10 of interest
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = AMOUNT WHERE LOAN_ID = ? AND SRNO <= 2"), {a});
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT_EXTRA = 1000 WHERE LOAN_ID = ? AND SRNO = 3"), {a});
    // The principal is repaid, the interest is not: the loan is still open.
    EXPECT_FALSE(loans::isRepaid(db(), a));
    EXPECT_DOUBLE_EQ(loans::outstandingBalance(db(), a), 60);
    const auto open = loans::openLoans(db(), emp);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].loanId, a);
    EXPECT_DOUBLE_EQ(open[0].balance, 60);

    // No instalment in the closing month: a balance instalment after the last one carries it.
    loans::closeLoan(db(), a, QDate(2024, 9, 1), QDate(2024, 9, 30), 60);
    EXPECT_TRUE(loans::isRepaid(db(), a));
    EXPECT_DOUBLE_EQ(loans::outstandingBalance(db(), a), 0);
    EXPECT_TRUE(loans::openLoans(db(), emp).empty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAX(SRNO) FROM LOANDET WHERE LOAN_ID = ?"), {a}).toInt(), 5);

    const qint64 b = newLoan(QStringLiteral("EMI"), 2000, 0, 2, 0);
    EXPECT_FALSE(loans::isRepaid(db(), b));   // nothing scheduled yet
    loans::Generate_Loan_Schedule(db(), b, false);
    loans::closeLoan(db(), b, QDate(2024, 5, 1), QDate(2024, 5, 31), 2000);
    EXPECT_TRUE(loans::isRepaid(db(), b));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {b, QDate(2024, 5, 1)}), 2000);
}

// A top-up in the database: unpaid instalments after the salary month replaced by marked ones,
// the loan's amount and count brought into line, all in one step.
TEST_P(ScheduleTest, TopUpWritesOneStep)
{
    const qint64 a = newLoan(QStringLiteral("COMPANY LOAN"), 12000, 1000, 12, 0, QDate(2024, 2, 1));
    loans::Generate_Loan_Schedule(db(), a, false);
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1000 WHERE LOAN_ID = ? AND SRNO <= 4"), {a});
    const loans::TopUpPlan plan = loans::Top_Up_Loan(db(), a, {QDate(2024, 6, 10), 5000, 1500, false, QDate(2024, 6, 1), QDate(2024, 6, 30)});
    ASSERT_EQ(plan.refused, loans::TopUpField::None);
    const auto l = loans::readLoan(db(), a);
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->loanAmount, 17000);
    EXPECT_DOUBLE_EQ(l->instalments, 13);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(AMOUNT) FROM LOANDET WHERE LOAN_ID = ?"), {a}), 17000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ? AND TOPUP_TYPE = 'TOPUP' AND TOPUP_AMT = 5000 "
                                         "AND TOPUP_DATE = ? AND AMOUNT = 1500"),
                          {a, QDate(2024, 6, 10)})
                  .toInt(),
              8);
    // A rebuild afterwards keeps the top-up's instalments.
    loans::Generate_Loan_Schedule(db(), a, false);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(AMOUNT) FROM LOANDET WHERE LOAN_ID = ?"), {a}), 17000);

    // Refused: nothing written.
    const loans::TopUpPlan refused = loans::Top_Up_Loan(db(), a, {QDate(2024, 6, 10), 0, 1500, false, QDate(2024, 6, 1), QDate(2024, 6, 30)});
    EXPECT_EQ(refused.refused, loans::TopUpField::Amount);
    EXPECT_DOUBLE_EQ(loans::readLoan(db(), a)->loanAmount, 17000);
}

// A rebuild is one step: when it fails half way, the schedule is as it was.
TEST_P(ScheduleTest, RebuildIsOneTransaction)
{
    const qint64 a = newLoan(QStringLiteral("EMI"), 6000, 0, 6, 0);
    loans::Generate_Loan_Schedule(db(), a, false);
    ASSERT_EQ(schedule(a).size(), 6u);
    db().execute(QStringLiteral("UPDATE LOAN SET NO_INSTALLMENT = 8, LOAN_AMT = 9600 WHERE ID = ?"), {a});
    // Another row already holds the seventh month under a unique index: the rebuild rewrites
    // instalments 1 to 6 and then fails on adding the seventh.
    db().insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT) VALUES (0, ?, 0)"), {QDate(2024, 10, 1)});
    db().execute(QStringLiteral("CREATE UNIQUE INDEX LOANDET_ONE_MONTH ON LOANDET (MONTH)"));
    EXPECT_ANY_THROW(loans::Generate_Loan_Schedule(db(), a, false));
    db().execute(QStringLiteral("DROP INDEX LOANDET_ONE_MONTH"));
    db().execute(QStringLiteral("DELETE FROM LOANDET WHERE LOAN_ID = 0"));
    const auto s = schedule(a);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_DOUBLE_EQ(s[0].amount, 1000);
}

// The column-wise grid's save records the head's amount on the same instalment as a one-line
// save: the earliest loan of the head with an instalment in the month, and a mid-month loan's
// last instalment still takes a correction once it was fully paid.
TEST_P(ScheduleTest, GridSaveTakesTheEarliestLoanOfTheHead)
{
    month(emp);
    const qint64 later = loan(emp, advance, QDate(2024, 6, 20), {700, 700});
    const qint64 earlier = loan(emp, advance, QDate(2024, 4, 15), {1000, 1000, 1000});
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1000 WHERE LOAN_ID = ? AND MONTH < ?"), {earlier, QDate(2024, 6, 1)});
    const auto ctx = context();
    auto save = [&](double amount) {
        payroll::inputs::InputGrid g = payroll::inputs::Refresh_ATT_grid(ctx, {emp});
        const int h = g.headColumn(QStringLiteral("Advance"));
        ASSERT_GE(h, 0);
        ASSERT_EQ(g.rows.size(), 1u);
        ASSERT_TRUE(payroll::inputs::setGridValue(ctx, g, 0, h, amount).isEmpty());
        ASSERT_TRUE(payroll::inputs::Save_Records(ctx, g).saved);
    };
    auto junePaid = [&](qint64 l) {
        return value(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                     {l, QDate(2024, 6, 1), QDate(2024, 6, 30)});
    };
    save(1000);
    EXPECT_DOUBLE_EQ(junePaid(earlier), 1000);
    EXPECT_DOUBLE_EQ(junePaid(later), 0);
    save(600);
    EXPECT_DOUBLE_EQ(junePaid(earlier), 600);
    EXPECT_DOUBLE_EQ(junePaid(later), 0);
}

// "Generate EMI" places the instalments from the loan date whatever months are processed or
// locked: the loan of 28 April, 60,000 in 12 instalments of 5,000 without interest, runs from
// 28 April 2024 to 28 March 2025 and says nothing.
TEST_P(ScheduleTest, GenerateStartsOnTheLoanDate)
{
    const qint64 other = employee(QStringLiteral("E002"));
    struct Case {
        const char* name;
        std::function<void()> setup;
    };
    const std::vector<Case> cases = {
        {"before the month's run", [] {}},
        {"after the employee's April run", [&] { month(emp, 30000, QDate(2024, 4, 1)); }},
        {"April and May of the employee run", [&] { month(emp, 30000, QDate(2024, 4, 1)); month(emp, 30000, QDate(2024, 5, 1)); }},
        {"a later month processed", [&] { month(other, 30000, QDate(2024, 5, 1)); }},
        {"the month locked", [&] { lockMonth(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"LOANDET", "LOAN", "ATTS", "ATT"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
        c.setup();
        const qint64 l = newLoan(QStringLiteral("EMI"), 60000, 5000, 12, 0, QDate(2024, 4, 28));
        EXPECT_TRUE(loans::generateInstalments(context(), l).isEmpty());
        expectInterestFreeInstalments(l, QDate(2024, 4, 28), 12, 5000);
    }
}

ZORV_INSTANTIATE_BACKENDS(ScheduleTest);

} // namespace
