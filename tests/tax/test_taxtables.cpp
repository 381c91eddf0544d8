#include "foundation/money/money.h"
#include "tax/taxengine.h"
#include "tax/taxtables.h"

#include <QByteArray>
#include <stdexcept>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::tax;

namespace {

const TaxTables& tables()
{
    static const TaxTables t = TaxTables::load();
    return t;
}

YearTable table(int year, Regime r)
{
    const auto t = tables().year(r, QDate(year, 4, 1));
    EXPECT_TRUE(t.has_value()) << year;
    return t.value_or(YearTable{});
}

QDate fyEnd(int year)
{
    return QDate(year + 1, 3, 31);
}

struct SlabCase {
    int year;
    Regime regime;
    const char* gender;
    QDate dob;
    double income;
    double tax;
    double rebate;
};

// Worked by hand from each year's slabs, rebate and rounding.
const SlabCase kSlabCases[] = {
    {2007, Regime::Old, "M", QDate(1980, 1, 1), 200000, 14000, 0},
    {2007, Regime::Old, "F", QDate(1980, 1, 1), 200000, 10500, 0},
    {2007, Regime::Old, "M", QDate(1942, 3, 31), 300000, 26000, 0},     // 65 on the last day of the year
    {2007, Regime::Old, "M", QDate(1943, 4, 1), 300000, 39000, 0},      // 65 only in the next year
    {2011, Regime::Old, "F", QDate(1941, 6, 1), 300000, 5000, 0},       // the senior limit replaces the woman's
    {2011, Regime::Old, "f", QDate(1980, 6, 1), 200000, 2000, 0},       // only "F" is a woman
    {2013, Regime::Old, "M", QDate(1980, 6, 1), 220000, 0, 2000},
    {2016, Regime::Old, "M", QDate(1980, 6, 1), 260000, 0, 1000},
    {2017, Regime::Old, "M", QDate(1980, 6, 1), 350000, 2500, 2500},
    {2017, Regime::Old, "M", QDate(1980, 6, 1), 350010, 5000, 0},       // 5000.5 to the even rupee, above the ceiling
    {2018, Regime::Old, "M", QDate(1980, 6, 1), 350010, 5001, 0},       // half up from 2018-19
    {2019, Regime::Old, "M", QDate(1980, 6, 1), 500000, 0, 12500},
    {2019, Regime::Old, "M", QDate(1980, 6, 1), 500010, 12502, 0},
    {2019, Regime::Old, "M", QDate(1960, 3, 1), 600000, 30000, 0},      // 60 in March 2020
    {2019, Regime::Old, "M", QDate(1940, 3, 31), 600000, 20000, 0},     // 80 in the year
    {2019, Regime::Old, "M", QDate(1940, 12, 15), 600000, 30000, 0},    // 80 only in December 2020: senior
    {2020, Regime::New, "M", QDate(1950, 6, 1), 750000, 37500, 0},      // age plays no part
    {2022, Regime::New, "M", QDate(1980, 6, 1), 500000, 0, 12500},
    {2022, Regime::New, "M", QDate(1980, 6, 1), 500010, 12501, 0},      // no marginal relief before 2023-24
    {2023, Regime::New, "M", QDate(1980, 6, 1), 700000, 0, 25000},
    {2023, Regime::New, "M", QDate(1980, 6, 1), 710000, 10000, 16000},  // tax 26000, relief to the 10000 above 7 lakh
    {2023, Regime::New, "M", QDate(1980, 6, 1), 1600000, 180000, 0},
    {2024, Regime::New, "M", QDate(1980, 6, 1), 750000, 25000, 0},      // relief no longer binds
    {2024, Regime::New, "M", QDate(1980, 6, 1), 1500000, 140000, 0},
    {2025, Regime::New, "M", QDate(1980, 6, 1), 1200000, 0, 60000},
    {2025, Regime::New, "M", QDate(1980, 6, 1), 1210000, 10000, 51500},
    {2025, Regime::New, "M", QDate(1980, 6, 1), 1300000, 75000, 0},
    {2026, Regime::New, "F", QDate(1940, 6, 1), 2500000, 330000, 0},
    {2026, Regime::Old, "M", QDate(1980, 6, 1), 1000000, 112500, 0},
    {2026, Regime::Old, "M", QDate(1966, 3, 31), 1000000, 110000, 0},   // 61 in the year: senior
};

TEST(TaxSlabs, HandWorkedCasesPerYearAndRegime)
{
    for (const SlabCase& c : kSlabCases) {
        const SlabResult r = slabTax(table(c.year, c.regime), c.dob, QString::fromLatin1(c.gender), c.income, fyEnd(c.year));
        EXPECT_DOUBLE_EQ(r.tax, c.tax) << c.year << " " << c.income << " " << c.gender;
        EXPECT_DOUBLE_EQ(r.rebate, c.rebate) << c.year << " " << c.income;
    }
}

TEST(TaxSlabs, NegativeAndZeroIncomeBearNoTax)
{
    EXPECT_DOUBLE_EQ(slabTax(table(2019, Regime::Old), {}, QStringLiteral("M"), -50000, fyEnd(2019)).tax, 0);
    EXPECT_DOUBLE_EQ(slabTax(table(2025, Regime::New), {}, QStringLiteral("M"), 0, fyEnd(2025)).tax, 0);
}

TEST(TaxAges, AnAgeCountsWhenReachedOnAnyDayOfTheYear)
{
    const QDate end(2026, 3, 31);
    EXPECT_TRUE(reachesAge(QDate(1966, 3, 31), 60, end));
    EXPECT_FALSE(reachesAge(QDate(1966, 4, 1), 60, end));
    EXPECT_TRUE(reachesAge(QDate(1946, 1, 15), 80, end));
    EXPECT_FALSE(reachesAge(QDate(1946, 12, 15), 80, end)); // a calendar-year count would pass it
    EXPECT_FALSE(reachesAge(QDate(), 60, end));
}

struct SurchargeCase {
    int year;
    Regime regime;
    double ti;
    double sc;
};

// Each year's bands from its Finance Act, worked by hand; incomes just above a threshold get
// marginal relief: tax and surcharge exceed what is due at the threshold by no more than the
// income above it.
TEST(TaxSurcharge, RatesAndMarginalRelief)
{
    const SurchargeCase cases[] = {
        {2007, Regime::Old, 1000000, 0},          // not above 10 lakh
        {2007, Regime::Old, 1010000, 7000},       // 10% is 25200; relief: 10000 less the extra tax 3000
        {2007, Regime::Old, 1200000, 30900},      // 10% of 309000, within the relief
        {2008, Regime::Old, 1010000, 7000},       // tax 208000 against 205000 at 10 lakh
        {2009, Regime::Old, 12000000, 0},         // withdrawn for individuals from 2009-10
        {2012, Regime::Old, 12000000, 0},
        {2013, Regime::Old, 10010000, 7000},      // 10% above one crore
        {2015, Regime::Old, 12000000, 411000},    // 12%
        {2016, Regime::Old, 10500000, 350000},    // 15%: 446250, relief 500000 less the extra tax 150000
        {2016, Regime::Old, 10010000, 7000},
        {2016, Regime::Old, 5100000, 0},          // no band at 50 lakh before 2017-18
        {2017, Regime::Old, 5000000, 0},          // exactly 50 lakh
        {2018, Regime::Old, 10010000, 288250},    // 15% band: relief over the 10% due at one crore (281250)
        {2019, Regime::Old, 5000000, 0},          // not above 50 lakh
        {2019, Regime::Old, 5100000, 70000},      // 10% is 134250; relief: 100000 less the extra tax 30000
        {2019, Regime::Old, 6000000, 161250},     // 10% of 1612500, within the relief
        {2019, Regime::Old, 20010000, 878875},    // 25% band: relief over the tax and 15% due at two crore
        {2024, Regime::New, 5010000, 7000},       // tax rises by 3000 over 50 lakh: 10000 - 3000
        {2024, Regime::New, 10010000, 276000},    // 15% band over the 10% due at one crore
        {2023, Regime::New, 60000000, 4425000},   // capped at 25% in the new regime
        {2023, Regime::Old, 60000000, 6590625},   // 37% in the old
        {2023, Regime::Old, 50010000, 3710125},   // 37% band just above 5 crore
    };
    for (const SurchargeCase& c : cases) {
        const YearTable t = table(c.year, c.regime);
        const double tax = slabTax(t, QDate(1980, 6, 1), QStringLiteral("M"), c.ti, fyEnd(c.year)).tax;
        EXPECT_DOUBLE_EQ(surcharge(t, c.ti, tax, QDate(1980, 6, 1), QStringLiteral("M"), fyEnd(c.year)), c.sc) << c.year << " " << c.ti;
    }
}

// Every year of the tables states its surcharge bands; a table without them is refused, never
// worked out from the settings.
TEST(TaxSurcharge, AYearWithoutBandsIsRefused)
{
    for (int y = 2007; y <= 2026; ++y) {
        EXPECT_TRUE(table(y, Regime::Old).surchargeGiven) << y;
        EXPECT_TRUE(tableProblem(table(y, Regime::Old)).isEmpty()) << y;
    }
    const QByteArray json = R"({"values": {"old_regime": [
        {"from": "2027-04-01", "until": "2028-03-31", "value": {"fy": "2027-28", "default": true, "limits": {"man": 250000},
         "bands": [[500000, 5], [1000000, 20], [null, 30]]}, "source": "test"}]}})";
    QString error;
    const auto parsed = statutory::parse(json, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    const YearTable t = *TaxTables(*parsed).year(Regime::Old, QDate(2027, 4, 1));
    EXPECT_FALSE(t.surchargeGiven);
    EXPECT_TRUE(tableProblem(t).contains(QStringLiteral("2027-28 (old regime) has no surcharge bands"))) << tableProblem(t).toStdString();
    EXPECT_THROW(surcharge(t, 20000000, 5000000, {}, QStringLiteral("M"), fyEnd(2027)), std::invalid_argument);
    EXPECT_THROW(surchargeRate(t, 20000000), std::invalid_argument);

    // With its bands but without the HRA rule an old-regime year is refused too.
    const QByteArray noHra = R"({"values": {"old_regime": [
        {"from": "2027-04-01", "until": "2028-03-31", "value": {"fy": "2027-28", "default": true, "limits": {"man": 250000},
         "bands": [[500000, 5], [1000000, 20], [null, 30]], "surcharge": []}, "source": "test"}]}})";
    const auto parsedNoHra = statutory::parse(noHra, &error);
    ASSERT_TRUE(parsedNoHra) << error.toStdString();
    const YearTable h = *TaxTables(*parsedNoHra).year(Regime::Old, QDate(2027, 4, 1));
    EXPECT_TRUE(tableProblem(h).contains(QStringLiteral("2027-28 (old regime) has no HRA rule"))) << tableProblem(h).toStdString();
    for (int y = 2020; y <= 2026; ++y)
        EXPECT_TRUE(tableProblem(table(y, Regime::New)).isEmpty()) << y;
}

