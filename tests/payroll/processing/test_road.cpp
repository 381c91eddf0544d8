#include "foundation/context/settingnumbers.h"
#include "payroll/heads/formulatext.h"
#include "payroll/processing/monthrows.h"
#include "payroll/processing/monthstates.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/processingroad.h"
#include "payroll/processing/recompute.h"
#include "payroll/processing/salarycalc.h"
#include "payroll/processing/salarysheet.h"
#include "tests/payroll/processing/processingfixture.h"
#include "tests/payroll/processing/roadshown.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <csignal>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

class RoadTest : public test::ProcessingTest {
protected:
    // A run whose boxes and questions are recorded in `shown`, afresh for each run.
    RoadResult run(const PayrollContext& ctx, RoadRequest request = {})
    {
        shown = test::RoadShown{};
        shown.removeStale = removeStale;
        request.dialogs = shown.dialogs();
        return runProcessingRoad(ctx, request);
    }
    RoadResult runAll() { return run(context(june)); }
    int lines(int emp, int group = 1) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = ? AND MONTH >= ? AND MONTH <= ?"),
                     {emp, group, june, june.addMonths(1).addDays(-1)});
    }
    double pamount(int emp, int head, int group = 1) const
    {
        return number(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND GROUP_NO = ?"), {emp, head, group});
    }
    double att(const char* column, int emp) const
    {
        return number(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ? AND MONTH = ?").arg(QLatin1String(column)), {emp, june});
    }
    test::RoadShown shown;
    QList<int> removeStale;   // the answer to the clean-up question
    int history() const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ATTSH")) + count(QStringLiteral("SELECT COUNT(*) FROM ATTH"));
    }
};

TEST(HeadsDue, TableOfFrequencies)
{
    struct Case {
        const char* freq;
        const char* month;
        int payMonth;   // 0: none
        int m;
        bool due;
    } cases[] = {
        {"MONTHLY", "", 0, 5, true},        {"monthly", "", 0, 1, true},          {"QUARTERLY", "", 0, 6, true},
        {"QUARTERLY", "", 0, 5, false},     {"QUARTERLY", "", 0, 3, true},        {"HALF YEARLY", "", 0, 9, true},
        {"HALF YEARLY", "", 0, 6, false},   {"YEARLY", "april", 0, 4, true},      {"YEARLY", "April", 0, 5, false},
        {"USER DEFINED", "", 7, 7, true},   {"USER DEFINED", "", 7, 8, false},    {"", "", 0, 6, false},
        {"WEEKLY", "", 0, 6, false},        {"YEARLY", "APRIL ", 0, 4, false},    {"MONTHLY ", "", 0, 5, false},
    };
    for (const Case& c : cases) {
        std::array<bool, 13> pay{};
        if (c.payMonth)
            pay[size_t(c.payMonth)] = true;
        EXPECT_EQ(isHeadDue(QLatin1String(c.freq), QLatin1String(c.month), pay, c.m), c.due) << c.freq << " " << c.month << " " << c.m;
    }
}

TEST_P(RoadTest, ProcessesTheMonthFromTheStructureAndARerunWritesNothing)
{
    const int quarterly = addHead(QStringLiteral("Quarterly Bonus"), QStringLiteral("E"), false, false, false, false, QStringLiteral("QUARTERLY"));
    const int yearly = addHead(QStringLiteral("Yearly Bonus"), QStringLiteral("E"), false, false, false, false, QStringLiteral("YEARLY"));
    const int asha = addEmployee(QStringLiteral("A1"));
    structure(asha, quarterly, 1000);
    structure(asha, yearly, 5000);
    const int ravi = addEmployee(QStringLiteral("R1"), 12000, 3000);
    addEmployee(QStringLiteral("L1"), 9000, 0, 0, QDate(2024, 7, 2)); // joins after June: not selected

    const RoadResult r = runAll();
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.selected, 2);
    EXPECT_EQ(r.processed.size(), 2);
    // Nothing to show: no box, and no word at the end of the run.
    EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
    EXPECT_TRUE(r.notProcessed.isEmpty());
    EXPECT_TRUE(r.esiAboveCeiling.isEmpty());
    EXPECT_EQ(lines(asha), 6);                 // five standard heads and the quarterly one, not the yearly
    EXPECT_DOUBLE_EQ(pamount(asha, quarterly), 1000);
    EXPECT_DOUBLE_EQ(pamount(asha, basic), 20000);
    EXPECT_DOUBLE_EQ(pamount(asha, pf), 1800);
    EXPECT_DOUBLE_EQ(pamount(ravi, esic), 113); // 0.75% of 15,000 rounded up to the rupee
    EXPECT_DOUBLE_EQ(att("TOT_EARNING", asha), 29000);
    EXPECT_DOUBLE_EQ(att("PRINT_DAYS", asha), 30);
    EXPECT_DOUBLE_EQ(att("UPDATEYN", asha), 1);
    EXPECT_DOUBLE_EQ(att("LOCATION_ID", asha), location);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI")), 2);

    // Running the month again changes nothing and rewrites nothing, the PF and ESI record included.
    const QStringList image = monthImage(june);
    const int written = history();
    countUpdates(QStringLiteral("PF_ESI"));
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    EXPECT_EQ(monthImage(june), image);
    EXPECT_EQ(history(), written);
    EXPECT_EQ(updatesCounted(), 0);

    // A changed structure reaches the record of that employee only.
    const QString epf = QStringLiteral("SELECT PF_ESI.EPF_AMT FROM PF_ESI INNER JOIN ATT ON PF_ESI.ATT_ID = ATT.ID WHERE ATT.EMP_ID = ?");
    const double ashaEpf = number(epf, {asha});
    db().exec(QStringLiteral("UPDATE EMPS SET AMOUNT = 10000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, basic});
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    EXPECT_DOUBLE_EQ(pamount(asha, pf), 1200);
    EXPECT_LT(number(epf, {asha}), ashaEpf);
    EXPECT_EQ(updatesCounted(), 1);

    // Nobody is pending any more.
    RoadRequest pending;
    pending.criteria.pick = Pick::Pending;
    const RoadResult none = run(context(june), pending);
    EXPECT_EQ(none.status, RoadStatus::NobodySelected);
    EXPECT_EQ(none.message, QStringLiteral("Employee not found."));
}

TEST_P(RoadTest, AHeadLeavingTheStructureLosesItsStructureLineNotItsInputLine)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    addLine(asha, june, hra, 500, 2, 500);       // a variable HRA typed for the month
    db().exec(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, hra});
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND GROUP_NO = 1"), {asha, hra}), 0);
    EXPECT_DOUBLE_EQ(pamount(asha, hra, 2), 500);
    EXPECT_DOUBLE_EQ(att("TOT_EARNING", asha), 20500);
}

