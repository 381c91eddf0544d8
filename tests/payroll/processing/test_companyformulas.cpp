#include "loans/loanrecords.h"
#include "loans/loanschedule.h"
#include "payroll/heads/formulatext.h"
#include "tax/taxrun.h"
#include "tax/taxtables.h"
#include "tests/payroll/processing/companymonths.h"

#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>

using namespace zorv;
using namespace zorv::payroll;

namespace {

// A Pune company of 2026-27 with two formula heads ticked "Based on Days Worked", as a clerk
// writes them: HRA, 40% of the month's Basic as paid ([Basic_AAMOUNT]*40/100), and Special, a
// rate of 10% of the full month's Basic ([Basic_BAMOUNT]*10/100). Each figure worked by hand:
//
// F1  Basic 6,000; 2 days' loss of pay in July (31 days): Basic 6,000 x 29/31 = 5,612.90 -> 5,613;
//     HRA 40% of 5,613 = 2,245.2 -> 2,245 (not cut again to 2,100); Special 600 x 29/31 =
//     561.29 -> 561.
// F2  Basic 12,000, joins on 10 June (21 of 30 days): Basic 8,400; HRA 3,360 (not 2,352); Special
//     1,200 x 21/30 = 840.
// F3  Basic 12,000, leaves on 15 July (15 of 31 days): Basic 5,806.45 -> 5,806; HRA 2,322.4 ->
//     2,322 (not 1,124); Special 580.65 -> 581.
// F4  Basic 9,000 raised to 14,000 from 1 June by a document of August paying June's and July's
//     arrears (61 days): August's Basic 14,000 + 2 x 5,000 = 24,000; HRA 40% of it, 9,600 (5,600
//     for August and 4,000 of arrears, nothing added again); Special 1,400 + the difference of its
//     figures (1,400 - 900) for June and July, 1,000: 2,400. PF on Basic: 14,000 x 12% = 1,680
//     and the arrears (each month 9,000 + 5,000 within 15,000) 10,000 x 12% = 1,200: 2,880.
// F5  Basic 20,000 and a loan of 60,000 given on 28 April after April's run, 5,000 a month from
//     its loan date: nothing in April, May 10,000 (April's instalment, left unpaid, and May's),
//     June 5,000.
struct FormulaMonth {
    const char* code;
    int month;
    double basic, hra, special, pf, loan;
};

// clang-format off
const FormulaMonth kFormulaMonths[] = {
    {"F1", 6, 6000, 2400, 600, 720, 0},
    {"F1", 7, 5613, 2245, 561, 674, 0},        // PF 5,613 x 12% = 673.56 -> 674
    {"F2", 6, 8400, 3360, 840, 1008, 0},
    {"F2", 7, 12000, 4800, 1200, 1440, 0},
    {"F3", 6, 12000, 4800, 1200, 1440, 0},
    {"F3", 7, 5806, 2322, 581, 697, 0},        // PF 5,806 x 12% = 696.72 -> 697
    {"F4", 7, 9000, 3600, 900, 1080, 0},
    {"F4", 8, 24000, 9600, 2400, 2880, 0},
    {"F5", 4, 20000, 8000, 2000, 1800, 0},
    {"F5", 5, 20000, 8000, 2000, 1800, 10000},
    {"F5", 6, 20000, 8000, 2000, 1800, 5000},
};
// clang-format on

class CompanyFormulasTest : public test::CompanyMonthsTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2026;
        test::CompanyMonthsTest::SetUp();
    }
    PayrollContext monthContext(int month) const
    {
        PayrollContext c = storedSettingsContext(QDate(2026, month, 1));
        c.settings.setText(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
        return c;
    }
    double head(const QString& code, int month, int headId) const { return paid(code, QDate(2026, month, 1), headId); }
    int special = 0, loanHead = 0;
};

