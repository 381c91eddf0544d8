#include "schema/seeds.h"
#include "statutory/ptax/ptaxreports.h"
#include "statutory/ptax/ptaxstatement.h"
#include "tests/payroll/processing/companymonths.h"

#include <QLocale>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>

using namespace zorv;
using namespace zorv::payroll;

namespace {

// The lines of the run's attention list that contain `text`.
int mentions(const QStringList& attention, const QString& text)
{
    return int(attention.filter(text).size());
}

// A Kolkata location saved in September 2026 as the location form saves it: it takes West
// Bengal's slabs of the day (nil up to 10,000, 110 / 130 / 150 / 200). West Bengal's new
// schedule holds from 1 October 2026 (nil up to 20,000, 100 to 30,000, 140 to 50,000, 170 to
// 1,00,000, 208 above), and the location deducts by it from October without anyone retyping it.
// Worked by hand, gross = Basic + HRA, each slab read off the schedule:
//
//   K1  12,000 + 3,000  = 15,000    September 110 (10,001-15,000)    October 0
//   K2  20,000 + 5,000  = 25,000    September 130 (15,001-25,000)    October 100
//   K3  36,000 + 9,000  = 45,000    September 200 (40,001 up)        October 140
//   K4  96,000 + 24,000 = 1,20,000  September 200                    October 208
//
// Howrah Depot, also in West Bengal, holds slabs a clerk typed (nil to 10,000, 150 above) that
// match no published table: they stand (H1 at 25,000 pays 150 in both months). The run says
// nothing of either location's slabs.
class CompanyLawTest : public test::CompanyMonthsTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2026;
        test::CompanyMonthsTest::SetUp();
    }
    int stateId(const char* name)
    {
        const QVariant id = db().scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = ?"), {QLatin1String(name)});
        if (!id.isNull())
            return id.toInt();
        return int(db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES (?)"), {QLatin1String(name)}));
    }
    // Each month run with setting 35 naming the "Welfare Fund" head: what each run showed, by month.
    std::map<int, QStringList> runWithWelfareHead(std::initializer_list<QDate> months)
    {
        std::map<int, QStringList> shownIn;
        for (const QDate& month : months) {
            PayrollContext ctx = storedSettingsContext(month);
            ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
            shownIn[month.month()] = shownBy(ctx);
        }
        return shownIn;
    }
    // The employer's share kept on the employee's welfare-fund line of the month.
    double employerShare(const char* code, int fund, const QDate& month) const
    {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATTS.EMPLOYER_AMOUNT), 0) FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                                     "WHERE EMP.EMP_CODE = ? AND ATTS.EDPS_ID = ? AND ATTS.MONTH = ?"),
                      {QLatin1String(code), fund, month});
    }
};

