#include "foundation/context/loanstep.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/inputs/columngrid.h"
#include "payroll/inputs/roadintake.h"
#include "payroll/processing/settlement.h"
#include "payroll/processing/processingroad.h"
#include "payroll/processing/recompute.h"
#include "loans/loanrecords.h"
#include "loans/loanschedule.h"
#include "tax/taxrun.h"
#include "platform/db/dberror.h"
#include "tests/payroll/processing/processingfixture.h"
#include "tests/payroll/processing/roadshown.h"

#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

// Loan instalments and TDS taken into the month by the processing road through the monthly
// input grid. Advance (a loan head) and TDS sit on the grid; Asha and Ravi are in service.
class IntakeTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        if (IsSkipped())
            return;
        advance = addHead(QStringLiteral("Advance"), QStringLiteral("D"), false);
        tds = addHead(QStringLiteral("TDS"), QStringLiteral("D"), false);
        db().execute(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 1 WHERE ID = ?"), {advance});
        db().execute(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 2 WHERE ID = ?"), {tds});
        asha = addEmployee(QStringLiteral("A1"));
        ravi = addEmployee(QStringLiteral("R1"), 12000, 3000);
    }

    // The year's tax record of the employee, as the employee's save adds it.
    void taxRecord(int emp) { db().execute(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (20242025, ?)"), {emp}); }
    PayrollContext ctx(const char* loans, const char* tdsSetting) const
    {
        PayrollContext c = context(june);
        c.settings.setText(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QLatin1String(loans));
        c.settings.setText(Setting::UpdateTDSAutomaticallyWhileProcessSalary, QLatin1String(tdsSetting));
        return c;
    }
    RoadResult run(const PayrollContext& c, QList<int> picked = {})
    {
        RoadRequest request;
        request.intake = inputs::roadIntake();
        request.byName = !picked.isEmpty();
        request.picked = picked;
        return runWith(c, request);
    }
    // A run whose boxes are recorded in `shown`, afresh for each run.
    RoadResult runWith(const PayrollContext& c, RoadRequest request, const RoadProgress& progress = {})
    {
        shown = test::RoadShown{};
        request.dialogs = shown.dialogs();
        return runProcessingRoad(c, request, progress);
    }
    test::RoadShown shown;

    qint64 loan(int emp, int head, const QDate& first, const std::vector<double>& instalments)
    {
        double total = 0;
        for (double a : instalments)
            total += a;
        const qint64 id = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE, NO_INSTALLMENT, "
                                                     "LOAN_TYPE) VALUES (?, ?, ?, ?, ?, ?, 'EMI')"),
                                      {emp, head, total, instalments.front(), db::dateParam(first), double(instalments.size())});
        for (size_t i = 0; i < instalments.size(); ++i)
            db().insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PRINCIPAL, SRNO) VALUES (?, ?, ?, ?, ?)"),
                        {id, db::dateParam(first.addMonths(int(i))), instalments[i], instalments[i], int(i + 1)});
        return id;
    }
    double monthValue(const char* column, int emp) const
    {
        return number(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ? AND MONTH = ?").arg(QLatin1String(column)), {emp, june});
    }
    double net(int emp) const { return monthValue("NET_EARNING", emp); }
    // The month's lines of the head, summed; nullopt when there is none.
    std::optional<double> line(int emp, int head) const
    {
        const auto r = db().row(QStringLiteral("SELECT COUNT(*), SUM(PAMOUNT) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                                {emp, head, june, june.addMonths(1).addDays(-1)});
        if (!r || r->value(0).toInt() == 0)
            return std::nullopt;
        return r->value(1).toDouble();
    }
    double paid(qint64 loanId, const QDate& month) const
    {
        return number(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {loanId, month});
    }
    int history() const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ATTSH")) + count(QStringLiteral("SELECT COUNT(*) FROM ATTH"));
    }
    // What the run showed, and the employees it could not process.
    QString joined(const RoadResult& r) const { return (shown.order + r.notProcessed).join(QLatin1Char('\n')); }
    // The notes beside the one on months before the first processed: a test whose company starts
    // after April is told of that by the year's tax, which is not what it looks at.
    static QStringList besidesUncountedMonths(QStringList notes)
    {
        notes.removeIf([](const QString& n) { return n.startsWith(QLatin1String("The tax of the year counts no salary for these months")); });
        return notes;
    }

    int advance = 0, tds = 0, asha = 0, ravi = 0;
};

TEST_P(IntakeTest, LoanInstalmentDueIsDeductedWhenTheSettingSaysSo)
{
    const qint64 l = loan(asha, advance, QDate(2024, 5, 1), {1500, 1500, 1500});
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1500 WHERE LOAN_ID = ? AND MONTH = ?"), {l, QDate(2024, 5, 1)});

    RoadResult r = run(ctx("N", "N"));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_FALSE(line(asha, advance).has_value());
    EXPECT_DOUBLE_EQ(paid(l, june), 0);
    const double ashaNet = net(asha), ashaDeductions = monthValue("TOT_DEDUCTION", asha), raviNet = net(ravi);
    ASSERT_GT(ashaNet, 1500);

    r = run(ctx(" y ", "N"));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(shown.order.isEmpty()) << joined(r).toStdString();
    EXPECT_EQ(line(asha, advance), 1500.0);
    EXPECT_DOUBLE_EQ(monthValue("TOT_DEDUCTION", asha), ashaDeductions + 1500);
    EXPECT_DOUBLE_EQ(net(asha), ashaNet - 1500);
    EXPECT_DOUBLE_EQ(paid(l, june), 1500);
    EXPECT_DOUBLE_EQ(paid(l, QDate(2024, 7, 1)), 0);
    EXPECT_FALSE(line(ravi, advance).has_value());
    EXPECT_DOUBLE_EQ(net(ravi), raviNet);
    // The PF and ESI record follows the recomputed month.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI")), 2);

    // Running the month again takes the same instalment once.
    const QStringList image = monthImage(june);
    r = run(ctx("Y", "N"));
    ASSERT_EQ(r.status, RoadStatus::Done);
    EXPECT_EQ(monthImage(june), image);
    EXPECT_DOUBLE_EQ(paid(l, june), 1500);
}

// A settlement month deducts the whole loan balance; the run that computes it does not put the
// month's instalment in its place.
TEST_P(IntakeTest, TheSettlementRunKeepsTheLoanBalanceLine)
{
    const qint64 l = loan(asha, advance, QDate(2024, 5, 1), {1500, 1500, 1500});
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1500 WHERE LOAN_ID = ? AND MONTH = ?"), {l, QDate(2024, 5, 1)});
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 6, 30)), asha});
    const PayrollContext c = ctx("Y", "N");
    ASSERT_EQ(createSettlementMonth(c, asha, false).outcome, SettlementOutcome::Created);
    ASSERT_EQ(line(asha, advance), 3000.0);

    RoadRequest request;
    request.intake = inputs::roadIntake();
    request.byName = true;
    request.picked = {asha};
    request.settlementMode = true;
    const RoadResult r = runProcessingRoad(c, request);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(line(asha, advance), 3000.0) << joined(r).toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(AMOUNT - PAID_AMT - PAID_AMT_EXTRA) FROM LOANDET WHERE LOAN_ID = ?"), {l}), 0);
    EXPECT_GE(monthValue("TOT_DEDUCTION", asha), 3000);
}

