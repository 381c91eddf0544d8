#include "imports/importtemplates.h"
#include "imports/tableimports.h"
#include "platform/workbook/cellref.h"
#include "payroll/inputs/workbookimports.h"
#include "tax/savings/savingsworkbook.h"

#include <QFileInfo>
#include "tests/imports/importfixture.h"

using namespace zorv::imports;

namespace zorv::test {

class TableImportTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        emp1 = saveNew(validEntry(QStringLiteral("1")));
        employee::EmployeeEntry e = validEntry(QStringLiteral("2"));
        e.location = QStringLiteral("Pune");
        emp2 = saveNew(e);
        const QString udf = QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, ?)");
        shoe = db().insert(udf, {QStringLiteral("SHOE"), QStringLiteral("Shoe Size"), QStringLiteral("Numeric"), 0});
        blood = db().insert(udf, {QStringLiteral("BLOOD"), QStringLiteral("Blood"), QStringLiteral("Text"), 0});
        car = db().insert(udf, {QStringLiteral("CAR"), QStringLiteral("Car"), QStringLiteral("Yes/No"), 0});
    }
    QString udfValue(qint64 emp, qint64 field) const
    {
        return db().scalar(QStringLiteral("SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID = ? AND UDF_ID = ?"), {emp, field}).toString();
    }
    qint64 emp1 = 0, emp2 = 0, shoe = 0, blood = 0, car = 0;
};

// A new nominee takes the next serial; a second row of the same name (letter case aside) updates
// him and keeps his serial; every column is written as the row holds it, blank cells included.
TEST_P(TableImportTest, NomineesAreAddedAndUpdatedByName)
{
    employee::saveNominee(context(), emp1, {1, QStringLiteral("Asha"), QStringLiteral("Mother"), QDate(1970, 1, 2),
                                            QStringLiteral("Teacher"), {}});
    Cells c;
    c[QStringLiteral("A2")] = QStringLiteral("c1");
    c[QStringLiteral("C2")] = QStringLiteral("Ravi");
    c[QStringLiteral("D2")] = QStringLiteral("Son");
    c[QStringLiteral("E2")] = QDate(2010, 5, 6);
    c[QStringLiteral("A3")] = QStringLiteral("C1");
    c[QStringLiteral("C3")] = QStringLiteral("ASHA");
    c[QStringLiteral("G3")] = QStringLiteral("50%");
    c[QStringLiteral("A4")] = QStringLiteral("C1");
    c[QStringLiteral("C4")] = QStringLiteral("ravi");
    c[QStringLiteral("F4")] = QStringLiteral("Student");
    const TableImportResult r = importNominees(context(), sheetOf(c), true);
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.written, 3);
    const auto list = employee::nominees(context(), emp1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].srno, 1);
    EXPECT_EQ(list[0].name, QStringLiteral("ASHA"));
    EXPECT_EQ(list[0].relation, QString());
    EXPECT_FALSE(list[0].dob.isValid());
    EXPECT_EQ(list[0].occupation, QString());
    EXPECT_EQ(list[0].remark, QStringLiteral("50%"));
    EXPECT_EQ(list[1].srno, 2);
    EXPECT_EQ(list[1].name, QStringLiteral("ravi"));
    EXPECT_EQ(list[1].relation, QString());
    EXPECT_FALSE(list[1].dob.isValid());
    EXPECT_EQ(list[1].occupation, QStringLiteral("Student"));
}

