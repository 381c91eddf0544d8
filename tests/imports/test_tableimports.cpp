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

    // The first value that fails its type ends the import; the rows before it stay written.
    db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('JOINED', 'Joined', 'Date', 0)"), {});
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

// A used heading that names no leave head (a lower-case "leave_head.." is one) refuses the run
// with the heads' box listing each such slot, "LEAVE_HEAD.." slots not listed; a quantity that
// is no number refuses it naming the cell. Nothing is written.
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
        {"quantity with letters", {{"C3", QStringLiteral("12 days")}}, {}, QStringLiteral("C3")},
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
        for (const RefusedCell& x : r.refused)
            cells << QStringLiteral("%1%2").arg(x.column).arg(x.row);
        EXPECT_EQ(cells.join(QLatin1Char(' ')), k.refusedCell);
        EXPECT_FALSE(employee::leaveOpening(context(), emp1, leaveCL));
        EXPECT_FALSE(employee::leaveOpening(context(), emp2, leaveCL));
    }
}

// The leave openings workbook is handed out with the company's leave heads over its slots and
// a row for each employee the user may see, with what he holds: as it stands it goes in and
// changes nothing; a figure typed into it goes in. Without a company it is not available.
TEST_P(TableImportTest, LeaveTemplateCarriesTheCompanysLeaveHeadsAndGoesInAsItStands)
{
    employee::saveLeaveOpening(context(), emp2, leaveEL, 4, 6, QDate(2024, 4, 1));
    EXPECT_FALSE(handOutTemplate(3).ok);
    userLocations = {int(loc2)};   // a user of Pune sees his employee only
    const HandOut h = handOutTemplate(3, context());
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    const workbook::Sheet sheet = workbook::Workbook::open(h.file).sheets().front();
    // The company's own heads by their order (the upgrade's CL and EL first); its loss-of-pay head has no slot.
    EXPECT_EQ(QStringList({sheet.text(1, 3), sheet.text(1, 6), sheet.text(1, 9), sheet.text(1, 12), sheet.text(1, 15)}).join(QLatin1Char('|')),
              QStringLiteral("CL|EL|Sick Leave|Privilege Leave|"));
    EXPECT_EQ(sheet.text(2, 4), QStringLiteral("Allotted"));
    EXPECT_EQ(QStringList({sheet.text(3, 1), sheet.text(3, 9), sheet.text(3, 12), sheet.text(3, 13)}).join(QLatin1Char('|')),
              QStringLiteral("C2||4|6"));
    EXPECT_EQ(sheet.text(4, 1), QString());

    const TableImportResult same = importLeaveOpenings(context(), sheet, true);
    ASSERT_EQ(same.status, ImportStatus::Done) << refusalList(same.refused).toStdString();
    EXPECT_EQ(same.written, 1);
    const auto el = employee::leaveOpening(context(), emp2, leaveEL);
    ASSERT_TRUE(el);
    EXPECT_EQ(el->opening, 4.0);
    EXPECT_EQ(el->allotted, 6.0);
    EXPECT_EQ(el->startDate, QDate(2024, 4, 1));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ?"), {emp2}), 2);

    // The whole company: both employees, the first with nothing held; 7 days of sick leave typed for him go in.
    userLocations.clear();
    const workbook::Sheet all = workbook::Workbook::open(handOutTemplate(3, context()).file).sheets().front();
    EXPECT_EQ(QStringList({all.text(3, 1), all.text(4, 1)}).join(QLatin1Char('|')), QStringLiteral("C1|C2"));
    Cells typed;
    for (int column = 1; column <= 15; ++column)
        for (int row = 1; row <= 4; ++row)
            if (const QVariant v = all.value(row, column); v.isValid() && !v.toString().isEmpty())
                typed[workbook::columnLetters(column) + QString::number(row)] = v;
    typed[QStringLiteral("I3")] = 7;
    const TableImportResult r = importLeaveOpenings(context(), sheetOf(typed), true);
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.written, 2);
    ASSERT_TRUE(employee::leaveOpening(context(), emp1, leaveCL));
    EXPECT_EQ(employee::leaveOpening(context(), emp1, leaveCL)->opening, 7.0);

    // A workbook whose rows give no quantity writes nothing.
    for (const char* cell : {"I3", "L4", "M4", "N4"})
        typed.erase(QLatin1String(cell));
    const TableImportResult none = importLeaveOpenings(context(), sheetOf(typed), true);
    EXPECT_EQ(none.status, ImportStatus::Done);
    EXPECT_EQ(none.written, 0);
    EXPECT_TRUE(none.refused.isEmpty());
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

