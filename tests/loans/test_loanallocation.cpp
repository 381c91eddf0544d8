#include "loans/loanallocation.h"
#include "payroll/heads/headrecord.h"
#include "tests/payroll/inputs/inputsfixture.h"

#include <gtest/gtest.h>

using namespace zorv;
using loans::LoanField;

namespace {

class AllocationTest : public test::InputsTest {
protected:
    void SetUp() override
    {
        InputsTest::SetUp();
        if (IsSkipped())
            return;
        emp = employee(QStringLiteral("E001"), 1);
        advance = head(QStringLiteral("Advance"), QStringLiteral("D"), 2);
        housing = loans::writeLoanHead(db(), {0, QStringLiteral("Housing"), 0});
    }
    loans::LoanEntry entry() const
    {
        loans::LoanEntry e;
        e.empName = QStringLiteral("Name E001");
        e.loanHead = QStringLiteral("Housing");
        e.loanType = QStringLiteral("COMPANY LOAN");
        e.loanDate = QDate(2024, 6, 1);
        e.loanAmount = 12000;
        e.instalment = 1000;
        e.instalments = 12;
        e.interestPercent = 12;
        e.deductionHead = QStringLiteral("Advance");
        return e;
    }
    int loanCount() const { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM LOAN")).toInt(); }
    qint64 emp = 0, advance = 0, housing = 0;
};

TEST_P(AllocationTest, SaveRefusals)
{
    head(QStringLiteral("Bonus"), QStringLiteral("E"), 5);
    head(QStringLiteral("Canteen"), QStringLiteral("D"), 0);
    struct Case {
        const char* name;
        std::function<void(loans::LoanEntry&)> change;
        LoanField field;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"blank employee", [](auto& e) { e.empName.clear(); }, LoanField::Employee, "Emp. Name Can't Be Blank..."},
        {"unknown employee", [](auto& e) { e.empName = QStringLiteral("Nobody"); }, LoanField::Employee, "Invalid Employee"},
        {"blank head", [](auto& e) { e.loanHead.clear(); }, LoanField::LoanHead, "Loan Head Can't Be Blank..."},
        {"unknown head", [](auto& e) { e.loanHead = QStringLiteral("Car"); }, LoanField::LoanHead,
         "Invalid Head"},
        {"zero amount", [](auto& e) { e.loanAmount = 0; }, LoanField::LoanAmount, "Loan Amount Can't Be Blank..."},
        {"negative amount", [](auto& e) { e.loanAmount = -5000; }, LoanField::LoanAmount, "Loan Amount Can't Be Blank..."},
        {"zero instalment", [](auto& e) { e.instalment = 0; }, LoanField::Instalment, "Installment Can't Be Blank..."},
        {"negative instalment", [](auto& e) { e.instalment = -1; }, LoanField::Instalment, "Installment Can't Be Blank..."},
        {"instalment above amount", [](auto& e) { e.instalment = 12001; }, LoanField::LoanAmount, "Loan Amount Can't Be Less Than Installment Amount..."},
        {"no deduction head", [](auto& e) { e.deductionHead.clear(); }, LoanField::DeductionHead, "Deduction Head Can't Be Blank..."},
        {"earning head", [](auto& e) { e.deductionHead = QStringLiteral("Bonus"); }, LoanField::DeductionHead, "Invalid Head..."},
        {"head off the grid", [](auto& e) { e.deductionHead = QStringLiteral("Canteen"); }, LoanField::DeductionHead,
         "Please Go in Eearing/Deduction/Perks Master And Enter Column No. for column Wise Updation..."},
        {"no loan date", [](auto& e) { e.loanDate = QDate(); }, LoanField::LoanDate, "Loan Date Can't Be Blank...."},
        {"no type", [](auto& e) { e.loanType.clear(); }, LoanField::LoanType, "Loan Type Can't Be Blank..."},
        {"unknown type", [](auto& e) { e.loanType = QStringLiteral("GOLD"); }, LoanField::LoanType, "Loan Type Can't Be Blank..."},
    };
    for (const Case& c : cases) {
        loans::LoanEntry e = entry();
        c.change(e);
        const loans::LoanSaveResult r = loans::saveLoan(context(), e);
        EXPECT_EQ(r.refusal.field, c.field) << c.name;
        EXPECT_EQ(r.refusal.message, QString::fromLatin1(c.message)) << c.name;
    }
    EXPECT_EQ(loanCount(), 0);