TEST(TaxOfYear, TaxableIncomeToTensSurchargeAndCess)
{
    TaxInput in;
    in.dob = QDate(1980, 6, 1);
    in.gender = QStringLiteral("M");
    in.gti = 1000004;
    in.salaryIncome = 1000004;
    const TaxResult r = taxOfYear(table(2019, Regime::Old), in, QDate(2019, 4, 1), fyEnd(2019));
    EXPECT_DOUBLE_EQ(r.taxableIncome, 1000000);
    EXPECT_DOUBLE_EQ(r.tds, 112500);
    EXPECT_DOUBLE_EQ(r.cess, 4500);
    EXPECT_DOUBLE_EQ(r.totTds, 117000);
    EXPECT_TRUE(r.taxable);

    in.gti = 254995;
    EXPECT_DOUBLE_EQ(taxOfYear(table(2019, Regime::Old), in, QDate(2019, 4, 1), fyEnd(2019)).taxableIncome, 255000);
    in.gti = 254994;
    EXPECT_DOUBLE_EQ(taxOfYear(table(2019, Regime::Old), in, QDate(2019, 4, 1), fyEnd(2019)).taxableIncome, 254990);

    // Earlier years take the cess from the settings.
    in.gti = 1000000;
    in.settingCess = 3;
    const TaxResult old = taxOfYear(table(2016, Regime::Old), in, QDate(2016, 4, 1), fyEnd(2016));
    EXPECT_DOUBLE_EQ(old.tds, 125000);
    EXPECT_DOUBLE_EQ(old.cess, 3750);

    // One-time income: its tax at the margin, with surcharge and cess.
    in.gti = 1200000;
    in.oneTimeIncome = 100000;
    in.settingCess = 0;
    const TaxResult one = taxOfYear(table(2026, Regime::New), in, QDate(2026, 4, 1), fyEnd(2026));
    EXPECT_DOUBLE_EQ(one.tds, 0);       // within the rebate
    EXPECT_DOUBLE_EQ(one.oneTimeTax, 0);
    in.gti = 1600000;
    const TaxResult two = taxOfYear(table(2026, Regime::New), in, QDate(2026, 4, 1), fyEnd(2026));
    EXPECT_DOUBLE_EQ(two.tds, 120000);
    EXPECT_DOUBLE_EQ(two.oneTimeTax, 15600); // 15000 + 4% cess
}

