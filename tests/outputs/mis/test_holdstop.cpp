/*
 * Tests two payroll workbooks: the months held or stopped within a period, and the arrears whose
 * paid and allocated amounts disagree. Each test changes the fixture's payroll rows through SQL,
 * builds a book, saves it and reads the first sheet back, so the assertions cover what was written
 * to disk. Rows are compared as text with cells joined by a bar. The database is shared by all
 * steps of a test, so the order of updates, builds and deletions matters.
 */
#include "outputs/mis/holdstop.h"
#include "reports/registers/registers.h"
#include "tests/outputs/mis/misfixture.h"
#include "tests/platform/workbook/ziptools.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <gtest/gtest.h>
#include <vector>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

// Reads from the given row down to the sheet's last one, so an unexpected extra row fails the
// comparison. An empty cell still adds its separator, as in "Y||N|", and a start below the last
// row gives an empty string.
std::string rowsOf(const workbook::Sheet& s, int first, int columns)
{
    QStringList rows;
    for (int r = first; r <= s.lastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= columns; ++c)
            cells << s.text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n')).toStdString();
}

class HoldStopTest : public test::MisTest {
protected:
    // The request's own month is June in every case; only the two dates and the choice vary. The
    // dates may be null, which the refusal cases rely on. The choice is "H" for held, "S" for
    // stopped or "B" for both.
    ReportRequest period(const QDate& from, const QDate& to, const char* choice) const
    {
        ReportRequest r = request(june);
        r.fromDate = from;
        r.toDate = to;
        r.answers.insert(QStringLiteral("HOLD"), QString::fromLatin1(choice));
        return r;
    }
    // Every call writes over the same book.xlsx. A sheet returned earlier is still read after
    // later calls, so it must not depend on the file staying unchanged.
    workbook::Sheet sheetOf(const workbook::WorkbookWriter& book)
    {
        const QString file = home().path() + QStringLiteral("book.xlsx");
        book.save(file);
        return firstSheet(file);
    }
    // A line whose month allocated `allocated` onward (PAMOUNT_NEXT), put in the slot of the month
    // that paid it; `inSlot` another figure in the slot (as a line written otherwise may hold).
    void allocation(int emp, const QDate& m, int head, double paid, double arrearPaid, int nextMonth, double allocated,
                    std::optional<double> inSlot = std::nullopt)
    {
        // The month number becomes part of a column name, which a bound value cannot supply: 6
        // writes to PAMOUNT_NEXT6. The paid figure fills both AMOUNT and PAMOUNT, and the slot
        // repeats the allocated figure unless inSlot is given.
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PAMOUNT_NEXT, PAMOUNT_NEXT%1, "
                                   "PRV_MINUS, OT_QTY, HEAD_REMARK) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, '')").arg(nextMonth),
                    {emp, m, head, paid, paid, arrearPaid, allocated, inSlot.value_or(allocated)});
    }
};

