#include "company/companywizard.h"
#include "masters/controlsettings.h"
#include "payroll/engine/engine.h"
#include "outputs/mis/employercost.h"
#include "payroll/engine/pfesirecord.h"
#include "schema/upgradecontext.h"
#include "schema/views.h"
#include "statutory/ecr.h"
#include "statutory/form12a.h"
#include "statutory/registers/pfregisters.h"
#include "tests/payroll/processing/companymonths.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>

using namespace zorv;
using namespace zorv::payroll;

namespace {

// A Pune company followed from August 2026 to March 2027 across the rise of the PF wage ceiling
// from 15,000 to 25,000 on 17 September 2026. The company's setting "PF On Maximum Salary" still
// holds the 15,000 it was given years ago: the law's ceiling of each month wins. Every figure is
// worked by hand (PF 12%, EPS 8.33%, each rounded to the rupee; ESI 0.75% of gross up to 21,000,
// rounded up; Maharashtra PT 200 above 10,000, 300 in February; welfare fund 25 in December).
//
// September 2026 is split by days: 1-16 under 15,000 (16/30 of it) and 17-30 under 25,000
// (14/30 of it), each part's wages capped at its own share of its ceiling.
//
// P1  Basic 12,000 HRA 3,000: below both ceilings.
// Q2  Basic 22,000 HRA 8,000: between them. September: 22,000 x 16/30 = 11,733.33 capped at
//     8,000, 22,000 x 14/30 = 10,266.67 under 11,666.67: PF wages 18,266.67; PF 2,192, EPS
//     1,521.61 -> 1,522, difference 670. From October PF 2,640, EPS 1,832.6 -> 1,833.
// R3  Basic 30,000 HRA 10,000: above both. September: 8,000 + 11,666.67 = 19,666.67; PF 2,360,
//     EPS 1,638.23 -> 1,638. From October PF 3,000, EPS 2,082.5 -> 2,083.
// S4  joins on 15 October 2026, Basic 20,000 HRA 5,000. October 17 of 31 days: Basic 10,967.74 ->
//     10,968, HRA 2,741.94 -> 2,742; PF 1,316.16 -> 1,316, EPS 913.63 -> 914. Gross 25,000 for a
//     full month is above the ESI ceiling: no ESI.
// T5  Basic 14,000 HRA 8,000, raised to Basic 24,000 from 1 August 2026 by a document of October
//     that pays August's and September's arrears (61 days) in October: Basic 24,000 + 2 x 10,000.
//     PF of October: its own 24,000 under 25,000, 2,880; the arrear of August under August's
//     15,000: 15,000 - 14,000 = 1,000; of September: 8,000 + 24,000 x 14/30 (11,200) - 14,000 =
//     5,200; PF on 6,200 = 744. EPS of the month 1,999.2 -> 1,999; of the arrear 516.46 -> 516.
// U6  Basic 20,000 HRA 2,000 without PF: within the ceiling of 25,000 from 17 September; paid as
//     his structure says, and the run shows nothing of it.
struct CeilingMonth {
    const char* code;
    int month;                 // 2026 from August to December, 2027 for January to March
    double basic, hra, pf, esi, pt, wf, net;
    double epfWages, eps;      // the ECR line of the month
};

// clang-format off
const CeilingMonth kCeilingMonths[] = {
    // P1: 15,000 gross; PF 1,440; EPS 999.6 -> 1,000; ESI 112.5 -> 113
    {"P1", 8, 12000, 3000, 1440, 113, 200, 0, 13247, 12000, 1000},
    {"P1", 9, 12000, 3000, 1440, 113, 200, 0, 13247, 12000, 1000},
    {"P1", 10, 12000, 3000, 1440, 113, 200, 0, 13247, 12000, 1000},
    {"P1", 12, 12000, 3000, 1440, 113, 200, 25, 13222, 12000, 1000},
    {"P1", 2, 12000, 3000, 1440, 113, 300, 0, 13147, 12000, 1000},
    {"P1", 3, 12000, 3000, 1440, 113, 200, 0, 13247, 12000, 1000},
    // Q2: 30,000 gross
    {"Q2", 8, 22000, 8000, 1800, 0, 200, 0, 28000, 15000, 1250},
    {"Q2", 9, 22000, 8000, 2192, 0, 200, 0, 27608, 18267, 1522},
    {"Q2", 10, 22000, 8000, 2640, 0, 200, 0, 27160, 22000, 1833},
    {"Q2", 11, 22000, 8000, 2640, 0, 200, 0, 27160, 22000, 1833},
    {"Q2", 12, 22000, 8000, 2640, 0, 200, 25, 27135, 22000, 1833},
    {"Q2", 1, 22000, 8000, 2640, 0, 200, 0, 27160, 22000, 1833},
    {"Q2", 2, 22000, 8000, 2640, 0, 300, 0, 27060, 22000, 1833},
    {"Q2", 3, 22000, 8000, 2640, 0, 200, 0, 27160, 22000, 1833},
    // R3: 40,000 gross
    {"R3", 8, 30000, 10000, 1800, 0, 200, 0, 38000, 15000, 1250},
    {"R3", 9, 30000, 10000, 2360, 0, 200, 0, 37440, 19667, 1638},
    {"R3", 10, 30000, 10000, 3000, 0, 200, 0, 36800, 25000, 2083},
    {"R3", 12, 30000, 10000, 3000, 0, 200, 25, 36775, 25000, 2083},
    {"R3", 2, 30000, 10000, 3000, 0, 300, 0, 36700, 25000, 2083},
    {"R3", 3, 30000, 10000, 3000, 0, 200, 0, 36800, 25000, 2083},
    // S4: 13,710 in October - 1,316 - 200; then 25,000 - 2,400 - 200; EPS 1,666
    {"S4", 10, 10968, 2742, 1316, 0, 200, 0, 12194, 10968, 914},
    {"S4", 11, 20000, 5000, 2400, 0, 200, 0, 22400, 20000, 1666},
    {"S4", 12, 20000, 5000, 2400, 0, 200, 25, 22375, 20000, 1666},
    {"S4", 2, 20000, 5000, 2400, 0, 300, 0, 22300, 20000, 1666},
    {"S4", 3, 20000, 5000, 2400, 0, 200, 0, 22400, 20000, 1666},
    // T5: 22,000 gross (above ESI); PF 1,680, EPS 1,166.2 -> 1,166 on 14,000 in August and September
    {"T5", 8, 14000, 8000, 1680, 0, 200, 0, 20120, 14000, 1166},
    {"T5", 9, 14000, 8000, 1680, 0, 200, 0, 20120, 14000, 1166},
    // October: 44,000 + 8,000 = 52,000 - 3,624 - 200; the ECR line holds the month's own PF 2,880
    {"T5", 10, 44000, 8000, 3624, 0, 200, 0, 48176, 24000, 1999},
    {"T5", 11, 24000, 8000, 2880, 0, 200, 0, 28920, 24000, 1999},
    {"T5", 12, 24000, 8000, 2880, 0, 200, 25, 28895, 24000, 1999},
    {"T5", 3, 24000, 8000, 2880, 0, 200, 0, 28920, 24000, 1999},
};
// clang-format on

QDate monthOf(int month)
{
    return QDate(month >= 4 ? 2026 : 2027, month, 1);
}

class CompanyCeilingTest : public test::CompanyMonthsTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2026;
        test::CompanyMonthsTest::SetUp();
    }
    PayrollContext monthContext(int month) const
    {
        PayrollContext c = storedSettingsContext(monthOf(month));
        c.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        c.settings.setText(Setting::PFCode, QStringLiteral("MHBAN0012345000"));
        return c;
    }
    double head(const QString& code, int month, int headId) const { return paid(code, monthOf(month), headId); }
    double net(const QString& code, int month) const
    {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATT.NET_EARNING), 0) FROM ATT INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID "
                                     "WHERE EMP.EMP_CODE = ? AND ATT.MONTH = ?"),
                      {code, monthOf(month)});
    }
    int employee(const char* code, double b, double h, const QDate& doj, const char* uan)
    {
        const int id = addEmployee(QString::fromLatin1(code), b, h, location, doj);
        structure(id, welfare, 0);
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAMEP = UPPER(EMP_NAME), DOB = ?, UAN_NO = ?, PF_START_DATE = ? WHERE EMP_ID = ?"),
                  {db::dateParam(QDate(1990, 1, 1)), QString::fromLatin1(uan), db::dateParam(doj), id});
        return id;
    }
    // Pune's works with five members paid PF on Basic: A1 12,000, B2 and C3 40,000, D4 and E5
    // 50,000, each with an HRA of 2,000.
    void fiveMembers()
    {
        savePuneWorks();
        welfare = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
        remakePfViews();
        for (const auto& [code, basic] : {std::pair{"A1", 12000.0}, {"B2", 40000.0}, {"C3", 40000.0}, {"D4", 50000.0}, {"E5", 50000.0}})
            employee(code, basic, 2000, QDate(2020, 1, 1), (QByteArray("10000000000") + QByteArray(code).right(1)).constData());
    }
    int welfare = 0;
};

