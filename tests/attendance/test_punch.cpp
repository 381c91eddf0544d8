#include "attendance/punchsheet.h"
#include "attendance/rollup.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/settingnumbers.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/attendance/attendancefixture.h"

#include <QHash>

namespace zorv::test {
namespace {

using namespace zorv::attendance;

class PunchTest : public AttendanceTest {
protected:
    struct Punch {
        QString code;
        double in = 0, out = 0, total = 0;
        QString status;
        double late = 0, ot = 0;
    };
    workbook::Sheet punchSheet(const QString& d4, const std::vector<Punch>& rows)
    {
        return sheet([&](workbook::Worksheet& ws) {
            ws.setText(4, 4, d4);
            int r = 8;
            for (const Punch& p : rows) {
                ws.setText(r, 2, p.code);
                ws.setText(r, 4, QStringLiteral("Name ") + p.code);
                ws.setNumber(r, 8, p.in);
                ws.setNumber(r, 9, p.out);
                ws.setNumber(r, 10, p.total);
                ws.setText(r, 11, p.status);
                ws.setNumber(r, 13, p.late);
                ws.setNumber(r, 14, p.ot);
                ++r;
            }
        });
    }
    QSqlRecord registerRow(qint64 emp, const QDate& d)
    {
        return *db().row(QStringLiteral("SELECT IN_TIME, OUT_TIME, TOT_HOUR, LATE_HOUR, OT_HOUR, APL, IMPORTYN FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"),
                         {emp, db::dateParam(d)});
    }
};

TEST_P(PunchTest, ImportsADayWithHoursAsWrittenAndTheWeeklyOffCode)
{
    const qint64 a = addEmployee(QStringLiteral("E1"));
    const qint64 b = addEmployee(QStringLiteral("E2"));
    const auto ctx = june2024();
    const QDate day(2024, 6, 5);
    PunchImportResult r = importPunchSheet(ctx, punchSheet(QStringLiteral("Date : 05/06/2024"),
                                                           {{QStringLiteral("E1"), 0.375, 0.75, 8.30, QStringLiteral(" P "), 0.15, 1.30},
                                                            {QStringLiteral("e2"), 0.3645833, 0, 0, QStringLiteral("H"), 0, 0}}));
    ASSERT_EQ(r.status, PunchImportResult::Status::Imported) << r.message.toStdString();
    EXPECT_EQ(r.date, day);
    QSqlRecord ra = registerRow(a, day);
    EXPECT_DOUBLE_EQ(ra.value(0).toDouble(), 9);
    EXPECT_DOUBLE_EQ(ra.value(1).toDouble(), 18);
    // Total, late and overtime hours stay in hours.minutes, as the time office writes them.
    EXPECT_DOUBLE_EQ(ra.value(2).toDouble(), 8.30);
    EXPECT_DOUBLE_EQ(ra.value(3).toDouble(), 0.15);
    EXPECT_DOUBLE_EQ(ra.value(4).toDouble(), 1.30);
    EXPECT_EQ(ra.value(5).toString(), QStringLiteral("P"));
    EXPECT_EQ(ra.value(6).toString(), QStringLiteral("Y"));
    QSqlRecord rb = registerRow(b, day);
    EXPECT_DOUBLE_EQ(rb.value(0).toDouble(), 8.75);
    EXPECT_EQ(rb.value(5).toString(), QStringLiteral("O"));   // the time office's weekly off

    // The same day again rewrites each row in place.
    r = importPunchSheet(ctx, punchSheet(QStringLiteral("05/06/2024"), {{QStringLiteral("E1"), 0.5, 0.75, 6, QStringLiteral("A"), 0, 0}}));
    ASSERT_EQ(r.status, PunchImportResult::Status::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 2);
    EXPECT_EQ(registerRow(a, day).value(5).toString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(registerRow(a, day).value(0).toDouble(), 12);
}

// A date that is none writes nothing; rows with a code of no employee the user reaches or a
// status of more than one letter are named and left out, the others written as the sheet has
// them: a letter the roll-up does not know, minutes above 59, and a code given twice (its later
// row stands).
TEST_P(PunchTest, BadRowsAreNamedAndTheGoodOnesWritten)
{
    for (const char* code : {"E1", "E4", "E5", "E6"})
        addEmployee(QString::fromLatin1(code), QDate(2020, 1, 1), {}, 1);
    addEmployee(QStringLiteral("E3"), QDate(2020, 1, 1), {}, 2);
    auto ctx = june2024();
    PunchImportResult r = importPunchSheet(ctx, punchSheet(QStringLiteral("June"), {{QStringLiteral("E1"), 0.375, 0.75, 8, QStringLiteral("P")}}));
    EXPECT_EQ(r.status, PunchImportResult::Status::BadDate);
    EXPECT_EQ(r.message, QStringLiteral("Please Enter Month in [dd/mm/yyyy] Format in Excel Sheet In [D4] Column"));

    ctx.userLocations = {1};
    r = importPunchSheet(ctx, punchSheet(QStringLiteral("06/06/2024"),
                                         {{QStringLiteral("E1"), 0.375, 0.75, 8, QStringLiteral("P")},
                                          {QStringLiteral("ZZ"), 0.375, 0.75, 8, QStringLiteral("P")},
                                          {QStringLiteral("E4"), 0.375, 0.75, 8, QStringLiteral("PA")},
                                          {QStringLiteral("E3"), 0.375, 0.75, 8, QStringLiteral("P")},
                                          {QStringLiteral("E5"), 0.375, 0.75, 8.75, QStringLiteral("P")},
                                          {QStringLiteral("E1"), 0.375, 0.75, 7, QStringLiteral("A")},
                                          {QStringLiteral("E6"), 0.375, 0.75, 8, QStringLiteral("q")}}));
    ASSERT_EQ(r.status, PunchImportResult::Status::Imported) << r.message.toStdString();
    const auto rowsOf = [](const std::vector<RowProblem>& problems) {
        std::vector<int> rows;
        for (const RowProblem& p : problems)
            rows.push_back(p.row);
        return rows;
    };
    EXPECT_EQ(rowsOf(r.invalidCodes), (std::vector<int>{9, 11}));
    EXPECT_TRUE(r.invalidCodes[0].reason.startsWith(QStringLiteral("ZZ"))) << r.invalidCodes[0].reason.toStdString();
    // A copy of the sheet is kept for the operator to correct, the rows as they were read.
    ASSERT_FALSE(r.markedFile.isEmpty());
    EXPECT_EQ(workbook::Workbook::open(r.markedFile).sheets().front().text(9, 2), QStringLiteral("ZZ"));
    EXPECT_EQ(rowsOf(r.problems), (std::vector<int>{10}));
    EXPECT_TRUE(r.problems[0].reason.contains(QStringLiteral("\"PA\"")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 3);
    const QDate day(2024, 6, 6);
    const QSqlRecord e1 = registerRow(employeeIdByCode(db(), QStringLiteral("E1")), day);
    EXPECT_EQ(e1.value(5).toString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(e1.value(2).toDouble(), 7);
    EXPECT_DOUBLE_EQ(registerRow(employeeIdByCode(db(), QStringLiteral("E5")), day).value(2).toDouble(), 8.75);
    EXPECT_EQ(registerRow(employeeIdByCode(db(), QStringLiteral("E6")), day).value(5).toString(), QStringLiteral("q"));
}

// Every time and hours cell is the number its text begins with ("12abc" is 12, "nan" and a blank
// 0, "1,50,000" whole); only a figure beyond the amount limit leaves its row out, named with the
// cell. Any number, negative or beyond a day, is taken.
TEST_P(PunchTest, TimeAndHoursCellsAreReadByTheirLeadingNumber)
{
    const qint64 a = addEmployee(QStringLiteral("E1"));
    const auto ctx = june2024();
    struct Case {
        int column;
        QVariant cell;          // a QString is a text cell, a double a number cell, invalid a blank cell
        double stored;          // the register's figure when imported
        const char* fault;      // nullptr: imported
    };
    const Case cases[] = {
        {8, QStringLiteral("12abc"), 288, nullptr},   // in and out times are fractions of a day
        {8, QStringLiteral("nan"), 0, nullptr},
        {8, QStringLiteral("inf"), 0, nullptr},
        {8, QStringLiteral("abc"), 0, nullptr},
        {8, QStringLiteral("1e300"), 24, nullptr},
        {9, QStringLiteral("0.75x"), 18, nullptr},
        {10, QStringLiteral("8.30 hrs"), 8.3, nullptr},
        {10, QStringLiteral("1,50,000"), 150000, nullptr},
        {13, QStringLiteral("two"), 0, nullptr},
        {14, QStringLiteral("1.30 ot"), 1.3, nullptr},
        {8, QStringLiteral("99999999999999999999"), 0, "E1: In time (H8) can't be above 999999999.99"},
        {10, QStringLiteral("-99999999999x"), 0, "E1: Total hours (J8) can't be below -999999999.99"},
        {14, QStringLiteral("1,000,000,000"), 0, "E1: Overtime hours (N8) can't be above 999999999.99"},
        {8, 1e300, 0, "E1: In time (H8) can't be above 999999999.99"},
        {14, 1.75, 1.75, nullptr},
        {10, 30.0, 30, nullptr},   // hours are taken as read, whatever a day holds
        {14, -25.0, -25, nullptr},
        {8, QStringLiteral(" 0.375 "), 9, nullptr},
        {14, QStringLiteral("-1.30"), -1.3, nullptr},
        {9, 9.0, 216, nullptr},      // times and hours are taken as read, whatever a day holds
        {8, -0.5, -12, nullptr},
        {10, -2.0, -2, nullptr},
        {13, QStringLiteral("-0.30"), -0.3, nullptr},
        {8, QVariant(), 0, nullptr},
    };
    const QHash<int, int> registerColumn{{8, 0}, {9, 1}, {10, 2}, {13, 3}, {14, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("column %1, %2").arg(k.column).arg(k.cell.toString()).toStdString());
        const workbook::Sheet punches = sheet([&](workbook::Worksheet& ws) {
            ws.setText(4, 4, QStringLiteral("05/06/2024"));
            ws.setText(8, 2, QStringLiteral("E1"));
            const double good[] = {0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.75, 6.15, 0, 0, 0.10, 1.30};
            for (int column : {8, 9, 10, 13, 14}) {
                if (column != k.column)
                    ws.setNumber(8, column, good[column]);
                else if (k.cell.typeId() == QMetaType::QString)
                    ws.setText(8, column, k.cell.toString());
                else if (k.cell.isValid())
                    ws.setNumber(8, column, k.cell.toDouble());
            }
            ws.setText(8, 11, QStringLiteral("P"));
        });
        db().execute(QStringLiteral("DELETE FROM ATTOT"));
        const PunchImportResult r = importPunchSheet(ctx, punches);
        if (!k.fault) {
            EXPECT_EQ(r.status, PunchImportResult::Status::Imported) << r.message.toStdString();
            EXPECT_TRUE(r.problems.empty());
            EXPECT_DOUBLE_EQ(registerRow(a, QDate(2024, 6, 5)).value(registerColumn.value(k.column)).toDouble(), k.stored);
            continue;
        }
        EXPECT_EQ(r.status, PunchImportResult::Status::Imported);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].row, 8);
        EXPECT_EQ(r.problems[0].reason, QString::fromLatin1(k.fault));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 0);
    }
    // The last row: a blank in time is 0; the other cells as written.
    const QSqlRecord row = registerRow(a, QDate(2024, 6, 5));
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 0);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 18);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 6.15);
    EXPECT_DOUBLE_EQ(row.value(4).toDouble(), 1.30);

    // A time outside the day and hours below 0 are stored as the sheet holds them.
    const workbook::Sheet odd = sheet([&](workbook::Worksheet& ws) {
        ws.setText(4, 4, QStringLiteral("05/06/2024"));
        ws.setText(8, 2, QStringLiteral("E1"));
        ws.setNumber(8, 8, -0.125);
        ws.setNumber(8, 9, 1.5);
        ws.setNumber(8, 10, -2.5);
        ws.setText(8, 13, QStringLiteral("-0.30"));
        ws.setNumber(8, 14, -1.15);
        ws.setText(8, 11, QStringLiteral("P"));
    });
    ASSERT_EQ(importPunchSheet(ctx, odd).status, PunchImportResult::Status::Imported);
    const QSqlRecord stored = registerRow(a, QDate(2024, 6, 5));
    EXPECT_DOUBLE_EQ(stored.value(0).toDouble(), -3);
    EXPECT_DOUBLE_EQ(stored.value(1).toDouble(), 36);
    EXPECT_DOUBLE_EQ(stored.value(2).toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(stored.value(3).toDouble(), -0.30);
    EXPECT_DOUBLE_EQ(stored.value(4).toDouble(), -1.15);
}

