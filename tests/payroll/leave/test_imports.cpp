/*
 * Checks how leave figures from outside reach the program: a monthly workbook read into the leave
 * grid, the daily attendance register turned into loss-of-pay ledger rows, and the time office's
 * own database counted into the grid. The tests seed employees, months and heads first, because
 * loadMonthlyGrid builds the grid from what the database holds at that moment and the imports then
 * change that grid in place. The register goes another way, in two steps: registerLwp works out a
 * plan and applyRegisterLwp writes it to LEAVETRAN. Another test covers the file name and folder
 * given to a grid export.
 */
#include "payroll/leave/leaveimports.h"
#include "payroll/leave/leaveledger.h"
#include "payroll/leave/timeoffice.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/payroll/leave/leavefixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <limits>
#include <optional>

using namespace zorv;
using namespace zorv::leave;

namespace {

// Sets one cell of an in-memory sheet, so a test can feed the import without writing a file. A
// QString becomes a text cell and any other variant a number cell, so a null variant would be a
// number cell without a value; for a blank cell, leave the call out instead.
void put(workbook::Sheet& s, int row, int column, const QVariant& value)
{
    workbook::Cell c;
    c.kind = value.typeId() == QMetaType::QString ? workbook::CellKind::Text : workbook::CellKind::Number;
    c.value = value;
    s.setCell(row, column, c);
}

} // namespace

// Adds the month under test to the shared leave fixture. The limits below follow from June's 30
// days, so another month would change the expected loss of pay and the point at which an import
// stops.
class LeaveImportTest : public test::LeaveTest {
protected:
    const QDate june{2024, 6, 1};
};

// Takes the template through its whole round: saved blank and read back, then filled in, saved
// again and imported. Present days of 27 give 30 - 27 = 3 days of LWP, and the 2 days of CL do not
// lower that figure.
TEST_P(LeaveImportTest, TheBlankMonthlyTemplateFilledInIsImported)
{
    const qint64 a = addEmployee(QStringLiteral("A"));
    addMonth(a, june);
    const payroll::PayrollContext c = context(june);
    registerMonthlyLeaveTemplate();
    workbook::WorkbookWriter w = workbook::fromTemplate(QLatin1String(kMonthlyLeaveTemplate));
    QTemporaryDir dir;
    const QString blank = dir.filePath(QStringLiteral("blank.xlsx"));
    w.save(blank);
    // The blank file is read back before the writer is touched again, so the heading check sees
    // the template as it is registered and not the CL column added further down.
    const workbook::Sheet read = workbook::Workbook::open(blank).sheets().front();
    QStringList headings;
    for (int col = 1; col <= kFirstDayColumn + 1; ++col)
        headings << read.text(1, col);
    // Five headings are joined, the last one empty, which is why the text ends in a bar. That puts
    // PRESENT DAYS in column 4, the value of kFirstDayColumn, and leaves column 5 as the first
    // place for a leave head.
    EXPECT_EQ(headings.join(QLatin1Char('|')), QStringLiteral("Emp Code|Emp Name|Present Days|PRESENT DAYS|"));

    // The same writer goes on being edited after its first save, so the filled workbook keeps the
    // template's headings and gains a CL column and one employee row.
    workbook::Worksheet& s = w.sheetAt(0);
    s.setText(1, kFirstDayColumn + 1, QStringLiteral("CL"));
    s.setText(2, 1, QStringLiteral("A"));
    s.setNumber(2, kFirstDayColumn, 27);
    s.setNumber(2, kFirstDayColumn + 1, 2);
    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    w.save(filled);
    MonthlyLeaveGrid g = loadMonthlyGrid(c);
    const MonthlyImportResult r = importMonthlyLeave(c, g, workbook::Workbook::open(filled).sheets().front());
    ASSERT_TRUE(r.ok()) << r.missingHeads.join(QLatin1Char(',')).toStdString() << r.badCells.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(r.rows, 1);
    const GridRow& row = g.rows[size_t(g.rowOf(a))];
    // The fallback of -1 tells an empty grid cell from a stored 0; without it a value that was
    // never imported could pass for a real count.
    EXPECT_EQ(row.values[size_t(g.headIndexByName(QStringLiteral("CL")))].value_or(-1), 2);
    EXPECT_EQ(row.values[size_t(g.lwpHead())].value_or(-1), 3);   // the 30 days in service less the 27 present
}

