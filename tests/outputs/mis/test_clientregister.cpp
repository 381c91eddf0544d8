#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "outputs/mis/clientregister.h"
#include "tests/outputs/mis/misfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

// The fixture's June worked by hand, with structures for Ravi (Basic 15,000, HRA 6,000, PF 1,800
// and Gratuity 962, a head without a column) and Meena (Basic 12,000, HRA 2,400, Conveyance 800 of
// the notional head, PF 1,440, ESIC 108); 1,000 of Ravi's HRA of 6,000 is the arrear of an earlier month; the user-defined field
// "Band" (B2 for Ravi, C1 for Meena) and Ravi's own "Standard Total Monthly CTC" of 23,000.
class ClientRegisterTest : public test::MisTest {
protected:
    void SetUp() override
    {
        MisTest::SetUp();
        if (IsSkipped())
            return;
        const auto structure = [this](int emp, int h, double amount) {
            db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {emp, h, amount});
        };
        structure(ravi, basic, 15000);
        structure(ravi, hra, 6000);
        structure(ravi, pf, 1800);
        structure(ravi, gratuity, 962);
        structure(meena, basic, 12000);
        structure(meena, hra, 2400);
        structure(meena, conveyance, 800);
        structure(meena, pf, 1440);
        structure(meena, esic, 108);
        db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT_PRV = 1000 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {ravi, hra, june});
        const qint64 band = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('BAND', 'Band')"), {});
        const qint64 ctc = db().insert(
            QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('SCTC', 'standard total monthly ctc')"), {});
        const auto udf = [this](int emp, qint64 field, const char* value) {
            db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, ?)"),
                        {emp, field, QString::fromLatin1(value)});
        };
        udf(ravi, band, "B2");
        udf(meena, band, "C1");
        udf(ravi, ctc, "23000");
        // The client's template: the user-defined field "Band" named in E1 (and titled in E4), a
        // field no one has in F1.
        workbook::WorkbookWriter tpl;
        workbook::Worksheet& sheet = tpl.addSheet(QStringLiteral("Register"));
        const char* titles[26] = {"S#", "Emp Code", "Emp Name", "Department", "Band", "Cost Code", "", "DOJ", "Designation", "Step",
                                  "DOR", "", "Location", "State", "Pay Mode", "", "Bank Name", "Bank A/c", "IFSC Code",
                                  "Father Name", "PF No", "UAN No", "ESIC No", "PAN", "Aadhaar No", "DOB"};
        for (int c = 0; c < 26; ++c)
            if (*titles[c])
                sheet.setText(4, c + 1, QString::fromLatin1(titles[c]));
        sheet.setText(1, 5, QStringLiteral("band"));
        sheet.setText(1, 6, QStringLiteral("Cost Code"));
        sheet.setText(3, 1, QStringLiteral("Kept from the template"));
        QDir().mkpath(paths::resolve(QStringLiteral("REPORTS")));
        tpl.saveXls(paths::resolve(QStringLiteral("REPORTS/WKSALARY_KERU.XLS")));
    }

    // The column of a heading in row 4 (0 when there is none).
    static int column(const workbook::Sheet& s, const QString& heading)
    {
        for (int c = 1; c <= s.lastColumn(); ++c)
            if (s.text(4, c) == heading)
                return c;
        return 0;
    }
    // The cells of these headings in a row, joined by "|".
    static std::string cells(const workbook::Sheet& s, int row, const QStringList& headings)
    {
        QStringList out;
        for (const QString& h : headings) {
            const int c = column(s, h);
            out << (c ? s.text(row, c) : QStringLiteral("<no column>"));
        }
        return out.join(QLatin1Char('|')).toStdString();
    }
};

