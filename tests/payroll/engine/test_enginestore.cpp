#include "foundation/context/settingnumbers.h"
#include "payroll/engine/enginestore.h"
#include "payroll/engine/pfesirecord.h"
#include "payroll/heads/formulatext.h"
#include "platform/paths/paths.h"
#include "schema/tables.h"
#include "tests/support/statutoryoverride.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::engine;

namespace {

class EngineStoreTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Only the tables the engine, the formula heads and the record read.
        for (const char* table : {"EMP", "EDPS", "ATT", "ATTS", "EMPS", "GRADE", "LOCATION", "HOLLYDAY", "PTAX", "PRV_LWP", "INCR",
                                  "INCRDET", "INVESTH", "SAVING", "PF_ESI", "ALLMST", "UDF_MST", "EMP_UDF", "LEAVEMST", "LEAVETRAN", "STATE"}) {
            const schema::TableDef* def = schema::findTable(QLatin1String(table));
            ASSERT_TRUE(def) << table;
            db().exec(schema::createTableSql(*def, db().backend()));
        }
        ctx = monthContext(QDate(2024, 6, 1));
        location = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Main')"), {}));
    }

    PayrollContext monthContext(const QDate& month)
    {
        PayrollContext c;
        c.db = db();
        c.companyCode = company().code();
        const int fy = month.month() <= 3 ? month.year() - 1 : month.year();
        c.fyStart = QDate(fy, 4, 1);
        c.fyEnd = QDate(fy + 1, 3, 31);
        c.fyId = fy * 10000 + fy + 1;
        c.monthStart = month;
        c.monthEnd = month.addMonths(1).addDays(-1);
        c.cycles = salaryCycleTable(fy, {});
        c.cyclesPrev = salaryCycleTable(fy - 1, {});
        c.monthDays = cycleDays(c.cycles, month);
        c.pfPercent = 12;
        c.esiPercent = 0.75;
        c.gsliPercent = 0.5;
        c.settings.setText(Setting::ESIPercent, QStringLiteral("0.75"));
        c.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
        return c;
    }

    int head(const QString& name, const QString& ed, bool workDay, bool pf = false, bool esi = false, bool ptax = false,
             bool roundOff = true, const QString& formula = {})
    {
        return int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, WORK_DAY, ROUND_OFF, PF, ESI, PTAX, PAYSLIP, FORMULA1) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                               {name, ed, ed, workDay ? 1 : 0, roundOff ? 1 : 0, pf ? 1 : 0, esi ? 1 : 0, ptax ? 1 : 0, formula.isNull() ? QStringLiteral("") : formula}));
    }
    int employee(const QString& name, const QDate& dob = {})
    {
        return int(db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, DOJ, DOB, LOCATION, GENDER) VALUES (?, ?, ?, ?, ?, 'M')"),
                               {name, name, QDate(2015, 1, 1), db::dateParam(dob), location}, QStringLiteral("EMP_ID")));
    }
    qint64 month(int emp, const QDate& m, double lop = 0, double arrear = 0)
    {
        return db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP, AREAR, TOT_EARNING, WORK_DAYS) VALUES (?, ?, ?, ?, 123, 30)"),
                           {emp, m, lop, arrear});
    }
    qint64 line(int emp, const QDate& m, int edps, double base, double pamount = 0)
    {
        return db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, BASE_AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1, ?, ?)"),
                           {emp, m, edps, base, pamount});
    }
    void structure(int emp, int edps, double amount = 0)
    {
        db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {emp, edps, amount});
    }
    double value(const QString& sql, const db::Params& p) const { return db().scalar(sql, p).toDouble(); }
    double pamount(qint64 lineId) const { return value(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE ID = ?"), {lineId}); }

    // Basic, HRA and the statutory heads.
    void standardHeads()
    {
        basic = head(QStringLiteral("Basic"), QStringLiteral("E"), true, true, true, true);
        hra = head(QStringLiteral("HRA"), QStringLiteral("E"), true, false, false, true);
        pf = head(QStringLiteral("PF"), QStringLiteral("D"), false);
        esic = head(QStringLiteral("ESIC"), QStringLiteral("D"), false);
        ptax = head(QStringLiteral("Professional Tax"), QStringLiteral("D"), false);
        db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 7501, 10000, 175)"), {location});
        db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 10001, 99999999, 200)"), {location});
    }
    struct Lines {
        qint64 basic, hra, pf, esic, ptax;
    };
    Lines standardMonth(int emp, const QDate& m, double basicAmount, double hraAmount, double lop)
    {
        month(emp, m, lop);
        Lines l{line(emp, m, basic, basicAmount), line(emp, m, hra, hraAmount), line(emp, m, pf, 0), line(emp, m, esic, 0),
                line(emp, m, ptax, 0)};
        structure(emp, pf);
        structure(emp, esic);
        return l;
    }

    PayrollContext ctx;
    int basic = 0, hra = 0, pf = 0, esic = 0, ptax = 0;
    int location = 0;
};