TEST_P(CompanyCeilingTest, SeptemberToMarchAcrossTheRiseOfThePfCeiling)
{
    savePuneWorks();
    welfare = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    schema::UpgradeContext u;
    u.companyCode = company().code();
    u.fyStart = QDate(2026, 4, 1);
    u.fyEnd = QDate(2027, 3, 31);
    u.monthStart = QDate(2026, 8, 1);
    schema::Create_PF_Location_Emp_Views(db(), u);

    const QDate old(2020, 1, 1);
    employee("P1", 12000, 3000, old, "100000000001");
    employee("Q2", 22000, 8000, old, "100000000002");
    employee("R3", 30000, 10000, old, "100000000003");
    employee("S4", 20000, 5000, QDate(2026, 10, 15), "100000000004");
    const int t5 = employee("T5", 14000, 8000, old, "100000000005");
    // U6 has no PF head in his structure.
    const int u6 = employee("U6", 20000, 2000, old, "100000000006");
    db().exec(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {u6, pf});

    std::map<int, QStringList> attention;
    for (int month : {8, 9, 10, 11, 12, 1, 2, 3}) {
        if (month == 10)
            raiseByDocument(monthContext(10), t5, basic, 24000, QDate(2026, 8, 1), 61);
        attention[month] = shownBy(monthContext(month));
    }

    for (const CeilingMonth& e : kCeilingMonths) {
        const QString code = QString::fromLatin1(e.code);
        const std::string at = std::string(e.code) + " month " + std::to_string(e.month);
        EXPECT_DOUBLE_EQ(head(code, e.month, basic), e.basic) << at << " Basic";
        EXPECT_DOUBLE_EQ(head(code, e.month, hra), e.hra) << at << " HRA";
        EXPECT_DOUBLE_EQ(head(code, e.month, pf), e.pf) << at << " PF";
        EXPECT_DOUBLE_EQ(head(code, e.month, esic), e.esi) << at << " ESI";
        EXPECT_DOUBLE_EQ(head(code, e.month, ptax), e.pt) << at << " PT";
        EXPECT_DOUBLE_EQ(head(code, e.month, welfare), e.wf) << at << " welfare fund";
        EXPECT_DOUBLE_EQ(net(code, e.month), e.net) << at << " net";
    }

    // The ECR of each month holds the same figures; EPS and EDLI wages follow the pension
    // ceiling, here the same as the EPF wages (rounded to the rupee: 18,266.67 -> 18,267).
    for (int month : {8, 9, 10, 11, 12, 1, 2, 3}) {
        returns::EcrRequest r;
        r.reportMonth = monthOf(month);
        const returns::EcrLines lines = returns::readEcrLines(monthContext(month), r);
        std::map<QString, returns::ECR_Member_Line> byUan;
        for (const auto& m : lines.members)
            byUan[m.uan] = m;
        EXPECT_EQ(byUan.count(QStringLiteral("100000000006")), 0u) << "U6 has no PF, month " << month;
        for (const CeilingMonth& e : kCeilingMonths) {
            if (e.month != month)
                continue;
            const QString uan = QStringLiteral("10000000000") + QString::fromLatin1(e.code).right(1);
            const std::string at = std::string(e.code) + " ECR month " + std::to_string(month);
            ASSERT_TRUE(byUan.count(uan)) << at;
            const auto& m = byUan[uan];
            const double pfOfMonth = e.pf - (uan == QStringLiteral("100000000005") && month == 10 ? 744 : 0);
            // The file's fields: UAN, name, gross, EPF, EPS and EDLI wages, in whole rupees.
            const QStringList fields = m.fields();
            for (int i : {3, 4, 5})
                EXPECT_EQ(fields.value(i), QString::number(e.epfWages, 'f', 0)) << at << " wages field " << i;
            EXPECT_DOUBLE_EQ(m.epfContribution, pfOfMonth) << at << " EPF";
            EXPECT_DOUBLE_EQ(m.epsContribution, e.eps) << at << " EPS";
            EXPECT_DOUBLE_EQ(m.epfEpsDifference, pfOfMonth - e.eps) << at << " EPF-EPS";
        }
        if (month == 10) {
            // T5's arrears of August (1,000 under 15,000) and September (5,200 across the split).
            ASSERT_EQ(lines.arrears.size(), 1u);
            EXPECT_EQ(lines.arrears[0].uan, QStringLiteral("100000000005"));
            EXPECT_DOUBLE_EQ(lines.arrears[0].epfWages, 6200);
            EXPECT_DOUBLE_EQ(lines.arrears[0].epsWages, 6200);
            EXPECT_DOUBLE_EQ(lines.arrears[0].edliWages, 6200);
            EXPECT_DOUBLE_EQ(lines.arrears[0].epfContribution, 744);
            EXPECT_DOUBLE_EQ(lines.arrears[0].epfEpsDifference, 744 - 516);
        } else {
            EXPECT_TRUE(lines.arrears.empty()) << month;
        }
    }

    // Form 6A of the year, March 2026 to February 2027 (the wage months paid in the year): each
    // member's PF and pension over his months (T5's pension also holds the 516 of his arrear);
    // months not listed in the table above are the same as the month before them.
    reports::ReportRequest year;
    year.month = monthOf(3);
    year.answers.insert(reports::kAnswerCompanyName, QStringLiteral("Test Company"));
    year.answers.insert(reports::kAnswerCompanyAddress, QStringLiteral("Pune"));
    const reports::ReportJob form6a = statutory::pf::FORM6A_REGISTER(monthContext(3), year);
    std::map<QString, QSqlRecord> members;
    for (const QSqlRecord& r : db().rows(form6a.sql, form6a.params))
        members[r.value(QStringLiteral("EMP_CODE")).toString()] = r;
    const struct {
        const char* code;
        double pf, eps;
        int months;
    } year6a[] = {
        // P1: August to February, 7 x 1,440 and 7 x 1,000
        {"P1", 7 * 1440, 7 * 1000, 7},
        // Q2: 1,800 + 2,192 + 5 x 2,640; 1,250 + 1,522 + 5 x 1,833
        {"Q2", 1800 + 2192 + 5 * 2640, 1250 + 1522 + 5 * 1833, 7},
        // R3: 1,800 + 2,360 + 5 x 3,000; 1,250 + 1,638 + 5 x 2,083
        {"R3", 1800 + 2360 + 5 * 3000, 1250 + 1638 + 5 * 2083, 7},
        // S4: October to February, 1,316 + 4 x 2,400; 914 + 4 x 1,666
        {"S4", 1316 + 4 * 2400, 914 + 4 * 1666, 5},
        // T5: 2 x 1,680 + 3,624 + 4 x 2,880; 2 x 1,166 + 1,999 + 516 + 4 x 1,999
        {"T5", 2 * 1680 + 3624 + 4 * 2880, 2 * 1166 + 1999 + 516 + 4 * 1999, 7},
    };
    EXPECT_EQ(members.size(), 5u);
    for (const auto& y : year6a) {
        const auto it = members.find(QString::fromLatin1(y.code));
        ASSERT_NE(it, members.end()) << y.code << " in Form 6A";
        EXPECT_DOUBLE_EQ(it->second.value(QStringLiteral("PF")).toDouble(), y.pf) << y.code << " Form 6A PF";
        EXPECT_DOUBLE_EQ(it->second.value(QStringLiteral("FPF_AMT")).toDouble(), y.eps) << y.code << " Form 6A pension";
        EXPECT_EQ(it->second.value(QStringLiteral("MONTHS")).toInt(), y.months) << y.code << " Form 6A months";
    }

    // October's charges, as EPFO makes the challan from the ECR and its arrear file: EDLI on the
    // insurance wages of the member lines (12,000 + 22,000 + 25,000 + 10,968 + 24,000 = 93,968)
    // and of T5's arrear line (6,200), 0.5% of 100,168 = 500.84 -> 501 (470 on the member lines
    // alone); the administration charges on the EPF wages of both, the same 100,168: 501. The
    // challan, Form 12A, the month's rebuilt record and the employer's cost agree; the cost
    // shares the EDLI by each member's insurance wages of the month and of his arrears: P1
    // 501 x 12,000 / 100,168 = 60.02, Q2 110.04, R3 125.04, S4 54.86 and T5, the last, the
    // 151.04 left (501 x 30,200 / 100,168).
    {
        const PayrollContext october = monthContext(10);
        returns::Form12ARequest form;
        form.reportMonth = monthOf(10);
        const returns::Form12AAmounts a = returns::form12AAmounts(october, form);
        EXPECT_NEAR(a.edliWages, 100168, 0.005);
        EXPECT_NEAR(a.adminWages, 100168, 0.005);
        EXPECT_EQ(a.edli, 501);
        EXPECT_EQ(a.admin, 501);
        reports::ReportRequest challan;
        challan.month = monthOf(10);
        challan.answers.insert(reports::kAnswerCompanyName, QStringLiteral("Test Company"));
        challan.answers.insert(reports::kAnswerCompanyAddress, QStringLiteral("Pune"));
        const reports::ReportJob job = statutory::pf::PF_Challan(october, challan);
        EXPECT_DOUBLE_EQ(job.formulas.value(QStringLiteral("AC21")).toDouble(), 501);
        EXPECT_DOUBLE_EQ(job.formulas.value(QStringLiteral("AC2")).toDouble(), 501);
        EXPECT_DOUBLE_EQ(job.formulas.value(QStringLiteral("MTOTAL")).toDouble(), a.total());
        engine::PfEsiSelection sel;
        sel.month = monthOf(10);
        EXPECT_DOUBLE_EQ(engine::updatePfEsi(october, sel).pfChallanAmount, a.total());
        const QHash<int, reports::mis::EmployerCost> costs = reports::mis::employerCosts(october, monthOf(10));
        double edli = 0;
        for (const reports::mis::EmployerCost& c : costs)
            edli += c.edli;
        EXPECT_NEAR(edli, 501, 0.001);
        const auto costOf = [&](const char* code) {
            return costs.value(count(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = ?"), {QString::fromLatin1(code)}));
        };
        for (const auto& [code, share] : {std::pair{"P1", 60.02}, {"Q2", 110.04}, {"R3", 125.04}, {"S4", 54.86}, {"T5", 151.04}})
            EXPECT_DOUBLE_EQ(costOf(code).edli, share) << code;
    }

    // U6 without PF, within the wage ceiling from 17 September: the run pays him as his structure
    // says and shows nothing of it, nor of anyone's PF.
    for (const auto& [month, said] : attention) {
        EXPECT_TRUE(said.filter(QStringLiteral("U6")).isEmpty()) << month << ": " << said.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(said.filter(QStringLiteral("PF")).isEmpty()) << month << ": " << said.join(QLatin1Char('\n')).toStdString();
    }
}

// A company made on 16 December 2026 for 2026-27 starts with the ceilings of 1 April 2026 and is
// charged each month by the law of its days: the same figures as a company made on 1 April.
// Members on PF wages of 14,000 (A1), 22,000 (B2), 30,000 (C3) and 43,600 (D4), each with an HRA
// of 2,000; PF 12% and EPS 8.33% of their wages, each rounded to the rupee.
//   April (15,000):  A1 14,000 (PF 1,680, EPS 1,166.2 -> 1,166); the others 15,000 (1,800, 1,250).
//   September (15,000 for 16 days, 25,000 for 14): B2 8,000 + 10,266.67 = 18,266.67 (PF 2,192,
//   EPS 1,521.61 -> 1,522); C3 and D4 8,000 + 11,666.67 = 19,666.67 (2,360, 1,638.23 -> 1,638).
//   October (25,000): B2 22,000 (2,640, 1,832.6 -> 1,833); C3 and D4 25,000 (3,000, 2,083).
// The pension and insurance wages are those wages in every month. Then "PF On Maximum Salary" and
// "Maximum Pensionable Amount" go to 30,000 and October is processed again: C3's and D4's PF on
// 30,000 (3,600), their pension still on 25,000 (2,083), setting 72 not applied, without a word.
// September's returns made after that still hold its insurance wages as charged: D4's 19,667 (the
// EPF wages), not 17,178 (8,000 + 19,666.67 x 14/30, the stored wages capped a second time).
struct MadeLateMonth {
    const char* code;
    int month;
    double pfWages, pf, eps;   // the PF line's wages and PF; the pension share
};

// clang-format off
const MadeLateMonth kMadeLate[] = {
    {"A1", 4, 14000, 1680, 1166}, {"B2", 4, 15000, 1800, 1250}, {"C3", 4, 15000, 1800, 1250}, {"D4", 4, 15000, 1800, 1250},
    {"A1", 9, 14000, 1680, 1166}, {"B2", 9, 18266.67, 2192, 1522}, {"C3", 9, 19666.67, 2360, 1638}, {"D4", 9, 19666.67, 2360, 1638},
    {"A1", 10, 14000, 1680, 1166}, {"B2", 10, 22000, 2640, 1833}, {"C3", 10, 25000, 3000, 2083}, {"D4", 10, 25000, 3000, 2083},
};
// clang-format on

TEST_P(CompanyCeilingTest, ACompanyMadeInDecemberChargesEachMonthByItsOwnLaw)
{
    savePuneWorks();
    welfare = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    remakePfViews();
    // The settings a company made on 16 December 2026 starts with, as the wizard fills them.
    security::fillStatutorySettings(db(), security::statutoryStartDay(QDate(2026, 4, 1), QDate(2027, 3, 31), QDate(2026, 12, 16)),
                                    QDate(2026, 4, 1));
    const auto stored = [&](const char* name) {
        return db().scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"),
                           {QLatin1String(name)})
            .toString();
    };
    ASSERT_EQ(stored("PF On Maximum Salary"), QStringLiteral("15000"));
    ASSERT_EQ(stored("Maximum Pensionable Amount"), QStringLiteral("15000"));
    // The month's context with the PF ceilings as the company holds them.
    const auto madeContext = [&](int month) {
        PayrollContext c = monthContext(month);
        c.settings.setText(Setting::PFOnMaximumSalary, stored("PF On Maximum Salary"));
        c.settings.setText(Setting::MaximumPensionableAmount, stored("Maximum Pensionable Amount"));
        return c;
    };
    const QDate old(2020, 1, 1);
    for (const auto& [code, basic] : {std::pair{"A1", 14000.0}, {"B2", 22000.0}, {"C3", 30000.0}, {"D4", 43600.0}})
        employee(code, basic, 2000, old, (QByteArray("10000000000") + QByteArray(code).right(1)).constData());

    // Processed month by month, as the run asks; April, September and October are looked at.
    std::map<int, QStringList> attention;
    for (int month = 4; month <= 10; ++month)
        attention[month] = shownBy(madeContext(month));

    // The PF line, the PF and ESI record and the ECR line of each month.
    const auto pfLine = [&](const QString& code, int month, const char* column) {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATTS.%1), 0) FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                                     "WHERE EMP.EMP_CODE = ? AND ATTS.EDPS_ID = ? AND ATTS.MONTH = ?")
                          .arg(QLatin1String(column)),
                      {code, pf, monthOf(month)});
    };
    const auto record = [&](const QString& code, int month, const char* column) {
        return number(QStringLiteral("SELECT COALESCE(SUM(PF_ESI.%1), 0) FROM PF_ESI INNER JOIN ATT ON ATT.ID = PF_ESI.ATT_ID "
                                     "INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID WHERE EMP.EMP_CODE = ? AND ATT.MONTH = ?")
                          .arg(QLatin1String(column)),
                      {code, monthOf(month)});
    };
    const auto ecrOf = [&](int month) {
        returns::EcrRequest r;
        r.reportMonth = monthOf(month);
        std::map<QString, QStringList> byCode;
        for (const auto& m : returns::readEcrLines(madeContext(month), r).members)
            byCode[QStringLiteral("A1 B2 C3 D4").split(QLatin1Char(' ')).value(m.uan.right(1).toInt() - 1)] = m.fields();
        return byCode;
    };
    const auto rupees = [](double v) { return QString::number(v, 'f', 0); };
    for (int month : {4, 9, 10}) {
        const auto ecr = ecrOf(month);
        for (const MadeLateMonth& e : kMadeLate) {
            if (e.month != month)
                continue;
            const QString code = QString::fromLatin1(e.code);
            SCOPED_TRACE(std::string(e.code) + " month " + std::to_string(month));
            EXPECT_DOUBLE_EQ(pfLine(code, month, "ON_AMT"), e.pfWages);
            EXPECT_DOUBLE_EQ(pfLine(code, month, "PAMOUNT"), e.pf);
            EXPECT_DOUBLE_EQ(record(code, month, "PENSION_BASIC_EMPLOYER"), e.pfWages);
            EXPECT_DOUBLE_EQ(record(code, month, "FPF_AMT"), e.eps);
            ASSERT_EQ(ecr.count(code), 1u);
            // EPF, EPS and EDLI wages, the shares.
            const QStringList f = ecr.at(code);
            for (int i : {3, 4, 5})
                EXPECT_EQ(f.value(i), rupees(e.pfWages)) << "field " << i;
            EXPECT_EQ(f.value(6), rupees(e.pf));
            EXPECT_EQ(f.value(7), rupees(e.eps));
        }
        // The PF and pension settings below the law yield to it without a word.
        const QString said = attention[month].join(QLatin1Char('\n'));
        EXPECT_TRUE(attention[month].filter(QStringLiteral("PF On Maximum Salary")).isEmpty()) << said.toStdString();
        EXPECT_TRUE(attention[month].filter(QStringLiteral("Maximum Pensionable Amount")).isEmpty()) << said.toStdString();
    }

    // The company pays PF on 30,000 from October; its pension setting of 30,000 is not applied.
    security::writeSetting(db(), Setting::PFOnMaximumSalary, QStringLiteral("30000"), false);
    security::writeSetting(db(), Setting::MaximumPensionableAmount, QStringLiteral("30000"), false);
    const QStringList october = shownBy(madeContext(10));
    EXPECT_TRUE(october.filter(QStringLiteral("Maximum Pensionable Amount")).isEmpty()) << october.join(QLatin1Char('\n')).toStdString();
    const auto octoberEcr = ecrOf(10);
    for (const auto& [code, pfWages, pfShare] : {std::tuple{"B2", 22000.0, 2640.0}, {"C3", 30000.0, 3600.0}, {"D4", 30000.0, 3600.0}}) {
        SCOPED_TRACE(code);
        const QString c = QString::fromLatin1(code);
        const double pension = std::min(pfWages, 25000.0);
        EXPECT_DOUBLE_EQ(pfLine(c, 10, "ON_AMT"), pfWages);
        EXPECT_DOUBLE_EQ(pfLine(c, 10, "PAMOUNT"), pfShare);
        EXPECT_DOUBLE_EQ(record(c, 10, "PENSION_BASIC_EMPLOYER"), pension);
        EXPECT_DOUBLE_EQ(record(c, 10, "FPF_AMT"), pension == 25000 ? 2083 : 1833);
        const QStringList f = octoberEcr.at(c);
        EXPECT_EQ(f.value(4), rupees(pension));   // EPS wages
        EXPECT_EQ(f.value(5), rupees(pension));   // EDLI wages
        EXPECT_EQ(f.value(6), rupees(pfShare));
    }

    // September's returns made now: its insurance wages as charged, the EPF wages within the
    // ceiling: 14,000 + 18,266.67 + 2 x 19,666.67 in Form 12A.
    const auto september = ecrOf(9);
    for (const char* code : {"A1", "B2", "C3", "D4"}) {
        const QStringList f = september.at(QLatin1String(code));
        EXPECT_EQ(f.value(5), f.value(3)) << code;
    }
    EXPECT_EQ(september.at(QStringLiteral("D4")).value(5), QStringLiteral("19667"));
    returns::Form12ARequest form;
    form.reportMonth = monthOf(9);
    const returns::Form12AAmounts a = returns::form12AAmounts(madeContext(9), form);
    EXPECT_NEAR(a.edliWages, 14000 + 18266.67 + 2 * 19666.67, 0.005);
}