// The good rows are written and the rows of a code of no employee the user reaches (or with blanks
// around it) named among the invalid codes and marked in a copy of the sheet; a date of birth that
// is none is written as none. Without any employee nothing is read.
TEST_P(TableImportTest, BadNomineeRowsAreNamedAndTheGoodOnesWritten)
{
    struct Case {
        const char* what;
        QString address;
        QVariant value;
        bool invalidCode;
    };
    const Case cases[] = {
        {"unknown code", "A3", QStringLiteral("X9"), true},
        {"employee of another location", "A3", QStringLiteral("C2"), true},
        {"code with a blank before it", "A3", QStringLiteral(" C1"), true},
        {"bad date", "E3", QStringLiteral("30/02/2000"), false},
    };
    userLocations = {int(loc1)};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        db().exec(QStringLiteral("DELETE FROM NOMINEE"));
        Cells c;
        c[QStringLiteral("A2")] = QStringLiteral("C1");
        c[QStringLiteral("C2")] = QStringLiteral("Ravi");
        c[QStringLiteral("A3")] = QStringLiteral("C1");
        c[QStringLiteral("C3")] = QStringLiteral("Mala");
        c[QStringLiteral("A4")] = QStringLiteral("C1");
        c[QStringLiteral("C4")] = QStringLiteral("Sita");
        c[k.address] = k.value;
        const TableImportResult r = importNominees(context(), sheetOf(c), true);
        EXPECT_EQ(r.status, ImportStatus::Done);
        EXPECT_TRUE(r.refused.isEmpty()) << refusalList(r.refused).toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE WHERE NAME IN ('Ravi', 'Sita') AND EMP_ID = %1").arg(emp1)), 2);
        if (k.invalidCode) {
            ASSERT_EQ(r.invalidCodes.size(), 1);
            EXPECT_EQ(r.invalidCodes.front().row, 3);
            EXPECT_EQ(r.invalidCodes.front().reason, k.value.toString());
            // The copy shown to the operator holds the rows as read.
            ASSERT_FALSE(r.markedFile.isEmpty());
            const workbook::Workbook copy = workbook::Workbook::open(r.markedFile);
            EXPECT_EQ(copy.sheets().front().text(3, 1), k.value.toString());
            EXPECT_EQ(copy.sheets().front().text(4, 3), QStringLiteral("Sita"));
            EXPECT_EQ(r.written, 2);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE")), 2);
        } else {
            EXPECT_TRUE(r.invalidCodes.isEmpty());
            EXPECT_TRUE(r.markedFile.isEmpty());
            EXPECT_EQ(r.written, 3);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE WHERE NAME = 'Mala' AND DOB IS NULL")), 1);
        }
    }
    EXPECT_EQ(invalidCodeList({{3, QStringLiteral("A"), QStringLiteral("X9")}, {7, QStringLiteral("A"), QStringLiteral("Y1")}}),
              QStringLiteral("Row 3: X9\nRow 7: Y1"));
    db().exec(QStringLiteral("DELETE FROM NOMINEE"));
    Cells c;
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("C2")] = QStringLiteral("Ravi");
    EXPECT_EQ(importNominees(context(), sheetOf(c), false).status, ImportStatus::NoRight);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE")), 0);
    db().exec(QStringLiteral("DELETE FROM EMP"));
    const TableImportResult none = importNominees(context(), sheetOf(c), true);
    EXPECT_EQ(none.status, ImportStatus::Failed);
    EXPECT_EQ(none.message, QStringLiteral("Record not found in emp table..."));
}