// The loan step recomputes every employee-month of the month within the user's locations, but
// only when some instalment falls in the month.
TEST_P(IntakeTest, WholeMonthRecomputedOnlyWhenAnInstalmentIsDue)
{
    const int branch = addLocation(QStringLiteral("Branch"));
    const int kiran = addEmployee(QStringLiteral("K1"), 20000, 8000, branch);
    ASSERT_EQ(run(ctx("N", "N")).status, RoadStatus::Done);
    // Loss of pay typed straight into the rows of Ravi and Kiran, not yet computed.
    db().execute(QStringLiteral("UPDATE ATT SET LOP = 3 WHERE EMP_ID IN (?, ?)"), {ravi, kiran});
    const double raviEarning = monthValue("TOT_EARNING", ravi), kiranEarning = monthValue("TOT_EARNING", kiran);
    PayrollContext c = ctx("Y", "N");
    c.userLocations = {location, branch};

    // An instalment of July only: no loan step, nobody else computed.
    const qint64 july = loan(asha, advance, QDate(2024, 7, 1), {700});
    RoadResult r = run(c, {asha});
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_FALSE(line(asha, advance).has_value());
    EXPECT_DOUBLE_EQ(paid(july, QDate(2024, 7, 1)), 0);
    EXPECT_DOUBLE_EQ(monthValue("TOT_EARNING", ravi), raviEarning);
    EXPECT_DOUBLE_EQ(monthValue("TOT_EARNING", kiran), kiranEarning);

    // An instalment of June: Asha's deduction, and Ravi's month computed again although only Asha
    // was picked; Kiran's location is not the user's.
    c.userLocations = {location};
    loan(asha, advance, QDate(2024, 6, 1), {900});
    r = run(c, {asha});
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(line(asha, advance), 900.0);
    EXPECT_DOUBLE_EQ(monthValue("TOT_EARNING", ravi), raviEarning * 27 / 30);
    EXPECT_DOUBLE_EQ(monthValue("TOT_EARNING", kiran), kiranEarning);
    EXPECT_TRUE(shown.order.isEmpty()) << joined(r).toStdString();
}

