#include "imports/headingupdate.h"
#include "imports/importtemplates.h"
#include "platform/workbook/workbookwriter.h"

#include <QFileInfo>
#include "tests/imports/importfixture.h"

using namespace zorv::imports;

namespace zorv::test {

class HeadingUpdateTest : public ImportTest {
protected:
    QVariant column(qint64 emp, const QString& column) const
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM EMP WHERE EMP_ID = ?").arg(column), {emp});
    }
};

// Only the columns the sheet names change, blank cells under them included; names are resolved
// through their masters and GENDER is stored as the employee form stores it.
TEST_P(HeadingUpdateTest, UpdatesTheNamedColumns)
{
    employee::EmployeeEntry e = validEntry(QStringLiteral("1"));
    e.phone = QStringLiteral("111");
    const qint64 emp1 = saveNew(e);
    const qint64 emp2 = saveNew(validEntry(QStringLiteral("2")));
    Cells c;
    c[QStringLiteral("B1")] = QStringLiteral("Location");   // column B is never read
    c[QStringLiteral("C1")] = QStringLiteral("location");
    c[QStringLiteral("D1")] = QStringLiteral("Gender");
    c[QStringLiteral("E1")] = QStringLiteral("Phone No");
    c[QStringLiteral("F1")] = QStringLiteral("Basic Pay");  // not a field: not read
    c[QStringLiteral("G1")] = QStringLiteral("Date of Joining");
    c[QStringLiteral("H1")] = QStringLiteral("Emp Name");
    c[QStringLiteral("A2")] = QStringLiteral(" c1 ");
    c[QStringLiteral("B2")] = QStringLiteral("Nowhere");
    c[QStringLiteral("C2")] = QStringLiteral("PUNE");
    c[QStringLiteral("D2")] = QStringLiteral("F");
    c[QStringLiteral("F2")] = QStringLiteral("not read");
    c[QStringLiteral("G2")] = QDate(2021, 1, 4);
    c[QStringLiteral("A3")] = QStringLiteral("C2");
    c[QStringLiteral("E3")] = QStringLiteral("0");
    c[QStringLiteral("H3")] = QStringLiteral("Employee 1");
    QStringList shown;
    const HeadingUpdateResult r = updateEmployeesByHeading(context(), sheetOf(c), true, false,
                                                           [&shown](const QString& name) { shown << name; });
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.employees, 2);
    EXPECT_EQ(shown, QStringList({QStringLiteral("Employee 1"), QStringLiteral("Employee 2")}));
    EXPECT_EQ(column(emp1, QStringLiteral("LOCATION")).toLongLong(), loc2);
    EXPECT_EQ(column(emp1, QStringLiteral("GENDER")).toString(), QStringLiteral("F"));
    EXPECT_EQ(column(emp1, QStringLiteral("PHONE")).toString(), QString());   // blank: emptied
    EXPECT_EQ(db::toDate(column(emp1, QStringLiteral("DOJ"))), QDate(2021, 1, 4));
    EXPECT_EQ(column(emp1, QStringLiteral("EMP_NAME")).toString(), QStringLiteral("Employee 1"));
    EXPECT_EQ(column(emp2, QStringLiteral("PHONE")).toString(), QStringLiteral("0"));
    EXPECT_EQ(column(emp2, QStringLiteral("EMP_NAME")).toString(), QStringLiteral("Employee 1 ! C2"));
    EXPECT_EQ(column(emp2, QStringLiteral("GENDER")).toString(), QString());
    EXPECT_EQ(column(emp2, QStringLiteral("LOCATION")).toLongLong(), 0);   // blank: 0
    EXPECT_EQ(db::toDate(column(emp2, QStringLiteral("DOJ"))), QDate(2020, 4, 1));   // blank: kept
}