// Follows one sheet through a normal row, an unknown code, a row over its limit and a row after
// the stop, then imports two variants of it. An unknown code is noted and passed over, while a row
// over its limit ends the import there and keeps the rows already filled.
TEST_P(LeaveImportTest, MonthlyWorkbookFillsTheGrid)
{
    const qint64 a = addEmployee(QStringLiteral("A"));
    // Joining on 11 June leaves 30 - 11 + 1 = 20 days of service, the limit his row is held to.
    const qint64 j = addEmployee(QStringLiteral("J"), QDate(2024, 6, 11));
    const qint64 z = addEmployee(QStringLiteral("Z"));
    for (qint64 e : {a, j, z})
        addMonth(e, june);
    const payroll::PayrollContext c = context(june);
    MonthlyLeaveGrid g = loadMonthlyGrid(c);
    const int cl = g.headIndexByName(QStringLiteral("CL")), el = g.headIndexByName(QStringLiteral("EL")), lwp = g.lwpHead();

    // Headings are matched whatever their case. Column F is left without a heading, and that gap
    // ends the columns that count towards the day total: A's row adds up to 26 + 1 = 27, within
    // 30, although EL holds another 30.
    workbook::Sheet s(QStringLiteral("Sheet1"));
    put(s, 1, 4, QStringLiteral("present days"));
    put(s, 1, 5, QStringLiteral("cl"));
    put(s, 1, 7, QStringLiteral("EL"));          // after a blank heading: imported, not in the day total
    put(s, 2, 1, QStringLiteral("A"));
    put(s, 2, 4, 26);
    put(s, 2, 5, 1);
    put(s, 2, 7, 30);
    put(s, 3, 1, QStringLiteral("NOBODY"));
    put(s, 4, 1, QStringLiteral("J"));
    put(s, 4, 4, 20);
    put(s, 4, 5, 0.5);                           // 20.5: above his 20 days
    put(s, 5, 1, QStringLiteral("Z"));
    put(s, 5, 4, 30);

    MonthlyImportResult r = importMonthlyLeave(c, g, s);
    EXPECT_EQ(r.overLimitCode, QStringLiteral("J"));
    EXPECT_EQ(r.unknownCodes, QStringList{QStringLiteral("NOBODY")});
    const GridRow& ra = g.rows[size_t(g.rowOf(a))];
    // 30 days of service less 26 present gives 4; the CL day is not taken off.
    EXPECT_EQ(ra.values[size_t(lwp)].value_or(-1), 4);
    EXPECT_EQ(ra.values[size_t(cl)].value_or(-1), 1);
    EXPECT_EQ(ra.values[size_t(el)].value_or(-1), 30);
    // The limit is tested before the row is stored, so J's half day of CL is absent as well, not
    // just the figure that went over.
    EXPECT_FALSE(g.rows[size_t(g.rowOf(j))].values[size_t(cl)].has_value());
    EXPECT_FALSE(g.rows[size_t(g.rowOf(z))].values[size_t(lwp)].has_value());   // after the stop: not read
    EXPECT_TRUE(r.markedFile.isEmpty());   // a stopped import shows no workbook

    // Codes of no employee: a copy of the sheet marks their rows "Invalid Code" in column C.
    {
        // Starts from a newly loaded grid, since the stopped import above has already put A's
        // figures into the other one.
        MonthlyLeaveGrid whole = loadMonthlyGrid(c);
        workbook::Sheet t(QStringLiteral("Sheet1"));
        put(t, 1, 4, QStringLiteral("PRESENT DAYS"));
        put(t, 2, 1, QStringLiteral("A"));
        // Text already in column C of a known employee's row has to survive, as marking may touch
        // the rows of unknown codes and no others.
        put(t, 2, 3, QStringLiteral("kept"));
        put(t, 2, 4, 26);
        put(t, 3, 1, QStringLiteral("NOBODY"));
        put(t, 4, 1, QStringLiteral("Z"));
        put(t, 4, 4, 30);
        put(t, 5, 1, QStringLiteral("GHOST"));
        const MonthlyImportResult m = importMonthlyLeave(c, whole, t);
        EXPECT_TRUE(m.ok());
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // between macro arguments.
        EXPECT_EQ(m.unknownCodes, (QStringList{QStringLiteral("NOBODY"), QStringLiteral("GHOST")}));
        // With 30 days present the loss of pay is 30 - 30 = 0, stored as a real 0 and not left
        // empty.
        EXPECT_EQ(whole.rows[size_t(whole.rowOf(z))].values[size_t(lwp)].value_or(-1), 0);
        ASSERT_FALSE(m.markedFile.isEmpty());
        // absolutePath() gives a folder without a closing slash, so one is added before comparing
        // with the output folder, which has it.
        EXPECT_EQ(QFileInfo(m.markedFile).absolutePath() + QLatin1Char('/'), QFileInfo(paths::userOutputFolder(c.userName)).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(m.markedFile).fileName().startsWith(QStringLiteral("LEAVE-"))) << m.markedFile.toStdString();
        const workbook::Sheet marked = workbook::Workbook::open(m.markedFile).sheets().front();
        // Indexed by row - 2, for sheet rows 2 to 5: A, NOBODY, Z and GHOST. Z is known and had
        // nothing in column C, so it stays empty.
        const char* columnC[] = {"kept", "Invalid Code", "", "Invalid Code"};
        for (int row = 2; row <= 5; ++row)
            EXPECT_EQ(marked.text(row, 3), QString::fromLatin1(columnC[row - 2])) << "row " << row;
        EXPECT_EQ(marked.text(3, 1), QStringLiteral("NOBODY"));
        EXPECT_EQ(marked.text(4, 4), QStringLiteral("30"));
    }

    // A heading that names no head: nothing goes into the grid.
    g = loadMonthlyGrid(c);
    // The sheet still holds A's good row ahead of J's excess. A's CL staying empty therefore shows
    // that the headings are checked before any row is stored.
    put(s, 1, 8, QStringLiteral("XL"));
    r = importMonthlyLeave(c, g, s);
    EXPECT_EQ(r.missingHeads, QStringList{QStringLiteral("XL")});
    EXPECT_FALSE(g.rows[size_t(g.rowOf(a))].values[size_t(cl)].has_value());
}