    // An employee of a location the user is not allotted is refused like an unknown one.
    auto ctx = context();
    ctx.userLocations = {2};
    EXPECT_EQ(loans::saveLoan(ctx, entry()).refusal.message, QStringLiteral("Invalid Employee"));
    EXPECT_EQ(loanCount(), 0);
}

TEST_P(AllocationTest, SaveWritesOneRowAndLocksScheduledTerms)
{
    loans::LoanEntry e = entry();
    e.loanType = QStringLiteral("pf non repayable loan");
    e.deductionHead.clear();   // a non-repayable PF loan needs none
    e.disburseDate = QDate();
    loans::LoanSaveResult r = loans::saveLoan(context(), e);
    ASSERT_TRUE(r.refusal.ok()) << qPrintable(r.refusal.message);
    e.id = r.id;
    e.loanType = QStringLiteral("COMPANY LOAN");
    e.deductionHead = QStringLiteral("Advance");
    r = loans::saveLoan(context(), e);   // a second save updates the same row
    ASSERT_TRUE(r.refusal.ok()) << qPrintable(r.refusal.message);
    EXPECT_EQ(r.id, e.id);
    EXPECT_EQ(loanCount(), 1);
    auto l = loans::readLoan(db(), r.id);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->loanType, QStringLiteral("COMPANY LOAN"));
    EXPECT_EQ(l->edpsId, advance);
    EXPECT_EQ(l->loanHeadId, housing);
    EXPECT_FALSE(l->disburseDate.isValid());
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DISBURSE_DATE FROM LOAN WHERE ID = ?"), {r.id}).isNull());

    loans::Generate_Loan_Schedule(db(), r.id, false);
    ASSERT_TRUE(loans::hasSchedule(db(), r.id));
    // Once scheduled, the amounts, date and type stay; rate and deduction head still change.
    head(QStringLiteral("Recovery"), QStringLiteral("D"), 6);
    e.loanAmount = 50000;
    e.loanDate = QDate(2024, 9, 1);
    e.loanType = QStringLiteral("EMI");
    e.interestPercent = 9;
    e.deductionHead = QStringLiteral("Recovery");
    e.empName = QStringLiteral("Someone else");
    ASSERT_TRUE(loans::saveLoan(context(), e).refusal.ok());
    l = loans::readLoan(db(), r.id);
    EXPECT_DOUBLE_EQ(l->loanAmount, 12000);
    EXPECT_EQ(l->loanDate, QDate(2024, 6, 1));
    EXPECT_EQ(l->loanType, QStringLiteral("COMPANY LOAN"));
    EXPECT_EQ(l->empId, emp);
    EXPECT_DOUBLE_EQ(l->interestPercent, 9);
    EXPECT_EQ(l->edpsId, head(QStringLiteral("Recovery"), QStringLiteral("D"), 6));
    // The instalments are not touched by a save.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(AMOUNT) FROM LOANDET WHERE LOAN_ID = ?"), {r.id}), 12780);
}

// Two open loans of one employee on one deduction head may not overlap, and the rule holds at
// save, not only when the date box is left.
TEST_P(AllocationTest, OverlapRule)
{
    const qint64 first = loan(emp, advance, QDate(2024, 4, 1), {1000, 1000, 1000});   // April to June
    loans::LoanEntry e = entry();
    e.loanDate = QDate(2024, 6, 1);
    loans::LoanSaveResult r = loans::saveLoan(context(), e);
    EXPECT_EQ(r.refusal.field, LoanField::LoanDate);
    EXPECT_EQ(r.refusal.message, QStringLiteral("Can't Allocated Loan Before Previous Loan becuase Last Loan End Date Is 01/06/2024"));
    EXPECT_EQ(loanCount(), 1);
    EXPECT_TRUE(loans::checkOverlap(db(), 0, emp, advance, QDate(2024, 6, 2)).ok());
    // A loan never blocks itself, and another head is never blocked.
    EXPECT_TRUE(loans::checkOverlap(db(), first, emp, advance, QDate(2024, 5, 1)).ok());
    EXPECT_TRUE(loans::checkOverlap(db(), 0, emp, head(QStringLiteral("Other"), QStringLiteral("D"), 3), QDate(2024, 5, 1)).ok());
    // Repayments outside the salary do not count: the loan still blocks.
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1000 WHERE LOAN_ID = ? AND MONTH < ?"), {first, QDate(2024, 5, 1)});
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT_EXTRA = 2000 WHERE LOAN_ID = ? AND MONTH = ?"), {first, QDate(2024, 4, 1)});
    e.loanDate = QDate(2024, 5, 1);
    r = loans::saveLoan(context(), e);
    EXPECT_EQ(r.refusal.field, LoanField::LoanDate);
    // What the salary paid in months before the new date repaid it: it no longer blocks.
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 3000 WHERE LOAN_ID = ? AND MONTH = ?"), {first, QDate(2024, 4, 1)});
    r = loans::saveLoan(context(), e);
    EXPECT_TRUE(r.refusal.ok()) << qPrintable(r.refusal.message);
}

