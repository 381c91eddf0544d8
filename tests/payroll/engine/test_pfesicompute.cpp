// The PF and ESI record's rows and challan amounts computed in memory, without a database: the
// pension wage under its ceiling and the shares, the arrears traced to their months, rows set by
// hand, the pension age, employer ESI and the charges of the challan.
#include "payroll/engine/pfesicompute.h"
#include "foundation/money/money.h"
#include "testsupport.h"
#include "tests/support/statutoryoverride.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll::engine;

namespace {

constexpr int kEmp = 5;

PfEsiRules rules2024()
{
    PfEsiRules r;
    r.pf = statutory::load(QStringLiteral("pf")).table;
    r.esi = statutory::load(QStringLiteral("esi")).table;
    r.fyStart = QDate(2024, 4, 1);
    r.fyEnd = QDate(2025, 3, 31);
    r.cycles = payroll::salaryCycleTable(2024, {});
    r.chargesMonth = QDate(2024, 6, 1);
    r.pfRate = 12;
    return r;
}

// June 2024: PF wages of 20,000 and the employee's 12%.
PfEsiSource june(const QDate& dob = QDate(1990, 1, 1))
{
    PfEsiSource s;
    s.attId = 11;
    s.month = QDate(2024, 6, 1);
    s.emp = kEmp;
    s.dob = dob;
    s.pfBasic = 20000;
    s.pf = 2400;
    return s;
}

PfEsiInputs covered()
{
    PfEsiInputs in;
    in.covered.insert(kEmp);
    return in;
}

// The pension wage is capped at the dated 15,000, whatever the settings hold; the pension share
// is 8.33% of it (1,249.50 rounds to 1,250) and the employer's PF the rest of 12% of the PF wage.
TEST(PfEsiRow, PensionWageSharesAndThePensionAge)
{
    TempHome home;
    const struct {
        const char* name;
        bool uncapped, fixPf, structure, outside;
        QDate dob;
        double pfWage, pension, pension1, fpf, epf;
        int left;
    } cases[] = {
        {"dated ceiling", false, false, false, false, QDate(1990, 1, 1), 15000, 15000, 15000, 1250, 550, 0},
        {"employer pays on the whole wage", true, false, false, false, QDate(1990, 1, 1), 20000, 15000, 15000, 1250, 1150, 0},
        {"fixed PF: the share deducted", false, true, false, false, QDate(1990, 1, 1), 15000, 15000, 15000, 1250, 1150, 0},
        {"PF in the structure: the share deducted", false, false, true, false, QDate(1990, 1, 1), 15000, 15000, 15000, 1250, 1150, 0},
        {"outside the pension scheme", false, false, false, true, QDate(1990, 1, 1), 15000, 0, 15000, 0, 1800, 1},
        // Reaching 58 in June: the pension wage of the days before the birthday (14 of 30 days:
        // 7,000, pension share 583), the rest of the employer's 1,800 to the PF account.
        {"reaches 58 on the 15th", false, false, false, false, QDate(1966, 6, 15), 15000, 7000, 15000, 583, 1217, 1},
        {"reaches 58 on the 20th", false, false, false, false, QDate(1966, 6, 20), 15000, 9500, 15000, 791, 1009, 1},
        {"reaches 58 on the 1st", false, false, false, false, QDate(1966, 6, 1), 15000, 0, 15000, 0, 1800, 1},
        {"reaches 58 on the last day", false, false, false, false, QDate(1966, 6, 30), 15000, 14500, 15000, 1208, 592, 1},
        {"past 58", false, false, false, false, QDate(1966, 5, 10), 15000, 0, 15000, 0, 1800, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PfEsiRules rules = rules2024();
        rules.employerUncapped = c.uncapped;
        PfEsiInputs in = covered();
        if (c.structure)
            in.pfStructure.insert(kEmp, 1800);
        PfEsiSource s = june(c.dob);
        s.fixPf = c.fixPf;
        s.outsidePension = c.outside;
        const std::optional<PfEsiRow> r = pfEsiRow(rules, in, s);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->pfWage, c.pfWage);
        EXPECT_DOUBLE_EQ(r->pension, c.pension);
        EXPECT_DOUBLE_EQ(r->pension1, c.pension1);
        EXPECT_DOUBLE_EQ(r->fpf, c.fpf);
        EXPECT_DOUBLE_EQ(r->epf, c.epf);
        EXPECT_EQ(r->left, c.left);
        EXPECT_DOUBLE_EQ(r->edliWage, 15000);
        // The administration charges follow the employer's PF wages: the ceiling while the
        // employee alone pays on 20,000, the whole wage when the employer pays on it too.
        EXPECT_DOUBLE_EQ(r->adminWage, c.pfWage);
        EXPECT_TRUE(r->changed);   // no row stored yet
    }
}

// Arrears paid in June for April and May count for the pension each up to the ceiling with its
// month's own wage; without such arrears, loss of pay given back for May is valued at May's pay.
TEST(PfEsiRow, ArrearsTracedToTheirMonthsAndLossOfPayGivenBack)
{
    TempHome home;
    PfEsiRules rules = rules2024();
    PfEsiInputs in = covered();
    PfMonthPart april, may;
    april.own = 12000;
    april.next[6] = 5000;   // 3,000 fits under 15,000
    may.own = 16000;
    may.next[6] = 3000;     // nothing fits: May's own wage is above the ceiling
    in.parts[{kEmp, QDate(2024, 4, 1)}] = april;
    in.parts[{kEmp, QDate(2024, 5, 1)}] = may;
    PfEsiSource s = june();
    s.pfBasic = 28000;
    s.pfBasicPrv = 8000;
    EXPECT_EQ(arrearPensionWage(rules, in, s, 15000), std::optional<double>(3000));
    const std::optional<PfEsiRow> r = pfEsiRow(rules, in, s);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->pfWagePrv, 3000);
    EXPECT_DOUBLE_EQ(r->pensionPrv, 3000);
    EXPECT_DOUBLE_EQ(r->pension, 18000);
    EXPECT_DOUBLE_EQ(r->fpfPrv, 250);     // 8.33% of 3,000 = 249.90
    EXPECT_DOUBLE_EQ(r->epfPrv, 110);     // 360 - 250
    EXPECT_DOUBLE_EQ(*r->values()[0], 1500);
    // The administration charges are on the employer's wages of the month and of the arrears
    // that fit: 15,000 + 3,000, not the 28,000 the employee paid on.
    EXPECT_DOUBLE_EQ(r->adminWage, 18000);

