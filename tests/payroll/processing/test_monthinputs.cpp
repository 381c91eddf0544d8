#include "foundation/context/monthlock.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"
#include "payroll/heads/formulatext.h"
#include "payroll/inputs/columngrid.h"
#include "payroll/processing/processingroad.h"
#include "payroll/processing/runlock.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

class MonthInputsTest : public test::ProcessingTest {
protected:
    double line(int emp, int head) const
    {
        return number(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {emp, head, june});
    }
    double monthValue(const char* column, int emp) const
    {
        return number(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ? AND MONTH = ?").arg(QLatin1String(column)), {emp, june});
    }
    // The grid row of the employee, -1 when the grid has none.
    static int rowOf(const inputs::InputGrid& g, int emp)
    {
        for (size_t i = 0; i < g.rows.size(); ++i)
            if (g.rows[i].empId == emp)
                return int(i);
        return -1;
    }
    // Loss of pay typed on the grid for one employee and saved.
    inputs::GridSaveResult typeLossOfPay(const PayrollContext& c, int emp, double days)
    {
        inputs::InputGrid g = inputs::Refresh_ATT_grid(c, {emp});
        const int row = rowOf(g, emp);
        if (row < 0) {
            inputs::GridSaveResult none;
            none.refusal = QStringLiteral("not on the grid");
            return none;
        }
        const QString refused = inputs::setGridValue(c, g, row, -1, days);
        if (!refused.isEmpty()) {
            inputs::GridSaveResult none;
            none.refusal = refused;
            return none;
        }
        return inputs::Save_Records(c, g);
    }
    // The month lock files beside an SQLite company database (none on PostgreSQL).
    QStringList lockFiles()
    {
        if (backend() != db::Backend::SQLite)
            return {};
        const QFileInfo file(company().location().sqliteFile);
        return QDir(file.absolutePath()).entryList({file.fileName() + QStringLiteral(".process-*.lock")}, QDir::Files | QDir::Hidden);
    }
};

// Formula heads on the days of the month ("WORK DAYS", "PRINT DAYS", "LWP DAYS") read the days
// of the run that computes them: on the month's first run, when the employee-month is only being
// made, as on a recompute after the loss of pay changed.
TEST_P(MonthInputsTest, FormulasOnTheDaysPaidReadTheDaysOfTheRun)
{
    using heads::joinFormula;
    // HRA: 40% of Basic for the days paid.
    db().execute(QStringLiteral("UPDATE EDPS SET WORK_DAY = 0, FORMULA1 = ? WHERE ID = ?"),
                 {joinFormula({QStringLiteral("[Basic_BAMOUNT]"), QStringLiteral("*"), QStringLiteral("40"), QStringLiteral("/"),
                               QStringLiteral("100"), QStringLiteral("*"), QStringLiteral("{PRINT_DAYS}"), QStringLiteral("/"),
                               QStringLiteral("@MONTH_DAYS")}),
                  hra});
    const int workDays = addHead(QStringLiteral("Work Day Count"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"),
                                 joinFormula({QStringLiteral("{WORK_DAYS}")}));
    const int lwpDays = addHead(QStringLiteral("LWP Day Count"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"),
                                joinFormula({QStringLiteral("{ATT_LOP}")}));
    struct Case {
        const char* what;
        QDate doj;
        double typedLop;          // typed into the month before its first run (-1: no row)
        double work, print, lwp;  // the days the formulas must see
    };
    const std::vector<Case> cases{
        {"no employee-month before the run", QDate(2020, 1, 1), -1, 30, 30, 0},
        {"loss of pay typed before the first run", QDate(2020, 1, 1), 3, 30, 27, 3},
        {"a joiner of the 11th", QDate(2024, 6, 11), -1, 20, 20, 0},
    };
    std::vector<int> emps;
    for (size_t i = 0; i < cases.size(); ++i) {
        const int emp = addEmployee(QStringLiteral("F%1").arg(i), 20000, 0, 0, cases[i].doj);
        structure(emp, workDays, 0);
        structure(emp, lwpDays, 0);
        if (cases[i].typedLop >= 0)
            addMonthRow(emp, june, cases[i].typedLop);
        emps.push_back(emp);
    }
    const auto check = [&](const Case& c, int emp, const char* when) {
        EXPECT_DOUBLE_EQ(line(emp, workDays), c.work) << c.what << ", " << when;
        EXPECT_DOUBLE_EQ(line(emp, lwpDays), c.lwp) << c.what << ", " << when;
        EXPECT_DOUBLE_EQ(line(emp, hra), money::rupees(20000 * 0.4 * c.print / 30)) << c.what << ", " << when;
        // The days the formulas saw are those the employee-month holds.
        EXPECT_DOUBLE_EQ(monthValue("WORK_DAYS", emp), c.work) << c.what << ", " << when;
        EXPECT_DOUBLE_EQ(monthValue("PRINT_DAYS", emp), c.print) << c.what << ", " << when;
    };

    const RoadResult first = runProcessingRoad(context(june), {});
    ASSERT_EQ(first.status, RoadStatus::Done) << first.message.toStdString();
    ASSERT_EQ(first.processed.size(), qsizetype(cases.size())) << first.notProcessed.join(u'\n').toStdString();
    for (size_t i = 0; i < cases.size(); ++i)
        check(cases[i], emps[i], "first run");

    // Loss of pay typed after the run: the recompute of the save prices HRA on the new days.
    const inputs::GridSaveResult saved = typeLossOfPay(context(june), emps[0], 4);
    ASSERT_TRUE(saved.saved) << saved.refusal.toStdString();
    check({"loss of pay typed after the run", {}, 4, 30, 26, 4}, emps[0], "grid save");

    // A later run reads them alike.
    ASSERT_EQ(runProcessingRoad(context(june), {}).status, RoadStatus::Done);
    check({"loss of pay typed after the run", {}, 4, 30, 26, 4}, emps[0], "second run");
    for (size_t i = 1; i < cases.size(); ++i)
        check(cases[i], emps[i], "second run");
}

// The monthly input grid lists every employee due for the month before it is first processed,
// within the user's locations; a save for an employee without an employee-month makes what
// processing makes, so that the next run starts from the typed inputs.
TEST_P(MonthInputsTest, TheGridListsTheEmployeesDueBeforeTheFirstRun)
{
    const int bonus = addHead(QStringLiteral("Bonus"), QStringLiteral("E"), false);
    db().execute(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 1 WHERE ID = ?"), {bonus});
    db().exec(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('LWP', 'Not Paid')"));
    const int other = addLocation(QStringLiteral("Branch"));
    const int steady = addEmployee(QStringLiteral("A1"));
    const int joiner = addEmployee(QStringLiteral("A2"), 20000, 8000, 0, QDate(2024, 6, 30));
    const int leaver = addEmployee(QStringLiteral("A3"));
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(june), leaver});
    const int gone = addEmployee(QStringLiteral("B1"));
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 5, 31)), gone});
    const int later = addEmployee(QStringLiteral("B2"), 20000, 8000, 0, QDate(2024, 7, 1));
    const int settled = addEmployee(QStringLiteral("B3"));
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ?, ACSET_DATE = ? WHERE EMP_ID = ?"),
                 {db::dateParam(QDate(2024, 6, 10)), db::dateParam(QDate(2024, 6, 12)), settled});
    const int branch = addEmployee(QStringLiteral("C1"), 20000, 8000, other);
    const int typed = addEmployee(QStringLiteral("D1"));
    addMonthRow(typed, june, 2);

    const auto listed = [&](const PayrollContext& c) {
        std::vector<int> out;
        for (const inputs::GridRow& r : inputs::Refresh_ATT_grid(c).rows)
            out.push_back(int(r.empId));
        return out;
    };
    EXPECT_EQ(listed(context(june)), (std::vector<int>{steady, joiner, leaver, branch, typed}));
    PayrollContext mainOnly = context(june);
    mainOnly.userLocations = {location};
    EXPECT_EQ(listed(mainOnly), (std::vector<int>{steady, joiner, leaver, typed}));
    const inputs::InputGrid before = inputs::Refresh_ATT_grid(context(june));
    EXPECT_FALSE(before.rows[size_t(rowOf(before, steady))].hasMonth);
    EXPECT_TRUE(before.rows[size_t(rowOf(before, typed))].hasMonth);
    (void)gone;
    (void)later;
    (void)settled;

    // Loss of pay and a bonus typed for an employee whose month is not processed yet.
    inputs::InputGrid g = inputs::Refresh_ATT_grid(context(june), {steady});
    ASSERT_EQ(g.rows.size(), 1u);
    ASSERT_TRUE(inputs::setGridValue(context(june), g, 0, -1, 3).isEmpty());
    ASSERT_TRUE(inputs::setGridValue(context(june), g, 0, 0, 1500).isEmpty());
    const inputs::GridSaveResult saved = inputs::Save_Records(context(june), g);
    ASSERT_TRUE(saved.saved) << saved.refusal.toStdString();
    EXPECT_EQ(saved.monthsMade, QList<qint64>{steady});
    EXPECT_TRUE(g.rows[0].hasMonth);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {steady, june}), 1);
    EXPECT_DOUBLE_EQ(monthValue("LOP", steady), 3);
    EXPECT_DOUBLE_EQ(monthValue("LOCATION_ID", steady), location);
    EXPECT_DOUBLE_EQ(line(steady, bonus), 1500);
    // The structure lines are there and paid for the days after the loss of pay.
    EXPECT_DOUBLE_EQ(line(steady, basic), 18000);
    EXPECT_DOUBLE_EQ(monthValue("PRINT_DAYS", steady), 27);
    EXPECT_GT(monthValue("NET_EARNING", steady), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'TAKEN'"), {steady}), 1);
    // Nobody else's month was made.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 2);

    // The month's first run keeps what was typed and gives what a run after the save gives.
    ASSERT_EQ(runProcessingRoad(context(june), {}).status, RoadStatus::Done);
    EXPECT_DOUBLE_EQ(monthValue("LOP", steady), 3);
    EXPECT_DOUBLE_EQ(line(steady, bonus), 1500);
    EXPECT_DOUBLE_EQ(line(steady, basic), 18000);
    const QStringList image = monthImage(june);
    ASSERT_EQ(runProcessingRoad(context(june), {}).status, RoadStatus::Done);
    EXPECT_EQ(monthImage(june), image);
}