TEST_P(PunchTest, FillerMarksWeeklyOffsAndTheEmployeesOwnHolidays)
{
    const qint64 a = addEmployee(QStringLiteral("E1"), QDate(2020, 1, 1), {}, 1);
    const qint64 b = addEmployee(QStringLiteral("E2"), QDate(2020, 1, 1), {}, 2);
    addEmployee(QStringLiteral("E3"));   // no employee-month: nothing filled
    addMonth(a, june);
    addMonth(b, june);
    // A holiday of location 1 on Sunday 9 June, one of every location on Monday 17 June.
    const qint64 h1 = db().insert(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('X', ?)"),
                                  {db::dateParam(QDate(2024, 6, 9))}, QStringLiteral("HOLLYDAY_ID"));
    db().insert(QStringLiteral("INSERT INTO HOLIDAY_LOCATION (HOLIDAY_ID, LOCATION_ID) VALUES (?, 1)"), {h1});
    db().insert(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('Y', ?)"), {db::dateParam(QDate(2024, 6, 17))},
                QStringLiteral("HOLLYDAY_ID"));
    const auto ctx = june2024({{Setting::WeeklyOffDayName1, QStringLiteral("sunday")}});
    db::Transaction tx(db());
    EXPECT_EQ(Update_Record_Into_ATTOT(ctx), 60);
    tx.commit();
    auto apl = [&](qint64 emp, int day) {
        return db().scalar(QStringLiteral("SELECT APL FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(QDate(2024, 6, day))}).toString();
    };
    EXPECT_EQ(apl(a, 9), QStringLiteral("F"));
    EXPECT_EQ(apl(b, 9), QStringLiteral("O"));
    EXPECT_EQ(apl(a, 16), QStringLiteral("O"));
    EXPECT_EQ(apl(b, 17), QStringLiteral("F"));
    EXPECT_EQ(apl(a, 18), QStringLiteral("A"));

    const auto status = importStatus(ctx);
    ASSERT_EQ(status.size(), 30u);
    EXPECT_EQ(status[8].offOrHoliday, QStringLiteral("WEEKLY OFF"));
    EXPECT_EQ(status[16].offOrHoliday, QStringLiteral("HOLIDAY"));
    EXPECT_EQ(status[17].status, QStringLiteral("PENDING"));
    db().execute(QStringLiteral("UPDATE ATTOT SET IMPORTYN = 'Y' WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 18))});
    EXPECT_EQ(importStatus(ctx)[17].status, QString());
}

TEST(AttendanceRollUpAmounts, OvertimeBands)
{
    EXPECT_NEAR(overtimeAmount(30000, 30, 4.5), 687.5, 1e-9);
    EXPECT_NEAR(lateAmount(30000, 30, 0.75), 93.75, 1e-9);
    EXPECT_NEAR(overtimeAmount(30000, 30, 3), 500, 1e-9);
    EXPECT_NEAR(overtimeAmount(30000, 30, 3 + 1.0 / 60), 500 + 125.0 / 60, 1e-9);
    EXPECT_LT(overtimeAmount(30000, 31, 4.5), 687.5);
    EXPECT_EQ(overtimeAmount(0, 30, 4.5), 0);
}

TEST_P(PunchTest, RollUpPricesTheMonthAndBooksLossOfPayInDays)
{
    const qint64 basic = addSalaryHead(QStringLiteral("BASIC"), QStringLiteral("E"), true);
    const qint64 otHead = addSalaryHead(QStringLiteral("OVERTIME"));
    const qint64 lateHead = addSalaryHead(QStringLiteral("LATE"), QStringLiteral("D"));
    const qint64 cl = addHead(QStringLiteral("CL"), QStringLiteral("Full Paid"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 a = addEmployee(QStringLiteral("E1"));
    structure(a, basic, 30000);
    addMonth(a, june);
    db().execute(QStringLiteral("UPDATE ATT SET PRV_LOP = 0.5 WHERE EMP_ID = ?"), {a});
    // Five absent days, one half day, a day of overtime and late coming; other leave of 4 days in two rows.
    for (int d = 1; d <= 5; ++d)
        db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'A')"), {a, db::dateParam(QDate(2024, 6, d))});
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'H')"), {a, db::dateParam(QDate(2024, 6, 6))});
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL, OT_HOUR, LATE_HOUR) VALUES (?, ?, 'P', 4.30, 0.45)"),
                {a, db::dateParam(QDate(2024, 6, 7))});
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'X')"), {a, db::dateParam(QDate(2024, 6, 8))});
    addLedger(a, leave::kTaken, cl, june, 1, -1);
    addLedger(a, leave::kTaken, cl, june, 3, -3);
    // Loss of pay the monthly grid booked before (ATTENDYN 0): the roll-up takes the row over.
    addLedger(a, leave::kTaken, lwp, june, 2, -2);
    // A line of the overtime head in another group is taken over.
    const qint64 posted = addLine(a, otHead, june, 111, 3);

    auto ctx = june2024({{Setting::OverTimePayableHead, QStringLiteral("overtime")}, {Setting::WeeklyOffDayName1, QStringLiteral("Sunday")}});
    RollUpResult r = rollUpMonth(ctx);
    EXPECT_EQ(r.status, RollUpResult::Status::NoLateHead);
    EXPECT_EQ(r.message, QStringLiteral("Can't Update becuase Late Deduction Id is 0..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ?"), {a}), 30);   // the filler ran

    ctx.settings.setText(Setting::LateDeductionHead, QStringLiteral("LATE"));
    r = rollUpMonth(ctx);
    ASSERT_EQ(r.status, RollUpResult::Status::Updated) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Successfully Updated..."));
    EXPECT_EQ(r.invalidLetters, QStringList{QStringLiteral("Invalid Attendance Type...X")});
    EXPECT_NEAR(value(QStringLiteral("SELECT OT_AMT FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 7))}), 687.5, 1e-9);
    EXPECT_NEAR(value(QStringLiteral("SELECT LATE_AMT FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 7))}), 93.75, 1e-9);
    // Absent: days 1-5, half of day 6 and the 18 weekdays from 9 June the filler added as "A"
    // (its four Sundays are weekly offs): 23.5 days, less 4 days of other leave.
    const double lop = 19.5;
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT QTY FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"), {a, lwp}), lop);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT AQTY FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"), {a, lwp}), -lop);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {a, lwp}), 1);
    EXPECT_DOUBLE_EQ(lopOf(a, june), lop);   // PRV_LOP is withheld through its own lines
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, otHead}), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT AMOUNT FROM ATTS WHERE ID = ? AND GROUP_NO = 2"), {posted}), 688);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE ID = ?"), {posted}), 688);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT AMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND GROUP_NO = 2"), {a, lateHead}), 94);

    // Hours cleared: the overtime line goes, the other leave rows stay, a second run books the same days.
    db().execute(QStringLiteral("UPDATE ATTOT SET OT_HOUR = 0"));
    r = rollUpMonth(ctx);
    ASSERT_EQ(r.status, RollUpResult::Status::Updated);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, otHead}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE LEAVE_HEAD_ID = ?"), {cl}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE LEAVE_HEAD_ID = ?"), {lwp}), 1);
}

