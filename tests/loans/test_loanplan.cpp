#include "foundation/money/money.h"
#include "loans/loanschedule.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace zorv;
using loans::PlannedInstalment;
using loans::StoredInstalment;

namespace {

double sumOf(const std::vector<PlannedInstalment>& rows, double PlannedInstalment::*field)
{
    return std::accumulate(rows.begin(), rows.end(), 0.0, [field](double s, const PlannedInstalment& r) { return s + r.*field; });
}

// A deferred-interest schedule: every planned row has AMOUNT = PRINCIPAL + INTEREST, and the
// principal parts add up to the loan, so the instalments add up to the loan plus its interest.
void expectWhole(const std::vector<PlannedInstalment>& rows, double loan)
{
    for (const PlannedInstalment& r : rows)
        EXPECT_NEAR(r.amount, r.principal + r.interest, 1e-9) << "instalment " << r.srno;
    EXPECT_NEAR(sumOf(rows, &PlannedInstalment::principal), loan, 1e-6);
    EXPECT_NEAR(sumOf(rows, &PlannedInstalment::amount), loan + sumOf(rows, &PlannedInstalment::interest), 1e-6);
}

// Stored rows as a first run would have written them, with `paid` on instalment `paidSerial`.
std::vector<StoredInstalment> storedFrom(const loans::SchedulePlan& plan)
{
    std::vector<StoredInstalment> out;
    qint64 id = 100;
    for (const PlannedInstalment& r : plan.rows) {
        StoredInstalment s;
        s.id = ++id;
        s.srno = r.srno;
        s.month = r.month;
        s.amount = r.amount;
        s.principal = r.principal;
        s.interest = r.interest;
        out.push_back(s);
    }
    return out;
}

struct ScheduleCase {
    const char* name;
    loans::ScheduleTerms terms;
    size_t count;
    // instalment serial (1-based) -> amount, principal, interest
    std::vector<std::tuple<int, double, double, double>> expected;
    std::vector<QDate> firstDates;
};

class ScheduleTable : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTable, Plans)
{
    const ScheduleCase& c = GetParam();
    const loans::SchedulePlan plan = loans::planSchedule(c.terms, {});
    ASSERT_EQ(plan.rows.size(), c.count);
    for (const auto& [serial, amount, principal, interest] : c.expected) {
        const PlannedInstalment& r = plan.rows[size_t(serial - 1)];
        EXPECT_EQ(r.srno, serial);
        EXPECT_DOUBLE_EQ(r.amount, amount) << "instalment " << serial;
        EXPECT_DOUBLE_EQ(r.principal, principal) << "instalment " << serial;
        EXPECT_DOUBLE_EQ(r.interest, interest) << "instalment " << serial;
    }
    for (size_t i = 0; i < c.firstDates.size(); ++i)
        EXPECT_EQ(plan.rows[i].month, c.firstDates[i]) << "instalment " << i + 1;
    if (c.terms.loanType != QLatin1String("EMI"))
        expectWhole(plan.rows, c.terms.loanAmount);
    EXPECT_TRUE(plan.deleted.empty());
}

const QString kEmi = QStringLiteral("EMI");
const QString kCompany = QStringLiteral("COMPANY LOAN");

