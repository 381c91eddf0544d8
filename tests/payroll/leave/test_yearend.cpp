#include "payroll/leave/leaveledger.h"
#include "payroll/leave/leaveyearend.h"
#include "tests/payroll/leave/leavefixture.h"

using namespace zorv;
using namespace zorv::leave;

class LeaveYearEndTest : public test::LeaveTest {};

TEST_P(LeaveYearEndTest, LeaveYearDatesForBothKindsOfYear)
{
    // A financial leave year closes on the day the carried balances stand on, the day before the
    // open year, and allots on 1 April of the open year's end year (FY 2019-20: 01/04/2020).
    struct Case {
        QDate fyStart;
        const char* period;
        QDate till, allot;
    } cases[] = {
        {QDate(2024, 4, 1), "Financial Year", QDate(2024, 3, 31), QDate(2025, 4, 1)},
        {QDate(2024, 4, 1), "  FINANCIAL YEAR ", QDate(2024, 3, 31), QDate(2025, 4, 1)},
        {QDate(2024, 4, 1), "Calender Year", QDate(2024, 12, 31), QDate(2025, 1, 1)},
        {QDate(2024, 4, 1), "Calendar Year", QDate(2024, 12, 31), QDate(2025, 1, 1)},
        {QDate(2024, 4, 1), "N.A.", QDate(2024, 12, 31), QDate(2025, 1, 1)},
        {QDate(2019, 4, 1), "Financial Year", QDate(2019, 3, 31), QDate(2020, 4, 1)},
        {QDate(2019, 4, 1), "Calender Year", QDate(2019, 12, 31), QDate(2020, 1, 1)},
    };
    for (const Case& k : cases) {
        payroll::PayrollContext c = context(k.fyStart.addMonths(11));
        c.fyStart = k.fyStart;
        c.fyEnd = k.fyStart.addYears(1).addDays(-1);
        c.leavePeriod = QString::fromLatin1(k.period);
        const LeaveYearDates d = leaveYearDates(c);
        EXPECT_EQ(d.till, k.till) << k.period << " " << k.fyStart.year();
        EXPECT_EQ(d.allot, k.allot) << k.period << " " << k.fyStart.year();
    }
}

TEST_P(LeaveYearEndTest, LapseAndCarryForwardLimit)
{
    for (const char* period : {"Financial Year", "Calender Year"}) {
        db().execute(QStringLiteral("DELETE FROM LEAVETRAN"));
        payroll::PayrollContext c = context(QDate(2025, 3, 1));
        c.leavePeriod = QString::fromLatin1(period);
        const QDate till = leaveYearDates(c).till;
        const QDate before = till.addDays(-10);
        const qint64 lapsing = addHead(QStringLiteral("NOCF"), QStringLiteral("Full Paid"));
        const qint64 limited = addHead(QStringLiteral("CF10"), QStringLiteral("Full Paid"), {}, 0, 0, true, 10);
        const qint64 unlimited = addHead(QStringLiteral("CF0"), QStringLiteral("Full Paid"), {}, 0, 0, true, 0);
        const qint64 lwp = headId(QStringLiteral("LWP"));
        struct Case {
            qint64 head;
            double balance;
            int rows;
            double qty, aqty;
            bool left = false;
        } cases[] = {
            {lapsing, 12, 1, 12, -12}, {lapsing, -3, 1, 3, 3},   {limited, 15, 1, 5, -5}, {limited, 10, 0, 0, 0},
            {limited, 8, 0, 0, 0},     {unlimited, 40, 0, 0, 0}, {lwp, 20, 0, 0, 0},
            {lapsing, 7, 1, 7, -7, true},   // an employee who has left is lapsed too
        };
        std::vector<qint64> emps;
        int n = 0;
        for (const Case& k : cases) {
            const qint64 e = addEmployee(QStringLiteral("%1-%2").arg(QString::fromLatin1(period).left(3)).arg(++n), QDate(2020, 1, 1),
                                         k.left ? QDate(2024, 6, 30) : QDate());
            emps.push_back(e);
            addLedger(e, kOpening, k.head, before, k.balance, k.balance);
            addLedger(e, kEarn, k.head, till.addDays(1), 5, 5);   // after the till date: not counted
        }
        const LapseResult r = lapseLeave(c, till);
        EXPECT_EQ(r.written, 4) << period;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& k = cases[i];
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'ADJUST' AND DOC_DATE = ?"),
                            {emps[i], db::dateParam(till)}),
                      k.rows)
                << period << " case " << i;
            if (k.rows) {
                const auto row = db().row(QStringLiteral("SELECT QTY, AQTY FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'ADJUST'"), {emps[i]});
                EXPECT_EQ(row->value(0).toDouble(), k.qty) << period << " case " << i;
                EXPECT_EQ(row->value(1).toDouble(), k.aqty) << period << " case " << i;
            }
        }
        // Again: the same ledger. Then a balance brought under its limit loses its ADJUST row.
        EXPECT_EQ(lapseLeave(c, till).written, 4);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'ADJUST'")), 4);
        addLedger(emps[2], kTaken, limited, before, 6, -6);
        const LapseResult again = lapseLeave(c, till);
        EXPECT_EQ(again.written, 3);
        EXPECT_EQ(again.removed, 1);
        EXPECT_EQ(leaveBalance(db(), emps[2], limited, till), 9);
        EXPECT_EQ(leaveBalance(db(), emps[0], lapsing, till), 0);
        EXPECT_EQ(leaveBalance(db(), emps[1], lapsing, till), 0);
    }
}