// A numeric value that begins with a number other than 0 is stored as written ("12 kg"); "y" is stored
// "Y"; a blank value removes the stored one; codes of no employee or no field are passed over.
TEST_P(TableImportTest, UdfValues)
{
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'A-')"), {emp2, blood});
    Cells c;
    c[QStringLiteral("A2")] = QStringLiteral("c1");
    c[QStringLiteral("B2")] = QStringLiteral("shoe");
    c[QStringLiteral("C2")] = QStringLiteral("12 kg");
    c[QStringLiteral("A3")] = QStringLiteral("C1");
    c[QStringLiteral("B3")] = QStringLiteral("CAR");
    c[QStringLiteral("C3")] = QStringLiteral("y");
    c[QStringLiteral("A4")] = QStringLiteral("C2");
    c[QStringLiteral("B4")] = QStringLiteral("BLOOD");   // blank: removes A-
    c[QStringLiteral("A5")] = QStringLiteral("X9");      // no such employee
    c[QStringLiteral("B5")] = QStringLiteral("BLOOD");
    c[QStringLiteral("C5")] = QStringLiteral("O+");
    c[QStringLiteral("A6")] = QStringLiteral("C2");
    c[QStringLiteral("B6")] = QStringLiteral("NOPE");    // no such field
    c[QStringLiteral("C6")] = QStringLiteral("1");
    c[QStringLiteral("A7")] = QStringLiteral("C2");
    c[QStringLiteral("B7")] = QStringLiteral("SHOE");
    c[QStringLiteral("C7")] = QStringLiteral("-3.5");
    TableImportResult r = importUdfValues(context(), sheetOf(c), true);
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(r.refused.isEmpty());
    EXPECT_EQ(udfValue(emp1, shoe), QStringLiteral("12 kg"));
    EXPECT_EQ(udfValue(emp1, car), QStringLiteral("Y"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = %1 AND UDF_ID = %2").arg(emp2).arg(blood)), 0);
    EXPECT_EQ(udfValue(emp2, shoe), QStringLiteral("-3.5"));

    // A date passes the date test and is stored as the cell holds it.
    const qint64 joined =
        db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('JOINED', 'Joined', 'Date', 0)"), {});
    for (const char* date : {"5-1-2026", "5/1/2026", "05/01/2026"}) {
        SCOPED_TRACE(date);
        Cells d;
        d[QStringLiteral("A2")] = QStringLiteral("C1");
        d[QStringLiteral("B2")] = QStringLiteral("JOINED");
        d[QStringLiteral("C2")] = QLatin1String(date);
        r = importUdfValues(context(), sheetOf(d), true);
        ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
        EXPECT_EQ(udfValue(emp1, joined), QLatin1String(date));
    }

    // The first value that fails its type ends the import; the rows before it stay written.
    struct Case {
        const char* what;
        QString b, c;
        QString message;
    };
    const Case cases[] = {
        {"date given text", "JOINED", "soon", "Data type mismatch.Should be date (Row No: 3)"},
        {"numeric given text", "SHOE", "kg 12", "Data type mismatch.Should be numeric (Row No: 3)"},
        {"numeric given 0", "SHOE", "0", "Data type mismatch.Should be numeric (Row No: 3)"},
        {"numeric given 0 with a unit", "SHOE", "0.0 kg", "Data type mismatch.Should be numeric (Row No: 3)"},
        {"yes/no given maybe", "CAR", "maybe", "Data type mismatch.Should be Y/N (Row No: 3)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        db().execute(QStringLiteral("DELETE FROM EMP_UDF WHERE EMP_ID = ?"), {emp2});
        Cells bad;
        bad[QStringLiteral("A2")] = QStringLiteral("C2");
        bad[QStringLiteral("B2")] = QStringLiteral("SHOE");
        bad[QStringLiteral("C2")] = 11;
        bad[QStringLiteral("A3")] = QStringLiteral("C1");
        bad[QStringLiteral("B3")] = k.b;
        bad[QStringLiteral("C3")] = k.c;
        bad[QStringLiteral("A4")] = QStringLiteral("C2");
        bad[QStringLiteral("B4")] = QStringLiteral("BLOOD");
        bad[QStringLiteral("C4")] = QStringLiteral("B+");
        r = importUdfValues(context(), sheetOf(bad), true);
        EXPECT_EQ(r.status, ImportStatus::Refused);
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(udfValue(emp2, shoe), QStringLiteral("11"));
        EXPECT_EQ(udfValue(emp2, blood), QString());
        EXPECT_EQ(udfValue(emp1, shoe), QStringLiteral("12 kg"));
    }
    EXPECT_EQ(importUdfValues(context(), sheetOf(c), false).status, ImportStatus::NoRight);
}

// The blank nominee and user-defined value workbooks import their example rows.
TEST_P(TableImportTest, TemplatesRoundTrip)
{
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = 'E0001' WHERE EMP_ID = ?"), {emp1});
    const auto sheetOfTemplate = [](int position) {
        const HandOut h = handOutTemplate(position);
        EXPECT_TRUE(h.ok) << h.error.toStdString();
        return workbook::Workbook::open(h.file).sheets().front();
    };
    const TableImportResult n = importNominees(context(), sheetOfTemplate(12), true);
    ASSERT_EQ(n.status, ImportStatus::Done) << refusalList(n.refused).toStdString();
    EXPECT_EQ(n.written, 1);
    const auto list = employee::nominees(context(), emp1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, QStringLiteral("Sunita Kumar"));
    EXPECT_EQ(list[0].dob, QDate(1992, 3, 10));
    const TableImportResult u = importUdfValues(context(), sheetOfTemplate(5), true);
    ASSERT_EQ(u.status, ImportStatus::Done) << refusalList(u.refused).toStdString();
    EXPECT_EQ(udfValue(emp1, blood), QStringLiteral("B+"));
}

// Opening and allotment of a used slot reach the leave record and its two ledger rows: a blank
// quantity is 0, an opening typed 0 with nothing else removes both ledger rows, a slot whose
// quantities are both blank or below 0 leaves the head as it is, a start date blank or none is the
// year's first day, a slot named "LEAVE_HEAD.." is not read, and a code of no employee is named
// while the other rows are imported.
TEST_P(TableImportTest, LeaveOpenings)
{
    employee::saveLeaveOpening(context(), emp2, leaveEL, 4, 6, QDate(2023, 4, 1));
    const qint64 leaveCasual = db().scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = 'CL'")).toLongLong();
    ASSERT_NE(leaveCasual, 0);
    Cells c;
    c[QStringLiteral("C1")] = QStringLiteral("sick leave");
    c[QStringLiteral("F1")] = QStringLiteral("Privilege Leave");
    c[QStringLiteral("I1")] = QStringLiteral("LEAVE_HEAD3");
    c[QStringLiteral("L1")] = QStringLiteral("CL");
    c[QStringLiteral("A3")] = QStringLiteral("C1");
    c[QStringLiteral("C3")] = 12.5;
    c[QStringLiteral("D3")] = QStringLiteral("15");
    c[QStringLiteral("I3")] = 99;                    // a slot not used
    c[QStringLiteral("A4")] = QStringLiteral("C2");
    c[QStringLiteral("F4")] = 0;                     // opening 0, allotment blank
    c[QStringLiteral("L4")] = -3;                    // opening -3, allotment blank: skipped
    c[QStringLiteral("A5")] = QStringLiteral("X9");  // no such employee
    c[QStringLiteral("C5")] = 1;
    c[QStringLiteral("A6")] = QStringLiteral("C1");
    c[QStringLiteral("L6")] = -3;
    c[QStringLiteral("M6")] = 10;
    c[QStringLiteral("N6")] = QStringLiteral("31/04/2019");   // no date: the year's first day
    const TableImportResult r = importLeaveOpenings(context(), sheetOf(c), true);
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.written, 3);
    ASSERT_EQ(r.invalidCodes.size(), 1);
    EXPECT_EQ(r.invalidCodes.front().row, 5);
    EXPECT_EQ(r.invalidCodes.front().reason, QStringLiteral("X9"));
    const auto sick = employee::leaveOpening(context(), emp1, leaveCL);
    ASSERT_TRUE(sick);
    EXPECT_EQ(sick->opening, 12.5);
    EXPECT_EQ(sick->allotted, 15.0);
    EXPECT_EQ(sick->startDate, context().fyStart);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'O/B' AND QTY = 12.5"),
                    {emp1, leaveCL}), 1);
    const auto el = employee::leaveOpening(context(), emp2, leaveEL);
    ASSERT_TRUE(el);
    EXPECT_EQ(el->opening, 0.0);
    EXPECT_EQ(el->allotted, 0.0);
    EXPECT_EQ(el->startDate, context().fyStart);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {emp2, leaveEL}), 0);
    EXPECT_FALSE(employee::leaveOpening(context(), emp2, leaveCasual));
    const auto pl = employee::leaveOpening(context(), emp1, leaveCasual);
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->opening, -3.0);
    EXPECT_EQ(pl->allotted, 10.0);
    EXPECT_EQ(pl->startDate, context().fyStart);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'O/B' AND QTY = -3"),
                    {emp1, leaveCasual}), 1);

    // The same workbook again rewrites the same rows: nothing doubles.
    ASSERT_EQ(importLeaveOpenings(context(), sheetOf(c), true).status, ImportStatus::Done);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE EMP_ID = ?"), {emp1}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ?"), {emp1}), 4);
    EXPECT_EQ(importLeaveOpenings(context(), sheetOf(c), false).status, ImportStatus::NoRight);
}

