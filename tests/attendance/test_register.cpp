#include "attendance/register.h"
#include "payroll/leave/leavegrid.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/settingnumbers.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/attendance/attendancefixture.h"

#include <QFile>
#include <QProcess>
#include <functional>
#include <tuple>

namespace zorv::test {
namespace {

using namespace zorv::attendance;

class RegisterTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        if (IsSkipped())
            return;
        setLeaveCode(QStringLiteral("LWP"), QStringLiteral("LWP"));
        setLeaveCode(QStringLiteral("CL"), QStringLiteral("CL"));
        setLeaveCode(QStringLiteral("WEEKLY OFF"), QStringLiteral("WO"), true, false);
        setLeaveCode(QStringLiteral("HOLIDAY"), QStringLiteral("HD"), false, true);
        a = addEmployee(QStringLiteral("2"));
        b = addEmployee(QStringLiteral("10"));
        addEmployee(QStringLiteral("X9"), QDate(2020, 1, 1), QDate(2024, 5, 31));   // left in May: not listed
        addMonth(a, june);
        db().insert(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('Y', ?)"), {db::dateParam(QDate(2024, 6, 17))},
                    QStringLiteral("HOLLYDAY_ID"));
    }
    payroll::PayrollContext ctx() const { return june2024({{Setting::WeeklyOffDayName1, QStringLiteral("Sunday")}}); }
    qint64 a = 0, b = 0;
};

TEST_P(RegisterTest, GridOffersTheCodesAndMarksOffDays)
{
    // A holiday of another location marks the day for everyone too.
    const qint64 local = db().insert(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('Z', ?)"),
                                     {db::dateParam(QDate(2024, 6, 20))}, QStringLiteral("HOLLYDAY_ID"));
    db().insert(QStringLiteral("INSERT INTO HOLIDAY_LOCATION (HOLIDAY_ID, LOCATION_ID) VALUES (?, 77)"), {local});
    // A register row with a blank code (a punch-sheet row) shows a blank cell.
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, LINK_TYPE) VALUES (?, ?, '')"), {a, db::dateParam(QDate(2024, 6, 5))});
    const AttendanceRegister reg = loadRegister(ctx(), 6);
    EXPECT_EQ(reg.dayCodes.join(QLatin1Char('|')), QStringLiteral("CL|H/CL|HD|LWP|H/LWP|WO|P|P2"));
    EXPECT_EQ(reg.days(), 30);
    ASSERT_EQ(reg.rows.size(), 2u);
    EXPECT_EQ(reg.rows[0].code, QStringLiteral("2"));    // numeric codes in numeric order
    EXPECT_EQ(reg.rows[1].code, QStringLiteral("10"));
    EXPECT_EQ(reg.rows[0].codes[0], QStringLiteral("P"));
    EXPECT_EQ(reg.rows[0].codes[1], QStringLiteral("WO"));  // Sunday 2 June
    EXPECT_EQ(reg.rows[0].marks[1], DayMark::WeeklyOff);
    EXPECT_EQ(reg.rows[0].codes[16], QStringLiteral("HD"));
    for (const RegisterRow& row : reg.rows) {
        EXPECT_EQ(row.codes[19], QStringLiteral("HD")) << qPrintable(row.code);
        EXPECT_EQ(row.marks[19], DayMark::Holiday) << qPrintable(row.code);
    }
    EXPECT_EQ(reg.rows[0].codes[4], QString());
    EXPECT_EQ(reg.rows[1].codes[4], QStringLiteral("P"));
    EXPECT_TRUE(reg.saveAllowed);

    // The weekly offs: a day whose first three letters occur in the two settings written together.
    const struct {
        const char* first;
        const char* second;
        const char* saturday;   // 1 June 2024
        const char* sunday;     // 2 June 2024
    } offs[] = {
        {"Sunday", "", "P", "WO"},
        {" sunday ", " Sat. ", "WO", "WO"},
        {"", "SAT", "WO", "P"},
        {"", "", "P", "P"},
    };
    for (const auto& k : offs) {
        SCOPED_TRACE(k.first + std::string("|") + k.second);
        const AttendanceRegister r = loadRegister(june2024({{Setting::WeeklyOffDayName1, QString::fromLatin1(k.first)},
                                                            {Setting::WeeklyOffDayName2, QString::fromLatin1(k.second)}}),
                                                  6);
        EXPECT_EQ(r.rows[1].codes[0], QString::fromLatin1(k.saturday));
        EXPECT_EQ(r.rows[1].codes[1], QString::fromLatin1(k.sunday));
    }
}

