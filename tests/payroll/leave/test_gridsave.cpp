#include "payroll/leave/leavegrid.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/settingnumbers.h"
#include "tests/payroll/leave/leavefixture.h"

using namespace zorv;
using namespace zorv::leave;

class LeaveGridSaveTest : public test::LeaveTest {
protected:
    const QDate june{2024, 6, 1};
};

TEST_P(LeaveGridSaveTest, SaveWritesLedgerAndLossOfPay)
{
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 hl = addHead(QStringLiteral("HL"), QStringLiteral("Half Paid"));
    const qint64 a = addEmployee(QStringLiteral("1"));
    const qint64 b = addEmployee(QStringLiteral("2"));
    addMonth(a, june, 9);
    addMonth(b, june, 9);
    addLedger(a, kEarn, cl, QDate(2024, 4, 1), 10, 10);
    addLedger(a, kEarn, hl, QDate(2024, 4, 1), 10, 10);
    const qint64 old = addLedger(a, kTaken, cl, june, 2, -2);
    addLedger(a, kTaken, cl, june, 2, -2);                 // a second row of the month
    db().execute(QStringLiteral("UPDATE LEAVETRAN SET ATTENDYN = 1 WHERE ID = ?"), {old});
    addLedger(b, kTaken, lwp, june, 2, -2);

    payroll::PayrollContext c = context(june);
    MonthlyLeaveGrid g = loadMonthlyGrid(c);
    const int ra = g.rowOf(a), rb = g.rowOf(b);
    enterHeadValue(g, ra, g.headIndex(hl), 2, false);
    enterHeadValue(g, ra, g.headIndex(lwp), 1, false);
    enterHeadValue(g, ra, g.headIndex(cl), 5, false);
    enterHeadValue(g, rb, g.headIndex(lwp), 0, false);

    GridSaveResult r = saveMonthlyGrid(c, g);
    ASSERT_EQ(r.status, GridSaveResult::Status::Saved);
    EXPECT_EQ(r.employees, (std::vector<qint64>{a, b}));
    EXPECT_EQ(lopOf(a, june), 1 + 2 * 0.5);               // "Not Paid" in full, "Half Paid" half, CL nothing
    EXPECT_EQ(lopOf(b, june), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"), {a, cl}), 1);
    EXPECT_EQ(sumAqty(a, cl, kTaken), -5);
    EXPECT_EQ(sumAqty(a, hl, kTaken), -2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ATTENDYN = 1")), 0);
    // The loss-of-pay row stays at zero; another head's zero removes its row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND QTY = 0 AND AQTY = 0"), {b, lwp}), 1);
    g = loadMonthlyGrid(c);
    enterHeadValue(g, g.rowOf(a), g.headIndex(cl), 0, false);
    ASSERT_EQ(saveMonthlyGrid(c, g).status, GridSaveResult::Status::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"), {a, cl}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"), {a, lwp}), 1);
}

// The save stores what the cells show, whatever the entry checks said of it: leave above the
// balance, loss of pay above the days in service or above the month's days.
TEST_P(LeaveGridSaveTest, ASaveStoresWhatTheCellsShow)
{
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    struct Case {
        const char* what;
        QDate joined;
        qint64 head;
        double value;
        double lop;       // ATT.LOP after the save
    } cases[] = {
        {"CL without a balance", QDate(2020, 1, 1), cl, 1, 0},
        {"LWP above the 10 days in service", QDate(2024, 6, 21), lwp, 11, 11},
        {"LWP above the month's days", QDate(2020, 1, 1), lwp, 31, 31},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 e = addEmployee(QString::number(++n), k.joined);
        addMonth(e, june, 0);
        payroll::PayrollContext c = context(june);
        MonthlyLeaveGrid g = loadMonthlyGrid(c);
        enterHeadValue(g, g.rowOf(e), g.headIndex(k.head), k.value, false);
        ASSERT_EQ(saveMonthlyGrid(c, g).status, GridSaveResult::Status::Saved);
        EXPECT_EQ(sumAqty(e, k.head, kTaken), -k.value);
        EXPECT_EQ(lopOf(e, june), k.lop);
    }
}