TEST_P(RoadTest, IncrementsShapeTheStructureAmounts)
{
    // Asha's increment takes effect after June: the old amount. Ravi's Basic rises from 10,000
    // to 13,000 on the 11th: 1,000 of the rise is not due. Meena's arrear of an increment is paid
    // in June for 15 days.
    const int asha = addEmployee(QStringLiteral("A1"), 0, 0);
    db().exec(QStringLiteral("UPDATE EMPS SET AMOUNT = 25000, OLD_AMOUNT = 20000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, basic});
    db().exec(QStringLiteral("UPDATE EMP SET INCR_DATE = ? WHERE EMP_ID = ?"), {QDate(2024, 7, 1), asha});
    const int ravi = addEmployee(QStringLiteral("R1"), 13000, 0);
    const int meena = addEmployee(QStringLiteral("M1"), 12000, 0);
    const auto increment = [&](int emp, const QDate& effect, const QVariant& arrearMonth, int days, double old) {
        const qint64 id = db().insert(QStringLiteral("INSERT INTO INCR (EMP_ID, EFFECT_DATE, DOC_DATE, AREAR_MONTH, AREAR_DAYS) VALUES (?, ?, ?, ?, ?)"),
                                      {emp, effect, effect, arrearMonth, days}, QStringLiteral("INCR_ID"));
        db().exec(QStringLiteral("INSERT INTO INCRDET (INCR_ID, EDPS_ID, OLD_AMOUNT, AMOUNT) VALUES (?, ?, ?, 0)"), {id, basic, old});
    };
    increment(ravi, QDate(2024, 6, 11), QVariant(QMetaType(QMetaType::QDate)), 0, 10000);
    increment(meena, QDate(2024, 5, 1), june, 15, 10000);
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    const auto col = [&](const char* c, int emp) {
        // June's line: Meena's arrear also keeps May's part on a line of May.
        return number(QStringLiteral("SELECT %1 FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND GROUP_NO = 1 AND MONTH = ?").arg(QLatin1String(c)),
                      {emp, basic, june});
    };
    EXPECT_DOUBLE_EQ(col("BASE_AMOUNT", asha), 20000);
    EXPECT_DOUBLE_EQ(col("MINUS_AMOUNT", ravi), 1000);
    EXPECT_DOUBLE_EQ(col("AMOUNT_PRV", meena), 10000);
    EXPECT_DOUBLE_EQ(att("AREAR", meena), 15);
}

TEST_P(RoadTest, NewMonthsUnderPresentDaysValidationStartWithTheDaysOutsideService)
{
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::PresentDaysValidationRequiredYN, QStringLiteral("Y"));
    const int before = addEmployee(QStringLiteral("B1"));
    const int joiner = addEmployee(QStringLiteral("J1"), 20000, 8000, 0, QDate(2024, 6, 10));
    const int leaver = addEmployee(QStringLiteral("L1"));
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 20), leaver});
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    EXPECT_DOUBLE_EQ(att("LOP", before), 30);
    EXPECT_DOUBLE_EQ(att("LOP", joiner), 21);
    EXPECT_DOUBLE_EQ(att("LOP", leaver), 19);
    // An existing employee-month keeps its days.
    db().exec(QStringLiteral("UPDATE ATT SET LOP = 2 WHERE EMP_ID = ?"), {before});
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    EXPECT_DOUBLE_EQ(att("LOP", before), 2);
    EXPECT_DOUBLE_EQ(att("PRINT_DAYS", before), 28);
}

TEST_P(RoadTest, HoldStopAndSheetChoicesReachOnlyThePickedEmployees)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    const int meena = addEmployee(QStringLiteral("M1"));
    addMonthRow(meena, QDate(2024, 5, 1));     // an earlier month, sheet numbers start after its sheet
    db().exec(QStringLiteral("UPDATE ATT SET SHEET_NO = 4"));
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    db().exec(QStringLiteral("UPDATE ATT SET HOLDYN = 1, HOLD_REMARK = 'old' WHERE EMP_ID = ? AND MONTH = ?"), {meena, june});

    RoadRequest picked;
    picked.byName = true;
    picked.picked = {asha, ravi};
    picked.panel.holdRemark = QStringLiteral("Bank details missing");
    picked.panel.stopRemark = QStringLiteral("Absconding");
    picked.panel.rows = {{asha, true, false, true, QString(), QString()}, {ravi, false, true, false, QString(), QStringLiteral("On notice")}};
    ASSERT_EQ(run(context(june), picked).status, RoadStatus::Done);
    EXPECT_DOUBLE_EQ(att("HOLDYN", asha), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HOLD_REMARK FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {asha, june}).toString(),
              QStringLiteral("Bank details missing"));
    EXPECT_DOUBLE_EQ(att("SHEET_NO", asha), 5);
    EXPECT_DOUBLE_EQ(att("STOPYN", ravi), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT STOP_REMARK FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {ravi, june}).toString(),
              QStringLiteral("On notice"));
    EXPECT_DOUBLE_EQ(att("SHEET_NO", ravi), 0);
    // Meena was not on the panel: her marks stay.
    EXPECT_DOUBLE_EQ(att("HOLDYN", meena), 1);

    // Held employee-months outside sheets: Meena only (Asha's is in a sheet).
    Criteria held;
    held.pick = Pick::HoldOnly;
    const std::vector<Picked> holds = selectByCriteria(context(june), held);
    ASSERT_EQ(holds.size(), 1u);
    EXPECT_EQ(holds[0].id, meena);
}

TEST_P(RoadTest, RemarksTypedInTheHoldAndStopBoxesAreKeptOnceForTheirType)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    db().exec(QStringLiteral("INSERT INTO SH_REMARK (CTYPE, REMARK) VALUES ('STOP', 'Absconding')"));
    const auto pick = [&](const QString& hold, const QString& stop) {
        RoadRequest picked;
        picked.byName = true;
        picked.picked = {asha};
        picked.panel.holdRemark = hold;
        picked.panel.stopRemark = stop;
        picked.panel.rows = {{asha, false, false, false, QString(), QString()}};
        return run(context(june), picked).status;
    };
    // A stop remark of the same text does not stand for a hold remark.
    ASSERT_EQ(pick(QStringLiteral("Absconding"), QStringLiteral("Absconding")), RoadStatus::Done);
    ASSERT_EQ(pick(QStringLiteral("Bank details missing"), QStringLiteral("   ")), RoadStatus::Done);
    ASSERT_EQ(pick(QStringLiteral("Absconding"), QString()), RoadStatus::Done);
    const PayrollContext ctx = context(june);
    EXPECT_EQ(holdStopRemarks(ctx, QStringLiteral("HOLD")), (QStringList{QStringLiteral("Absconding"), QStringLiteral("Bank details missing")}));
    EXPECT_EQ(holdStopRemarks(ctx, QStringLiteral("STOP")), QStringList{QStringLiteral("Absconding")});

    // A run by the criteria has no remark boxes: it keeps nothing.
    RoadRequest all;
    all.panel.holdRemark = QStringLiteral("Not kept");
    ASSERT_EQ(run(ctx, all).status, RoadStatus::Done);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM SH_REMARK")).toInt(), 3);
}

TEST_P(RoadTest, SheetsAreNumberedWithinTheMonthAndAnnouncedOnlyWhenMade)
{
    const PayrollContext ctx = context(june);
    SheetResult none = createSheet(ctx);
    EXPECT_EQ(none.sheet, 0);
    EXPECT_TRUE(none.message.isEmpty());

    const int a = addEmployee(QStringLiteral("A1"));
    const int b = addEmployee(QStringLiteral("B1"));
    addMonthRow(a, june);
    SheetResult first = createSheet(ctx);
    EXPECT_EQ(first.sheet, 1);
    EXPECT_EQ(first.message, QStringLiteral("Sheet No: 1 added."));
    SheetResult again = createSheet(ctx);     // every employee-month is in a sheet
    EXPECT_EQ(again.rows, 0);
    EXPECT_EQ(again.sheet, 0);
    EXPECT_FALSE(again.message.contains(QStringLiteral("added.")));
    addMonthRow(b, june);
    EXPECT_EQ(createSheet(ctx).sheet, 2);
    EXPECT_EQ(monthSheets(ctx), (QList<int>{1, 2}));
    EXPECT_EQ(dropSheet(ctx, 2).message, QStringLiteral("Sheet No: 2 dropped."));
    EXPECT_EQ(createSheet(ctx).sheet, 2);
    EXPECT_EQ(dropSheet(ctx, 1).rows, 1);
    EXPECT_EQ(createSheet(ctx).sheet, 3);
    EXPECT_EQ(dropSheet(ctx, 0).rows, 0);
}