TEST_P(AllocationTest, DeleteOnlyUnpaidLoans)
{
    const qint64 paid = loan(emp, advance, QDate(2024, 4, 1), {1000, 1000});
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT_EXTRA = 1 WHERE LOAN_ID = ? AND SRNO = 2"), {paid});
    EXPECT_EQ(loans::deleteRefusal(db(), paid), QStringLiteral("Can't Delete....Paid Amount Found"));
    EXPECT_EQ(loans::deleteLoan(context(), paid), loans::LoanDeleteOutcome::Paid);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {paid}), 2);

    const qint64 unpaid = loan(emp, advance, QDate(2024, 7, 1), {1000, 1000});
    EXPECT_TRUE(loans::deleteRefusal(db(), unpaid).isEmpty());
    EXPECT_EQ(loans::deleteLoan(context(), unpaid), loans::LoanDeleteOutcome::Deleted);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {unpaid}), 0);
    EXPECT_FALSE(loans::readLoan(db(), unpaid));
    EXPECT_EQ(loans::deleteLoan(context(), unpaid), loans::LoanDeleteOutcome::NotFound);
}

// The delete and the schedule's own rows wait for no earlier month; a later month's run keeps
// the recoveries it paid in the schedule, while the loan's own row is saved and an unpaid loan
// deleted whatever the later months or the lock.
TEST_P(AllocationTest, DeleteAndScheduleRowsWaitForNoEarlierMonth)
{
    month(emp, 30000, QDate(2024, 4, 1));   // April processed, May not: June is not next
    loans::LoanEntry e = entry();
    const qint64 id = loans::saveLoan(context(), e).id;
    ASSERT_GT(id, 0);
    loans::Generate_Loan_Schedule(db(), id, false);
    loans::LoanScheduleModel m;
    m.load(context(), id);
    EXPECT_TRUE(m.setData(m.index(1, loans::LoanScheduleModel::PaidExtra), QStringLiteral("500"))) << m.lastRefusal().toStdString();
    EXPECT_TRUE(m.setManualInstalment(2, 3000)) << m.lastRefusal().toStdString();
    EXPECT_TRUE(m.isManual(2));
    const qint64 unpaid = loan(emp, advance, QDate(2024, 9, 1), {1000, 1000});
    EXPECT_EQ(loans::deleteLoan(context(), unpaid), loans::LoanDeleteOutcome::Deleted);

    const qint64 later = loan(emp, advance, QDate(2024, 10, 1), {1000});
    const qint64 locked = loan(emp, advance, QDate(2024, 11, 1), {1000});
    month(emp, 30000, QDate(2024, 7, 1));
    EXPECT_FALSE(m.setData(m.index(1, loans::LoanScheduleModel::PaidExtra), QStringLiteral("700")));
    EXPECT_EQ(loans::deleteLoan(context(), later), loans::LoanDeleteOutcome::Deleted);
    loans::LoanEntry fresh = entry();
    head(QStringLiteral("Canteen"), QStringLiteral("D"), 7);
    head(QStringLiteral("Society"), QStringLiteral("D"), 8);
    fresh.deductionHead = QStringLiteral("Canteen");
    const loans::LoanSaveResult saved = loans::saveLoan(context(), fresh);
    EXPECT_TRUE(saved.refusal.ok()) << saved.refusal.message.toStdString();
    EXPECT_GT(saved.id, 0);
    // The log-on month locked: the same.
    lockMonth(context().monthStart.month());
    EXPECT_EQ(loans::deleteLoan(context(), locked), loans::LoanDeleteOutcome::Deleted);
    fresh.deductionHead = QStringLiteral("Society");
    const loans::LoanSaveResult whileLocked = loans::saveLoan(context(), fresh);
    EXPECT_TRUE(whileLocked.refusal.ok()) << whileLocked.refusal.message.toStdString();
}