TEST_P(ClientRegisterTest, RegisterOfTheReportMonthWorkedByHand)
{
    // A1 is the company's own name, not the printed one.
    payroll::PayrollContext printed = context();
    printed.settings.setText(Setting::PrintCompanyName, QStringLiteral("Printed Name Ltd"));
    const QString file = Client_Salary_Register_Excel(printed, request(june), QStringLiteral("SalaryRegisterm"));
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("SALARY_Jun-24.XLS"));   // the month's name alone
    EXPECT_EQ(clientRegisterFileName(QDate(2019, 4, 1)), QStringLiteral("SALARY_Apr-19.XLS"));
    EXPECT_TRUE(olderFormat(file));   // a workbook of the older format
    EXPECT_TRUE(QFileInfo(file).absolutePath().endsWith(QStringLiteral("PrintReport/ADMIN")));
    const workbook::Sheet s = firstSheet(file);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Test Company"));
    EXPECT_EQ(s.text(2, 1), QStringLiteral("Salary Register For the Month Of Jun-2024"));
    EXPECT_EQ(s.text(3, 1), QStringLiteral("Kept from the template"));
    // The particulars in their fixed columns: E the field named in E1, F empty (nobody has "Cost
    // Code"), L and P not written, the standard block from AA.
    EXPECT_EQ(cells(s, 5, {QStringLiteral("Emp Name"), QStringLiteral("Band")}), "Ravi Kumar|B2");
    QStringList aToZ;
    for (int c = 1; c <= 27; ++c)
        aToZ << s.text(5, c);
    EXPECT_EQ(aToZ.join(QLatin1Char('|')).toStdString(),
              "1|10|Ravi Kumar|Accounts|B2|||01/07/2019|||||Pune|Maharashtra|NEFT|||0012345678901||Father|MH/PUN/123/45|100200300400|"
              "3100123456|ABCPR1234K||17/05/1990|15000");
    EXPECT_EQ(s.text(4, 27), QStringLiteral("Standard Basic"));
    // Particulars, with the user-defined field and Aadhaar masked.
    const QStringList who{QStringLiteral("S#"), QStringLiteral("Emp Code"), QStringLiteral("Department"), QStringLiteral("Band"),
                          QStringLiteral("DOR"), QStringLiteral("State"), QStringLiteral("Aadhaar No")};
    // Rows by code as text: "10" before "2".
    EXPECT_EQ(cells(s, 5, who), "1|10|Accounts|B2||Maharashtra|");
    EXPECT_EQ(cells(s, 6, who), "2|2|Sales||||XXXXXXXX9012");
    EXPECT_EQ(cells(s, 8, who), "4|E9|Accounts||15/06/2024|Maharashtra|");
    // The standard block: the structure's lines, the gross of its earnings (the notional
    // Conveyance too), the cost the employee keeps; the total deduction and net only as kept in
    // fields of their names. Asha has no structure and an empty block; Gratuity (not on the
    // payslip) and the bonus of type OA have no column.
    const QStringList standard{QStringLiteral("Standard Basic"), QStringLiteral("Standard HRA"), QStringLiteral("Standard Conveyance"),
                               QStringLiteral("Standard Gross Total"), QStringLiteral("Standard PF"), QStringLiteral("Standard ESIC"),
                               QStringLiteral("Standard Total Deduction"), QStringLiteral("Standard Net Payable"),
                               QStringLiteral("Standard Total Monthly CTC"), QStringLiteral("Standard Bonus"),
                               QStringLiteral("Standard Gratuity")};
    EXPECT_EQ(cells(s, 5, standard), "15000|6000||21000|1800||||23000|<no column>|<no column>");
    EXPECT_EQ(cells(s, 6, standard), "|||||||||<no column>|<no column>");
    EXPECT_EQ(cells(s, 7, standard), "12000|2400|800|15200|1440|108||||<no column>|<no column>");
    // Days and the month's pay, each head's own part beside its arrear, in the columns of the
    // heads the employee has lines of; the notional Conveyance counts in the earnings.
    const QStringList paid{QStringLiteral("Month"), QStringLiteral("Pay Days"), QStringLiteral("LOP"), QStringLiteral("HRA"),
                           QStringLiteral("Arrear HRA"), QStringLiteral("Conveyance"), QStringLiteral("Bonus"), QStringLiteral("Total Earning"),
                           QStringLiteral("Advance"), QStringLiteral("Total Deduction"), QStringLiteral("Net Payable")};
    EXPECT_EQ(cells(s, 5, paid), "June|30|0|5000|1000|||21000||2012|18988");
    EXPECT_EQ(cells(s, 6, paid), "June|30|0|8000|0|1600|1000|31100||2000|29100");   // 20000+8000+1600+1000+500
    EXPECT_EQ(cells(s, 7, paid), "June|25|5|2000|0|||12000|-500|790|11210");
    EXPECT_EQ(cells(s, 8, paid), "June|15|15|||||5000||600|4400");
    // The employer's contributions and the cost: the earnings, the deduction "LWF" (Ravi's 12) and
    // the employer's figures; no column of the employer's welfare fund.
    const QStringList cost{QStringLiteral("PF EMPLR"), QStringLiteral("PF ADMIN"), QStringLiteral("ESI EMPLR"), QStringLiteral("LWF EMPLR"),
                           QStringLiteral("Total Monthly CTC"), QStringLiteral("Total Annual CTC")};
    // The administration charges (500) are shared by the employer's PF wages: Ravi 15,000, Asha
    // 15,000 (her PF line's 20,000 above the ceiling is hers alone), Meena 10,000, John 5,000:
    // 166.67, 166.67, 111.11 and the rest 55.55; with EDLI 0.5% of each (75, 75, 50, 25).
    EXPECT_EQ(cells(s, 5, cost), "1800|241.67|0|<no column>|23053.67|276644.04");   // 21000+12+1800+241.67
    EXPECT_EQ(cells(s, 6, cost), "1800|241.67|0|<no column>|33141.67|397700.04");   // 31100+1800+241.67
    EXPECT_EQ(cells(s, 7, cost), "1200|161.11|390|<no column>|13751.11|165013.32"); // 12000+1200+161.11+390
    EXPECT_EQ(cells(s, 8, cost), "600|80.55|0|<no column>|5680.55|68166.6");
    // No total row; nothing of July.
    EXPECT_EQ(s.lastRow(), 8);
    EXPECT_EQ(s.text(4, s.lastColumn()), QStringLiteral("Total Annual CTC"));
}