TEST_P(CompanyLawTest, AKolkataLocationSavedInSeptemberDeductsByTheNewSlabsFromOctober)
{
    const int kolkata = saveLocationOf(QStringLiteral("Kolkata Office"), QStringLiteral("Kolkata"), QStringLiteral("WEST BENGAL"),
                                       QStringLiteral("Metro"));
    ASSERT_NE(kolkata, 0);
    // What the location holds: the slabs of September, never rewritten.
    const auto held = Location_Slabs(db(), kolkata);
    ASSERT_EQ(held.size(), 5u);
    EXPECT_EQ(held[1].amount, 110);
    EXPECT_EQ(held[4].amount, 200);

    const int howrah = addLocation(QStringLiteral("Howrah Depot"), false);
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ? WHERE ID = ?"), {stateId("WEST BENGAL"), howrah});
    db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 0, 10000, 0)"), {howrah});
    db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 10001, 99999999, 150)"), {howrah});

    const QDate old(2020, 1, 1);
    addEmployee(QStringLiteral("K1"), 12000, 3000, kolkata, old);
    addEmployee(QStringLiteral("K2"), 20000, 5000, kolkata, old);
    addEmployee(QStringLiteral("K3"), 36000, 9000, kolkata, old);
    addEmployee(QStringLiteral("K4"), 96000, 24000, kolkata, old);
    addEmployee(QStringLiteral("H1"), 20000, 5000, howrah, old);

    const QDate september(2026, 9, 1), october(2026, 10, 1);
    std::map<int, QStringList> attention;
    for (const QDate& month : {september, october})
        attention[month.month()] = shownBy(storedSettingsContext(month));

    const struct {
        const char* code;
        double september, october;
    } taxes[] = {{"K1", 110, 0}, {"K2", 130, 100}, {"K3", 200, 140}, {"K4", 200, 208}, {"H1", 150, 150}};
    for (const auto& t : taxes) {
        EXPECT_DOUBLE_EQ(paid(QLatin1String(t.code), september, ptax), t.september) << t.code << " September";
        EXPECT_DOUBLE_EQ(paid(QLatin1String(t.code), october, ptax), t.october) << t.code << " October";
    }
    // The run charges the table in force and says nothing of the slabs a location holds.
    for (int month : {9, 10})
        EXPECT_EQ(mentions(attention[month], QStringLiteral("professional-tax")), 0) << month << ": " << attention[month].join(QLatin1Char('\n')).toStdString();
    // The location's slabs are still those it was saved with.
    EXPECT_EQ(Location_Slabs(db(), kolkata)[1].amount, 110);

    // The slab-wise statements count each month's lines in the slabs that month applied, and
    // print those slabs' ranges and rates; the fixture's own location (no state, nobody paid)
    // lists its slabs as they stand.
    struct Row {
        const char* location;
        double from, to, rate;
        int employees;
        double amount;
    };
    const std::map<int, std::vector<Row>> expected{
        {9,
         {{"Howrah Depot", 0, 10000, 0, 0, 0},
          {"Howrah Depot", 10001, 99999999, 150, 1, 150},
          {"Kolkata Office", 0, 10000, 0, 0, 0},
          {"Kolkata Office", 10001, 15000, 110, 1, 110},
          {"Kolkata Office", 15001, 25000, 130, 1, 130},
          {"Kolkata Office", 25001, 40000, 150, 0, 0},
          {"Kolkata Office", 40001, 99999999, 200, 2, 400},
          {"Main", 0, 7500, 0, 0, 0},
          {"Main", 7501, 10000, 175, 0, 0},
          {"Main", 10001, 99999999, 200, 0, 0}}},
        {10,
         {{"Howrah Depot", 0, 10000, 0, 0, 0},
          {"Howrah Depot", 10001, 99999999, 150, 1, 150},
          {"Kolkata Office", 0, 20000, 0, 1, 0},
          {"Kolkata Office", 20001, 30000, 100, 1, 100},
          {"Kolkata Office", 30001, 50000, 140, 1, 140},
          {"Kolkata Office", 50001, 100000, 170, 0, 0},
          {"Kolkata Office", 100001, 99999999, 208, 1, 208},
          {"Main", 0, 7500, 0, 0, 0},
          {"Main", 7501, 10000, 175, 0, 0},
          {"Main", 10001, 99999999, 200, 0, 0}}},
    };
    for (const QDate& month : {september, october}) {
        const std::vector<Row>& rows = expected.at(month.month());
        const PayrollContext ctx = storedSettingsContext(month);
        const ptax::SlabStatement counts = ptax::ptaxSlabCounts(ctx, month);
        ASSERT_EQ(counts.status, ptax::SlabStatement::Status::Counted) << month.month();
        EXPECT_EQ(counts.uncounted, 0) << month.month();
        ASSERT_EQ(counts.rows.size(), rows.size()) << month.month();
        for (size_t i = 0; i < rows.size(); ++i) {
            const ptax::SlabCount& c = counts.rows[i];
            const std::string at = std::to_string(month.month()) + " row " + std::to_string(i);
            EXPECT_EQ(c.location, QLatin1String(rows[i].location)) << at;
            EXPECT_EQ(c.slab.from, rows[i].from) << at;
            EXPECT_EQ(c.slab.to, rows[i].to) << at;
            EXPECT_EQ(c.rate, rows[i].rate) << at;
            EXPECT_EQ(c.employees, rows[i].employees) << at;
            EXPECT_EQ(c.amount, rows[i].amount) << at;
        }

        reports::ReportRequest r;
        r.option = QStringLiteral("OPROFESSIONAL_TAX");
        r.month = month;
        r.answers.insert(QStringLiteral("grouping"), QStringLiteral("L"));
        r.answers.insert(reports::kAnswerCompanyName, QStringLiteral("Test Company"));
        r.answers.insert(reports::kAnswerCompanyAddress, QStringLiteral("Kolkata"));
        const reports::ReportJob job = ptax::buildPtaxSlabStatement(ctx, r);
        std::vector<QSqlRecord> printed;
        for (const QSqlRecord& p : db().rows(job.sql, job.params))
            printed.push_back(p);
        ASSERT_EQ(printed.size(), rows.size()) << month.month();
        for (size_t i = 0; i < rows.size(); ++i) {
            const QSqlRecord& p = printed[i];
            const std::string at = std::to_string(month.month()) + " printed row " + std::to_string(i);
            EXPECT_EQ(p.value(QStringLiteral("LOCATION_NAME")).toString(), QLatin1String(rows[i].location)) << at;
            EXPECT_EQ(p.value(QStringLiteral("STATE_NAME")).toString(),
                      rows[i].location == std::string("Main") ? QString() : QStringLiteral("WEST BENGAL"))
                << at;
            EXPECT_DOUBLE_EQ(p.value(QStringLiteral("FAMOUNT")).toDouble(), rows[i].from) << at;
            EXPECT_DOUBLE_EQ(p.value(QStringLiteral("TAMOUNT")).toDouble(), rows[i].to) << at;
            EXPECT_DOUBLE_EQ(p.value(QStringLiteral("PTAMOUNT")).toDouble(), rows[i].rate) << at;
            EXPECT_EQ(p.value(QStringLiteral("NO_EMP")).toInt(), rows[i].employees) << at;
            EXPECT_DOUBLE_EQ(p.value(QStringLiteral("EMP_AMT")).toDouble(), rows[i].amount) << at;
        }
    }
}

