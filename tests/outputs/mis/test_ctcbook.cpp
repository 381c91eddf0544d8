#include "outputs/mis/ctcbook.h"
#include "reports/registers/registers.h"
#include "tests/outputs/mis/misfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

std::string rowsOf(const workbook::Sheet& s, int first, int last, int columns)
{
    QStringList rows;
    for (int r = first; r <= last; ++r) {
        QStringList cells;
        for (int c = 1; c <= columns; ++c)
            cells << s.text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n')).toStdString();
}

class CtcBookTest : public test::MisTest {
protected:
    // Logged on in June: the book is June's whatever month the request holds.
    payroll::PayrollContext juneLogOn() const
    {
        payroll::PayrollContext c = context();
        c.monthStart = june;
        return c;
    }
};

TEST_P(CtcBookTest, CostToCompanyOfTheReportMonthWorkedByHand)
{
    // No head marked yet: no line of the cost to company, no book and no file.
    EXPECT_FALSE(currentCtcBook(juneLogOn(), request(july)).has_value());
    EXPECT_TRUE(CTC_Report_Excel(juneLogOn(), request(july)).isEmpty());
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID IN (?, ?, ?)"), {basic, hra, pf});
    // The log-on month is June, July picked on the form: June's rows and title. Without "Including Addl Charges on PF" the
    // employer's PF is its two shares alone.
    const QString file = CTC_Report_Excel(juneLogOn(), request(july));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^CTC_\\d{12}\\.XLS$")).match(QFileInfo(file).fileName()).hasMatch())
        << file.toStdString();
    EXPECT_EQ(ctcFileName(QDateTime(QDate(2023, 9, 9), QTime(14, 5, 30))), QStringLiteral("CTC_051409092023.XLS"));
    EXPECT_TRUE(olderFormat(file));   // a workbook of the older format, as its name says
    const workbook::Sheet s = firstSheet(file);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Test Company"));
    EXPECT_EQ(s.text(2, 1), QStringLiteral("1 Main Road"));
    EXPECT_EQ(s.text(3, 1), QStringLiteral("CTC Report (For the month of: June-2024)"));
    EXPECT_EQ(rowsOf(s, 4, 4, 18), "S.No|Emp Code|Emp Name|Department|Designation|DOB|DOJ|Location|Basic|HRA|Total Earning|PF|"
                                   "Total Deduction|Net Payable|Employer PF|Employer ESIC|Employer Welfare Fund|Total");
    // Rows in the order of the employees' ids; the head "ESIC" is not marked, so no one has a line
    // of it: Employer ESIC stays empty and out of the total, Meena's 390 too.
    EXPECT_EQ(rowsOf(s, 6, 9, 18),
              "1|10|Ravi Kumar|Accounts||17/May/1990|01/Jul/2019|Pune|15000|6000|21000|1800|1800|19200|1800||36|22836\n"
              "2|2|Asha Rao|Sales||17/May/1990|01/Jul/2019|Mumbai|20000|8000|28000|1800|1800|26200|1800||0|29800\n"
              "3|A7|Meena Shah|Accounts||17/May/1990|01/Jul/2019|Pune|10000|2000|12000|1200|1200|10800|1200||0|13200\n"
              "4|E9|John Dias|Accounts||17/May/1990|01/Jul/2019|Pune|5000||5000|600|600|4400|600||0|5600");
    EXPECT_EQ(s.lastRow(), 9);   // no total row

    // With the tick the EDLI contribution and the administration charges are added, as the salary
    // register works them: the month's 500 of administration shared by the employer's PF wages
    // (Asha's 15,000, her own 20,000 above the ceiling being hers alone; Ravi 15,000, Meena 10,000,
    // John 5,000: 166.67, 166.67, 111.11 and the rest 55.55), EDLI 0.5% of each (75, 75, 50, 25).
    db().execute(QStringLiteral("UPDATE EDPS SET EMPLR_CONTR = 1 WHERE ID = ?"), {pf});
    const workbook::Sheet withCharges = firstSheet(CTC_Report_Excel(juneLogOn(), request(july)));
    EXPECT_EQ(rowsOf(withCharges, 6, 9, 18),
              "1|10|Ravi Kumar|Accounts||17/May/1990|01/Jul/2019|Pune|15000|6000|21000|1800|1800|19200|2041.67||36|23077.67\n"
              "2|2|Asha Rao|Sales||17/May/1990|01/Jul/2019|Mumbai|20000|8000|28000|1800|1800|26200|2041.67||0|30041.67\n"
              "3|A7|Meena Shah|Accounts||17/May/1990|01/Jul/2019|Pune|10000|2000|12000|1200|1200|10800|1361.11||0|13361.11\n"
              "4|E9|John Dias|Accounts||17/May/1990|01/Jul/2019|Pune|5000||5000|600|600|4400|680.55||0|5680.55");

    payroll::PayrollContext clerk = juneLogOn();
    clerk.userName = QStringLiteral("CLERK");
    clerk.userId = 3;
    EXPECT_THROW(CTC_Report_Excel(clerk, request(july)), ReportInputError);
}

TEST_P(CtcBookTest, HeadCellsShowWholeRupeesWhileTheTotalsKeepThePaise)
{
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID IN (?, ?, ?)"), {basic, hra, pf});
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 20000.5 WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, basic});
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 8000.25 WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, hra});
    // 1,234.5 and 1,235.5 of Ravi's: 1,234 and 1,236 shown, the totals add 2,470.
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 1234.5 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {ravi, basic, june});
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 1235.5 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {ravi, hra, june});
    // Meena's 1,000.004 and 500.004: each 2-decimal amount would add to 1,500.00; as stored 1,500.008 gives 1,500.01.
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 1000.004 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {meena, basic, june});
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 500.004 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {meena, hra, june});
    const workbook::Sheet s = firstSheet(CTC_Report_Excel(juneLogOn(), request(july)));
    ASSERT_EQ(s.text(7, 3), QStringLiteral("Asha Rao"));
    // Halves go to the even rupee; Total Earning, Net Payable and Total carry the paise.
    EXPECT_EQ(rowsOf(s, 7, 7, 18).substr(std::string("2|2|Asha Rao|Sales||17/May/1990|01/Jul/2019|Mumbai|").size()),
              "20000|8000|28000.75|1800|1800|26200.75|1800||0|29800.75");
    EXPECT_EQ(rowsOf(s, 6, 6, 18).substr(std::string("1|10|Ravi Kumar|Accounts||17/May/1990|01/Jul/2019|Pune|").size()),
              "1234|1236|2470|1800|1800|670|1800||36|4306");
    EXPECT_EQ(rowsOf(s, 8, 8, 18).substr(std::string("3|A7|Meena Shah|Accounts||17/May/1990|01/Jul/2019|Pune|").size()),
              "1000|500|1500.01|1200|1200|300.01|1200||0|2700.01");
}