// The cess is charged on the tax and the surcharge together.
TEST(TaxOfYear, CessOnTaxAndSurcharge)
{
    struct C {
        int year;
        Regime regime;
        double income, settingCess;
        double tds, sc, cess;
    } cases[] = {
        {2019, Regime::Old, 6000000, 0, 1612500, 161250, 70950},   // 4% of 17,73,750
        {2019, Regime::Old, 5100000, 0, 1342500, 70000, 56500},    // with marginal relief: 4% of 14,12,500
        {2024, Regime::New, 10010000, 0, 2693000, 276000, 118760}, // 4% of 29,69,000
        {2013, Regime::Old, 10010000, 3, 2833000, 7000, 85200},    // the settings' 3% before 2018-19
        {2007, Regime::Old, 1200000, 3, 309000, 30900, 10197},     // 3% of 3,39,900
    };
    for (const C& c : cases) {
        TaxInput in;
        in.dob = QDate(1980, 6, 1);
        in.gender = QStringLiteral("M");
        in.gti = in.salaryIncome = c.income;
        in.settingCess = c.settingCess;
        const TaxResult r = taxOfYear(table(c.year, c.regime), in, QDate(c.year, 4, 1), fyEnd(c.year));
        EXPECT_DOUBLE_EQ(r.tds, c.tds) << c.year << " " << c.income;
        EXPECT_DOUBLE_EQ(r.sc, c.sc) << c.year << " " << c.income;
        EXPECT_DOUBLE_EQ(r.cess, c.cess) << c.year << " " << c.income;
        // The tax payable as a whole is rounded to tens, the paise ignored (3,50,097 is 3,50,100).
        EXPECT_DOUBLE_EQ(r.totTds, money::tensPaiseIgnored(c.tds + c.sc + c.cess)) << c.year << " " << c.income;
    }
}