ZORV_INSTANTIATE_BACKENDS(CompanyLawTest);

// A Kolkata location saved in September 2026 takes West Bengal's slabs and welfare fund as the
// state master holds them: 3 from each employee and 30 from the employer for the half-years
// ending 30 June and 31 December (the employer's share 30 from 1 January 2024). From October the
// state's table of 1 October 2026 is charged in place of the one the location holds, without a
// word. Worked by hand, gross = Basic + HRA:
//
//   K1  12,000 +  3,000 =    15,000   September 110 (10,001-15,000)   October-December   0 (nil to 20,000)
//   K2  16,000 +  4,000 =    20,000   September 130 (15,001-25,000)   October-December   0
//   K3  24,000 +  6,000 =    30,000   September 150 (25,001-40,000)   October-December 100 (20,001-30,000)
//   K4  36,000 +  9,000 =    45,000   September 200 (40,001 up)       October-December 140 (30,001-50,000)
//   K5  96,000 + 24,000 = 1,20,000    September 200                   October-December 208 (1,00,001 up)
//
// Welfare fund: nothing in September to November; December 3 from each, the employer 30 on each.
// Siliguri Depot holds the fund of 2013 (employer 15): December charges the fund in force (3 and
// 30). Asansol Works has no fund: December deducts nothing there (A1: 0). Nothing is said.
class CompanyKolkataTest : public CompanyLawTest {};