// October 2026 (ceiling 25,000) with "PF On Maximum Salary" of 50,000: A1 Basic 12,000, B2 and C3
// 40,000, D4 and E5 50,000, PF on Basic. The employees pay 12% of 192,000 = 23,040.
// Setting 26 "N": the employer pays on 12,000 + 4 x 25,000 = 112,000 (13,440, of it pension
// 1,000 + 4 x 2,082.50 -> 2,083 = 9,332). Under the EPF Scheme 2026 (from 29 June 2026) he pays
// the administration charges on the wages the members contribute on, 192,000: 960, and the ECR's
// EPF wages are those 192,000; EDLI 0.5% of 112,000 = 560; challan 23,040 + 13,440 + 960 + 560 =
// 38,000.
// Setting 26 "Y": the employer pays on 192,000 too (23,040); the administration charges 960;
// EDLI still 560; challan 23,040 + 23,040 + 560 + 960 = 47,600.
TEST_P(CompanyCeilingTest, AdministrationChargesAreOnTheEcrsEpfWages)
{
    fiveMembers();
    const auto octoberContext = [&](const char* joint) {
        PayrollContext c = monthContext(10);
        c.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("50000"));
        c.settings.setText(Setting::EmployerPFContributionEmployeePFContributionYN, QLatin1String(joint));
        return c;
    };
    runRoad(octoberContext("N"));

    const struct {
        const char* joint;
        double epfWages, admin, challan;
    } cases[] = {
        {"N", 192000, 960, 38000},
        {"Y", 192000, 960, 47600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.joint);
        const PayrollContext ctx = octoberContext(c.joint);
        engine::PfEsiSelection sel;
        sel.month = monthOf(10);
        const engine::PfEsiResult record = engine::updatePfEsi(ctx, sel);
        EXPECT_DOUBLE_EQ(record.pfChallanAmount, c.challan);

        returns::EcrRequest ecr;
        ecr.reportMonth = monthOf(10);
        const returns::EcrLines lines = returns::readEcrLines(ctx, ecr);
        ASSERT_EQ(lines.members.size(), 5u);
        double ecrWages = 0;
        for (const auto& m : lines.members)
            ecrWages += m.epfWages;
        EXPECT_DOUBLE_EQ(ecrWages, c.epfWages);

        returns::Form12ARequest form;
        form.reportMonth = monthOf(10);
        const returns::Form12AAmounts a = returns::form12AAmounts(ctx, form);
        EXPECT_DOUBLE_EQ(a.adminWages, c.epfWages);
        EXPECT_DOUBLE_EQ(a.pfWages, 192000);
        EXPECT_EQ(a.admin, c.admin);
        EXPECT_EQ(a.edli, 560);
        // The challan's PF total is Form 12A's: both shares and the charges.
        EXPECT_DOUBLE_EQ(a.employee + a.employer + a.pension + a.admin + a.edli + a.edliAdmin, c.challan);
    }

    // November: B2's Basic raised to 45,000 from 1 October, his 31 days of October's arrears
    // (5,000, PF 600) paid with November; the employees pay 12% of 197,000 = 23,640 and 600.
    // Setting 26 "N": his October stood at the ceiling already, so the employer's share takes
    // nothing of the arrear (EPS and EDLI wages 0 too), but the administration charges are on
    // the arrear he contributes on: the arrear ECR's EPF wages 5,000, the EPF wages 197,000 +
    // 5,000 = 202,000, administration 1,010, EDLI 560; challan 23,640 + 600 + 13,440 + 1,010 +
    // 560 = 39,250.
    // Setting 26 "Y": the employer pays on 197,000 and on the arrear's 5,000 (24,240); the EPF
    // wages of the ECR and of its arrear file 202,000, administration 1,010; EDLI still 560;
    // challan 24,240 + 24,240 + 1,010 + 560 = 50,050.
    const int b2 = count(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = 'B2'"));
    const auto novemberContext = [&](const char* joint) {
        PayrollContext c = monthContext(11);
        c.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("50000"));
        c.settings.setText(Setting::EmployerPFContributionEmployeePFContributionYN, QLatin1String(joint));
        return c;
    };
    raiseByDocument(novemberContext("N"), b2, basic, 45000, QDate(2026, 10, 1), 31);
    runRoad(novemberContext("N"));
    const struct {
        const char* joint;
        double arrearEpfWages, epfWages, admin, challan;
    } arrearCases[] = {
        {"N", 5000, 202000, 1010, 39250},
        {"Y", 5000, 202000, 1010, 50050},
    };
    for (const auto& c : arrearCases) {
        SCOPED_TRACE(std::string("November, setting 26 ") + c.joint);
        const PayrollContext ctx = novemberContext(c.joint);
        engine::PfEsiSelection sel;
        sel.month = monthOf(11);
        const engine::PfEsiResult record = engine::updatePfEsi(ctx, sel);
        EXPECT_DOUBLE_EQ(record.pfChallanAmount, c.challan);

        returns::EcrRequest ecr;
        ecr.reportMonth = monthOf(11);
        const returns::EcrLines lines = returns::readEcrLines(ctx, ecr);
        ASSERT_EQ(lines.arrears.size(), 1u);
        const returns::ECR_Arrear_Line& arrear = lines.arrears.front();
        EXPECT_EQ(arrear.uan, QStringLiteral("100000000002"));
        EXPECT_DOUBLE_EQ(arrear.epfWages, c.arrearEpfWages);
        EXPECT_DOUBLE_EQ(arrear.epsWages, 0);
        EXPECT_DOUBLE_EQ(arrear.edliWages, 0);
        EXPECT_DOUBLE_EQ(arrear.epfContribution, 600);
        double ecrWages = arrear.epfWages;
        for (const auto& m : lines.members)
            ecrWages += m.epfWages;
        EXPECT_DOUBLE_EQ(ecrWages, c.epfWages);

        returns::Form12ARequest form;
        form.reportMonth = monthOf(11);
        const returns::Form12AAmounts a = returns::form12AAmounts(ctx, form);
        EXPECT_DOUBLE_EQ(a.adminWages, c.epfWages);
        EXPECT_EQ(a.admin, c.admin);
        EXPECT_EQ(a.edli, 560);
        EXPECT_DOUBLE_EQ(a.employee + a.employer + a.pension + a.admin + a.edli + a.edliAdmin, c.challan);
    }
}