TEST_P(RoadTest, EveryActionRefusesAMonthThatMayNotBeWritten)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    addMonthRow(asha, QDate(2024, 7, 1));       // July has been processed since
    const PayrollContext ctx = context(june);
    const QStringList image = monthImage(june);

    const RoadResult road = run(ctx);
    EXPECT_EQ(road.status, RoadStatus::Refused);
    EXPECT_TRUE(road.message.contains(QStringLiteral("July-2024"))) << road.message.toStdString();
    EXPECT_EQ(Delete_Employee_Month(ctx, asha, false).outcome, DeleteOutcome::Refused);
    EXPECT_FALSE(recomputeEmployees(ctx, requests({asha})).ok());
    EXPECT_EQ(monthImage(june), image);
    // A sheet changes no figure: the superseded month's rows are gathered into one.
    const SheetResult superseded = createSheet(ctx);
    EXPECT_TRUE(superseded.check.ok()) << superseded.check.message.toStdString();
    EXPECT_EQ(superseded.sheet, 1);
    EXPECT_EQ(superseded.rows, 1);
    EXPECT_EQ(monthSheets(ctx), QList<int>{1});
    // And dropped again, as a sheet changes no figure.
    const SheetResult supersededDrop = dropSheet(ctx, 1);
    EXPECT_TRUE(supersededDrop.check.ok()) << supersededDrop.check.message.toStdString();
    EXPECT_EQ(supersededDrop.rows, 1);
    EXPECT_EQ(supersededDrop.message, QStringLiteral("Sheet No: 1 dropped."));
    EXPECT_TRUE(monthSheets(ctx).isEmpty());
    EXPECT_EQ(createSheet(ctx).sheet, 1);

    // The month locked.
    db().exec(QStringLiteral("DELETE FROM ATT WHERE MONTH = ?"), {QDate(2024, 7, 1)});
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    EXPECT_EQ(run(ctx).status, RoadStatus::Refused);
    addMonthRow(addEmployee(QStringLiteral("B1")), june);
    const SheetResult locked = createSheet(ctx);
    EXPECT_TRUE(locked.check.ok()) << locked.check.message.toStdString();
    EXPECT_EQ(locked.sheet, 2);
    EXPECT_EQ(locked.rows, 1);
    const SheetResult lockedDrop = dropSheet(ctx, 2);
    EXPECT_TRUE(lockedDrop.check.ok()) << lockedDrop.check.message.toStdString();
    EXPECT_EQ(lockedDrop.rows, 1);
    EXPECT_EQ(monthSheets(ctx), QList<int>{1});
}

// The leavers' employee-months a run did not refresh are offered for deletion at the end of the
// month rows: after the box of the locations without professional-tax slabs, before the welfare
// fund step; only those of the run's own employees, in a run by criteria as in a pick by name.
// The chosen ones go with every line of the month, typed inputs and postings included; the
// settlement sheet never asks.
TEST_P(RoadTest, TheCleanUpDeletesTheChosenMonthsWithEveryLineOfTheMonth)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    const int lata = addEmployee(QStringLiteral("L1"));
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    // Asha and Ravi leave on 20 June: the next run takes them, but a head whose formula cannot be
    // worked leaves their months as they were, and lists them for the clean-up. Lata left in May:
    // the criteria leave her out, and her month is not offered.
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID <> ?"), {QDate(2024, 6, 20), lata});
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 5, 31), lata});
    const int bad = addHead(QStringLiteral("Bad"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"));
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"), {QStringLiteral("=1/0"), bad});
    structure(asha, bad, 0);
    structure(ravi, bad, 0);
    const int tmsot = addHead(QStringLiteral("Overtime"), QStringLiteral("E"), false);
    addLine(asha, june, hra, 700, 2, 700);      // a typed input
    addLine(asha, june, tmsot, 300, 3, 300);    // a rate-based posting
    const int third = addEmployee(QStringLiteral("T1"), 20000, 8000, addLocation(QStringLiteral("Nowhere"), false));
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("No Such Head"));
    const auto months = [&](int emp) { return count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {emp}); };
    const auto allLines = [&](int emp) { return count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {emp}); };

    // Nobody chosen: nothing is deleted.
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    ASSERT_EQ(shown.stale.size(), 2u);
    EXPECT_EQ(shown.stale[0].employeeId, asha);
    EXPECT_EQ(shown.stale[0].name, QStringLiteral("Name A1"));
    EXPECT_EQ(shown.stale[1].employeeId, ravi);
    EXPECT_EQ(shown.order, (QStringList{QStringLiteral("Professional Tax has not been tagged with the following locations.\nNowhere\n"
                                                       "Professional Tax will not be processed for these locations."),
                                        QStringLiteral("clean-up"), QStringLiteral("Invalid Welfare EDPS In Control...")}))
        << shown.all();
    EXPECT_EQ(months(asha) + months(ravi), 2);
    // Picked by name alone, Asha is the only one offered.
    RoadRequest named;
    named.byName = true;
    named.picked = {asha};
    ASSERT_EQ(run(ctx, named).status, RoadStatus::Done);
    ASSERT_EQ(shown.stale.size(), 1u);
    EXPECT_EQ(shown.stale[0].employeeId, asha);

    // The settlement sheet does not ask.
    RoadRequest settlement;
    settlement.byName = true;
    settlement.settlementMode = true;
    settlement.picked = {third};
    removeStale = {asha, ravi};
    ASSERT_EQ(run(ctx, settlement).status, RoadStatus::Done);
    EXPECT_FALSE(shown.order.contains(QStringLiteral("clean-up"))) << shown.all();
    EXPECT_EQ(months(asha) + months(ravi), 2);

    // Ravi chosen: his month goes; Asha's stays with her inputs.
    removeStale = {ravi};
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    EXPECT_EQ(months(ravi), 0);
    EXPECT_EQ(allLines(ravi), 0);
    EXPECT_EQ(months(asha), 1);
    EXPECT_EQ(lines(asha, 2), 1);

    // Asha chosen: her month goes with every line of it.
    removeStale = {asha};
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    ASSERT_EQ(shown.stale.size(), 1u);
    EXPECT_EQ(months(asha), 0);
    EXPECT_EQ(allLines(asha), 0);
    EXPECT_EQ(months(third), 1);
    EXPECT_EQ(months(lata), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI WHERE ATT_ID NOT IN (SELECT ID FROM ATT)")), 0);
}

TEST_P(RoadTest, TheUsersLocationsLimitTheRun)
{
    const int branch = addLocation(QStringLiteral("Branch"));
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"), 20000, 8000, branch);
    PayrollContext ctx = context(june);
    ctx.userLocations = {location};
    RoadResult r = run(ctx);
    EXPECT_EQ(r.processed, QList<int>{asha});
    RoadRequest named;
    named.byName = true;
    named.picked = {asha, ravi};
    r = run(ctx, named);
    EXPECT_EQ(r.processed, QList<int>{asha});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {ravi}), 0);
}

// The end of a run shows the boxes of its steps and nothing of its own: no count of employees,
// no word of a negative net pay. The employees the engine refused are listed with the reason.
TEST_P(RoadTest, TheRunShowsItsStepsBoxesAndTheEmployeesItCouldNotProcess)
{
    const int bad = addHead(QStringLiteral("Bad"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"));
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    structure(ravi, bad, 0);
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"), {QStringLiteral("=1/0"), bad});
    const int loan = addHead(QStringLiteral("Loan"), QStringLiteral("D"), false);
    structure(asha, loan, 40000);              // deductions above the pay: a negative net
    const int nowhere = addLocation(QStringLiteral("Nowhere"), false);
    addEmployee(QStringLiteral("N1"), 20000, 8000, nowhere);
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::ESICOnMaximumSalary, QStringLiteral("21000"));
    const RoadResult r = run(ctx);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.notProcessed.size(), 1) << r.notProcessed.join(u'|').toStdString();
    EXPECT_TRUE(r.notProcessed[0].startsWith(QStringLiteral("R1 Name R1: not processed: "))) << r.notProcessed[0].toStdString();
    EXPECT_EQ(shown.order, QStringList{QStringLiteral("Professional Tax has not been tagged with the following locations.\nNowhere\n"
                                                      "Professional Tax will not be processed for these locations.")})
        << shown.all();
    EXPECT_TRUE(r.esiAboveCeiling.isEmpty());
    EXPECT_LT(att("NET_EARNING", asha), 0);
    EXPECT_FALSE(r.processed.contains(ravi));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {ravi}), 0);
}

// Employees in service at a location with professional-tax slabs whose structure lacks the
// professional-tax head are named, by name whatever their order of entry; one with the head, one
// at a location without slabs and one who left are not.
TEST_P(RoadTest, EmployeesWithoutTheProfessionalTaxHeadAreNamedByName)
{
    PayrollContext ctx = context(june);
    ctx.ptaxHeads = {QStringLiteral("Professional Tax")};
    const auto withoutPt = [&](const char* code, int at = 0) {
        const int id = addEmployee(QLatin1String(code), 20000, 8000, at);
        db().exec(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {id, ptax});
        return id;
    };
    withoutPt("Z9");
    withoutPt("b5");
    addEmployee(QStringLiteral("K1"));
    withoutPt("M3");
    withoutPt("N7", addLocation(QStringLiteral("No Slabs"), false));
    const int left = withoutPt("L2");
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 20), left});
    const RoadResult r = run(ctx);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    // Each its own box: the locations' box with the location between its two lines, then the
    // employees' box with the heading, a blank line and the names one a line.
    EXPECT_EQ(shown.boxes, (QStringList{QStringLiteral("Professional Tax has not been tagged with the following locations.\nNo Slabs\n"
                                                       "Professional Tax will not be processed for these locations."),
                                        QStringLiteral("Professional Tax Head has not been tagged with the following employees.\n\n"
                                                       "Name b5\nName M3\nName Z9")}))
        << shown.all();
}