// The lapse writes the month of its till date, or the open year's first month for a till date
// before the year: it is refused, writing nothing, while a run on another desktop holds that month
// or the month rules forbid a change.
TEST_P(LeaveYearEndTest, LapseWaitsForTheMonthItChanges)
{
    const struct {
        const char* period;
        QDate held;
        int monthId;
        const char* monthName;
        const char* locked;
    } cases[] = {
        {"Financial Year", QDate(2024, 4, 1), 4, "April", "The month of April-2024 is locked."},
        {"Calender Year", QDate(2024, 12, 1), 12, "December", "The month of December-2024 is locked."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.period);
        db().execute(QStringLiteral("DELETE FROM LEAVETRAN"));
        payroll::PayrollContext c = context(QDate(2025, 3, 1));
        c.leavePeriod = QString::fromLatin1(k.period);
        const QDate till = leaveYearDates(c).till;
        const qint64 head = addHead(QStringLiteral("NOCF%1").arg(k.monthId), QStringLiteral("Full Paid"));
        const qint64 e = addEmployee(QStringLiteral("E%1").arg(k.monthId));
        addLedger(e, kOpening, head, QDate(2024, 3, 31), 12, 12);
        {
            const auto run = runOnOtherDesktop(k.held);
            ASSERT_TRUE(run);
            const LapseResult r = lapseLeave(c, till);
            EXPECT_EQ(r.refusal, payroll::MonthLock::writeRefusedMessage(k.held));
            EXPECT_EQ(r.written, 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'ADJUST'")), 0);
        }
        db().insert(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (?, ?, 1)"),
                    {k.monthId, QString::fromLatin1(k.monthName)});
        EXPECT_EQ(lapseLeave(c, till).refusal, QLatin1String(k.locked));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'ADJUST'")), 0);
        db().execute(QStringLiteral("DELETE FROM MONTH_LOCK"));
        addMonth(e, k.held.addMonths(1));   // a later month processed does not keep the lapse off
        const LapseResult done = lapseLeave(c, till);
        EXPECT_TRUE(done.refusal.isEmpty()) << done.refusal.toStdString();
        EXPECT_EQ(done.written, 1);
    }
}

ZORV_INSTANTIATE_BACKENDS(LeaveYearEndTest);