// The same five members (A1 12,000, B2 and C3 40,000, D4 and E5 50,000, "PF On Maximum Salary"
// 50,000, setting 26 "N") across the day the EPF Scheme 2026 came into force, 29 June 2026, under
// the ceiling of 15,000: the employer pays on 12,000 + 4 x 15,000 = 72,000 each month. May: the
// administration charges stay on those 72,000 (the ECR's EPF wages; 360, raised to the minimum
// of 500). June: 28 days on the employer's wages and 2 on the members' own, B2 and C3 15,000 +
// 2/30 x 25,000 = 16,666.67, D4 and E5 15,000 + 2/30 x 35,000 = 17,333.33: 80,000 (400, raised
// to 500). July: the members' 192,000, 960. The employer's share (8,640) and the EDLI wages
// (72,000) stay as they were.
TEST_P(CompanyCeilingTest, AdministrationChargesOnTheMembersOwnWagesFrom29June2026)
{
    fiveMembers();
    const struct {
        int month;
        double b2, d4, epfWages, admin;
    } cases[] = {
        {5, 15000, 15000, 72000, 500},
        {6, 16666.67, 17333.33, 80000, 500},
        {7, 40000, 50000, 192000, 960},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        PayrollContext ctx = monthContext(c.month);
        ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("50000"));
        ctx.settings.setText(Setting::EmployerPFContributionEmployeePFContributionYN, QStringLiteral("N"));
        runRoad(ctx);

        returns::EcrRequest ecr;
        ecr.reportMonth = monthOf(c.month);
        const returns::EcrLines lines = returns::readEcrLines(ctx, ecr);
        ASSERT_EQ(lines.members.size(), 5u);
        double ecrWages = 0, edliWages = 0, employerShare = 0;
        std::map<QString, double> byUan;
        for (const auto& m : lines.members) {
            ecrWages += m.epfWages;
            edliWages += m.edliWages;
            employerShare += m.epfEpsDifference + m.epsContribution;
            byUan[m.uan] = m.epfWages;
        }
        EXPECT_NEAR(ecrWages, c.epfWages, 0.005);
        EXPECT_DOUBLE_EQ(byUan[QStringLiteral("100000000001")], 12000);
        EXPECT_DOUBLE_EQ(byUan[QStringLiteral("100000000002")], c.b2);
        EXPECT_DOUBLE_EQ(byUan[QStringLiteral("100000000004")], c.d4);
        EXPECT_DOUBLE_EQ(edliWages, 72000);
        EXPECT_DOUBLE_EQ(employerShare, 8640);

        returns::Form12ARequest form;
        form.reportMonth = monthOf(c.month);
        const returns::Form12AAmounts a = returns::form12AAmounts(ctx, form);
        EXPECT_NEAR(a.adminWages, c.epfWages, 0.005);
        EXPECT_DOUBLE_EQ(a.pfWages, 192000);
        EXPECT_EQ(a.admin, c.admin);
        EXPECT_EQ(a.edli, 360);
        EXPECT_DOUBLE_EQ(a.employer + a.pension, 8640);
    }
}