    // Two days given back for May, whose pay was 10,000 of a full 15,500.
    PfEsiInputs back = covered();
    PfMonthPart paidMay;
    paidMay.paid = 10000;
    paidMay.amount = 15500;
    back.parts[{kEmp, QDate(2024, 5, 1)}] = paidMay;
    std::array<double, 13> days{};
    days[5] = -2;
    back.givenBack.insert({kEmp, 6}, days);
    EXPECT_EQ(arrearPensionWage(rules, back, s, 15000), std::optional<double>(1000));   // 2 x 15,500 / 31
    rules.averageDays = 26;
    EXPECT_EQ(arrearPensionWage(rules, back, s, 15000), std::optional<double>(1192.31));
    back.parts[{kEmp, QDate(2024, 5, 1)}].paid = 14500;
    EXPECT_EQ(arrearPensionWage(rules, back, s, 15000), std::optional<double>(500));    // capped after 14,500
    // A month that pays no arrears has no arrear pension wage.
    PfEsiSource none = june();
    EXPECT_FALSE(arrearPensionWage(rules, covered(), none, 15000));
}

// Arrears paid for arrear days (no earlier month records the part, no loss of pay given back)
// belong to the months the days reach back over: each month's share carries the pension up to
// that month's ceiling after its own wage.
TEST(PfEsiRow, ArrearsOfArrearDaysCarryThePensionUpToTheirMonthsCeiling)
{
    TempHome home;
    PfEsiRules rules = rules2024();
    rules.chargesMonth = QDate(2025, 2, 1);
    // January 2025: 13,000 less 5 days' loss of pay of 31 = 10,903; the 5 days, 2,097, are paid
    // in February.
    PfEsiSource feb;
    feb.attId = 21;
    feb.month = QDate(2025, 2, 1);
    feb.emp = kEmp;
    feb.dob = QDate(1990, 1, 1);
    feb.pfBasic = 13000 + 2097;
    feb.pfBasicPrv = 2097;
    feb.pf = 1812;
    feb.pfPrv = 252;
    feb.arrearDays = 5;
    const struct {
        const char* name;
        double januaryOwn;
        double pensionPrv, fpfPrv, epfPrv;
    } cases[] = {
        {"January well below the ceiling", 10903, 2097, 175, 77},     // 8.33% of 2,097 = 174.68; 12% = 251.64
        {"January near the ceiling", 14000, 1000, 83, 37},           // 1,000 fits: 83.30 and 120 - 83
        {"January at the ceiling", 15000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PfEsiInputs in = covered();
        PfMonthPart january;
        january.own = c.januaryOwn;
        in.parts[{kEmp, QDate(2025, 1, 1)}] = january;
        EXPECT_EQ(arrearPensionWage(rules, in, feb, 15000), std::optional<double>(c.pensionPrv));
        const std::optional<PfEsiRow> r = pfEsiRow(rules, in, feb);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->pensionPrv, c.pensionPrv);
        EXPECT_DOUBLE_EQ(r->pfWagePrv, c.pensionPrv);
        EXPECT_DOUBLE_EQ(r->fpfPrv, c.fpfPrv);
        EXPECT_DOUBLE_EQ(r->epfPrv, c.epfPrv);
        EXPECT_DOUBLE_EQ(r->pension, 13000 + c.pensionPrv);   // February's own 13,000 stays as it is
        // The employer who pays on the whole wage pays on the whole arrear.
        PfEsiRules whole = rules;
        whole.employerUncapped = true;
        const std::optional<PfEsiRow> w = pfEsiRow(whole, in, feb);
        ASSERT_TRUE(w);
        EXPECT_DOUBLE_EQ(w->pfWagePrv, 2097);
        EXPECT_DOUBLE_EQ(w->fpfPrv + w->epfPrv, 252);
    }

    // 40 days reach back over all of January (31) and 9 days of December: 2,000 is shared
    // 1,550 and 450. December was at 14,800 (200 fits), January at 10,000 (all fits).
    EXPECT_EQ(arrearDayMonths(rules, feb.month, 40),
              (std::vector<std::pair<QDate, double>>{{QDate(2025, 1, 1), 31}, {QDate(2024, 12, 1), 9}}));
    PfEsiInputs two = covered();
    PfMonthPart december, january;
    december.own = 14800;
    january.own = 10000;
    two.parts[{kEmp, QDate(2024, 12, 1)}] = december;
    two.parts[{kEmp, QDate(2025, 1, 1)}] = january;
    PfEsiSource spread = feb;
    spread.pfBasicPrv = 2000;
    spread.arrearDays = 40;
    EXPECT_EQ(arrearPensionWage(rules, two, spread, 15000), std::optional<double>(1550 + 200));
    // Arrears without arrear days belong to the month before.
    spread.arrearDays = 0;
    EXPECT_EQ(arrearDayMonths(rules, feb.month, 0), (std::vector<std::pair<QDate, double>>{{QDate(2025, 1, 1), 31}}));
    EXPECT_EQ(arrearPensionWage(rules, two, spread, 15000), std::optional<double>(2000));
    // Across the start of the year: April's arrear days reach into March of the year before.
    EXPECT_EQ(arrearDayMonths(rules, QDate(2024, 4, 1), 35),
              (std::vector<std::pair<QDate, double>>{{QDate(2024, 3, 1), 31}, {QDate(2024, 2, 1), 4}}));

    // Across the rise of the ceiling on 1 September 2014: 40 days paid in October 2014 reach
    // over September (30, ceiling 15,000) and 10 days of August (ceiling 6,500). Of 2,000,
    // September takes 1,500, all of it; August 500, of which 200 fits above its 6,300.
    PfEsiRules old = rules;
    old.fyStart = QDate(2014, 4, 1);
    old.fyEnd = QDate(2015, 3, 31);
    old.cycles = payroll::salaryCycleTable(2014, {});
    PfEsiInputs august = covered();
    PfMonthPart augustOwn;
    augustOwn.own = 6300;
    august.parts[{kEmp, QDate(2014, 8, 1)}] = augustOwn;
    PfEsiSource october = feb;
    october.month = QDate(2014, 10, 1);
    october.pfBasicPrv = 2000;
    october.arrearDays = 40;
    EXPECT_EQ(arrearDayMonths(old, october.month, 40),
              (std::vector<std::pair<QDate, double>>{{QDate(2014, 9, 1), 30}, {QDate(2014, 8, 1), 10}}));
    EXPECT_EQ(arrearPensionWage(old, august, october, 15000), std::optional<double>(1500 + 200));

    // The same arrear kept on August's and September's lines by the month's run: each part is
    // capped at its own month's ceiling too. August's 500 beside its 6,300 (200 fits under
    // 6,500), September's 1,500 beside its 14,000 (1,000 fits under 15,000).
    PfEsiInputs traced = covered();
    PfMonthPart augustLine, septemberLine;
    augustLine.own = 6300;
    augustLine.next[10] = 500;
    septemberLine.own = 14000;
    septemberLine.next[10] = 1500;
    traced.parts[{kEmp, QDate(2014, 8, 1)}] = augustLine;
    traced.parts[{kEmp, QDate(2014, 9, 1)}] = septemberLine;
    EXPECT_EQ(arrearPensionWage(old, traced, october, 15000), std::optional<double>(200 + 1000));
}