// What one cell writes: "Metro" as written alone is a metro; a blank or unknown master name gives
// 0; a marital status it does not know leaves the stored one; a payment mode is taken as written;
// a blank date of leaving clears it.
TEST_P(HeadingUpdateTest, WhatEachCellWrites)
{
    const qint64 emp = saveNew(validEntry(QStringLiteral("1")));
    const struct {
        const char* heading;
        QVariant cell;       // null: blank
        const char* column;
        QVariant expected;   // null: NULL
    } cases[] = {
        {"Metro/Non- Metro", QStringLiteral("Metro"), "CITY_TYPE", QStringLiteral("M")},
        {"Metro/Non- Metro", QStringLiteral("METRO"), "CITY_TYPE", QStringLiteral("N")},
        {"Metro/Non- Metro", QStringLiteral("metro"), "CITY_TYPE", QStringLiteral("N")},
        {"Metro/Non- Metro", QVariant(), "CITY_TYPE", QStringLiteral("N")},
        {"Material Status", QStringLiteral("married"), "MARITAL_STATUS", QStringLiteral("M")},
        {"Material Status", QStringLiteral("Single"), "MARITAL_STATUS", QStringLiteral("M")},
        {"Material Status", QStringLiteral("widower"), "MARITAL_STATUS", QStringLiteral("E")},
        {"Location", QStringLiteral("Delhi"), "LOCATION", 0},
        {"Grade", QStringLiteral("G9"), "GRADE", 0},
        {"Bank Name", QVariant(), "BANK_NAME", 0},
        {"Payment Mode", QStringLiteral("Barter"), "PYMT_MODE", QStringLiteral("Barter")},
        {"Phone No", QVariant(), "PHONE", QString()},
        {"Date Resigning", QVariant(), "DOR", QVariant()},
        {"No of Chidren", 3, "NO_CHILD", 3},
        {"No of Children", 4, "NO_CHILD", 3},       // not a heading of the update: not read
        {"Marital Status", QStringLiteral("widow"), "MARITAL_STATUS", QStringLiteral("E")},   // likewise
        {"Location ", QStringLiteral("Pune"), "LOCATION", 0},   // a trailing space: not a heading
        {"No of Chidren", QVariant(), "NO_CHILD", 0},              // blank: 0, as the column takes it
        {"Finance Officer", QStringLiteral("1"), "FINANCEYN", 1},
        {"Gender", QStringLiteral(" M "), "GENDER", QStringLiteral("M")},   // the trimmed text
        {"Date Resigning", QStringLiteral("31/04/2024"), "DOR", QVariant()},      // no date: none, no word
    };
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ?, MARITAL_STATUS = 'U' WHERE EMP_ID = ?"), {QDate(2024, 6, 30), emp});
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.heading) + " " + k.cell.toString().toStdString());
        Cells c;
        c[QStringLiteral("C1")] = QLatin1String(k.heading);
        c[QStringLiteral("A2")] = QStringLiteral("C1");
        if (!k.cell.isNull())
            c[QStringLiteral("C2")] = k.cell;
        const HeadingUpdateResult r = updateEmployeesByHeading(context(), sheetOf(c), true, false);
        ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
        const QVariant v = column(emp, QLatin1String(k.column));
        if (k.expected.isNull())
            EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        else if (k.expected.typeId() == QMetaType::Int)
            EXPECT_EQ(v.toLongLong(), k.expected.toLongLong());
        else
            EXPECT_EQ(v.toString(), k.expected.toString());
    }
}