INSTANTIATE_TEST_SUITE_P(
    Loans, ScheduleTable,
    ::testing::Values(
        // Annuity: instalment k of the annuity on every row, each part rounded by itself; no
        // rupee is moved to the last instalment (8797 + 88 = 8885; 1694 + 11 = 1705, not 1706).
        ScheduleCase{"Annuity12", {kEmi, QDate(2024, 4, 1), 100000, 0, 12, 12}, 12,
                     {{1, 8885, 7885, 1000}, {2, 8885, 7964, 921}, {11, 8885, 8710, 175}, {12, 8885, 8797, 88}},
                     {QDate(2024, 4, 1), QDate(2024, 5, 1)}},
        ScheduleCase{"Annuity6", {kEmi, QDate(2024, 4, 1), 10000, 0, 6, 8}, 6,
                     {{1, 1706, 1639, 67}, {6, 1706, 1694, 11}}, {}},
        // 12000 at 12 % over 12 months: 1066.19 a month, every instalment but the last 1066.
        ScheduleCase{"AnnuityEqualInstalments", {kEmi, QDate(2024, 4, 1), 12000, 0, 12, 12}, 12,
                     {{1, 1066, 946, 120}, {2, 1066, 956, 111}, {6, 1066, 994, 72}, {7, 1066, 1004, 62}, {11, 1066, 1045, 21}, {12, 1066, 1056, 11}},
                     {}},
        ScheduleCase{"AnnuityNoInterest", {kEmi, QDate(2024, 4, 1), 1000, 0, 3, 0}, 3,
                     {{1, 333, 333, 0}, {2, 333, 333, 0}, {3, 333, 333, 0}}, {}},
        // Simple interest on the reducing principal, collected by the last instalment.
        ScheduleCase{"SimpleInterestLast", {kCompany, QDate(2024, 4, 1), 12000, 1000, 12, 12}, 13,
                     {{1, 1000, 1000, 0}, {12, 1000, 1000, 0}, {13, 780, 0, 780}}, {}},
        ScheduleCase{"SimpleInterestSpread", {QStringLiteral("PF REPAYABLE LOAN"), QDate(2024, 4, 1), 12000, 500, 24, 12}, 27,
                     {{24, 500, 500, 0}, {25, 500, 0, 500}, {26, 500, 0, 500}, {27, 500, 0, 500}}, {}},
        // 10000 at 3000 is 3.33 instalments: four, the last one the rest.
        ScheduleCase{"FractionalCount", {kCompany, QDate(2024, 4, 1), 10000, 3000, 3.33, 0}, 4,
                     {{1, 3000, 3000, 0}, {3, 3000, 3000, 0}, {4, 1000, 1000, 0}}, {}},
        ScheduleCase{"HalfInstalment", {kCompany, QDate(2024, 4, 1), 10500, 1000, 10.5, 0}, 11, {{11, 500, 500, 0}}, {}},
        // 31 January in a leap year: 29 February, then the 29th onwards.
        ScheduleCase{"LeapYear31January", {kEmi, QDate(2024, 1, 31), 3000, 0, 4, 0}, 4, {},
                     {QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 3, 29), QDate(2024, 4, 29)}},
        ScheduleCase{"NoInstalments", {kCompany, QDate(2024, 4, 1), 0, 1000, 0, 12}, 0, {}, {}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& i) { return std::string(i.param.name); });

TEST(LoanPlan, NoInstalmentCountPlansNothing)
{
    const loans::SchedulePlan plan = loans::planSchedule({kCompany, QDate(2024, 4, 1), 12000, 1000, 0, 12}, {});
    EXPECT_TRUE(plan.rows.empty());
}

// A month paid beyond its instalment repays principal early: every later month's interest is 20
// lower (110 becomes 90, ... 10 becomes -10), 560 in all; the paid row is written like the others.
TEST(LoanPlan, PartPaymentLowersLaterInterest)
{
    const loans::ScheduleTerms terms{kCompany, QDate(2024, 4, 1), 12000, 1000, 12, 12};
    std::vector<StoredInstalment> stored = storedFrom(loans::planSchedule(terms, {}));
    stored[0].paid = 3000;
    const loans::SchedulePlan plan = loans::planSchedule(terms, stored);
    ASSERT_EQ(plan.rows.size(), 13u);
    EXPECT_FALSE(plan.rows[0].keep);
    EXPECT_EQ(plan.rows[0].id, stored[0].id);
    EXPECT_DOUBLE_EQ(plan.rows[0].amount, 1000);
    EXPECT_DOUBLE_EQ(plan.rows[12].amount, 560);
    EXPECT_DOUBLE_EQ(plan.rows[12].interest, 560);
    EXPECT_EQ(plan.rows[12].id, stored[12].id);
    expectWhole(plan.rows, 12000);
}

// A rebuild after the rate changed writes instalment k of the new annuity on every row, paid
// rows included.
TEST(LoanPlan, RebuildRewritesEveryAnnuityInstalment)
{
    loans::ScheduleTerms terms{kEmi, QDate(2024, 4, 1), 10000, 0, 6, 8};
    std::vector<StoredInstalment> stored = storedFrom(loans::planSchedule(terms, {}));
    stored[0].paid = 1706;
    stored[1].paidExtra = 500;
    terms.interestPercent = 12;
    const loans::SchedulePlan plan = loans::planSchedule(terms, stored);
    const loans::SchedulePlan fresh = loans::planSchedule(terms, {});
    ASSERT_EQ(plan.rows.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(plan.rows[i].keep);
        EXPECT_EQ(plan.rows[i].id, stored[i].id);
        EXPECT_DOUBLE_EQ(plan.rows[i].amount, fresh.rows[i].amount);
        EXPECT_DOUBLE_EQ(plan.rows[i].principal, fresh.rows[i].principal);
        EXPECT_DOUBLE_EQ(plan.rows[i].interest, fresh.rows[i].interest);
    }
    EXPECT_DOUBLE_EQ(plan.rows[0].amount, 1725);   // 10000 at 1 % a month over six
    EXPECT_DOUBLE_EQ(plan.rows[0].interest, 100);
}