TEST_P(CtcBookTest, OfTwoLinesOfAHeadTheFirstThatIsNotZeroStands)
{
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID IN (?, ?, ?)"), {basic, hra, pf});
    line(asha, june, basic, 500);   // after 20000: left out of the cell and the totals
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 0 WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, hra});
    line(ravi, june, hra, 700);     // after 0: takes the cell
    const workbook::Sheet s = firstSheet(CTC_Report_Excel(juneLogOn(), request(july)));
    // Ravi: 15000 + 700 = 15700 earned, 15700 - 1800 = 13900 net, 15700 + 1800 + 36 = 17536 in all.
    EXPECT_EQ(rowsOf(s, 6, 7, 18),
              "1|10|Ravi Kumar|Accounts||17/May/1990|01/Jul/2019|Pune|15000|700|15700|1800|1800|13900|1800||36|17536\n"
              "2|2|Asha Rao|Sales||17/May/1990|01/Jul/2019|Mumbai|20000|8000|28000|1800|1800|26200|1800||0|29800");
}

TEST_P(CtcBookTest, DeductionHeadsAloneHaveNoTotalEarningColumn)
{
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID = ?"), {pf});
    const workbook::Sheet s = firstSheet(CTC_Report_Excel(juneLogOn(), request(july)));
    EXPECT_EQ(rowsOf(s, 4, 4, 16), "S.No|Emp Code|Emp Name|Department|Designation|DOB|DOJ|Location|PF|Total Deduction|Net Payable|"
                                   "Employer PF|Employer ESIC|Employer Welfare Fund|Total|");
    ASSERT_EQ(s.text(7, 3), QStringLiteral("Asha Rao"));
    EXPECT_EQ(rowsOf(s, 7, 7, 15).substr(std::string("2|2|Asha Rao|Sales||17/May/1990|01/Jul/2019|Mumbai|").size()),
              "1800|1800|-1800|1800||0|1800");
}