TEST_P(CompanyKolkataTest, AKolkataLocationSavedInSeptemberThroughDecember)
{
    db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Kolkata')"));
    const auto save = [&](const char* name) {
        LocationFields f;
        f.name = QLatin1String(name);
        f.city = QStringLiteral("Kolkata");
        f.state = QStringLiteral("WEST BENGAL");
        f.cityType = QStringLiteral("Metro");
        const LocationSaveResult saved = saveLocation(db(), f);
        EXPECT_TRUE(saved.saved) << saved.message.toStdString();
        return f.id.toInt();
    };
    const int kolkata = save("Kolkata Office");
    const int siliguri = save("Siliguri Depot");
    const int asansol = save("Asansol Works");
    ASSERT_NE(kolkata, 0);
    // What the Kolkata location holds: the slabs and fund of September.
    const auto held = Location_Slabs(db(), kolkata);
    ASSERT_EQ(held.size(), 5u);
    EXPECT_EQ(held[1].amount, 110);
    const auto fund = Load_Location(db(), kolkata);
    ASSERT_TRUE(fund);
    EXPECT_EQ(fund->wfType, QStringLiteral("HALF YEARLY"));
    EXPECT_EQ(fund->wfMonth2, QStringLiteral("December"));
    EXPECT_EQ(fund->wfAmount2.toDouble(), 3);
    EXPECT_EQ(fund->wfEmplAmount2.toDouble(), 30);
    db().exec(QStringLiteral("UPDATE LOCATION SET WF_EMPL_AMOUNT1 = 15, WF_EMPL_AMOUNT2 = 15 WHERE ID = ?"), {siliguri});
    db().exec(QStringLiteral("UPDATE LOCATION SET WF_TYPE = '' WHERE ID = ?"), {asansol});

    const int welfare = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const QDate old(2020, 1, 1);
    addEmployee(QStringLiteral("K1"), 12000, 3000, kolkata, old);
    addEmployee(QStringLiteral("K2"), 16000, 4000, kolkata, old);
    addEmployee(QStringLiteral("K3"), 24000, 6000, kolkata, old);
    addEmployee(QStringLiteral("K4"), 36000, 9000, kolkata, old);
    addEmployee(QStringLiteral("K5"), 96000, 24000, kolkata, old);
    addEmployee(QStringLiteral("S1"), 12000, 3000, siliguri, old);
    addEmployee(QStringLiteral("A1"), 12000, 3000, asansol, old);

    std::map<int, QStringList> attention;
    for (int m = 9; m <= 12; ++m) {
        PayrollContext ctx = storedSettingsContext(QDate(2026, m, 1));
        ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        attention[m] = shownBy(ctx);
    }
    const auto employer = [&](const char* code, const QDate& month) {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATTS.EMPLOYER_AMOUNT), 0) FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                                     "WHERE EMP.EMP_CODE = ? AND ATTS.EDPS_ID = ? AND ATTS.MONTH = ?"),
                      {QLatin1String(code), welfare, month});
    };
    const struct {
        const char* code;
        double pt[4];            // September to December
        double december, employerDecember;
    } cases[] = {
        {"K1", {110, 0, 0, 0}, 3, 30},     {"K2", {130, 0, 0, 0}, 3, 30},       {"K3", {150, 100, 100, 100}, 3, 30},
        {"K4", {200, 140, 140, 140}, 3, 30}, {"K5", {200, 208, 208, 208}, 3, 30}, {"S1", {110, 0, 0, 0}, 3, 30},
        {"A1", {110, 0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        for (int m = 9; m <= 12; ++m) {
            const QDate month(2026, m, 1);
            EXPECT_DOUBLE_EQ(paid(QLatin1String(c.code), month, ptax), c.pt[m - 9]) << c.code << " PT " << m;
            EXPECT_DOUBLE_EQ(paid(QLatin1String(c.code), month, welfare), m == 12 ? c.december : 0) << c.code << " welfare " << m;
            EXPECT_DOUBLE_EQ(employer(c.code, month), m == 12 ? c.employerDecember : 0) << c.code << " employer " << m;
        }
    }

    // Nothing is said of the tables and funds the locations hold: the run charges the law's.
    for (int m = 9; m <= 12; ++m) {
        EXPECT_EQ(mentions(attention[m], QStringLiteral("professional-tax table")), 0) << m << ": " << attention[m].join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(mentions(attention[m], QStringLiteral("welfare fund")), 0) << m << ": " << attention[m].join(QLatin1Char('\n')).toStdString();
    }
}

ZORV_INSTANTIATE_BACKENDS(CompanyKolkataTest);

// Andhra Pradesh levies its fund each December, but the program holds no figures of it before the
// calendar year 2024: December 2023 deducts nothing, and neither month says anything.
class CompanyUnheldWelfareTest : public CompanyLawTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2023;
        test::CompanyMonthsTest::SetUp();
    }
};

TEST_P(CompanyUnheldWelfareTest, AStateWhoseFundIsNotHeldIsNamedInTheMonthItFallsDue)
{
    const int vizag = saveLocationOf(QStringLiteral("Vizag Works"), QStringLiteral("Visakhapatnam"), QStringLiteral("ANDHRA PRADESH"),
                                     QStringLiteral("Non-Metro"));
    const int guntur = saveLocationOf(QStringLiteral("Guntur Depot"), QStringLiteral("Guntur"), QStringLiteral("ANDHRA PRADESH"),
                                      QStringLiteral("Non-Metro"));
    ASSERT_NE(vizag, 0);
    ASSERT_NE(guntur, 0);
    EXPECT_TRUE(Load_Location(db(), vizag)->wfType.isEmpty());
    const int welfare = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    addEmployee(QStringLiteral("V1"), 12000, 3000, vizag, QDate(2020, 1, 1));
    addEmployee(QStringLiteral("G1"), 12000, 3000, guntur, QDate(2020, 1, 1));
    std::map<int, QStringList> attention;
    for (int m : {11, 12}) {
        PayrollContext ctx = storedSettingsContext(QDate(2023, m, 1));
        ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        attention[m] = shownBy(ctx);
    }
    EXPECT_EQ(mentions(attention[11], QStringLiteral("welfare fund")), 0) << attention[11].join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mentions(attention[12], QStringLiteral("welfare fund")), 0) << attention[12].join(QLatin1Char('\n')).toStdString();
    for (const char* code : {"V1", "G1"})
        EXPECT_DOUBLE_EQ(paid(QLatin1String(code), QDate(2023, 12, 1), welfare), 0) << code;
}