// Each kind of bad cell is listed and nothing is written; the update needs the edit right.
TEST_P(HeadingUpdateTest, BadRowsRightsAndLocations)
{
    const qint64 emp1 = saveNew(validEntry(QStringLiteral("1")));
    employee::EmployeeEntry e = validEntry(QStringLiteral("2"));
    e.location = QStringLiteral("Pune");
    saveNew(e);
    struct Case {
        const char* what;
        QString a, c, d;
        QString column;
        QString reasonPart;
        QList<int> locations;
    };
    const Case cases[] = {
        {"location not allotted", "C1", "Pune", "", "C", "not allotted", {int(loc1)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        userLocations = k.locations;
        Cells c;
        c[QStringLiteral("C1")] = QStringLiteral("Location");
        c[QStringLiteral("D1")] = QStringLiteral("Gender");
        c[QStringLiteral("A2")] = QStringLiteral("C1");
        c[QStringLiteral("D2")] = QStringLiteral("F");
        c[QStringLiteral("A3")] = k.a;
        if (!k.c.isEmpty())
            c[QStringLiteral("C3")] = k.c;
        if (!k.d.isEmpty())
            c[QStringLiteral("D3")] = k.d;
        const HeadingUpdateResult r = updateEmployeesByHeading(context(), sheetOf(c), true, false);
        EXPECT_EQ(r.status, ImportStatus::Refused);
        ASSERT_EQ(r.refused.size(), 1) << refusalList(r.refused).toStdString();
        EXPECT_EQ(r.refused.front().row, 3);
        EXPECT_EQ(r.refused.front().column, k.column);
        EXPECT_TRUE(r.refused.front().reason.contains(k.reasonPart)) << r.refused.front().reason.toStdString();
        EXPECT_EQ(column(emp1, QStringLiteral("GENDER")).toString(), QStringLiteral("M"));
    }
    userLocations.clear();
    Cells c;
    c[QStringLiteral("C1")] = QStringLiteral("Gender");
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("C2")] = QStringLiteral("F");
    EXPECT_EQ(updateEmployeesByHeading(context(), sheetOf(c), false, false).status, ImportStatus::NoRight);
    EXPECT_EQ(column(emp1, QStringLiteral("GENDER")).toString(), QStringLiteral("M"));
}

// A value the column cannot take ends the run at its row: the rows before it stay written, the
// failure is told in its own words.
TEST_P(HeadingUpdateTest, AValueTheColumnRefusesEndsTheRunKeepingTheRowsBefore)
{
    const qint64 emp1 = saveNew(validEntry(QStringLiteral("1")));
    const qint64 emp2 = saveNew(validEntry(QStringLiteral("2")));
    Cells c;
    c[QStringLiteral("C1")] = QStringLiteral("Phone No");
    c[QStringLiteral("D1")] = QStringLiteral("Finance Officer");
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("C2")] = QStringLiteral("12345");
    c[QStringLiteral("D2")] = QStringLiteral("0");
    c[QStringLiteral("A3")] = QStringLiteral("C2");
    c[QStringLiteral("C3")] = QStringLiteral("67890");
    c[QStringLiteral("D3")] = QStringLiteral("Y");
    try {
        updateEmployeesByHeading(context(), sheetOf(c), true, false);
        ADD_FAILURE() << "the run went on past a value the column refuses";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("'Y'"))) << e.what();
    }
    EXPECT_EQ(column(emp1, QStringLiteral("PHONE")).toString(), QStringLiteral("12345"));
    EXPECT_NE(column(emp2, QStringLiteral("PHONE")).toString(), QStringLiteral("67890"));

    // A gender written out in full is longer than its one-letter column.
    Cells g;
    g[QStringLiteral("C1")] = QStringLiteral("Gender");
    g[QStringLiteral("A2")] = QStringLiteral("C2");
    g[QStringLiteral("C2")] = QStringLiteral("Female");
    EXPECT_THROW(updateEmployeesByHeading(context(), sheetOf(g), true, false), std::exception);
    EXPECT_NE(column(emp2, QStringLiteral("GENDER")).toString(), QStringLiteral("Female"));
}

// A code of no employee the update reaches (none has it, he was settled before the financial
// year, or he is of a location not allotted to the user) is passed over silently; the other rows
// are written.
// The update waits for a run of the month and stops at a locked month (a test of its own, with
// every writer); no earlier or later month stops it.
TEST_P(HeadingUpdateTest, NoEarlierOrLaterMonthStopsTheUpdate)
{
    const qint64 emp = saveNew(validEntry(QStringLiteral("1")));
    for (const QDate& m : {QDate(2024, 4, 1), QDate(2024, 7, 1)})
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, db::dateParam(m)});
    Cells c;
    c[QStringLiteral("C1")] = QStringLiteral("Phone No");
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("C2")] = QStringLiteral("222");
    const HeadingUpdateResult r = updateEmployeesByHeading(context(), sheetOf(c), true, false, {});
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PHONE FROM EMP WHERE EMP_ID = ?"), {emp}).toString(), QStringLiteral("222"));
}