// The roll-up ends by computing the whole month again: every employee-month of the month within
// the user's locations, not only those whose loss of pay it set. E1 (location 1) is present all
// June; E2, of the same location, has had his Basic line of the month raised since the month was
// computed; E3 is of a location the user does not have: his month stays as it was.
TEST_P(PunchTest, RollUpComputesEveryEmployeeMonthOfTheUsersLocations)
{
    const qint64 basic = addSalaryHead(QStringLiteral("BASIC"), QStringLiteral("E"), true);
    addSalaryHead(QStringLiteral("OVERTIME"));
    addSalaryHead(QStringLiteral("LATE"), QStringLiteral("D"));
    const qint64 e1 = addEmployee(QStringLiteral("E1"), QDate(2020, 1, 1), {}, 1);
    const qint64 e2 = addEmployee(QStringLiteral("E2"), QDate(2020, 1, 1), {}, 1);
    const qint64 e3 = addEmployee(QStringLiteral("E3"), QDate(2020, 1, 1), {}, 2);
    for (qint64 e : {e1, e2, e3}) {
        structure(e, basic, 30000);
        addMonth(e, june);
        const double amount = e == e2 ? 36000 : 30000;
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, BASE_AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1, ?, ?, 0)"),
                    {e, db::dateParam(june), basic, amount, amount});
        for (int d = 1; d <= 30; ++d)
            db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'P')"), {e, db::dateParam(QDate(2024, 6, d))});
    }
    db().execute(QStringLiteral("UPDATE ATT SET TOT_EARNING = 12345"));
    auto ctx = june2024({{Setting::OverTimePayableHead, QStringLiteral("OVERTIME")}, {Setting::LateDeductionHead, QStringLiteral("LATE")}});
    ctx.userLocations = {1};
    const RollUpResult r = rollUpMonth(ctx);
    ASSERT_EQ(r.status, RollUpResult::Status::Updated) << r.message.toStdString();
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(QLatin1Char('\n')).toStdString();
    const auto earned = [&](qint64 e) { return value(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE EMP_ID = ?"), {e}); };
    EXPECT_DOUBLE_EQ(earned(e1), 30000);
    EXPECT_DOUBLE_EQ(earned(e2), 36000);
    EXPECT_DOUBLE_EQ(earned(e3), 12345);
}

// A locked month refuses the import and the roll-up; a later month processed does not.
TEST_P(PunchTest, LockedMonthRefusesImportAndRollUp)
{
    const qint64 a = addEmployee(QStringLiteral("E1"));
    addMonth(a, june);
    lockMonth(6);
    const auto ctx = june2024();
    const PunchImportResult r = importPunchSheet(ctx, punchSheet(QStringLiteral("05/06/2024"), {{QStringLiteral("E1"), 0.375, 0.75, 8, QStringLiteral("P")}}));
    EXPECT_EQ(r.status, PunchImportResult::Status::MonthRefused);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(rollUpMonth(ctx).status, RollUpResult::Status::MonthRefused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 0);

    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
    addMonth(a, QDate(2024, 7, 1));
    EXPECT_EQ(importPunchSheet(ctx, punchSheet(QStringLiteral("05/06/2024"), {{QStringLiteral("E1"), 0.375, 0.75, 8, QStringLiteral("P")}})).status,
              PunchImportResult::Status::Imported);
    EXPECT_NE(rollUpMonth(ctx).status, RollUpResult::Status::MonthRefused);
}

ZORV_INSTANTIATE_BACKENDS(PunchTest);

} // namespace
} // namespace zorv::test