// September 2026, whose ceiling rises from 15,000 to 25,000 on the 17th, PF on a Basic of 30,000
// (20,000 for the last case): the month's wage is spread over the days served, each part capped at
// its ceiling shared by the same days. The PF line hands the record its wages capped so (ON_AMT);
// the PF heads' own pay is the month's earned Basic. Worked by hand:
//   whole month          16/30 x 15,000 + 14/30 x 25,000 = 19,666.67; pension 1,638.23 -> 1,638
//   relieved 16/09       16 days, 16,000, all under 15,000: 15,000; 1,249.50 -> 1,250
//   joined 17/09         14 days, 14,000, all under 25,000: 14,000; 1,166.20 -> 1,166
//   relieved 20/09       20,000 over 20 days: 16/20 x 15,000 + 4/20 x 20,000 = 16,000; 1,332.80 -> 1,333
//   whole month, 20,000  8,000 + 9,333.33 = 17,333.33; 1,443.87 -> 1,444
//   relieved 20/09 and 58 on 10/09, the row moved into October: the pension wages of the 9 days
//   served before the birthday, 9/20 of 20,000 capped at 9/20 of 15,000 = 6,750; 562.28 -> 562;
//   the employer's PF and insurance wages stay 16,000 under September's law.
TEST(PfEsiRow, APartMonthOfSeptember2026IsCappedOverTheDaysServed)
{
    TempHome home;
    test::overridePfCeilingChangeInSeptember2026();
    PfEsiRules rules = rules2024();
    rules.pf = statutory::load(QStringLiteral("pf")).table;
    rules.fyStart = QDate(2026, 4, 1);
    rules.fyEnd = QDate(2027, 3, 31);
    rules.cycles = payroll::salaryCycleTable(2026, {});
    rules.chargesMonth = QDate(2026, 9, 1);
    const QDate september(2026, 9, 1), october(2026, 10, 1);
    const struct {
        const char* name;
        QDate doj, dor, dob;
        bool moved;
        double own, line;             // the month's earned Basic; the PF line's wages
        double pension, fpf, epf;     // the record's pension wages and the employer's shares
        double pfWage;                // the employer's PF and insurance wages
    } cases[] = {
        {"whole month", {2020, 1, 1}, {}, {1990, 1, 1}, false, 30000, 19666.67, 19666.67, 1638, 722, 19666.67},
        {"relieved 16/09", {2020, 1, 1}, {2026, 9, 16}, {1990, 1, 1}, false, 16000, 15000, 15000, 1250, 550, 15000},
        {"joined 17/09", {2026, 9, 17}, {}, {1990, 1, 1}, false, 14000, 14000, 14000, 1166, 514, 14000},
        {"relieved 20/09", {2020, 1, 1}, {2026, 9, 20}, {1990, 1, 1}, false, 20000, 16000, 16000, 1333, 587, 16000},
        {"relieved 20/09, moved into October", {2020, 1, 1}, {2026, 9, 20}, {1990, 1, 1}, true, 20000, 16000, 16000, 1333, 587, 16000},
        {"whole month on 20,000", {2020, 1, 1}, {}, {1990, 1, 1}, false, 20000, 17333.33, 17333.33, 1444, 636, 17333.33},
        {"58 on 10/09, relieved 20/09, moved into October", {2020, 1, 1}, {2026, 9, 20}, {1968, 9, 10}, true, 20000, 16000, 6750, 562,
         1358, 16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PfEsiSource s;
        s.attId = 31;
        s.emp = kEmp;
        s.month = c.moved ? october : september;
        s.lawMonth = lawMonthOf(s.month, c.moved ? september : QDate());
        s.doj = c.doj;
        s.dor = c.dor;
        s.dob = c.dob;
        s.pfBasic = c.line;
        s.pf = money::rupees(c.line * 12 / 100);
        PfEsiInputs in = covered();
        PfMonthPart own;
        own.own = own.paid = c.own;
        in.parts[{kEmp, s.month}] = own;
        const std::optional<PfEsiRow> r = pfEsiRow(rules, in, s);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->pension, c.pension);
        EXPECT_DOUBLE_EQ(r->fpf, c.fpf);
        EXPECT_DOUBLE_EQ(r->epf, c.epf);
        EXPECT_DOUBLE_EQ(r->pfWage, c.pfWage);
        EXPECT_DOUBLE_EQ(r->edliWage, c.pfWage);
        EXPECT_DOUBLE_EQ(r->pension1, c.pfWage);
        EXPECT_EQ(r->left, c.dob.year() == 1968 ? 1 : 0);
    }
}