// The rows are read to the sheet's end: the last two rows of a full .xls sheet (65,535 and
// 65,536) are imported too.
TEST_P(TableImportTest, LeaveOpeningsAreReadToTheLastRowOfAFullSheet)
{
    workbook::Sheet sheet(QStringLiteral("Leave Opening"));
    const auto text = [](const QString& t) {
        workbook::Cell c;
        c.kind = workbook::CellKind::Text;
        c.value = t;
        return c;
    };
    const auto number = [](double v) {
        workbook::Cell c;
        c.kind = workbook::CellKind::Number;
        c.value = v;
        return c;
    };
    sheet.setCell(1, 3, text(QStringLiteral("Sick Leave")));
    for (int row = 3; row <= 65534; ++row)
        sheet.setCell(row, 1, text(QStringLiteral("X9")));   // no such employee
    sheet.setCell(65535, 1, text(QStringLiteral("C1")));
    sheet.setCell(65535, 3, number(6));
    sheet.setCell(65536, 1, text(QStringLiteral("C2")));
    sheet.setCell(65536, 3, number(8));
    const TableImportResult r = importLeaveOpenings(context(), sheet, true);
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.written, 2);
    ASSERT_TRUE(employee::leaveOpening(context(), emp1, leaveCL));
    EXPECT_EQ(employee::leaveOpening(context(), emp1, leaveCL)->opening, 6.0);
    ASSERT_TRUE(employee::leaveOpening(context(), emp2, leaveCL));
    EXPECT_EQ(employee::leaveOpening(context(), emp2, leaveCL)->opening, 8.0);
}