TEST_P(EngineStoreTest, ComputesWritesAndReportsEachEmployee)
{
    standardHeads();
    const QDate june(2024, 6, 1);
    const int asha = employee(QStringLiteral("Asha"));
    const Lines a = standardMonth(asha, june, 20000, 8000, 3);
    const int ravi = employee(QStringLiteral("Ravi"));
    const Lines r = standardMonth(ravi, june, 20000, 8000, 31); // more loss of pay than days
    const int low = employee(QStringLiteral("Low Pay"));
    standardMonth(low, june, 5000, 0, 0); // below every slab

    std::vector<std::pair<int, int>> progress;   // done, the employee just done
    for (int run = 0; run < 2; ++run) {
        const RunReport report = processEmployees(ctx, {{asha}, {ravi}, {low}, {asha}},
                                                  [&](int done, int, int id) { progress.emplace_back(done, id); });
        EXPECT_EQ(report.computed, 2);
        EXPECT_EQ(report.refused, 1);
        ASSERT_EQ(report.results.size(), 3u);
        EXPECT_TRUE(report.results[1].reason.contains(QStringLiteral("more than the days payable")));
        ASSERT_EQ(report.ptSlabsMissing.size(), 1) << report.ptSlabsMissing.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(report.ptSlabsMissing[0].contains(QStringLiteral("Low Pay")));

        // 27 of 30 days: Basic 18,000 and HRA 7,200. PF on the 15,000 ceiling; ESI 0.75% of
        // 18,000 = 135; professional tax on 25,200 = 200.
        EXPECT_DOUBLE_EQ(pamount(a.basic), 18000);
        EXPECT_DOUBLE_EQ(pamount(a.hra), 7200);
        EXPECT_DOUBLE_EQ(pamount(a.pf), 1800);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ON_AMT FROM ATTS WHERE ID = ?"), {a.pf}), 15000);
        EXPECT_DOUBLE_EQ(pamount(a.esic), 135);
        // The employer's ESI is 3.25% of the 18,000 paid, not of the full month's 20,000 (650).
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ESI_BASE_EMPLR FROM ATTS WHERE ID = ?"), {a.esic}), 585);
        EXPECT_DOUBLE_EQ(pamount(a.ptax), 200);
        const auto att = db().row(QStringLiteral("SELECT WORK_DAYS, PRINT_DAYS, TOT_EARNING, TOT_DEDUCTION, NET_EARNING FROM ATT WHERE EMP_ID = ?"), {asha});
        ASSERT_TRUE(att);
        EXPECT_DOUBLE_EQ(att->value(0).toDouble(), 30);
        EXPECT_DOUBLE_EQ(att->value(1).toDouble(), 27);
        EXPECT_DOUBLE_EQ(att->value(2).toDouble(), 25200);
        EXPECT_DOUBLE_EQ(att->value(3).toDouble(), 2135);
        EXPECT_DOUBLE_EQ(att->value(4).toDouble(), 23065);

        // The refused employee's month is as it was.
        EXPECT_DOUBLE_EQ(pamount(r.basic), 0);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE EMP_ID = ?"), {ravi}), 123);
    }
    // The refused employee is told like the others.
    const std::vector<std::pair<int, int>> once{{1, asha}, {2, ravi}, {3, low}};
    std::vector<std::pair<int, int>> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(progress, twice);
    // The PF and ESI record holds the engine's figure of the employer's ESI.
    updatePfEsi(ctx, {.month = june, .employeeId = asha});
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT EESI_AMT FROM PF_ESI WHERE ATT_ID = (SELECT ID FROM ATT WHERE EMP_ID = ?)"), {asha}),
                     value(QStringLiteral("SELECT ESI_BASE_EMPLR FROM ATTS WHERE ID = ?"), {a.esic}));
}

