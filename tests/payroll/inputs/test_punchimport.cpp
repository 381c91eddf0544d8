#include "foundation/context/settingnumbers.h"
#include "payroll/leave/leaveledger.h"
#include "payroll/inputs/punchimport.h"
#include "tests/payroll/inputs/inputsfixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll::inputs;

namespace {

TEST(PunchHours, HoursAndMinutes)
{
    EXPECT_EQ(shiftMinutes(22.00, 6.00), 8 * 60);
    EXPECT_EQ(shiftMinutes(9.30, 18.00), 8 * 60 + 30);
    EXPECT_DOUBLE_EQ(hoursMinutes(minutesOf(1.30) + minutesOf(1.45)), 3.15);
    EXPECT_DOUBLE_EQ(hoursMinutes(-75), -1.15);
    EXPECT_EQ(minutesOf(17.3), 17 * 60 + 30);
}

class PunchTest : public test::InputsTest {
protected:
    void SetUp() override
    {
        InputsTest::SetUp();
        if (IsSkipped())
            return;
        lwp = lwpHead();
        night = db().insert(QStringLiteral("INSERT INTO SHIFT (SHIFT_NAME, IN_TIME, OUT_TIME) VALUES ('Night', 22, 6)"), {});
        day = db().insert(QStringLiteral("INSERT INTO SHIFT (SHIFT_NAME, IN_TIME, OUT_TIME) VALUES ('Day', 9, 17)"), {});
        asha = employee(QStringLiteral("E001"));
        ravi = employee(QStringLiteral("E002"));
        db().execute(QStringLiteral("UPDATE EMP SET SHIFT_ID = ? WHERE EMP_ID = ?"), {day, asha});
        db().execute(QStringLiteral("UPDATE EMP SET SHIFT_ID = ? WHERE EMP_ID = ?"), {night, ravi});
        month(asha);
        month(ravi);
        ctx = context();
        ctx.settings.setText(Setting::WeeklyOffDayName1, QStringLiteral("Sunday"));
    }
    void punch(const QString& card, const QDateTime& at)
    {
        db().exec(QStringLiteral("INSERT INTO TEMPDATA (CARDNO, OFFICEPUNCH, ID_NO) VALUES (?, ?, '1')"), {card, at});
    }
    // Punches in at `in` and out at `out` (H.MM) on a June day.
    void workDay(const QString& card, int dayOfMonth, double in, double out)
    {
        const auto at = [&](double hm) {
            return QDateTime(QDate(2024, 6, dayOfMonth), QTime(minutesOf(hm) / 60, minutesOf(hm) % 60));
        };
        punch(card, at(in));
        punch(card, at(out));
    }
    QSqlRecord reg(qint64 emp, int dayOfMonth) const
    {
        return *db().row(QStringLiteral("SELECT IN_TIME, OUT_TIME, TOT_HOUR, OT_HOUR, APL FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"),
                         {emp, QDate(2024, 6, dayOfMonth)});
    }
    payroll::PayrollContext ctx;
    qint64 lwp = 0, night = 0, day = 0, asha = 0, ravi = 0;
};

// June 2024: the 2nd is a Sunday, the 17th a holiday. Asha (9 to 17) works every weekday.
TEST_P(PunchTest, BuildsRegisterCountsAndLossOfPay)
{
    db().exec(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('Id', ?)"), {QDate(2024, 6, 17)});
    for (int d = 1; d <= 30; ++d) {
        const int dow = QDate(2024, 6, d).dayOfWeek();
        if (dow == 7 || d == 17)
            continue;
        if (d == 3)
            workDay(QStringLiteral(" E001 "), d, 9.00, 18.30);   // 1.30 over
        else if (d == 4)
            workDay(QStringLiteral("E001"), d, 9.00, 18.45);     // 1.45 over
        else if (d == 5 || d == 6)
            continue;                                            // absent twice
        else if (d == 7)
            punch(QStringLiteral("E001"), QDateTime(QDate(2024, 6, 7), QTime(9, 0)));   // one punch
        else
            workDay(QStringLiteral("E001"), d, 9.00, 17.00);
    }
    workDay(QStringLiteral("E001"), 9, 10.00, 12.00);           // a Sunday: all overtime (2.00)
    punch(QStringLiteral("X999"), QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
    // A card number in another letter case than the employee's code is no match.
    workDay(QStringLiteral("e002"), 3, 9.00, 17.00);

    const PunchImportResult r = importPunchData(ctx, false);
    ASSERT_EQ(r.status, PunchImportResult::Status::Imported) << punchImportMessage(r).toStdString();
    EXPECT_EQ(r.unknownCards, QStringList({QStringLiteral("e002"), QStringLiteral("X999")}));
    EXPECT_EQ(unknownCardMessages(r), QStringList({QStringLiteral("Employee Code Not Found...e002"), QStringLiteral("Employee Code Not Found...X999")}));
    EXPECT_EQ(punchImportMessage(r), QStringLiteral("Successfully Import..."));

    EXPECT_DOUBLE_EQ(reg(asha, 3).value(2).toDouble(), 9.30);
    EXPECT_DOUBLE_EQ(reg(asha, 3).value(3).toDouble(), 1.30);
    EXPECT_DOUBLE_EQ(reg(asha, 7).value(2).toDouble(), 0);
    EXPECT_DOUBLE_EQ(reg(asha, 7).value(3).toDouble(), -8.00);  // one punch: no hours, the whole shift short
    EXPECT_EQ(reg(asha, 7).value(4).toString(), QStringLiteral("P"));
    EXPECT_EQ(reg(asha, 9).value(4).toString(), QStringLiteral("O"));
    EXPECT_DOUBLE_EQ(reg(asha, 9).value(3).toDouble(), 2.00);
    EXPECT_EQ(reg(asha, 17).value(4).toString(), QStringLiteral("F"));
    EXPECT_EQ(reg(asha, 5).value(4).toString(), QStringLiteral("A"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ?"), {asha}), 30);

    const QSqlRecord days = *db().row(QStringLiteral("SELECT TOT_OT, PRESENT, ABSCENT, HOLIDAY, FESTIVAL FROM ATTDAYS WHERE EMP_ID = ?"), {asha});
    // The days' H.MM figures summed as they stand: 1.30 + 1.45 + 2.00 - 8.00 = -3.25.
    EXPECT_DOUBLE_EQ(days.value(0).toDouble(), -3.25);
    EXPECT_DOUBLE_EQ(days.value(1).toDouble(), 22);
    EXPECT_DOUBLE_EQ(days.value(2).toDouble(), 2);
    EXPECT_DOUBLE_EQ(days.value(3).toDouble(), 5);
    EXPECT_DOUBLE_EQ(days.value(4).toDouble(), 1);

    // The loss-of-pay row follows the ledger's sign rule; ATT.LOP is its days; the pay follows.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT QTY FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {asha, lwp}), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT AQTY FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {asha, lwp}), -2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {asha}), 2);
    EXPECT_DOUBLE_EQ(pamount(asha, basicHead), 28000);
    // Ravi has no punches: no register rows, loss of pay 0, pay recomputed.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ?"), {ravi}), 0);
    EXPECT_DOUBLE_EQ(pamount(ravi, basicHead), 30000);
}

// The month's loss-of-pay row follows the absent days as the daily register books it: a row the
// monthly grid booked (marked 0) and its duplicate give way to one row of the month's first day,
// marked as the register's.
TEST_P(PunchTest, LossOfPayIsBookedAsTheDailyRegisterBooksIt)
{
    for (int i = 0; i < 2; ++i)
        db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY, ATTENDYN) "
                                   "VALUES (?, 'TAKEN', ?, ?, 4, -4, 0)"),
                    {asha, QDate(2024, 6, 12), lwp});
    for (int d = 1; d <= 30; ++d)
        if (QDate(2024, 6, d).dayOfWeek() != 7 && d != 5 && d != 6 && d != 7)
            workDay(QStringLiteral("E001"), d, 9.00, 17.00);

    const PunchImportResult r = importPunchData(ctx, false);
    ASSERT_EQ(r.status, PunchImportResult::Status::Imported) << punchImportMessage(r).toStdString();
    const auto rows = db().rows(QStringLiteral("SELECT QTY, AQTY, DOC_DATE, ATTENDYN FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'TAKEN'"),
                                {asha});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].value(0).toDouble(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(1).toDouble(), -3);
    EXPECT_EQ(db::toDate(rows[0].value(2)), QDate(2024, 6, 1));
    EXPECT_FALSE(rows[0].value(3).isNull());
    EXPECT_EQ(rows[0].value(3).toInt(), int(leave::TakenBy::DailyRegister));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {asha}), 3);
}