// A quantity is the number its cell's text begins with, a grouped figure whole; a text that
// begins with no number is 0.
TEST_P(TableImportTest, LeaveOpeningQuantityIsTheNumberItsTextBeginsWith)
{
    const struct {
        QVariant opening;
        QVariant allotted;
        double storedOpening;
        double storedAllotted;
    } cases[] = {
        {QStringLiteral("12.5 days"), QStringLiteral("abc"), 12.5, 0},
        {QStringLiteral("1,500"), QStringLiteral("10abc"), 1500, 10},
        {QStringLiteral("-3"), QStringLiteral("7 days"), -3, 7},
        {QStringLiteral("--5"), 4, 0, 4},
        {QStringLiteral("1,5"), 7, 1, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.opening.toString().toStdString());
        Cells c;
        c[QStringLiteral("C1")] = QStringLiteral("Sick Leave");
        c[QStringLiteral("A3")] = QStringLiteral("C1");
        c[QStringLiteral("C3")] = k.opening;
        c[QStringLiteral("D3")] = k.allotted;
        const TableImportResult r = importLeaveOpenings(context(), sheetOf(c), true);
        ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
        const auto stored = employee::leaveOpening(context(), emp1, leaveCL);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->opening, k.storedOpening);
        EXPECT_EQ(stored->allotted, k.storedAllotted);
    }
}