ZORV_INSTANTIATE_BACKENDS(CompanyUnheldWelfareTest);

// Haryana's welfare fund in December 2025 and January 2026: 0.2 per cent of the month's gross up
// to 34, then 35; the employer pays twice the employee's share. Gurgaon Works still holds the 31
// of an earlier year: it yields to the law's limit. Faridabad Plant holds 40, above the law's:
// it stands. Nothing is said. Worked by hand, gross = Basic + HRA:
//
//   G1  Gurgaon    12,000: 0.2% = 24             December 24   January 24
//   G2  Gurgaon    16,000: 0.2% = 32             December 32   January 32 (31 held too little)
//   G3  Gurgaon    25,000: 0.2% = 50, capped     December 34   January 35
//   F1  Faridabad  25,000: 0.2% = 50, capped     December 40   January 40
class CompanyWelfareLawTest : public CompanyLawTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2025;
        test::CompanyMonthsTest::SetUp();
    }
};

TEST_P(CompanyWelfareLawTest, AnOldLimitOfTheLocationYieldsToTheLawsAndTheRunSaysWhichWasUsed)
{
    const int haryana = stateId("HARYANA");
    const int gurgaon = addLocation(QStringLiteral("Gurgaon Works"), false);
    const int faridabad = addLocation(QStringLiteral("Faridabad Plant"), false);
    for (const auto& [id, limit] : {std::pair{gurgaon, 31}, std::pair{faridabad, 40}})
        db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = ?, WF_EMPL_AMOUNT1 = ? WHERE ID = ?"),
                  {haryana, limit, 2 * limit, id});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const QDate old(2020, 1, 1);
    addEmployee(QStringLiteral("G1"), 8000, 4000, gurgaon, old);
    addEmployee(QStringLiteral("G2"), 12000, 4000, gurgaon, old);
    addEmployee(QStringLiteral("G3"), 20000, 5000, gurgaon, old);
    addEmployee(QStringLiteral("F1"), 20000, 5000, faridabad, old);

    const QDate december(2025, 12, 1), january(2026, 1, 1);
    std::map<int, QStringList> attention = runWithWelfareHead({december, january});
    const auto employer = [&](const char* code, const QDate& month) { return employerShare(code, fund, month); };
    const struct {
        const char* code;
        double december, january;
    } shares[] = {{"G1", 24, 24}, {"G2", 32, 32}, {"G3", 34, 35}, {"F1", 40, 40}};
    for (const auto& s : shares) {
        EXPECT_DOUBLE_EQ(paid(QLatin1String(s.code), december, fund), s.december) << s.code << " December";
        EXPECT_DOUBLE_EQ(paid(QLatin1String(s.code), january, fund), s.january) << s.code << " January";
        EXPECT_DOUBLE_EQ(employer(s.code, december), 2 * s.december) << s.code << " December, employer";
        EXPECT_DOUBLE_EQ(employer(s.code, january), 2 * s.january) << s.code << " January, employer";
    }

    for (int m : {12, 1})
        EXPECT_EQ(mentions(attention[m], QStringLiteral("welfare fund")), 0) << m << ": " << attention[m].join(QLatin1Char('\n')).toStdString();
}

ZORV_INSTANTIATE_BACKENDS(CompanyWelfareLawTest);