struct DeductionCase {
    const char* what;
    int year;
    Regime regime;
    DeductionInput in;
    double qfl80C, qfl80TTA, qfl80TTB, qfl80D;
};

TEST(TaxDeductions, LimitsByYear)
{
    auto in = [](double group, double nps, double ccf, double ccd1b, double ccg, double tta, double ttb, bool senior, double dToU = 0) {
        DeductionInput d;
        d.group80C = group;
        d.employerNps = nps;
        d.section80CCD2 = nps;
        d.sum80CCF = ccf;
        d.sum80CCD1B = ccd1b;
        d.sum80CCG = ccg;
        d.sum80TTA = tta;
        d.sum80TTB = ttb;
        d.senior = senior;
        d.d80DToU = dToU;
        return d;
    };
    const DeductionCase cases[] = {
        {"80C over the limit, employer's share outside", 2019, Regime::Old, in(180000, 20000, 0, 0, 0, 0, 0, false), 170000, 0, 0, 0},
        {"80C limit before 2014-15", 2013, Regime::Old, in(180000, 20000, 0, 0, 0, 0, 0, false), 120000, 0, 0, 0},
        {"80C exactly at the limit", 2019, Regime::Old, in(170000, 20000, 0, 0, 0, 0, 0, false), 170000, 0, 0, 0},
        {"80CCF only in 2010-11 and 2011-12", 2010, Regime::Old, in(0, 0, 30000, 0, 0, 0, 0, false), 20000, 0, 0, 0},
        {"80CCF gone in 2012-13", 2012, Regime::Old, in(0, 0, 30000, 0, 0, 0, 0, false), 0, 0, 0, 0},
        {"80CCG half, at most 25000", 2013, Regime::Old, in(0, 0, 0, 0, 55001, 0, 0, false), 25000, 0, 0, 0},
        {"80CCG half rounds up", 2016, Regime::Old, in(0, 0, 0, 0, 49999, 0, 0, false), 25000, 0, 0, 0},
        {"80CCG gone in 2017-18", 2017, Regime::Old, in(0, 0, 0, 0, 49999, 0, 0, false), 0, 0, 0, 0},
        {"80CCD(1B) from 2015-16", 2014, Regime::Old, in(0, 0, 0, 60000, 0, 0, 0, false), 0, 0, 0, 0},
        {"80CCD(1B) limit", 2015, Regime::Old, in(0, 0, 0, 60000, 0, 0, 0, false), 50000, 0, 0, 0},
        {"80TTA at its limit", 2019, Regime::Old, in(0, 0, 0, 0, 0, 12000, 0, false), 0, 10000, 0, 0},
        {"80TTB for a senior, who gets no 80TTA", 2019, Regime::Old, in(0, 0, 0, 0, 0, 12000, 60000, true), 0, 0, 50000, 0},
        {"a non-senior gets no 80TTB", 2019, Regime::Old, in(0, 0, 0, 0, 0, 0, 60000, false), 0, 0, 0, 0},
        {"a senior before 80TTB keeps 80TTA", 2017, Regime::Old, in(0, 0, 0, 0, 0, 12000, 60000, true), 0, 10000, 0, 0},
        {"new regime: only the employer's pension", 2024, Regime::New, in(200000, 30000, 0, 50000, 0, 10000, 0, false, 25000), 30000, 0, 0, 0},
    };
    for (const DeductionCase& c : cases) {
        const Deductions d = limitDeductions(table(c.year, c.regime), c.in);
        EXPECT_DOUBLE_EQ(d.qfl80C, c.qfl80C) << c.what;
        EXPECT_DOUBLE_EQ(d.qfl80TTA, c.qfl80TTA) << c.what;
        EXPECT_DOUBLE_EQ(d.qfl80TTB, c.qfl80TTB) << c.what;
        EXPECT_DOUBLE_EQ(d.qfl80D, c.qfl80D) << c.what;
    }
    EXPECT_DOUBLE_EQ(table(2023, Regime::New).percent80CCD2, 10);
    EXPECT_DOUBLE_EQ(table(2024, Regime::New).percent80CCD2, 14);
    EXPECT_DOUBLE_EQ(table(2024, Regime::Old).percent80CCD2, 10);
}