// The weekly-off code is the code of the first head flagged weekly off, even a blank one.
TEST_P(RegisterTest, WeeklyOffCodeIsThatOfTheFirstFlaggedHead)
{
    const struct {
        const char* flagged;   // heads flagged weekly off
        const char* code;
        const char* sunday;
    } cases[] = {
        {"('WEEKLY OFF')", "WO", "WO"},
        {"('EL', 'WEEKLY OFF')", "", "P"},   // EL comes first and has no code
        {"('NOBODY')", "", "P"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flagged);
        db().execute(QStringLiteral("UPDATE LEAVEMST SET WEEKLY_OFF = 0"));
        db().execute(QStringLiteral("UPDATE LEAVEMST SET WEEKLY_OFF = 1 WHERE LEAVE_HEAD IN ") + QString::fromLatin1(k.flagged));
        const AttendanceRegister reg = loadRegister(ctx(), 6);
        EXPECT_EQ(reg.weeklyOffCode, QString::fromLatin1(k.code));
        EXPECT_EQ(reg.rows[0].codes[1], QString::fromLatin1(k.sunday));
    }
}

TEST_P(RegisterTest, SaveBooksLeaveAndOffDaysAndTakesOverTheMonth)
{
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    // Leave the monthly leave grid booked (ATTENDYN 0) is taken over: the month's CL is then the
    // register's, in one row. Earlier months' days charged here are not loss of pay of June.
    addLedger(a, leave::kTaken, cl, june, 2, -2);
    // Leave of a head the register does not book this month stays on its row, at 0 days.
    const qint64 sl = addHead(QStringLiteral("SL"), QStringLiteral("Full Paid"));
    const qint64 slRow = addLedger(a, leave::kTaken, sl, june, 3, -3);
    db().execute(QStringLiteral("UPDATE ATT SET PRV_LOP = 0.5 WHERE EMP_ID = ?"), {a});
    AttendanceRegister reg = loadRegister(ctx(), 6);
    RegisterRow& row = reg.rows[0];
    row.codes[0] = QStringLiteral("A");
    row.codes[2] = QStringLiteral("H/CL");
    row.codes[3] = QStringLiteral("CL");
    row.codes[4] = QString();   // blank: nothing stored for the day
    // The leave code is what follows the first "/": "LWP/CL" names no head, so the day books
    // no leave (reading after the last "/" would book half a day of CL).
    row.codes[5] = QStringLiteral("H/LWP/CL");
    for (int pass = 0; pass < 2; ++pass) {
        const RegisterSaveResult r = saveRegister(ctx(), reg);
        ASSERT_EQ(r.status, RegisterSaveResult::Status::Saved) << r.message.toStdString();
        EXPECT_EQ(r.message, QStringLiteral("Data Saved."));
    }
    auto day = [&](int d) {
        return db().row(QStringLiteral("SELECT LINK_TYPE, APL FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, d))});
    };
    EXPECT_EQ(day(1)->value(0).toString(), QStringLiteral("LWP"));
    EXPECT_EQ(day(1)->value(1).toString(), QStringLiteral("A"));
    EXPECT_EQ(day(2)->value(1).toString(), QStringLiteral("P"));   // weekly off
    EXPECT_EQ(day(3)->value(1).toString(), QStringLiteral("H"));
    EXPECT_EQ(day(17)->value(1).toString(), QStringLiteral("P"));  // holiday
    EXPECT_FALSE(day(5).has_value());
    // Register bookings: LWP 1, CL 1.5; the weekly offs (the five Sundays 2, 9, 16, 23 and 30
    // June) and the holiday (17 June) are leave heads' codes, so they book their heads too, for
    // both employees, in one row each.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(QTY) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND ATTENDYN = 1"), {a, lwp}), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(QTY) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND ATTENDYN = 1"), {a, cl}), 1.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND ATTENDYN = 0"), {a, cl}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {a, cl}), 1);
    const qint64 weeklyOff = headId(QStringLiteral("WEEKLY OFF")), holiday = headId(QStringLiteral("HOLIDAY"));
    for (const qint64 emp : {a, b}) {
        SCOPED_TRACE(emp);
        const auto booked = [&](qint64 head) {
            return db().row(QStringLiteral("SELECT COUNT(*), SUM(QTY), SUM(AQTY), MIN(ATTENDYN) FROM LEAVETRAN WHERE EMP_ID = ? AND "
                                           "LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"),
                            {emp, head});
        };
        const auto wo = booked(weeklyOff), hd = booked(holiday);
        EXPECT_EQ(wo->value(0).toInt(), 1);
        EXPECT_DOUBLE_EQ(wo->value(1).toDouble(), 5);
        EXPECT_DOUBLE_EQ(wo->value(2).toDouble(), -5);
        EXPECT_EQ(wo->value(3).toInt(), 1);
        EXPECT_EQ(hd->value(0).toInt(), 1);
        EXPECT_DOUBLE_EQ(hd->value(1).toDouble(), 1);
        EXPECT_DOUBLE_EQ(hd->value(2).toDouble(), -1);
    }
    // Absent: A 1, H/CL 0.5, CL 1, five weekly offs and the holiday one each: 8.5; H/LWP/CL names
    // no head and "P" none either, so they count nothing. A Sunday counts a whole day.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(ABSCENT) FROM OT WHERE EMP_ID = ?"), {a}), 8.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ABSCENT FROM OT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 2))}), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ABSCENT FROM OT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 17))}), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(ABSCENT) FROM OT WHERE EMP_ID = ?"), {b}), 6);
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT ABSCENT FROM OT WHERE EMP_ID = ? AND MONTH = ? AND ABSCENT > 0"),
                             {a, db::dateParam(QDate(2024, 6, 6))})
                     .isValid());
    EXPECT_DOUBLE_EQ(lopOf(a, june), 1);
    EXPECT_EQ(db().row(QStringLiteral("SELECT DOC_DATE FROM LEAVETRAN WHERE ATTENDYN = 1"))->value(0).toDate(), june);
    const auto kept = db().row(QStringLiteral("SELECT QTY, AQTY, ATTENDYN FROM LEAVETRAN WHERE ID = ?"), {slRow});
    ASSERT_TRUE(kept.has_value());
    EXPECT_DOUBLE_EQ(kept->value(0).toDouble(), 0);
    EXPECT_DOUBLE_EQ(kept->value(1).toDouble(), 0);
    EXPECT_EQ(kept->value(2).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {a, sl}), 1);
}