TEST_P(HeadingUpdateTest, CodesOutsideTheSetArePassedOverSilently)
{
    employee::EmployeeEntry e = validEntry(QStringLiteral("2"));
    e.location = QStringLiteral("Pune");
    const qint64 emp2 = saveNew(e);
    const qint64 emp3 = saveNew(validEntry(QStringLiteral("3")));
    db().execute(QStringLiteral("UPDATE EMP SET ACSET_DATE = ? WHERE EMP_ID = ?"), {QDate(2024, 1, 31), emp3});
    const struct {
        const char* what;
        const char* code;
        qint64 passedOver;
        QList<int> locations;
    } cases[] = {
        {"unknown code", "X9", 0, {}},
        {"settled before the year", "C3", emp3, {}},
        {"employee of another location", "C2", emp2, {int(loc1)}},
    };
    const qint64 emp1 = saveNew(validEntry(QStringLiteral("1")));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        db().execute(QStringLiteral("UPDATE EMP SET GENDER = 'M'"));
        userLocations = k.locations;
        Cells c;
        c[QStringLiteral("C1")] = QStringLiteral("Gender");
        c[QStringLiteral("A2")] = QLatin1String(k.code);
        c[QStringLiteral("C2")] = QStringLiteral("F");
        c[QStringLiteral("A3")] = QStringLiteral("C1");
        c[QStringLiteral("C3")] = QStringLiteral("F");
        QStringList shown;
        const HeadingUpdateResult r = updateEmployeesByHeading(context(), sheetOf(c), true, false,
                                                               [&shown](const QString& name) { shown << name; });
        EXPECT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
        EXPECT_TRUE(r.refused.isEmpty());
        EXPECT_EQ(r.employees, 1);
        EXPECT_EQ(shown, QStringList{QStringLiteral("Employee 1")});   // the row passed over names no one
        EXPECT_EQ(column(emp1, QStringLiteral("GENDER")).toString(), QStringLiteral("F"));
        if (k.passedOver) {
            EXPECT_EQ(column(k.passedOver, QStringLiteral("GENDER")).toString(), QStringLiteral("M"));
        }
        userLocations.clear();
    }
}