// A row set by hand keeps its pension wages and pension shares; a stored row that holds the
// computed values is not written again, one with a NULL column is.
TEST(PfEsiRow, HandSetRowsAndRowsThatHoldTheirValues)
{
    TempHome home;
    const PfEsiRules rules = rules2024();
    PfEsiInputs in = covered();
    StoredPfEsi manual;
    manual.id = 90;
    manual.manual = true;
    manual.pension = 14000;
    manual.pensionPrv = 1000;
    manual.fpf = 1200;
    manual.fpfPrv = 80;
    in.stored.insert(11, manual);
    std::optional<PfEsiRow> r = pfEsiRow(rules, in, june());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->storedId, 90);
    EXPECT_DOUBLE_EQ(r->pfWage, 13000);
    EXPECT_DOUBLE_EQ(r->pfWagePrv, 1000);
    EXPECT_DOUBLE_EQ(r->fpf, 1120);
    EXPECT_DOUBLE_EQ(r->fpfPrv, 80);
    EXPECT_DOUBLE_EQ(r->epf, 440);       // 12% of 13,000 less 1,120
    EXPECT_DOUBLE_EQ(r->epfPrv, 40);
    EXPECT_DOUBLE_EQ(r->pension, 14000);
    EXPECT_DOUBLE_EQ(r->pensionPrv, 1000);
    EXPECT_DOUBLE_EQ(r->pension1, 14000);

    PfEsiInputs plain = covered();
    const PfEsiRow fresh = *pfEsiRow(rules, plain, june());
    StoredPfEsi same;
    same.id = 91;
    same.values = fresh.values();
    plain.stored.insert(11, same);
    EXPECT_FALSE(pfEsiRow(rules, plain, june())->changed);
    plain.stored[11].values[11].reset();
    EXPECT_TRUE(pfEsiRow(rules, plain, june())->changed);
    plain.stored[11].values = fresh.values();
    plain.stored[11].values[1] = *fresh.values()[1] + 1;
    EXPECT_TRUE(pfEsiRow(rules, plain, june())->changed);
}