// The ESI coverage rule in the month's run: above the 21,000 ceiling at the start of the period
// no ESI and a removal mark from that month; covered at the start, covered to the period's end
// whatever the wages then; at the next period's start decided again.
TEST_P(EngineStoreTest, RunAppliesTheEsiCoverageAtTheStartOfEachContributionPeriod)
{
    standardHeads();
    const int asha = employee(QStringLiteral("Asha"));
    const int ravi = employee(QStringLiteral("Ravi"));
    structure(asha, esic);
    structure(ravi, esic);
    auto monthOf = [&](int emp, const QDate& m, double basicAmount) {
        month(emp, m);
        line(emp, m, basic, basicAmount);
        return line(emp, m, esic, 0);
    };
    auto mark = [&](int emp) {
        const auto r = db().row(QStringLiteral("SELECT ESIYN, ESI_END_DATE FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, esic});
        return r ? std::make_pair(r->value(0).toInt(), db::toDate(r->value(1))) : std::make_pair(-1, QDate());
    };
    const QDate april(2024, 4, 1), may(2024, 5, 1), october(2024, 10, 1);

    const qint64 ashaApril = monthOf(asha, april, 22000);
    const qint64 raviApril = monthOf(ravi, april, 18000);
    RunReport report = processEmployees(monthContext(april), {{asha}, {ravi}});
    ASSERT_EQ(report.computed, 2);
    EXPECT_DOUBLE_EQ(pamount(ashaApril), 0);
    EXPECT_EQ(mark(asha), std::make_pair(1, april));
    EXPECT_DOUBLE_EQ(pamount(raviApril), 135);   // 0.75% of 18,000
    EXPECT_EQ(mark(ravi), std::make_pair(0, QDate()));

    // May: Ravi's wages rise above the ceiling; covered in April, he stays covered.
    const qint64 ashaMay = monthOf(asha, may, 22000);
    const qint64 raviMay = monthOf(ravi, may, 25000);
    report = processEmployees(monthContext(may), {{asha}, {ravi}});
    ASSERT_EQ(report.computed, 2);
    EXPECT_DOUBLE_EQ(pamount(ashaMay), 0);
    EXPECT_EQ(mark(asha), std::make_pair(1, april));
    EXPECT_DOUBLE_EQ(pamount(raviMay), 188);     // 0.75% of 25,000 = 187.50, up to the rupee
    EXPECT_EQ(mark(ravi), std::make_pair(0, QDate()));
    // Meena joins in May above the ceiling: May is her first month of the period, not an earlier
    // one, so she is decided on May's wages.
    const int meena = employee(QStringLiteral("Meena"));
    structure(meena, esic);
    const qint64 meenaMay = monthOf(meena, may, 22000);
    report = processEmployees(monthContext(may), {{meena}});
    ASSERT_EQ(report.computed, 1);
    EXPECT_DOUBLE_EQ(pamount(meenaMay), 0);
    EXPECT_EQ(mark(meena), std::make_pair(1, may));

    // October opens a new period: Asha's wages are within the ceiling, Ravi's are not.
    const qint64 ashaOctober = monthOf(asha, october, 20000);
    const qint64 raviOctober = monthOf(ravi, october, 25000);
    report = processEmployees(monthContext(october), {{asha}, {ravi}});
    ASSERT_EQ(report.computed, 2);
    EXPECT_DOUBLE_EQ(pamount(ashaOctober), 150);
    EXPECT_EQ(mark(asha), std::make_pair(0, QDate()));
    EXPECT_DOUBLE_EQ(pamount(raviOctober), 0);
    EXPECT_EQ(mark(ravi), std::make_pair(1, october));
}

// A head the Code on Social Security excludes from wages (CODE_EXCLUSIONYN) is read with the
// heads; the run names the employee whose PF wages the Code raised.
TEST_P(EngineStoreTest, CodeExclusionsAboveHalfRaisePfWagesAndAreNamed)
{
    standardHeads();
    db().exec(QStringLiteral("UPDATE EDPS SET CODE_EXCLUSIONYN = 1 WHERE ID = ?"), {hra});
    const QDate december(2025, 12, 1);
    ctx = monthContext(december);
    const int asha = employee(QStringLiteral("Asha"));
    const Lines a = standardMonth(asha, december, 10000, 15000, 0);
    const RunReport report = processEmployees(ctx, {{asha}});
    ASSERT_EQ(report.computed, 1) << report.results[0].reason.toStdString();
    // 25,000 paid, 15,000 of it HRA: 2,500 above half joins the PF wages.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ON_AMT FROM ATTS WHERE ID = ?"), {a.pf}), 12500);
    EXPECT_DOUBLE_EQ(pamount(a.pf), 1500);
    ASSERT_EQ(report.notes.filter(QStringLiteral("Code on Social Security")).size(), 1) << report.notes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(report.notes.filter(QStringLiteral("Code on Social Security"))[0].contains(QStringLiteral("Asha")));
}

// Each employee's master, grade and location columns reach the inputs in their own places.
TEST_P(EngineStoreTest, EmployeeColumnsAreReadIntoTheirFields)
{
    struct Case {
        const char* name;
        QList<int> offDays; // Qt day numbers, Monday 1
        double febExtra, marchExtraOn;
    } cases[] = {{"Weekend off", {6, 7}, 1, 2}, {"Monday off", {1}, 0, 0}, {"Sunday and Wednesday", {3, 7}, 2.5, 1}};
    const char* columns[] = {"MONYN", "TUEYN", "WEDYN", "THIYN", "FRIYN", "SATYN", "SUNYN"};
    std::vector<EmployeeRequest> requests;
    for (const Case& c : cases) {
        QStringList names;
        db::Params values{QLatin1String(c.name)};
        for (int d = 1; d <= 7; ++d) {
            names << QLatin1String(columns[d - 1]);
            values << (c.offDays.contains(d) ? 1 : 0);
        }
        const int grade = int(db().insert(QStringLiteral("INSERT INTO GRADE (GRADE, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(names.join(u", ")), values));
        const int place = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, FEB_EXTRA, MARCH_EXTRA_ON) VALUES (?, ?, ?)"),
                                          {QLatin1String(c.name), c.febExtra, c.marchExtraOn}));
        const int emp = employee(QLatin1String(c.name));
        db().exec(QStringLiteral("UPDATE EMP SET GRADE = ?, LOCATION = ?, FIX_PF = 1, GENDER = ' f ' WHERE EMP_ID = ?"), {grade, place, emp});
        requests.push_back({emp, {}, {}});
    }
    QStringList notes;
    EngineRun run(ctx, &notes);
    const std::vector<EmployeeInputs> in = run.read(requests);
    ASSERT_EQ(in.size(), std::size(cases));
    for (size_t i = 0; i < in.size(); ++i) {
        const Employee& e = in[i].employee;
        EXPECT_TRUE(in[i].employeeFound);
        EXPECT_EQ(e.name, QLatin1String(cases[i].name));
        EXPECT_EQ(e.gender, QStringLiteral("F"));
        EXPECT_TRUE(e.fixPf);
        for (int d = 1; d <= 7; ++d)
            EXPECT_EQ(e.gradeOff[size_t(d)], cases[i].offDays.contains(d)) << cases[i].name << " day " << d;
        EXPECT_DOUBLE_EQ(e.febExtra, cases[i].febExtra) << cases[i].name;
        EXPECT_DOUBLE_EQ(e.marchExtraOn, cases[i].marchExtraOn) << cases[i].name;
    }
}

TEST_P(EngineStoreTest, FormulaHeadsAreEvaluatedAndAnErrorReachesTheCaller)
{
    standardHeads();
    const QDate june(2024, 6, 1);
    // Ten per cent of the Basic paid this month, and a formula that divides by zero.
    const int bonus = head(QStringLiteral("Bonus"), QStringLiteral("E"), false, false, false, false, true,
                           heads::joinFormula({QStringLiteral("[Basic_AAMOUNT]"), QStringLiteral("*"), QStringLiteral("10"),
                                               QStringLiteral("/"), QStringLiteral("100")}));
    const int bad = head(QStringLiteral("Bad"), QStringLiteral("E"), false, false, false, false, true,
                         heads::joinFormula({QStringLiteral("1"), QStringLiteral("/"), QStringLiteral("0")}));
    const int asha = employee(QStringLiteral("Asha"));
    month(asha, june, 3);
    const qint64 bonusLine = line(asha, june, bonus, 0); // before the Basic it reads
    const qint64 basicLine = line(asha, june, basic, 20000);
    const int ravi = employee(QStringLiteral("Ravi"));
    month(ravi, june, 0);
    const qint64 raviBasic = line(ravi, june, basic, 20000);
    line(ravi, june, bad, 0);

    const RunReport report = processEmployees(ctx, {{asha}, {ravi}});
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_EQ(report.results[0].outcome, Outcome::Computed) << report.results[0].reason.toStdString();
    EXPECT_EQ(report.results[0].passes, 2);
    EXPECT_DOUBLE_EQ(pamount(basicLine), 18000);
    EXPECT_DOUBLE_EQ(pamount(bonusLine), 1800);
    EXPECT_EQ(report.results[1].outcome, Outcome::Refused);
    EXPECT_TRUE(report.results[1].reason.contains(QStringLiteral("Bad"))) << report.results[1].reason.toStdString();
    EXPECT_DOUBLE_EQ(pamount(raviBasic), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE EMP_ID = ?"), {ravi}), 123);
}

// HRA as 40% of the full-month Basic times a days figure over the month's days, in July 2024
// (31 days) with Basic 18,000: the days in service give 7,200 whatever the loss of pay; the days
// paid take it off in the formula. A formula on the month's days gives the month's amount, so
// "Based on Days Worked" does not cut it again.
TEST_P(EngineStoreTest, AFormulaOnTheMonthsDaysIsNotCutAgainByTheDaysWorked)
{
    const QDate july(2024, 7, 1);
    ctx = monthContext(july);
    basic = head(QStringLiteral("Basic"), QStringLiteral("E"), true);
    struct Case {
        const char* what;
        bool workDay;
        const char* days;
        double lop;
        double expected;
    };
    const Case cases[] = {
        // A formula on the month's days already gives the month's amount: the tick does not cut
        // it again; loss of pay is for the formula to read (PRINT_DAYS below).
        {"paid by days worked, on the days in service", true, "{WORK_DAYS}", 2, 7200},
        {"paid by days worked, on the days paid", true, "{PRINT_DAYS}", 2, 6735},        // 7,200 x 29 / 31 = 6,735.48
        {"paid by days worked, no loss of pay", true, "{WORK_DAYS}", 0, 7200},
        {"not paid by days worked, on the days paid", false, "{PRINT_DAYS}", 2, 6735},   // 7,200 x 29 / 31
        {"not paid by days worked, on the days in service", false, "{WORK_DAYS}", 2, 7200},
    };
    std::vector<EmployeeRequest> requests;
    std::vector<qint64> hraLines;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int h = head(QStringLiteral("HRA%1").arg(i), QStringLiteral("E"), c.workDay, false, false, false, true,
                           heads::joinFormula({QStringLiteral("[Basic_BAMOUNT]"), QStringLiteral("*"), QStringLiteral("40"),
                                               QStringLiteral("/"), QStringLiteral("100"), QStringLiteral("*"),
                                               QLatin1String(c.days), QStringLiteral("/"), QStringLiteral("@MONTH_DAYS")}));
        const int emp = employee(QStringLiteral("E%1").arg(i));
        month(emp, july, c.lop);
        line(emp, july, basic, 18000);
        hraLines.push_back(line(emp, july, h, 0));
        requests.push_back({emp});
    }
    const RunReport report = processEmployees(ctx, requests);
    ASSERT_EQ(report.results.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(report.results[i].outcome, Outcome::Computed) << cases[i].what << ": " << report.results[i].reason.toStdString();
        EXPECT_DOUBLE_EQ(pamount(hraLines[i]), cases[i].expected) << cases[i].what;
    }
}

TEST_P(EngineStoreTest, ArrearsAreRecordedOnTheEarlierMonthsAndClearedAgain)
{
    ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("Y"));
    basic = head(QStringLiteral("Basic"), QStringLiteral("E"), true, true);
    const int asha = employee(QStringLiteral("Asha"));
    const qint64 april = line(asha, {2024, 4, 1}, basic, 10000, 10000);
    const qint64 may = line(asha, {2024, 5, 1}, basic, 10000, 10000);
    month(asha, {2024, 4, 1});
    month(asha, {2024, 5, 1});
    month(asha, {2024, 6, 1}, 0, 45);
    const qint64 june = line(asha, {2024, 6, 1}, basic, 12000);
    const qint64 incr = db().insert(QStringLiteral("INSERT INTO INCR (EMP_ID, EFFECT_DATE, DOC_DATE, AREAR_MONTH) VALUES (?, ?, ?, ?)"),
                                    {asha, QDate(2024, 4, 17), QDate(2024, 6, 1), QDate(2024, 6, 1)}, QStringLiteral("INCR_ID"));
    db().exec(QStringLiteral("INSERT INTO INCRDET (INCR_ID, EDPS_ID, OLD_AMOUNT, AMOUNT) VALUES (?, ?, 10000, 12000)"), {incr, basic});

    auto next = [&](qint64 id) {
        const auto r = db().row(QStringLiteral("SELECT PAMOUNT_NEXT6, PAMOUNT_NEXT FROM ATTS WHERE ID = ?"), {id});
        return std::pair{r->value(0).toDouble(), r->value(1).toDouble()};
    };
    db().exec(QStringLiteral("UPDATE ATTS SET PAMOUNT_NEXT5 = 50, PAMOUNT_NEXT = 50 WHERE ID = ?"), {april});
    RunReport report = processEmployees(ctx, {{asha}});
    ASSERT_EQ(report.computed, 1) << report.results[0].reason.toStdString();
    EXPECT_EQ(next(april), (std::pair{933.0, 983.0}));
    EXPECT_EQ(next(may), (std::pair{2000.0, 2000.0}));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAMOUNT_PRV FROM ATTS WHERE ID = ?"), {june}), 2933);
    EXPECT_DOUBLE_EQ(pamount(june), 14933);

    // Without arrear days the month's column is cleared everywhere and the totals follow.
    report = processEmployees(ctx, {{asha, std::nullopt, 0.0}});
    ASSERT_EQ(report.computed, 1);
    EXPECT_EQ(next(april), (std::pair{0.0, 50.0}));
    EXPECT_EQ(next(may), (std::pair{0.0, 0.0}));
    EXPECT_DOUBLE_EQ(pamount(june), 12000);

    // The increment's effective date bounds the days: 17 April to 31 May is 45 days (14 of April
    // and 31 of May), so a 46th is refused though she joined in 2015.
    report = processEmployees(ctx, {{asha, std::nullopt, 46.0}});
    ASSERT_EQ(report.refused, 1);
    EXPECT_EQ(report.results[0].reason, QStringLiteral("the arrear days (46) are more than the 45 days that can be owed before June 2024: "
                                                       "the increment takes effect on 17/04/2024"));
}

// An increment effective 1 June 2026 paid with August, arrears not automatic: Basic 9,000 to
// 14,000 and Special 5,000 to 8,000 (PF heads), HRA 3,600 to 5,600. June and July are whole
// months: 20,000 of arrears (not 19,677), each month's part kept on its line; June's and July's
// PF wages of 14,000 leave 1,000 each under the 15,000 ceiling: PF on the arrear 240 (not 1,889),
// net 27,600 + 20,000 - 1,800 - 240 = 45,560; the PF record traces the same 2,000.
TEST_P(EngineStoreTest, DifferenceArrearKeptOnEachMonthWithPfUnderItsCeiling)
{
    ctx = monthContext(QDate(2026, 8, 1));
    basic = head(QStringLiteral("Basic"), QStringLiteral("E"), true, true);
    hra = head(QStringLiteral("HRA"), QStringLiteral("E"), true);
    const int special = head(QStringLiteral("Special"), QStringLiteral("E"), true, true);
    pf = head(QStringLiteral("PF"), QStringLiteral("D"), false);
    const int asha = employee(QStringLiteral("Asha"));
    structure(asha, pf);
    const struct {
        int head;
        double before, after;
    } heads[] = {{basic, 9000, 14000}, {hra, 3600, 5600}, {special, 5000, 8000}};
    QHash<int, qint64> juneLine, julyLine, augustLine;
    for (const QDate m : {QDate(2026, 6, 1), QDate(2026, 7, 1)}) {
        month(asha, m);
        for (const auto& h : heads)
            (m.month() == 6 ? juneLine : julyLine).insert(h.head, line(asha, m, h.head, h.before, h.before));
    }
    const qint64 att = month(asha, {2026, 8, 1}, 0, 61);
    for (const auto& h : heads) {
        augustLine.insert(h.head, line(asha, {2026, 8, 1}, h.head, h.after));
        db().exec(QStringLiteral("UPDATE ATTS SET AMOUNT_PRV = ? WHERE ID = ?"), {h.before, augustLine[h.head]});
    }
    const qint64 pfLine = line(asha, {2026, 8, 1}, pf, 0);

    const RunReport report = processEmployees(ctx, {{asha}});
    ASSERT_EQ(report.computed, 1) << report.results[0].reason.toStdString();
    const auto prv = [&](qint64 id) { return value(QStringLiteral("SELECT PAMOUNT_PRV FROM ATTS WHERE ID = ?"), {id}); };
    const auto next = [&](qint64 id) {
        const auto r = db().row(QStringLiteral("SELECT PAMOUNT_NEXT8, PAMOUNT_NEXT FROM ATTS WHERE ID = ?"), {id});
        return std::pair{r->value(0).toDouble(), r->value(1).toDouble()};
    };
    EXPECT_DOUBLE_EQ(prv(augustLine[basic]), 10000);
    EXPECT_DOUBLE_EQ(prv(augustLine[hra]), 4000);
    EXPECT_DOUBLE_EQ(prv(augustLine[special]), 6000);
    EXPECT_EQ(next(juneLine[basic]), (std::pair{5000.0, 5000.0}));
    EXPECT_EQ(next(julyLine[special]), (std::pair{3000.0, 3000.0}));
    EXPECT_EQ(next(julyLine[hra]), (std::pair{2000.0, 2000.0}));
    EXPECT_DOUBLE_EQ(prv(pfLine), 240);
    EXPECT_DOUBLE_EQ(pamount(pfLine), 2040);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ON_AMT_PRV FROM ATTS WHERE ID = ?"), {pfLine}), 2000);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT NET_EARNING FROM ATT WHERE ID = ?"), {att}), 45560);

    updatePfEsi(ctx, {.month = QDate(2026, 8, 1), .employeeId = asha});
    const auto rec = db().row(QStringLiteral("SELECT PF_BASIC_EMPLOYER_PRV, PENSION_BASIC_EMPLOYER_PRV, FPF_AMT_PRV, EPF_AMT_PRV "
                                             "FROM PF_ESI WHERE ATT_ID = ?"),
                              {att});
    ASSERT_TRUE(rec);
    EXPECT_DOUBLE_EQ(rec->value(0).toDouble(), 2000);
    EXPECT_DOUBLE_EQ(rec->value(1).toDouble(), 2000);
    EXPECT_DOUBLE_EQ(rec->value(2).toDouble(), 167);   // 8.33% of 2,000
    EXPECT_DOUBLE_EQ(rec->value(3).toDouble(), 73);    // 240 - 167
}

