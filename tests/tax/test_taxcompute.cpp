// The tax computation of one employee driven in memory, without a database: the regime chosen,
// the rebate with its marginal relief, the surcharge at the edge of its band and the TDS spread
// over the months that remain.
#include "tax/taxcompute.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::tax;

namespace {

enum HeadId { kBasic = 1, kHra, kSpecial, kPf, kPtax, kTds };

// FY 2026-27 with the built-in tables and the heads of a usual structure.
TaxYear year2026(const QDate& reportMonth)
{
    static const TaxTables tables = TaxTables::load();
    TaxYear y;
    y.fyStart = QDate(2026, 4, 1);
    y.fyEnd = QDate(2027, 3, 31);
    y.month = QDate(reportMonth.year(), reportMonth.month(), 1);
    y.cycles = payroll::salaryCycleTable(2026, {});
    y.oldTable = tables.year(Regime::Old, y.fyStart);
    y.newTable = tables.year(Regime::New, y.fyStart);
    y.defaultRegime = tables.defaultRegime(y.fyStart).value_or(Regime::Old);
    y.hraHeads = {QStringLiteral("HRA")};
    auto add = [&](int id, const char* name, const char* ed, bool taxable, const char* nature) {
        TaxHead h;
        h.id = id;
        h.name = QString::fromLatin1(name);
        h.key = nameKey(h.name);
        h.ed = h.salaryType = QString::fromLatin1(ed);
        h.taxable = taxable;
        h.nature = QString::fromLatin1(nature);
        h.srno = id;
        y.heads.insert(id, h);
        return &y.heads[id];
    };
    add(kBasic, "Basic", "E", true, "BASIC")->isBasic = true;
    add(kHra, "HRA", "E", true, "HRA")->isHra = true;
    add(kSpecial, "Special Allowance", "E", true, "");
    add(kPf, "PF", "D", false, "")->isPf = true;
    add(kPtax, "Professional Tax", "D", false, "")->isPtax = true;
    add(kTds, "TDS", "D", false, "")->isTds = true;
    y.pfHeadId = kPf;
    return y;
}

// An employee paid the same each month from `from` to the report month, with a tax record
// choosing `regime` ("" for none chosen).
struct Pay {
    double basic = 0, hra = 0, special = 0, pf = 0, ptax = 0, tds = 0;
};
EmployeeTaxInputs paid(const TaxYear& y, const QDate& from, const Pay& pay, const QString& regime = {})
{
    EmployeeTaxInputs in;
    in.employee.id = 7;
    in.employee.dob = QDate(1980, 5, 10);
    in.employee.doj = QDate(2020, 1, 1);
    in.employee.gender = QStringLiteral("M");
    in.employee.cityType = QStringLiteral("M");
    in.employee.pan = QStringLiteral("ABCPE1234F");
    for (QDate m = from; m <= y.month; m = m.addMonths(1)) {
        const std::pair<int, double> lines[] = {{kBasic, pay.basic}, {kHra, pay.hra}, {kSpecial, pay.special},
                                                {kPf, pay.pf}, {kPtax, pay.ptax}, {kTds, pay.tds}};
        for (const auto& [head, amount] : lines) {
            if (amount == 0)
                continue;
            IncomeRow r;
            r.head = head;
            r.month = m;
            r.pamount = r.amount = amount;
            r.group = 1;
            r.processed = true;
            in.rows.push_back(r);
        }
    }
    TaxRecord rec;
    rec.id = 70;
    rec.regime = regime;
    in.record = rec;
    return in;
}

double figure(const EmployeeRows& out, const char* column)
{
    const qsizetype i = form16Columns().indexOf(QLatin1String(column));
    EXPECT_GE(i, 0) << column;
    return i < 0 ? -1 : out.form16.v.at(size_t(i));
}

EmployeeRows compute(const TaxYear& y, const EmployeeTaxInputs& in)
{
    EmployeeRows out;
    QStringList warnings;
    EXPECT_TRUE(computeEmployee(y, in, out, warnings));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    return out;
}

// Twelve months of 1,00,000 basic, 20,000 HRA (no rent), 1,800 PF and 200 professional tax:
// gross 14,40,000. The new regime (the year's default) takes 75,000 off and leaves professional
// tax and 80C out; the old regime takes 50,000 and 2,400 of professional tax, and the PF of the
// year (21,600) under 80C.
TEST(TaxComputeRegime, TheRecordsChoiceElseTheYearsDefault)
{
    const TaxYear y = year2026(QDate(2027, 3, 1));
    TaxYear withPf = y;
    withPf.invests.push_back({1, 1, kPf, QStringLiteral("Provident Fund"), QStringLiteral("80C"), 0});
    const Pay pay{100000, 20000, 0, 1800, 200, 0};
    const struct {
        const char* chosen;
        Regime regime;
        double standard, ptax, qfl80C, taxable;
    } cases[] = {
        {"", Regime::New, 75000, 0, 0, 1365000},
        {"NEW", Regime::New, 75000, 0, 0, 1365000},
        {"OLD", Regime::Old, 50000, 2400, 21600, 1366000},   // 14,40,000 - 2,400 - 50,000 - 21,600
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const EmployeeTaxInputs in = paid(withPf, QDate(2026, 4, 1), pay, QString::fromLatin1(c.chosen));
        const RegimeChoice choice = chooseRegime(withPf, in.record);
        EXPECT_EQ(choice.regime, c.regime);
        ASSERT_NE(choice.table, nullptr);
        EXPECT_EQ(choice.table->regime, c.regime);
        const EmployeeRows out = compute(withPf, in);
        EXPECT_DOUBLE_EQ(figure(out, "STANDARD_DEDUCTION"), c.standard);
        EXPECT_DOUBLE_EQ(figure(out, "PTAX"), c.ptax);
        EXPECT_DOUBLE_EQ(figure(out, "QFL_80C"), c.qfl80C);
        EXPECT_DOUBLE_EQ(figure(out, "TAXABLE_INCOME"), c.taxable);
    }
    // Without a record the year's default applies; a year before the new regime has no choice, so
    // a choice kept there is not read.
    EXPECT_EQ(chooseRegime(y, std::nullopt).regime, Regime::New);
    TaxYear y2019 = y;
    const TaxTables tables = TaxTables::load();
    y2019.fyStart = QDate(2019, 4, 1);
    y2019.oldTable = tables.year(Regime::Old, y2019.fyStart);
    y2019.newTable = tables.year(Regime::New, y2019.fyStart);
    y2019.defaultRegime = Regime::Old;
    TaxRecord chosenNew;
    chosenNew.regime = QStringLiteral("NEW");
    EXPECT_EQ(chooseRegime(y2019, chosenNew).regime, Regime::Old);
    ASSERT_NE(chooseRegime(y2019, chosenNew).table, nullptr);
    EXPECT_EQ(chooseRegime(y2019, chosenNew).table->regime, Regime::Old);
    ASSERT_NE(chooseRegime(y2019, std::nullopt).table, nullptr);
    EXPECT_EQ(chooseRegime(y2019, std::nullopt).table->regime, Regime::Old);
}

// The new regime of 2026-27: the rebate of section 87A takes the whole tax up to 12 lakh; just
// above, the tax is no more than the income above 12 lakh; well above, no rebate. One salary of
// the year paid in March, 75,000 standard deduction.
TEST(TaxComputeRebate, RebateAndItsMarginalReliefAroundTwelveLakh)
{
    const TaxYear y = year2026(QDate(2027, 3, 1));
    const struct {
        double taxable, tds, rebate, cess;
    } cases[] = {
        {1200000, 0, 60000, 0},          // 20,000 + 40,000 rebated whole
        {1210000, 10000, 51500, 400},    // 61,500 relieved to the 10,000 above 12 lakh
        {1245000, 45000, 21750, 1800},   // 66,750 relieved to 45,000
        {1300000, 75000, 0, 3000},       // 75,000 is less than the 1,00,000 above: no relief
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taxable);
        const EmployeeRows out = compute(y, paid(y, QDate(2027, 3, 1), {c.taxable + 75000}));
        EXPECT_DOUBLE_EQ(figure(out, "TAXABLE_INCOME"), c.taxable);
        EXPECT_DOUBLE_EQ(figure(out, "TDS"), c.tds);
        EXPECT_DOUBLE_EQ(figure(out, "TDS_REBATE"), c.rebate);
        EXPECT_DOUBLE_EQ(figure(out, "SC"), 0);
        EXPECT_DOUBLE_EQ(figure(out, "CESS"), c.cess);
        EXPECT_DOUBLE_EQ(figure(out, "TOT_TDS"), c.tds + c.cess);
    }
}

