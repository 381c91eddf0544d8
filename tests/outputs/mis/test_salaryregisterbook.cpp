#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"
#include "foundation/statutory/pfceilings.h"
#include "payroll/engine/pfesirecord.h"
#include "platform/workbook/workbookerror.h"
#include "outputs/mis/employercost.h"
#include "outputs/mis/misfiles.h"
#include "outputs/mis/salaryregisterbook.h"
#include "schema/tables.h"
#include "schema/views.h"
#include "tests/outputs/mis/misfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

// A row's cells joined by '|', to compare and print as one text.
std::string rowText(const workbook::Sheet& sheet, int row, int columns)
{
    QStringList out;
    for (int c = 1; c <= columns; ++c)
        out << sheet.text(row, c);
    return out.join(QLatin1Char('|')).toStdString();
}

QStringList split(const char* cells)
{
    return QString::fromUtf8(cells).split(QLatin1Char('|'));
}

std::string joined(const QStringList& cells)
{
    return cells.join(QLatin1Char('|')).toStdString();
}

const char* kHeadings =
    "Code|Name|Department|Desig|Grade|Location|State|Pay Mode|Bank Name|Bank A/c|IFSC Code|Father Name|PF No|UAN No|"
    "ESIC No|PAN|Aadhaar No|DOB|DOJ|DOR|Wkg. Days|LOP|Arrear Days|Prv LOP|Basic|HRA|Conveyance|PAN|Total|Basic|HRA|"
    "Conveyance|Bonus|PAN|Total Earning|PF|ESIC|Professional Tax|Advance|LWF|Total Deduction|Net Payable|Sheet No|Step|"
    "Gratuity_CTC|PF EMPLR|ESI EMPLR|LWF EMPLR|EMPLR Contr.|Total CTC|"
    "Cheque No|Remark|CL|PL";
const char* kPersonal = "0012345678901||Father|MH/PUN/123/45|100200300400|3100123456|ABCPR1234K";

QStringList employeeRow(const char* head, const char* tail)
{
    return split(head) + split(kPersonal) + split(tail);
}

class SalaryRegisterBookTest : public test::MisTest {
protected:
    QString run(const ReportRequest& req, RegisterLayout layout = RegisterLayout::Single, payroll::PayrollContext ctx = {})
    {
        if (!ctx.db.isOpen())
            ctx = context();
        SalaryRegisterRun r;
        r.layout = layout;
        return Salary_Register_Excel(ctx, req, r);
    }
};

TEST_P(SalaryRegisterBookTest, RegisterOfAChosenMonthWorkedByHand)
{
    // The log-on month is July; the register of June takes June's rows, title and file name.
    const QString file = run(request(june));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^SALARY_Jun-24[0-2][0-9][0-5][0-9]\\.xlsx$")).match(QFileInfo(file).fileName()).hasMatch())
        << file.toStdString();
    // The single layout writes the first sheet; the template's other sheets stay as they are.
    const workbook::Workbook book = open(file);
    ASSERT_EQ(book.sheetCount(), 9);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(book.sheets().at(i).lastRow(), 0) << i;
    const workbook::Sheet s = firstSheet(file);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Company Name :- Test Company"));
    EXPECT_EQ(s.text(2, 1), QStringLiteral("Company Address :- 1 Main Road"));
    EXPECT_EQ(s.text(3, 1), QStringLiteral("Salary Register For The Month of June-24"));
    const QStringList headings = split(kHeadings);
    const int n = int(headings.size());
    EXPECT_EQ(rowText(s, 4, n), joined(QStringList(n, QString())));
    EXPECT_EQ(rowText(s, 5, n + 1), joined(headings + QStringList{QString()}));

    // Codes that are numbers first by value, then the others. The employer's PF charge is 12% and
    // 0.5% administration on the PF wages and 0.5% EDLI on them up to 15,000: Asha's 20,000 give
    // 2,400 + 100 + 75.
    const QStringList asha = employeeRow("2|Asha Rao|Sales||B|Mumbai||Cash|",
        "XXXXXXXX9012|17/05/1990|01/07/2019||30|0|0|0|20000|8000|1600|500|28500|20000|8000|1600|1000|500|29500|"
        "1800|0|200|0|0|2000|27500|1||962|2575|0|0|3537|33037|||2|");
    const QStringList ravi = employeeRow("10|Ravi Kumar|Accounts||A|Pune|Maharashtra|NEFT|",
        "|17/05/1990|01/07/2019||30|0|0|0|15000|6000|0|0|21000|15000|6000|0|0|0|21000|"
        "1800|0|200|0|12|2012|18988|1||0|1950|0|36|1986|22986||||1.5");
    const QStringList meena = employeeRow("A7|Meena Shah|Accounts||B|Pune|Maharashtra|NEFT|",
        "|17/05/1990|01/07/2019||25|5|0|0|12000|2400|0|0|14400|10000|2000|0|0|0|12000|"
        "1200|90|0|-500|0|790|11210|1||0|1300|390|0|1690|13690||||");
    const QStringList john = employeeRow("E9|John Dias|Accounts||A|Pune|Maharashtra|Cheque|",
        "|17/05/1990|01/07/2019|15/06/2024|15|15|0|0|10000|0|0|0|10000|5000|0|0|0|0|5000|"
        "600|0|0|0|0|600|4400|1||0|650|0|0|650|5650||||");
    // The Total row has no caption, leaves the days, rates, "Total", "EMPLR Contr." and "Total CTC"
    // untotalled and shows a column's total only above 0 (the advance refunded, -500, stays empty).
    const QStringList total = QStringList(29, QString())
        + split("50000|16000|1600|1000|500|67500|5400|90|400||12|5402|62098|||962|6475|390|36|||||2|1.5");
    ASSERT_EQ(asha.size(), n);
    ASSERT_EQ(total.size(), n);
    EXPECT_EQ(rowText(s, 6, n), joined(asha));
    EXPECT_EQ(rowText(s, 7, n), joined(ravi));
    EXPECT_EQ(rowText(s, 8, n), joined(meena));
    EXPECT_EQ(rowText(s, 9, n), joined(john));
    EXPECT_EQ(rowText(s, 10, n), joined(total));
    EXPECT_EQ(s.lastRow(), 10);
    EXPECT_EQ(s.lastColumn(), n);
}