TEST_P(CompanyFormulasTest, FormulaHeadsDaysArrearsAndALoanGivenAfterItsMonth)
{
    // HRA on Basic as paid, Special a rate on the full month's Basic, both paid by the days worked.
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ?, FPRIORITY = 1 WHERE ID = ?"),
              {heads::joinFormula({QStringLiteral("[Basic_AAMOUNT]"), QStringLiteral("*"), QStringLiteral("40"), QStringLiteral("/"),
                                   QStringLiteral("100")}),
               hra});
    special = addHead(QStringLiteral("Special"), QStringLiteral("E"), true, false, false, false, QStringLiteral("MONTHLY"),
                      heads::joinFormula({QStringLiteral("[Basic_BAMOUNT]"), QStringLiteral("*"), QStringLiteral("10"), QStringLiteral("/"),
                                          QStringLiteral("100")}));
    loanHead = addHead(QStringLiteral("Loan"), QStringLiteral("D"), false);
    db().exec(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 2 WHERE ID = ?"), {loanHead});

    const QDate old(2020, 1, 1);
    const auto employee = [&](const char* code, double basicAmount, const QDate& doj) {
        const int id = addEmployee(QString::fromLatin1(code), basicAmount, 0, location, doj);
        structure(id, special, 0);
        return id;
    };
    employee("F1", 6000, old);
    employee("F2", 12000, QDate(2026, 6, 10));
    const int f3 = employee("F3", 12000, old);
    const int f4 = employee("F4", 9000, old);
    const int f5 = employee("F5", 20000, old);
    structure(f5, loanHead, 0);

    for (int month = 4; month <= 8; ++month) {
        const QDate m(2026, month, 1);
        if (month == 5) {
            // The loan given on 28 April, after April's run.
            const qint64 housing = loans::writeLoanHead(db(), {0, QStringLiteral("Housing"), 0});
            loans::LoanRecord l;
            l.empId = f5;
            l.loanHeadId = housing;
            l.edpsId = loanHead;
            l.loanAmount = 60000;
            l.instalment = 5000;
            l.instalments = 12;
            l.loanDate = QDate(2026, 4, 28);
            l.loanType = loans::kTypeEmi;
            const qint64 loan = loans::writeLoan(db(), l);
            loans::generateInstalments(monthContext(4), loan);
        }
        if (month == 7) {
            db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2026, 7, 15), f3});
            addMonthRow(count(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = 'F1'")), m, 2);
        }
        if (month == 8)
            raiseByDocument(monthContext(8), f4, basic, 14000, QDate(2026, 6, 1), 61);
        runRoad(monthContext(month));
    }

    for (const FormulaMonth& e : kFormulaMonths) {
        const QString code = QString::fromLatin1(e.code);
        const std::string at = std::string(e.code) + " month " + std::to_string(e.month);
        EXPECT_DOUBLE_EQ(head(code, e.month, basic), e.basic) << at << " Basic";
        EXPECT_DOUBLE_EQ(head(code, e.month, hra), e.hra) << at << " HRA";
        EXPECT_DOUBLE_EQ(head(code, e.month, special), e.special) << at << " Special";
        EXPECT_DOUBLE_EQ(head(code, e.month, pf), e.pf) << at << " PF";
        EXPECT_DOUBLE_EQ(head(code, e.month, loanHead), e.loan) << at << " loan";
    }
    // F4's HRA line carries its 4,000 of arrears, Special its 1,000, each once.
    const auto arrearOf = [&](int headId) {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATTS.PAMOUNT_PRV), 0) FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                                     "WHERE EMP.EMP_CODE = 'F4' AND ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?"),
                      {headId, QDate(2026, 8, 1), QDate(2026, 8, 31)});
    };
    EXPECT_DOUBLE_EQ(arrearOf(hra), 4000);
    EXPECT_DOUBLE_EQ(arrearOf(special), 1000);
}

// The kinds of formula the formula generator writes, each on a head paid by the days worked, as a
// clerk writes them, for a man and a woman, G1 and G2, on Basic 20,000 raised to 26,000 from
// 1 July 2026 by a document of September paying July's and August's arrears (62 days, 31 each):
//   HRA        on the month's days   ROUND([Basic_BAMOUNT]*40/100*({WORK_DAYS}-{ATT_LOP})/@MONTH_DAYS,0)
//   Special    on the rate           [Basic_BAMOUNT]*10/100
//   Conveyance on the amount as paid [Basic_AAMOUNT]*5/100
//   Medical    on a field            IF({GENDER}="F",[Basic_BAMOUNT]*3/100,[Basic_BAMOUNT]*2/100)
//   Washing    on the rate, marked "Arrear Not Applicable"   [Basic_BAMOUNT]*1/100
// July and August, no loss of pay: HRA 20,000 x 40% x 31/31 = 8,000, Special 2,000, Conveyance
// 1,000, Medical 400 (600 for G2), Washing 200. September (30 days) at 26,000: 10,400, 2,600,
// 1,300, 520 (780), 260; each arrear the figure's difference in July and in August:
//   HRA 2 x (10,400 - 8,000) = 4,800; Special 2 x 600 = 1,200; Conveyance 2 x 300 = 600 (5% of
//   Basic's own 12,000 of arrears); Medical 2 x 120 = 240 (2 x 180 = 360); Washing none.
struct FormulaArrear {
    const char* head;
    double july, september, arrear;
};