// Each day cell is read as a day box reads a typed count: a number of 0 to 31 (decimals allowed),
// a blank cell 0; anything else names the cell and leaves its row out, the other rows imported.
TEST_P(LeaveImportTest, MonthlyWorkbookReadsEachDayCellAsADayBox)
{
    const qint64 a = addEmployee(QStringLiteral("A"));
    const qint64 b = addEmployee(QStringLiteral("B"));
    for (qint64 e : {a, b})
        addMonth(e, june);
    const payroll::PayrollContext c = context(june);
    // One cell value and its outcome. With `days` set the value is imported; without it, a fault
    // of "over" means the import stops at the employee, and any other fault is text expected in
    // the message about that cell.
    struct Case {
        QVariant cell;                 // null: a blank cell
        std::optional<double> days;    // nothing: refused
        const char* fault;
    };
    // The number a cell yields decides its outcome: "1,5" counts as 1, while "1,000" is refused as
    // more than the month's days. A negative number is accepted as it stands, and 31.5 is refused
    // because June's limit is 30.
    const Case cases[] = {
        {1.5, 1.5, ""},
        {QStringLiteral(" 2 "), 2, ""},
        {QStringLiteral("2.5"), 2.5, ""},
        {QVariant(), 0, ""},
        {30, 30, ""},
        // A text cell is the number it begins with, 0 when it begins with none.
        {QStringLiteral("3 days"), 3, ""},
        {QStringLiteral("1,5"), 1, ""},
        {QStringLiteral("1,000"), std::nullopt, "over"},
        {QStringLiteral("nan"), 0, ""},
        {QStringLiteral("inf"), 0, ""},
        {QStringLiteral("1e1"), 1, ""},
        {-1, -1, ""},
        // The month's days bound the row's total, not a cell.
        {31.5, std::nullopt, "over"},
        // A figure that is no finite number, or past the amount limit, is named.
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt, "is not a number"},
        {1e12, std::nullopt, "can't be above 999999999.99"},
        {QStringLiteral("99999999999999999999"), std::nullopt, "can't be above 999999999.99"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell.toString().toStdString());
        // Loaded anew for each case, so that a figure stored by the case before cannot satisfy or
        // spoil the checks on empty cells.
        MonthlyLeaveGrid g = loadMonthlyGrid(c);
        const int cl = g.headIndexByName(QStringLiteral("CL"));
        workbook::Sheet s(QStringLiteral("Sheet1"));
        // No present-days column is given, so the row's total is the CL cell alone and the limit
        // is met or passed by the value under test. A's row comes first with a plain 1, to show
        // what happens to a good row before a bad one.
        put(s, 1, 4, QStringLiteral("CL"));
        put(s, 2, 1, QStringLiteral("A"));
        put(s, 2, 4, 1);
        put(s, 3, 1, QStringLiteral("B"));
        // The blank case sets no cell at all; B's row still exists through its code in column A.
        if (!k.cell.isNull())
            put(s, 3, 4, k.cell);
        const MonthlyImportResult r = importMonthlyLeave(c, g, s);
        const GridRow& ra = g.rows[size_t(g.rowOf(a))];
        const GridRow& rb = g.rows[size_t(g.rowOf(b))];
        if (k.days) {
            EXPECT_TRUE(r.ok());
            EXPECT_TRUE(r.badCells.isEmpty()) << r.badCells.join(QLatin1Char('\n')).toStdString();
            // The fallback is -100 because -1 is itself one of the accepted values, and an empty
            // cell would otherwise pass for it.
            EXPECT_EQ(rb.values[size_t(cl)].value_or(-100), *k.days);
            EXPECT_EQ(ra.values[size_t(cl)].value_or(-100), 1);
        } else if (QLatin1String(k.fault) == QLatin1String("over")) {
            // Past the month's days: the import stops at that employee.
            EXPECT_EQ(r.overLimitCode, QStringLiteral("B"));
            EXPECT_EQ(ra.values[size_t(cl)].value_or(-100), 1);
            EXPECT_FALSE(rb.values[size_t(cl)].has_value());
        } else {
            EXPECT_TRUE(r.ok());
            ASSERT_EQ(r.badCells.size(), 1);
            // B stands in sheet row 3 and the value in column 4, which the message names by its
            // letter, D.
            EXPECT_TRUE(r.badCells[0].startsWith(QStringLiteral("Row 3, column D"))) << r.badCells[0].toStdString();
            EXPECT_TRUE(r.badCells[0].contains(QString::fromLatin1(k.fault))) << r.badCells[0].toStdString();
            // The bad row stays out of the grid; the good row before it goes in.
            EXPECT_EQ(ra.values[size_t(cl)].value_or(-1), 1);
            EXPECT_FALSE(rb.values[size_t(cl)].has_value());
            EXPECT_EQ(r.rows, 1);
        }
    }
}