// The cost-to-company column shows a head to two decimals; the employer's contribution and the
// total cost add it as paid.
TEST_P(SalaryRegisterBookTest, EmployerContributionAddsTheCtcHeadsAsPaid)
{
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 962.345 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {asha, gratuity, june});
    const workbook::Sheet s = firstSheet(run(request(june)));
    const QStringList headings = split(kHeadings);
    const auto cell = [&](const char* heading) {
        return s.text(6, int(headings.indexOf(QLatin1String(heading))) + 1);
    };
    ASSERT_EQ(s.text(6, 1), QStringLiteral("2"));
    EXPECT_EQ(cell("Gratuity_CTC"), QStringLiteral("962.34"));
    EXPECT_EQ(cell("EMPLR Contr."), QStringLiteral("3537.345"));
    EXPECT_EQ(cell("Total CTC"), QStringLiteral("33037.345"));
}

TEST_P(SalaryRegisterBookTest, ResignedOnlyListsTheMonthsLeaversAndCurrentOnlyTheOthers)
{
    ReportRequest req = request(june);
    req.resignedOnly = true;
    workbook::Sheet s = firstSheet(run(req));
    // The settlement heads alone, and John alone.
    EXPECT_EQ(s.text(5, 25), QStringLiteral("Basic"));
    EXPECT_EQ(s.text(5, 28), QStringLiteral("Total Earning"));
    EXPECT_EQ(s.text(5, 29), QStringLiteral("PF"));
    EXPECT_EQ(s.text(6, 1), QStringLiteral("E9"));
    EXPECT_EQ(s.text(7, 1), QString());
    EXPECT_EQ(s.text(7, 31), QStringLiteral("4400"));
    EXPECT_EQ(s.lastRow(), 7);

    // Under setting 82 the date of leaving decides: still John, who left on 15 June.
    payroll::PayrollContext ctx = context();
    ctx.settings.setText(Setting::SalaryRegisterBasedOnDORYN, QStringLiteral("y"));
    db().execute(QStringLiteral("UPDATE EMP SET ACSET_DATE = NULL WHERE EMP_ID = ?"), {john});
    s = firstSheet(run(req, RegisterLayout::Single, ctx));
    EXPECT_EQ(s.text(6, 1), QStringLiteral("E9"));
    EXPECT_EQ(s.lastRow(), 7);

    req.resignedOnly = false;
    req.currentOnly = true;
    s = firstSheet(run(req, RegisterLayout::Single, ctx));
    QStringList codes;
    for (int r = 6; !s.text(r, 1).isEmpty(); ++r)
        codes << s.text(r, 1);
    EXPECT_EQ(codes, (QStringList{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("A7")}));
    EXPECT_EQ(s.lastRow(), 9);
}

TEST_P(SalaryRegisterBookTest, MultipleLayoutOrdersByGroupAndSumsEveryHeadPerGroup)
{
    const workbook::Workbook book = open(run(request(june), RegisterLayout::Multiple));
    ASSERT_EQ(book.sheetCount(), 9);
    const workbook::Sheet& byDept = book.sheets().at(1);
    QStringList codes;
    for (int r = 6; r <= 9; ++r)
        codes << byDept.text(r, 1) + QLatin1Char('/') + byDept.text(r, 3);
    EXPECT_EQ(codes.join(QLatin1Char(' ')), QStringLiteral("10/Accounts A7/Accounts E9/Accounts 2/Sales"));
    EXPECT_EQ(book.sheets().at(4).text(5, 5), QStringLiteral("Cost Center"));
    EXPECT_EQ(byDept.text(5, 5), QStringLiteral("Grade"));

    // Payable and recoverable heads by department, notional Conveyance left out, each head's line
    // numbered by its row; a department without lines of a head has no cell. The net per
    // department is its employees' net pay, the advance refund shown negative.
    const workbook::Sheet& sum = book.sheets().at(5);
    EXPECT_EQ(sum.text(3, 1), QStringLiteral("Summary of Salary-JV"));
    EXPECT_EQ(sum.text(4, 1), QStringLiteral("Salary For The Month of June-24"));
    const char* rows[] = {"S#|Particulars|Accounts|Sales|",
                          "Payable||||",
                          "7|Basic|30000|20000|",
                          "8|HRA|8000|8000|",
                          "9|Bonus||1000|",
                          "10|PAN||500|",
                          "Total||38000|29500|",
                          "Recoverable||||",
                          "13|PF|3600|1800|",
                          "14|ESIC|90||",
                          "15|Professional Tax|200|200|",
                          "16|Advance|-500||",
                          "17|LWF|12||",
                          "Total||3402|2000|",
                          "Grand Total||34598|27500|"};
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ(rowText(sum, 5 + i, 5), std::string(rows[i])) << "row " << 5 + i;
    EXPECT_EQ(sum.lastRow(), 19);
    EXPECT_EQ(sum.lastColumn(), 4);

    // A refund of 4,000 brings the recoverable total of Accounts to 3,600 + 90 + 200 - 4,000 + 12
    // = -98: no total cell and nothing taken from the grand total, which is the payable 38,000.
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = -4000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {meena, advance});
    const workbook::Sheet refund = open(run(request(june), RegisterLayout::Multiple)).sheets().at(5);
    EXPECT_EQ(rowText(refund, 16, 5), "16|Advance|-4000||");
    EXPECT_EQ(rowText(refund, 18, 5), "Total|||2000|");
    EXPECT_EQ(rowText(refund, 19, 5), "Grand Total||38000|27500|");
}