TEST_P(CompanyFormulasTest, EveryKindOfFormulaHeadIsPaidItsArrearFromTheEarnedMonths)
{
    const auto tokens = [](std::initializer_list<const char*> t) {
        QStringList out;
        for (const char* s : t)
            out << QString::fromLatin1(s);
        return heads::joinFormula(out);
    };
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ?, FPRIORITY = 1 WHERE ID = ?"),
              {tokens({"ROUND(", "[Basic_BAMOUNT]", "*40/100*(", "{WORK_DAYS}", "-", "{ATT_LOP}", ")/", "@MONTH_DAYS", ",0)"}), hra});
    const int specialHead = addHead(QStringLiteral("Special"), QStringLiteral("E"), true, false, false, false, QStringLiteral("MONTHLY"),
                                    tokens({"[Basic_BAMOUNT]", "*10/100"}));
    const int conveyance = addHead(QStringLiteral("Conveyance"), QStringLiteral("E"), true, false, false, false, QStringLiteral("MONTHLY"),
                                   tokens({"[Basic_AAMOUNT]", "*5/100"}));
    const int medical = addHead(QStringLiteral("Medical"), QStringLiteral("E"), true, false, false, false, QStringLiteral("MONTHLY"),
                                tokens({"IF(", "{GENDER}", "=\"F\",", "[Basic_BAMOUNT]", "*3/100,", "[Basic_BAMOUNT]", "*2/100)"}));
    const int washing = addHead(QStringLiteral("Washing"), QStringLiteral("E"), true, false, false, false, QStringLiteral("MONTHLY"),
                                tokens({"[Basic_BAMOUNT]", "*1/100"}));
    db().exec(QStringLiteral("UPDATE EDPS SET ARREARYN = 1 WHERE ID = ?"), {washing});

    const QDate old(2020, 1, 1);
    std::map<QString, int> ids;
    for (const char* code : {"G1", "G2"}) {
        const int id = addEmployee(QString::fromLatin1(code), 20000, 0, location, old);
        for (int h : {specialHead, conveyance, medical, washing})
            structure(id, h, 0);
        ids[QString::fromLatin1(code)] = id;
    }
    db().exec(QStringLiteral("UPDATE EMP SET GENDER = 'F' WHERE EMP_ID = ?"), {ids[QStringLiteral("G2")]});

    for (int month = 7; month <= 9; ++month) {
        if (month == 9) {
            int docNo = 0;
            for (const auto& [code, id] : ids)
                raiseByDocument(monthContext(9), id, basic, 26000, QDate(2026, 7, 1), 62, ++docNo);
        }
        runRoad(monthContext(month));
    }

    const struct {
        const char* code;
        FormulaArrear heads[5];
    } expected[] = {
        {"G1", {{"HRA", 8000, 10400, 4800}, {"Special", 2000, 2600, 1200}, {"Conveyance", 1000, 1300, 600}, {"Medical", 400, 520, 240},
                {"Washing", 200, 260, 0}}},
        {"G2", {{"HRA", 8000, 10400, 4800}, {"Special", 2000, 2600, 1200}, {"Conveyance", 1000, 1300, 600}, {"Medical", 600, 780, 360},
                {"Washing", 200, 260, 0}}},
    };
    const std::map<QString, int> headIds{{QStringLiteral("HRA"), hra},
                                         {QStringLiteral("Special"), specialHead},
                                         {QStringLiteral("Conveyance"), conveyance},
                                         {QStringLiteral("Medical"), medical},
                                         {QStringLiteral("Washing"), washing}};
    const auto arrear = [&](const QString& code, int headId) {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATTS.PAMOUNT_PRV), 0) FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                                     "WHERE EMP.EMP_CODE = ? AND ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?"),
                      {code, headId, QDate(2026, 9, 1), QDate(2026, 9, 30)});
    };
    // The part of September's arrear kept on an earned month's line.
    const auto part = [&](const QString& code, int headId, int month) {
        return number(QStringLiteral("SELECT COALESCE(SUM(ATTS.PAMOUNT_NEXT9), 0) FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                                     "WHERE EMP.EMP_CODE = ? AND ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?"),
                      {code, headId, QDate(2026, month, 1), QDate(2026, month, 1).addMonths(1).addDays(-1)});
    };
    for (const auto& e : expected) {
        const QString code = QString::fromLatin1(e.code);
        EXPECT_DOUBLE_EQ(head(code, 9, basic), 26000 + 12000) << e.code << " Basic";
        for (const FormulaArrear& f : e.heads) {
            const std::string at = std::string(e.code) + " " + f.head;
            const int id = headIds.at(QString::fromLatin1(f.head));
            EXPECT_DOUBLE_EQ(head(code, 7, id), f.july) << at << " July";
            EXPECT_DOUBLE_EQ(head(code, 8, id), f.july) << at << " August";
            EXPECT_DOUBLE_EQ(head(code, 9, id), f.september + f.arrear) << at << " September";
            EXPECT_DOUBLE_EQ(arrear(code, id), f.arrear) << at << " arrear";
            EXPECT_DOUBLE_EQ(part(code, id, 7), f.arrear / 2) << at << " July's part";
            EXPECT_DOUBLE_EQ(part(code, id, 8), f.arrear / 2) << at << " August's part";
        }
    }
}