// The same road for pay already above the ceiling: Basic 80,000 to 88,000 and Special 40,000 to
// 44,000 from 1 June, paid with August. June's and July's PF wages of 1,20,000 leave no room
// under 15,000: the arrears of 24,000 carry no PF (not 12% of 24,000 = 2,880).
TEST_P(EngineStoreTest, DifferenceArrearOfMonthsAboveTheCeilingCarriesNoPf)
{
    ctx = monthContext(QDate(2026, 8, 1));
    basic = head(QStringLiteral("Basic"), QStringLiteral("E"), true, true);
    const int special = head(QStringLiteral("Special"), QStringLiteral("E"), true, true);
    pf = head(QStringLiteral("PF"), QStringLiteral("D"), false);
    const int ravi = employee(QStringLiteral("Ravi"));
    structure(ravi, pf);
    const struct {
        int head;
        double before, after;
    } heads[] = {{basic, 80000, 88000}, {special, 40000, 44000}};
    for (const QDate m : {QDate(2026, 6, 1), QDate(2026, 7, 1)}) {
        month(ravi, m);
        for (const auto& h : heads)
            line(ravi, m, h.head, h.before, h.before);
    }
    month(ravi, {2026, 8, 1}, 0, 61);
    QHash<int, qint64> augustLine;
    for (const auto& h : heads) {
        augustLine.insert(h.head, line(ravi, {2026, 8, 1}, h.head, h.after));
        db().exec(QStringLiteral("UPDATE ATTS SET AMOUNT_PRV = ? WHERE ID = ?"), {h.before, augustLine[h.head]});
    }
    const qint64 pfLine = line(ravi, {2026, 8, 1}, pf, 0);

    const RunReport report = processEmployees(ctx, {{ravi}});
    ASSERT_EQ(report.computed, 1) << report.results[0].reason.toStdString();
    const auto prv = [&](qint64 id) { return value(QStringLiteral("SELECT PAMOUNT_PRV FROM ATTS WHERE ID = ?"), {id}); };
    EXPECT_DOUBLE_EQ(prv(augustLine[basic]), 16000);
    EXPECT_DOUBLE_EQ(prv(augustLine[special]), 8000);
    EXPECT_DOUBLE_EQ(prv(pfLine), 0);
    EXPECT_DOUBLE_EQ(pamount(pfLine), 1800);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ON_AMT_PRV FROM ATTS WHERE ID = ?"), {pfLine}), 0);
}