// Counts absences from ATTOT and puts them in the ledger as LWP taken. A has three days marked A
// and one marked H, 3 + 0.5 = 3.5; the entry of 1 July falls outside the month and is not counted.
TEST_P(LeaveImportTest, DailyRegisterLossOfPay)
{
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 a = addEmployee(QStringLiteral("A"));
    const qint64 b = addEmployee(QStringLiteral("B"));
    for (int day : {3, 4, 5})
        db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'A')"), {a, db::dateParam(QDate(2024, 6, day))});
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'H')"), {a, db::dateParam(QDate(2024, 6, 6))});
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'A')"), {a, db::dateParam(QDate(2024, 7, 1))});
    // Both employees start with LWP already in the ledger. A's row is replaced by the register's
    // figure; B has no absence in the register, which makes his the stale one.
    addLedger(a, kTaken, lwp, june, 1, -1);
    addLedger(b, kTaken, lwp, june, 2, -2);
    const payroll::PayrollContext c = context(june);

    RegisterLwp plan = registerLwp(c);
    EXPECT_EQ(plan.lwpHead, lwp);
    EXPECT_EQ(plan.days.at(a), 3.5);
    EXPECT_EQ(plan.staleRows, 1);
    // The flag decides about stale rows: with false B's -2 stays, with true it is removed. A's
    // figure is written either way, as a negative AQTY.
    EXPECT_EQ(applyRegisterLwp(c, plan, false), RegisterImportStatus::Done);
    EXPECT_EQ(sumAqty(a, lwp, kTaken), -3.5);
    EXPECT_EQ(sumAqty(b, lwp, kTaken), -2);
    EXPECT_EQ(applyRegisterLwp(c, plan, true), RegisterImportStatus::Done);
    EXPECT_EQ(sumAqty(b, lwp, kTaken), 0);
    // After two runs A still has a single ledger row, so applying a plan replaces the earlier
    // entry, the seeded one included, and does not add to it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ?"), {a}), 1);

    // A later month processed does not keep June's loss of pay off.
    addMonth(b, QDate(2024, 7, 1));
    // Works on a copy, because the unchanged plan is applied again further down against the locked
    // month.
    RegisterLwp changed = plan;
    changed.days[a] = 5;
    QString why;
    EXPECT_EQ(applyRegisterLwp(c, changed, true, &why), RegisterImportStatus::Done);
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(sumAqty(a, lwp, kTaken), -5);
    db().execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {b});

    // MONTH_ID 6 is June, the month of the context; a locked month refuses even a plan that was
    // worked out before the lock.
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    EXPECT_EQ(applyRegisterLwp(c, plan, true), RegisterImportStatus::MonthLocked);
    db().execute(QStringLiteral("DELETE FROM LEAVEMST WHERE ID = ?"), {lwp});
    // June is still locked here, yet the answer is NoLwpHead, so the missing head is reported
    // ahead of the lock. The plan is worked out again because the old one still carries the
    // deleted head's id.
    EXPECT_EQ(applyRegisterLwp(c, registerLwp(c), true), RegisterImportStatus::NoLwpHead);
}