TEST_P(LeaveGridSaveTest, LockedSaveWritesNothing)
{
    const qint64 el = headId(QStringLiteral("EL"));
    const qint64 a = addEmployee(QStringLiteral("1"));
    const qint64 b = addEmployee(QStringLiteral("2"), QDate(2024, 6, 21));
    addMonth(a, june, 4);
    addMonth(b, june, 4);
    db().execute(QStringLiteral("UPDATE LEAVEMST SET DUE_TYPE = 'Monthly', NO_LEAVE = 1 WHERE ID = ?"), {el});
    entitle(a, el, QDate(2024, 4, 1));
    payroll::PayrollContext c = context(june);
    const auto before = count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN"));

    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    MonthlyLeaveGrid g = loadMonthlyGrid(c);
    EXPECT_EQ(saveMonthlyGrid(c, g).status, GridSaveResult::Status::MonthLocked);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), before);
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));

    // With an outside module named, the save writes the leave but credits nothing.
    c.settings.setText(Setting::OtherModuleLinkedMenuExeName, QStringLiteral("OTHER.EXE"));
    g = loadMonthlyGrid(c);
    GridSaveResult r = saveMonthlyGrid(c, g);
    EXPECT_EQ(r.status, GridSaveResult::Status::Saved);
    EXPECT_FALSE(r.credited);
    EXPECT_EQ(sumAqty(a, el, kEarn), 0);
    c.settings.setText(Setting::OtherModuleLinkedMenuExeName, QString());
    r = saveMonthlyGrid(c, g);
    EXPECT_TRUE(r.credited);
    EXPECT_EQ(sumAqty(a, el, kEarn), 1);
    EXPECT_EQ(lopOf(a, june), 0);
}

TEST_P(LeaveGridSaveTest, MonthRulesRefuseTheSaveAndTheSaveRecomputesThePay)
{
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 a = addEmployee(QStringLiteral("1"));
    const qint64 other = addEmployee(QStringLiteral("2"));
    addMonth(a, june, 0);
    payroll::PayrollContext c = context(june);
    c.monthDays = 30;
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN"));

    // Neither a later month processed nor an earlier one left unprocessed keeps the grid off;
    // a locked month does.
    struct Case {
        const char* what;
        QDate otherMonth;   // another employee's month
    } cases[] = {
        {"July processed", QDate(2024, 7, 1)},
        {"May not processed", QDate(2024, 4, 1)},
    };
    for (const Case& k : cases) {
        addMonth(other, k.otherMonth);
        MonthlyLeaveGrid g = loadMonthlyGrid(c);
        enterHeadValue(g, g.rowOf(a), g.headIndex(lwp), 2, false);
        const GridSaveResult r = saveMonthlyGrid(c, g);
        EXPECT_EQ(r.status, GridSaveResult::Status::Saved) << k.what << r.message.toStdString();
        EXPECT_EQ(lopOf(a, june), 2) << k.what;
        db().execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {other});
        db().execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE EMP_ID = ?"), {a});
        db().execute(QStringLiteral("UPDATE ATT SET LOP = 0 WHERE EMP_ID = ?"), {a});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), before);

    // A save the rules let through recomputes the saved employees in its own transaction: the
    // days paid follow the loss of pay at once.
    MonthlyLeaveGrid g = loadMonthlyGrid(c);
    enterHeadValue(g, g.rowOf(a), g.headIndex(lwp), 2, false);
    const GridSaveResult r = saveMonthlyGrid(c, g);
    ASSERT_EQ(r.status, GridSaveResult::Status::Saved) << r.message.toStdString();
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lopOf(a, june), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PRINT_DAYS FROM ATT WHERE EMP_ID = ?"), {a}).toDouble(), 28);
}

// The month's credit runs first; a month without salary rows then stops the save with nothing of
// the grid written (the form stays open), while a grid that shows nobody in a month with salary
// rows is a save of no employee.
TEST_P(LeaveGridSaveTest, TheSaveStopsOnAMonthWithoutSalaryRows)
{
    const qint64 el = headId(QStringLiteral("EL"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    db().execute(QStringLiteral("UPDATE LEAVEMST SET DUE_TYPE = 'Monthly', NO_LEAVE = 1 WHERE ID = ?"), {el});
    struct Case {
        const char* what;
        bool salaryRows;        // the month's ATT rows still there at the save
        QStringList names;      // the grid's employee filter
        GridSaveResult::Status status;
        int taken;              // TAKEN rows of the month after the save
    } cases[] = {
        {"salary rows removed after the grid was built", false, {}, GridSaveResult::Status::NothingToSave, 0},
        {"a grid filtered down to nobody", true, {QStringLiteral("Nobody")}, GridSaveResult::Status::Saved, 0},
        {"the grid's employee saved", true, {}, GridSaveResult::Status::Saved, 1},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        db().execute(QStringLiteral("DELETE FROM ATT"));
        db().execute(QStringLiteral("DELETE FROM LEAVETRAN"));
        const qint64 a = addEmployee(QString::number(++n));
        addMonth(a, june, 0);
        entitle(a, el, QDate(2024, 4, 1));
        payroll::PayrollContext c = context(june);
        GridFilter filter;
        filter.names = k.names;
        MonthlyLeaveGrid g = loadMonthlyGrid(c, filter);
        if (k.names.isEmpty())
            enterHeadValue(g, g.rowOf(a), g.headIndex(lwp), 2, false);
        if (!k.salaryRows)
            db().execute(QStringLiteral("DELETE FROM ATT"));
        const GridSaveResult r = saveMonthlyGrid(c, g);
        EXPECT_EQ(r.status, k.status);
        EXPECT_TRUE(r.credited);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'TAKEN'")), k.taken);
    }
}

ZORV_INSTANTIATE_BACKENDS(LeaveGridSaveTest);