TEST_P(RegisterTest, RegisterAndGridSavedInTurnBookEachDayOnce)
{
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    addLedger(a, leave::kEarn, cl, QDate(2024, 4, 1), 5, 5);
    db().execute(QStringLiteral("UPDATE ATT SET PRV_LOP = 0.5 WHERE EMP_ID = ?"), {a});
    AttendanceRegister reg = loadRegister(ctx(), 6);
    reg.rows[0].codes[0] = QStringLiteral("CL");
    reg.rows[0].codes[2] = QStringLiteral("A");

    auto saveRegisterOnce = [&] {
        const RegisterSaveResult r = saveRegister(ctx(), reg);
        ASSERT_EQ(r.status, RegisterSaveResult::Status::Saved) << r.message.toStdString();
    };
    auto saveGridUnchanged = [&] {
        const leave::MonthlyLeaveGrid g = leave::loadMonthlyGrid(ctx());
        const int row = g.rowOf(a);
        ASSERT_GE(row, 0);
        // The grid shows the month as booked: one day of each head.
        EXPECT_EQ(g.rows[size_t(row)].values[size_t(g.headIndex(cl))], 1.0);
        EXPECT_EQ(g.rows[size_t(row)].values[size_t(g.headIndex(lwp))], 1.0);
        const leave::GridSaveResult r = leave::saveMonthlyGrid(ctx(), g);
        ASSERT_EQ(r.status, leave::GridSaveResult::Status::Saved) << r.message.toStdString();
    };
    struct Step {
        const char* screen;
        std::function<void()> save;
        int mark;   // ATTENDYN of the month's rows: the screen that saved last
    } steps[] = {
        {"register", saveRegisterOnce, 1},
        {"grid", saveGridUnchanged, 0},
        {"register", saveRegisterOnce, 1},
        {"grid", saveGridUnchanged, 0},
    };
    for (const Step& step : steps) {
        step.save();
        for (const qint64 head : {cl, lwp}) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"),
                            {a, head}),
                      1)
                << step.screen;
            EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(QTY) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"),
                                   {a, head}),
                             1)
                << step.screen;
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'TAKEN' AND ATTENDYN = ? AND EMP_ID = ? "
                                       "AND LEAVE_HEAD_ID IN (?, ?)"),
                        {step.mark, a, cl, lwp}),
                  2)
            << step.screen;
        // One day of loss of pay whichever screen saved last; the half day charged from earlier
        // months is withheld through its own lines, not counted again here.
        EXPECT_DOUBLE_EQ(lopOf(a, june), 1) << step.screen;
        EXPECT_DOUBLE_EQ(sumAqty(a, cl), 4) << step.screen;
    }
}