// The grid's export goes to the user's own folder, under a name no earlier export holds.
TEST_P(LeaveImportTest, GridExportGoesToTheUsersOwnFolder)
{
    const QString file = monthlyLeaveExportFile(QStringLiteral("CLERK"), june);
    EXPECT_TRUE(file.startsWith(paths::home())) << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("/PrintReport/CLERK/"), Qt::CaseInsensitive)) << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx"))) << file.toStdString();
    const QFileInfo folder(QFileInfo(file).path());
    // Masks out the read and execute bits of group and others and expects none of them set, so the
    // folder is open to its owner alone.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther), QFile::Permissions());
    QFile written(file);
    // Opening a file for writing does not create its folder, so this also shows that the folder
    // exists once the name has been handed out. The file then occupies that name for the next
    // request.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    EXPECT_NE(monthlyLeaveExportFile(QStringLiteral("CLERK"), june), file);   // a second export gets its own name
    // A log-on name that is no plain file name stays inside PrintReport/.
    EXPECT_TRUE(monthlyLeaveExportFile(QStringLiteral("../x"), june).contains(QStringLiteral("/PrintReport/___x/"), Qt::CaseInsensitive));
}

// Runs from a stand-alone register database to the filled grid: the settings file names the
// database, readTimeOffice counts by pay code and leave code, and fillGridFromTimeOffice puts the
// counts under the matching heads.
TEST_P(LeaveImportTest, TimeOfficeRegisterIntoTheGrid)
{
    // The outside register, shaped as the time office keeps it, in a database of its own.
    const QString file = home().path() + QStringLiteral("timeoffice.db");
    {
        db::Database t = db::Database::openSqlite(file);
        t.execute(QStringLiteral("CREATE TABLE TBLTIMEREGISTER (PAYCODE TEXT, DATEOFFICE TEXT, LEAVETYPE TEXT, LEAVECODE TEXT, "
                                 "LEAVEAMOUNT FLOAT, STATUS TEXT)"));
        // For June, CL adds the leave amounts 0.5 + 0.5 = 1. HLD and POH each count a day of HLD,
        // WO and POW each a day of WO, giving 2 and 2. The July row is left out, and a plain P
        // gives no count.
        const struct {
            const char* code;
            QDate day;
            const char* type;
            const char* leave;
            double amount;
            const char* status;
        } rows[] = {
            {"E1", QDate(2024, 6, 3), "L", "CL", 0.5, "A"},  {"E1", QDate(2024, 6, 4), "L", "CL", 0.5, "HLF"},
            {"E1", QDate(2024, 6, 5), "", "", 0, "HLD"},     {"E1", QDate(2024, 6, 6), "", "", 0, "POH"},
            {"E1", QDate(2024, 6, 9), "", "", 0, "WO"},      {"E1", QDate(2024, 6, 16), "", "", 0, "POW"},
            {"E1", QDate(2024, 6, 17), "L", "XX", 1, "A"},   {"E1", QDate(2024, 7, 1), "L", "CL", 1, "A"},
            {"E1", QDate(2024, 6, 18), "", "", 0, "P"},
        };
        for (const auto& r : rows)
            t.execute(QStringLiteral("INSERT INTO TBLTIMEREGISTER VALUES (?, ?, ?, ?, ?, ?)"),
                      {QString::fromLatin1(r.code), r.day, QString::fromLatin1(r.type), QString::fromLatin1(r.leave), r.amount,
                       QString::fromLatin1(r.status)});
        // Closed before the reader opens the same file through its own connection.
        t.close();
    }
    // OTHERDB.TXT of the program folder names it: the server, the database (here a file), the
    // user and the password.
    {
        // The inner scope closes the file, and so flushes it, before the settings are read. The
        // user field is left empty, and the quotes around the database name are not part of the
        // value read.
        QFile other(paths::home() + QStringLiteral("OTHERDB.TXT"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(QStringLiteral("Local,\"%1\",,pw\r\n").arg(file).toUtf8());
    }
    ASSERT_TRUE(timeOfficeConfigured());
    const auto settings = readTimeOfficeSettings();
    // The settings are optional, so this has to stop the test before they are dereferenced.
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->database, file);
    const TimeOfficeResult r = readTimeOffice(*settings, june);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    const auto& e1 = r.counts.at(QStringLiteral("E1"));
    EXPECT_EQ(e1.at(QStringLiteral("CL")), 1);
    EXPECT_EQ(e1.at(QStringLiteral("HLD")), 2);
    EXPECT_EQ(e1.at(QStringLiteral("WO")), 2);
    EXPECT_EQ(e1.count(QStringLiteral("P")), 0u);

    // The heads have to exist before the grid is loaded, or the counts would have no column to go
    // to. The lower-case "wo", like the employee code "e1", is matched without regard to case.
    addHead(QStringLiteral("HLD"), QStringLiteral("NA"));
    addHead(QStringLiteral("wo"), QStringLiteral("NA"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 e = addEmployee(QStringLiteral("e1"));
    const qint64 other = addEmployee(QStringLiteral("E2"));
    addMonth(e, june);
    addMonth(other, june);
    addLedger(other, kTaken, lwp, june, 2, -2);
    MonthlyLeaveGrid g = loadMonthlyGrid(context(june));
    // The three figures placed are E1's CL, HLD and WO. XX has no such column and adds nothing.
    EXPECT_EQ(fillGridFromTimeOffice(g, r.counts), 3);
    const GridRow& row = g.rows[size_t(g.rowOf(e))];
    EXPECT_EQ(row.values[size_t(g.headIndexByName(QStringLiteral("CL")))].value_or(-1), 1);
    EXPECT_EQ(row.values[size_t(g.headIndexByName(QStringLiteral("HLD")))].value_or(-1), 2);
    EXPECT_EQ(row.values[size_t(g.headIndexByName(QStringLiteral("WO")))].value_or(-1), 2);
    // E2 does not appear in the register. His 2 days of LWP came into the grid from the ledger,
    // and filling from the time office clears them instead of leaving them beside the new figures.
    EXPECT_FALSE(g.rows[size_t(g.rowOf(other))].values[size_t(g.lwpHead())].has_value());   // emptied
}

// A failed connection has to be told without the password in the text, and an empty server or
// database name gets its own message.
TEST_P(LeaveImportTest, TimeOfficeSettingsNeverShowThePassword)
{
    TimeOfficeSettings s;
    // Points at a loopback port where no database server is expected, so the attempt ends in
    // ConnectFailed.
    s.server = QStringLiteral("127.0.0.1:1");
    s.database = QStringLiteral("attendance");
    s.user = QStringLiteral("SA");
    s.password = QStringLiteral("Secr3t-Pw");
    const TimeOfficeResult r = readTimeOffice(s, june);
    EXPECT_EQ(r.status, TimeOfficeResult::Status::ConnectFailed);
    EXPECT_FALSE(timeOfficeMessage(r).contains(s.password));
    // The two names the connection cannot do without are asked for in the order they are read.
    const struct {
        const char* server;
        const char* database;
        const char* message;
    } missing[] = {{"", "attendance", "Server name can't be empty."},
                   {"", "", "Server name can't be empty."},
                   {"Local", "", "Database name can't be empty."}};
    // The settings object is reused with both names overwritten on each turn. When both are empty
    // the server is the one asked for, as the second case shows.
    for (const auto& m : missing) {
        s.server = QLatin1String(m.server);
        s.database = QLatin1String(m.database);
        EXPECT_EQ(timeOfficeMessage(readTimeOffice(s, june)), QLatin1String(m.message)) << m.server << "/" << m.database;
    }
    // Settings handed straight to the reader configure nothing: this test wrote no OTHERDB.TXT.
    EXPECT_FALSE(timeOfficeConfigured());
}

// googletest expands parameterised suites at program start, so the TEST_P that follows this line
// is run as well.
ZORV_INSTANTIATE_BACKENDS(LeaveImportTest);

namespace {

// Without a loss-of-pay head the present days are refused; each refusal is told while the import
// is at its row, before the rows after it are read.
TEST_P(LeaveImportTest, APresentDaysRefusalIsToldWhileTheImportIsAtItsRow)
{
    const qint64 a = addEmployee(QStringLiteral("A"));
    const qint64 z = addEmployee(QStringLiteral("Z"));
    for (qint64 e : {a, z})
        addMonth(e, june);
    // The head has to go before the grid is loaded, since the grid takes its heads from the
    // database at that point.
    db().exec(QStringLiteral("DELETE FROM LEAVEMST WHERE UPPER(LEAVE_HEAD) = 'LWP'"));
    const payroll::PayrollContext c = context(june);
    MonthlyLeaveGrid g = loadMonthlyGrid(c);
    // A negative index is the grid's way of saying it has no LWP head, so it must be tested before
    // being used as a subscript.
    ASSERT_LT(g.lwpHead(), 0);
    const int cl = g.headIndexByName(QStringLiteral("CL"));
    workbook::Sheet s(QStringLiteral("Sheet1"));
    put(s, 1, 4, QStringLiteral("PRESENT DAYS"));
    put(s, 1, 5, QStringLiteral("CL"));
    put(s, 2, 1, QStringLiteral("A"));
    put(s, 2, 4, 26);
    // Z has no present-days cell, yet his row is refused too: the column's heading is enough, and
    // the blank cell is not passed over.
    put(s, 3, 1, QStringLiteral("Z"));
    put(s, 3, 5, 1);
    QStringList told;
    // Called from inside the import, while the grid is partly filled. The second call comes at Z's
    // own row, and his CL is still empty then, because present days in column D are dealt with
    // before CL in column E is stored.
    const MonthlyImportResult r = importMonthlyLeave(c, g, s, [&](const EntryResult& refusal) {
        told << entryMessage(refusal, g);
        EXPECT_FALSE(g.rows[size_t(g.rowOf(z))].values[size_t(cl)].has_value());   // Z's row not read yet
    });
    EXPECT_EQ(told, (QStringList{QStringLiteral("Please Go in Leave Master Create New Leave with Name LWP"),
                                 QStringLiteral("Please Go in Leave Master Create New Leave with Name LWP")}));
    EXPECT_EQ(r.refusedPresentDays.size(), 2u);
    // A refusal concerns the present days alone; the rest of the row is still imported, so Z's CL
    // of 1 arrives.
    EXPECT_EQ(g.rows[size_t(g.rowOf(z))].values[size_t(cl)].value_or(-1), 1);
}

} // namespace