TEST_P(SalaryRegisterBookTest, SummaryAddsTheAmountsAsStored)
{
    // Ravi's HRA 6,000.005 and Meena's 2,000.005: each shows 6,000.00 and 2,000.00 on the register
    // (half to even), but the department's line adds the stored amounts, 8,000.01, and so do its
    // totals: payable 38,000.01, net 34,598.01.
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 6000.005 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {ravi, hra, june});
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 2000.005 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {meena, hra, june});
    const workbook::Sheet sum = open(run(request(june), RegisterLayout::Multiple)).sheets().at(5);
    EXPECT_EQ(rowText(sum, 8, 5), "8|HRA|8000.01|8000|");
    EXPECT_EQ(rowText(sum, 11, 5), "Total||38000.01|29500|");
    EXPECT_EQ(rowText(sum, 19, 5), "Grand Total||34598.01|27500|");
}

TEST_P(SalaryRegisterBookTest, SixtyHeadsEachKeepTheirOwnColumn)
{
    int expected = 0;
    for (int i = 1; i <= 60; ++i) {
        const int h = head(QStringLiteral("Allowance %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("E"), 100 + i);
        line(asha, june, h, i);
        expected += i;
    }
    const workbook::Sheet s = firstSheet(run(request(june)));
    QHash<QString, QList<int>> columns;
    for (int c = 1; c <= s.lastColumn(); ++c)
        columns[s.text(5, c)] << c;
    for (int i = 1; i <= 60; ++i) {
        const QString name = QStringLiteral("Allowance %1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(columns.value(name).size(), 2) << name.toStdString();   // rate and paid
        EXPECT_EQ(s.text(6, columns[name][1]), QString::number(i));
        EXPECT_EQ(s.text(10, columns[name][1]), QString::number(i));   // the Total row
    }
    const int earning = columns.value(QStringLiteral("Total Earning")).value(0);
    EXPECT_EQ(s.text(6, earning), QString::number(29500 + expected));
    EXPECT_EQ(s.text(10, earning), QString::number(67500 + expected));
}

TEST(SalaryRegisterFile, NamedByMonthHourAndMinute)
{
    EXPECT_EQ(salaryRegisterFileName(QDate(2019, 4, 1), QTime(15, 30, 59)), QStringLiteral("SALARY_Apr-191530.xlsx"));
    EXPECT_EQ(salaryRegisterFileName(QDate(2024, 12, 1), QTime(0, 5)), QStringLiteral("SALARY_Dec-240005.xlsx"));
}

TEST_P(SalaryRegisterBookTest, FilesArePrivateAndNothingIsWrittenOnARefusal)
{
    const QString first = run(request(june));
    EXPECT_TRUE(QFile::exists(first));
    const QFileInfo info(first);
    EXPECT_EQ(info.dir().dirName(), QStringLiteral("ADMIN"));
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    const QString folder = info.absolutePath();
    const auto count = [&folder] { return QDir(folder).entryList(QDir::Files).size(); };

    SalaryRegisterRun missing;
    missing.templateName = QStringLiteral("NOSUCH.XLS");
    EXPECT_THROW(Salary_Register_Excel(context(), request(june), missing), workbook::WorkbookError);
    EXPECT_EQ(count(), 1);

    try {
        run(request(QDate(2024, 5, 1)));
        ADD_FAILURE() << "a month without lines wrote a workbook";
    } catch (const ReportInputError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Record Not Found..."));
    }
    payroll::PayrollContext clerk = context();
    clerk.userName = QStringLiteral("CLERK");
    clerk.userId = 7;
    EXPECT_THROW(run(request(june), RegisterLayout::Single, clerk), ReportInputError);
    EXPECT_EQ(count(), 1);
}

// The name column is the print name as stored: blank stays blank, blanks around it stay.
TEST_P(SalaryRegisterBookTest, TheNameIsThePrintNameAsStored)
{
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = '' WHERE EMP_ID = ?"), {asha});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = ' R. Kumar' WHERE EMP_ID = ?"), {ravi});
    const workbook::Sheet s = firstSheet(run(request(june)));
    EXPECT_EQ(rowText(s, 6, 2), "2|");
    EXPECT_EQ(rowText(s, 7, 2), "10| R. Kumar");
    EXPECT_EQ(rowText(s, 8, 2), "A7|Meena Shah");
}

// Every text column shows its value as stored, blanks around it included; the department sheet
// still groups " Sales " with the others of that department.
TEST_P(SalaryRegisterBookTest, TextsAreWrittenAsStored)
{
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ' 2', FATHER = ' Father ', PAN_NO = 'ABCPR1234K ', UDF1 = ' S1' "
                                "WHERE EMP_ID = ?"),
                 {asha});
    db().execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ' Sales ' WHERE ID = ?"), {sales});
    db().execute(QStringLiteral("UPDATE ATT SET CHEQUE_NO1 = ' 000123', CHEQUE_NO2 = 'paid ' WHERE EMP_ID = ? AND MONTH = ?"),
                 {asha, june});
    const workbook::Workbook book = open(run(request(june), RegisterLayout::Multiple));
    const QStringList headings = split(kHeadings);
    const auto column = [&](const char* heading) { return int(headings.indexOf(QLatin1String(heading))) + 1; };
    const workbook::Sheet& s = book.sheets().at(0);
    const struct {
        const char* heading;
        const char* value;
    } cases[] = {{"Code", " 2"},         {"Department", " Sales "}, {"Father Name", " Father "}, {"PAN", "ABCPR1234K "},
                 {"Step", " S1"},        {"Cheque No", " 000123"},  {"Remark", "paid "}};
    ASSERT_EQ(s.text(6, 2), QStringLiteral("Asha Rao"));
    for (const auto& c : cases)
        EXPECT_EQ(s.text(6, column(c.heading)), QString::fromUtf8(c.value)) << c.heading;
    // The department summary: one column per department, its heading as first met.
    const workbook::Sheet& summary = book.sheets().at(5);
    EXPECT_EQ(summary.text(5, 3), QStringLiteral("Accounts"));
    EXPECT_EQ(summary.text(5, 4), QStringLiteral("Sales"));
    EXPECT_EQ(summary.text(5, 5), QString());
}