TEST_P(ClientRegisterTest, StandardFiguresComeFromTheFieldsOfTheirName)
{
    const auto field = [this](const char* name) {
        return db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES (?, ?)"),
                           {QString::fromLatin1(name).left(10), QString::fromLatin1(name)});
    };
    const auto value = [this](int emp, qint64 f, const char* v) {
        db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, ?)"), {emp, f, QString::fromLatin1(v)});
    };
    const qint64 stdPf = field("STANDARD PF"), stdEsic = field("Standard Esic"), stdDed = field("standard total deduction"),
                 stdNet = field("Standard Net Payable"), pfEmplr = field("Standard PF EMPLR"), esiEmplr = field("Standard ESI EMPLR");
    // Meena's structure has PF and ESIC lines, Ravi's PF only, Asha has no structure at all.
    for (const int emp : {ravi, meena, asha}) {
        value(emp, stdPf, "1500");
        value(emp, stdEsic, "99");
        value(emp, stdDed, "1600");
        value(emp, stdNet, "12800");
        value(emp, pfEmplr, "1560");
        value(emp, esiEmplr, "470");
    }
    const qint64 annual = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('SANNUAL', 'Standard Total Annual CTC')"), {});
    value(meena, annual, "on request");   // shown as typed
    const workbook::Sheet s = firstSheet(Client_Salary_Register_Excel(context(), request(june), QStringLiteral("SalaryRegisterm")));
    const QStringList standard{QStringLiteral("Standard Gross Total"), QStringLiteral("Standard PF"), QStringLiteral("Standard ESIC"),
                               QStringLiteral("Standard Total Deduction"), QStringLiteral("Standard Net Payable"),
                               QStringLiteral("Standard PF EMPLR"), QStringLiteral("Standard ESI EMPLR"),
                               QStringLiteral("Standard Total Monthly CTC"), QStringLiteral("Standard Total Annual CTC")};
    ASSERT_EQ(s.text(5, 2), QStringLiteral("10"));
    EXPECT_EQ(cells(s, 5, standard), "21000|1500||1600|12800|1560||23000|");          // Ravi: no ESIC line
    EXPECT_EQ(cells(s, 6, standard), "||||||||");   // Asha: no structure
    EXPECT_EQ(cells(s, 7, standard), "15200|1500|99|1600|12800|1560|470||on request"); // Meena: both lines
}