// Haryana's fund comes with the state master as the other states' do. Gurugram, saved as the
// location form saves it in a company of 2025-26, takes the master's monthly fund of the year's
// limit (34, the employer 68); Faridabad is saved after the master was filled by the upgrade of
// an older company in January 2026 (35 and 70). Both are charged by the law of each month:
// 0.2 per cent of the month's wages up to the limit of its year, the employer twice the
// employee's deduction. Visakhapatnam in Andhra Pradesh pays its yearly 30 and 70 in December.
// Worked by hand, gross = Basic + HRA:
//
//   G1  Gurugram       8,000 +  4,000 = 12,000: 0.2% = 24          December 24 (48)   January 24 (48)
//   G2  Gurugram      20,000 + 10,000 = 30,000: 0.2% = 60, capped  December 34 (68)   January 35 (70)
//   F2  Faridabad     20,000 + 10,000 = 30,000: capped             December 34 (68)   January 35 (70)
//   V1  Visakhapatnam 20,000 + 10,000 = 30,000                     December 30 (70)   January 0
class CompanyHaryanaMasterTest : public CompanyLawTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2025;
        test::CompanyMonthsTest::SetUp();
    }
};

TEST_P(CompanyHaryanaMasterTest, ALocationInHaryanaTakesTheMastersFundAndIsChargedByTheLaw)
{
    const int gurugram = saveLocationOf(QStringLiteral("Gurugram"), QStringLiteral("Gurugram"), QStringLiteral("HARYANA"),
                                        QStringLiteral("Non-Metro"));
    ASSERT_NE(gurugram, 0);
    // The Welfare Fund page of the saved location: the master's fund of the year.
    const auto held = Load_Location(db(), gurugram);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->wfType, QStringLiteral("MONTHLY"));
    EXPECT_EQ(held->wfAmount1.toDouble(), 34);
    EXPECT_EQ(held->wfEmplAmount1.toDouble(), 68);

    // An older company's master, filled by its upgrade in January 2026.
    db().exec(QStringLiteral("DELETE FROM STATE_LWF WHERE STATE_ID = ?"), {stateId("HARYANA")});
    schema::Seed_Percent_Welfare_Funds(db(), QDate(2026, 1, 1));
    const int faridabad = saveLocationOf(QStringLiteral("Faridabad"), QStringLiteral("Faridabad"), QStringLiteral("HARYANA"),
                                         QStringLiteral("Non-Metro"));
    ASSERT_NE(faridabad, 0);
    EXPECT_EQ(Load_Location(db(), faridabad)->wfAmount1.toDouble(), 35);
    EXPECT_EQ(Load_Location(db(), faridabad)->wfEmplAmount1.toDouble(), 70);
    const int vizag = saveLocationOf(QStringLiteral("Visakhapatnam"), QStringLiteral("Visakhapatnam"), QStringLiteral("ANDHRA PRADESH"),
                                     QStringLiteral("Non-Metro"));
    ASSERT_NE(vizag, 0);

    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const QDate old(2020, 1, 1);
    addEmployee(QStringLiteral("G1"), 8000, 4000, gurugram, old);
    addEmployee(QStringLiteral("G2"), 20000, 10000, gurugram, old);
    addEmployee(QStringLiteral("F2"), 20000, 10000, faridabad, old);
    addEmployee(QStringLiteral("V1"), 20000, 10000, vizag, old);

    const QDate december(2025, 12, 1), january(2026, 1, 1);
    std::map<int, QStringList> attention = runWithWelfareHead({december, january});
    const auto employer = [&](const char* code, const QDate& month) { return employerShare(code, fund, month); };
    const struct {
        const char* code;
        double december, employerDecember, january, employerJanuary;
    } shares[] = {{"G1", 24, 48, 24, 48}, {"G2", 34, 68, 35, 70}, {"F2", 34, 68, 35, 70}, {"V1", 30, 70, 0, 0}};
    for (const auto& s : shares) {
        EXPECT_DOUBLE_EQ(paid(QLatin1String(s.code), december, fund), s.december) << s.code << " December";
        EXPECT_DOUBLE_EQ(employer(s.code, december), s.employerDecember) << s.code << " December, employer";
        EXPECT_DOUBLE_EQ(paid(QLatin1String(s.code), january, fund), s.january) << s.code << " January";
        EXPECT_DOUBLE_EQ(employer(s.code, january), s.employerJanuary) << s.code << " January, employer";
    }
    for (int m : {12, 1})
        EXPECT_EQ(mentions(attention[m], QStringLiteral("welfare fund")), 0) << m << ": " << attention[m].join(QLatin1Char('\n')).toStdString();
}

