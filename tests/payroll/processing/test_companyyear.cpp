#include "core/settings.h"
#include "foundation/context/settingnumbers.h"
#include "loans/loanrecords.h"
#include "loans/loanschedule.h"
#include "masters/locationlogic.h"
#include "payroll/heads/formulatext.h"
#include "payroll/inputs/roadintake.h"
#include "payroll/processing/processingroad.h"
#include "revisions/increments/incrementstore.h"
#include "statutory/ecr.h"
#include "statutory/esi/esiupload.h"
#include "statutory/registers/pfregisters.h"
#include "tests/payroll/processing/companymonths.h"

#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>

using namespace zorv;
using namespace zorv::payroll;

namespace {

// One small company at a Pune location followed from April to August through the month's run:
// every figure below is worked by hand from the structure, the days and the rates in force
// (PF 12% on wages up to 15,000; EPS 8.33% of pension wages up to 15,000; ESI 0.75% of gross up
// to 21,000, rounded up to the rupee; Maharashtra PT 175 for 7,501-10,000, 200 above, women nil
// up to 25,000; welfare fund 25 in June).
//
// A1 man   Basic 14,000 HRA 5,000; 3 days' loss of pay in July (31 days). Conveyance, a head paid
//          by the days worked, is 10% of the full month's Basic: 1,400; July 1,400 x 28/31 =
//          1,264.5 -> 1,265 (outside PF, ESI and PT).
// B2 man   Basic 30,000 HRA 10,000; a loan of 50,000 recovered 5,000 a month from June.
// C3 man   Basic 12,000 HRA 4,000; raised to Basic 15,000 from 1 May by a document of July that
//          pays May's and June's arrears (61 days) in July.
// D4 man   Basic 10,000 HRA 2,000; joins on 16 June.
// E5 man   Basic 9,000 HRA 3,000; leaves on 20 July.
// F6 woman Basic 14,000 HRA 5,000; born 10 July 1966, 58 on 10 July 2024.
struct Expected {
    const char* code;
    int month;
    double basic, hra, pf, esi, pt, wf, loan, net;
    double eps;       // the pension share of the ECR line
    double ncp;       // days of loss of pay in the ECR line
    double days;      // days paid, the ESI upload's days
};

// clang-format off
const Expected kExpected[] = {
    // A1: 19,000 gross; PF 14,000 x 12% = 1,680; ESI 19,000 x 0.75% = 142.5 -> 143; EPS 14,000 x 8.33% = 1,166.2 -> 1,166
    // Nets hold A1's conveyance (below): 19,000 + 1,400 - 1,680 - 143 - 200 = 18,377
    {"A1", 4, 14000, 5000, 1680, 143, 200, 0, 0, 18377, 1166, 0, 30},
    {"A1", 5, 14000, 5000, 1680, 143, 200, 0, 0, 18377, 1166, 0, 31},
    {"A1", 6, 14000, 5000, 1680, 143, 200, 25, 0, 18352, 1166, 0, 30},           // less welfare fund 25
    // July: 14,000 x 28/31 = 12,645.16 -> 12,645; 5,000 x 28/31 = 4,516.13 -> 4,516; gross 17,161
    // PF 12,645 x 12% = 1,517.4 -> 1,517; ESI 17,161 x 0.75% = 128.7 -> 129; EPS 12,645 x 8.33% = 1,053.3 -> 1,053
    {"A1", 7, 12645, 4516, 1517, 129, 200, 0, 0, 16580, 1053, 3, 28},            // 17,161 + 1,265 - 1,517 - 129 - 200
    {"A1", 8, 14000, 5000, 1680, 143, 200, 0, 0, 18377, 1166, 0, 31},
    // B2: PF on the ceiling 15,000 x 12% = 1,800; EPS 1,250; gross 40,000 above ESI
    {"B2", 4, 30000, 10000, 1800, 0, 200, 0, 0, 38000, 1250, 0, 30},
    {"B2", 5, 30000, 10000, 1800, 0, 200, 0, 0, 38000, 1250, 0, 31},
    {"B2", 6, 30000, 10000, 1800, 0, 200, 25, 5000, 32975, 1250, 0, 30},         // 40,000 - 1,800 - 200 - 25 - 5,000
    {"B2", 7, 30000, 10000, 1800, 0, 200, 0, 5000, 33000, 1250, 0, 31},
    {"B2", 8, 30000, 10000, 1800, 0, 200, 0, 5000, 33000, 1250, 0, 31},
    // C3 before the document: 16,000 gross; PF 1,440; ESI 120; EPS 12,000 x 8.33% = 999.6 -> 1,000
    {"C3", 4, 12000, 4000, 1440, 120, 200, 0, 0, 14240, 1000, 0, 30},
    {"C3", 5, 12000, 4000, 1440, 120, 200, 0, 0, 14240, 1000, 0, 31},
    {"C3", 6, 12000, 4000, 1440, 120, 200, 25, 0, 14215, 1000, 0, 30},
    // July at 15,000 and the arrear of May and June on July's lines: Basic 15,000 + 3,000 x 2 = 21,000;
    // PF 1,800 + 6,000 x 12% = 2,520 (each earned month's 15,000 within the ceiling); ESI on
    // 25,000 x 0.75% = 187.5 -> 188; EPS of the month 1,250 (the arrear's own line below)
    {"C3", 7, 21000, 4000, 2520, 188, 200, 0, 0, 22092, 1250, 0, 31},          // 25,000 - 2,520 - 188 - 200
    {"C3", 8, 15000, 4000, 1800, 143, 200, 0, 0, 16857, 1250, 0, 31},
    // D4 joins 16 June: 15/30 days: Basic 5,000, HRA 1,000; PF 600; ESI 45; PT nil up to 7,500
    // EPS 5,000 x 8.33% = 416.5 -> 417
    // Days before joining or after leaving are outside service, not a non-contributory period: NCP 0
    {"D4", 6, 5000, 1000, 600, 45, 0, 25, 0, 5330, 417, 0, 15},                 // 6,000 - 600 - 45 - 25
    {"D4", 7, 10000, 2000, 1200, 90, 200, 0, 0, 10510, 833, 0, 31},              // EPS 10,000 x 8.33% = 833
    {"D4", 8, 10000, 2000, 1200, 90, 200, 0, 0, 10510, 833, 0, 31},
    // E5: 12,000 gross; PF 1,080; ESI 90; EPS 9,000 x 8.33% = 749.7 -> 750
    {"E5", 4, 9000, 3000, 1080, 90, 200, 0, 0, 10630, 750, 0, 30},
    {"E5", 5, 9000, 3000, 1080, 90, 200, 0, 0, 10630, 750, 0, 31},
    {"E5", 6, 9000, 3000, 1080, 90, 200, 25, 0, 10605, 750, 0, 30},
    // Leaves 20 July: 9,000 x 20/31 = 5,806.45 -> 5,806; 3,000 x 20/31 = 1,935.48 -> 1,935; gross 7,741
    // PF 5,806 x 12% = 696.7 -> 697; ESI 7,741 x 0.75% = 58.06 -> 59; PT 175; EPS 5,806 x 8.33% = 483.6 -> 484
    {"E5", 7, 5806, 1935, 697, 59, 175, 0, 0, 6810, 484, 0, 20},                // 7,741 - 697 - 59 - 175
    // F6: a woman on 19,000 pays no PT; net 19,000 - 1,680 - 143 = 17,177
    {"F6", 4, 14000, 5000, 1680, 143, 0, 0, 0, 17177, 1166, 0, 30},
    {"F6", 5, 14000, 5000, 1680, 143, 0, 0, 0, 17177, 1166, 0, 31},
    {"F6", 6, 14000, 5000, 1680, 143, 0, 25, 0, 17152, 1166, 0, 30},
    // 58 on 10 July: pension wages for 1-9 July: 14,000 x 9/31 = 4,064.5 -> 4,065; EPS x 8.33% = 338.6 -> 339
    {"F6", 7, 14000, 5000, 1680, 143, 0, 0, 0, 17177, 339, 0, 31},
    {"F6", 8, 14000, 5000, 1680, 143, 0, 0, 0, 17177, 0, 0, 31},                 // no pension after 58
};
// clang-format on

class CompanyYearTest : public test::CompanyMonthsTest {
protected:
    PayrollContext monthContext(int month) const
    {
        PayrollContext c = storedSettingsContext(QDate(2024, month, 1));
        // What a new company's creation stores: loans recovered by the runs, the welfare fund's head.
        if (c.settings.text(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary).isEmpty())
            c.settings.setText(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
        c.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        // The establishment's PF code, without which Form 6A is refused.
        c.settings.setText(Setting::PFCode, QStringLiteral("MHBAN0012345000"));
        return c;
    }
    void runMonth(int month)
    {
        for (const QString& a : shownBy(monthContext(month)))
            std::cout << "month " << month << ": " << a.toStdString() << "\n";
    }
    // The month's amount of a head, every line of the employee dated in the month.
    double head(const QString& code, int month, int headId) const { return paid(code, QDate(2024, month, 1), headId); }
    double att(const QString& code, int month, const char* column) const
    {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATT.%1), 0) FROM ATT INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID "
                                     "WHERE EMP.EMP_CODE = ? AND ATT.MONTH = ?")
                          .arg(QLatin1String(column)),
                      {code, QDate(2024, month, 1)});
    }
    int employee(const char* code, double b, double h, const QDate& doj, const char* gender, const QDate& dob, const char* uan)
    {
        const int id = addEmployee(QString::fromLatin1(code), b, h, location, doj);
        structure(id, welfare, 0);
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAMEP = UPPER(EMP_NAME), GENDER = ?, DOB = ?, UAN_NO = ?, PF_START_DATE = ?, ESI_NO = ? WHERE EMP_ID = ?"),
                  {QString::fromLatin1(gender), db::dateParam(dob), QString::fromLatin1(uan), db::dateParam(doj),
                   QStringLiteral("31000000") + QString::fromLatin1(uan).right(2), id});
        return id;
    }
    int welfare = 0, loanHead = 0, conveyance = 0;
};