// A used heading that names no leave head (a lower-case "leave_head.." is one) refuses the run
// with the heads' box listing each such slot, "LEAVE_HEAD.." slots not listed; a quantity beyond
// the amount limit refuses it naming the cell. Nothing is written.
TEST_P(TableImportTest, LeaveOpeningsRefusals)
{
    const struct {
        const char* what;
        std::vector<std::pair<const char*, QVariant>> cells;
        QString message;
        QString refusedCell;
    } cases[] = {
        {"unknown heading", {{"C1", QStringLiteral("LEAVE_HEAD1")}, {"I1", QStringLiteral("Study Leave")}},
         QStringLiteral("Some Invalid Salary Head Found \n\nI-Study Leave\n Please Update in Master  then try to import..."), {}},
        {"two unknown headings", {{"F1", QStringLiteral("leave_head2")}, {"L1", QStringLiteral("Study Leave")}},
         QStringLiteral("Some Invalid Salary Head Found \n\nF-leave_head2\nL-Study Leave\n Please Update in Master  then try to import..."), {}},
        {"quantity beyond the limit", {{"C3", QStringLiteral("1,00,00,00,000")}}, {}, QStringLiteral("C3")},
        {"quantity beyond the limit as a number", {{"D4", 1e20}}, {}, QStringLiteral("D4")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Cells c;
        c[QStringLiteral("C1")] = QStringLiteral("Sick Leave");
        c[QStringLiteral("A3")] = QStringLiteral("C1");
        c[QStringLiteral("C3")] = 1;
        c[QStringLiteral("A4")] = QStringLiteral("C2");
        c[QStringLiteral("C4")] = 2;
        for (const auto& [address, value] : k.cells)
            c[QLatin1String(address)] = value;
        const TableImportResult r = importLeaveOpenings(context(), sheetOf(c), true);
        EXPECT_EQ(r.status, ImportStatus::Refused);
        EXPECT_EQ(r.message, k.message);
        QStringList cells;
        for (const RefusedCell& x : r.refused) {
            cells << QStringLiteral("%1%2").arg(x.column).arg(x.row);
            EXPECT_TRUE(x.reason.startsWith(QStringLiteral("Sick Leave ")) && x.reason.endsWith(QStringLiteral(" can't be above 999999999.99...")))
                << x.reason.toStdString();
        }
        EXPECT_EQ(cells.join(QLatin1Char(' ')), k.refusedCell);
        EXPECT_FALSE(employee::leaveOpening(context(), emp1, leaveCL));
        EXPECT_FALSE(employee::leaveOpening(context(), emp2, leaveCL));
    }
}

// The leave openings workbook is handed out blank: placeholders over the eleven slots and no
// employee, so that as it stands it writes nothing; a leave head's name typed over a placeholder
// and an opening typed under it go in.
TEST_P(TableImportTest, LeaveTemplateIsBlankAndGoesInOnceAHeadIsNamed)
{
    const HandOut h = handOutTemplate(3);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    const workbook::Sheet sheet = workbook::Workbook::open(h.file).sheets().front();
    EXPECT_EQ(QStringList({sheet.text(1, 1), sheet.text(1, 3), sheet.text(1, 6), sheet.text(1, 33), sheet.text(1, 36)}).join(QLatin1Char('|')),
              QStringLiteral("Employee Code|LEAVE_HEAD1|LEAVE_HEAD2|LEAVE_HEAD11|"));
    EXPECT_EQ(QStringList({sheet.text(2, 3), sheet.text(2, 4), sheet.text(2, 5)}).join(QLatin1Char('|')),
              QStringLiteral("Opening|Allotted|Start Date"));
    EXPECT_EQ(sheet.lastRow(), 2);
    const TableImportResult same = importLeaveOpenings(context(), sheet, true);
    ASSERT_EQ(same.status, ImportStatus::Done) << refusalList(same.refused).toStdString();
    EXPECT_EQ(same.written, 0);

    Cells typed;
    for (int column = 1; column <= 36; ++column)
        for (int row = 1; row <= 2; ++row)
            if (const QString t = sheet.text(row, column); !t.isEmpty())
                typed[workbook::columnLetters(column) + QString::number(row)] = t;
    typed[QStringLiteral("F1")] = QStringLiteral("Sick Leave");
    typed[QStringLiteral("A3")] = QStringLiteral("C1");
    typed[QStringLiteral("C3")] = 5;   // under a placeholder: not read
    typed[QStringLiteral("F3")] = 7;
    const TableImportResult r = importLeaveOpenings(context(), sheetOf(typed), true);
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.written, 1);
    ASSERT_TRUE(employee::leaveOpening(context(), emp1, leaveCL));
    EXPECT_EQ(employee::leaveOpening(context(), emp1, leaveCL)->opening, 7.0);
}

// A workbook of the earlier blank layout, every heading "LEAVE_HEAD..", reads nothing from its
// rows and writes nothing.
TEST_P(TableImportTest, PlaceholderHeadingsReadNothing)
{
    Cells c;
    for (int slot = 0; slot < kLeaveSlots; ++slot)
        c[workbook::columnLetters(3 + 3 * slot) + QStringLiteral("1")] = QStringLiteral("LEAVE_HEAD%1").arg(slot + 1);
    c[QStringLiteral("A3")] = QStringLiteral("C1");
    c[QStringLiteral("C3")] = 12.5;
    const TableImportResult r = importLeaveOpenings(context(), sheetOf(c), true);
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.written, 0);
    EXPECT_FALSE(employee::leaveOpening(context(), emp1, leaveCL));
}