TEST(TaxHra, MonthExemption)
{
    struct C {
        double rent, basic, hra;
        const char* cityType;
        double rent10, basic50, exempt;
    } cases[] = {
        {10000, 20000, 8000, "M", 8000, 10000, 8000},
        {10000, 20000, 8000, "N", 8000, 8000, 8000},
        {9000, 20000, 8000, "N", 7000, 8000, 7000},     // rent less a tenth of basic is the least
        {10000, 20000, 12000, " m", 8000, 10000, 8000},
        {10000, 20000, 12000, "", 8000, 8000, 8000},
        {10000, 20000, 12000, "X", 8000, 8000, 8000},   // any other text: two fifths
        {10000, 30000, 20000, "N", 7000, 12000, 7000},
        {30000, 30000, 20000, "N", 27000, 12000, 12000}, // 40% of basic is the least
        {20000, 30000, 8000, "M", 17000, 15000, 8000},   // the HRA received is the least
        {1500, 20000, 8000, "M", 0, 10000, 0},
        {10000, 0, 8000, "M", 10000, 0, 0},
    };
    const YearTable t = table(2024, Regime::Old);
    for (const C& c : cases) {
        const HraMonth m = hraMonth(c.rent, c.basic, c.hra, hraShare(t, QString::fromLatin1(c.cityType), QString()));
        EXPECT_DOUBLE_EQ(m.rent10, c.rent10);
        EXPECT_DOUBLE_EQ(m.basic50, c.basic50);
        EXPECT_DOUBLE_EQ(m.exempt, c.exempt) << c.rent << " " << c.cityType;
    }
}