// Only covered employees get rows; a month without the rates in force is named and left; the
// totals add up the rows, employer ESI at the month's rate (3.25% from July 2019).
TEST(PfEsiComputation, CoveredRowsMissingRatesAndTotals)
{
    TempHome home;
    const PfEsiRules rules = rules2024();
    PfEsiInputs in = covered();
    PfEsiSource other = june();
    other.emp = kEmp + 1;
    PfEsiSource old = june();
    old.month = QDate(1990, 6, 1);
    old.attId = 12;
    PfEsiSource withEsi = june();
    withEsi.esi = 150;
    withEsi.esiBasic = 20000;
    in.source = {other, old, withEsi};
    const PfEsiComputation c = computePfEsi(rules, in);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0].sourceIndex, 3);
    EXPECT_DOUBLE_EQ(c.rows[0].employerEsi, 650);
    EXPECT_EQ(c.missingMonths, QSet<QString>{QStringLiteral("June 1990")});
    EXPECT_DOUBLE_EQ(c.totals.employeePf, 2400);
    EXPECT_DOUBLE_EQ(c.totals.employerPf, 1800);
    EXPECT_DOUBLE_EQ(c.totals.edliWages, 15000);
    EXPECT_DOUBLE_EQ(c.totals.adminWages, 15000);
    EXPECT_DOUBLE_EQ(c.totals.employeeEsi, 150);
    EXPECT_DOUBLE_EQ(c.totals.employerEsi, 650);
}