TEST_P(CompanyYearTest, AprilToAugustMatchesTheHandWorkedFigures)
{
    // The Pune location, saved as the location form saves it: its state's slabs come with it.
    savePuneWorks();
    welfare = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    conveyance = addHead(QStringLiteral("Conveyance"), QStringLiteral("E"), true, false, false, false, QStringLiteral("MONTHLY"),
                         heads::joinFormula({QStringLiteral("[Basic_BAMOUNT]"), QStringLiteral("*"), QStringLiteral("10"),
                                             QStringLiteral("/"), QStringLiteral("100")}));
    loanHead = addHead(QStringLiteral("Loan"), QStringLiteral("D"), false);
    db().exec(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 2 WHERE ID = ?"), {loanHead}); // its column in the monthly input grid
    remakePfViews();

    const QDate old(2020, 1, 1);
    employee("A1", 14000, 5000, old, "M", QDate(1990, 1, 1), "100000000001");
    const int b2 = employee("B2", 30000, 10000, old, "M", QDate(1985, 1, 1), "100000000002");
    const int c3 = employee("C3", 12000, 4000, old, "M", QDate(1992, 1, 1), "100000000003");
    employee("D4", 10000, 2000, QDate(2024, 6, 16), "M", QDate(1999, 1, 1), "100000000004");
    const int e5 = employee("E5", 9000, 3000, old, "M", QDate(1995, 1, 1), "100000000005");
    const int f6 = employee("F6", 14000, 5000, old, "F", QDate(1966, 7, 10), "100000000006");
    structure(b2, loanHead, 0);
    structure(count(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = 'A1'")), conveyance, 0);
    const int a1 = count(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = 'A1'"));
    (void)f6;

    // B2's loan of 50,000 in ten instalments of 5,000 from June, with its schedule.
    const qint64 housing = loans::writeLoanHead(db(), {0, QStringLiteral("Housing"), 0});
    loans::LoanRecord l;
    l.empId = b2;
    l.loanHeadId = housing;
    l.edpsId = loanHead;
    l.loanAmount = 50000;
    l.instalment = 5000;
    l.instalments = 10;
    l.loanDate = june;
    l.loanType = loans::kTypeEmi;
    const qint64 loan = loans::writeLoan(db(), l);
    loans::Generate_Loan_Schedule(db(), loan, false);

    for (int month = 4; month <= 8; ++month) {
        const QDate m(2024, month, 1);
        if (month == 7) {
            // E5 leaves on 20 July; A1 loses 3 days of July.
            db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 7, 20), e5});
            addMonthRow(a1, m, 3);
            // C3's raise from 1 May, its arrears of May and June paid in July.
            raiseByDocument(monthContext(7), c3, basic, 15000, QDate(2024, 5, 1), 61);
        }
        runMonth(month);
    }

    for (const Expected& e : kExpected) {
        const QString code = QString::fromLatin1(e.code);
        const std::string at = std::string(e.code) + " month " + std::to_string(e.month);
        EXPECT_DOUBLE_EQ(head(code, e.month, basic), e.basic) << at << " Basic";
        EXPECT_DOUBLE_EQ(head(code, e.month, hra), e.hra) << at << " HRA";
        EXPECT_DOUBLE_EQ(head(code, e.month, pf), e.pf) << at << " PF";
        EXPECT_DOUBLE_EQ(head(code, e.month, esic), e.esi) << at << " ESI";
        EXPECT_DOUBLE_EQ(head(code, e.month, ptax), e.pt) << at << " PT";
        EXPECT_DOUBLE_EQ(head(code, e.month, welfare), e.wf) << at << " welfare fund";
        EXPECT_DOUBLE_EQ(head(code, e.month, loanHead), e.loan) << at << " loan";
        EXPECT_DOUBLE_EQ(att(code, e.month, "NET_EARNING"), e.net) << at << " net";
    }
    for (int month = 4; month <= 8; ++month)
        EXPECT_DOUBLE_EQ(head(QStringLiteral("A1"), month, conveyance), month == 7 ? 1265 : 1400) << "A1 conveyance month " << month;
    // Nobody is paid for August after leaving in July, nor before joining.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID "
                                   "WHERE EMP.EMP_CODE = 'E5' AND ATT.MONTH = ?"), {QDate(2024, 8, 1)}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID "
                                   "WHERE EMP.EMP_CODE = 'D4' AND ATT.MONTH < ?"), {june}), 0);

    // C3's arrear in July: (15,000 - 12,000) x 2 months = 6,000 of Basic; PF 6,000 x 12% = 720,
    // each earned month's wage 15,000 within the ceiling; ESI 6,000 x 0.75% = 45.
    EXPECT_DOUBLE_EQ(att("C3", 7, "AREAR"), 61);

    // The ECR of each month against the same figures.
    for (int month = 4; month <= 8; ++month) {
        returns::EcrRequest r;
        r.reportMonth = QDate(2024, month, 1);
        const returns::EcrLines lines = returns::readEcrLines(monthContext(month), r);
        std::map<QString, returns::ECR_Member_Line> byUan;
        for (const auto& m : lines.members)
            byUan[m.uan] = m;
        for (const Expected& e : kExpected) {
            if (e.month != month)
                continue;
            const QString uan = QStringLiteral("10000000000") + QString::fromLatin1(e.code).right(1);
            const std::string at = std::string(e.code) + " ECR month " + std::to_string(month);
            ASSERT_TRUE(byUan.count(uan)) << at;
            const auto& m = byUan[uan];
            // C3's arrear PF of 720 goes on the arrear line, not the member line.
            const double pfOfMonth = e.pf - (uan == QStringLiteral("100000000003") && month == 7 ? 720 : 0);
            EXPECT_DOUBLE_EQ(m.epfContribution, pfOfMonth) << at << " EPF";
            EXPECT_DOUBLE_EQ(m.epsContribution, e.eps) << at << " EPS";
            EXPECT_DOUBLE_EQ(m.epfEpsDifference, pfOfMonth - e.eps) << at << " EPF-EPS";
            EXPECT_DOUBLE_EQ(m.ncpDays, e.ncp) << at << " NCP days";
        }
        if (month == 7) {
            // The arrear line: EPF wages 6,000, EPF 720; pension 6,000 x 8.33% = 499.8 -> 500, difference 220.
            ASSERT_EQ(lines.arrears.size(), 1u);
            EXPECT_EQ(lines.arrears[0].uan, QStringLiteral("100000000003"));
            EXPECT_DOUBLE_EQ(lines.arrears[0].epfWages, 6000);
            EXPECT_DOUBLE_EQ(lines.arrears[0].epfContribution, 720);
            EXPECT_DOUBLE_EQ(lines.arrears[0].epsContribution, 500);
        } else {
            EXPECT_TRUE(lines.arrears.empty()) << month;
        }

        // The ESI upload of the month: the members covered, with the days paid and the wages ESI
        // was charged on (Basic + HRA); B2 above 21,000 is not covered and has no row.
        reports::ReportRequest q;
        q.month = q.fromDate = QDate(2024, month, 1);
        q.toDate = q.fromDate.addMonths(1).addDays(-1);
        const statutory::esi::EsiUploadRun upload = statutory::esi::esiUploadRows(monthContext(month), q);
        ASSERT_TRUE(upload.refusal.isEmpty()) << upload.refusal.toStdString();
        std::map<QString, statutory::esi::EsiUploadRow> byCode;
        for (const auto& row : upload.rows)
            byCode[row.empCode] = row;
        size_t covered = 0;
        for (const Expected& e : kExpected) {
            if (e.month != month || e.esi == 0)
                continue;
            ++covered;
            const std::string at = std::string(e.code) + " ESI upload month " + std::to_string(month);
            const auto it = byCode.find(QString::fromLatin1(e.code));
            ASSERT_NE(it, byCode.end()) << at;
            EXPECT_EQ(it->second.days, int(e.days)) << at << " days";
            EXPECT_DOUBLE_EQ(it->second.wages, e.basic + e.hra) << at << " wages";
        }
        if (month == 8) {
            // E5, gone on 20 July, is listed in August with no days and no wages.
            ++covered;
            const auto it = byCode.find(QStringLiteral("E5"));
            ASSERT_NE(it, byCode.end());
            EXPECT_EQ(it->second.days, 0);
            EXPECT_DOUBLE_EQ(it->second.wages, 0);
        }
        EXPECT_EQ(byCode.count(QStringLiteral("B2")), 0u) << "B2 in the ESI upload of month " << month;
        EXPECT_EQ(upload.rows.size(), covered) << "ESI upload rows of month " << month;
    }

    // Form 6A of the year: each member's PF and pension summed over his months of the table;
    // C3's pension also holds the 500 charged on his arrear in July.
    reports::ReportRequest year;
    year.month = QDate(2024, 8, 1);
    year.answers.insert(reports::kAnswerCompanyName, QStringLiteral("Test Company"));
    year.answers.insert(reports::kAnswerCompanyAddress, QStringLiteral("1 Station Road, Pune"));
    const reports::ReportJob form6a = statutory::pf::FORM6A_REGISTER(monthContext(8), year);
    std::map<QString, QSqlRecord> members;
    for (const QSqlRecord& r : db().rows(form6a.sql, form6a.params))
        members[r.value(QStringLiteral("EMP_CODE")).toString()] = r;
    EXPECT_EQ(members.size(), 6u);
    for (const char* code : {"A1", "B2", "C3", "D4", "E5", "F6"}) {
        double pfYear = 0, epsYear = 0;
        int months = 0;
        for (const Expected& e : kExpected)
            if (QLatin1String(e.code) == QLatin1String(code)) {
                pfYear += e.pf;
                epsYear += e.eps;
                ++months;
            }
        if (QLatin1String(code) == QLatin1String("C3"))
            epsYear += 500;
        const auto it = members.find(QString::fromLatin1(code));
        ASSERT_NE(it, members.end()) << code << " in Form 6A";
        EXPECT_DOUBLE_EQ(it->second.value(QStringLiteral("PF")).toDouble(), pfYear) << code << " Form 6A PF";
        EXPECT_DOUBLE_EQ(it->second.value(QStringLiteral("FPF_AMT")).toDouble(), epsYear) << code << " Form 6A pension";
        EXPECT_EQ(it->second.value(QStringLiteral("MONTHS")).toInt(), months) << code << " Form 6A months";
    }
}

ZORV_INSTANTIATE_BACKENDS(CompanyYearTest);

} // namespace