// A ceiling setting the run does not apply is named by its caption and the module of the Utility
// > Controls window that lists it: the module's rows hold that caption.
TEST_P(CompanyCeilingTest, CeilingNotesNameTheSettingsModuleInTheControlsWindow)
{
    Rebuild_Control_Rows(db());
    const statutory::Table pf = statutory::load(QStringLiteral("pf")).table;
    const statutory::Table esi = statutory::load(QStringLiteral("esi")).table;
    SettingValues pension, before;
    pension.setText(Setting::MaximumPensionableAmount, QStringLiteral("30000"));
    before.setText(Setting::MaximumPensionableAmountBeforeSEP2014, QStringLiteral("9000"));
    const std::optional<QString> notes[] = {
        engine::pensionSettingNote(pf, QDate(2024, 10, 1), QDate(2024, 10, 31), pension),
        engine::pensionSettingNote(pf, QDate(2014, 8, 1), QDate(2014, 8, 31), before),
        engine::ceilingSettingNote(esi, QStringLiteral("wage_ceiling"), QDate(2024, 6, 1), QDate(2024, 6, 30), Setting::ESICOnMaximumSalary,
                                   QStringLiteral("ESIC On Maximum Salary"), 15000),
    };
    const QStringList captions{QStringLiteral("Maximum Pensionable Amount"), QStringLiteral("Maximum Pensionable Amount Before SEP/2014"),
                               QStringLiteral("ESIC On Maximum Salary")};
    const QRegularExpression place(QStringLiteral("^The setting \"([^\"]+)\" \\(Utility > Controls, ([A-Za-z ]+ Module)\\) holds "));
    for (size_t i = 0; i < std::size(notes); ++i) {
        ASSERT_TRUE(notes[i]) << i;
        const QRegularExpressionMatch m = place.match(*notes[i]);
        ASSERT_TRUE(m.hasMatch()) << notes[i]->toStdString();
        EXPECT_EQ(m.captured(1), captions[qsizetype(i)]);
        QStringList listed;
        for (const ControlRow& r : Control_Rows(db(), m.captured(2)))
            listed << r.name;
        EXPECT_TRUE(listed.contains(captions[qsizetype(i)])) << m.captured(2).toStdString() << ": " << listed.join(u'|').toStdString();
    }
}

ZORV_INSTANTIATE_BACKENDS(CompanyCeilingTest);

} // namespace