// The investment and variable-head workbooks follow the open company's masters: handed out with
// the company they carry its heads of the year and its monthly input heads, and their own
// imports read them as they stand; without a company they are not available.
TEST_P(TableImportTest, CompanyTemplatesCarryTheCompanysHeads)
{
    const QString investHead = QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, MAX_LIMIT, SRNO, EDPS_ID, RESERVE) VALUES (?, ?, ?, 0, 1, 0, 0)");
    db().insert(investHead, {context().fyId, QStringLiteral("PPF"), QStringLiteral("80C")});
    db().insert(investHead, {context().fyId, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U")});
    db().insert(investHead, {context().fyId - 10001, QStringLiteral("NSC"), QStringLiteral("80C")});
    db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, ATT_COL_NO) VALUES (?, 'OA', 'E', 1)"), {QStringLiteral("Washing")});
    const QDateTime when(QDate(2019, 7, 12), QTime(14, 5));
    struct Case {
        int position;
        const char* file;
        const char* listEntry;
    };
    for (const Case& c : {Case{8, "INVESTMENT1207191405.XLS", "INVESTMENT"}, Case{11, "VARIABLE_HEAD1207191405.XLS", "VARIABLE HEADS"}}) {
        EXPECT_EQ(importTemplates()[size_t(c.position)].listEntry, QLatin1String(c.listEntry));
        const HandOut none = handOutTemplate(c.position, when);
        EXPECT_FALSE(none.ok);
        EXPECT_EQ(none.error, QStringLiteral("The template %1 is not available...").arg(QLatin1String(c.listEntry)));
        const HandOut h = handOutTemplate(c.position, context(), when);
        ASSERT_TRUE(h.ok) << c.listEntry << ": " << h.error.toStdString();
        EXPECT_EQ(QFileInfo(h.file).fileName(), QLatin1String(c.file));
    }

    const workbook::Workbook investment = workbook::Workbook::open(handOutTemplate(8, context(), when).file);
    ASSERT_EQ(investment.sheetCount(), 5);
    const auto headsOf = [&](int sheet) {
        QStringList names;
        for (int c = 1; c <= 200; ++c)
            if (const QString t = investment.sheets()[size_t(sheet)].text(1, c); !t.isEmpty())
                names << t;
        return names;
    };
    EXPECT_TRUE(headsOf(0).contains(QStringLiteral("PPF"))) << headsOf(0).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(headsOf(0).contains(QStringLiteral("NSC")));
    EXPECT_FALSE(headsOf(0).contains(QStringLiteral("MEDICLAIM")));
    EXPECT_TRUE(headsOf(1).contains(QStringLiteral("MEDICLAIM"))) << headsOf(1).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(headsOf(1).contains(QStringLiteral("PPF")));
    tax::savings::ImportRequest request;
    request.file = handOutTemplate(8, context(), when).file;
    request.mayImport = true;
    const tax::savings::ImportResult saved = tax::savings::importSavings(context(), request);
    EXPECT_EQ(saved.status, tax::savings::WorkbookStatus::Done) << saved.message.toStdString();
    EXPECT_TRUE(saved.refused.isEmpty());

    const workbook::Workbook variable = workbook::Workbook::open(handOutTemplate(11, context(), when).file);
    const workbook::Sheet& heads = variable.sheets().front();
    EXPECT_EQ(QStringList({heads.text(1, 1), heads.text(1, 2), heads.text(1, 3), heads.text(1, 4)}).join(QLatin1Char('|')),
              QStringLiteral("Emp Code|Emp Name|Washing|"));
}

ZORV_INSTANTIATE_BACKENDS(TableImportTest);

} // namespace zorv::test