// A loan head with loans, and a deduction head that recovers a loan, are kept.
TEST_P(AllocationTest, HeadsUsedByLoansAreKept)
{
    EXPECT_EQ(loans::loansOfHead(db(), housing), 0);
    EXPECT_EQ(payroll::heads::headUse(db(), advance).use, payroll::heads::HeadUse::None);
    loans::LoanEntry e = entry();
    ASSERT_TRUE(loans::saveLoan(context(), e).refusal.ok());
    EXPECT_EQ(loans::loansOfHead(db(), housing), 1);
    const auto use = payroll::heads::headUse(db(), advance);
    EXPECT_EQ(use.use, payroll::heads::HeadUse::InTable);
    EXPECT_EQ(use.table, QStringLiteral("LOAN"));
    EXPECT_TRUE(loans::loanHeadNameTaken(db(), QStringLiteral("HOUSING"), 0));
    EXPECT_FALSE(loans::loanHeadNameTaken(db(), QStringLiteral("Housing"), housing));
}

TEST_P(AllocationTest, ScheduleModel)
{
    loans::LoanEntry e = entry();
    const qint64 id = loans::saveLoan(context(), e).id;
    loans::Generate_Loan_Schedule(db(), id, false);
    loans::LoanScheduleModel m;
    m.load(context(), id);
    ASSERT_EQ(m.rowCount(), 13);
    EXPECT_EQ(m.headerData(loans::LoanScheduleModel::PaidSalary, Qt::Horizontal).toString(), QStringLiteral("Paid Amount By Salary"));
    EXPECT_EQ(m.data(m.index(0, loans::LoanScheduleModel::Month)).toString(), QStringLiteral("June-24"));
    EXPECT_DOUBLE_EQ(m.totals().amount, 12780);
    EXPECT_DOUBLE_EQ(m.totals().interest, 780);
    EXPECT_FALSE(m.flags(m.index(0, loans::LoanScheduleModel::Amount)) & Qt::ItemIsEditable);

    // A repayment outside salary, typed into the grid, is written at once.
    EXPECT_TRUE(m.setData(m.index(1, loans::LoanScheduleModel::PaidExtra), QStringLiteral("2000")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAID_AMT_EXTRA FROM LOANDET WHERE LOAN_ID = ? AND SRNO = 2"), {id}), 2000);
    EXPECT_FALSE(m.setData(m.index(1, loans::LoanScheduleModel::PaidExtra), QStringLiteral("1,5x")));
    EXPECT_FALSE(m.setData(m.index(1, loans::LoanScheduleModel::PaidSalary), -3));
    EXPECT_EQ(m.lastRefusal(), QStringLiteral("Paid Amount By Salary must be a number not below 0."));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND SRNO = 2"), {id}), 0);

    // F2 then a rebuild: the hand-set row is not written; it counts at the standard 1,000 and no
    // interest accrues for its month. With the 1,000 repaid beyond instalment 2: 120 + 110, none
    // for month 3, then 80, 70, ... 10 and 0: 590.
    EXPECT_FALSE(m.setAutomatic(2));
    m.setManualInstalment(2, 3000);
    EXPECT_TRUE(m.isManual(2));
    loans::Generate_Loan_Schedule(db(), id, false);
    m.load(context(), id);
    EXPECT_DOUBLE_EQ(m.data(m.index(2, loans::LoanScheduleModel::Amount), Qt::EditRole).toDouble(), 3000);
    EXPECT_DOUBLE_EQ(m.totals().principal, 11 * 1000 + 3000);
    EXPECT_DOUBLE_EQ(m.totals().interest, 590);
    EXPECT_DOUBLE_EQ(m.totals().amount, m.totals().principal + m.totals().interest);
    EXPECT_TRUE(m.setAutomatic(2));
    EXPECT_EQ(value(QStringLiteral("SELECT MANUALYN FROM LOANDET WHERE LOAN_ID = ? AND SRNO = 3"), {id}), 0);
}

TEST(LoanEntryRules, AmountsAndCounts)
{
    EXPECT_DOUBLE_EQ(loans::instalmentsFor(10000, 3000), 3.33);
    EXPECT_DOUBLE_EQ(loans::instalmentFor(10000, 3), 3333.33);
    EXPECT_DOUBLE_EQ(loans::instalmentsFor(10000, 0), 0);
    EXPECT_TRUE(loans::checkAmounts(1000, 1000).ok());
    EXPECT_FALSE(loans::checkAmounts(1000, 1000.5).ok());
}

ZORV_INSTANTIATE_BACKENDS(AllocationTest);

} // namespace