// The loan step's recompute of the rest of the month rewrites their welfare fund lines from the
// gross it computed, each one's totals with his line. The fund is Haryana's: 0.2 per cent of the
// month's gross, at most 31.
TEST_P(IntakeTest, TheLoanStepsRecomputeRewritesTheRestsWelfareFund)
{
    const qint64 haryana = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('HARYANA')"), {});
    db().execute(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = 31 WHERE ID = ?"), {haryana, location});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    const int kiran = addEmployee(QStringLiteral("K1"), 8000, 4000);
    PayrollContext c = ctx("Y", "N");
    c.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
    ASSERT_EQ(run(c).status, RoadStatus::Done);
    // Ravi: 12,000 + 3,000 = 15,000, 0.2% of it 30. Kiran: 8,000 + 4,000 = 12,000, 24.
    ASSERT_EQ(line(ravi, fund), 30.0);
    ASSERT_EQ(line(kiran, fund), 24.0);

    // Kiran's month computed with 3 days of loss of pay in the 30 days of June: 10,800, 0.2% of it
    // 21.60, 22; then he is settled on the month's last day.
    db().execute(QStringLiteral("UPDATE ATT SET LOP = 3 WHERE EMP_ID = ? AND MONTH = ?"), {kiran, june});
    ASSERT_TRUE(recomputeEmployees(c, {{kiran, 3.0, 0.0}}).ok());
    ASSERT_EQ(line(kiran, fund), 22.0);
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ?, ACSET_DATE = ? WHERE EMP_ID = ?"),
                 {db::dateParam(QDate(2024, 6, 30)), db::dateParam(QDate(2024, 6, 30)), kiran});
    // Loss of pay typed straight into Ravi's row, not yet computed.
    db().execute(QStringLiteral("UPDATE ATT SET LOP = 3 WHERE EMP_ID = ? AND MONTH = ?"), {ravi, june});

    // An instalment of June for Asha, picked alone: the loan step computes Ravi and Kiran again.
    loan(asha, advance, june, {900});
    const RoadResult r = run(c, {asha});
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(line(asha, advance), 900.0);
    EXPECT_TRUE(r.notProcessed.isEmpty()) << joined(r).toStdString();

    // Ravi with his 3 days: Basic 12,000 x 27 / 30 = 10,800 and HRA 3,000 x 27 / 30 = 2,700,
    // 13,500 in all; 0.2% of it is 27. Kiran, settled, without loss of pay: 12,000 again, 24.
    EXPECT_DOUBLE_EQ(monthValue("TOT_EARNING", ravi), 13500);
    EXPECT_EQ(line(ravi, fund), 27.0);
    EXPECT_DOUBLE_EQ(monthValue("TOT_EARNING", kiran), 12000);
    EXPECT_EQ(line(kiran, fund), 24.0);
    // Their totals hold the new line.
    const QString deductions = QStringLiteral("SELECT SUM(PAMOUNT) FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                              "WHERE EDPS.E_D = 'D' AND ATTS.EMP_ID = ? AND ATTS.MONTH = ?");
    for (int emp : {ravi, kiran}) {
        EXPECT_DOUBLE_EQ(monthValue("TOT_DEDUCTION", emp), number(deductions, {emp, june})) << emp;
        EXPECT_DOUBLE_EQ(net(emp), monthValue("TOT_EARNING", emp) - monthValue("TOT_DEDUCTION", emp)) << emp;
    }
    // The run's report gives the nets as stored.
    for (const engine::EmployeeResult& e : r.engine.results)
        if (e.employeeId == ravi || e.employeeId == kiran) {
            EXPECT_DOUBLE_EQ(e.totals.net, net(e.employeeId)) << e.employeeId;
        }
}

// The month's TDS is the one the year's tax gives on the month just computed: never the TDS of an
// earlier computation sheet, and taken in one run whether or not the TDS head is on the grid.
TEST_P(IntakeTest, TdsOfTheMonthComesFromTheMonthsOwnComputation)
{
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1, ESTIMATEYN = 1 WHERE ID IN (?, ?)"), {basic, hra});
    db().execute(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 0 WHERE ID = ?"), {tds});
    const int high = addEmployee(QStringLiteral("H1"), 150000, 60000);
    const int locked = addEmployee(QStringLiteral("L1"), 120000, 48000);
    taxRecord(high);
    taxRecord(locked);
    const QDate may(2024, 5, 1);
    const auto taxRun = [&](const QDate& month) {
        tax::RunRequest request;
        request.reportMonth = month;
        request.employeeIds = {high, locked};
        request.workstation = QStringLiteral("PC1");
        request.mayWrite = true;
        return tax::runTaxComputation(context(month), tax::TaxTables::load(), request).status;
    };
    const auto f16 = [&](const char* column, int emp) {
        return number(QStringLiteral("SELECT %1 FROM FORM16 WHERE FY_ID = 20242025 AND EMP_ID = ?").arg(QLatin1String(column)), {emp});
    };
    // May processed and its computation sheet printed; then a raise from June.
    ASSERT_EQ(run(context(may)).status, RoadStatus::Done);
    ASSERT_EQ(taxRun(may), tax::RunStatus::Done);
    const double mayTds = f16("NEXT_TDS", high);
    ASSERT_GT(mayTds, 0);
    db().execute(QStringLiteral("UPDATE EMPS SET AMOUNT = 200000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {high, basic});
    ASSERT_EQ(run(ctx("N", "N")).status, RoadStatus::Done);
    const double highNet = net(high), lockedNet = net(locked);
    db().execute(QStringLiteral("UPDATE ATT SET LOCK_TDS = 1 WHERE EMP_ID = ? AND MONTH = ?"), {locked, june});

    RoadResult r = run(ctx("N", "Y"));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(besidesUncountedMonths(shown.boxes).isEmpty()) << joined(r).toStdString();
    ASSERT_TRUE(line(high, tds).has_value());
    const double taken = *line(high, tds);
    EXPECT_DOUBLE_EQ(net(high), highNet - taken);
    EXPECT_FALSE(line(locked, tds).has_value());
    EXPECT_DOUBLE_EQ(net(locked), lockedNet);
    // The computation of June, run on its own afterwards, gives what the run took.
    ASSERT_EQ(taxRun(june), tax::RunStatus::Done);
    EXPECT_DOUBLE_EQ(taken, f16("NEXT_TDS", high) + std::max(0.0, f16("ONE_TIME_TDS", high)));
    EXPECT_NE(taken, mayTds);
    // Employees with no tax get no line of 0.
    EXPECT_FALSE(line(asha, tds).has_value());

    // Run again on the same month: nothing is written, not even history.
    const QStringList image = monthImage(june);
    const int written = history();
    ASSERT_EQ(run(ctx("N", "Y")).status, RoadStatus::Done);
    EXPECT_EQ(monthImage(june), image);
    EXPECT_EQ(history(), written);
}

// A step that could not take its amounts into the month says so in a box of its own; nothing is
// written for it.
TEST_P(IntakeTest, WhatWasNotTakenIntoTheMonthIsTold)
{
    struct Case {
        const char* what;
        const char* loans;
        const char* tdsSetting;
        std::function<void()> setup;
        const char* expected;
    } cases[] = {
        {"no TDS head", "N", "Y", [this] { db().execute(QStringLiteral("UPDATE EDPS SET EDPS = 'Income Tax' WHERE ID = ?"), {tds}); },
         "TDS was not taken into the month: there is no salary head named TDS."},
        {"loan head off the grid", "Y", "N",
         [this] {
             loan(asha, advance, QDate(2024, 6, 1), {800});
             db().execute(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 0 WHERE ID = ?"), {advance});
         },
         "The loan instalments of Advance were not taken into the month: the head has no column in the monthly input grid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM LOANDET"));
        db().exec(QStringLiteral("DELETE FROM LOAN"));
        db().exec(QStringLiteral("DELETE FROM FORM16"));
        db().execute(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 1 WHERE ID = ?"), {advance});
        db().execute(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 2, EDPS = 'TDS' WHERE ID = ?"), {tds});
        c.setup();
        const RoadResult r = run(ctx(c.loans, c.tdsSetting));
        ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
        EXPECT_EQ(shown.boxes, QStringList{QLatin1String(c.expected)}) << joined(r).toStdString();
        EXPECT_FALSE(line(asha, advance).has_value());
        EXPECT_FALSE(line(asha, tds).has_value());
    }
}

// A save of the monthly input grid takes the month's TDS in afresh from the new pay, as
// processing takes it, while setting 13 says so; without it the TDS line stays as it was.
TEST_P(IntakeTest, AGridSaveTakesTheMonthsTdsAsProcessingDoes)
{
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1, ESTIMATEYN = 1 WHERE ID IN (?, ?)"), {basic, hra});
    const int high = addEmployee(QStringLiteral("H1"), 150000, 60000);
    taxRecord(high);
    const auto typeLop = [&](const PayrollContext& c, double days) {
        inputs::InputGrid g = inputs::Refresh_ATT_grid(c, {high});
        EXPECT_EQ(g.rows.size(), 1u);
        if (g.rows.empty())
            return inputs::GridSaveResult{};
        EXPECT_TRUE(inputs::setGridValue(c, g, 0, -1, days).isEmpty());
        return inputs::Save_Records(c, g);
    };
    RoadResult r = run(ctx("N", "Y"));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    ASSERT_TRUE(line(high, tds).has_value()) << joined(r).toStdString();
    const double fullMonth = *line(high, tds);
    ASSERT_GT(fullMonth, 0);

    // The setting off: the loss of pay is saved, the TDS line is left alone.
    inputs::GridSaveResult saved = typeLop(ctx("N", "N"), 10);
    ASSERT_TRUE(saved.saved) << saved.refusal.toStdString();
    EXPECT_EQ(line(high, tds), fullMonth);
    const double withoutTds = net(high);

    // The setting on: the TDS of the month follows the pay of the fewer days paid.
    saved = typeLop(ctx("N", "Y"), 12);
    ASSERT_TRUE(saved.saved) << saved.refusal.toStdString();
    EXPECT_TRUE(besidesUncountedMonths(saved.notes).isEmpty()) << saved.notes.join(u'\n').toStdString();
    ASSERT_TRUE(line(high, tds).has_value());
    const double taken = *line(high, tds);
    EXPECT_LT(taken, fullMonth);
    EXPECT_LT(net(high), withoutTds);
    const double netAfterSave = net(high);
    // Processing the month now takes the same TDS: the save left the month as a run leaves it.
    r = run(ctx("N", "Y"));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(line(high, tds), taken);
    EXPECT_DOUBLE_EQ(net(high), netAfterSave);
    // The road's own grid saves took TDS once: the computation of the month gives what was taken.
    tax::RunRequest request;
    request.reportMonth = june;
    request.employeeIds = {high};
    request.workstation = QStringLiteral("PC1");
    request.mayWrite = true;
    ASSERT_EQ(tax::runTaxComputation(context(june), tax::TaxTables::load(), request).status, tax::RunStatus::Done);
    const double next = number(QStringLiteral("SELECT NEXT_TDS FROM FORM16 WHERE FY_ID = 20242025 AND EMP_ID = ?"), {high});
    const double oneTime = number(QStringLiteral("SELECT ONE_TIME_TDS FROM FORM16 WHERE FY_ID = 20242025 AND EMP_ID = ?"), {high});
    EXPECT_DOUBLE_EQ(taken, next + std::max(0.0, oneTime));
}

// A net pay the instalment makes negative is kept, and the run says nothing of it.
TEST_P(IntakeTest, ANetMadeNegativeByTheInstalmentIsKeptWithoutAWord)
{
    loan(asha, advance, QDate(2024, 6, 1), {40000});
    const RoadResult r = run(ctx("Y", "N"));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(line(asha, advance), 40000.0);
    ASSERT_LT(net(asha), 0);
    EXPECT_TRUE(shown.order.isEmpty()) << joined(r).toStdString();
    EXPECT_TRUE(r.notProcessed.isEmpty()) << joined(r).toStdString();
    EXPECT_EQ(r.engine.negativeNet, 1);
}

// A loan of 60,000 at 5,000 a month from 10 August, its schedule generated: each month's run
// from August to March recovers that month's instalment, 8 of the 12, and says nothing; a run
// while setting 25 is blank recovers nothing, and says nothing either.
TEST_P(IntakeTest, ALoanIsRecoveredInEveryRunOfItsYear)
{
    const qint64 l = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE, NO_INSTALLMENT, "
                                                "INT_PERCENT, LOAN_TYPE) VALUES (?, ?, 60000, 5000, ?, 12, 0, 'COMPANY LOAN')"),
                                 {asha, advance, db::dateParam(QDate(2024, 8, 10))});
    loans::Generate_Loan_Schedule(db(), l, false);
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {l}), 12);

    const auto runMonth = [&](const QDate& month, const char* setting) {
        PayrollContext c = context(month);
        c.settings.setText(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QLatin1String(setting));
        RoadRequest request;
        request.intake = inputs::roadIntake();
        return runWith(c, request);
    };
    const auto lineOf = [&](const QDate& month) {
        return number(QStringLiteral("SELECT SUM(PAMOUNT) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                      {asha, advance, month, month.addMonths(1).addDays(-1)});
    };

    RoadResult r = runMonth(QDate(2024, 8, 1), "");
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(lineOf(QDate(2024, 8, 1)), 0);
    EXPECT_TRUE(shown.order.isEmpty()) << joined(r).toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAID_AMT) FROM LOANDET WHERE LOAN_ID = ?"), {l}), 0);

    struct Month {
        QDate month;
        double line, paidSoFar;
    } months[] = {
        {QDate(2024, 8, 1), 5000, 5000},   {QDate(2024, 9, 1), 5000, 10000}, {QDate(2024, 10, 1), 5000, 15000},
        {QDate(2024, 11, 1), 5000, 20000}, {QDate(2024, 12, 1), 5000, 25000}, {QDate(2025, 1, 1), 5000, 30000},
        {QDate(2025, 2, 1), 5000, 35000},  {QDate(2025, 3, 1), 5000, 40000},
    };
    for (const Month& m : months) {
        SCOPED_TRACE(m.month.toString(Qt::ISODate).toStdString());
        r = runMonth(m.month, "Y");
        ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
        EXPECT_TRUE(shown.order.isEmpty()) << joined(r).toStdString();
        EXPECT_DOUBLE_EQ(lineOf(m.month), m.line);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAID_AMT) FROM LOANDET WHERE LOAN_ID = ?"), {l}), m.paidSoFar);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ? AND PAID_AMT = 5000"), {l}), 8);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ? AND PAID_AMT = 0"), {l}), 4);
}