// A member whose own share is waived by the low-wage rule has an ESI line of no deduction that
// carries his wages: the employer's 3.25% of 4,400 (143) is still due and reaches the challan. A
// month whose line carries neither has no ESI at all.
TEST(PfEsiComputation, EmployerEsiOfAMemberWhoseOwnShareIsWaived)
{
    TempHome home;
    const PfEsiRules rules = rules2024();
    PfEsiInputs in = covered();
    PfEsiSource waived = june();
    waived.pfBasic = waived.pf = 0;
    waived.esiBasic = 4400;
    PfEsiSource none = waived;
    none.attId = 12;
    none.month = QDate(2024, 7, 1);
    none.esiBasic = 0;
    in.source = {waived, none};
    const PfEsiComputation c = computePfEsi(rules, in);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(c.rows[0].employeeEsi, 0);
    EXPECT_DOUBLE_EQ(c.rows[0].employerEsi, 143);
    EXPECT_DOUBLE_EQ(c.rows[1].employerEsi, 0);
    EXPECT_DOUBLE_EQ(c.totals.employeeEsi, 0);
    EXPECT_DOUBLE_EQ(c.totals.employerEsi, 143);
    EXPECT_DOUBLE_EQ(challanAmounts(rules, c.totals).esi, 143);
}

// The charges of the challan: EDLI 0.5% of the pension wages, administrative charges at their
// rate but not below the minimum, each to the nearest rupee (50 paise and more up), before the
// schemes of 29 June 2026 as after.
TEST(PfEsiComputation, ChallanChargesMinimumsAndRounding)
{
    TempHome home;
    const struct {
        QDate month;
        double edliWages, adminWages;
        double edli, admin, edliAdmin;
    } cases[] = {
        {QDate(2024, 6, 1), 15000, 20000, 75, 500, 0},             // 100 raised to the 500 minimum
        {QDate(2015, 2, 1), 15000, 100000, 75, 850, 200},          // 0.85%; EDLI admin 10 raised to 200
        {QDate(2026, 6, 1), 15090, 200090, 75, 1000, 0},           // 75.45 and 1,000.45 down
        {QDate(2026, 7, 1), 15090, 200090, 75, 1000, 0},
        {QDate(2024, 6, 1), 15100, 200100, 76, 1001, 0},           // 75.50 and 1,000.50 up
        {QDate(2026, 7, 1), 15100, 200100, 76, 1001, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        PfEsiRules rules = rules2024();
        rules.chargesMonth = c.month;
        PfEsiTotals t;
        t.employeePf = 2400;
        t.employerPf = 1800;
        t.edliWages = c.edliWages;
        t.adminWages = c.adminWages;
        t.employeeEsi = 150;
        t.employerEsi = 650;
        const PfEsiChallans ch = challanAmounts(rules, t);
        EXPECT_DOUBLE_EQ(ch.edli, c.edli);
        EXPECT_DOUBLE_EQ(ch.admin, c.admin);
        EXPECT_DOUBLE_EQ(ch.edliAdmin, c.edliAdmin);
        EXPECT_DOUBLE_EQ(ch.pf, 4200 + c.edli + c.admin + c.edliAdmin);
        EXPECT_DOUBLE_EQ(ch.esi, 800);
    }
}

} // namespace
