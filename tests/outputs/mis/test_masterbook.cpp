#include "outputs/mis/masterbook.h"
#include "reports/registers/registers.h"
#include "tests/outputs/mis/misfixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

std::string rowOf(const workbook::Sheet& s, int row, int columns)
{
    QStringList out;
    for (int c = 1; c <= columns; ++c)
        out << s.text(row, c);
    return out.join(QLatin1Char('|')).toStdString();
}

class MasterBookTest : public test::MisTest {
protected:
    void structure(int emp, int head, double amount)
    {
        db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {emp, head, amount});
    }
};

// Every head of some structure has its column; each employee row its totals, "Total Deduction"
// left empty for an employee without deductions; no total row at the foot; the print name as
// stored; one file of a fixed name that the next run replaces.
TEST_P(MasterBookTest, EveryStructureHeadHasItsColumnAndEveryEmployeeItsTotals)
{
    ReportRequest req = request(june);
    EXPECT_THROW(employeeMasterBook(context(), req), ReportInputError);   // no structure yet

    structure(asha, basic, 20000);
    structure(asha, hra, 8000);
    structure(asha, conveyance, 1600);
    structure(asha, pf, 1800);
    structure(ravi, basic, 15000);
    structure(ravi, pf, 1800);
    structure(meena, basic, 12000);
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = '' WHERE EMP_ID = ?"), {ravi});
    const QString file = Export_Master_to_Excel(context(), req);
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("EMPMASTER.XLS"));
    EXPECT_TRUE(olderFormat(file));
    const workbook::Sheet s = firstSheet(file);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("employee Master"));
    const int n = 23;
    EXPECT_EQ(rowOf(s, 2, n + 1),
              "Emp Name|Emp Code|Father Name|Phone No|PAN No|Address|Location|City|Pin Code|Department|Designation|Grade|"
              "Esic No|Pay Mode|Bank A/c|PF No|Basic|HRA|Conveyance|Total Earning|PF|Total Deduction|Net Payable|");
    // In name order; the notional Conveyance shows but is not earned.
    EXPECT_EQ(rowOf(s, 3, n), "Asha Rao|2|Father||ABCPR1234K||Mumbai|||Sales||B|3100123456|Cash|0012345678901|MH/PUN/123/45|"
                              "20000|8000|1600|28000|1800|1800|26200");
    EXPECT_EQ(rowOf(s, 4, n), "Meena Shah|A7|Father||ABCPR1234K||Pune|||Accounts||B|3100123456|NEFT|0012345678901|MH/PUN/123/45|"
                              "12000|||12000|||12000");
    EXPECT_EQ(rowOf(s, 5, n), "|10|Father||ABCPR1234K||Pune|||Accounts||A|3100123456|NEFT|0012345678901|MH/PUN/123/45|"
                              "15000|||15000|1800|1800|13200");
    EXPECT_EQ(s.lastRow(), 5);

    // The user's locations select the rows; the head columns stay those of every structure.
    payroll::PayrollContext puneUser = context();
    puneUser.userLocations = {pune};
    const QString again = Export_Master_to_Excel(puneUser, req);
    EXPECT_EQ(again, file);
    const workbook::Sheet p = firstSheet(again);
    EXPECT_EQ(p.text(3, 1), QStringLiteral("Meena Shah"));
    EXPECT_EQ(p.text(4, 2), QStringLiteral("10"));
    EXPECT_EQ(p.lastRow(), 4);
    EXPECT_EQ(p.text(2, 18), QStringLiteral("HRA"));

    payroll::PayrollContext clerk = context();
    clerk.userName = QStringLiteral("CLERK");
    clerk.userId = 9;
    EXPECT_THROW(Export_Master_to_Excel(clerk, req), ReportInputError);
}

ZORV_INSTANTIATE_BACKENDS(MasterBookTest);

} // namespace