// A loan's instalments run from its loan date, and a month's run deducts the month's instalment
// with what earlier instalments left unpaid: the loan of 28 April, 60,000 in 12 instalments of
// 5,000, given once April is run, is scheduled from April 2024 to March 2025 and May's run
// deducts April's 5,000 and May's together. A loan of 10 May given before May's run deducts May's
// 5,000; one at 12 % a year, 60,000 over 12 months, deducts its annuity instalment, 5,331. Asha
// (Basic 20,000, HRA 8,000): 28,000 less PF 1,800 (12 % of 15,000) and professional tax 200 =
// 26,000, with both instalments 16,000.
TEST_P(IntakeTest, ALoanGivenAfterItsMonthsRunIsRecoveredFromItsLoanDate)
{
    const auto runMonth = [&](const QDate& month, const char* setting) {
        PayrollContext c = context(month);
        c.settings.setText(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QLatin1String(setting));
        RoadRequest request;
        request.intake = inputs::roadIntake();
        return runWith(c, request);
    };
    const QDate april(2024, 4, 1), may(2024, 5, 1);
    const auto mayValue = [&](const char* column, int emp) {
        return number(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ? AND MONTH = ?").arg(QLatin1String(column)), {emp, may});
    };
    const auto mayLine = [&](int emp) {
        return number(QStringLiteral("SELECT COALESCE(SUM(PAMOUNT), 0) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                      {emp, advance, may, QDate(2024, 5, 31)});
    };
    RoadResult r = runMonth(april, "Y");
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();

    struct Case {
        const char* what;
        int emp;
        QDate loanDate;
        double percent;
        double instalment;   // every row's AMOUNT
        double deducted;     // May's line
        double netWithout, netWith;
    } cases[] = {
        {"given after April's run", asha, QDate(2024, 4, 28), 0, 5000, 10000, 26000, 16000},
        {"given before May's run, at 12 %", ravi, QDate(2024, 5, 10), 12, 5331, 5331, 0, 0},
    };
    std::vector<qint64> loansOf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 l = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE, NO_INSTALLMENT, "
                                                    "INT_PERCENT, LOAN_TYPE) VALUES (?, ?, 60000, 5000, ?, 12, ?, 'EMI')"),
                                     {c.emp, advance, db::dateParam(c.loanDate), c.percent});
        loansOf.push_back(l);
        const QStringList notes = loans::generateInstalments(context(may), l);
        EXPECT_TRUE(notes.isEmpty()) << notes.join(u'\n').toStdString();
        const auto rows = db().rows(QStringLiteral("SELECT MONTH, AMOUNT FROM LOANDET WHERE LOAN_ID = ? ORDER BY MONTH"), {l});
        ASSERT_EQ(rows.size(), 12u);
        EXPECT_EQ(db::toDate(rows.front().value(0)), c.loanDate);
        EXPECT_EQ(db::toDate(rows.back().value(0)), c.loanDate.addMonths(11));
        for (const QSqlRecord& row : rows)
            EXPECT_DOUBLE_EQ(row.value(1).toDouble(), c.instalment);
    }

    r = runMonth(may, "N");
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    double without[2];
    for (size_t i = 0; i < 2; ++i)
        without[i] = mayValue("NET_EARNING", cases[i].emp);
    r = runMonth(may, "Y");
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(shown.order.isEmpty()) << joined(r).toStdString();
    for (size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(mayLine(c.emp), c.deducted);
        EXPECT_DOUBLE_EQ(mayValue("NET_EARNING", c.emp), without[i] - c.deducted);
        if (c.netWithout) {
            EXPECT_DOUBLE_EQ(without[i], c.netWithout);
            EXPECT_DOUBLE_EQ(mayValue("NET_EARNING", c.emp), c.netWith);
        }
        // The whole deduction belongs to the month's instalment.
        const QDate mays(2024, 5, c.loanDate.day());
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAID_AMT) FROM LOANDET WHERE LOAN_ID = ?"), {loansOf[i]}), c.deducted);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {loansOf[i], mays}), c.deducted);
    }
}