// A hand-set instalment is not written: it counts at the standard amount and no interest accrues
// for its month; the other rows are as without it.
TEST(LoanPlan, ManualInstalmentIsNotWrittenAndAccruesNoInterest)
{
    const loans::ScheduleTerms terms{kCompany, QDate(2024, 4, 1), 12000, 1000, 12, 12};
    std::vector<StoredInstalment> stored = storedFrom(loans::planSchedule(terms, {}));
    stored[2].amount = stored[2].principal = 3000;
    stored[2].manual = true;
    const loans::SchedulePlan plan = loans::planSchedule(terms, stored);
    // Twelve principal instalments; interest 120 + 110, none in the hand-set month, then 90,
    // 80, ... 10: 680 in a thirteenth.
    ASSERT_EQ(plan.rows.size(), 13u);
    EXPECT_TRUE(plan.rows[2].keep);
    EXPECT_DOUBLE_EQ(plan.rows[2].amount, 3000);
    for (size_t i : {0u, 1u, 3u, 11u})
        EXPECT_DOUBLE_EQ(plan.rows[i].principal, 1000);
    EXPECT_DOUBLE_EQ(plan.rows[12].interest, 680);
    EXPECT_TRUE(plan.deleted.empty());

    loans::ScheduleTerms emi{kEmi, QDate(2024, 4, 1), 10000, 0, 6, 8};
    std::vector<StoredInstalment> annuity = storedFrom(loans::planSchedule(emi, {}));
    annuity[1].amount = annuity[1].principal = 3000;
    annuity[1].interest = 0;
    annuity[1].manual = true;
    const loans::SchedulePlan p2 = loans::planSchedule(emi, annuity);
    ASSERT_EQ(p2.rows.size(), 6u);
    EXPECT_TRUE(p2.rows[1].keep);
    EXPECT_DOUBLE_EQ(p2.rows[1].amount, 3000);
    for (size_t i : {0u, 2u, 5u})
        EXPECT_DOUBLE_EQ(p2.rows[i].amount, 1706);
    EXPECT_DOUBLE_EQ(p2.rows[5].principal, 1694);
}

// Paid instalments outside a rebuilt schedule stay and are told; unpaid ones with a pending
// balance stay silently; the rest go.
TEST(LoanPlan, RowsOutsideTheSchedule)
{
    loans::ScheduleTerms terms{kCompany, QDate(2024, 4, 1), 6000, 1000, 6, 0};
    std::vector<StoredInstalment> stored = storedFrom(loans::planSchedule(terms, {}));
    ASSERT_EQ(stored.size(), 6u);
    terms.loanDate = QDate(2024, 5, 15);
    stored[0].paid = 1000;
    stored[1].pending = 200;
    const loans::SchedulePlan plan = loans::planSchedule(terms, stored);
    EXPECT_EQ(plan.paidOutside, std::vector<qint64>{stored[0].id});
    EXPECT_EQ(plan.deleted.size(), 4u);
    EXPECT_EQ(plan.rows.size(), 6u);
}

// ---- top-up ----

// Twelve instalments of 1000 from April; salary month August (instalment 5); 1 to 4 paid.
std::vector<StoredInstalment> twelveOfThousand(bool augustPaid)
{
    std::vector<StoredInstalment> out = storedFrom(loans::planSchedule({kCompany, QDate(2024, 4, 1), 12000, 1000, 12, 0}, {}));
    for (int i = 0; i < 4; ++i)
        out[size_t(i)].paid = 1000;
    if (augustPaid)
        out[4].paid = 1000;
    return out;
}

struct TopUpCase {
    const char* name;
    bool augustPaid;
    bool ticked;
    double amount;
    size_t deleted;
    std::vector<double> amounts;
    QDate first;
    int firstSerial;
    double loanAmount;
    int lastSerial;
};

class TopUpTable : public ::testing::TestWithParam<TopUpCase> {};