// Half the salary in the four metros, and from 2026-27 also in Bengaluru, Hyderabad, Pune and
// Ahmedabad; two fifths elsewhere. A city the employee master names counts whatever the type.
TEST(TaxHra, CitiesOfTheHigherShareByYear)
{
    struct C {
        int year;
        const char* cityType;
        const char* city;
        double share;
    } cases[] = {
        {2024, "M", "", 50},         {2024, "N", "", 40},           {2024, "N", "Mumbai", 50},    {2024, "N", " new  delhi ", 50},
        {2025, "N", "Bengaluru", 40}, {2025, "N", "Pune", 40},       {2026, "N", "Bengaluru", 50}, {2026, "N", "bangalore", 50},
        {2026, "", "Hyderabad", 50},  {2026, "N", "Ahmedabad", 50},  {2026, "N", "Pune", 50},      {2026, "N", "Jaipur", 40},
        {2026, "M", "Jaipur", 50},    {2007, "N", "Chennai", 50},    {2007, "N", "Bengaluru", 40},
    };
    for (const C& c : cases)
        EXPECT_DOUBLE_EQ(hraShare(table(c.year, Regime::Old), QString::fromLatin1(c.cityType), QString::fromLatin1(c.city)), c.share)
            << c.year << " " << c.city;
    // Bengaluru, basic 50,000, HRA 25,000, rent 30,000: 20,000 before 2026-27, 25,000 from it.
    const auto exempt = [](int year) {
        return hraMonth(30000, 50000, 25000, hraShare(table(year, Regime::Old), QStringLiteral("N"), QStringLiteral("Bengaluru"))).exempt;
    };
    EXPECT_DOUBLE_EQ(exempt(2025), 20000);
    EXPECT_DOUBLE_EQ(exempt(2026), 25000);
}

TEST(TaxMonthly, TdsOfTheMonthAndAfter)
{
    MonthlyInput in;
    in.fyStart = QDate(2026, 4, 1);
    in.fyEnd = QDate(2027, 3, 31);
    in.doj = QDate(2020, 1, 1);
    in.projectionEnd = in.fyEnd;

    in.reportMonth = QDate(2026, 10, 1);
    in.tdsDeducted = 36000;
    in.currentMonthSalaryTds = 6000;
    in.totTds = 90000;
    MonthlyResult r = monthlyTds(in);
    EXPECT_DOUBLE_EQ(r.nextTds, 10000);
    EXPECT_DOUBLE_EQ(r.balance, 54000);
    EXPECT_DOUBLE_EQ(r.nextTds1, 10800);

    in.reportMonth = QDate(2026, 4, 1); // first month: both counts are twelve
    in.tdsDeducted = 0;
    in.currentMonthSalaryTds = 0;
    in.totTds = 120000;
    r = monthlyTds(in);
    EXPECT_DOUBLE_EQ(r.nextTds, 10000);
    EXPECT_DOUBLE_EQ(r.nextTds1, 10000);

    in.reportMonth = QDate(2027, 3, 1); // last month: everything that remains
    in.tdsDeducted = 110000;
    in.currentMonthSalaryTds = 5000;
    r = monthlyTds(in);
    EXPECT_DOUBLE_EQ(r.nextTds, 15000);

    in.reportMonth = QDate(2026, 9, 1); // leaves on 15 September: the balance falls in September
    in.projectionEnd = projectionEnd(QDate(2026, 9, 15), in.fyEnd);
    in.tdsDeducted = 25000;
    in.currentMonthSalaryTds = 5000;
    in.totTds = 50000;
    r = monthlyTds(in);
    EXPECT_DOUBLE_EQ(r.nextTds, 30000);
    EXPECT_DOUBLE_EQ(r.nextTds1, 25000);

    in.reportMonth = QDate(2026, 8, 1); // joined in August, nothing deducted: eight months
    in.projectionEnd = in.fyEnd;
    in.doj = QDate(2026, 8, 10);
    in.tdsDeducted = 0;
    in.currentMonthSalaryTds = 0;
    in.totTds = 80000;
    r = monthlyTds(in);
    EXPECT_DOUBLE_EQ(r.nextTds, 10000);
    EXPECT_DOUBLE_EQ(r.nextTds1, 10000);
}