// The workbooks of the imports that name heads are handed out blank, the same whatever the open
// company holds: their headings and no head, leave head, perquisite, employee or amount of it.
TEST_P(TableImportTest, TemplatesCarryNothingOfTheCompany)
{
    const QString investHead = QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, MAX_LIMIT, SRNO, EDPS_ID, RESERVE) VALUES (?, ?, ?, 0, 1, 0, 0)");
    db().insert(investHead, {context().fyId, QStringLiteral("PPF"), QStringLiteral("80C")});
    db().insert(investHead, {context().fyId, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U")});
    db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, ATT_COL_NO) VALUES (?, 'OA', 'E', 1)"), {QStringLiteral("Washing")});
    employee::saveLeaveOpening(context(), emp2, leaveEL, 4, 6, QDate(2024, 4, 1));
    QStringList companyTexts{QStringLiteral("PPF"), QStringLiteral("Mediclaim"), QStringLiteral("Washing"), QStringLiteral("Basic Pay"),
                             QStringLiteral("House Rent"), QStringLiteral("Leave Travel"), QStringLiteral("CL"), QStringLiteral("EL"), QStringLiteral("Sick Leave"),
                             QStringLiteral("SHOE"), QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("Employee 1")};
    const QDateTime when(QDate(2019, 7, 12), QTime(14, 5));
    struct Case {
        int position;
        const char* file;
        int headingRows;   // of the first sheet
        const char* firstHeadings;
    };
    const Case cases[] = {
        {0, "EMP_MASTER1207191405.XLS", 1, nullptr},
        {3, "LEAVE_OPENING1207191405.XLS", 2, "Employee Code|Employee Name|LEAVE_HEAD1"},
        {6, "SALARY1207191405.XLS", 1, "Emp Code|Emp Name|"},
        {8, "INVESTMENT1207191405.XLS", 1, "Emp Code|Employee Name|"},
        {10, "INCREMENT1207191405.XLS", 1, "S.No|Emp Code|Emp Name"},
        {11, "VARIABLE_HEAD1207191405.XLS", 1, "Emp Code|Emp Name|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const HandOut h = handOutTemplate(c.position, when);
        ASSERT_TRUE(h.ok) << h.error.toStdString();
        EXPECT_EQ(QFileInfo(h.file).fileName(), QLatin1String(c.file));
        const workbook::Workbook book = workbook::Workbook::open(h.file);
        const workbook::Sheet& first = book.sheets().front();
        EXPECT_EQ(first.lastRow(), c.headingRows);
        if (c.firstHeadings) {
            EXPECT_EQ(QStringList({first.text(1, 1), first.text(1, 2), first.text(1, 3)}).join(QLatin1Char('|')), QLatin1String(c.firstHeadings));
        }
        for (const workbook::Sheet& s : book.sheets())
            for (int row = 1; row <= s.lastRow(); ++row)
                for (int column = 1; column <= 200; ++column)
                    EXPECT_FALSE(companyTexts.contains(s.text(row, column).trimmed(), Qt::CaseInsensitive))
                        << s.text(row, column).toStdString() << " at " << row << "," << column;
    }
    // The investment workbook's rent blocks follow the months from April, by name alone.
    const workbook::Workbook investment = workbook::Workbook::open(handOutTemplate(8, when).file);
    ASSERT_EQ(investment.sheetCount(), 5);
    EXPECT_EQ(investment.sheets()[2].text(1, tax::savings::rentColumn(0)), QStringLiteral("April"));
    EXPECT_EQ(investment.sheets()[2].text(1, tax::savings::rentColumn(11)), QStringLiteral("March"));
    EXPECT_EQ(investment.sheets()[2].text(2, tax::savings::rentColumn(0) + 1), QStringLiteral("City Type [M/N]"));
    // As it stands it stores nothing.
    tax::savings::ImportRequest request;
    request.file = handOutTemplate(8, when).file;
    request.mayImport = true;
    const tax::savings::ImportResult saved = tax::savings::importSavings(context(), request);
    EXPECT_EQ(saved.status, tax::savings::WorkbookStatus::Done) << saved.message.toStdString();
    EXPECT_TRUE(saved.refused.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING")) + count(QStringLiteral("SELECT COUNT(*) FROM RENT")), 0);
}

ZORV_INSTANTIATE_BACKENDS(TableImportTest);

} // namespace zorv::test