// Formula heads that read one another's amounts have no value of their own: every run of an
// unchanged month would move the pay on. The run is refused with the heads named and writes
// nothing; the engine's own runs (the recomputes) refuse each employee likewise. Heads that
// only read earlier heads are evaluated in that order and stay put when the month runs again.
TEST_P(RoadTest, FormulaHeadsThatReadOneAnotherStopTheRun)
{
    const auto formula = [](const QStringList& tokens) { return heads::joinFormula(tokens); };
    const int special = addHead(QStringLiteral("Special"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"),
                                formula({"[Bonus_AAMOUNT]", "+", "100"}));
    const int bonus = addHead(QStringLiteral("Bonus"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"),
                              formula({"[Special_AAMOUNT]", "+", "200"}));
    const int asha = addEmployee(QStringLiteral("A1"));
    structure(asha, special, 0);
    structure(asha, bonus, 0);

    const RoadResult r = runAll();
    EXPECT_EQ(r.status, RoadStatus::Refused);
    EXPECT_EQ(r.message, QStringLiteral("The formulas of the heads Special -> Bonus -> Special refer to one another."));
    EXPECT_TRUE(r.processed.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS")), 0);

    const engine::RunReport report = engine::processEmployees(context(june), requests({asha}));
    ASSERT_EQ(report.results.size(), 1u);
    EXPECT_EQ(report.results[0].outcome, engine::Outcome::Refused);
    EXPECT_TRUE(report.results[0].reason.contains(QStringLiteral("Special -> Bonus -> Special"))) << report.results[0].reason.toStdString();
    EXPECT_TRUE(report.notes.contains(QStringLiteral("The formulas of the heads Special -> Bonus -> Special refer to one another.")))
        << report.notes.join(u'\n').toStdString();

    // A chain: Special from Basic, Bonus from Special, Extra from both.
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ?, FPRIORITY = 1 WHERE ID = ?"), {formula({"[Basic_AAMOUNT]", "*", "10%"}), special});
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ?, FPRIORITY = 2 WHERE ID = ?"), {formula({"[Special_AAMOUNT]", "*", "2"}), bonus});
    const int extra = addHead(QStringLiteral("Extra"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"),
                              formula({"[Bonus_AAMOUNT]", "+", "[Special_AAMOUNT]"}));
    db().exec(QStringLiteral("UPDATE EDPS SET FPRIORITY = 3 WHERE ID = ?"), {extra});
    structure(asha, extra, 0);
    const RoadResult chain = runAll();
    ASSERT_EQ(chain.status, RoadStatus::Done) << chain.message.toStdString();
    EXPECT_DOUBLE_EQ(pamount(asha, special), 2000);
    EXPECT_DOUBLE_EQ(pamount(asha, bonus), 4000);
    EXPECT_DOUBLE_EQ(pamount(asha, extra), 6000);
    const QStringList image = monthImage(june);
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    EXPECT_EQ(monthImage(june), image);
}

// An employee's structure rows make the month's lines in the heads' order: priority, then formula
// (a head without one first), then the order the rows were made; of two rows of one head the later
// gives the amount.
TEST_P(RoadTest, StructureRowsMakeLinesInPriorityThenFormulaThenRowOrder)
{
    const auto formula = [](const QStringList& tokens) { return heads::joinFormula(tokens); };
    const auto head = [&](const char* name, int priority, const QString& formulaText = {}) {
        const int id = addHead(QLatin1String(name), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"), formulaText);
        db().exec(QStringLiteral("UPDATE EDPS SET FPRIORITY = ? WHERE ID = ?"), {priority, id});
        return id;
    };
    const int second = head("Second", 2);
    const int firstB = head("First B", 1);
    const int firstA = head("First A", 1);
    const int withFormula = head("With Formula", 5, formula({"[Basic_AAMOUNT]", "*", "10%"}));
    const int plain = head("Plain", 5);
    const int asha = addEmployee(QStringLiteral("A1"));
    // Rows made out of the heads' order: Second, First A, First B, With Formula, Plain, Second again.
    structure(asha, second, 100);
    structure(asha, firstA, 200);
    structure(asha, firstB, 300);
    structure(asha, withFormula, 0);
    structure(asha, plain, 400);
    structure(asha, second, 500);
    ASSERT_EQ(runAll().status, RoadStatus::Done);

    const QList<int> ours{second, firstB, firstA, withFormula, plain};
    QList<int> order;
    for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EDPS_ID FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = 1 ORDER BY ID"), {asha}))
        if (ours.contains(r.value(0).toInt()))
            order << r.value(0).toInt();
    EXPECT_EQ(order, (QList<int>{firstA, firstB, second, plain, withFormula}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND GROUP_NO = 1"), {asha, second}), 1);
    EXPECT_DOUBLE_EQ(pamount(asha, second), 500);
    EXPECT_DOUBLE_EQ(pamount(asha, firstA), 200);
    EXPECT_DOUBLE_EQ(pamount(asha, withFormula), 2000);
}

// Employees are computed and written in the order of their ids (their lines then enter the
// employee-and-month index in order); the progress label counts them by name, and those the
// engine refuses are listed by name.
TEST_P(RoadTest, EmployeesAreWrittenInIdOrderAndShownByName)
{
    const int bad = addHead(QStringLiteral("Bad"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"));
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"), {QStringLiteral("=1/0"), bad});
    QList<int> ids;
    for (const char* code : {"Z1", "M1", "A1"}) // ids ascending, names descending
        ids << addEmployee(QLatin1String(code));
    const int refusedA = addEmployee(QStringLiteral("Y2")), refusedB = addEmployee(QStringLiteral("B2"));
    structure(refusedA, bad, 0);
    structure(refusedB, bad, 0);
    QStringList order;
    const RoadResult r = runProcessingRoad(context(june), {}, [&](const QString& stage, int, int, const QString& label) {
        if (stage == QStringLiteral("Processing") && !label.isEmpty())
            order << label.section(QStringLiteral(" - "), 1).section(QLatin1Char(':'), 0, 0);
    });
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("M1"), QStringLiteral("Y2"), QStringLiteral("Z1")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH = ?"), {june}), 3);
    // Rows and lines were added employee after employee in id order.
    QList<int> rows;
    for (const QSqlRecord& rec : db().rows(QStringLiteral("SELECT EMP_ID FROM ATT WHERE MONTH = ? ORDER BY ID"), {june}))
        rows << rec.value(0).toInt();
    EXPECT_EQ(rows, ids);
    QStringList refused;
    for (const QString& line : r.notProcessed)
        refused << line.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(refused, (QStringList{QStringLiteral("B2"), QStringLiteral("Y2")}));
}

TEST_P(RoadTest, MonthlyLeaveIsCreditedOnceAndOnlyToThoseProcessed)
{
    const qint64 monthly = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE, NO_LEAVE) VALUES ('EL', 'Monthly', 1.5)"), {});
    const qint64 quarterly = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE, NO_LEAVE) VALUES ('CL', 'Quarterly', 2)"), {});
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    for (int emp : {asha, ravi})
        for (qint64 head : {monthly, quarterly})
            db().exec(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, START_DATE) VALUES (?, ?, ?)"), {emp, head, QDate(2024, 4, 1)});
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    const QString earn = QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'EARN' AND EMP_ID = ?");
    EXPECT_EQ(count(earn, {asha}), 1);          // June: the monthly head only, once
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AQTY FROM LEAVETRAN WHERE EMP_ID = ?"), {asha}), 1.5);
    // A pick by name credits only the picked.
    db().exec(QStringLiteral("UPDATE LEAVEMST SET NO_LEAVE = 2"));
    RoadRequest named;
    named.byName = true;
    named.picked = {asha};
    ASSERT_EQ(run(context(june), named).status, RoadStatus::Done);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AQTY FROM LEAVETRAN WHERE EMP_ID = ?"), {asha}), 2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AQTY FROM LEAVETRAN WHERE EMP_ID = ?"), {ravi}), 1.5);
    ASSERT_EQ(run(context(june)).status, RoadStatus::Done);
    EXPECT_TRUE(shown.failures.empty());

    // An accrual the database refuses is shown in the error box naming the procedure, and the run
    // goes on: both employees computed, the credits as they were.
    db().exec(QStringLiteral("UPDATE LEAVEMST SET NO_LEAVE = 3"));
    db().exec(QStringLiteral("ALTER TABLE EMPLEAVE RENAME TO EMPLEAVE_AWAY"));
    const RoadResult failed = run(context(june));
    db().exec(QStringLiteral("ALTER TABLE EMPLEAVE_AWAY RENAME TO EMPLEAVE"));
    ASSERT_EQ(failed.status, RoadStatus::Done) << failed.message.toStdString();
    EXPECT_EQ(failed.processed.size(), 2);
    ASSERT_EQ(shown.failures.size(), 1u);
    EXPECT_EQ(shown.failures[0].procedure, QStringLiteral("Calculate_Monthly_Leaves"));
    EXPECT_FALSE(shown.failures[0].description.isEmpty());
    EXPECT_EQ(shown.order.first(), QStringLiteral("error: Calculate_Monthly_Leaves")) << shown.all();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AQTY FROM LEAVETRAN WHERE EMP_ID = ?"), {asha}), 2);
}

TEST_P(RoadTest, TheWelfareFundIsInTheNetPay)
{
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('HARYANA')"), {});
    const qint64 other = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('KERALA')"), {});
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = 31 WHERE ID = ?"), {state, location});
    const int yearly = addLocation(QStringLiteral("Kochi"));
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'HALF YEARLY', WF_MONTH1 = 'June', WF_MONTH2 = 'December', "
                             "WF_AMOUNT1 = 6, WF_AMOUNT2 = 12 WHERE ID = ?"),
              {other, yearly});
    // Another location of the same state with a fund of its own.
    const int yearlyToo = addLocation(QStringLiteral("Kollam"));
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'HALF YEARLY', WF_MONTH1 = 'June', WF_MONTH2 = 'December', "
                             "WF_AMOUNT1 = 8, WF_AMOUNT2 = 12, WF_EMPL_AMOUNT1 = 16 WHERE ID = ?"),
              {other, yearlyToo});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const int low = addEmployee(QStringLiteral("A1"), 8000, 4000);    // 0.2% of 12,000 = 24, less than 31
    const int high = addEmployee(QStringLiteral("B1"), 15000, 5000);  // 0.2% of 20,000 = 40: 31
    const int kochi = addEmployee(QStringLiteral("K1"), 15000, 5000, yearly);
    const int kollam = addEmployee(QStringLiteral("K2"), 15000, 5000, yearlyToo);
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    EXPECT_DOUBLE_EQ(pamount(low, fund, 2), 24);
    EXPECT_DOUBLE_EQ(pamount(high, fund, 2), 31);
    EXPECT_DOUBLE_EQ(pamount(kochi, fund, 2), 6);
    EXPECT_DOUBLE_EQ(pamount(kollam, fund, 2), 8);
    // The deduction is in the month's totals.
    const double deductions = number(QStringLiteral("SELECT SUM(PAMOUNT) FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                                    "WHERE EDPS.E_D = 'D' AND ATTS.EMP_ID = ?"),
                                     {high});
    EXPECT_DOUBLE_EQ(att("TOT_DEDUCTION", high), deductions);
    // The employer's share is kept on the line: in Haryana twice the employee's (24 x 2, 31 x 2);
    // Kochi's location names no employer share.
    const QString employer = QStringLiteral("SELECT EMPLOYER_AMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?");
    EXPECT_DOUBLE_EQ(number(employer, {low, fund}), 48);
    EXPECT_DOUBLE_EQ(number(employer, {high, fund}), 62);
    EXPECT_DOUBLE_EQ(number(employer, {kochi, fund}), 0);
    EXPECT_DOUBLE_EQ(number(employer, {kollam, fund}), 16);
    // The setting naming no head is said once, in its own box.
    ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("No Such Head"));
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    EXPECT_EQ(shown.order, QStringList{QStringLiteral("Invalid Welfare EDPS In Control...")}) << shown.all();
}