TEST(TaxTables, EveryYearFrom2007To2026HasItsTablesAndALaterYearHasNone)
{
    for (int y = 2007; y <= 2026; ++y) {
        EXPECT_TRUE(tables().year(Regime::Old, QDate(y, 4, 1))) << y;
        EXPECT_EQ(tables().year(Regime::New, QDate(y, 4, 1)).has_value(), y >= 2020) << y;
        EXPECT_EQ(tables().defaultRegime(QDate(y, 4, 1)), y >= 2023 ? std::optional(Regime::New) : std::optional(Regime::Old)) << y;
    }
    EXPECT_FALSE(tables().year(Regime::Old, QDate(2027, 4, 1)));
    EXPECT_FALSE(tables().defaultRegime(QDate(2027, 4, 1)));
    EXPECT_EQ(table(2025, Regime::New).standardDeduction, 75000);
    EXPECT_EQ(table(2023, Regime::New).standardDeduction, 50000);
    EXPECT_EQ(table(2022, Regime::New).standardDeduction, 0);
    EXPECT_EQ(table(2018, Regime::Old).standardDeduction, 40000);
    EXPECT_FALSE(table(2017, Regime::Old).cess.has_value());
    EXPECT_EQ(table(2018, Regime::Old).cess.value_or(0), 4);
}

// A choice kept on the record read by the year's law: no choice before 2020-21 (section 115BAC
// came with the Finance Act, 2020), the old regime the default to 2022-23, the new one from
// 2023-24 (section 115BAC(1A)), and under section 202 of the Income-tax Act, 2025 from 2026-27.
TEST(TaxRegimeChoice, EachYearReadsTheKeptChoiceByItsOwnLaw)
{
    const struct {
        int year;
        const char* kept;
        bool choice;
        Regime defaultRegime, regime;
    } cases[] = {
        {2007, "NEW", false, Regime::Old, Regime::Old}, {2019, "NEW", false, Regime::Old, Regime::Old},
        {2020, "", true, Regime::Old, Regime::Old},     {2022, " new ", true, Regime::Old, Regime::New},
        {2022, "OLD", true, Regime::Old, Regime::Old},  {2023, "", true, Regime::New, Regime::New},
        {2023, "old", true, Regime::New, Regime::Old},  {2026, "OLD", true, Regime::New, Regime::Old},
        {2026, "BOTH", true, Regime::New, Regime::New},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        const QDate fy(c.year, 4, 1);
        const RegimeRule rule = tables().regimeRule(fy);
        EXPECT_EQ(rule.choice, c.choice);
        EXPECT_EQ(tables().offersChoice(fy), c.choice);
        ASSERT_TRUE(rule.defaultRegime.has_value());
        EXPECT_EQ(*rule.defaultRegime, c.defaultRegime);
        EXPECT_EQ(rule.of(QLatin1String(c.kept)), c.regime);
        EXPECT_EQ(tables().regimeOf(fy, QLatin1String(c.kept)), c.regime);
    }
    // A year without a table has no regime at all.
    EXPECT_FALSE(tables().regimeOf(QDate(2027, 4, 1), QStringLiteral("OLD")).has_value());
    EXPECT_FALSE(tables().regimeRule(QDate(2027, 4, 1)).choice);
}

TEST(TaxTables, AnOverrideAddsAYear)
{
    const QByteArray json = R"({"values": {"old_regime": [
        {"from": "2027-04-01", "until": "2028-03-31", "value": {"fy": "2027-28", "default": true, "limits": {"man": 250000},
         "bands": [[500000, 5], [1000000, 20], [null, 30]]}, "source": "test"}]}})";
    QString error;
    const auto parsed = statutory::parse(json, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    const TaxTables t(*parsed);
    ASSERT_TRUE(t.year(Regime::Old, QDate(2027, 4, 1)));
    EXPECT_DOUBLE_EQ(slabTax(*t.year(Regime::Old, QDate(2027, 4, 1)), {}, QStringLiteral("M"), 600000, fyEnd(2027)).tax, 32500);
    EXPECT_FALSE(t.year(Regime::Old, QDate(2028, 4, 1))); // past its last day
    EXPECT_FALSE(statutory::parse(R"({"values": {"old_regime": [{"from": "2027-04-01", "until": "2026-01-01", "value": {}}]}})", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line ")));
}

} // namespace