TEST_P(HoldStopTest, HeldAndStoppedMonthsOfThePeriod)
{
    db().execute(QStringLiteral("UPDATE ATT SET HOLDYN = 1, HOLD_REMARK = 'Query' WHERE EMP_ID = ? AND MONTH = ?"), {meena, june});
    db().execute(QStringLiteral("UPDATE ATT SET STOPYN = 1, STOP_REMARK = 'Left' WHERE EMP_ID = ? AND MONTH = ?"), {john, june});
    // Ravi is held in July and without a remark, so his row tests both a second month and an empty
    // remark cell.
    db().execute(QStringLiteral("UPDATE ATT SET HOLDYN = 1 WHERE EMP_ID = ? AND MONTH = ?"), {ravi, july});
    const QDate end(2024, 7, 31);
    {
        // The code, the print name and the remarks as stored: a blank print name stays blank.
        const int kiran = employee(QStringLiteral(" K5 "), QStringLiteral("Kiran Rao"), pune, accounts, gradeA, QStringLiteral("NEFT"));
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = ' K. Rao ' WHERE EMP_ID = ?"), {kiran});
        const int lata = employee(QStringLiteral("L6"), QStringLiteral("Lata Nair"), pune, accounts, gradeA, QStringLiteral("NEFT"));
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = '' WHERE EMP_ID = ?"), {lata});
        for (const int e : {kiran, lata}) {
            month(e, june, 30);
            line(e, june, basic, 1000);
        }
        db().execute(QStringLiteral("UPDATE ATT SET HOLDYN = 1, HOLD_REMARK = ' on leave ' WHERE EMP_ID = ?"), {kiran});
        db().execute(QStringLiteral("UPDATE ATT SET STOPYN = 1, STOP_REMARK = 'left ' WHERE EMP_ID = ?"), {lata});
        const workbook::Sheet s = sheetOf(holdStopBook(context(), period(june, june, "B")));
        // The expected rows follow the text order of the stored codes: the leading blank puts " K5
        // " before "A7". John's 4400 is his Basic of 5000 less 600 of PF.
        EXPECT_EQ(rowsOf(s, 5, 9), "1| K5 | K. Rao |01/06/2024|1000|Y| on leave |N|\n"
                                   "2|A7|Meena Shah|01/06/2024|11210|Y|Query|N|\n"
                                   "3|E9|John Dias|01/06/2024|4400|N||Y|Left\n"
                                   "4|L6||01/06/2024|1000|N||Y|left ");
        // Removes the payroll rows of the two extra employees, since the expectations below count
        // only Ravi, Meena and John. Their employee records stay.
        db().execute(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID IN (?, ?)"), {kiran, lata});
        db().execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID IN (?, ?)"), {kiran, lata});
    }
    const workbook::Sheet both = sheetOf(holdStopBook(context(), period(june, end, "B")));
    EXPECT_EQ(both.text(3, 1), QStringLiteral("01/Jul/2024"));   // the salary month's first day, not the period
    // A2 is the company's address, also when one location with an address of its own is picked.
    ReportRequest pune1 = period(june, end, "B");
    pune1.locationIds = {pune};
    EXPECT_EQ(sheetOf(holdStopBook(context(), pune1)).text(2, 1), QStringLiteral("1 Main Road"));
    EXPECT_EQ(rowsOf(both, 4, 9), "S#|Emp Code|Emp Name|Month|Amount|Hold|Hold Remark|Stop|Stop Remark\n"
                                  "1|10|Ravi Kumar|01/07/2024|99999|Y||N|\n"
                                  "2|A7|Meena Shah|01/06/2024|11210|Y|Query|N|\n"
                                  "3|E9|John Dias|01/06/2024|4400|N||Y|Left");
    EXPECT_EQ(rowsOf(sheetOf(holdStopBook(context(), period(june, end, "S"))), 5, 5), "1|E9|John Dias|01/06/2024|4400");
    // "Hold" hides the stop columns H:I, "Stop" the hold columns F:G, "Both" none (a hidden column
    // is written with no width).
    const struct {
        // Column numbers count from 1, so 6 to 9 are F to I.
        const char* choice;
        std::vector<int> hidden;
    } hiding[] = {{"H", {8, 9}}, {"S", {6, 7}}, {"B", {}}};
    for (const auto& h : hiding) {
        const QString file = home().path() + QStringLiteral("hide.xlsx");
        holdStopBook(context(), period(june, end, h.choice)).save(file);
        // The column widths are read from the sheet's raw XML, because the text comparison above
        // cannot tell a hidden column from a visible one.
        const QString xml = QString::fromUtf8(test::zipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
        for (int c = 6; c <= 9; ++c) {
            const bool isHidden = std::find(h.hidden.begin(), h.hidden.end(), c) != h.hidden.end();
            // Checks both directions: a listed column must have zero width and an unlisted one
            // must not. The pattern expects one col element per column, with equal min and max.
            EXPECT_EQ(xml.contains(QRegularExpression(QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"0\"").arg(c))), isHidden)
                << h.choice << " column " << c << "\n" << xml.mid(xml.indexOf(QStringLiteral("<cols>")), 900).toStdString();
        }
    }
    // The headings are in row 4, so the two held months, Ravi's July and Meena's June, end at row
    // 6.
    EXPECT_EQ(sheetOf(holdStopBook(context(), period(june, end, "H"))).lastRow(), 6);
    // A period from the middle of June leaves June out.
    EXPECT_EQ(rowsOf(sheetOf(holdStopBook(context(), period(QDate(2024, 6, 15), end, "B"))), 5, 2), "1|10");
    // The user's locations apply.
    payroll::PayrollContext mumbaiUser = context();
    // The three marked employees are all in Pune, so nothing is left for this user, and an empty
    // result is refused instead of giving a book without rows.
    mumbaiUser.userLocations = {mumbai};
    EXPECT_THROW(holdStopBook(mumbaiUser, period(june, end, "B")), ReportInputError);

    // A missing date names the control to return to. A reversed period has no message of its own:
    // it matches no month and ends as "Data not found." with an empty control.
    const struct {
        QDate from, to;
        const char* message;
        const char* control;
    } refusals[] = {{QDate(), end, "Please select the 'From Date'.", "MFDATE"},
                    {june, QDate(), "Please select the 'To Date'.", "MTDATE"},
                    {end, june, "Data not found.", ""}};
    for (const auto& c : refusals) {
        try {
            holdStopBook(context(), period(c.from, c.to, "B"));
            // Reached only when no exception came; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const ReportInputError& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
            EXPECT_EQ(e.control(), QLatin1String(c.control));
        }
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^HOLD_STOP\\d{8}\\.XLSX$"))
                    .match(QFileInfo(Hold_Stop_Excel(context(), period(june, end, "B"))).fileName())
                    .hasMatch());
    // The match above checks only the shape of the name; a fixed date pins the order as day,
    // month, year: 5 March 2024 gives 05032024.
    EXPECT_EQ(holdStopFileName(QDate(2024, 3, 5)), QStringLiteral("HOLD_STOP05032024.XLSX"));
}

TEST_P(HoldStopTest, ArrearsPaidAndAllocatedThatDisagree)
{
    const QDate april(2024, 4, 1), may(2024, 5, 1);
    // A head created here has no lines except those inserted below, so the fixture's own amounts
    // cannot enter its sums.
    const int specialHead = head(QStringLiteral("Special"), QStringLiteral("E"), 6);
    const auto special = [specialHead] { return specialHead; };
    // Ravi: 500 paid in June, allocated 300 to April and 200 to May: agrees.
    allocation(ravi, june, hra, 0, 500, 6, 0);
    allocation(ravi, april, hra, 6000, 0, 6, 300);
    allocation(ravi, may, hra, 6000, 0, 6, 200);
    // Asha: 1,000 paid, 600 allocated; Meena: 500 allocated, nothing paid.
    allocation(asha, june, special(), 0, 1000, 6, 0);
    allocation(asha, may, special(), 8000, 0, 6, 600);
    // The difference is paid less allocated, so an allocation without payment is negative: 0 - 500
    // = -500.
    allocation(meena, may, special(), 2000, 0, 6, 500);
    // John: 700 paid and 700 in May's slot, but May's line allocated nothing: the line's own
    // figure is what counts.
    allocation(john, june, special(), 0, 700, 6, 0);
    // The last argument puts 700 in the slot while PAMOUNT_NEXT stays 0. The difference is 700 - 0
    // = 700; reading the slot would give 0 and drop John's row.
    allocation(john, may, special(), 5000, 0, 6, 0, 700);
    // The code, name and head as stored, blanks and all.
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha Rao  ' WHERE EMP_ID = ?"), {asha});
    const workbook::Sheet s = sheetOf(invalidArrearBook(context()));
    // This book has its headings in row 1, with no company lines above. Ravi's 500 - (300 + 200) =
    // 0 leaves him without a row.
    EXPECT_EQ(rowsOf(s, 1, 6), "Emp Code|Emp Name|Head|Arear Paid|Arear Allocted|Difference\n"
                               "2|Asha Rao  |Special|1000|600|400\n"
                               "A7|Meena Shah|Special|0|500|-500\n"
                               "E9|John Dias|Special|700|0|700");
    payroll::PayrollContext mumbaiUser = context();
    // Only Asha of the three listed is in Mumbai, so the book shrinks to her row.
    mumbaiUser.userLocations = {mumbai};
    EXPECT_EQ(rowsOf(sheetOf(invalidArrearBook(mumbaiUser)), 2, 6), "2|Asha Rao  |Special|1000|600|400");
    payroll::PayrollContext clerk = context();
    clerk.userName = QStringLiteral("CLERK");
    clerk.userId = 4;
    EXPECT_THROW(InvalidArearAllocation(clerk, QStringLiteral("Form16m")), ReportInputError);
}

// The TEST_P bodies above run only through this instantiation, which supplies their parameter.
ZORV_INSTANTIATE_BACKENDS(HoldStopTest);

} // namespace
