#include "loans/loanschedule.h"
#include "tests/payroll/inputs/inputsfixture.h"

#include <gtest/gtest.h>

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
    qint64 emp = 0, advance = 0;
};

TEST_P(ScheduleTest, AnnuityInstalments)
{
    const qint64 a = newLoan(QStringLiteral("EMI"), 100000, 0, 12, 12);
    EXPECT_TRUE(loans::Generate_Loan_Schedule(db(), a, false).isEmpty());
    auto s = schedule(a);
    ASSERT_EQ(s.size(), 12u);
    for (const Row& r : s)
        EXPECT_DOUBLE_EQ(r.amount, 8885);
    EXPECT_DOUBLE_EQ(s[0].principal, 7885);
    EXPECT_DOUBLE_EQ(s[0].interest, 1000);
    EXPECT_DOUBLE_EQ(s[11].principal, 8797);
    EXPECT_DOUBLE_EQ(s[11].interest, 88);

    const qint64 b = newLoan(QStringLiteral("EMI"), 10000, 0, 6, 8);
    loans::Generate_Loan_Schedule(db(), b, false);
    s = schedule(b);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_DOUBLE_EQ(s[0].amount, 1706);
    EXPECT_DOUBLE_EQ(s[0].principal, 1639);
    EXPECT_DOUBLE_EQ(s[0].interest, 67);
    EXPECT_DOUBLE_EQ(s[5].principal + s[5].interest, 1705);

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
    // 120, then 90, 80, ... 10, 0 and nothing for the last month, when the principal is repaid.
    EXPECT_DOUBLE_EQ(schedule(a).back().amount, 570);

    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 100 WHERE LOAN_ID = ? AND SRNO = 13"), {a});
    db().execute(QStringLiteral("UPDATE LOAN SET NO_INSTALLMENT = 6, INSTALLMENT = 2000, INT_PERCENT = 0 WHERE ID = ?"), {a});
    const QStringList notes = loans::Generate_Loan_Schedule(db(), a, false);
    EXPECT_EQ(notes, QStringList{QStringLiteral("Can't Delete Extra Record Because Paid Amount Found...")});
    EXPECT_EQ(schedule(a).size(), 7u);   // six instalments and the paid one kept
}

ZORV_INSTANTIATE_BACKENDS(ScheduleTest);

} // namespace