TEST_P(TopUpTable, Plans)
{
    const TopUpCase& c = GetParam();
    const loans::TopUpRequest q{QDate(2024, 8, 10), c.amount, 1500, c.ticked, QDate(2024, 8, 1), QDate(2024, 8, 31)};
    const loans::TopUpPlan plan = loans::planTopUp({kCompany, QDate(2024, 4, 1), 12000, 1000, 12, 0}, twelveOfThousand(c.augustPaid), q);
    ASSERT_EQ(plan.refused, loans::TopUpField::None);
    EXPECT_EQ(plan.deleted.size(), c.deleted);
    ASSERT_EQ(plan.added.size(), c.amounts.size());
    for (size_t i = 0; i < c.amounts.size(); ++i) {
        EXPECT_DOUBLE_EQ(plan.added[i].amount, c.amounts[i]);
        EXPECT_DOUBLE_EQ(plan.added[i].principal, c.amounts[i]);
        EXPECT_EQ(plan.added[i].srno, c.firstSerial + int(i));
    }
    EXPECT_EQ(plan.added.front().month, c.first);
    EXPECT_DOUBLE_EQ(plan.loanAmount, c.loanAmount);
    EXPECT_EQ(plan.lastSerial, c.lastSerial);
}

const std::vector<double> eightOf1500(8, 1500);

INSTANTIATE_TEST_SUITE_P(
    Loans, TopUpTable,
    ::testing::Values(
        TopUpCase{"Unticked", false, false, 5000, 7, eightOf1500, QDate(2024, 9, 1), 6, 17000, 13},
        TopUpCase{"UntickedRest", false, false, 5500, 7, {1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 500}, QDate(2024, 9, 1), 6, 17500, 14},
        TopUpCase{"TickedMonthPaid", true, true, 5000, 7, eightOf1500, QDate(2024, 9, 1), 6, 17000, 13},
        TopUpCase{"TickedMonthUnpaid", false, true, 5000, 8, {1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1000}, QDate(2024, 8, 1), 5, 17000, 13}),
    [](const ::testing::TestParamInfo<TopUpCase>& i) { return std::string(i.param.name); });