// A recompute of one employee after an input change rewrites the welfare fund of every employee of
// the month, each one's totals with it.
TEST_P(RoadTest, ARecomputeOfOneEmployeeRewritesEveryonesWelfareFund)
{
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('HARYANA')"), {});
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = 31 WHERE ID = ?"), {state, location});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const int low = addEmployee(QStringLiteral("A1"), 8000, 4000);    // 0.2% of 12,000 = 24
    const int high = addEmployee(QStringLiteral("B1"), 15000, 5000);  // 0.2% of 20,000 = 40, capped at 31
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    ASSERT_DOUBLE_EQ(pamount(high, fund, 2), 31);
    const double before = att("TOT_DEDUCTION", high);

    // The cap raised to 35; only the other employee is recomputed.
    db().exec(QStringLiteral("UPDATE LOCATION SET WF_AMOUNT1 = 35 WHERE ID = ?"), {location});
    ASSERT_TRUE(recomputeEmployees(ctx, requests({low})).ok());
    EXPECT_DOUBLE_EQ(pamount(low, fund, 2), 24);
    EXPECT_DOUBLE_EQ(pamount(high, fund, 2), 35);
    EXPECT_DOUBLE_EQ(att("TOT_DEDUCTION", high), before + 4);
}

// A settled employee recomputed with the loss-of-pay days his month holds, as the earlier salary
// sheet asks for him, keeps them when his welfare fund line changes and he is computed again so
// that his totals hold it.
TEST_P(RoadTest, AnEmployeeComputedAgainForHisWelfareLineKeepsTheDaysHeWasComputedWith)
{
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('HARYANA')"), {});
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = 31 WHERE ID = ?"), {state, location});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const int asha = addEmployee(QStringLiteral("A1"), 8000, 4000);
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    // The whole month: 8,000 + 4,000 = 12,000; 0.2% of it is 24, less than 31.
    ASSERT_DOUBLE_EQ(att("TOT_EARNING", asha), 12000);
    ASSERT_DOUBLE_EQ(pamount(asha, fund, 2), 24);

    // Settled on the month's last day, with 3 days of loss of pay in the 30 days of June.
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ?, ACSET_DATE = ? WHERE EMP_ID = ?"),
              {db::dateParam(QDate(2024, 6, 30)), db::dateParam(QDate(2024, 6, 30)), asha});
    db().exec(QStringLiteral("UPDATE ATT SET LOP = 3 WHERE EMP_ID = ? AND MONTH = ?"), {asha, june});
    const RecomputeResult r = recomputeEmployees(ctx, {{asha, 3.0, 0.0}});
    ASSERT_TRUE(r.ok()) << r.problems.join(QLatin1Char('\n')).toStdString();

    // 27 days paid of 30: Basic 8,000 x 27 / 30 = 7,200 and HRA 4,000 x 27 / 30 = 3,600, 10,800 in
    // all. The fund is 0.2% of 10,800 = 21.60, 22 rupees: the line changed from 24, and the second
    // pass computed her again with the same 3 days.
    EXPECT_DOUBLE_EQ(pamount(asha, fund, 2), 22);
    EXPECT_DOUBLE_EQ(pamount(asha, basic), 7200);
    EXPECT_DOUBLE_EQ(pamount(asha, hra), 3600);
    EXPECT_DOUBLE_EQ(att("TOT_EARNING", asha), 10800);
    EXPECT_DOUBLE_EQ(att("PRINT_DAYS", asha), 27);
    // Deductions: PF 12% of Basic 7,200 = 864; ESI 0.75% of 10,800 = 81; professional tax 200 (the
    // slab above 10,000); the fund 22: 1,167, and 10,800 - 1,167 = 9,633 paid.
    EXPECT_DOUBLE_EQ(pamount(asha, pf), 864);
    EXPECT_DOUBLE_EQ(pamount(asha, esic), 81);
    EXPECT_DOUBLE_EQ(pamount(asha, ptax), 200);
    EXPECT_DOUBLE_EQ(att("TOT_DEDUCTION", asha), 1167);
    EXPECT_DOUBLE_EQ(att("NET_EARNING", asha), 9633);
}