TEST_P(SalaryRegisterBookTest, UserSeesOnlyHisLocations)
{
    payroll::PayrollContext ctx = context();
    ctx.userLocations = {mumbai};
    const workbook::Sheet s = firstSheet(run(request(june), RegisterLayout::Single, ctx));
    EXPECT_EQ(s.text(6, 1), QStringLiteral("2"));
    EXPECT_EQ(s.lastRow(), 7);
}

TEST_P(SalaryRegisterBookTest, EmployerPfAndEsiFollowTheRatesOfEachMonth)
{
    // One member of 1,00,000 PF wages and 15,000 ESI wages across the change of the register's PF
    // charge with the administration charges (0.65% to 0.5% on 1 June 2018) and of the employer's
    // ESI rate (4.75% to 3.25% on 1 July 2019). The contribution record is rebuilt by the engine.
    const int emp = employee(QStringLiteral("R1"), QStringLiteral("Rate Case"), mumbai, sales, gradeA, QStringLiteral("NEFT"));
    db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pf});
    db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, esic});
    const struct {
        QDate month;
        const char* pf; const char* esi;
    } cases[] = {
        {QDate(2018, 5, 1), "13150", "0"},   // 12,000 x 13.15 / 12
        {QDate(2018, 6, 1), "12575", "0"},   // 12,000 + 500 + 75
        {QDate(2019, 6, 1), "0", "713"},
        {QDate(2019, 7, 1), "0", "488"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        month(emp, c.month, 30);
        line(emp, c.month, basic, 100000);
        if (c.month.year() == 2018)
            line(emp, c.month, pf, 12000, 12000, 100000);
        else
            line(emp, c.month, esic, 113, 113, 15000);
        payroll::PayrollContext ctx = context();
        ctx.fyStart = QDate(c.month.year(), 4, 1);
        ctx.fyEnd = QDate(c.month.year() + 1, 3, 31);
        ctx.cycles = payroll::salaryCycleTable(c.month.year(), QDate());
        ctx.monthStart = c.month;
        ctx.monthEnd = QDate(c.month.year(), c.month.month(), c.month.daysInMonth());
        payroll::engine::PfEsiSelection sel;
        sel.month = c.month;
        payroll::engine::updatePfEsi(ctx, sel);
        const workbook::Sheet s = firstSheet(run(request(c.month)));
        QHash<QString, int> col;
        for (int k = s.lastColumn(); k >= 1; --k)
            col[s.text(5, k)] = k;
        ASSERT_EQ(s.text(6, 1), QStringLiteral("R1"));
        EXPECT_EQ(s.text(6, col[QStringLiteral("PF EMPLR")]), QLatin1String(c.pf));
        EXPECT_EQ(s.text(6, col[QStringLiteral("ESI EMPLR")]), QLatin1String(c.esi));
        EXPECT_FALSE(col.contains(QStringLiteral("Pension EMPLR")));
    }
}

