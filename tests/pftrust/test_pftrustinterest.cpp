#include "pftrust/pftrustinterest.h"
#include "pftrust/pftrustledger.h"
#include "pftrust/pftrustrate.h"
#include "tests/pftrust/pftrustfixture.h"

#include <QSqlRecord>
#include <QVariant>

namespace zorv::test {
namespace {

using pftrust::InterestStatus;

TEST(PfTrustInterestRule, WholeEvenPaiseOfTheMonthlyRate)
{
    const struct {
        double balance, rate, interest;
    } cases[] = {
        {100000, 8.55, 712.5},    // 712.50 exactly
        {12345.67, 8.65, 88.98},  // 88.99 to the paisa, down to an even paisa
        {50000, 8.8, 366.66},     // 366.67 to the paisa
        {-1000, 8.5, -7.08},      // a negative balance: -7.083 -> -7.08, already even
        {100058, 12, 1000.56},    // .58 / 0.02 falls just short of 29 in double arithmetic
        {100094, 12, 1000.92},    // and .94 / 0.02 just short of 47
        {100035, 12, 1000.34},
        {100006, 12, 1000.06},
        {-100035, 12, -1000.36},  // toward minus infinity
        {0, 8.25, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(pftrust::monthInterest(c.balance, c.rate), c.interest) << c.balance << " at " << c.rate;
}

TEST(PfTrustInterestRule, TheYearlyTableRaisedToTheEpfRateOfTheYear)
{
    const struct {
        QDate fyStart;
        bool settled;
        double rate;
    } cases[] = {
        {QDate(2009, 4, 1), false, 9.5},   // the table's 9.5 above the EPF's 8.5
        {QDate(2010, 4, 1), false, 9.5},
        {QDate(2011, 4, 1), false, 8.25},
        {QDate(2011, 4, 1), true, 9.5},    // a member whose settlement date is set
        {QDate(2012, 4, 1), true, 8.5},
        {QDate(2015, 4, 1), false, 8.8},
        {QDate(2017, 4, 1), false, 8.55},
        {QDate(2018, 4, 1), false, 8.65},  // the EPF's 8.65 above the table's 8.55
        {QDate(2021, 4, 1), false, 8.55},  // the table's 8.55 above the EPF's 8.1
        {QDate(2024, 4, 1), false, 8.55},
        {QDate(2026, 4, 1), false, 8.55},  // no EPF rate declared yet: the table alone
        {QDate(2030, 4, 1), true, 8.55},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pftrust::interestRate(c.fyStart, c.settled), c.rate) << c.fyStart.year() << (c.settled ? " settled" : "");
    EXPECT_EQ(pftrust::epfoRate(QDate(2018, 4, 1)), 8.65);
    EXPECT_EQ(pftrust::epfoRate(QDate(2021, 4, 1)), 8.1);
    EXPECT_FALSE(pftrust::epfoRate(QDate(2026, 4, 1)).has_value());
}

class PfTrustInterestTest : public PfTrustTest {
protected:
    struct Doc {
        double interest = 0, empPf = 0, emplPf = 0, loan = 0;
        int count = 0;
    };
    Doc doc(int emp, const QDate& month) const
    {
        Doc d;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT INT_AMT, EMP_PF, EMPL_PF, LOAN_AMT FROM PFTRUST WHERE DOC_TYPE = 'INT' "
                                                            "AND EMP_ID = ? AND DOC_DATE = ?"),
                                             {emp, db::dateParam(month)})) {
            d = {r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(), d.count};
            ++d.count;
        }
        return d;
    }
    pftrust::InterestResult run(const QDate& month, const QList<int>& employees = {})
    {
        return pftrust::runInterest(context(month), {month, employees});
    }
};

TEST_P(PfTrustInterestTest, AQuarterWorkedByHandWithAWithdrawalAndAVoluntaryMember)
{
    const QDate april(2024, 4, 1), may(2024, 5, 1), june(2024, 6, 1);
    for (const QDate& m : {april, may, june}) {
        const pftrust::InterestResult r = run(m);
        ASSERT_EQ(r.status, InterestStatus::Done) << r.message.toStdString();
    }
    // Asha, 8.55% (2024-25: the table's 8.55 above the EPF's 8.25): April 1,00,000 -> 712.50.
    // May: 1,00,000 + April's 1,800 + 1,000 VPF + 550.50 - the loan of 15 May 20,000 = 83,350.50
    // -> 593.8723 -> 593.87 -> 593.86. June: two months' 6,701 -> 86,701 -> 617.7446 -> 617.74.
    EXPECT_DOUBLE_EQ(doc(asha, april).interest, 712.5);
    const Doc aMay = doc(asha, may);
    EXPECT_DOUBLE_EQ(aMay.interest, 593.86);
    EXPECT_DOUBLE_EQ(aMay.empPf, 2800);
    EXPECT_DOUBLE_EQ(aMay.emplPf, 550.5);
    EXPECT_DOUBLE_EQ(aMay.loan, 20000);
    EXPECT_DOUBLE_EQ(doc(asha, june).interest, 617.74);
    EXPECT_NEAR(doc(asha, april).interest + doc(asha, may).interest + doc(asha, june).interest, 1924.10, 1e-9);
    // Bina: nothing in April; May 1,567 - the instalment of 500 = 1,067 -> 7.6024 -> 7.60; June
    // 2,634 -> 18.7673 -> 18.77 -> 18.76.
    EXPECT_EQ(doc(bina, april).count, 1);
    EXPECT_DOUBLE_EQ(doc(bina, april).interest, 0);
    EXPECT_DOUBLE_EQ(doc(bina, may).interest, 7.60);
    EXPECT_DOUBLE_EQ(doc(bina, may).loan, 500);
    EXPECT_DOUBLE_EQ(doc(bina, june).interest, 18.76);
    // Chetan, settled on 1 May: April only (5,000 -> 35.625 -> 35.62, the half to the even paisa).
    EXPECT_DOUBLE_EQ(doc(chetan, april).interest, 35.62);
    EXPECT_EQ(doc(chetan, may).count, 0);
    EXPECT_DOUBLE_EQ(doc(dev, april).interest, 57);
}

// In 2011-12 a member whose settlement date is set earns 9.5% and the others 8.25%: April 2011 on
// openings of 12,000 credits Chetan (settled in 2024) 95.00 and Asha 82.50.
TEST_P(PfTrustInterestTest, ASettledMemberEarnsTheSettledRateOfTheYear)
{
    const QDate april(2011, 4, 1);
    document(QStringLiteral("OPEN"), asha, april, 12000, 0, 0, 0, 12000);
    document(QStringLiteral("OPEN"), chetan, april, 12000, 0, 0, 0, 12000);
    payroll::PayrollContext ctx = context(april);
    ctx.fyStart = april;
    ctx.fyEnd = QDate(2012, 3, 31);
    ctx.fyId = 20112012;
    const pftrust::InterestResult r = pftrust::runInterest(ctx, {april, {}});
    ASSERT_EQ(r.status, InterestStatus::Done) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(doc(asha, april).interest, 82.5);
    EXPECT_DOUBLE_EQ(doc(chetan, april).interest, 95);
}

TEST_P(PfTrustInterestTest, ARepeatOverwritesAndOffersToRemoveDocumentsOfMembersSettledSince)
{
    const QDate april(2024, 4, 1);
    ASSERT_EQ(run(april).written, 4);
    ASSERT_EQ(run(april).written, 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'INT'")), 4);
    EXPECT_DOUBLE_EQ(doc(asha, april).interest, 712.5);

    // A run for one member writes only his and asks nothing.
    db().execute(QStringLiteral("UPDATE PFTRUST SET INT_AMT = 1 WHERE DOC_TYPE = 'INT'"));
    const pftrust::InterestResult one = run(april, {asha});
    EXPECT_EQ(one.written, 1);
    EXPECT_TRUE(one.stale.isEmpty());
    EXPECT_DOUBLE_EQ(doc(asha, april).interest, 712.5);
    EXPECT_DOUBLE_EQ(doc(bina, april).interest, 1);

    db().execute(QStringLiteral("UPDATE EMP SET PF_SET_DATE = ? WHERE EMP_ID = ?"), {db::dateParam(april), chetan});
    const pftrust::InterestResult all = run(april);
    EXPECT_EQ(all.written, 3);
    ASSERT_EQ(all.stale.size(), 1);
    EXPECT_EQ(all.stale.front().empName, QStringLiteral("Chetan"));
    EXPECT_EQ(pftrust::deleteInterestDocuments(clerk(april), {all.stale.front().id}), 0);
    EXPECT_EQ(doc(chetan, april).count, 1);
    EXPECT_EQ(pftrust::deleteInterestDocuments(context(april), {all.stale.front().id}), 1);
    EXPECT_EQ(doc(chetan, april).count, 0);
}

TEST_P(PfTrustInterestTest, AYearWithoutAnEpfRateRunsAtTheTableAndAUserWithoutTheRightWritesNothing)
{
    const pftrust::InterestResult noRight = pftrust::runInterest(clerk(), {QDate(2024, 4, 1), {}});
    EXPECT_EQ(noRight.status, InterestStatus::NoRight);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'INT'")), 0);
}

// The trust declares its own rate for 2026-27, for which the EPFO has declared none yet: the run
// credits it, the EPFO's latest rate stands beside it as the floor, and a rate below the floor
// is stored only when the operator agrees.
TEST_P(PfTrustInterestTest, TheTrustsOwnRateOfTheYearIsEnteredAgainstTheEpfoFloor)
{
    payroll::PayrollContext later = context(QDate(2026, 4, 1));
    later.fyStart = QDate(2026, 4, 1);
    later.fyEnd = QDate(2027, 3, 31);
    // Nothing declared and no EPF rate for 2026-27: the table's 8.55 on Asha's 1,00,000 less the
    // withdrawal of 20,000: 570.00.
    ASSERT_EQ(pftrust::runInterest(later, {QDate(2026, 4, 1), {asha}}).status, InterestStatus::Done);
    EXPECT_DOUBLE_EQ(doc(asha, QDate(2026, 4, 1)).interest, 570);

    const pftrust::EpfoFloor floor = pftrust::epfoFloor(later.fyStart);
    EXPECT_EQ(floor.rate, 8.25);
    EXPECT_EQ(floor.fyStart, QDate(2025, 4, 1));
    EXPECT_FALSE(floor.ofTheYear);
    EXPECT_EQ(pftrust::epfoFloorText(later.fyStart), QStringLiteral("EPFO rate for 2026-27 not yet declared; 2025-26: 8.25%"));
    EXPECT_EQ(pftrust::epfoFloorText(QDate(2024, 4, 1)), QStringLiteral("EPFO rate for 2024-25: 8.25%"));
    EXPECT_FALSE(pftrust::declaredRate(db(), later.fyStart));

    const struct {
        const char* typed;
        pftrust::RateEntry status;
    } refused[] = {
        {"", pftrust::RateEntry::NotNumber},
        {"8,5", pftrust::RateEntry::NotNumber},
        {"eight", pftrust::RateEntry::NotNumber},
        {"0", pftrust::RateEntry::OutOfRange},
        {"-8.5", pftrust::RateEntry::OutOfRange},
        {"100", pftrust::RateEntry::OutOfRange},
    };
    for (const auto& r : refused)
        EXPECT_EQ(pftrust::saveDeclaredRate(later, QLatin1String(r.typed)).status, r.status) << r.typed;
    EXPECT_EQ(pftrust::saveDeclaredRate(clerk(), QStringLiteral("8.5")).status, pftrust::RateEntry::NoRight);
    EXPECT_FALSE(pftrust::declaredRate(db(), later.fyStart));
    EXPECT_FALSE(pftrust::declaredRate(db(), QDate(2024, 4, 1)));

    ASSERT_EQ(pftrust::saveDeclaredRate(later, QStringLiteral(" 8.50 ")).status, pftrust::RateEntry::Saved);
    const auto declared = pftrust::declaredRate(db(), later.fyStart);
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->rate, 8.5);
    EXPECT_EQ(declared->userName, QStringLiteral("ADMIN"));
    EXPECT_TRUE(declared->enteredAt.isValid());
    EXPECT_TRUE(pftrust::declaredRateText(declared).startsWith(QStringLiteral("Entered by ADMIN on ")));
    // Asha's 1,00,000 less the withdrawal of 20,000 at 8.5%: 566.666 -> 566.67 -> 566.66.
    ASSERT_EQ(pftrust::runInterest(later, {QDate(2026, 4, 1), {asha}}).status, InterestStatus::Done);
    EXPECT_DOUBLE_EQ(doc(asha, QDate(2026, 4, 1)).interest, 566.66);

    // Below the EPFO's 8.25: asked first, and kept only when agreed to.
    const pftrust::RateEntryResult low = pftrust::saveDeclaredRate(later, QStringLiteral("8"));
    EXPECT_EQ(low.status, pftrust::RateEntry::BelowFloor);
    EXPECT_TRUE(low.message.contains(QStringLiteral("8.25%"))) << low.message.toStdString();
    EXPECT_EQ(pftrust::declaredRate(db(), later.fyStart)->rate, 8.5);
    EXPECT_EQ(pftrust::saveDeclaredRate(later, QStringLiteral("8"), true).status, pftrust::RateEntry::Saved);
    EXPECT_EQ(pftrust::declaredRate(db(), later.fyStart)->rate, 8);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST_RATE")), 1);
    // Exactly the EPFO's rate is not below it: stored without asking.
    EXPECT_EQ(pftrust::saveDeclaredRate(later, QStringLiteral("8.25")).status, pftrust::RateEntry::Saved);
    EXPECT_EQ(pftrust::declaredRate(db(), later.fyStart)->rate, 8.25);
    ASSERT_EQ(pftrust::saveDeclaredRate(later, QStringLiteral("8"), true).status, pftrust::RateEntry::Saved);

    // A year whose EPFO rate is known credits the trust's own rate once it is entered, for every
    // member: April 2024 at 9% on Asha's 1,00,000 is 750.
    ASSERT_EQ(pftrust::saveDeclaredRate(context(), QStringLiteral("9")).status, pftrust::RateEntry::Saved);
    ASSERT_EQ(run(QDate(2024, 4, 1)).status, InterestStatus::Done);
    EXPECT_DOUBLE_EQ(doc(asha, QDate(2024, 4, 1)).interest, 750);
    EXPECT_EQ(pftrust::declaredRate(db(), later.fyStart)->rate, 8);
}

TEST_P(PfTrustInterestTest, AUserOfOneLocationCreditsOnlyItsMembers)
{
    payroll::PayrollContext c = context();
    c.userLocations = {pune};
    EXPECT_EQ(pftrust::runInterest(c, {QDate(2024, 4, 1), {}}).written, 3);
    EXPECT_EQ(doc(dev, QDate(2024, 4, 1)).count, 0);
}

ZORV_INSTANTIATE_BACKENDS(PfTrustInterestTest);

} // namespace
} // namespace zorv::test