TEST_P(EngineStoreTest, NewJoinersEarlierLineIsAdded)
{
    ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("Y"));
    basic = head(QStringLiteral("Basic"), QStringLiteral("E"), true, true);
    const int asha = int(db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, DOJ) VALUES ('N1', 'New', ?)"),
                                     {QDate(2024, 5, 22)}, QStringLiteral("EMP_ID")));
    month(asha, {2024, 6, 1}, 0, 10);
    const qint64 june = line(asha, {2024, 6, 1}, basic, 15000);
    const RunReport report = processEmployees(ctx, {{asha}});
    ASSERT_EQ(report.computed, 1) << report.results[0].reason.toStdString();
    const auto added = db().row(QStringLiteral("SELECT EDPS_ID, GROUP_NO, PAMOUNT_NEXT6, PAMOUNT_NEXT FROM ATTS WHERE EMP_ID = ? AND MONTH = ?"),
                                {asha, QDate(2024, 5, 1)});
    ASSERT_TRUE(added);
    EXPECT_EQ(added->value(0).toInt(), basic);
    EXPECT_EQ(added->value(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(added->value(2).toDouble(), 4839);
    EXPECT_DOUBLE_EQ(added->value(3).toDouble(), 4839);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAMOUNT_PRV FROM ATTS WHERE ID = ?"), {june}), 4839);
}

TEST_P(EngineStoreTest, EmployerNpsYearToDateIsSaved)
{
    ctx.headEmployerNPS = QStringLiteral("Employer NPS");
    basic = head(QStringLiteral("Basic"), QStringLiteral("E"), true);
    db().exec(QStringLiteral("UPDATE EDPS SET EDPS_NATURE = 'BASIC' WHERE ID = ?"), {basic});
    const int nps = head(QStringLiteral("Employer NPS"), QStringLiteral("E"), false);
    const qint64 invest = db().insert(QStringLiteral("INSERT INTO INVESTH (INVESTH, EDPS_ID) VALUES ('80 CCD (2)', ?)"), {nps});
    const int asha = employee(QStringLiteral("Asha"));
    for (int m : {4, 5}) {
        month(asha, {2024, m, 1});
        line(asha, {2024, m, 1}, nps, 0, 2500);
    }
    month(asha, {2024, 6, 1});
    line(asha, {2024, 6, 1}, basic, 25000);
    line(asha, {2024, 6, 1}, nps, 0);
    for (int run = 0; run < 2; ++run) {
        const RunReport report = processEmployees(ctx, {{asha}});
        ASSERT_EQ(report.computed, 1) << report.results[0].reason.toStdString();
        const auto rows = db().rows(QStringLiteral("SELECT AMOUNT, UPDATEYN, INVEST_ID, FY_ID FROM SAVING WHERE EMP_ID = ?"), {asha});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(rows[0].value(0).toDouble(), 7500);
        EXPECT_EQ(rows[0].value(1).toInt(), 1);
        EXPECT_EQ(rows[0].value(2).toLongLong(), invest);
        EXPECT_EQ(rows[0].value(3).toInt(), 20242025);
    }
}

// ---- the PF and ESI record ----

class PfEsiTest : public EngineStoreTest {
protected:
    // An employee-month with the PF and ESIC lines as the engine leaves them.
    qint64 pfMonth(int emp, const QDate& m, double pfBasic, double pfAmount, double esiBasic = 0, double esiAmount = 0)
    {
        const qint64 att = month(emp, m);
        db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, ON_AMT, PAMOUNT) VALUES (?, ?, ?, 1, ?, ?)"),
                  {emp, m, pf, pfBasic, pfAmount});
        db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, ON_AMT, PAMOUNT) VALUES (?, ?, ?, 1, ?, ?)"),
                  {emp, m, esic, esiBasic, esiAmount});
        return att;
    }
    std::optional<QSqlRecord> record(qint64 att) const
    {
        return db().row(QStringLiteral("SELECT PF_BASIC_EMPLOYER, FPF_AMT, EPF_AMT, PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER1, "
                                       "PENSION_BASIC_EMPLOYER_LEFT, EESI_AMT FROM PF_ESI WHERE ATT_ID = ?"),
                        {att});
    }
    void SetUp() override
    {
        EngineStoreTest::SetUp();
        if (IsSkipped())
            return;
        standardHeads();
    }
};