// Maharashtra's fund (25 from the employee, 75 from the employer, in June and December): the run
// keeps the employer's share on the employee's line of the month it falls due in, and nothing in
// another month. A line that lacks the share (stored by an earlier version) gets it from a run of
// the month again.
TEST_P(RoadTest, TheEmployersWelfareFundIsKeptOnTheLineOfTheMonthItFallsDueIn)
{
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('MAHARASHTRA')"), {});
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'HALF YEARLY', WF_MONTH1 = 'June', WF_MONTH2 = 'December', "
                             "WF_AMOUNT1 = 25, WF_AMOUNT2 = 25, WF_EMPL_AMOUNT1 = 75, WF_EMPL_AMOUNT2 = 75 WHERE ID = ?"),
              {state, location});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const int asha = addEmployee(QStringLiteral("A1"), 14000, 5000);
    const auto line = [&](const QDate& month, const char* column) {
        return number(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?")
                          .arg(QLatin1String(column)),
                      {asha, fund, month, month.addMonths(1).addDays(-1)});
    };
    const QDate july(2024, 7, 1), december(2024, 12, 1);
    for (QDate month = june; month <= december; month = month.addMonths(1)) {
        PayrollContext ctx = context(month);
        ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        const RoadResult r = run(ctx);
        ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    }
    EXPECT_DOUBLE_EQ(line(june, "PAMOUNT"), 25);
    EXPECT_DOUBLE_EQ(line(june, "EMPLOYER_AMOUNT"), 75);
    for (QDate month = july; month < december; month = month.addMonths(1))
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {asha, fund, month}), 0)
            << month.toString(Qt::ISODate).toStdString();
    EXPECT_DOUBLE_EQ(line(december, "PAMOUNT"), 25);
    EXPECT_DOUBLE_EQ(line(december, "EMPLOYER_AMOUNT"), 75);
    // The employer's share is no deduction: June's net is 19,000 - PF 1,680 - ESI 143 - PT 200 - 25.
    EXPECT_DOUBLE_EQ(att("NET_EARNING", asha), 16952);

    db().exec(QStringLiteral("UPDATE ATTS SET EMPLOYER_AMOUNT = 0 WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, fund});
    PayrollContext ctx = context(december);
    ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
    const RoadResult again = run(ctx);
    ASSERT_EQ(again.status, RoadStatus::Done) << again.message.toStdString();
    EXPECT_DOUBLE_EQ(line(december, "EMPLOYER_AMOUNT"), 75);
    EXPECT_DOUBLE_EQ(line(december, "PAMOUNT"), 25);
    EXPECT_DOUBLE_EQ(line(june, "EMPLOYER_AMOUNT"), 0);   // a closed month is left as it is
}

// Maharashtra's half-yearly fund falls due in June. With setting 35 blank the company keeps no
// welfare fund: the step does nothing and says nothing, and an old welfare line stays as it was.
TEST_P(RoadTest, ABlankWelfareSettingDoesNothingAndSaysNothing)
{
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('MAHARASHTRA')"), {});
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'HALF YEARLY', WF_MONTH1 = 'June', WF_MONTH2 = 'December', "
                             "WF_AMOUNT1 = 25, WF_AMOUNT2 = 25 WHERE ID = ?"),
              {state, location});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const int asha = addEmployee(QStringLiteral("A1"));
    addEmployee(QStringLiteral("A2"));
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::WelFareFundEDPSName, QString());
    const RoadResult r = run(ctx);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ?"), {fund}), 0);
    const WelfareResult direct = Calculate_WelFareFund(ctx);
    EXPECT_TRUE(direct.noFund);
    EXPECT_TRUE(direct.message.isEmpty());

    // Due, with the head named: deducted, and nothing said either.
    ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ? AND PAMOUNT = 25"), {fund}), 2); // A1 and A2

    // The setting blank again: the month's line is left alone.
    ctx.settings.setText(Setting::WelFareFundEDPSName, QString());
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ? AND EMP_ID = ?"), {fund, asha}), 1);
}

// A location with no welfare fund of its own while its state's fund falls due: nothing is
// deducted there, and nothing is said. The location's own fund is deducted.
TEST_P(RoadTest, AStateWelfareFundALocationLacksIsNotDeducted)
{
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('MAHARASHTRA')"), {});
    db().exec(QStringLiteral("DELETE FROM STATE_LWF"));
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ? WHERE ID = ?"), {state, location});
    const int asha = addEmployee(QStringLiteral("A1"));
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    struct Case {
        const char* what;
        QDate month;
        bool stateFund;          // the state master keeps a fund of `stateType` (June and `month2`)
        const char* locationType; // the location's own fund type
        double deducted;
        const char* month2;
        const char* stateType;
        double employeeShare;     // the state master's fund from each employee (of its second month)
        std::optional<double> juneShare{}; // its first month's share where it differs
    } cases[] = {
        {"June, state master's fund", june, true, "", 0, "December", "HALF YEARLY", 25},
        {"June, published fund", june, false, "", 0, "December", "HALF YEARLY", 25},
        {"location says NA", june, true, "NA", 0, "December", "HALF YEARLY", 25},
        {"location has its fund", june, true, "HALF YEARLY", 25, "December", "HALF YEARLY", 25},
        // A fund that takes nothing from the employee leaves nothing undeducted.
        {"June, nothing from the employee", june, true, "", 0, "December", "HALF YEARLY", 0},
        {"July: not due", QDate(2024, 7, 1), true, "", 0, "December", "HALF YEARLY", 25},
        {"July, the second month", QDate(2024, 7, 1), true, "", 0, "July", "HALF YEARLY", 25},
        // 12 in June and 25 in July.
        {"July, a second month of its own share", QDate(2024, 7, 1), true, "", 0, "July", "HALF YEARLY", 25, 12},
        // A monthly fund is due every month, whatever its months say.
        {"July, a monthly fund", QDate(2024, 7, 1), true, "", 0, "December", "MONTHLY", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM STATE_LWF"));
        if (c.stateFund)
            db().exec(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_AMOUNT2, WF_EMPL_AMOUNT1, "
                                     "WF_EMPL_AMOUNT2) VALUES (?, ?, 'June', ?, ?, ?, 75, 75)"),
                      {state, QLatin1String(c.stateType), QLatin1String(c.month2), c.juneShare.value_or(c.employeeShare), c.employeeShare});
        const bool own = QLatin1String(c.locationType) == QLatin1String("HALF YEARLY");
        db().exec(QStringLiteral("UPDATE LOCATION SET WF_TYPE = ?, WF_MONTH1 = ?, WF_MONTH2 = ?, WF_AMOUNT1 = ?, WF_AMOUNT2 = ? WHERE ID = ?"),
                  {QLatin1String(c.locationType), own ? QStringLiteral("June") : QString(QLatin1String("")),
                   own ? QStringLiteral("December") : QString(QLatin1String("")), own ? 25 : 0, own ? 25 : 0, location});
        PayrollContext ctx = context(c.month);
        ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        const RoadResult r = run(ctx);
        ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
        EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAMOUNT) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                                {asha, fund, c.month, c.month.addMonths(1).addDays(-1)}),
                         c.deducted);
    }
}

TEST_P(RoadTest, ArrearAllocationsToMonthsPaidNothingAreWithdrawn)
{
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral(" y "));
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    const auto allocated = [&](int emp, const QDate& month, double amount, double prv) {
        return db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, PAMOUNT_NEXT5, PAMOUNT_NEXT, PAMOUNT_PRV) "
                                          "VALUES (?, ?, ?, 1, ?, ?, ?)"),
                           {emp, month, basic, amount, amount, prv});
    };
    const qint64 april = allocated(asha, QDate(2024, 4, 1), 500, 0);
    allocated(asha, QDate(2024, 5, 1), 0, 0);         // May processed, received nothing
    const qint64 raviApril = allocated(ravi, QDate(2024, 4, 1), 500, 0);
    allocated(ravi, QDate(2024, 5, 1), 0, 300);       // May received an arrear
    EXPECT_EQ(UpdateArrearAllocated(ctx, {}), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_NEXT5 FROM ATTS WHERE ID = ?"), {april}), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_NEXT FROM ATTS WHERE ID = ?"), {april}), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_NEXT5 FROM ATTS WHERE ID = ?"), {raviApril}), 500);
    ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("N"));
    db().exec(QStringLiteral("UPDATE ATTS SET PAMOUNT_NEXT5 = 500, PAMOUNT_NEXT = 500 WHERE ID = ?"), {april});
    EXPECT_EQ(UpdateArrearAllocated(ctx, {}), 0);

    // June's run withdraws them with each employee's month, though neither the loan nor the TDS
    // setting is "Y" (no step after the months rebuilds them): Asha's 500 allocated to May, which
    // received nothing, goes; Ravi's stays.
    ctx.settings.setText(Setting::ArrearCalculationAutomaticYN, QStringLiteral("Y"));
    ASSERT_FALSE(ctx.settings.isY(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary));
    ASSERT_FALSE(ctx.settings.isY(Setting::UpdateTDSAutomaticallyWhileProcessSalary));
    const RoadResult r = run(ctx);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.processed.size(), 2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_NEXT5 FROM ATTS WHERE ID = ?"), {april}), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_NEXT FROM ATTS WHERE ID = ?"), {april}), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_NEXT5 FROM ATTS WHERE ID = ?"), {raviApril}), 500);
}