TEST_P(RegisterTest, LockedMonthAndOtherLocationsAreRefused)
{
    AttendanceRegister reg = loadRegister(ctx(), 6);
    auto c = ctx();
    c.userLocations = {5};
    EXPECT_EQ(saveRegister(c, reg).status, RegisterSaveResult::Status::LocationRefused);
    lockMonth(6);
    reg = loadRegister(ctx(), 6);
    EXPECT_FALSE(reg.saveAllowed);
    EXPECT_EQ(saveRegister(ctx(), reg).status, RegisterSaveResult::Status::MonthRefused);
    EXPECT_EQ(saveOvertimeOnly(ctx(), reg).status, RegisterSaveResult::Status::MonthRefused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 0);
}

// A month after which a later month is processed closes the register's save but not the
// overtime hours: they are still written into the days the register holds.
TEST_P(RegisterTest, OvertimeHoursAreSavedForAMonthWhoseRegisterIsClosed)
{
    structure(a, addSalaryHead(QStringLiteral("BASIC"), QStringLiteral("E"), true), 26000);
    addSalaryHead(QStringLiteral("OVERTIME"));
    auto c = ctx();
    c.settings.setText(Setting::OverTimePayableHead, QStringLiteral("OVERTIME"));
    c.settings.setText(Setting::DailyWorkingHoursForOvertime, QStringLiteral("8"));
    addMonth(a, QDate(2024, 7, 1));
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, LINK_TYPE, APL) VALUES (?, ?, 'P', 'P')"), {a, db::dateParam(QDate(2024, 6, 3))});
    AttendanceRegister reg = loadRegister(c, 6);
    EXPECT_FALSE(reg.saveAllowed);
    reg.rows[0].hours[2] = QStringLiteral("3");
    EXPECT_EQ(saveRegister(c, reg).status, RegisterSaveResult::Status::MonthRefused);
    const RegisterSaveResult r = saveOvertimeOnly(c, reg);
    EXPECT_EQ(r.status, RegisterSaveResult::Status::Saved) << r.message.toStdString();
    EXPECT_EQ(r.overtime.status, OvertimeSaveResult::Status::Saved) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT OT_QTY FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 3))}), 3);
}

