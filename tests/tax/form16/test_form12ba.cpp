/*
 * Checks the Form 12BA writer from database to finished workbook. The tests put employees, tax
 * records and perquisite lines into the fixture's database, call writeForm12BAWorkbook with the
 * context of a year and a request, then reopen the .XLS with the workbook reader and compare its
 * cells. A refusal comes back as a status in the result, while a picked employee without a tax
 * record of the year raises std::runtime_error. One plain test looks up sheet rows by perquisite
 * name without a database, and the workbook cells asserted elsewhere lie on those same rows.
 */
#include "form16fixture.h"
#include "platform/workbook/workbookreader.h"
#include "tax/form16/form12ba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

using namespace zorv;
using namespace zorv::test;
namespace ff = zorv::tax::form16;

namespace {

// The year key packs both calendar years, 2025 * 10000 + 2026, and belongs with context(2025). A
// record stored under another key does not count for that context.
constexpr int k12BAFy = 20252026;

class Form12BATest : public Form16Fixture {
protected:
    // Returns the id of the new ALLMST row, which a pay head carries in EDPS.PERK_ID to be tied to
    // this perquisite. The head refers to that id, not to the serial in srno.
    int perk(int srno, const char* name)
    {
        return int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, SRNO, FIELD_NAME) VALUES ('PERK12BA', ?, ?)"),
                               {srno, QString::fromLatin1(name)}));
    }
};

TEST(Form12BARows, PerquisitesByNameWithoutRegardToCase)
{
    EXPECT_EQ(ff::form12baRow(QStringLiteral("Accommodation")), 34);
    // Blanks around the name and its letter case must not matter, since the lookup gets names as
    // users typed them into the master table.
    EXPECT_EQ(ff::form12baRow(QStringLiteral(" free meals ")), 41);
    EXPECT_EQ(ff::form12baRow(QStringLiteral("Total value of perquisites")), 51);
    EXPECT_EQ(ff::form12baRow(QStringLiteral("Total value of profits in lieu of salary as per 17(3)")), 54);
    // Zero means the name has no row. Sheet rows count from 1, so it cannot be mistaken for a real
    // one.
    EXPECT_EQ(ff::form12baRow(QStringLiteral("Free lunch")), 0);
}