TEST_P(RoadTest, DeletingAnEmployeeMonthUndoesItUnlessATdsDepositHoldsIt)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    ASSERT_EQ(runAll().status, RoadStatus::Done);
    const qint64 earlier = db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, PAMOUNT_NEXT6, PAMOUNT_NEXT) "
                                                      "VALUES (?, ?, ?, 1, 400, 400)"),
                                       {asha, QDate(2024, 4, 1), basic});
    const qint64 line = db().scalar(QStringLiteral("SELECT MIN(ID) FROM ATTS WHERE EMP_ID = ? AND MONTH = ?"), {ravi, june}).toLongLong();
    db().exec(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID) VALUES (1, ?)"), {line});
    const PayrollContext ctx = context(june);
    EXPECT_EQ(Delete_Employee_Month(ctx, ravi, false).outcome, DeleteOutcome::TdsDeposit);
    EXPECT_EQ(lines(ravi), 5);
    // A deletion the database refuses part-way is returned as a failure with the database's
    // description, and nothing of the month has changed.
    db().exec(QStringLiteral("ALTER TABLE PRV_LWP RENAME TO PRV_LWP_AWAY"));
    const DeleteResult failed = Delete_Employee_Month(ctx, asha, false);
    db().exec(QStringLiteral("ALTER TABLE PRV_LWP_AWAY RENAME TO PRV_LWP"));
    EXPECT_EQ(failed.outcome, DeleteOutcome::Failed);
    EXPECT_FALSE(failed.message.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {asha}), 1);
    EXPECT_EQ(lines(asha), 5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_NEXT FROM ATTS WHERE ID = ?"), {earlier}), 400);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI")), 2);
    EXPECT_EQ(Delete_Employee_Month(ctx, asha, false).outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {asha}), 0);
    EXPECT_EQ(lines(asha), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_NEXT FROM ATTS WHERE ID = ?"), {earlier}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI")), 1);
    EXPECT_EQ(Delete_Employee_Month(ctx, asha, false).outcome, DeleteOutcome::NoMonth);
}

TEST_P(RoadTest, EsiAboveTheCeilingIsListedAndRemovalMarksTheStructure)
{
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::ESICOnMaximumSalary, QStringLiteral("21000"));
    const int asha = addEmployee(QStringLiteral("A1"), 15000, 6000);  // 21,000: at the ceiling
    const int ravi = addEmployee(QStringLiteral("R1"), 15000, 6000);
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    // Ravi's pay rises after the month's run (covered at the period's start, he is still charged).
    db().exec(QStringLiteral("UPDATE ATTS SET ON_AMT = 21001 WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, esic});
    db().exec(QStringLiteral("UPDATE ATTS SET AMOUNT = AMOUNT + 1 WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, hra});
    EXPECT_EQ(esiAboveCeiling(ctx, {}), QStringList{QStringLiteral("Name R1")});
    const std::vector<EsiCandidate> offered = esiRemovalCandidates(ctx);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].employeeId, ravi);
    removeEsi(ctx, {ravi});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE ESIYN = 1 AND EMP_ID = ?"), {ravi}), 1);
    removeEsi(ctx, {});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE ESIYN = 1")), 0);
    Q_UNUSED(asha);
}

// The run itself leaves out of ESI whoever is above the ceiling at the start of the period, and
// marks him for the removal screen, which shows him as removed.
TEST_P(RoadTest, RunLeavesOutOfEsiWhoeverIsAboveTheCeilingAtThePeriodsStart)
{
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::ESICOnMaximumSalary, QStringLiteral("21000"));
    const int asha = addEmployee(QStringLiteral("A1"), 15000, 6000);
    const int ravi = addEmployee(QStringLiteral("R1"), 15000, 6001);
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    EXPECT_GT(pamount(asha, esic), 0);
    EXPECT_DOUBLE_EQ(pamount(ravi, esic), 0);
    EXPECT_TRUE(esiAboveCeiling(ctx, {}).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE ESIYN = 1 AND EMP_ID = ? AND ESI_END_DATE = ?"), {ravi, june}), 1);
    const std::vector<EsiCandidate> offered = esiRemovalCandidates(ctx);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].employeeId, ravi);
    EXPECT_TRUE(offered[0].removed);
}

// The run's ESI marks are written for many employees at once, in the transaction of each part of
// the employees (two a transaction here): each employee's mark ends as the coverage rule of June
// 2024 (period April to September, ceiling 21,000) decides it.
TEST_P(RoadTest, TheRunsEsiMarksFollowEachEmployeesCoverage)
{
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::ESICOnMaximumSalary, QStringLiteral("21000"));
    const auto mark = [&](int emp, const QDate& end) {
        db().exec(QStringLiteral("UPDATE EMPS SET ESIYN = 1, ESI_END_DATE = ? WHERE EMP_ID = ? AND EDPS_ID = ?"), {end, emp, esic});
    };
    struct Case {
        const char* code;
        double basic, hra;      // ESI wages: both
        QDate markedOn;         // invalid: no mark before the run
        int esiyn;              // after the run
        QDate end;
    } cases[] = {
        // 25,000 above the ceiling, unmarked: removed from June on.
        {"E1", 20000, 5000, {}, 1, june},
        // 15,000, a mark of the period before: covered again, the mark taken off.
        {"E2", 12000, 3000, QDate(2023, 12, 1), 0, {}},
        // 15,000, removed for June on the removal screen: the removal stands.
        {"E3", 12000, 3000, june, 1, june},
        // 15,000, never marked: nothing changes.
        {"E4", 12000, 3000, {}, 0, {}},
        // 15,000, removed in May of this period: covered in June, the mark taken off.
        {"E5", 12000, 3000, QDate(2024, 5, 1), 0, {}},
        // 21,001 above the ceiling, unmarked: removed too.
        {"E6", 15000, 6001, {}, 1, june},
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        ids.push_back(addEmployee(QLatin1String(c.code), c.basic, c.hra));
        if (c.markedOn.isValid())
            mark(ids.back(), c.markedOn);
    }
    RoadRequest request;
    request.employeesPerTransaction = 2;
    const RoadResult r = run(ctx, request);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.processed.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto row = db().row(QStringLiteral("SELECT ESIYN, ESI_END_DATE FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {ids[i], esic});
        ASSERT_TRUE(row.has_value()) << c.code;
        EXPECT_EQ(row->value(0).toInt(), c.esiyn) << c.code;
        EXPECT_EQ(db::toDate(row->value(1)), c.end) << c.code;
    }
    // No other row of their structures carries a mark.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE ESIYN = 1 AND EDPS_ID <> ?"), {esic}), 0);
}