TEST_P(RegisterTest, OvertimeLineFromTheMonthsHours)
{
    const qint64 basic = addSalaryHead(QStringLiteral("BASIC"), QStringLiteral("E"), true);
    const qint64 otHead = addSalaryHead(QStringLiteral("OVERTIME"));
    structure(a, basic, 26000);
    const qint64 posted = addLine(a, otHead, june, 500, 3);     // the rate form's line: taken over
    const qint64 stale = addLine(b, otHead, june, 70, 1);       // b has no hours: his line goes
    const qint64 gone = addEmployee(QStringLiteral("X8"), QDate(2020, 1, 1), QDate(2024, 5, 31));
    const qint64 notListed = addLine(gone, otHead, june, 90, 2); // not in the grid: his line goes
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, LINK_TYPE, APL) VALUES (?, ?, 'P', 'P')"), {a, db::dateParam(QDate(2024, 6, 3))});
    auto c = ctx();
    c.settings.setText(Setting::OverTimePayableHead, QStringLiteral("OVERTIME"));
    AttendanceRegister reg = loadRegister(c, 6);
    reg.rows[0].hours[2] = QStringLiteral("4");
    reg.rows[0].hours[3] = QStringLiteral("6");   // a day without a register row
    RegisterSaveResult r = saveOvertimeOnly(c, reg);
    EXPECT_EQ(r.overtime.status, OvertimeSaveResult::Status::NoDailyHours);
    EXPECT_EQ(r.message, QStringLiteral("Please define the Daily Working hours in the controls."));

    c.settings.setText(Setting::DailyWorkingHoursForOvertime, QStringLiteral("7.5"));   // divides by 8
    r = saveOvertimeOnly(c, reg);
    ASSERT_EQ(r.overtime.status, OvertimeSaveResult::Status::Saved) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Data Updated."));
    // 26000 / 30 days / 8 hours x 10 hours = 1083.333..., on the line that was there, now group 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, otHead}), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT AMOUNT FROM ATTS WHERE ID = ? AND GROUP_NO = 2"), {posted}), 1083.33);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT BASE_AMOUNT FROM ATTS WHERE ID = ?"), {posted}), 1083.33);
    // The day without a register row gets none: its hours are paid through the month's total.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 4))}), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT OT_QTY FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 3))}), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE ID = ?"), {stale}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE ID = ?"), {notListed}), 0);
    // The stored hours come back into the grid.
    EXPECT_EQ(loadRegister(c, 6).rows[0].hours[2], QStringLiteral("4"));
    EXPECT_EQ(loadRegister(c, 6).rows[0].hours[3], QString());
}

// The grid's overtime cells are the numbers their texts begin with ("12abc" is 12, "two" and a blank
// no hours); a figure beyond the amount limit refuses the save before anything is written, naming
// its row, employee and day.
TEST_P(RegisterTest, SavesReadOvertimeCellsByTheirLeadingNumber)
{
    const qint64 otHead = addSalaryHead(QStringLiteral("OVERTIME"));
    structure(a, addSalaryHead(QStringLiteral("BASIC"), QStringLiteral("E"), true), 26000);
    auto c = ctx();
    c.settings.setText(Setting::OverTimePayableHead, QStringLiteral("OVERTIME"));
    c.settings.setText(Setting::DailyWorkingHoursForOvertime, QStringLiteral("8"));
    struct Case {
        const char* cell;
        const char* refusal;   // nullptr: saved
        double hours = 0;      // the day's stored hours when saved
    };
    const Case cases[] = {
        {"99999999999999999999", "Row 1 (2): Overtime hours of 03/06 can't be above 999999999.99..."},
        {"1,000,000,000", "Row 1 (2): Overtime hours of 03/06 can't be above 999999999.99..."},
        {"-1000000000 hrs", "Row 1 (2): Overtime hours of 03/06 can't be below -999999999.99..."},
        {"12abc", nullptr, 12},
        {"two", nullptr},
        {"nan", nullptr},
        {"inf", nullptr},
        {"1e300", nullptr, 1},
        {"-1 hrs", nullptr, -1},
        {"-1", nullptr, -1},
        {"1,50,000", nullptr, 150000},
        {"-1:30", nullptr, -1},
        {"25", nullptr, 25},
        {"", nullptr},
    };
    const int ledger = count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell);
        AttendanceRegister reg = loadRegister(c, 6);
        reg.rows[0].codes[2] = QStringLiteral("CL");
        reg.rows[0].hours[1] = QStringLiteral("2");
        reg.rows[0].hours[2] = QString::fromLatin1(k.cell);
        const std::function<RegisterSaveResult()> saves[] = {[&] { return saveRegister(c, reg); }, [&] { return saveOvertimeOnly(c, reg); }};
        for (const auto& save : saves) {
            const RegisterSaveResult r = save();
            if (!k.refusal) {
                EXPECT_EQ(r.status, RegisterSaveResult::Status::Saved) << r.message.toStdString();
                EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(OT_QTY) FROM ATTOT WHERE EMP_ID = ?"), {a}), 2 + k.hours);
                continue;
            }
            EXPECT_EQ(r.status, RegisterSaveResult::Status::HoursRefused);
            EXPECT_EQ(r.message, QString::fromLatin1(k.refusal));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), ledger);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ?"), {otHead}), 0);
        }
    }
    // The blank cell is no hours: only the other day's 2 hours are paid.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(OT_QTY) FROM ATTOT WHERE EMP_ID = ?"), {a}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ? AND EMP_ID = ?"), {otHead, a}), 1);

    // Hours below 0 are taken with their sign: the day stores them and the month's total drops.
    AttendanceRegister reg = loadRegister(c, 6);
    reg.rows[0].codes[2] = QStringLiteral("CL");
    reg.rows[0].hours[1] = QStringLiteral("2");
    reg.rows[0].hours[2] = QStringLiteral("-0.5");
    ASSERT_EQ(saveRegister(c, reg).status, RegisterSaveResult::Status::Saved);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT OT_QTY FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(QDate(2024, 6, 3))}), -0.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(OT_QTY) FROM ATTOT WHERE EMP_ID = ?"), {a}), 1.5);
}