// The instalments taken back are found by walking the schedule from the salary month's first
// instalment: a month without one takes nothing back when included and refuses the top-up when
// not; a second instalment in the salary month is past the first and goes when not included.
TEST(LoanPlan, TopUpWalksFromTheSalaryMonthsInstalment)
{
    const loans::ScheduleTerms terms{kCompany, QDate(2024, 4, 1), 12000, 1000, 12, 0};
    const QDate m(2024, 8, 1), e(2024, 8, 31);
    std::vector<StoredInstalment> noAugust = twelveOfThousand(false);
    noAugust.erase(noAugust.begin() + 4);
    std::vector<StoredInstalment> twoAugust = twelveOfThousand(false);
    StoredInstalment second = twoAugust[4];
    second.id = 999;
    second.srno = 13;
    twoAugust.push_back(second);
    struct Case {
        const char* what;
        const std::vector<StoredInstalment>& stored;
        bool ticked;
        const char* refusal;        // nullptr: planned
        size_t deleted;
        std::vector<double> amounts;
        QDate first;
        int firstSerial;
        double loanAmount;
        int lastSerial;
    } cases[] = {
        // 11 instalments stay (11000); 5000 at 1500: 1500, 1500, 1500 and 500 after March 2025.
        {"no August instalment, ticked", noAugust, true, nullptr, 0, {1500, 1500, 1500, 500}, QDate(2025, 4, 1), 13, 16000, 16},
        {"no August instalment, unticked", noAugust, false, "Record not found.", 0, {}, {}, 0, 0, 0},
        // The second August instalment and September to March (8 x 1000) with 5000: 13000 in
        // eight of 1500 and one of 1000 after the first August instalment (serial 5).
        {"two August instalments, unticked", twoAugust, false, nullptr, 8, {1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1000},
         QDate(2024, 9, 1), 6, 18000, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const loans::TopUpPlan plan = loans::planTopUp(terms, c.stored, {QDate(2024, 8, 10), 5000, 1500, c.ticked, m, e});
        if (c.refusal) {
            EXPECT_EQ(plan.refused, loans::TopUpField::Schedule);
            EXPECT_EQ(plan.refusal, QString::fromLatin1(c.refusal));
            EXPECT_TRUE(plan.added.empty() && plan.deleted.empty());
            continue;
        }
        ASSERT_EQ(plan.refused, loans::TopUpField::None);
        EXPECT_EQ(plan.deleted.size(), c.deleted);
        ASSERT_EQ(plan.added.size(), c.amounts.size());
        for (size_t i = 0; i < c.amounts.size(); ++i) {
            EXPECT_DOUBLE_EQ(plan.added[i].amount, c.amounts[i]);
            EXPECT_EQ(plan.added[i].srno, c.firstSerial + int(i));
        }
        EXPECT_EQ(plan.added.front().month, c.first);
        EXPECT_DOUBLE_EQ(plan.loanAmount, c.loanAmount);
        EXPECT_EQ(plan.lastSerial, c.lastSerial);
    }
}

// An annuity's top-up spreads principal only: the interest of the instalments taken back is not
// lent again, and the loan amount stays the principal lent. Every new instalment carries the
// same rounded payment of the annuity, each part rounded by itself, no rupee moved to the last.
TEST(LoanPlan, TopUpChargesNoInterestOnInterest)
{
    const loans::ScheduleTerms terms{kEmi, QDate(2024, 4, 1), 10000, 0, 6, 12};
    std::vector<StoredInstalment> stored = storedFrom(loans::planSchedule(terms, {}));
    stored[0].paid = stored[0].amount;
    // The principal the unpaid instalments hold (each part rounded by itself).
    double principalLeft = 0;
    for (size_t i = 1; i < stored.size(); ++i)
        principalLeft += stored[i].principal;
    const loans::TopUpPlan plan = loans::planTopUp(terms, stored, {QDate(2024, 4, 20), 4000, 2000, false, QDate(2024, 4, 1), QDate(2024, 4, 30)});
    ASSERT_EQ(plan.refused, loans::TopUpField::None);
    EXPECT_EQ(plan.deleted.size(), 5u);
    // The principal left and the amount lent now, in instalments of about 2000.
    const int count = int(std::ceil((principalLeft + 4000) / 2000 - 1e-9));
    ASSERT_EQ(plan.added.size(), size_t(count));
    const double payment = money::rupees(loans::annuityPayment(principalLeft + 4000, 0.01, count));
    double principalAdded = 0;
    for (const PlannedInstalment& r : plan.added) {
        EXPECT_DOUBLE_EQ(r.amount, payment) << "instalment " << r.srno;
        EXPECT_NEAR(r.principal + r.interest, r.amount, 1.0) << "instalment " << r.srno;
        principalAdded += r.principal;
    }
    EXPECT_NEAR(principalAdded, principalLeft + 4000, double(count));
    EXPECT_DOUBLE_EQ(plan.loanAmount, stored[0].principal + principalAdded);
    EXPECT_EQ(plan.added.front().month, QDate(2024, 5, 1));
    EXPECT_EQ(plan.added.front().srno, 2);
}

TEST(LoanPlan, TopUpRefusals)
{
    const loans::ScheduleTerms terms{kCompany, QDate(2024, 4, 1), 12000, 1000, 12, 0};
    const auto stored = twelveOfThousand(false);
    const QDate m(2024, 8, 1), e(2024, 8, 31);
    struct Case {
        loans::TopUpRequest q;
        bool empty;
        loans::TopUpField field;
        const char* text;
    } cases[] = {
        {{QDate(), 5000, 1500, false, m, e}, false, loans::TopUpField::Date, "Please enter the Top Up date."},
        {{m, 0, 1500, false, m, e}, false, loans::TopUpField::Amount, "Please enter the Top Up amount."},
        {{m, -5, 1500, false, m, e}, false, loans::TopUpField::Amount, "Please enter the Top Up amount."},
        {{m, 5000, 0, false, m, e}, false, loans::TopUpField::Instalment, "Please enter the Top Up installment."},
        {{m, 5000, 0.001, false, m, e}, false, loans::TopUpField::Instalment, "Please enter the Top Up installment."},
        {{m, 5000, 1500, false, m, e}, true, loans::TopUpField::Schedule, "Record not found."},
    };
    for (const Case& c : cases) {
        const loans::TopUpPlan plan = loans::planTopUp(terms, c.empty ? std::vector<StoredInstalment>{} : stored, c.q);
        EXPECT_EQ(plan.refused, c.field) << c.text;
        EXPECT_EQ(plan.refusal, QString::fromLatin1(c.text));
        EXPECT_TRUE(plan.added.empty() && plan.deleted.empty());
    }
}

} // namespace