// A grid row of an employee not due for the month is refused where the grid is saved, and nothing
// of the save is written.
TEST_P(MonthInputsTest, AGridSaveMakesNoMonthForAnEmployeeNotDue)
{
    const int steady = addEmployee(QStringLiteral("A1"));
    const int gone = addEmployee(QStringLiteral("B1"));
    inputs::InputGrid g = inputs::Refresh_ATT_grid(context(june), {steady});
    ASSERT_EQ(g.rows.size(), 1u);
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 5, 31)), steady});
    ASSERT_TRUE(inputs::setGridValue(context(june), g, 0, -1, 2).isEmpty());
    const inputs::GridSaveResult r = inputs::Save_Records(context(june), g);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal, QStringLiteral("A1 Name A1 is not in service in June-2024: nothing was saved."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS")), 0);
    (void)gone;
}

// The lock that keeps a second operator out while a month is processed leaves no file behind once
// the run or the save that held it has ended, a killed holder's file included.
TEST_P(MonthInputsTest, NoLockFileStaysBehind)
{
    // PostgreSQL locks the month in the database: no file is ever made there.
    const bool sqlite = backend() == db::Backend::SQLite;
    addEmployee(QStringLiteral("A1"));
    ASSERT_TRUE(lockFiles().isEmpty()) << lockFiles().join(u' ').toStdString();

    // Asking who holds a free month makes no file.
    EXPECT_EQ(MonthLock::holder(context(june), june), MonthLock::Holder::Nobody);
    EXPECT_TRUE(lockFiles().isEmpty());

    {
        const auto held = MonthRunLock::tryAcquire(context(june));
        ASSERT_TRUE(held);
        EXPECT_EQ(lockFiles().size(), sqlite ? 1 : 0);
        // A second operator, on a connection of its own, is refused while it is held.
        const db::Database second = sqlite ? db::Database::openSqlite(company().location().sqliteFile, company().code())
                                           : db::Database::openPostgres(*test::pgServer(), company().code());
        PayrollContext other = context(june);
        other.db = second;
        EXPECT_FALSE(MonthRunLock::tryAcquire(other));
        EXPECT_FALSE(lockMonthForWrite(other).ok());
        EXPECT_EQ(MonthLock::holder(other, june), MonthLock::Holder::Run);
        EXPECT_EQ(runProcessingRoad(other, {}).status, RoadStatus::Busy);
    }
    EXPECT_TRUE(lockFiles().isEmpty()) << lockFiles().join(u' ').toStdString();

    const RoadResult r = runProcessingRoad(context(june), {});
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(lockFiles().isEmpty()) << lockFiles().join(u' ').toStdString();

    inputs::InputGrid g = inputs::Refresh_ATT_grid(context(june));
    ASSERT_TRUE(inputs::setGridValue(context(june), g, 0, -1, 1).isEmpty());
    ASSERT_TRUE(inputs::Save_Records(context(june), g).saved);
    EXPECT_TRUE(lockFiles().isEmpty()) << lockFiles().join(u' ').toStdString();

    if (!sqlite)
        return;
    // The file of a holder that died without letting go is removed by the next run of the month.
    const QString stale = company().location().sqliteFile + QStringLiteral(".process-202406.lock");
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(runProcessingRoad(context(june), {}).status, RoadStatus::Done);
    EXPECT_TRUE(lockFiles().isEmpty()) << lockFiles().join(u' ').toStdString();
}

ZORV_INSTANTIATE_BACKENDS(MonthInputsTest);

} // namespace