TEST_P(RegisterTest, ExportImportRoundTripChangesNothing)
{
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, LINK_TYPE, APL, OT_QTY) VALUES (?, ?, 'H/CL', 'H', 1.5)"),
                {a, db::dateParam(QDate(2024, 6, 4))});
    const auto c = ctx();
    const AttendanceRegister before = loadRegister(c, 6);
    for (RegisterSheet kind : {RegisterSheet::DayCodes, RegisterSheet::OvertimeHours}) {
        const QString file = tempFile(QStringLiteral("register.xls"));
        exportRegister(c, before, kind, file, QStringLiteral("1 Mill Road"));
        // An Excel 97-2003 workbook: an OLE2 compound file, not a zip.
        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        EXPECT_EQ(raw.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
        EXPECT_EQ(workbook::Workbook::open(file).sheets().front().text(2, 1), QStringLiteral("1 Mill Road"));
        AttendanceRegister reg = before;
        for (RegisterRow& r : reg.rows) {
            r.codes.assign(r.codes.size(), QStringLiteral("P"));
            r.hours.assign(r.hours.size(), QStringLiteral("9"));
        }
        const RegisterImportResult r = importRegister(reg, kind, workbook::Workbook::open(file).sheets().front());
        EXPECT_TRUE(r.problems.empty());
        EXPECT_EQ(r.rows, 2);
        for (size_t i = 0; i < reg.rows.size(); ++i) {
            if (kind == RegisterSheet::DayCodes) {
                // Only stored codes go out: the grid's defaults and off days come back blank.
                std::vector<QString> stored(before.rows[i].codes.size());
                if (before.rows[i].empId == a)
                    stored[3] = QStringLiteral("H/CL");
                EXPECT_EQ(reg.rows[i].codes, stored);
            } else {
                // The same hours; a day without hours comes back as "0".
                ASSERT_EQ(reg.rows[i].hours.size(), before.rows[i].hours.size());
                for (size_t k = 0; k < reg.rows[i].hours.size(); ++k)
                    EXPECT_EQ(reg.rows[i].hours[k], before.rows[i].hours[k].isEmpty() ? QStringLiteral("0") : before.rows[i].hours[k]);
            }
        }
    }
}

// The day codes go out as stored for the calendar month, days 1 to 31 in columns D to AH, even
// when the register shows a salary cycle; employees by code as text; a day without a row, or
// with a blank code, is empty.
TEST_P(RegisterTest, ExportWritesTheStoredCodesOfTheCalendarMonth)
{
    auto c = ctx();
    c.settings.setText(Setting::SalaryCycleStartDateDDMMYYYY, QStringLiteral("26/04/2019"));
    for (const auto& [emp, day, code] : {std::tuple{a, QDate(2024, 6, 30), "CL"}, std::tuple{a, QDate(2024, 5, 27), "LWP"},
                                         std::tuple{a, QDate(2024, 6, 1), ""}, std::tuple{b, QDate(2024, 6, 2), "WO"}})
        db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, LINK_TYPE) VALUES (?, ?, ?)"),
                    {emp, db::dateParam(day), QString::fromLatin1(code)});
    const AttendanceRegister reg = loadRegister(c, 6);
    ASSERT_EQ(reg.start, QDate(2024, 5, 26));
    const QString file = tempFile(QStringLiteral("codes.xls"));
    exportRegister(c, reg, RegisterSheet::DayCodes, file, QString());
    const workbook::Sheet ws = workbook::Workbook::open(file).sheets().front();
    EXPECT_EQ(ws.text(5, 2), QStringLiteral("10"));   // "10" before "2" as text
    EXPECT_EQ(ws.text(6, 2), QStringLiteral("2"));
    // 2 June in E, 30 June in AG.
    for (int col = 4; col <= 34; ++col) {
        // No LWP of 27 May, nothing for the grid's defaults.
        EXPECT_EQ(ws.text(6, col), col == 33 ? QStringLiteral("CL") : QString()) << col;
        EXPECT_EQ(ws.text(5, col), col == 5 ? QStringLiteral("WO") : QString()) << col;
    }
}