TEST_P(PfEsiTest, PensionCeilingEmployerShareAndChallans)
{
    const int asha = employee(QStringLiteral("Asha"));
    structure(asha, pf);
    const qint64 att = pfMonth(asha, {2024, 6, 1}, 20000, 2400, 18000, 135);
    for (const char* employerUncapped : {"", "Y"}) {
        ctx.settings.setText(Setting::EmployerPFContributionEmployeePFContributionYN, QLatin1String(employerUncapped));
        const PfEsiResult result = updatePfEsi(ctx, {QDate(2024, 6, 15)});
        EXPECT_EQ(result.rows, 1);
        const auto r = record(att);
        ASSERT_TRUE(r);
        const bool y = *employerUncapped == 'Y';
        // Pension 8.33% of 15,000 = 1,249.50, a half rupee up: 1,250.
        EXPECT_DOUBLE_EQ(r->value(0).toDouble(), y ? 20000 : 15000);
        EXPECT_DOUBLE_EQ(r->value(1).toDouble(), 1250);
        EXPECT_DOUBLE_EQ(r->value(2).toDouble(), y ? 1150 : 550);
        EXPECT_DOUBLE_EQ(r->value(3).toDouble(), 15000);
        EXPECT_EQ(r->value(5).toInt(), 0);
        EXPECT_DOUBLE_EQ(r->value(6).toDouble(), 585); // 3.25% of 18,000
        // PF: 2,400 + employer share + EDLI 0.5% of 15,000 (75) + administration 0.5% of 20,000
        // (100, raised to the 500 minimum); ESI: 135 + 585.
        EXPECT_DOUBLE_EQ(result.pfChallanAmount, 2400 + (y ? 2400 : 1800) + 75 + 500);
        EXPECT_DOUBLE_EQ(result.esiChallanAmount, 720);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PF_ESI")).toInt(), 1);
}

// A low-paid member run and his record rebuilt: Basic 4,400 for June (30 days), 4,400 / 26 =
// 169.23 a day, within 176. His ESI line deducts nothing and carries his 4,400 of wages and the
// employer's 3.25% (143), which the record keeps and the ESI challan takes alone.
TEST_P(PfEsiTest, ALowPaidMembersEmployerEsiFromTheRunToTheChallan)
{
    const int asha = employee(QStringLiteral("Asha"));
    const Lines l = standardMonth(asha, {2024, 6, 1}, 4400, 0, 0);
    EmployeeRequest request;
    request.employeeId = asha;
    const RunReport report = processEmployees(ctx, {request});
    ASSERT_EQ(report.computed, 1) << report.results[0].reason.toStdString();
    EXPECT_DOUBLE_EQ(pamount(l.esic), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ON_AMT FROM ATTS WHERE ID = ?"), {l.esic}), 4400);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ESI_BASE_EMPLR FROM ATTS WHERE ID = ?"), {l.esic}), 143);
    PfEsiSelection june;
    june.month = QDate(2024, 6, 1);
    const PfEsiResult result = updatePfEsi(ctx, june);
    const auto r = record(qint64(value(QStringLiteral("SELECT ID FROM ATT WHERE EMP_ID = ?"), {asha})));
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->value(6).toDouble(), 143);
    EXPECT_DOUBLE_EQ(result.esiChallanAmount, 143);
}

// Arrears paid in July for earlier months, each capped by that month's own PF wages.
TEST_P(PfEsiTest, ArrearPensionTracedToItsMonths)
{
    const int asha = employee(QStringLiteral("Asha"));
    structure(asha, pf);
    const QDate july(2024, 7, 1);
    const qint64 att = month(asha, july);
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, ON_AMT, ON_AMT_PRV, PAMOUNT, PAMOUNT_PRV) "
                             "VALUES (?, ?, ?, 1, 18000, 3000, 2160, 360)"),
              {asha, july, pf});
    struct {
        int month;
        double own, part;
    } earlier[] = {{4, 14000, 3000}, {5, 16000, 1000}, {6, 9000, 2000}};
    for (const auto& e : earlier)
        db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, PAMOUNT, PAMOUNT_NEXT7) VALUES (?, ?, ?, 1, ?, ?)"),
                  {asha, QDate(2024, e.month, 1), basic, e.own, e.part});
    updatePfEsi(monthContext(july), {july});
    const auto r = db().row(QStringLiteral("SELECT PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER_PRV, PF_BASIC_EMPLOYER_PRV, FPF_AMT, "
                                           "FPF_AMT_PRV, EPF_AMT, EPF_AMT_PRV FROM PF_ESI WHERE ATT_ID = ?"),
                            {att});
    ASSERT_TRUE(r);
    // 1,000 (up to 15,000 over 14,000) + nothing (16,000 is above) + 2,000.
    EXPECT_DOUBLE_EQ(r->value(1).toDouble(), 3000);
    EXPECT_DOUBLE_EQ(r->value(0).toDouble(), 18000);
    EXPECT_DOUBLE_EQ(r->value(2).toDouble(), 3000);
    // Pension 1,250 on the month and 8.33% of 3,000 = 249.90 -> 250 on the arrears; employer
    // share 1,800 and 360.
    EXPECT_DOUBLE_EQ(r->value(3).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(r->value(4).toDouble(), 250);
    EXPECT_DOUBLE_EQ(r->value(5).toDouble(), 660);
    EXPECT_DOUBLE_EQ(r->value(6).toDouble(), 110);
}