// A schedule that puts two instalments in one month has both deducted in it: 2,000 on 1 June and
// 3,000 on 20 June make June's line 5,000, recorded on June's first instalment; July then takes
// its own 2,000 and nothing more (2,000 + (2,000 - 5,000) + (3,000 - 0) = 2,000).
TEST_P(IntakeTest, TwoInstalmentsOfTheScheduleInOneMonthAreBothDeducted)
{
    const qint64 l = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE, NO_INSTALLMENT, "
                                                "LOAN_TYPE) VALUES (?, ?, 7000, 2000, ?, 3, 'EMI')"),
                                 {asha, advance, db::dateParam(june)});
    const struct {
        QDate month;
        double amount;
    } instalments[] = {{QDate(2024, 6, 1), 2000}, {QDate(2024, 6, 20), 3000}, {QDate(2024, 7, 1), 2000}};
    int srno = 0;
    for (const auto& i : instalments)
        db().insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PRINCIPAL, SRNO) VALUES (?, ?, ?, ?, ?)"),
                    {l, db::dateParam(i.month), i.amount, i.amount, ++srno});

    RoadResult r = run(ctx("N", "N"));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    const double without = net(asha);
    r = run(ctx("Y", "N"));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(line(asha, advance), 5000.0);
    EXPECT_DOUBLE_EQ(net(asha), without - 5000);
    EXPECT_DOUBLE_EQ(paid(l, QDate(2024, 6, 1)), 5000);
    EXPECT_DOUBLE_EQ(paid(l, QDate(2024, 6, 20)), 0);

    PayrollContext july = context(QDate(2024, 7, 1));
    july.settings.setText(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
    RoadRequest request;
    request.intake = inputs::roadIntake();
    r = runProcessingRoad(july, request);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAMOUNT) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                            {asha, advance, QDate(2024, 7, 1), QDate(2024, 7, 31)}),
                     2000);
    EXPECT_DOUBLE_EQ(loans::outstandingBalance(db(), l), 0);
}