// The register's employer PF charge of one employee: the grossing up before June 2018, the month's
// own EDLI wages up to 15,000 after it, and the arrear EDLI wages from the earlier months' pay
// paid in the month or from loss-of-pay days given back, each cut at the ceiling; an arrear of
// the year before is read from its copy.
TEST_P(SalaryRegisterBookTest, EmployerPfOfTheRegisterWorkedByHand)
{
    db().execute(QStringLiteral("UPDATE EDPS SET PF = 1 WHERE ID = ?"), {basic});
    const QDate april(2018, 4, 1), may(2018, 5, 1), jun(2018, 6, 1);
    const QDate march19(2019, 3, 1), april19(2019, 4, 1);
    const struct {
        const char* name;
        QDate month;
        double pfPaid, wages, wagesOfArrears;
        double earlierPaid, earlierArrear;       // the earlier month's PF-wage pay and the part of it paid in June
        double givenBackDays, fullAmount;        // its days given back in June and its full amount
        QDate earlier;                           // the earlier month
        double expected;
    } cases[] = {
        {"May, PF 1800", may, 1800, 15000, 0, 0, 0, 0, 0, may, 1972},
        {"May, PF 600", may, 600, 5000, 0, 0, 0, 0, 0, may, 658},
        {"June, 20000", jun, 2400, 20000, 0, 0, 0, 0, 0, may, 2575},
        {"June, 12345", jun, 1481, 12345, 0, 0, 0, 0, 0, may, 1605},
        {"June, arrear over the ceiling", jun, 2400, 20000, 5000, 12000, 5000, 0, 0, may, 2590},
        {"June, earlier month at the ceiling", jun, 2400, 20000, 5000, 16000, 5000, 0, 0, may, 2575},
        {"June, arrear within the ceiling", jun, 2400, 20000, 5000, 8000, 5000, 0, 0, may, 2600},
        // 15,000 paid in June, 5,000 of it May's arrear: EDLI on June's own 10,000 and on May's
        // 5,000 (1,800 + 75 + 50 + 25), not on 15,000 and 5,000 again.
        {"June, arrear within the month's wages", jun, 1800, 15000, 5000, 8000, 5000, 0, 0, may, 1950},
        {"June, days given back", jun, 2400, 20000, 5000, 14000, 0, -2, 15000, may, 2580},
        {"June, days given back over the ceiling", jun, 2400, 20000, 5000, 14500, 0, -2, 15000, may, 2578},
        // Ten days at 15,000 over the 30 average working days, not May's 31: 5,000 of arrear
        // wages, EDLI 25 (not 24.19, 2,599).
        {"June, ten days given back", jun, 2400, 20000, 5000, 8000, 0, -10, 15000, may, 2600},
        // April's days are April 2018's, the year's first month.
        {"June, April's days given back", jun, 2400, 20000, 5000, 8000, 0, -10, 15000, april, 2600},
        // May's 5,000 traced in June: two of May's days given back are in it already, not 1,000
        // more EDLI wages (2,605).
        {"June, arrear traced and days given back", jun, 2400, 20000, 5000, 8000, 5000, -2, 15000, may, 2600},
        // March 2019's 5,000 paid in April 2019 is in the copy of the year before: EDLI on
        // 15,000 + 5,000, 2,400 + 100 + 100 (2,575 without the copy).
        {"April, March's arrear in the year before's copy", april19, 2400, 20000, 5000, 8000, 5000, 0, 0, march19, 2600},
    };
    payroll::PayrollContext ctx = context();
    ctx.settings.setText(Setting::AverageWorkingDay, QStringLiteral("30"));
    ctx.settings.setText(Setting::PreviousYearDatabaseShortName, QStringLiteral("PRV"));
    db().exec(schema::createTableSql(schema::copyOf(*schema::findTable(QStringLiteral("ATTS")), QStringLiteral("ATTS_PRV")), backend()));
    const auto yearStart = [](const QDate& m) { return QDate(m.month() < 4 ? m.year() - 1 : m.year(), 4, 1); };
    int n = 0;
    QHash<int, const char*> names;
    QHash<int, double> expected;
    for (const auto& c : cases) {
        const int emp = employee(QStringLiteral("P%1").arg(++n), QString::fromLatin1(c.name), mumbai, sales, gradeA, QStringLiteral("NEFT"));
        names.insert(emp, c.name);
        expected.insert(emp, c.expected);
        // The month's own pension wages as the run stores them, within the 15,000 of 2018-19.
        pfEsi(month(emp, c.month, 30), 0, 0, 0, std::min(c.wages - c.wagesOfArrears, 15000.0));
        line(emp, c.month, pf, c.pfPaid, c.pfPaid, c.wages);
        db().execute(QStringLiteral("UPDATE ATTS SET ON_AMT_PRV = ? WHERE EMP_ID = ? AND EDPS_ID = ?"), {c.wagesOfArrears, emp, pf});
        if (c.earlierPaid > 0 && c.earlier < yearStart(c.month)) {
            db().insert(QStringLiteral("INSERT INTO ATTS_PRV (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PAMOUNT_NEXT%1) "
                                       "VALUES (?, ?, ?, ?, ?, 0, ?)").arg(c.month.month()),
                        {emp, c.earlier, basic, c.fullAmount > 0 ? c.fullAmount : c.earlierPaid, c.earlierPaid, c.earlierArrear});
        } else if (c.earlierPaid > 0) {
            line(emp, c.earlier, basic, c.earlierPaid, c.fullAmount > 0 ? c.fullAmount : c.earlierPaid);
            db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT_NEXT%1 = ? WHERE EMP_ID = ? AND MONTH = ?").arg(c.month.month()),
                         {c.earlierArrear, emp, c.earlier});
        }
        if (c.givenBackDays != 0) {
            db::Params days{emp, c.month};
            for (int k = 1; k <= 12; ++k)
                days << (k == c.earlier.month() ? c.givenBackDays : 0.0);
            db().insert(QStringLiteral("INSERT INTO PRV_LWP (EMP_ID, MONTH, MONTH1, MONTH2, MONTH3, MONTH4, MONTH5, MONTH6, MONTH7, "
                                       "MONTH8, MONTH9, MONTH10, MONTH11, MONTH12, PRV_YEARYN) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                        days);
        }
    }
    QHash<int, double> charges;
    for (const QDate& m : {may, jun, april19}) {
        ctx.fyStart = yearStart(m);
        ctx.fyEnd = ctx.fyStart.addYears(1).addDays(-1);
        const QHash<int, double> month = registerEmployerPfs(ctx, m);
        for (auto it = month.begin(); it != month.end(); ++it)
            charges.insert(it.key(), it.value());
    }
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(charges.value(it.key(), -1), it.value()) << names[it.key()];

    // The arrear part of one earlier month, cut at the ceiling; a part taken back counts only
    // where the month's wages are within it.
    const statutory::PfWageCap flat = statutory::PfWageCap::flat(15000);
    EXPECT_EQ(arrearEdliPart(flat, 12000, 5000), 3000);
    EXPECT_EQ(arrearEdliPart(flat, 16000, 5000), 0);
    EXPECT_EQ(arrearEdliPart(flat, 8000, 5000), 5000);
    EXPECT_EQ(arrearEdliPart(flat, 14000, 1000), 1000);
    EXPECT_EQ(arrearEdliPart(flat, 14000, -1000), -1000);
    EXPECT_EQ(arrearEdliPart(flat, 20000, -1000), 0);
    // September 2026, 16 days at 15,000 and 14 at 25,000: 22,000 and 2,000 more, 19,200 - 18,266.67;
    // 12,000 and 5,000 more, 15,933.33 - 12,000.
    const statutory::PfWageCap september =
        statutory::PfWageCap::over(statutory::load(QStringLiteral("pf")).table, {}, statutory::PfWage::Edli, QDate(2026, 9, 1)).value();
    EXPECT_DOUBLE_EQ(arrearEdliPart(september, 22000, 2000), 933.33);
    EXPECT_DOUBLE_EQ(arrearEdliPart(september, 12000, 5000), 3933.33);
}

// The register's employer PF charge around the rise of the wage ceiling to 25,000 on 17
// September 2026, settings 71 and 72 of 15,000 yielding to the law: 12% and 0.5% of the PF wages
// and 0.5% EDLI on the month's own pension wages as stored under each day's ceiling (already
// capped over September, taken as they are: 18,266.67, not cut again to 16,524.45), and on an arrear
// under the ceiling of the month it was earned in: August's 5,000 beside August's own 12,000 is
// 3,000 under August's 15,000 (not 5,000 under October's 25,000); September's 2,000 beside its
// own 22,000 is 933.33.
TEST_P(SalaryRegisterBookTest, EmployerPfAroundTheRiseOfTheCeilingIn2026)
{
    db().execute(QStringLiteral("UPDATE EDPS SET PF = 1 WHERE ID = ?"), {basic});
    const QDate aug(2026, 8, 1), sep(2026, 9, 1), oct(2026, 10, 1);
    const struct {
        const char* name;
        QDate month;
        double pfWages, pfPaid;         // the PF line's wages (capped) and the employee's PF
        double arrear;                  // the wages of an earlier month's arrear paid in the month
        QDate earlier;                  // that month
        double earlierOwn;              // its own pay
        double expected;
    } cases[] = {
        {"August, 12,000", aug, 12000, 1440, 0, {}, 0, 1560},          // 1,440 + 60 + 60
        {"August, 22,000", aug, 15000, 1800, 0, {}, 0, 1950},          // 1,800 + 75 + 75
        {"August, 30,000", aug, 15000, 1800, 0, {}, 0, 1950},
        {"September, 12,000", sep, 12000, 1440, 0, {}, 0, 1560},
        {"September, 22,000", sep, 18266.67, 2192, 0, {}, 0, 2375},    // 2,192.00 + 91.33 + 91.33 = 2,374.67
        {"September, 30,000", sep, 19666.67, 2360, 0, {}, 0, 2557},    // 2,360.00 + 98.33 + 98.33 = 2,556.67
        {"October, 12,000", oct, 12000, 1440, 0, {}, 0, 1560},
        {"October, 22,000", oct, 22000, 2640, 0, {}, 0, 2860},         // 2,640 + 110 + 110
        {"October, 30,000", oct, 25000, 3000, 0, {}, 0, 3250},         // 3,000 + 125 + 125
        // 22,000 of October and 3,000 of August's arrear (its part under August's 15,000): 3,125
        // on 25,000, EDLI 110 on October's own and 15 on the arrear.
        {"October, an arrear of August", oct, 25000, 3000, 3000, aug, 12000, 3250},
        // 22,000 of October and 933.33 of September's arrear: 2,866.67 + 110 + 4.67.
        {"October, an arrear of September", oct, 22933.33, 2752, 933.33, sep, 22000, 2981},
    };
    payroll::PayrollContext ctx = context();
    ctx.fyStart = QDate(2026, 4, 1);
    ctx.fyEnd = QDate(2027, 3, 31);
    ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    ctx.settings.setText(Setting::MaximumPensionableAmount, QStringLiteral("15000"));
    int n = 0;
    QHash<int, const char*> names;
    QHash<int, double> expected;
    for (const auto& c : cases) {
        const int emp = employee(QStringLiteral("Q%1").arg(++n), QString::fromLatin1(c.name), mumbai, sales, gradeA, QStringLiteral("NEFT"));
        names.insert(emp, c.name);
        expected.insert(emp, c.expected);
        // The month's own pension wages as the run stores them: its PF wages, already capped.
        pfEsi(month(emp, c.month, 30), 0, 0, 0, c.pfWages - c.arrear);
        line(emp, c.month, pf, c.pfPaid, c.pfPaid, c.pfWages);
        if (c.arrear > 0) {
            db().execute(QStringLiteral("UPDATE ATTS SET ON_AMT_PRV = ? WHERE EMP_ID = ? AND EDPS_ID = ?"), {c.arrear, emp, pf});
            // The earlier month's pay, of which the part paid in October is the arrear.
            const double part = c.earlier == aug ? 5000 : 2000;
            line(emp, c.earlier, basic, c.earlierOwn);
            db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT_NEXT10 = ? WHERE EMP_ID = ? AND MONTH = ?"), {part, emp, c.earlier});
        }
    }
    QHash<int, double> charges;
    for (const QDate& m : {aug, sep, oct}) {
        const QHash<int, double> month = registerEmployerPfs(ctx, m);
        for (auto it = month.begin(); it != month.end(); ++it)
            charges.insert(it.key(), it.value());
    }
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(charges.value(it.key(), -1), it.value()) << names[it.key()];
}

// The month's EDLI contribution and administration charges shared over the members by their
// insurance and PF wages, around the rise of the ceiling in September 2026 (settings 71 and 72 of
// 15,000): the insurance wages of September are the PF wages as capped over its days (12,000,
// 18,266.67, 19,666.67: EDLI 0.5% of 49,933.34 = 249.67, to the nearest rupee 250), not cut a
// second time (16,524.45 and 17,177.78: 229). Administration 0.5% is below its 500 minimum.
TEST_P(SalaryRegisterBookTest, EmployerChargesSharedByTheWagesOfTheMonthsDays)
{
    const QDate aug(2026, 8, 1), sep(2026, 9, 1), oct(2026, 10, 1);
    const struct {
        QDate month;
        double wages[3], pf[3];
        double edli[3], admin[3];
    } cases[] = {
        {aug, {12000, 15000, 15000}, {1440, 1800, 1800}, {60, 75, 75}, {142.86, 178.57, 178.57}},
        {sep, {12000, 18266.67, 19666.67}, {1440, 2192, 2360}, {60.08, 91.46, 98.46}, {120.16, 182.91, 196.93}},
        {oct, {12000, 22000, 25000}, {1440, 2640, 3000}, {60, 110, 125}, {101.69, 186.44, 211.87}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        payroll::PayrollContext ctx = context();
        ctx.fyStart = QDate(2026, 4, 1);
        ctx.fyEnd = QDate(2027, 3, 31);
        ctx.monthStart = c.month;
        ctx.monthEnd = QDate(c.month.year(), c.month.month(), c.month.daysInMonth());
        ctx.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
        ctx.settings.setText(Setting::MaximumPensionableAmount, QStringLiteral("15000"));
        int ids[3];
        for (int i = 0; i < 3; ++i) {
            ids[i] = employee(QStringLiteral("S%1%2").arg(c.month.month()).arg(i), QStringLiteral("Share"), mumbai, sales, gradeA,
                              QStringLiteral("NEFT"));
            pfEsi(month(ids[i], c.month, 30), c.pf[i] - money::rupees(c.wages[i] * 8.33 / 100), money::rupees(c.wages[i] * 8.33 / 100), 0,
                  c.wages[i]);
            line(ids[i], c.month, pf, c.pf[i], c.pf[i], c.wages[i]);
        }
        const QHash<int, EmployerCost> costs = employerCosts(ctx, c.month);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(costs.value(ids[i]).edli, c.edli[i]) << i;
            EXPECT_DOUBLE_EQ(costs.value(ids[i]).admin, c.admin[i]) << i;
        }
    }
}

TEST(SalaryRegisterTypeAnswer, OnlyAnMMeansMultiple)
{
    const struct {
        const char* answer;
        RegisterLayout layout;
    } cases[] = {{"M", RegisterLayout::Multiple}, {" m ", RegisterLayout::Multiple}, {"S", RegisterLayout::Single},
                 {"", RegisterLayout::Single},    {"MM", RegisterLayout::Single},    {"x", RegisterLayout::Single}};
    for (const auto& c : cases)
        EXPECT_EQ(registerLayoutOf(QString::fromLatin1(c.answer)), c.layout) << c.answer;
    // The question as worded: the two letters and their names, a line break between them.
    EXPECT_EQ(kRegisterTypePrompt, QStringLiteral("S    Single\r\nM     Multiple"));
}

TEST(MisFiles, CodesAndAadhaar)
{
    EXPECT_TRUE(codeOrderLess(QStringLiteral("2"), QStringLiteral("10")));
    EXPECT_TRUE(codeOrderLess(QStringLiteral("10"), QStringLiteral("A7")));
    EXPECT_FALSE(codeOrderLess(QStringLiteral("A7"), QStringLiteral("10")));
    EXPECT_TRUE(codeOrderLess(QStringLiteral("a1"), QStringLiteral("B0")));
    EXPECT_EQ(maskedAadhaar(QStringLiteral("1234 5678 9012")), QStringLiteral("XXXXXXXX9012"));
    EXPECT_EQ(maskedAadhaar(QString()), QString());
    EXPECT_EQ(maskedAadhaar(QStringLiteral("123")), QStringLiteral("XXX"));
}

// The employer's welfare fund by the state's dated rule: in Haryana twice the employee's
// deduction of the month, elsewhere the location's share of the month the fund fell due in.
TEST_P(SalaryRegisterBookTest, EmployerWelfareFundFollowsTheStatesRule)
{
    const auto cell = [](const workbook::Sheet& s, int row, const char* heading) {
        for (int c = 1; c <= s.lastColumn(); ++c)
            if (s.text(5, c) == QLatin1String(heading))
                return s.text(row, c);
        return QStringLiteral("no column ") + QLatin1String(heading);
    };
    // Ravi (row 7) paid 12 at Pune; Meena (row 8), also of Pune, paid none.
    const qint64 haryana = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('Haryana')"), {});
    db().execute(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = 34 WHERE ID = ?"), {haryana, pune});
    workbook::Sheet s = firstSheet(run(request(june)));
    ASSERT_EQ(s.text(7, 1), QStringLiteral("10"));
    EXPECT_EQ(cell(s, 7, "LWF EMPLR"), QStringLiteral("24"));
    EXPECT_EQ(cell(s, 7, "EMPLR Contr."), QStringLiteral("1974"));   // 1,986 with 36 before
    EXPECT_EQ(cell(s, 7, "Total CTC"), QStringLiteral("22974"));
    EXPECT_EQ(cell(s, 8, "LWF EMPLR"), QStringLiteral("0"));
    EXPECT_EQ(cell(s, 10, "LWF EMPLR"), QStringLiteral("24"));       // the Total row

    // Maharashtra, half-yearly in December and June: June is the second month, its own share.
    const qint64 maharashtra = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('MAHARASHTRA')"), {});
    db().execute(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'HALF YEARLY', WF_MONTH1 = 'December', WF_MONTH2 = 'June', "
                                "WF_EMPL_AMOUNT1 = 36, WF_EMPL_AMOUNT2 = 75 WHERE ID = ?"),
                 {maharashtra, pune});
    s = firstSheet(run(request(june)));
    EXPECT_EQ(cell(s, 7, "LWF EMPLR"), QStringLiteral("75"));

    // The share the month's run kept on the line is the month's, whatever the location says
    // later: 36 stored while the location now names 75.
    db().execute(QStringLiteral("UPDATE ATTS SET EMPLOYER_AMOUNT = 36 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {ravi, lwf, june});
    s = firstSheet(run(request(june)));
    EXPECT_EQ(cell(s, 7, "LWF EMPLR"), QStringLiteral("36"));
    EXPECT_EQ(cell(s, 10, "LWF EMPLR"), QStringLiteral("36"));
}

// An incentive paid through the month's entries is in the workbook as the commission view gives
// it: Meena's 1,000 under its head; the 8 of ESI on it stays with the entry, not in her ESIC
// column (90 on her salary lines), while the employer's cost takes the employer's 33.
TEST_P(SalaryRegisterBookTest, IncentiveEntriesStayOutOfTheRegister)
{
    const int incentive = head(QStringLiteral("Incentive"), QStringLiteral("E"), 6);
    schema::UpgradeContext u;
    u.companyCode = company().code();
    u.fyStart = QDate(2024, 4, 1);
    u.fyEnd = QDate(2025, 3, 31);
    u.monthStart = july;
    schema::Create_Commission_Views(db(), u);   // the views take the heads of this company
    db().execute(QStringLiteral("INSERT INTO COMM (EMP_ID, EDPS_ID, MONTH, COMMISSION, ESI_AMT, ESI_AMTR) VALUES (?, ?, ?, 1000, 8, 33)"),
                 {meena, incentive, june});
    const workbook::Sheet s = firstSheet(run(request(june)));
    const auto lastColumn = [&](const QString& heading) {
        int found = 0;
        for (int c = 1; c <= s.lastColumn(); ++c)
            if (s.text(5, c) == heading)
                found = c;
        return found;
    };
    int row = 0;
    for (int r = 6; r <= s.lastRow(); ++r)
        if (s.text(r, 1) == QLatin1String("A7"))
            row = r;
    ASSERT_GT(row, 0);
    // The register reads the month's salary lines and its PF and ESI record alone: Meena's
    // incentive of 1,000 and its employer ESI of 33 appear nowhere.
    EXPECT_EQ(lastColumn(QStringLiteral("Incentive")), 0);
    for (const char* heading : {"ESIC", "ESI EMPLR", "Total Earning", "Total Deduction", "Net Payable"})
        ASSERT_GT(lastColumn(QLatin1String(heading)), 0) << heading;
    EXPECT_EQ(s.text(row, lastColumn(QStringLiteral("ESIC"))), QStringLiteral("90"));
    EXPECT_EQ(s.text(row, lastColumn(QStringLiteral("ESI EMPLR"))), QStringLiteral("390"));
    EXPECT_EQ(s.text(row, lastColumn(QStringLiteral("Total Earning"))), QStringLiteral("12000"));
    EXPECT_EQ(s.text(row, lastColumn(QStringLiteral("Total Deduction"))), QStringLiteral("790"));
    EXPECT_EQ(s.text(row, lastColumn(QStringLiteral("Net Payable"))), QStringLiteral("11210"));
}

ZORV_INSTANTIATE_BACKENDS(SalaryRegisterBookTest);

} // namespace