// The previous year's copy of a line holds that year's own allocations to December to March
// (paid then) beside what is paid from it in April to October of this year. A November 2023 Basic
// of 12,000 with 3,000 paid in December 2023 and 2,000 in April 2024: April 2024's arrear carries
// the 2,000 (pension 8.33% = 166.60 -> 167, employer 240, EPF 73); December 2024, paying no
// arrear, carries none, as its PF line does not.
TEST_P(PfEsiTest, PreviousYearPartsCountOnlyWhereTheMonthPaysThem)
{
    db().exec(schema::createTableSql(schema::copyOf(*schema::findTable(QStringLiteral("ATTS")), QStringLiteral("ATTS_PRV")), db().backend()));
    ctx.settings.setText(Setting::PreviousYearDatabaseShortName, QStringLiteral("PRV"));
    const int asha = employee(QStringLiteral("Asha"));
    structure(asha, pf);
    db().exec(QStringLiteral("INSERT INTO ATTS_PRV (EMP_ID, MONTH, EDPS_ID, GROUP_NO, PAMOUNT, PAMOUNT_NEXT12, PAMOUNT_NEXT4, PAMOUNT_NEXT) "
                             "VALUES (?, ?, ?, 1, 12000, 3000, 2000, 5000)"),
              {asha, QDate(2023, 11, 1), basic});
    const QDate april(2024, 4, 1), december(2024, 12, 1);
    const qint64 aprilAtt = month(asha, april);
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, ON_AMT, ON_AMT_PRV, PAMOUNT, PAMOUNT_PRV) "
                             "VALUES (?, ?, ?, 1, 17000, 2000, 2040, 240)"),
              {asha, april, pf});
    const qint64 decemberAtt = pfMonth(asha, december, 15000, 1800);
    updatePfEsi(ctx, {});   // every month of the year
    const auto arrears = [&](qint64 att) {
        const auto r = db().row(QStringLiteral("SELECT PF_BASIC_EMPLOYER_PRV, PENSION_BASIC_EMPLOYER_PRV, FPF_AMT_PRV, EPF_AMT_PRV, "
                                               "PENSION_BASIC_EMPLOYER, FPF_AMT, EPF_AMT FROM PF_ESI WHERE ATT_ID = ?"),
                                {att});
        EXPECT_TRUE(r);
        std::array<double, 7> v{};
        for (int i = 0; r && i < 7; ++i)
            v[size_t(i)] = r->value(i).toDouble();
        return v;
    };
    EXPECT_EQ(arrears(aprilAtt), (std::array<double, 7>{2000, 2000, 167, 73, 17000, 1250 + 167, 550 + 73}));
    EXPECT_EQ(arrears(decemberAtt), (std::array<double, 7>{0, 0, 0, 0, 15000, 1250, 550}));
}

// The rebuild tells how far it has gone, row by row from 1 of the source rows, and then that it
// has ended; a rebuild that fails tells its end all the same.
TEST_P(PfEsiTest, TheRebuildTellsEachRowAndItsEnd)
{
    for (const char* name : {"Asha", "Ravi"}) {
        const int emp = employee(QString::fromLatin1(name));
        structure(emp, pf);
        pfMonth(emp, {2024, 6, 1}, 15000, 1800);
    }
    QList<QPair<int, int>> told;
    PayrollContext run = ctx;
    run.pfEsiProgress = [&told](int row, int rows) { told.append({row, rows}); };
    updatePfEsi(run, {QDate(2024, 6, 1)});
    EXPECT_EQ(told, (QList<QPair<int, int>>{{1, 2}, {2, 2}, {0, 0}}));

    told.clear();
    db().exec(QStringLiteral("ALTER TABLE PF_ESI RENAME TO PF_ESI_AWAY"));
    EXPECT_THROW(updatePfEsi(run, {QDate(2024, 6, 1)}), db::DbError);
    db().exec(QStringLiteral("ALTER TABLE PF_ESI_AWAY RENAME TO PF_ESI"));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), (QPair<int, int>{0, 0}));
}

// A covered employee-month with lines but no PF or ESIC line gets a row of zeros; one with no
// line at all gets none.
TEST_P(PfEsiTest, MonthsWithoutPfLinesAndWithoutLines)
{
    const int asha = employee(QStringLiteral("Asha"));
    structure(asha, pf);
    const qint64 june = month(asha, {2024, 6, 1});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, PAMOUNT) VALUES (?, ?, ?, 1, 20000)"),
              {asha, QDate(2024, 6, 1), basic});
    const int ravi = employee(QStringLiteral("Ravi"));
    structure(ravi, pf);
    const qint64 empty = month(ravi, {2024, 6, 1});
    const PfEsiResult result = updatePfEsi(ctx, {QDate(2024, 6, 1)});
    EXPECT_EQ(result.rows, 1);
    const auto r = record(june);
    ASSERT_TRUE(r);
    for (int c = 0; c < 7; ++c)
        EXPECT_DOUBLE_EQ(r->value(c).toDouble(), 0) << c;
    EXPECT_FALSE(record(empty));
}

// The pension contribution ends at 58 (696 months) for every member, whatever files the program
// folder holds.
TEST_P(PfEsiTest, PensionAgeRuleForEveryMember)
{
    struct {
        QDate dob;
        bool trustFile;
        double fpf, epf, pension;
        int left;
        QDate month = {2024, 6, 1};
    } cases[] = {
        // 58 on 10 June 2024: the pension wage of the 9 days before, 15,000 x 9 / 30 = 4,500,
        // pension share 375, the rest of the employer's 1,800 to the PF account.
        {{1966, 6, 10}, true, 375, 1425, 4500, 1},
        {{1966, 5, 10}, true, 0, 1800, 0, 0},       // 58 in May
        {{1966, 5, 10}, false, 0, 1800, 0, 0},
        {{1966, 6, 10}, false, 375, 1425, 4500, 1},
        {{1966, 7, 10}, false, 1250, 550, 15000, 0}, // 58 in July
        // 58 on 20 May 2024: 19 of 31 days, 9,193.55 to 9,194, pension share 766 (not 15,000 and 1,250).
        {{1966, 5, 20}, false, 766, 1034, 9194, 1, {2024, 5, 1}},
    };
    int n = 0;
    for (const auto& c : cases) {
        QFile trust(paths::home() + QStringLiteral("PFTRUST.TXT"));
        if (c.trustFile) {
            ASSERT_TRUE(trust.open(QIODevice::WriteOnly));
            trust.close();
        } else {
            trust.remove();
        }
        const int emp = employee(QStringLiteral("Member %1").arg(++n), c.dob);
        structure(emp, pf);
        const qint64 att = pfMonth(emp, c.month, 15000, 1800);
        updatePfEsi(ctx, {.month = c.month, .employeeId = emp});
        const auto r = record(att);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->value(1).toDouble(), c.fpf) << n;
        EXPECT_DOUBLE_EQ(r->value(2).toDouble(), c.epf) << n;
        EXPECT_DOUBLE_EQ(r->value(3).toDouble(), c.pension) << n;
        EXPECT_EQ(r->value(5).toInt(), c.left) << n;
    }
}