TEST_P(Form12BATest, EachEmployeeOnAFreshSheetWithTheLinesOfTheYearOnly)
{
    const int accommodation = perk(1, "Accommodation");
    perk(8, "Free meals");
    perk(18, "Total value of perquisites");
    const int rent = head("Rent Free Flat", "E", 1, "", 5);
    // The head is called Rent Free Flat, not Accommodation, so this link is what carries its 12000
    // a month to the Accommodation row.
    db().exec(QStringLiteral("UPDATE EDPS SET PERK_ID = ? WHERE ID = ?"), {accommodation, rent});
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    for (int e : {a, b})
        record(e, k12BAFy, QStringLiteral("OLD"));
    // C18 is the name in its printed form, as stored.
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAMEP = EMP_NAME WHERE EMP_ID = ?"), {a});
    // Bala's printed name differs from EMP_NAME, so C18 on his sheet shows which column was read.
    // For Asha the two are equal and could not tell.
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAMEP = 'B. Iyer' WHERE EMP_ID = ?"), {b});
    line(a, QDate(2025, 4, 1), rent, 12000);
    line(a, QDate(2025, 5, 1), rent, 12000);
    // A line of last year: never on this year's statement.
    db().exec(QStringLiteral("INSERT INTO FORM12BA (FY_ID, EMP_ID, SRNO, HEAD, GAMOUNT, EAMOUNT, TAMOUNT) VALUES (20242025, ?, 9, 'Education', 9999, 0, 9999)"),
              {b});
    ff::Form12BARequest req;
    req.employeeIds = {a, b};
    req.userName = QStringLiteral("meera");
    req.mayPrint = true;
    const ff::OutputResult r = ff::writeForm12BAWorkbook(context(2025), req);
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_EQ(r.employees, (QList<int>{a, b}));
    EXPECT_TRUE(QFileInfo(r.files[0]).absolutePath().endsWith(QLatin1String("PrintReport/meera")));
    // The sheets below are held by reference, so the book stays in a named variable for as long as
    // they are read.
    const workbook::Workbook book = workbook::Workbook::open(r.files[0]);
    // The last employee on the first sheet under its own name, the first after it under his name.
    ASSERT_EQ(book.sheetCount(), 2);
    const workbook::Sheet& sb = book.sheets()[0];
    const workbook::Sheet& sa = book.sheets()[1];
    EXPECT_EQ(sb.name(), QStringLiteral("Form12BA"));
    EXPECT_EQ(sa.name(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(sa.text(QStringLiteral("C18")), QStringLiteral("Asha Rao"));
    EXPECT_EQ(sb.text(QStringLiteral("C18")), QStringLiteral("B. Iyer"));
    // 12000 for April plus 12000 for May, both booked on the head linked to Accommodation.
    EXPECT_DOUBLE_EQ(sa.cell(QStringLiteral("C34")).toNumber(), 24000);
    EXPECT_TRUE(sa.cell(QStringLiteral("C51")).isEmpty());                 // line 18, the total, is left out
    // The second employee has no accommodation: nothing of the first stays on the sheet.
    EXPECT_DOUBLE_EQ(sb.cell(QStringLiteral("C34")).toNumber(), 0);
    EXPECT_DOUBLE_EQ(sb.cell(QStringLiteral("C41")).toNumber(), 0);
    // The extra line has serial 9. Serial 1 sits on row 34, 8 on row 41 and 18 on row 51, so
    // serial 9 would show on row 33 + 9 = 42.
    EXPECT_TRUE(sb.cell(QStringLiteral("C42")).isEmpty());                 // last year's line is not this year's
    EXPECT_EQ(sa.text(QStringLiteral("C29")), QStringLiteral("2025-2026"));
    EXPECT_EQ(sa.text(QStringLiteral("B1")), QStringLiteral("FORM NO. 12BA"));
    // The expected sum is read from the employee's FORM16 record of the year, so the test ties the
    // sheet to the record instead of to a fixed amount.
    EXPECT_DOUBLE_EQ(sa.cell(QStringLiteral("C26")).toNumber(), f16(a, "TGROSS_SALARY", k12BAFy) + f16(a, "GAMOUNT_12BA", k12BAFy));
    // Named by the first employee's code in the older workbook format; the next run replaces it.
    EXPECT_EQ(QFileInfo(r.files[0]).fileName(), QStringLiteral("Asha Rao12BA.XLS"));
    QFile magic(r.files[0]);
    ASSERT_TRUE(magic.open(QIODevice::ReadOnly));
    // The extension alone would not prove the format. These eight bytes are the signature of the
    // compound file container that .xls workbooks use.
    EXPECT_EQ(magic.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    // A total line under another number is written in its row.
    db().exec(QStringLiteral("UPDATE ALLMST SET SRNO = 17 WHERE TABLE_NAME = 'PERK12BA' AND FIELD_NAME = 'Total value of perquisites'"));
    // With serial 17 the total is no longer left out. Its row still follows from its name, so the
    // 24000 lands in C51 and not on row 33 + 17 = 50.
    const ff::OutputResult renumbered = ff::writeForm12BAWorkbook(context(2025), req);
    ASSERT_EQ(renumbered.status, ff::OutputStatus::Done) << renumbered.message.toStdString();
    EXPECT_DOUBLE_EQ(workbook::Workbook::open(renumbered.files.value(0)).sheets()[1].cell(QStringLiteral("C51")).toNumber(), 24000);
    // Asha stays first in the pick, so the file name does not change when Bala drops out. A single
    // sheet on reopening shows that the two-sheet workbook was replaced, not extended.
    req.employeeIds = {a};
    const ff::OutputResult again = ff::writeForm12BAWorkbook(context(2025), req);
    ASSERT_EQ(again.files, r.files);
    EXPECT_EQ(workbook::Workbook::open(again.files[0]).sheetCount(), 1);
    EXPECT_EQ(QDir(QFileInfo(r.files[0]).path()).entryList({QStringLiteral("*12BA*")}, QDir::Files), QStringList{QStringLiteral("Asha Rao12BA.XLS")});
}

// The declaration under the statement: the workbook's own sentence for a year under the 1961 Act;
// Form No. 123 of a tax year cites the Act of its year.
TEST_P(Form12BATest, DeclarationFollowsTheYearsLaw)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    // Each year in the table below needs its own record, or the run for that year would throw
    // before a sentence could be compared.
    record(a, k12BAFy, QStringLiteral("OLD"));
    record(a, 20262027, QStringLiteral("OLD"));
    ff::Form12BARequest req;
    req.employeeIds = {a};
    req.userName = QStringLiteral("meera");
    req.mayPrint = true;
    const struct {
        int year;
        QString declaration;
    } cases[] = {
        {2025, QStringLiteral("I Meera Joshi daughter/ son of Vinod Joshi working in the capacity of   Finance Head   do hereby declare on "
                              "behalf of Zorv Test Industries Private Limited that the informations given above is based on the books of "
                              "accounts, documents and other relevant records or information available with us and the details of value "
                              "of each such perquisite are in accordance with section 17 and rules framed thereunder and that such "
                              "information is true and correct.")},
        {2026, QStringLiteral("I Meera Joshi daughter/ son of Vinod Joshi working in the capacity of Finance Head do hereby declare on behalf "
                              "of Zorv Test Industries Private Limited that the information given above is based on the books of account, "
                              "documents and other relevant records or information available with us and the details of value of each "
                              "such perquisite are in accordance with the Income-tax Act, 2025 and the rules framed thereunder and that "
                              "such information is true and correct.")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.year);
        const ff::OutputResult r = ff::writeForm12BAWorkbook(context(k.year), req);
        ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
        const workbook::Workbook book = workbook::Workbook::open(r.files.value(0));
        // A lone employee is also the last one, so the statement is on the first sheet. The whole
        // cell is compared, blanks included: the 2025 sentence has three on either side of the
        // capacity, the 2026 sentence one.
        EXPECT_EQ(book.sheets()[0].text(QStringLiteral("A68")), k.declaration);
    }
}

TEST_P(Form12BATest, TheUsersLocationsAndRightBound)
{
    const int nagpur = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2), QDate(2020, 1, 1), {}, 2);
    record(nagpur, k12BAFy, QStringLiteral("OLD"));
    ff::Form12BARequest req;
    req.employeeIds = {nagpur};
    req.userName = QStringLiteral("meera");
    // mayPrint has not been set at this point, so the check also relies on a new request not
    // granting the right by default.
    EXPECT_EQ(ff::writeForm12BAWorkbook(context(2025), req).status, ff::OutputStatus::NoRight);
    req.mayPrint = true;
    payroll::PayrollContext c = context(2025);
    // Bala belongs to location 2. Limiting the user to location 1 removes the one picked employee,
    // and the run must report that instead of writing an empty workbook.
    c.userLocations = {1};
    EXPECT_EQ(ff::writeForm12BAWorkbook(c, req).status, ff::OutputStatus::NoEmployees);
}