TEST_P(ClientRegisterTest, EmployeesWithoutLinesOrWithoutAPfRecord)
{
    // Kiran has a record of June without a line and a structure of Basic 9,000; Ravi's PF and ESI
    // record of June is gone.
    const int kiran = employee(QStringLiteral("K5"), QStringLiteral("Kiran Rao"), pune, accounts, gradeA, QStringLiteral("NEFT"));
    month(kiran, june, 30);
    db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {kiran, basic, 9000});
    db().execute(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH = ?)"), {ravi, june});
    const workbook::Sheet s = firstSheet(Client_Salary_Register_Excel(context(), request(june), QStringLiteral("SalaryRegisterm")));
    ASSERT_EQ(s.lastRow(), 9);
    EXPECT_EQ(cells(s, 9, {QStringLiteral("S#"), QStringLiteral("Emp Code"), QStringLiteral("Emp Name"), QStringLiteral("Location")}),
              "5|K5|Kiran Rao|Pune");
    const QStringList figures{QStringLiteral("Standard Basic"), QStringLiteral("Standard Gross Total"), QStringLiteral("Month"),
                              QStringLiteral("Pay Days"), QStringLiteral("LOP"), QStringLiteral("Basic"), QStringLiteral("Arrear Basic"),
                              QStringLiteral("Total Earning"), QStringLiteral("Total Deduction"), QStringLiteral("Net Payable"),
                              QStringLiteral("PF EMPLR"), QStringLiteral("PF ADMIN"), QStringLiteral("ESI EMPLR"),
                              QStringLiteral("Total Monthly CTC"), QStringLiteral("Total Annual CTC")};
    // Kiran: the standard block alone; days, pay, totals and cost empty.
    EXPECT_EQ(cells(s, 9, figures), "9000|9000|||||||||||||");
    // Ravi: no employer figures, and a cost of his earnings and the deduction "LWF" alone:
    // 15000 + 6000 + 12 = 21012, a year 252144.
    EXPECT_EQ(cells(s, 5, figures), "15000|21000|June|30|0|15000|0|21000|2012|18988||||21012|252144");
}

TEST_P(ClientRegisterTest, AMonthOfOneSideOnly)
{
    // May holds Ravi's record with one line of a single side (and Gratuity, not on the payslip,
    // which has no column and counts nowhere). The gross total stands after that side's heads.
    const QString fixed = QStringLiteral("|Standard Total Deduction|Standard Net Payable|Standard PF EMPLR|Standard PF ADMIN|Standard ESI EMPLR"
                                         "|Standard Total Monthly CTC|Standard Total Annual CTC|Month|Pay Days|LOP|Arrear Days|");
    const QString paidFixed = QStringLiteral("|Total Deduction|Net Payable|PF EMPLR|PF ADMIN|ESI EMPLR|Total Monthly CTC|Total Annual CTC");
    const struct {
        const char* side;
        int head;
        double amount;
        QString titles;
        const char* row;   // Standard Gross Total, Total Earning, Total Deduction, Net Payable, PF EMPLR, CTC, annual CTC
    } cases[] = {
        {"deductions", pf, 1800, QStringLiteral("Standard PF|Standard Gross Total") + fixed + QStringLiteral("PF|Arrear PF|Total Earning") + paidFixed,
         "0|0|1800|-1800||0|0"},
        {"earnings", basic, 15000,
         QStringLiteral("Standard Basic|Standard Gross Total") + fixed + QStringLiteral("Basic|Arrear Basic|Total Earning") + paidFixed,
         "15000|15000|0|15000||15000|180000"},
    };
    const QDate may(2024, 5, 1);
    month(ravi, may, 31);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        db().execute(QStringLiteral("DELETE FROM ATTS WHERE MONTH = ?"), {may});
        line(ravi, may, c.head, c.amount);
        line(ravi, may, gratuity, 962);
        const QString file = home().path() + QStringLiteral("may.xlsx");
        clientSalaryRegisterBook(context(), request(may)).save(file);
        const workbook::Sheet s = firstSheet(file);
        const int from = column(s, QStringLiteral("DOB")) + 1;
        QStringList titles;
        for (int col = from; col <= s.lastColumn(); ++col)
            titles << s.text(4, col);
        EXPECT_EQ(titles.join(QLatin1Char('|')), c.titles);
        EXPECT_EQ(cells(s, 5, {QStringLiteral("Standard Gross Total"), QStringLiteral("Total Earning"), QStringLiteral("Total Deduction"),
                               QStringLiteral("Net Payable"), QStringLiteral("PF EMPLR"), QStringLiteral("Total Monthly CTC"),
                               QStringLiteral("Total Annual CTC")}),
                  c.row);
    }
}