// Verify ESI recomputes the employees whose mark it changed: the net moves without a run.
TEST_P(RoadTest, EsiRemovalRecomputesTheMonthItChanged)
{
    PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::ESICOnMaximumSalary, QStringLiteral("21000"));
    const int asha = addEmployee(QStringLiteral("A1"), 15000, 6000);
    const int ravi = addEmployee(QStringLiteral("R1"), 12000, 3000);
    ASSERT_EQ(run(ctx).status, RoadStatus::Done);
    const double esi = pamount(asha, esic);
    ASSERT_GT(esi, 0);
    const double net = att("NET_EARNING", asha), raviNet = att("NET_EARNING", ravi);

    const EsiRemovalResult removed = removeEsi(ctx, {asha});
    ASSERT_TRUE(removed.check.ok()) << removed.check.message.toStdString();
    EXPECT_EQ(removed.changed, QList<int>{asha});
    EXPECT_TRUE(removed.problems.isEmpty()) << removed.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(pamount(asha, esic), 0);
    EXPECT_DOUBLE_EQ(att("NET_EARNING", asha), net + esi);
    EXPECT_DOUBLE_EQ(att("NET_EARNING", ravi), raviNet);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI WHERE EESI_AMT > 0 AND ATT_ID IN (SELECT ID FROM ATT WHERE EMP_ID = ?)"), {asha}), 0);

    // Restored: the deduction and the net come back, again without a run.
    const EsiRemovalResult restored = removeEsi(ctx, {});
    EXPECT_EQ(restored.changed, QList<int>{asha});
    EXPECT_DOUBLE_EQ(pamount(asha, esic), esi);
    EXPECT_DOUBLE_EQ(att("NET_EARNING", asha), net);
}

// A run writes of a kept employee-month only what it computes: loss of pay typed by another
// operator after the run read the month (here between two employees of one chunk) stays.
TEST_P(RoadTest, ProcessingLeavesAnInputChangedAfterItReadTheMonth)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    addMonthRow(asha, june, 1);
    addMonthRow(ravi, june, 2);
    const PayrollContext ctx = context(june);
    CalculateOptions options;
    options.employeesPerTransaction = 1;
    const CalculateResult r = Calculate_Salary(ctx, {asha, ravi}, options, [&](int done, int, const QString&) {
        if (done == 1) // between the read of the chunk and the write of the second employee
            db().exec(QStringLiteral("UPDATE ATT SET LOP = 5, HOLD_REMARK = 'typed' WHERE EMP_ID = ?"), {ravi});
    });
    ASSERT_EQ(r.processed.size(), 2);
    EXPECT_DOUBLE_EQ(att("LOP", ravi), 5);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HOLD_REMARK FROM ATT WHERE EMP_ID = ?"), {ravi}).toString(), QStringLiteral("typed"));
    EXPECT_DOUBLE_EQ(att("UPDATEYN", ravi), 1);
    EXPECT_GT(att("NET_EARNING", ravi), 0);
    EXPECT_DOUBLE_EQ(att("LOP", asha), 1);
}

// Another desktop's save holds the month: a run is refused, saying so, and writes nothing; the
// desktop that runs may save its own inputs under its run.
TEST_P(RoadTest, ARunIsRefusedWhileAnotherConnectionSavesTheMonth)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    addMonthRow(asha, june, 1);
    const db::Database other = backend() == db::Backend::SQLite
                                   ? db::Database::openSqlite(company().location().sqliteFile, company().code())
                                   : db::Database::openPostgres(*test::pgServer(), company().code());
    const PayrollContext desk2 = test::processingContext(other, company().code(), june);
    {
        const MonthWrite saving = lockMonthForWrite(desk2);
        ASSERT_TRUE(saving.ok());
        EXPECT_TRUE(lockMonthForWrite(context(june)).ok());   // writers share the month
        const RoadResult refused = runAll();
        EXPECT_EQ(refused.status, RoadStatus::Busy);
        EXPECT_EQ(refused.message, QStringLiteral("The inputs of June-2024 are being saved by another user. "
                                                  "Try again when the save has finished."));
        EXPECT_DOUBLE_EQ(att("UPDATEYN", asha), 0);
        // The first connection's run lock, taken now, keeps the other desktop out and lets its own saves in.
        EXPECT_FALSE(MonthLock::tryAcquire(context(june), june, MonthLock::Mode::Run));
    }
    const std::unique_ptr<MonthLock> running = MonthLock::tryAcquire(context(june), june, MonthLock::Mode::Run);
    ASSERT_TRUE(running);
    EXPECT_FALSE(lockMonthForWrite(desk2).ok());
    EXPECT_EQ(lockMonthForWrite(desk2).refusal, MonthLock::writeRefusedMessage(june));
    EXPECT_TRUE(lockMonthForWrite(context(june)).ok());
    EXPECT_EQ(MonthLock::holder(desk2, june), MonthLock::Holder::Run);
    EXPECT_TRUE(lockMonthForWrite(desk2, QDate(2024, 7, 1)).ok());   // another month is free
}

// Wages outside the location's professional-tax slabs (a location whose slabs end at 10,000)
// stop the run once for each such employee, by name, with the progress label on him, once the
// months are written (the employees are written in the order of their ids).
TEST_P(RoadTest, WagesOutsideTheSlabsAreToldForEachEmployeeAsHeIsProcessed)
{
    const int shortSlabs = addLocation(QStringLiteral("Short Slabs"), false);
    db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 0, 7500, 0)"), {shortSlabs});
    db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 7501, 10000, 175)"), {shortSlabs});
    addEmployee(QStringLiteral("A1"));
    const int g2 = addEmployee(QStringLiteral("G2"), 20000, 9000, shortSlabs);   // written before G1
    const int g1 = addEmployee(QStringLiteral("G1"), 20000, 8000, shortSlabs);
    addEmployee(QStringLiteral("K1"));
    QString label;
    QStringList boxes, labels;
    QList<int> monthsThen;   // G1's and G2's employee-months when each box showed
    RoadRequest request;
    request.dialogs.information = [&](const QString& text) {
        boxes << text;
        labels << label;
        monthsThen << count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID IN (?, ?)"), {g1, g2});
    };
    const RoadResult r = runProcessingRoad(context(june), request, [&](const QString&, int, int, const QString& l) {
        if (!l.isEmpty())
            label = l;
    });
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.processed.size(), 4);
    const auto said = [](const char* name, const char* wages) {
        return QStringLiteral("Professional Tax Slab Not Found For Employee : \n%1\n Amount : %2 or %2").arg(QLatin1String(name), QLatin1String(wages));
    };
    EXPECT_EQ(boxes, (QStringList{said("Name G1", "28000"), said("Name G2", "29000")}));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("2/4. - G1: Name G1"), QStringLiteral("3/4. - G2: Name G2")}));
    EXPECT_EQ(monthsThen, (QList<int>{2, 2}));
    // The tax of a figure outside the slabs is 0, and the run went on.
    EXPECT_DOUBLE_EQ(pamount(g1, ptax), 0);

    // A recompute after an input change tells each of them again, once the months are written and
    // nothing of the recompute is held.
    PayrollContext after = context(june);
    QStringList told;
    QList<int> held;
    after.slabNotFound = [&](const QString& text) {
        told << text;
        held << db().transactionDepth();
    };
    ASSERT_TRUE(recomputeEmployees(after, requests({g1, g2})).ok());
    EXPECT_EQ(told, (QStringList{said("Name G1", "28000"), said("Name G2", "29000")}));
    EXPECT_EQ(held, (QList<int>{0, 0}));
}

// Covered at the start of the contribution period (April to September), an employee whose wages
// rise above the ceiling in June is still charged ESI; the run ends with the critical list of
// them: the heading with the setting as stored, a blank line, one name a line. Wages at the
// ceiling are not listed.
TEST_P(RoadTest, TheRunEndsWithTheListOfThoseChargedEsiAboveTheCeiling)
{
    const int asha = addEmployee(QStringLiteral("A1"), 15000, 6000);
    const int ravi = addEmployee(QStringLiteral("R1"), 15000, 6000);
    const auto month = [&](int m) {
        PayrollContext ctx = context(QDate(2024, m, 1));
        ctx.settings.setText(Setting::ESICOnMaximumSalary, QStringLiteral("21000"));
        return ctx;
    };
    for (int m : {4, 5}) {
        const RoadResult r = run(month(m));
        ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
        EXPECT_TRUE(r.esiAboveCeiling.isEmpty()) << r.esiAboveCeiling.toStdString();
    }
    db().exec(QStringLiteral("UPDATE EMPS SET AMOUNT = 7000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, hra});
    const RoadResult r = run(month(6));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_GT(pamount(ravi, esic), 0);
    EXPECT_GT(pamount(asha, esic), 0);
    EXPECT_EQ(r.esiAboveCeiling, QStringLiteral("Some ESI Deducted Employee Found Whose Salary is More Than Rs. 21000/- Defined In Controls\n\nName R1"));
    EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
}

ZORV_INSTANTIATE_BACKENDS(RoadTest);

} // namespace