// An employee picked without an income-tax record of the year: the run fails with the record's
// description, and no earlier workbook of his code is touched.
TEST_P(Form12BATest, NoTaxRecordFailsTheRunBeforeAnyFile)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    record(a, 20242025, QStringLiteral("OLD"));   // last year's record only
    ff::Form12BARequest req;
    req.employeeIds = {a};
    req.userName = QStringLiteral("meera");
    req.mayPrint = true;
    // The message is compared too, which EXPECT_THROW cannot do; the failure after the call
    // catches a run that does not throw.
    try {
        (void)ff::writeForm12BAWorkbook(context(2025), req);
        ADD_FAILURE() << "a statement without a tax record was written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Record Not Found in Form16 File...Please Contact Your Administrator");
    }
    // The run for 2024 finds last year's record and leaves a real workbook. It has to come before
    // the second failing run, otherwise the final check would have no file to look for.
    const ff::OutputResult earlier = ff::writeForm12BAWorkbook(context(2024), req);
    ASSERT_EQ(earlier.status, ff::OutputStatus::Done) << earlier.message.toStdString();
    EXPECT_THROW((void)ff::writeForm12BAWorkbook(context(2025), req), std::runtime_error);
    EXPECT_TRUE(QFile::exists(earlier.files.value(0)));
}

// TEST_P bodies run only once their suite is instantiated, which this line does for the fixture.
// The plain Form12BARows test does not depend on it.
ZORV_INSTANTIATE_BACKENDS(Form12BATest);

} // namespace