// The progress names each employee once per row that reaches him, by the name the rows before
// it left him: a row of a sheet without headings, which changes nothing, is still reported.
TEST_P(HeadingUpdateTest, ProgressNamesTheEmployeeOfEachRow)
{
    saveNew(validEntry(QStringLiteral("1")));
    saveNew(validEntry(QStringLiteral("2")));
    const struct {
        const char* what;
        const char* heading;   // C1; empty: no heading
        std::vector<std::pair<const char*, const char*>> rows;   // A and C of rows 2 on
        QStringList shown;
    } cases[] = {
        {"renamed, then named again", "Emp Name", {{"C1", "Asha Rao"}, {"X9", "Nobody"}, {"C1", "Bela Rao"}, {"C2", ""}},
         {QStringLiteral("Employee 1"), QStringLiteral("Asha Rao"), QStringLiteral("Employee 2")}},
        {"no headings", "", {{"C2", "Asha Rao"}, {"C1", ""}}, {QStringLiteral("Employee 2"), QStringLiteral("Employee 1")}},
        {"no rows", "Emp Name", {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Employee ' || SUBSTR(EMP_CODE, 2, 1)"));
        Cells c;
        if (*k.heading)
            c[QStringLiteral("C1")] = QLatin1String(k.heading);
        int row = 2;
        for (const auto& [code, value] : k.rows) {
            c[QStringLiteral("A%1").arg(row)] = QLatin1String(code);
            if (*value)
                c[QStringLiteral("C%1").arg(row)] = QLatin1String(value);
            ++row;
        }
        QStringList shown;
        const HeadingUpdateResult r = updateEmployeesByHeading(context(), sheetOf(c), true, false,
                                                               [&shown](const QString& name) { shown << name; });
        EXPECT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
        EXPECT_EQ(shown, k.shown);
    }
}

// The ESI insurance number is ten digits here as in the employee form.
TEST_P(HeadingUpdateTest, EsicNumberIsTenDigits)
{
    const qint64 emp1 = saveNew(validEntry(QStringLiteral("1")));
    for (const char* bad : {"310000001", "31000000012", "31000O0001"}) {
        Cells c;
        c[QStringLiteral("C1")] = QStringLiteral("ESIC No");
        c[QStringLiteral("A2")] = QStringLiteral("C1");
        c[QStringLiteral("C2")] = QLatin1String(bad);
        const HeadingUpdateResult r = updateEmployeesByHeading(context(), sheetOf(c), true, false);
        EXPECT_EQ(r.status, ImportStatus::Refused) << bad;
        ASSERT_EQ(r.refused.size(), 1) << bad;
        EXPECT_EQ(r.refused.front().column, QStringLiteral("C"));
        EXPECT_TRUE(r.refused.front().reason.contains(QLatin1String("10-digit"))) << r.refused.front().reason.toStdString();
        EXPECT_TRUE(column(emp1, QStringLiteral("ESI_NO")).toString().isEmpty()) << bad;
    }
    Cells c;
    c[QStringLiteral("C1")] = QStringLiteral("ESIC No");
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("C2")] = QStringLiteral("0100000002");
    const HeadingUpdateResult r = updateEmployeesByHeading(context(), sheetOf(c), true, false);
    EXPECT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(column(emp1, QStringLiteral("ESI_NO")).toString(), QStringLiteral("0100000002"));
}

// The "SHIFT" workbook of the templates window heads its columns as the heading-wise update
// reads them: imported blank it changes nothing; a code and a shift's name typed under the
// headings give the employee that shift; a name that is no shift gives none (0), silently.
TEST_P(HeadingUpdateTest, TheShiftTemplateFilledInGivesEmployeesTheirShifts)
{
    const qint64 emp1 = saveNew(validEntry(QStringLiteral("1")));
    const qint64 emp2 = saveNew(validEntry(QStringLiteral("2")));
    const QString shift = QStringLiteral("INSERT INTO SHIFT (SHIFT_NAME, IN_TIME, OUT_TIME) VALUES (?, ?, ?)");
    const qint64 general = db().insert(shift, {QStringLiteral("General"), 9.3, 18});
    const qint64 night = db().insert(shift, {QStringLiteral("Night"), 22, 6});

    EXPECT_EQ(importTemplates()[1].listEntry, QStringLiteral("SHIFT"));
    const HandOut h = handOutTemplate(1, QDateTime(QDate(2019, 7, 12), QTime(14, 5)));
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_EQ(QFileInfo(h.file).fileName(), QStringLiteral("SHIFT1207191405.XLS"));
    const workbook::Sheet blank = workbook::Workbook::open(h.file).sheets().front();
    EXPECT_EQ(QStringList({blank.text(1, 1), blank.text(1, 2), blank.text(1, 3), blank.text(1, 4)}).join(QLatin1Char('|')),
              QStringLiteral("Emp Code|Employee Name|Shift No.|"));
    HeadingUpdateResult r = updateEmployeesByHeading(context(), blank, true, false);
    EXPECT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.employees, 0);

    const auto filled = [&](const QString& secondShift) {
        workbook::WorkbookWriter w = workbook::fromTemplate(QLatin1String(kShiftTemplate));
        w.sheetAt(0).setText(2, 1, QStringLiteral("C1"));
        w.sheetAt(0).setText(2, 2, QStringLiteral("Employee 1"));
        w.sheetAt(0).setText(2, 3, QStringLiteral("night"));
        w.sheetAt(0).setText(3, 1, QStringLiteral("C2"));
        w.sheetAt(0).setText(3, 3, secondShift);
        const QString file = dir.filePath(QStringLiteral("shift%1.xlsx").arg(++files));
        w.save(file);
        return workbook::Workbook::open(file).sheets().front();
    };
    db().execute(QStringLiteral("UPDATE EMP SET SHIFT_ID = ? WHERE EMP_ID = ?"), {general, emp2});
    r = updateEmployeesByHeading(context(), filled(QStringLiteral("Evening")), true, false);
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(column(emp1, QStringLiteral("SHIFT_ID")).toLongLong(), night);
    EXPECT_EQ(column(emp2, QStringLiteral("SHIFT_ID")).toLongLong(), 0);

    r = updateEmployeesByHeading(context(), filled(QStringLiteral(" General ")), true, false);
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString();
    EXPECT_EQ(r.employees, 2);
    EXPECT_EQ(column(emp1, QStringLiteral("SHIFT_ID")).toLongLong(), night);
    EXPECT_EQ(column(emp2, QStringLiteral("SHIFT_ID")).toLongLong(), general);
    EXPECT_EQ(column(emp1, QStringLiteral("EMP_NAME")).toString(), QStringLiteral("Employee 1"));
}

ZORV_INSTANTIATE_BACKENDS(HeadingUpdateTest);

} // namespace zorv::test