// Day codes arrive upper-cased and trimmed, whatever they are; a code of no employee is passed
// over, a code given twice fills its row from the later sheet row, and the workbook's month cell
// is not read. Hours that are no number name their row and leave it out.
TEST_P(RegisterTest, ImportFillsTheKnownRowsAndNamesBadHours)
{
    const auto c = ctx();
    AttendanceRegister reg = loadRegister(c, 6);
    const AttendanceRegister before = reg;
    const workbook::Sheet codes = sheet([&](workbook::Worksheet& ws) {
        ws.setDate(3, 1, QDate(2024, 5, 1));
        ws.setText(5, 2, QStringLiteral("2"));
        ws.setText(5, 4, QStringLiteral("cl"));
        ws.setText(6, 2, QStringLiteral("NOBODY"));
        ws.setText(6, 4, QStringLiteral("P"));
        ws.setText(7, 2, QStringLiteral("10"));
        ws.setText(7, 5, QStringLiteral(" xx "));
        ws.setText(8, 2, QStringLiteral("2"));
        ws.setText(8, 4, QStringLiteral("p"));
    });
    RegisterImportResult r = importRegister(reg, RegisterSheet::DayCodes, codes);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.rows, 3);
    const int two = reg.rowOfCode(QStringLiteral("2"));
    const int ten = reg.rowOfCode(QStringLiteral("10"));
    ASSERT_GE(two, 0);
    ASSERT_GE(ten, 0);
    EXPECT_EQ(reg.rows[size_t(two)].codes[0], QStringLiteral("P"));
    EXPECT_EQ(reg.rows[size_t(ten)].codes[1], QStringLiteral("XX"));
    EXPECT_EQ(reg.rows[size_t(ten)].codes[0], QString());

    // Overtime hours: numbers are hours (h:mm its whole hours), a figure beyond the amount limit
    // names its row.
    const workbook::Sheet hours = sheet([&](workbook::Worksheet& ws) {
        ws.setDate(3, 1, june);
        ws.setText(5, 2, QStringLiteral("2"));
        ws.setText(5, 4, QStringLiteral("1:30"));
        ws.setNumber(5, 5, 2.25);
        ws.setText(6, 2, QStringLiteral("10"));
        ws.setText(6, 6, QStringLiteral("1,000,000,000"));
    });
    r = importRegister(reg, RegisterSheet::OvertimeHours, hours);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].row, 6);
    EXPECT_EQ(reg.rows[size_t(two)].hours[0], QStringLiteral("1"));
    EXPECT_EQ(reg.rows[size_t(ten)].hours, before.rows[size_t(ten)].hours);
}

TEST_P(RegisterTest, HoursImportTakesClockTimes)
{
    AttendanceRegister reg = loadRegister(ctx(), 6);
    const workbook::Sheet hours = sheet([&](workbook::Worksheet& ws) {
        ws.setDate(3, 1, june);
        ws.setText(5, 2, QStringLiteral("2"));
        ws.setText(5, 4, QStringLiteral("1:30"));
        ws.setNumber(5, 5, 2.25);
    });
    const RegisterImportResult r = importRegister(reg, RegisterSheet::OvertimeHours, hours);
    ASSERT_TRUE(r.problems.empty());
    EXPECT_EQ(reg.rows[0].hours[0], QStringLiteral("1"));
    EXPECT_EQ(reg.rows[0].hours[1], QStringLiteral("2.25"));
    EXPECT_EQ(reg.rows[0].hours[2], QStringLiteral("0"));
}