// The surcharge of 10% starts above 50 lakh; just above it, tax and surcharge together exceed the
// tax at 50 lakh (10,80,000) by no more than the income above 50 lakh.
TEST(TaxComputeSurcharge, NoneAtTheBandsEdgeRelievedJustAboveFullWellAbove)
{
    const TaxYear y = year2026(QDate(2027, 3, 1));
    const struct {
        double taxable, tds, sc;
    } cases[] = {
        {5000000, 1080000, 0},
        {5010000, 1083000, 7000},       // 1,08,300 relieved: 10,80,000 + 10,000 - 10,83,000
        {6000000, 1380000, 138000},     // relief would allow 7,00,000: the full 10%
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taxable);
        const EmployeeRows out = compute(y, paid(y, QDate(2027, 3, 1), {c.taxable + 75000}));
        EXPECT_DOUBLE_EQ(figure(out, "TAXABLE_INCOME"), c.taxable);
        EXPECT_DOUBLE_EQ(figure(out, "TDS"), c.tds);
        EXPECT_DOUBLE_EQ(figure(out, "SC"), c.sc);
        EXPECT_DOUBLE_EQ(figure(out, "CESS"), (c.tds + c.sc) * 4 / 100);
        EXPECT_DOUBLE_EQ(figure(out, "TOT_TDS"), (c.tds + c.sc) * 104 / 100);
    }
}