ZORV_INSTANTIATE_BACKENDS(CompanyHaryanaMasterTest);

// Gujarat's fund rose from 3 and 6 to 6 and 12 with the December 2016 half-year. Ahmedabad Works
// still holds the fund of 2004 it copied before: June 2016 is charged 3 and 6 and nothing is said
// through November; December 2016 is charged 6 and 12, without a word either.
class CompanyGujaratWelfareTest : public CompanyLawTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2016;
        test::CompanyMonthsTest::SetUp();
    }
};

TEST_P(CompanyGujaratWelfareTest, AFundCopiedBeforeTheRiseIsChargedAtTheNewFundAndNamed)
{
    const int works = addLocation(QStringLiteral("Ahmedabad Works"), false);
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'HALF YEARLY', WF_MONTH1 = 'June', WF_MONTH2 = 'December', "
                             "WF_AMOUNT1 = 3, WF_AMOUNT2 = 3, WF_EMPL_AMOUNT1 = 6, WF_EMPL_AMOUNT2 = 6 WHERE ID = ?"),
              {stateId("GUJARAT"), works});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    addEmployee(QStringLiteral("A1"), 9000, 1000, works, QDate(2015, 1, 1));
    std::map<int, QStringList> attention;
    for (int m = 6; m <= 12; ++m) {
        PayrollContext ctx = storedSettingsContext(QDate(2016, m, 1));
        ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        attention[m] = shownBy(ctx);
    }
    const auto employer = [&](const QDate& month) {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATTS.EMPLOYER_AMOUNT), 0) FROM ATTS WHERE ATTS.EDPS_ID = ? AND ATTS.MONTH = ?"),
                      {fund, month});
    };
    EXPECT_DOUBLE_EQ(paid(QStringLiteral("A1"), QDate(2016, 6, 1), fund), 3);
    EXPECT_DOUBLE_EQ(employer(QDate(2016, 6, 1)), 6);
    EXPECT_DOUBLE_EQ(paid(QStringLiteral("A1"), QDate(2016, 12, 1), fund), 6);
    EXPECT_DOUBLE_EQ(employer(QDate(2016, 12, 1)), 12);
    for (int m = 6; m <= 11; ++m)
        EXPECT_EQ(mentions(attention[m], QStringLiteral("welfare fund")), 0) << m << ": " << attention[m].join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mentions(attention[12], QStringLiteral("welfare fund")), 0) << attention[12].join(QLatin1Char('\n')).toStdString();
}

ZORV_INSTANTIATE_BACKENDS(CompanyGujaratWelfareTest);

// Haryana's limit rose from 25 to 31 on 1 January 2023. Gurgaon Works holds the 25 of 2019: in
// December 2022 that is the law's limit and nothing is said; in January 2023 the law's 31 is
// deducted (0.2 per cent of 25,000 is 50, capped), and nothing is said.
class CompanyHaryana2023Test : public CompanyLawTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2022;
        test::CompanyMonthsTest::SetUp();
    }
};

TEST_P(CompanyHaryana2023Test, TheLimitOf25YieldsToThe31Of2023)
{
    const int gurgaon = addLocation(QStringLiteral("Gurgaon Works"), false);
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = 25, WF_EMPL_AMOUNT1 = 50 WHERE ID = ?"),
              {stateId("HARYANA"), gurgaon});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    addEmployee(QStringLiteral("G1"), 20000, 5000, gurgaon, QDate(2020, 1, 1));
    std::map<int, QStringList> attention;
    for (const QDate& month : {QDate(2022, 12, 1), QDate(2023, 1, 1)}) {
        PayrollContext ctx = storedSettingsContext(month);
        ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        attention[month.month()] = shownBy(ctx);
    }
    EXPECT_DOUBLE_EQ(paid(QStringLiteral("G1"), QDate(2022, 12, 1), fund), 25);
    EXPECT_DOUBLE_EQ(paid(QStringLiteral("G1"), QDate(2023, 1, 1), fund), 31);
    EXPECT_EQ(mentions(attention[12], QStringLiteral("welfare fund")), 0) << attention[12].join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mentions(attention[1], QStringLiteral("welfare fund")), 0) << attention[1].join(QLatin1Char('\n')).toStdString();
}

ZORV_INSTANTIATE_BACKENDS(CompanyHaryana2023Test);

} // namespace