// A shift across midnight is 8 hours, and its morning punch belongs to the evening's shift,
// also when the morning falls in the next month.
TEST_P(PunchTest, NightShiftIsEightHours)
{
    punch(QStringLiteral("E002"), QDateTime(QDate(2024, 6, 3), QTime(22, 0)));
    punch(QStringLiteral("E002"), QDateTime(QDate(2024, 6, 4), QTime(6, 0)));
    punch(QStringLiteral("E002"), QDateTime(QDate(2024, 6, 5), QTime(21, 45)));
    punch(QStringLiteral("E002"), QDateTime(QDate(2024, 6, 6), QTime(7, 15)));
    punch(QStringLiteral("E002"), QDateTime(QDate(2024, 6, 1), QTime(5, 0)));    // May's last shift: not June's
    punch(QStringLiteral("E002"), QDateTime(QDate(2024, 6, 29), QTime(22, 0)));
    punch(QStringLiteral("E002"), QDateTime(QDate(2024, 6, 30), QTime(6, 10)));
    const PunchImportResult r = importPunchData(ctx, false);
    ASSERT_EQ(r.status, PunchImportResult::Status::Imported);
    const auto row = [&](int d) { return reg(ravi, d); };
    EXPECT_DOUBLE_EQ(row(3).value(0).toDouble(), 22.00);
    EXPECT_DOUBLE_EQ(row(3).value(1).toDouble(), 6.00);
    EXPECT_DOUBLE_EQ(row(3).value(2).toDouble(), 8.00);
    EXPECT_DOUBLE_EQ(row(3).value(3).toDouble(), 0);
    EXPECT_EQ(row(4).value(4).toString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(row(5).value(2).toDouble(), 9.30);
    EXPECT_DOUBLE_EQ(row(5).value(3).toDouble(), 1.30);
    EXPECT_EQ(row(1).value(4).toString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(row(29).value(2).toDouble(), 8.10);
    EXPECT_DOUBLE_EQ(row(29).value(3).toDouble(), 0.10);
}

// Refusals before anything changes; a filled register is overwritten only when asked; a month
// that is locked is refused, and one whose later month is processed is not.
TEST_P(PunchTest, RefusalsAndOverwrite)
{
    workDay(QStringLiteral("E001"), 3, 9.00, 17.00);
    payroll::PayrollContext noOff = ctx;
    noOff.settings.setText(Setting::WeeklyOffDayName1, QString());
    EXPECT_EQ(importPunchData(noOff, false).status, PunchImportResult::Status::NoWeeklyOff);
    const qint64 cl = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('CL', 'Full Paid')"), {});
    const qint64 leaveRow = db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, 'TAKEN', ?, ?, 1, -1)"),
                                        {asha, QDate(2024, 6, 10), cl});
    EXPECT_EQ(importPunchData(ctx, false).status, PunchImportResult::Status::OtherLeaveFound);
    db().execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {leaveRow});

    ASSERT_EQ(importPunchData(ctx, false).status, PunchImportResult::Status::Imported);
    db().execute(QStringLiteral("DELETE FROM TEMPDATA"));
    workDay(QStringLiteral("E001"), 4, 9.00, 17.00);
    EXPECT_EQ(importPunchData(ctx, false).status, PunchImportResult::Status::NeedsOverwrite);
    EXPECT_EQ(reg(asha, 3).value(4).toString(), QStringLiteral("P"));
    ASSERT_EQ(importPunchData(ctx, true).status, PunchImportResult::Status::Imported);
    EXPECT_EQ(reg(asha, 3).value(4).toString(), QStringLiteral("A"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ATTDAYS WHERE EMP_ID = ?"), {asha}), 1);

    // No punches: the register stays as it was (one transaction).
    db().execute(QStringLiteral("DELETE FROM TEMPDATA"));
    EXPECT_EQ(importPunchData(ctx, true).status, PunchImportResult::Status::NoPunches);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ?"), {asha}), 30);

    lockMonth(6);
    workDay(QStringLiteral("E001"), 5, 9.00, 17.00);
    const PunchImportResult locked = importPunchData(ctx, true);
    EXPECT_EQ(locked.status, PunchImportResult::Status::MonthRefused);
    EXPECT_FALSE(punchImportMessage(locked).isEmpty());
    EXPECT_EQ(reg(asha, 5).value(4).toString(), QStringLiteral("A"));
}

// A user limited to one location imports the punches of that location's employees only: another
// location's register rows, leave and typed loss of pay stay as they were, his card is not called
// unknown, and his register does not ask for an overwrite.
TEST_P(PunchTest, OnlyTheUsersLocationsAreReadAndWritten)
{
    db().execute(QStringLiteral("UPDATE EMP SET LOCATION = 1 WHERE EMP_ID = ?"), {asha});
    db().execute(QStringLiteral("UPDATE EMP SET LOCATION = 2 WHERE EMP_ID = ?"), {ravi});
    db().execute(QStringLiteral("UPDATE ATT SET LOP = 2 WHERE EMP_ID = ?"), {ravi});
    db().exec(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, IN_TIME, OUT_TIME, TOT_HOUR, OT_HOUR, APL) VALUES (?, ?, 9, 17, 8, 0, 'P')"),
              {ravi, QDate(2024, 6, 3)});
    const qint64 cl = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('CL', 'Full Paid')"), {});
    db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, 'TAKEN', ?, ?, 1, -1)"),
                {ravi, QDate(2024, 6, 10), cl});
    workDay(QStringLiteral("E001"), 3, 9.00, 17.00);
    workDay(QStringLiteral("E002"), 4, 22.00, 23.00);

    payroll::PayrollContext mumbai = ctx;
    mumbai.userLocations = {1};
    const PunchImportResult r = importPunchData(mumbai, false);
    ASSERT_EQ(r.status, PunchImportResult::Status::Imported) << punchImportMessage(r).toStdString();
    EXPECT_EQ(r.employees, 1);
    EXPECT_TRUE(r.unknownCards.isEmpty()) << r.unknownCards.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ?"), {asha}), 30);
    EXPECT_EQ(reg(asha, 3).value(4).toString(), QStringLiteral("P"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ?"), {ravi}), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ATTDAYS WHERE EMP_ID = ?"), {ravi}), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {ravi}), 2);
    EXPECT_GT(value(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {asha}), 0);

    // The other location's register rows do not count as this user's register: no overwrite asked.
    db().execute(QStringLiteral("DELETE FROM ATTOT WHERE EMP_ID = ?"), {asha});
    EXPECT_EQ(importPunchData(mumbai, false).status, PunchImportResult::Status::Imported);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ?"), {ravi}), 1);
}

ZORV_INSTANTIATE_BACKENDS(PunchTest);

} // namespace