// Logged on in July with June picked on the form: the lines, the employer's charges and the title
// are July's (Ravi's one line of that month).
TEST_P(CtcBookTest, TheLogOnMonthStandsWhateverMonthIsPicked)
{
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID IN (?, ?, ?)"), {basic, hra, pf});
    const workbook::Sheet s = firstSheet(CTC_Report_Excel(context(), request(june)));
    EXPECT_EQ(s.text(3, 1), QStringLiteral("CTC Report (For the month of: July-2024)"));
    // No line of "PF" in July: the employer's PF stays empty and out of the total.
    EXPECT_EQ(rowsOf(s, 6, 6, 18), "1|10|Ravi Kumar|Accounts||17/May/1990|01/Jul/2019|Pune|99999||99999||0|99999|||0|99999");
    EXPECT_EQ(s.lastRow(), 6);
}

TEST_P(CtcBookTest, EmployerEsiNeedsALineOfEsicAndThePrintNameIsAsStored)
{
    // ESIC marked: Meena, the one with a line of it, gets her employer's ESI (390) in the cell and
    // the total; the others keep it empty. Asha's print name is blank: no fall-back to her name.
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID IN (?, ?, ?, ?)"), {basic, hra, pf, esic});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = '' WHERE EMP_ID = ?"), {asha});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = 'R. Kumar ' WHERE EMP_ID = ?"), {ravi});
    const workbook::Sheet s = firstSheet(CTC_Report_Excel(juneLogOn(), request(july)));
    EXPECT_EQ(rowsOf(s, 4, 4, 19), "S.No|Emp Code|Emp Name|Department|Designation|DOB|DOJ|Location|Basic|HRA|Total Earning|PF|ESIC|"
                                   "Total Deduction|Net Payable|Employer PF|Employer ESIC|Employer Welfare Fund|Total");
    EXPECT_EQ(rowsOf(s, 6, 8, 19),
              "1|10|R. Kumar |Accounts||17/May/1990|01/Jul/2019|Pune|15000|6000|21000|1800||1800|19200|1800||36|22836\n"
              "2|2||Sales||17/May/1990|01/Jul/2019|Mumbai|20000|8000|28000|1800||1800|26200|1800||0|29800\n"
              "3|A7|Meena Shah|Accounts||17/May/1990|01/Jul/2019|Pune|10000|2000|12000|1200|90|1290|10710|1200|390|0|13590");
}

// Codes, names of masters and head names are written as stored, blanks around them included.
TEST_P(CtcBookTest, TextsAndHeadNamesAreWrittenAsStored)
{
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID IN (?, ?)"), {basic, hra});
    db().execute(QStringLiteral("UPDATE EDPS SET EDPS = ' HRA ' WHERE ID = ?"), {hra});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = '10 ' WHERE EMP_ID = ?"), {ravi});
    db().execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ' Accounts' WHERE ID = ?"), {accounts});
    const workbook::Sheet s = firstSheet(CTC_Report_Excel(juneLogOn(), request(june)));
    EXPECT_EQ(rowsOf(s, 4, 4, 11), "S.No|Emp Code|Emp Name|Department|Designation|DOB|DOJ|Location|Basic| HRA |Total Earning");
    EXPECT_EQ(rowsOf(s, 6, 6, 4), "1|10 |Ravi Kumar| Accounts");
}

ZORV_INSTANTIATE_BACKENDS(CtcBookTest);

} // namespace