// Every step of the run counts the employees it works, from none to all of them: the calculation,
// the leave, the loan instalments and TDS the selection, the welfare fund every employee of the
// month, the loan step's recompute the rest of the month after the selection, the PF and ESI step
// the processed employees. A step that works nobody is not reported (the form shows "0 of 1"),
// except the loan step, which setting 25 "Y" shows with no count when no instalment falls due.
TEST_P(IntakeTest, EachStepCountsTheEmployeesItWorks)
{
    const int kiran = addEmployee(QStringLiteral("K1"));
    struct Report {
        QString stage;
        int done, total;
    };
    const auto runCounted = [&](QList<int> picked, const char* loanSetting = "Y") {
        RoadRequest request;
        request.intake = inputs::roadIntake();
        request.byName = !picked.isEmpty();
        request.picked = picked;
        std::vector<Report> reports;
        const RoadResult r = runProcessingRoad(ctx(loanSetting, "Y"), request, [&](const QString& stage, int done, int total, const QString&) {
            if (stage != waitingStage())
                reports.push_back({stage, done, total});
            return true;
        });
        EXPECT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
        return reports;
    };
    const QString leave = QStringLiteral("Leave"), calc = QStringLiteral("Processing"), welfare = QStringLiteral("Welfare Fund"),
                  loans = QStringLiteral("Loan Processing"), tdsStep = QStringLiteral("TDS Processing"),
                  pfEsi = QStringLiteral("PF/ESI Processing");
    // Each stage in the order the run takes them, with the total it ends on; every report in
    // between stays within its total and never goes back. Only the loan stage may count nobody.
    const auto check = [&](const std::vector<Report>& reports, const std::vector<std::pair<QString, int>>& stages) {
        std::vector<std::pair<QString, int>> seen;
        for (size_t i = 0; i < reports.size(); ++i) {
            const Report& r = reports[i];
            if (r.stage == loans)
                EXPECT_GE(r.total, 0) << r.stage.toStdString();
            else
                EXPECT_GT(r.total, 0) << r.stage.toStdString();
            EXPECT_GE(r.done, 0) << r.stage.toStdString();
            EXPECT_LE(r.done, r.total) << r.stage.toStdString();
            if (seen.empty() || seen.back().first != r.stage) {
                EXPECT_EQ(r.done, 0) << r.stage.toStdString() << " begins at none";
                seen.push_back({r.stage, 0});
            } else {
                EXPECT_GE(r.done, reports[i - 1].done) << r.stage.toStdString();
            }
            const bool last = i + 1 == reports.size() || reports[i + 1].stage != r.stage;
            if (last) {
                EXPECT_EQ(r.done, r.total) << r.stage.toStdString() << " ends with all its employees";
                seen.back().second = r.total;
            }
        }
        EXPECT_EQ(seen, stages);
    };
    // No instalment falls due in the month: the loan stage is shown all the same, once and with
    // no count, and computes nobody again; with setting 25 off it is not shown at all.
    check(runCounted({}), {{leave, 3}, {calc, 3}, {welfare, 3}, {loans, 0}, {tdsStep, 3}, {pfEsi, 3}});
    check(runCounted({asha}), {{leave, 1}, {calc, 1}, {welfare, 3}, {loans, 0}, {tdsStep, 1}, {pfEsi, 1}});
    check(runCounted({}, "N"), {{leave, 3}, {calc, 3}, {welfare, 3}, {tdsStep, 3}, {pfEsi, 3}});

    loan(asha, advance, june, {1000, 1000});
    // The whole month: three employees everywhere; nobody is left for the loan step's recompute.
    check(runCounted({}), {{leave, 3}, {calc, 3}, {welfare, 3}, {loans, 3}, {tdsStep, 3}, {pfEsi, 3}});
    // Two picked by name: Kiran's month is the welfare step's third employee and is computed
    // again with the loan instalments after the two.
    check(runCounted({asha, ravi}), {{leave, 2}, {calc, 2}, {welfare, 3}, {loans, 3}, {tdsStep, 2}, {pfEsi, 2}});
    Q_UNUSED(kiran);
}