// Overtime hours are the number each cell's text begins with (a time h:mm keeps its hours, a word
// is 0), with their sign and no bound of a day; only a figure beyond the amount limit names the
// day and leaves the grid as it was.
TEST_P(RegisterTest, HoursImportReadsEachCellByItsLeadingNumber)
{
    struct Case {
        QVariant cell;                 // a QString is a text cell, a double a number cell
        const char* stored;            // the grid's text; nullptr: refused
        const char* fault;
    };
    const Case cases[] = {
        {2.25, "2.25", ""},
        {QStringLiteral("1:30"), "1", ""},
        {QStringLiteral(" 1.5 "), "1.5", ""},
        {QStringLiteral("24"), "24", ""},
        {0.0, "0", ""},
        {QString(), "0", ""},   // a blank cell overwrites the hours the grid held
        {QStringLiteral("two"), "0", ""},
        {QStringLiteral("12abc"), "12", ""},
        {QStringLiteral("1,5"), "1", ""},
        {QStringLiteral("1,50,000"), "150000", ""},
        {QStringLiteral("1e3"), "1", ""},
        {QStringLiteral("nan"), "0", ""},
        {QStringLiteral("inf"), "0", ""},
        {25.0, "25", ""},
        {QStringLiteral("25:00"), "25", ""},
        {1e300, nullptr, "01/06"},
        {1e12, nullptr, "01/06"},
        {QStringLiteral("1,000,000,000"), nullptr, "01/06 can't be above 999999999.99"},
        {QStringLiteral("-99999999999 h"), nullptr, "01/06 can't be below -999999999.99"},
        {-1.0, "-1", ""},                      // hours are taken with their sign
        {QStringLiteral("-2:30"), "-2", ""},
        {QStringLiteral("-1.5"), "-1.5", ""},
        {QStringLiteral("-1.5 h"), "-1.5", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell.toString().toStdString());
        AttendanceRegister reg = loadRegister(ctx(), 6);
        reg.rows[0].hours[0] = QStringLiteral("7");
        const workbook::Sheet hours = sheet([&](workbook::Worksheet& ws) {
            ws.setDate(3, 1, june);
            ws.setText(5, 2, QStringLiteral("2"));
            if (k.cell.typeId() == QMetaType::QString)
                ws.setText(5, 4, k.cell.toString());
            else
                ws.setNumber(5, 4, k.cell.toDouble());
        });
        const RegisterImportResult r = importRegister(reg, RegisterSheet::OvertimeHours, hours);
        if (k.stored) {
            EXPECT_TRUE(r.problems.empty());
            EXPECT_EQ(reg.rows[0].hours[0], QString::fromLatin1(k.stored));
        } else {
            ASSERT_EQ(r.problems.size(), 1u);
            EXPECT_TRUE(r.problems[0].reason.contains(QString::fromLatin1(k.fault))) << r.problems[0].reason.toStdString();
            EXPECT_EQ(reg.rows[0].hours[0], QStringLiteral("7"));
        }
    }
}

TEST_P(RegisterTest, ImportReadsAnXlsWorkbook)
{
    // A .xls written by xlwt in the register's layout.
    const QString file = tempFile(QStringLiteral("register.xls"));
    const QString script = QStringLiteral(
        "import sys, xlwt, datetime\n"
        "wb = xlwt.Workbook(); ws = wb.add_sheet('Sheet1')\n"
        "ws.write(2, 0, datetime.date(2024, 6, 1), xlwt.easyxf(num_format_str='dd/mm/yyyy'))\n"
        "ws.write(4, 1, '2'); ws.write(4, 3, 'H/CL'); ws.write(4, 4, 'p')\n"
        "wb.save(sys.argv[1])\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    ASSERT_TRUE(py.waitForFinished(20000));
    if (py.exitCode() != 0)
        GTEST_SKIP() << "python3-xlwt is missing";
    AttendanceRegister reg = loadRegister(ctx(), 6);
    const RegisterImportResult r = importRegister(reg, RegisterSheet::DayCodes, workbook::Workbook::open(file).sheets().front());
    ASSERT_TRUE(r.problems.empty());
    EXPECT_EQ(reg.rows[0].codes[0], QStringLiteral("H/CL"));
    EXPECT_EQ(reg.rows[0].codes[1], QStringLiteral("P"));
    EXPECT_EQ(reg.rows[0].codes[2], QString());   // blank clears the day
}

ZORV_INSTANTIATE_BACKENDS(RegisterTest);

} // namespace
} // namespace zorv::test