TEST_P(ClientRegisterTest, SelectionRightsAndAnyNumberOfHeads)
{
    // "Resigned Employees Only": John alone; the user's locations: Mumbai alone.
    // A picked location leaves the title as it is.
    ReportRequest req = request(june);
    req.resignedOnly = true;
    req.locationIds = {pune};
    workbook::WorkbookWriter book = clientSalaryRegisterBook(context(), req);
    QString file = home().path() + QStringLiteral("resigned.xlsx");
    book.save(file);
    workbook::Sheet s = firstSheet(file);
    EXPECT_EQ(s.text(2, 1), QStringLiteral("Salary Register For the Month Of Jun-2024"));
    EXPECT_EQ(s.text(5, 2), QStringLiteral("E9"));
    EXPECT_EQ(s.lastRow(), 5);
    payroll::PayrollContext ctx = context();
    ctx.userLocations = {mumbai};
    ctx.userName = QStringLiteral("ADMIN");
    // Sixty more heads of Asha's: each a standard, a paid and an arrear column, all in the totals.
    double extra = 0;
    for (int i = 1; i <= 60; ++i) {
        const int h = head(QStringLiteral("Allowance %1").arg(i), QStringLiteral("E"), 10 + i);
        line(asha, june, h, i);
        extra += i;
    }
    // A head made last stands last of the earnings, whatever its payslip order.
    const int early = head(QStringLiteral("Early"), QStringLiteral("E"), 0);
    line(asha, june, early, 5);
    file = home().path() + QStringLiteral("mumbai.xlsx");
    clientSalaryRegisterBook(ctx, request(june)).save(file);
    s = firstSheet(file);
    EXPECT_EQ(s.text(5, 2), QStringLiteral("2"));
    EXPECT_EQ(s.lastRow(), 5);
    EXPECT_EQ(cells(s, 5, {QStringLiteral("Allowance 60"), QStringLiteral("Arrear Allowance 60"), QStringLiteral("Total Earning")}),
              "60|0|" + QString::number(31100 + extra + 5).toStdString());
    EXPECT_EQ(column(s, QStringLiteral("Early")), column(s, QStringLiteral("Arrear Allowance 60")) + 1);
    EXPECT_EQ(column(s, QStringLiteral("Total Earning")), column(s, QStringLiteral("Early")) + 2);
    EXPECT_EQ(column(s, QStringLiteral("HRA")), column(s, QStringLiteral("Basic")) + 2);
    EXPECT_NE(column(s, QStringLiteral("Standard Allowance 60")), 0);

    // Without the print right nothing is written; without lines nothing is found.
    payroll::PayrollContext clerk = context();
    clerk.userName = QStringLiteral("CLERK");
    clerk.userId = 3;
    EXPECT_THROW(Client_Salary_Register_Excel(clerk, request(june), QStringLiteral("SalaryRegisterm")), ReportInputError);
    try {
        clientSalaryRegisterBook(context(), request(QDate(2024, 5, 1)));
        ADD_FAILURE() << "a month without lines made a register";
    } catch (const ReportInputError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data not found."));
    }
}

TEST_P(ClientRegisterTest, SettingSixtyExactlyKeruChoosesTheRegister)
{
    payroll::PayrollContext ctx = context();
    const struct {
        const char* word;
        bool chosen;
    } cases[] = {{"KERU", true}, {"", false}, {"keru", false}, {"KERU ", false}, {" KERU", false}, {"VESKAR", false}};
    for (const auto& c : cases) {
        ctx.settings.setText(Setting::ReportsFolderName, QLatin1String(c.word));
        EXPECT_EQ(clientRegisterChosen(ctx), c.chosen) << c.word;
    }
}

TEST_P(ClientRegisterTest, WithoutAnInstalledTemplateTheBuiltInLayoutStands)
{
    QFile::remove(paths::resolve(QStringLiteral("REPORTS/WKSALARY_KERU.XLS")));
    const QString file = home().path() + QStringLiteral("/builtin.xlsx");
    clientSalaryRegisterBook(context(), request(june)).save(file);
    const workbook::Sheet s = firstSheet(file);
    QStringList titles;
    for (int c = 1; c <= 27; ++c)
        titles << s.text(4, c);
    EXPECT_EQ(titles.join(QLatin1Char('|')).toStdString(),
              "S#|Emp Code|Emp Name|Department||||DOJ|Designation|Step|DOR||Location|State|Pay Mode||Bank Name|Bank A/c|IFSC Code|"
              "Father Name|PF No|UAN No|ESIC No|PAN|Aadhaar No|DOB|Standard Basic");
    // No field named in E1 to G1: those columns stay empty.
    EXPECT_EQ(s.text(5, 2), QStringLiteral("10"));
    EXPECT_EQ(s.text(5, 5) + s.text(5, 6) + s.text(5, 7), QString());
    EXPECT_EQ(s.text(3, 1), QString());
}

ZORV_INSTANTIATE_BACKENDS(ClientRegisterTest);

} // namespace