// The tax of the year less what was deducted is spread over the months that remain: NEXT_TDS
// over the months from the report month (its own deduction given back), NEXT_TDS1 over those
// after it; a leaver's months end with the month of leaving, a joiner's first month counts
// itself, March takes the whole balance.
TEST(TaxComputeMonthly, TdsSpreadOverTheMonthsThatRemain)
{
    const struct {
        const char* name;
        QDate report, doj, dor, from;
        double basic, tdsEach;
        double totTds, deducted, next, balance, next1;
    } cases[] = {
        // 18 lakh: 1,45,000 + cess 5,800. (1,50,800 - 10,000) / 10; 1,35,800 / 9.
        {"June", QDate(2026, 6, 1), QDate(2020, 1, 1), {}, QDate(2026, 4, 1), 150000, 5000, 150800, 15000, 14080, 135800, 15089},
        // Leaving in August: 5 months of 4 lakh, 19,25,000 taxable: 1,85,000 + 7,400.
        // (1,92,400 - 10,000) / 3 (June to August); 1,77,400 / 2.
        {"leaver", QDate(2026, 6, 1), QDate(2020, 1, 1), QDate(2026, 8, 15), QDate(2026, 4, 1), 400000, 5000, 192400, 15000, 60800,
         177400, 88700},
        // Joined in June, nothing deducted: 15 lakh, 93,750 + 3,750 over ten months both ways.
        {"joiner", QDate(2026, 6, 1), QDate(2026, 6, 10), {}, QDate(2026, 6, 1), 150000, 0, 97500, 0, 9750, 97500, 9750},
        // March: the balance and the month's own deduction.
        {"March", QDate(2027, 3, 1), QDate(2020, 1, 1), {}, QDate(2026, 4, 1), 150000, 5000, 150800, 60000, 95800, 90800, 90800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TaxYear y = year2026(c.report);
        EmployeeTaxInputs in = paid(y, c.from, {c.basic, 0, 0, 0, 0, c.tdsEach});
        in.employee.doj = c.doj;
        in.employee.dor = c.dor;
        const EmployeeRows out = compute(y, in);
        EXPECT_DOUBLE_EQ(figure(out, "TOT_TDS"), c.totTds);
        EXPECT_DOUBLE_EQ(figure(out, "TDS_DED"), c.deducted);
        EXPECT_DOUBLE_EQ(figure(out, "NEXT_TDS"), c.next);
        EXPECT_DOUBLE_EQ(figure(out, "BALANCE_TDS"), c.balance);
        EXPECT_DOUBLE_EQ(figure(out, "NEXT_TDS1"), c.next1);
    }
}

// Maharashtra's slabs from 2023-24: 200 a month above 25,000 (a woman's nil up to 25,000), 300
// in February; in `ownExtras` false the slabs hold no February extra and the location does.
std::vector<statutory::PtaxSlab> maharashtra(bool ownExtras = true)
{
    const double feb = ownExtras ? 100 : 0, on = ownExtras ? 200 : 0;
    return {{0, 7500, 0, 0, false, 0, 0, 0, 0},
            {7501, 10000, 175, 0, true, 0, 0, 0, 0},
            {10001, 25000, 200, 0, true, feb, on, 0, 0},
            {25001, 99999999, 200, 200, true, feb, on, 0, 0}};
}

// Two slabs of 200 a month, only the upper one with February's extra of 100.
std::vector<statutory::PtaxSlab> twoSlabsOf200()
{
    return {{0, 15000, 0, 0, false, 0, 0, 0, 0},
            {15001, 20000, 200, 0, false, 0, 0, 0, 0},
            {20001, 99999999, 200, 0, false, 100, 200, 0, 0}};
}

// Twelve months of 1,00,000 basic and 20,000 HRA (no rent), 200 professional tax, old regime:
// gross 14,40,000. The months still to come pay each its own professional tax: 200, and 300 in
// February, 2,500 for the year where the location's slabs say so; the report month's 200 for
// each month where the location has none. 14,40,000 - 50,000 - 2,500 = 13,87,500 taxable:
// 12,500 + 1,00,000 + 30% of 3,87,500 = 2,28,750, with 4% cess 2,37,900.
TEST(TaxComputeProjection, EachMonthStillToComePaysItsOwnProfessionalTax)
{
    const struct {
        const char* name;
        QDate report, dor;
        int slabs;          // 0 none, 1 Maharashtra's, 2 Maharashtra's without extras and the location's, 3 two of 200
        const char* gender;
        double basic, ptaxPaid, wage;
        double ptaxYear, taxable, totTds, next;
    } cases[] = {
        {"June, the slab of the wage", QDate(2026, 6, 1), {}, 1, "M", 100000, 200, 120000, 2500, 1387500, 237900, 23790},
        {"June, no wage kept: the slab of the tax", QDate(2026, 6, 1), {}, 1, "M", 100000, 200, 0, 2500, 1387500, 237900, 23790},
        {"June, the location's February extra", QDate(2026, 6, 1), {}, 2, "M", 100000, 200, 120000, 2500, 1387500, 237900, 23790},
        // The PT wage of 1,20,000 is in the upper slab of 200, whose February is 300: 2,500 (the
        // lower one, found by the tax, would give 2,400).
        {"June, the wage's own of two slabs of 200", QDate(2026, 6, 1), {}, 3, "M", 100000, 200, 120000, 2500, 1387500, 237900, 23790},
        // 2,28,780 + 9,151.20 = 2,37,931.20, to tens 2,37,930; a tenth of it 23,793.
        {"June, a location without slabs", QDate(2026, 6, 1), {}, 0, "M", 100000, 200, 120000, 2400, 1387600, 237930, 23793},
        // January to March: 79,300 a month.
        {"January", QDate(2027, 1, 1), {}, 1, "M", 100000, 200, 120000, 2500, 1387500, 237900, 79300},
        // Leaving in December: nine months, no February; 10,80,000 - 50,000 - 1,800 = 10,28,200:
        // 1,20,960 + 4,838.40 = 1,25,798.40, to tens 1,25,800, over June to December 17,971.
        {"leaving in December", QDate(2026, 6, 1), QDate(2026, 12, 15), 1, "M", 100000, 200, 120000, 1800, 1028200, 125800, 17971},
        // A woman paid 24,000 owes none, February included: 2,88,000 - 50,000 taxable, no tax.
        {"a woman under 25,000", QDate(2026, 6, 1), {}, 1, "F", 20000, 0, 24000, 0, 238000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaxYear y = year2026(c.report);
        if (c.slabs == 3)
            y.ptaxSlabs.insert(1, twoSlabsOf200());
        else if (c.slabs)
            y.ptaxSlabs.insert(1, maharashtra(c.slabs == 1));
        if (c.slabs == 2)
            y.ptaxExtras.insert(1, {100, 200, 0, 0});
        EmployeeTaxInputs in = paid(y, QDate(2026, 4, 1), {c.basic, c.basic / 5, 0, 0, c.ptaxPaid, 0}, QStringLiteral("OLD"));
        in.employee.location = 1;
        in.employee.gender = QLatin1String(c.gender);
        in.employee.dor = c.dor;
        for (IncomeRow& r : in.rows)
            if (r.head == kPtax)
                r.onAmount = c.wage;
        const EmployeeRows out = compute(y, in);
        EXPECT_DOUBLE_EQ(figure(out, "PTAX"), c.ptaxYear);
        EXPECT_DOUBLE_EQ(figure(out, "TAXABLE_INCOME"), c.taxable);
        EXPECT_DOUBLE_EQ(figure(out, "TOT_TDS"), c.totTds);
        EXPECT_DOUBLE_EQ(figure(out, "NEXT_TDS"), c.next);
    }
}

// A month's professional tax still to come: the slab that gives the report month's full tax,
// the wage's own where it does; a tax no slab gives stays as it is.
TEST(TaxComputeProjection, TheSlabOfAMonthToCome)
{
    TaxYear y = year2026(QDate(2026, 6, 1));
    y.ptaxSlabs.insert(1, maharashtra());
    TaxEmployee man;
    man.location = 1;
    man.gender = QStringLiteral("M");
    TaxEmployee woman = man;
    woman.gender = QStringLiteral("F");
    TaxEmployee elsewhere = man;
    elsewhere.location = 2;
    y.ptaxSlabs.insert(3, twoSlabsOf200());
    TaxEmployee twoSlabs = man;
    twoSlabs.location = 3;
    // Kolkata: West Bengal's slabs of the report month, and from October those the law gives then.
    y.ptaxSlabs.insert(4, {{0, 10000, 0}, {10001, 15000, 110}, {15001, 25000, 130}, {25001, 40000, 150}, {40001, 99999999, 200}});
    for (int m : {10, 11, 12, 1, 2, 3})
        y.ptaxSlabsLater[4].insert(m, {{0, 20000, 0}, {20001, 30000, 100}, {30001, 50000, 140}, {50001, 100000, 170}, {100001, 99999999, 208}});
    TaxEmployee kolkata = man;
    kolkata.location = 4;
    const struct {
        const char* name;
        const TaxEmployee* e;
        double fullTax, wage;
        int month;
        double tax;
    } cases[] = {
        {"July", &man, 200, 30000, 7, 200},
        {"February", &man, 200, 30000, 2, 300},
        {"February, the wage in a lower slab (a month with loss of pay)", &man, 200, 9000, 2, 300},
        {"February, 175 has no extra", &man, 175, 9000, 2, 175},
        {"February, a woman above 25,000", &woman, 200, 30000, 2, 300},
        {"February, a tax no slab gives", &man, 250, 30000, 2, 250},
        {"February, a location without slabs", &elsewhere, 200, 30000, 2, 200},
        {"February, the wage's own of two slabs of 200", &twoSlabs, 200, 30000, 2, 300},
        {"February, the lower of two slabs of 200", &twoSlabs, 200, 18000, 2, 200},
        {"Kolkata, September: the report month's table", &kolkata, 200, 45000, 9, 200},
        {"Kolkata, October: the law's new table", &kolkata, 200, 45000, 10, 140},
        {"Kolkata, March, above 1,00,000", &kolkata, 200, 120000, 3, 208},
        {"Kolkata, October, nil under the new table", &kolkata, 110, 15000, 10, 0},
        {"Kolkata, October, a tax no slab gives", &kolkata, 250, 45000, 10, 250},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(projectedPtax(y, *c.e, c.fullTax, c.wage, c.month), c.tax) << c.name;
}

// The employee's PF of the months still to come, under setting 71 of 15,000, which yields to the
// law's 25,000 from 17 September 2026: each month's PF wages capped on its own days (September
// 16/30 at 15,000 and 14/30 at 25,000), whichever month the projection starts from. The year's PF
// is the old regime's 80C. Basic of 12,000, 22,000 and 30,000 a month, all PF wages; PF paid in
// August, September and October as the engine worked it, 1,800 a month April to July.
TEST(TaxComputeProjection, ThePfOfTheMonthsToComeFollowsTheirOwnWageCeiling)
{
    static const statutory::Table pfTable = statutory::load(QStringLiteral("pf")).table;
    const struct {
        double wage;
        double aug, sep, oct;   // the PF of August, September and October on
        double year;
    } members[] = {
        {12000, 1440, 1440, 1440, 17280},   // 12 x 1,440
        {22000, 1800, 2192, 2640, 27032},   // 5 x 1,800 + 2,192 + 6 x 2,640
        {30000, 1800, 2360, 3000, 29360},   // 5 x 1,800 + 2,360 + 6 x 3,000
    };
    for (const auto& mem : members) {
        for (const QDate& report : {QDate(2026, 8, 1), QDate(2026, 9, 1), QDate(2026, 10, 1)}) {
            SCOPED_TRACE(std::to_string(mem.wage) + " from " + report.toString(Qt::ISODate).toStdString());
            TaxYear y = year2026(report);
            y.pf = pfTable;
            y.companyPf.epf = 15000;
            y.heads[kBasic].pfWage = true;
            y.invests.push_back({31, 1, kPf, QStringLiteral("Provident Fund"), QStringLiteral("80C"), 0});
            EmployeeTaxInputs in = paid(y, QDate(2026, 4, 1), {mem.wage, 0, 0, mem.aug, 0, 0}, QStringLiteral("OLD"));
            for (IncomeRow& r : in.rows)
                if (r.head == kPf && r.month.month() >= 9)
                    r.pamount = r.amount = r.month.month() == 9 ? mem.sep : mem.oct;
            const SalaryMonths months = salaryByMonth(y, in, projectionOf(y, in.employee));
            double year = 0;
            for (int m = 1; m <= 12; ++m) {
                const double expected = m >= 4 && m <= 8 ? (mem.wage == 12000 ? 1440 : 1800) : m == 9 ? mem.sep : mem.oct;
                EXPECT_DOUBLE_EQ(months.pf[size_t(m)], expected) << m;
                year += months.pf[size_t(m)];
            }
            EXPECT_DOUBLE_EQ(year, mem.year);
            EXPECT_DOUBLE_EQ(figure(compute(y, in), "TOT_80C"), mem.year);
        }
    }
}

// What keeps the report month's PF for the months to come: a fixed PF, the PF line's structure
// amount below the month's PF, a company paying PF on the whole wage, heads that are no PF wages.
// 22,000 of basic, report month August 2026, October's PF.
TEST(TaxComputeProjection, APfThatDoesNotFollowTheCeilingIsKept)
{
    static const statutory::Table pfTable = statutory::load(QStringLiteral("pf")).table;
    const struct {
        const char* what;
        double setting;
        bool fixPf, pfWage;
        double pf, base;
        double october;
    } cases[] = {
        {"the ceiling rises", 15000, false, true, 1800, 0, 2640},
        {"fixed PF", 15000, true, true, 1800, 1800, 1800},
        {"the structure's PF of 1,800", 15000, false, true, 1800, 1800, 1800},
        {"the structure's PF of 2,000", 15000, false, true, 1800, 2000, 2000},
        {"PF on the whole wage", 0, false, true, 2640, 0, 2640},
        {"a setting above the law", 30000, false, true, 2640, 0, 2640},
        {"no PF wages", 15000, false, false, 1800, 0, 1800},
    };
    for (const auto& c : cases) {
        TaxYear y = year2026(QDate(2026, 8, 1));
        y.pf = pfTable;
        y.companyPf.epf = c.setting;
        y.heads[kBasic].pfWage = c.pfWage;
        EmployeeTaxInputs in = paid(y, QDate(2026, 4, 1), {22000, 0, 0, c.pf, 0, 0});
        in.employee.fixPf = c.fixPf;
        for (IncomeRow& r : in.rows)
            if (r.head == kPf)
                r.baseAmount = c.base;
        EXPECT_DOUBLE_EQ(salaryByMonth(y, in, projectionOf(y, in.employee)).pf[10], c.october) << c.what;
    }
}

// The steps one by one: the projection, the income line of a head and the months paid and
// projected, the deposits by quarter, and an employee with nothing to compute.
TEST(TaxComputeSteps, ProjectionIncomeLinesMonthsAndDeposits)
{
    const TaxYear y = year2026(QDate(2026, 6, 1));
    EmployeeTaxInputs in = paid(y, QDate(2026, 4, 1), {50000, 20000, 0, 1800, 200, 1000});
    in.employee.dor = QDate(2026, 11, 20);
    const Projection p = projectionOf(y, in.employee);
    EXPECT_EQ(p.end, QDate(2026, 11, 30));
    EXPECT_EQ(p.monthsLeft, 5);   // July to November

    const IncomeSheet sheet = incomeLines(y, in, *y.newTable, p);
    ASSERT_EQ(sheet.lines.size(), 2u);
    EXPECT_EQ(sheet.lines[0].ahead, QStringLiteral("Basic"));
    EXPECT_DOUBLE_EQ(sheet.lines[0].a, 150000);
    EXPECT_DOUBLE_EQ(sheet.lines[0].g, 400000);
    EXPECT_DOUBLE_EQ(sheet.basicYear, 400000);
    EXPECT_DOUBLE_EQ(sheet.year, 560000);

    const SalaryMonths months = salaryByMonth(y, in, p);
    for (int m = 4; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const bool counted = m <= 11;   // paid to June, projected to the month of leaving
        EXPECT_DOUBLE_EQ(months.basic[size_t(m)], counted ? 50000 : 0);
        EXPECT_DOUBLE_EQ(months.pf[size_t(m)], counted ? 1800 : 0);
        EXPECT_DOUBLE_EQ(months.tds[size_t(m)], m <= 6 ? 1000 : 0);
    }
    const TdsToDate tds = tdsToDate(y, months, nullptr);
    EXPECT_DOUBLE_EQ(tds.deducted, 3000);
    EXPECT_DOUBLE_EQ(tds.currentMonthSalary, 1000);
    EXPECT_DOUBLE_EQ(tds.byQuarter[1], 3000);

    // The lines of a month not processed count for no month, and the months after it are not
    // projected from them.
    EmployeeTaxInputs unprocessed = in;
    for (IncomeRow& r : unprocessed.rows)
        if (r.month.month() == 6)
            r.processed = false;
    EXPECT_DOUBLE_EQ(salaryByMonth(y, unprocessed, p).basic[7], 0);

    TaxYear withChallans = y;
    withChallans.challans.insert(31, {QStringLiteral("07/06/2026"), QStringLiteral("101"), {}, QStringLiteral("0510308")});
    withChallans.challans.insert(39, {QStringLiteral("07/02/2027"), QStringLiteral("109"), {}, QStringLiteral("0510308")});
    in.deposits = {{QDate(2026, 5, 1), 50000, 900, 0, 100, 31}, {QDate(2027, 1, 1), 50000, 800, 0, 50, 39}};
    const DepositsOfYear d = depositsOfYear(withChallans, in);
    EXPECT_DOUBLE_EQ(d.tds[1], 1000);
    EXPECT_DOUBLE_EQ(d.tds[4], 850);
    EXPECT_DOUBLE_EQ(d.salary[2], 0);
    ASSERT_EQ(d.slots.size(), 2u);
    EXPECT_EQ(d.slots[1].head, QStringLiteral("0510308"));
    EXPECT_EQ(d.slots[1].texts, (QStringList{QStringLiteral("07/02/2027"), QStringLiteral("109"), QString()}));

    EmployeeRows out;
    QStringList warnings;
    EmployeeTaxInputs none;
    none.employee.id = 8;
    EXPECT_FALSE(computeEmployee(y, none, out, warnings));
}

// A joiner of February with 28,536 of salary in the year: the standard deduction is the lesser of
// the year's amount and the salary, the tax on employment is allowed only up to what the salary
// leaves, and no income figure goes below nothing. A loss from house property is set off within
// the year's limit of two lakh (old regime), and not at all in the new regime.
TEST(TaxComputeIncome, DeductionsNeverTakeAnIncomeBelowNothing)
{
    const TaxYear y = year2026(QDate(2027, 3, 1));
    const struct {
        const char* what;
        const char* regime;
        QDate from;
        double basic, ptax, other, house;
        double standard, ptaxAllowed, salaryIncome, gti, taxable;
    } cases[] = {
        {"February joiner, new regime", "", QDate(2027, 2, 1), 14268, 0, 0, 0, 28536, 0, 28536, 0, 0},
        {"February joiner, old regime, tax on employment", "OLD", QDate(2027, 2, 1), 14268, 200, 0, 0, 28536, 0, 28536, 0, 0},
        {"joiner with other income", "", QDate(2027, 2, 1), 14268, 0, 12000, 0, 28536, 0, 28536, 12000, 12000},
        {"a declared loss of other income counts as nothing", "", QDate(2027, 2, 1), 14268, 0, -5000, 0, 28536, 0, 28536, 0, 0},
        // 12 lakh, 2,400 of tax on employment, 50,000: 11,47,600 less the loss.
        {"house loss within the limit", "OLD", QDate(2026, 4, 1), 100000, 200, 0, -150000, 50000, 2400, 1197600, 997600, 997600},
        {"house loss above the limit", "OLD", QDate(2026, 4, 1), 100000, 200, 0, -300000, 50000, 2400, 1197600, 947600, 947600},
        {"house loss, new regime", "NEW", QDate(2026, 4, 1), 100000, 200, 0, -150000, 75000, 0, 1200000, 1125000, 1125000},
        {"house loss above the whole income", "OLD", QDate(2027, 2, 1), 100000, 0, 0, -300000, 50000, 0, 200000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmployeeTaxInputs in = paid(y, c.from, {c.basic, 0, 0, 0, c.ptax, 0}, QString::fromLatin1(c.regime));
        in.employee.doj = c.from;
        in.record->otherIncome = c.other;
        in.record->houseIncome = c.house;
        const EmployeeRows out = compute(y, in);
        EXPECT_DOUBLE_EQ(figure(out, "STANDARD_DEDUCTION"), c.standard);
        EXPECT_DOUBLE_EQ(figure(out, "PTAX"), c.ptaxAllowed);
        EXPECT_DOUBLE_EQ(figure(out, "SALARY_INCOME"), c.salaryIncome);
        EXPECT_GE(figure(out, "SALARY_INCOME") - figure(out, "STANDARD_DEDUCTION"), 0);   // income chargeable under "Salaries"
        EXPECT_DOUBLE_EQ(figure(out, "GTI"), c.gti);
        EXPECT_DOUBLE_EQ(figure(out, "TAXABLE_INCOME"), c.taxable);
        EXPECT_GE(figure(out, "TOT_TDS"), 0);
    }
}

// Deductions under Chapter VI-A above the gross total income leave a taxable income of nothing.
TEST(TaxComputeIncome, ChapterDeductionsStopAtTheGrossTotalIncome)
{
    TaxYear y = year2026(QDate(2027, 3, 1));
    y.invests.push_back({1, 1, 0, QStringLiteral("Life insurance"), QStringLiteral("80C"), 0});
    EmployeeTaxInputs in = paid(y, QDate(2027, 3, 1), {120000}, QStringLiteral("OLD"));
    in.savings.push_back({1, 150000, 0, 0});
    const EmployeeRows out = compute(y, in);
    EXPECT_DOUBLE_EQ(figure(out, "GTI"), 70000);
    EXPECT_DOUBLE_EQ(figure(out, "QFL_80C"), 150000);
    EXPECT_DOUBLE_EQ(figure(out, "TAXABLE_INCOME"), 0);
}

// An employee without a valid PAN suffers deduction at 20% of the taxable income where that is
// more than the tax of the year, without cess; below the taxable limit nothing is deducted, and
// where the average rate is above 20% the tax of the year stands. The tax payable stays the
// employee's own tax; only what is deducted follows the higher rate. Twelve months from April of
// 1,20,000: 13,65,000 taxable in the new regime, 84,750 + 3,390.
TEST(TaxComputeNoPan, DeductionAtTheAverageRateOrTwentyPercentWhicheverIsHigher)
{
    const TaxYear y = year2026(QDate(2026, 4, 1));
    const struct {
        const char* pan;
        double basic;
        double taxable, totTds, higher, next;
    } cases[] = {
        {"ABCPE1234F", 120000, 1365000, 88140, 0, 7345},            // 88,140 / 12
        {"PANNOTAVBL", 120000, 1365000, 88140, 273000, 22750},      // 20% of 13,65,000 / 12
        {"", 120000, 1365000, 88140, 273000, 22750},
        {"PANAPPLIED", 120000, 1365000, 88140, 273000, 22750},
        {"abcpe1234f", 120000, 1365000, 88140, 273000, 22750},      // not a PAN as issued
        {"PANNOTAVBL", 50000, 525000, 0, 0, 0},                     // within the rebate: nothing due
        // 1 crore 20 lakh: 31,80,000 + 15% surcharge 4,77,000 + cess 1,46,280; the average rate is
        // above 20%, so the tax of the year is deducted.
        {"PANNOTAVBL", 1006250, 12000000, 3803280, 3803280, 316940},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pan) + " " + std::to_string(c.basic));
        EmployeeTaxInputs in = paid(y, QDate(2026, 4, 1), {c.basic});
        in.employee.pan = QString::fromLatin1(c.pan);
        const EmployeeRows out = compute(y, in);
        EXPECT_DOUBLE_EQ(figure(out, "TAXABLE_INCOME"), c.taxable);
        EXPECT_DOUBLE_EQ(figure(out, "TOT_TDS"), c.totTds);
        EXPECT_DOUBLE_EQ(figure(out, "TAX_PAYBLE"), c.totTds);
        EXPECT_DOUBLE_EQ(figure(out, "TDS_HIGHER_RATE"), c.higher);
        EXPECT_DOUBLE_EQ(figure(out, "BALANCE_TDS"), c.higher > 0 ? c.higher : c.totTds);
        EXPECT_DOUBLE_EQ(figure(out, "NEXT_TDS"), c.next);
    }
}

// The tax payable is rounded once, to the nearest ten rupees with the paise ignored; the cess is
// not rounded on its own. 12,45,440 taxable in the new regime: 45,440 after the rebate's marginal
// relief, cess 1,817.60, 47,257.60 payable as 47,260.
TEST(TaxComputeRounding, TheTaxPayableIsRoundedToTensOnce)
{
    const TaxYear y = year2026(QDate(2027, 3, 1));
    const EmployeeRows out = compute(y, paid(y, QDate(2027, 3, 1), {1245440 + 75000}));
    EXPECT_DOUBLE_EQ(figure(out, "TAXABLE_INCOME"), 1245440);
    EXPECT_DOUBLE_EQ(figure(out, "TDS"), 45440);
    EXPECT_DOUBLE_EQ(figure(out, "CESS"), 1817.6);
    EXPECT_DOUBLE_EQ(figure(out, "TOT_TDS"), 47260);
    EXPECT_DOUBLE_EQ(figure(out, "TAX_PAYBLE"), 47260);
    EXPECT_DOUBLE_EQ(figure(out, "BALANCE_TDS"), 47260);
    EXPECT_DOUBLE_EQ(figure(out, "NEXT_TDS"), 47260);   // March: all that remains
}

// The months before an employee's first processed month in which he was in service, and for
// which no income from a previous employer was entered, are named: the computation counts no
// salary for them. FY 2026-27.
TEST(TaxComputeUncounted, MonthsBeforeTheFirstProcessedOneThatNothingStandsFor)
{
    const struct Case {
        const char* what;
        QDate doj, firstProcessed;
        double exIncome;
        bool exIncomeLeftOut;
        QDate from, to;   // invalid: none
    } cases[] = {
        {"in service all year, first processed in October", {2020, 1, 1}, {2026, 10, 1}, 0, false, {2026, 4, 1}, {2026, 9, 1}},
        {"no date of joining", {}, {2026, 10, 1}, 0, false, {2026, 4, 1}, {2026, 9, 1}},
        {"joined on 15 September", {2026, 9, 15}, {2026, 10, 1}, 0, false, {2026, 9, 1}, {2026, 9, 1}},
        {"joined on 1 October", {2026, 10, 1}, {2026, 10, 1}, 0, false, {}, {}},
        {"joined on 20 October", {2026, 10, 20}, {2026, 10, 1}, 0, false, {}, {}},
        {"first processed in April", {2020, 1, 1}, {2026, 4, 1}, 0, false, {}, {}},
        {"first processed in May", {2020, 1, 1}, {2026, 5, 1}, 0, false, {2026, 4, 1}, {2026, 4, 1}},
        {"previous income entered", {2020, 1, 1}, {2026, 10, 1}, 864000, false, {}, {}},
        {"previous income left out of the run", {2020, 1, 1}, {2026, 10, 1}, 864000, true, {2026, 4, 1}, {2026, 9, 1}},
        {"no month processed", {2020, 1, 1}, {}, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaxYear y = year2026(QDate(2026, 10, 1));
        y.exIncomeNotRequired = c.exIncomeLeftOut;
        EmployeeTaxInputs in = paid(y, QDate(2026, 10, 1), {72000, 28800, 43200, 0, 0, 0});
        in.employee.doj = c.doj;
        in.firstProcessed = c.firstProcessed;
        in.record->exIncome = c.exIncome;
        const std::optional<UncountedMonths> m = uncountedMonths(y, in);
        ASSERT_EQ(m.has_value(), c.from.isValid());
        if (m) {
            EXPECT_EQ(m->from, c.from);
            EXPECT_EQ(m->to, c.to);
        }
    }
}

TEST(TaxComputeUncounted, TheAttentionLineNamesEachEmployeeAndHisMonths)
{
    TaxEmployee a, b, c;
    a.code = QStringLiteral("E001");
    a.name = QStringLiteral("Mid Year");
    b.code = QStringLiteral("E002");
    b.name = QStringLiteral("September Joiner");
    c.code = QStringLiteral("E003");
    c.name = QStringLiteral("Third");
    const std::vector<std::pair<TaxEmployee, UncountedMonths>> named = {
        {a, {QDate(2026, 4, 1), QDate(2026, 9, 1)}}, {b, {QDate(2026, 9, 1), QDate(2026, 9, 1)}}, {c, {QDate(2026, 4, 1), QDate(2026, 5, 1)}}};
    const QString head = QStringLiteral("The tax of the year counts no salary for these months, which come before the employee's first "
                                        "month processed:\n");
    const QString tail = QStringLiteral("\nBring that salary in by processing those months (Import Salary Register on the salary sheet "
                                        "then takes the amounts paid), or as Income From Previous Employer on Savings / Exemption / "
                                        "Other Income.");
    EXPECT_EQ(uncountedMonthsMessage(named, 2),
              head + QStringLiteral("E001 Mid Year: April 2026 to September 2026\nE002 September Joiner: September 2026\n... and 1 more") + tail);
    EXPECT_EQ(uncountedMonthsMessage(named),
              head + QStringLiteral("E001 Mid Year: April 2026 to September 2026\nE002 September Joiner: September 2026\n"
                                    "E003 Third: April 2026 to May 2026") + tail);
}

} // namespace

namespace {

// A month's rent row names the city type of that month whenever its text is not empty: " m" is
// a metro month (half the basic pay), a blank " " or any text but M a non-metro one (two fifths);
// an empty text leaves the employee's own type (here a metro). Basic 20,000, HRA 12,000 and rent
// 12,000 a month: rent less a tenth of basic 10,000; the basic share 10,000 or 8,000.
TEST(TaxComputeHra, ARentRowsCityTypeDecidesItsMonthUnlessEmpty)
{
    const TaxYear y = year2026(QDate(2026, 9, 1));
    EmployeeTaxInputs in = paid(y, QDate(2026, 4, 1), Pay{20000, 12000, 0, 0, 0, 0});
    const struct {
        const char* cityType;
        double basicShare;
    } cases[] = {{"M", 10000}, {" m", 10000}, {"", 10000}, {"N", 8000}, {" ", 8000}, {"X", 8000}};
    int month = 4;
    for (const auto& c : cases) {
        RentMonth r;
        r.id = month;
        r.month = QDate(2026, month++, 1);
        r.amount = 12000;
        r.cityType = QString::fromLatin1(c.cityType);
        in.rents.push_back(r);
    }
    const Projection projection = projectionOf(y, in.employee);
    const RentWorking w = rentAndHra(y, in, salaryByMonth(y, in, projection), false);
    ASSERT_EQ(w.updates.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].cityType);
        EXPECT_EQ(w.updates[i].first, qint64(4 + i));
        EXPECT_DOUBLE_EQ(w.updates[i].second[0], 10000);
        EXPECT_DOUBLE_EQ(w.updates[i].second[1], cases[i].basicShare);
        EXPECT_DOUBLE_EQ(w.updates[i].second[3], cases[i].basicShare);   // the least of 10,000, the share and 12,000
    }
}

} // namespace