TEST_P(PfEsiTest, OutsideThePensionSchemeAndHandSetRows)
{
    const int asha = employee(QStringLiteral("Asha"));
    db().exec(QStringLiteral("UPDATE EMP SET PENSION_SCHEME = 1 WHERE EMP_ID = ?"), {asha});
    structure(asha, pf);
    const qint64 att = pfMonth(asha, {2024, 6, 1}, 15000, 1800);
    updatePfEsi(ctx, {QDate(2024, 6, 1)});
    auto r = record(att);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->value(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(r->value(2).toDouble(), 1800);
    EXPECT_DOUBLE_EQ(r->value(3).toDouble(), 0);
    EXPECT_DOUBLE_EQ(r->value(4).toDouble(), 15000);
    EXPECT_EQ(r->value(5).toInt(), 1);

    const int ravi = employee(QStringLiteral("Ravi"));
    structure(ravi, pf);
    const qint64 att2 = pfMonth(ravi, {2024, 6, 1}, 15000, 1800);
    db().exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, MANUALYN, PENSION_BASIC_EMPLOYER, FPF_AMT) VALUES (?, 1, 12000, 999.5)"), {att2});
    for (int run = 0; run < 2; ++run) {
        updatePfEsi(ctx, {.month = QDate(2024, 6, 1), .employeeId = ravi});
        r = record(att2);
        EXPECT_DOUBLE_EQ(r->value(0).toDouble(), 12000); // PF wages from the hand-set pension wages
        EXPECT_DOUBLE_EQ(r->value(1).toDouble(), 999.5);
        EXPECT_DOUBLE_EQ(r->value(2).toDouble(), 1440 - 999.5);
        EXPECT_DOUBLE_EQ(r->value(3).toDouble(), 12000);
    }
}

TEST_P(PfEsiTest, EmployerEsiAtTheRateOfTheMonth)
{
    // 4.75% of 10,010 = 475.475 and 3.25% = 325.325: ESI contributions go up to the next rupee,
    // as the engine's figure does.
    for (auto [month, employer] : {std::pair{QDate(2019, 6, 1), 476.0}, {QDate(2019, 7, 1), 326.0}, {QDate(2011, 1, 1), 476.0}}) {
        ctx = monthContext(month);
        const int emp = employee(month.toString(QStringLiteral("MMM")));
        structure(emp, esic);
        const qint64 att = pfMonth(emp, month, 0, 0, 10010, 75.08);
        updatePfEsi(ctx, {month});
        const auto r = record(att);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->value(6).toDouble(), employer) << month.toString().toStdString();
        EXPECT_DOUBLE_EQ(r->value(1).toDouble(), 0);
    }
}

// The pension wage of a month whose ceiling changes is capped part by part by the law alone:
// under a ceiling raised from 15,000 to 25,000 on 17 September 2026, 16 days of 20,000 at 15,000
// (8,000) and 14 days under 25,000 (9,333.33), whatever setting 72 holds. A setting that is none
// of the month's ceilings is named once as not applied.
TEST_P(PfEsiTest, PensionWageCappedByEachPartOfTheMonth)
{
    test::overridePfCeilingChangeInSeptember2026();
    const QDate september(2026, 9, 1);
    ctx = monthContext(september);
    const int asha = employee(QStringLiteral("Asha"));
    structure(asha, pf);
    const qint64 att = pfMonth(asha, september, 20000, 2400);
    const struct {
        const char* setting;
        bool named;
    } cases[] = {{"", false}, {"15000", false}, {"25000", false}, {"20000", true}, {"30000", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ctx.settings.setText(Setting::MaximumPensionableAmount, QLatin1String(c.setting));
        const PfEsiResult result = updatePfEsi(ctx, {september});
        const auto r = record(att);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->value(3).toDouble(), 17333.33);
        EXPECT_DOUBLE_EQ(r->value(1).toDouble(), 1444); // 8.33% of 17,333.33 = 1,443.87
        const QStringList named = result.notes.filter(QStringLiteral("Maximum Pensionable Amount"));
        ASSERT_EQ(named.size(), c.named ? 1 : 0) << result.notes.join(QLatin1Char('|')).toStdString();
        if (c.named) {
            EXPECT_EQ(named[0], QStringLiteral("The setting \"Maximum Pensionable Amount\" (Utility > Controls, PF Module) holds %1 and is "
                                               "not applied: the pension wages of September 2026 are capped at the statutory ceiling "
                                               "(15000 to 16 September 2026, 25000 from 17 September 2026).")
                                    .arg(QLatin1String(c.setting)));
        }
    }
}

// EDLI to the nearest rupee before the schemes of 29 June 2026 as under them: 0.5% of 14,899 =
// 74.495 is 74 in June and in July 2026; 0.5% of 14,900 = 74.50 is 75. The administration charge
// is its 500 minimum.
TEST_P(PfEsiTest, ChargesRoundedToTheNearestRupee)
{
    const struct {
        QDate month;
        double wage, employerPf, edli;
    } cases[] = {
        {QDate(2026, 6, 1), 14899, 1788, 74},   // employer 12% of 14,899 = 1,787.88 -> 1,788
        {QDate(2026, 7, 1), 14899, 1788, 74},
        {QDate(2026, 8, 1), 14900, 1788, 75},   // 1,788 exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        ctx = monthContext(c.month);
        const int emp = employee(c.month.toString(QStringLiteral("MMM")));
        structure(emp, pf);
        pfMonth(emp, c.month, c.wage, 1788);
        const PfEsiResult result = updatePfEsi(ctx, {c.month});
        EXPECT_DOUBLE_EQ(result.pfChallanAmount, 1788 + c.employerPf + c.edli + 500);
    }
}

ZORV_INSTANTIATE_BACKENDS(EngineStoreTest);
ZORV_INSTANTIATE_BACKENDS(PfEsiTest);

} // namespace