// Setting 72 (6,500) below the pension ceiling of 15,000 in force in June 2024: the run charges
// the law's ceiling and shows no line about the setting, from whichever step computes employees
// (the calculation, the loan step's recompute, the TDS intake).
TEST_P(IntakeTest, ASettingBelowTheLawIsNotSpokenOf)
{
    loan(asha, advance, june, {1000, 1000});
    PayrollContext c = ctx("N", "N");
    c.settings.setText(Setting::MaximumPensionableAmount, QStringLiteral("6500"));
    ASSERT_EQ(runWith(c, RoadRequest{}).status, RoadStatus::Done);
    EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
    // Asha again by name, with her instalment and TDS: Ravi's month is computed again too.
    c.settings.setText(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
    c.settings.setText(Setting::UpdateTDSAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
    RoadRequest request;
    request.intake = inputs::roadIntake();
    request.byName = true;
    request.picked = {asha};
    const RoadResult r = runWith(c, request);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(besidesUncountedMonths(shown.boxes).filter(QStringLiteral("Maximum Pensionable Amount")).isEmpty()) << joined(r).toStdString();
    EXPECT_TRUE(r.notProcessed.isEmpty()) << joined(r).toStdString();
}

// A step that fails ends the run at once with the failure's description: the steps after it do
// not run, what the steps before it wrote stays, and the months stay marked for their loan step.
TEST_P(IntakeTest, AFailingStepEndsTheRunWithItsDescription)
{
    loan(asha, advance, june, {800, 800});
    RoadRequest request;
    request.intake = inputs::roadIntake();
    request.intake.loanDeduction = [](const PayrollContext&, const QString&, const QList<int>&) -> IntakeResult {
        throw db::DbError(QStringLiteral("disk I/O error"), QStringLiteral("UPDATE ATTS SET PAMOUNT = ?"));
    };
    bool tdsRan = false;
    request.intake.tds = [&](const PayrollContext&, const QList<int>&) {
        tdsRan = true;
        return IntakeResult{};
    };
    QStringList stages;
    const RoadResult r = runWith(ctx("Y", "Y"), request, [&](const QString& stage, int, int, const QString&) { stages << stage; });
    EXPECT_EQ(r.status, RoadStatus::Failed);
    EXPECT_EQ(r.message, QStringLiteral("disk I/O error"));
    EXPECT_FALSE(tdsRan);
    EXPECT_FALSE(stages.contains(QStringLiteral("PF/ESI Processing"))) << stages.join(u'|').toStdString();
    EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
    EXPECT_EQ(r.processed.size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 2);
    EXPECT_FALSE(line(asha, advance).has_value());
    EXPECT_FALSE(loanStepRefusal(ctx("Y", "N"), june).isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(IntakeTest);

// A year whose Finance Act the program does not hold yet (2027-28): the TDS step of its first
// run says that there is no income-tax table, as every later run does, and deducts nothing.
class NoTaxTableIntakeTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2027;
        ProcessingTest::SetUp();
    }
};

TEST_P(NoTaxTableIntakeTest, EveryRunOfTheYearSaysThatThereIsNoTable)
{
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1, ESTIMATEYN = 1 WHERE EDPS IN ('Basic', 'HRA')"));
    const int tds = addHead(QStringLiteral("TDS"), QStringLiteral("D"), false);
    const int high = addEmployee(QStringLiteral("H1"), 150000, 50000, 0, QDate(2020, 1, 1));
    db().execute(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (20272028, ?)"), {high});
    PayrollContext april = context(QDate(2027, 4, 1));
    april.settings.setText(Setting::UpdateTDSAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
    const QString said = QStringLiteral("TDS was not taken into the month: ") + tax::noTableMessage(QDate(2027, 4, 1));
    for (const char* run : {"first run", "second run"}) {
        SCOPED_TRACE(run);
        test::RoadShown shown;
        RoadRequest request;
        request.intake = inputs::roadIntake();
        request.dialogs = shown.dialogs();
        const RoadResult r = runProcessingRoad(april, request);
        ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
        EXPECT_EQ(shown.boxes.filter(QStringLiteral("TDS was not taken")), QStringList{said}) << shown.order.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {high, tds}), 0);
    }
}

ZORV_INSTANTIATE_BACKENDS(NoTaxTableIntakeTest);

// A run stopped after it wrote employee-months but before its loan step (by a failure thrown from
// its progress report here; a kill leaves the same) leaves those months marked: the outputs that pay the month out refuse it,
// naming the month and what to run, until a run takes the instalments. A run with no instalment
// due marks nothing.
TEST_P(IntakeTest, ARunStoppedBeforeItsLoanStepLeavesItsMonthsMarked)
{
    RoadRequest request;
    request.intake = inputs::roadIntake();
    RoadResult r = runProcessingRoad(ctx("Y", "N"), request);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(loanStepRefusal(ctx("Y", "N"), june).isEmpty());

    loan(asha, advance, june, {800, 800});
    EXPECT_THROW(runProcessingRoad(ctx("Y", "N"), request,
                                   [](const QString& stage, int done, int, const QString&) {
                                       if (stage == QStringLiteral("Processing") && done >= 1)
                                           throw std::runtime_error("stopped");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(loanStepRefusal(ctx("Y", "N"), june),
              QStringLiteral("The last run of June 2024 stopped before it took the loan instalments into the month of 2 employee(s) "
                             "(A1 Name A1 and others): process June 2024 again on the salary sheet, then print or pay."));
    // A user of another location is not told of these employees.
    PayrollContext elsewhere = ctx("Y", "N");
    elsewhere.userLocations = {location + 1000};
    EXPECT_TRUE(loanStepRefusal(elsewhere, june).isEmpty());

    r = runProcessingRoad(ctx("Y", "N"), request);
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(loanStepRefusal(ctx("Y", "N"), june).isEmpty());
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAMOUNT) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                            {asha, advance, june, QDate(2024, 6, 30)}),
                     800);
}

} // namespace