// HRA a rate of 40% of the full month's Basic ([Basic_BAMOUNT]*40/100); Basic 7,000 raised to
// 12,000 from 1 July 2026 by a document of October paying July's, August's and September's
// arrears (92 days). October: Basic 12,000 + 3 x 5,000 = 27,000; HRA 4,800 and its arrear
// 3 x (4,800 - 2,800) = 6,000: 10,800. The monthly amount of each line, which the slip prints as
// the rate and the tax projection pays in each month to come, is 12,000 and 4,800, not 10,800.
// October's tax computation: HRA paid 6 x 2,800 + 10,800 = 27,600 and 4,800 for each of the five
// months to March: 51,600 (not 27,600 + 5 x 10,800 = 81,600); Basic 6 x 7,000 + 27,000 + 5 x
// 12,000 = 129,000.
TEST_P(CompanyFormulasTest, AFormulaHeadsMonthlyAmountLeavesOutTheArrearPaidWithIt)
{
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ?, FPRIORITY = 1 WHERE ID = ?"),
              {heads::joinFormula({QStringLiteral("[Basic_BAMOUNT]"), QStringLiteral("*"), QStringLiteral("40"), QStringLiteral("/"),
                                   QStringLiteral("100")}),
               hra});
    const int emp = addEmployee(QStringLiteral("H1"), 7000, 0, location, QDate(2020, 1, 1));
    for (int month = 4; month <= 10; ++month) {
        if (month == 10)
            raiseByDocument(monthContext(10), emp, basic, 12000, QDate(2026, 7, 1), 92);
        runRoad(monthContext(month));
    }
    const auto line = [&](int headId, const char* column) {
        return number(QStringLiteral("SELECT %1 FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?")
                          .arg(QLatin1String(column)),
                      {emp, headId, QDate(2026, 10, 1), QDate(2026, 10, 31)});
    };
    const struct {
        const char* head;
        int id;
        double amount, pamount, arrear;
    } october[] = {{"Basic", basic, 12000, 27000, 15000}, {"HRA", hra, 4800, 10800, 6000}};
    for (const auto& e : october) {
        SCOPED_TRACE(e.head);
        EXPECT_DOUBLE_EQ(line(e.id, "AMOUNT"), e.amount);
        EXPECT_DOUBLE_EQ(line(e.id, "PAMOUNT"), e.pamount);
        EXPECT_DOUBLE_EQ(line(e.id, "PAMOUNT_PRV"), e.arrear);
    }
    EXPECT_DOUBLE_EQ(head(QStringLiteral("H1"), 9, hra), 2800);

    const PayrollContext c = monthContext(10);
    db().exec(QStringLiteral("UPDATE EDPS SET TAXABLE = 1 WHERE ID IN (?, ?)"), {basic, hra});
    db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (?, ?)"), {c.fyId, emp});
    tax::RunRequest r;
    r.reportMonth = QDate(2026, 10, 1);
    r.employeeIds = {emp};
    r.workstation = QStringLiteral("PC1");
    r.mayWrite = true;
    r.amountInWords = [](double v) { return QString::number(v, 'f', 0); };
    const tax::RunResult done = tax::runTaxComputation(c, tax::TaxTables::load(), r);
    ASSERT_EQ(done.status, tax::RunStatus::Done) << done.message.toStdString();
    const auto yearIncome = [&](const char* ahead) {
        return number(QStringLiteral("SELECT GAMOUNT FROM WKCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ? AND AHEAD = ?"),
                      {done.runKey, emp, QString::fromLatin1(ahead)});
    };
    EXPECT_DOUBLE_EQ(yearIncome("HRA"), 51600);
    EXPECT_DOUBLE_EQ(yearIncome("Basic"), 129000);
}

ZORV_INSTANTIATE_BACKENDS(CompanyFormulasTest);

} // namespace
