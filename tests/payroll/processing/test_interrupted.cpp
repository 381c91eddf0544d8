/*
 * Checks what is left when a salary run dies halfway, and what other users may do while one is
 * going. The tests start this same program as a child process, steer it through environment
 * variables, and let it either kill itself in the middle of the run or sit on the month's lock
 * until the parent kills it. Parent and child share one company database, so the parent judges the
 * outcome by comparing images of the month's rows taken before, during and after. A table of
 * writers, each reduced to a function returning its refusal text, is run twice: once under the
 * child's lock and once after it is gone. The child must have reported its lock before the parent
 * tests a refusal, and after a kill the parent waits for the lock to clear.
 */
#include "attendance/manualot.h"
#include "attendance/punchsheet.h"
#include "attendance/ratedheads.h"
#include "attendance/rollup.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/leave/leavegrid.h"
#include "payroll/leave/leaveimports.h"
#include "payroll/leave/prvlwp.h"
#include "payroll/inputs/monthguard.h"
#include "payroll/heads/formulatext.h"
#include "payroll/inputs/columngrid.h"
#include "payroll/inputs/monthrecord.h"
#include "payroll/inputs/workbookimports.h"
#include "payroll/processing/monthstates.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/processingroad.h"
#include "payroll/processing/runlock.h"
#include "tests/payroll/processing/processingfixture.h"
#include "platform/workbook/workbookreader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

// The other side of the tests below: this program started again with ZORV_CHILD set, on the
// company the environment names. "kill": processes the month and dies by SIGKILL after the
// employee ZORV_CHILD_AT. "hold": takes the month's run lock, says so, and waits to be killed.
db::Database childDatabase()
{
    const QString code = qEnvironmentVariable("ZORV_CHILD_CODE");
    // The parent passes a file path only on SQLite. Without it the child connects through
    // test::pgServer() by itself, so the presence of this variable alone decides the backend.
    if (qEnvironmentVariableIsSet("ZORV_CHILD_SQLITE"))
        return db::Database::openSqlite(qEnvironmentVariable("ZORV_CHILD_SQLITE"), code);
    return db::Database::openPostgres(*test::pgServer(), code);
}

TEST(ProcessingChild, Run)
{
    const QString mode = qEnvironmentVariable("ZORV_CHILD");
    // In an ordinary run of the whole test program the variable is absent and this test skips
    // itself. It does work only when a parent test starts it.
    if (mode.isEmpty())
        GTEST_SKIP() << "started by the interrupted-run tests only";
    test::TempHome home;
    const db::Database db = childDatabase();
    const PayrollContext ctx = test::processingContext(db, qEnvironmentVariable("ZORV_CHILD_CODE"), QDate(2024, 6, 1));
    if (mode == QLatin1String("hold")) {
        // The lock lives as long as this local variable, so the sleep below has to stay inside the
        // same scope.
        const auto lock = MonthRunLock::tryAcquire(ctx);
        ASSERT_TRUE(lock);
        fputs("locked\n", stdout);
        // Output to a pipe is buffered in full, so without the flush the word would stay in the
        // child and the parent would wait for it in vain.
        fflush(stdout);
        // Long enough for the parent to finish its checks and kill the child, yet bounded, so a
        // child whose parent died does not hold the month for good.
        QThread::sleep(60);
        return;
    }
    // Any mode other than "hold" comes here. A missing variable reads as 0.
    const int at = qEnvironmentVariableIntValue("ZORV_CHILD_AT");
    RoadRequest request;
    request.employeesPerTransaction = qEnvironmentVariableIntValue("ZORV_CHILD_PER_TRANSACTION");
    runProcessingRoad(ctx, request, [&](const QString& stage, int done, int, const QString&) {
        // The signal cannot be caught, so no destructor runs and no rollback or unlock is sent.
        // What the database keeps is what was committed before this call.
        if (stage == QLatin1String("Processing") && done == at)
            raise(SIGKILL);
        return true;
    });
    // Reached when the kill never came. The child then ends normally, the parent's check for a
    // crash exit fails, and this text appears in the output that check prints.
    FAIL() << "the run ended before employee " << at;
}

class InterruptedRunTest : public test::ProcessingTest {
protected:
    // Starts the child and returns at once; the caller owns the process object. The list holds
    // names and values in turn, such as ZORV_CHILD_AT, 7, ZORV_CHILD_PER_TRANSACTION, 3, and a
    // last name without a value is dropped.
    QProcess* child(const QString& mode, const QStringList& more = {})
    {
        auto* p = new QProcess;
        // Starts from the parent's own environment, so the child sees the same settings the parent
        // was run with, plus the ones added here.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORV_CHILD"), mode);
        env.insert(QStringLiteral("ZORV_CHILD_CODE"), company().code());
        if (backend() == db::Backend::SQLite)
            env.insert(QStringLiteral("ZORV_CHILD_SQLITE"), company().location().sqliteFile);
        for (qsizetype i = 0; i + 1 < more.size(); i += 2)
            env.insert(more[i], more[i + 1]);
        p->setProcessEnvironment(env);
        // The filter limits the child to the one test that plays the other side. Without it the
        // child would run the whole suite and start children of its own.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProcessingChild.Run")});
        return p;
    }
    // The rows of one employee in a month image.
    static QStringList of(const QStringList& image, const QString& code)
    {
        QStringList out;
        // The code is matched with the blank after it, so E1 would not pick up the rows of E10.
        // PF_ESI rows are left out of this comparison by employee; the comparison of full images
        // after the second run still covers them.
        for (const QString& row : image)
            if (row.contains(QStringLiteral(" CODE=") + code + QLatin1Char(' ')) && !row.startsWith(QLatin1String("PF_ESI")))
                out << row;
        return out;
    }
};

TEST_P(InterruptedRunTest, AKilledRunRunAgainGivesTheMonthOfAnUninterruptedRun)
{
    // Twelve divides evenly by both transaction sizes tried below, 1 and 3.
    const int employees = 12;
    // A monthly leave head, so that the run also writes leave rows. Linked to each employee below,
    // it gives one LEAVETRAN row per employee, which the counts later rely on.
    const qint64 el = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE, NO_LEAVE) VALUES ('EL', 'Monthly', 1.5)"), {});
    const int bonus = addHead(QStringLiteral("Bonus"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"),
                              heads::joinFormula({QStringLiteral("[Basic_AAMOUNT]"), QStringLiteral("*"), QStringLiteral("10"),
                                                  QStringLiteral("/"), QStringLiteral("100")}));
    for (int i = 0; i < employees; ++i) {
        // Pay differs by employee, from 9000 and 2000 for E00 to 20000 and 5300 for E11, so
        // figures written to the wrong employee would show in the image.
        const int emp = addEmployee(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), 9000 + 1000 * i, 2000 + 300 * i);
        structure(emp, bonus, 0);
        db().exec(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, START_DATE) VALUES (?, ?, ?)"), {emp, el, QDate(2024, 4, 1)});
        if (i % 3 == 0) // typed loss of pay waiting in the month
            addMonthRow(emp, june, 1 + i % 4);
    }
    // Takes the month back to its state before the run. Typed rows keep their LOP and have the
    // results of the run cleared, while rows with LOP 0 exist only because the run added them and
    // are deleted last, after the rows of the other tables.
    const auto reset = [&] {
        db().exec(QStringLiteral("DELETE FROM PF_ESI"));
        db().exec(QStringLiteral("DELETE FROM ATTS"));
        db().exec(QStringLiteral("DELETE FROM LEAVETRAN"));
        db().exec(QStringLiteral("UPDATE ATT SET UPDATEYN = 0, WORK_DAYS = 0, PRINT_DAYS = 0, TOT_EARNING = 0, TOT_DEDUCTION = 0, "
                                 "NET_EARNING = 0, NP_AMOUNT = 0, LOCATION_ID = ?"), {location});
        db().exec(QStringLiteral("DELETE FROM ATT WHERE LOP = 0"));
    };
    const QStringList typed = monthImage(june);

    const RoadResult whole = runProcessingRoad(context(june), {});
    ASSERT_EQ(whole.status, RoadStatus::Done) << whole.message.toStdString();
    ASSERT_EQ(whole.processed.size(), employees) << whole.notProcessed.join(QLatin1Char('\n')).toStdString();
    // The reference month. A killed run followed by a second one has to end in exactly these rows.
    const QStringList expected = monthImage(june);
    const QString leave = QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN");
    ASSERT_EQ(count(leave), employees);

    for (int perTransaction : {1, 3}) {
        SCOPED_TRACE(perTransaction);
        reset();
        // Proves the reset itself. If it left something of the earlier run behind, the comparisons
        // below would mean nothing.
        ASSERT_EQ(monthImage(june), typed);
        // The upper bound is exclusive, so the kill falls at employee 1 to 11 and never at the
        // last one. That is why some employee must still be unprocessed afterwards.
        const int at = int(QRandomGenerator::global()->bounded(1, employees));
        std::unique_ptr<QProcess> p(child(QStringLiteral("kill"), {QStringLiteral("ZORV_CHILD_AT"), QString::number(at),
                                                                   QStringLiteral("ZORV_CHILD_PER_TRANSACTION"),
                                                                   QString::number(perTransaction)}));
        ASSERT_TRUE(p->waitForFinished(60000));
        // Qt reports a process ended by a signal as a crash exit. A normal exit means the kill
        // point was never reached.
        ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << "killed at employee " << at << "\n"
                                                        << p->readAllStandardOutput().toStdString();

        // Every employee is wholly processed or wholly as before.
        const QStringList partial = monthImage(june);
        // Counts the employees whose rows already equal the finished month; it hides the run
        // result of the same name outside the loop.
        int whole = 0;
        for (int i = 0; i < employees; ++i) {
            const QString code = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
            const QStringList now = of(partial, code);
            if (now == of(expected, code))
                ++whole;
            else
                EXPECT_EQ(now, of(typed, code)) << "employee " << code.toStdString() << " half written, killed at " << at;
        }
        // A kill may lose the open transaction, at most perTransaction - 1 employees already
        // reported. With 3 per transaction and a kill at 8, two transactions are in, so 6
        // employees, and 8 - 3 + 1 = 6. With 1 per transaction the bound is the kill point itself.
        EXPECT_GE(whole, at - perTransaction + 1) << "killed at " << at;
        EXPECT_LT(whole, employees);

        const RoadResult again = runProcessingRoad(context(june), {});
        ASSERT_EQ(again.status, RoadStatus::Done);
        EXPECT_EQ(monthImage(june), expected) << "killed at employee " << at;
        // The second run must not credit leave again to employees the killed run had finished.
        EXPECT_EQ(count(leave), employees);
        // The killed run's lock file went with the run that completed the month.
        if (backend() == db::Backend::SQLite) {
            // The pattern is looked for beside the database file, with the database's own file
            // name in front, so lock files of other databases in that directory do not count.
            const QFileInfo file(company().location().sqliteFile);
            EXPECT_TRUE(QDir(file.absolutePath()).entryList({file.fileName() + QStringLiteral(".process-*.lock")}, QDir::Files).isEmpty());
        }
    }
}

TEST_P(InterruptedRunTest, ASecondOperatorIsRefusedWhileTheFirstRunsAndNotAfterItsCrash)
{
    addEmployee(QStringLiteral("A1"));
    std::unique_ptr<QProcess> p(child(QStringLiteral("hold")));
    QByteArray said;
    // The child's test framework prints lines of its own first, so output is gathered until the
    // word turns up. The loop also ends when the child exits or stays silent for 60 seconds, and
    // the check below then shows what it did say.
    while (!said.contains("locked\n") && p->waitForReadyRead(60000))
        said += p->readAllStandardOutput();
    ASSERT_TRUE(said.contains("locked\n")) << said.toStdString();

    const RoadResult refused = runProcessingRoad(context(june), {});
    EXPECT_EQ(refused.status, RoadStatus::Busy);
    EXPECT_EQ(refused.message, QStringLiteral("The salary of June-2024 is being processed by another user. "
                                              "Try again when that run has finished."));
    // The employee has no month row yet, so a count of 0 shows that the refused run created
    // nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    // Another month of the same company is not held.
    EXPECT_TRUE(MonthRunLock::tryAcquire(context(QDate(2024, 7, 1))));

    p->kill();   // SIGKILL: the holder dies without releasing anything
    ASSERT_TRUE(p->waitForFinished(60000));
    // The server frees a dead session's lock once it notices the closed connection, which may
    // take a moment after the process is gone.
    QElapsedTimer waited;
    waited.start();
    RoadResult after = runProcessingRoad(context(june), {});
    // Only a busy answer is tried again. Any other failure leaves the loop at once and is reported
    // below, and a lock that is never freed fails after about 10 seconds.
    while (after.status == RoadStatus::Busy && waited.elapsed() < 10000) {
        QThread::msleep(50);
        after = runProcessingRoad(context(june), {});
    }
    EXPECT_EQ(after.status, RoadStatus::Done) << after.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);
}

// Every writer of the month's data, each returning its refusal (blank when it saved); those that
// set the loss of pay set it to 3 days.
struct MonthDataWriter {
    const char* name;
    // Some writers ignore the employee and work on the whole month or look up A1 themselves. That
    // comes to the same thing because the test creates no other employee.
    std::function<QString(const PayrollContext& ctx, int emp)> write;
    bool setsLossOfPay = false;
};

workbook::Cell textCell(const QString& t)
{
    return workbook::Cell{workbook::CellKind::Text, t, {}};
}

workbook::Cell numberCell(double v)
{
    return workbook::Cell{workbook::CellKind::Number, v, {}};
}

// The month's context with the overtime and late-coming heads the roll-up posts to.
PayrollContext withRollUpHeads(const PayrollContext& ctx)
{
    // Works on a copy, so the other writers keep a context without these two settings. The names
    // must match the heads the test adds before it runs the writers.
    PayrollContext c = ctx;
    c.settings.setText(Setting::OverTimePayableHead, QStringLiteral("Overtime"));
    c.settings.setText(Setting::LateDeductionHead, QStringLiteral("Late Coming"));
    return c;
}

const std::vector<MonthDataWriter>& monthWriters()
{
    // Order matters: after the lock is gone the writers run one after another on the same
    // database, each on what the earlier ones saved.
    static const std::vector<MonthDataWriter> writers{
        {"month editor",
         [](const PayrollContext& ctx, int emp) {
             std::optional<inputs::MonthRecord> m = inputs::readMonthRecord(ctx, emp);
             if (!m)
                 return QStringLiteral("no month record");
             m->lop = 3;
             return inputs::saveMonthRecord(ctx, *m, false).message;
         },
         true},
        {"column grid",
         [](const PayrollContext& ctx, int) {
             inputs::InputGrid grid = inputs::Refresh_ATT_grid(ctx);
             if (grid.rows.empty())
                 return QStringLiteral("no grid row");
             // Row 0 is the single employee. Column -1 stands for the loss of pay, which is what
             // the test reads back after this writer.
             const QString typed = inputs::setGridValue(ctx, grid, 0, -1, 3.0);
             // A value refused while typing is returned as it is, so it fails the test instead of
             // being followed by a save of an unchanged grid.
             if (!typed.isEmpty())
                 return typed;
             return inputs::Save_Records(ctx, grid).refusal;
         },
         true},
        {"loss-of-pay import",
         [](const PayrollContext& ctx, int) {
             workbook::Sheet sheet;
             sheet.setCell(1, 1, textCell(QStringLiteral("Code")));
             sheet.setCell(1, 3, textCell(QStringLiteral("LWP Days")));
             sheet.setCell(2, 1, textCell(QStringLiteral("A1")));
             sheet.setCell(2, 3, numberCell(3));
             const inputs::ImportResult r = inputs::importSheet(ctx, inputs::ImportKind::LwpDays, sheet);
             return r.status == inputs::ImportResult::Status::Imported ? QString() : inputs::importMessage(r);
         },
         true},
        {"leave grid",
         [](const PayrollContext& ctx, int) {
             // This writer reports a busy month by throwing where the others return a message. Its
             // text is turned into a return value so that one comparison fits all writers.
             try {
                 leave::saveMonthlyGrid(ctx, leave::loadMonthlyGrid(ctx));
             } catch (const MonthBusy& e) {
                 return QString::fromStdString(e.what());
             }
             return QString();
         }},
        {"ESI removal", [](const PayrollContext& ctx, int emp) { return removeEsi(ctx, {emp}).check.message; }},
        {"new sheet", [](const PayrollContext& ctx, int) { return createSheet(ctx).check.message; }},
        {"attendance roll-up",
         [](const PayrollContext& ctx, int) {
             const attendance::RollUpResult r = attendance::rollUpMonth(withRollUpHeads(ctx));
             return r.status == attendance::RollUpResult::Status::Updated ? QString() : r.message;
         }},
        {"punch sheet import",
         [](const PayrollContext& ctx, int) {
             workbook::Sheet sheet;
             // The date has to lie in the month under test; read day first it is 5 June 2024.
             sheet.setCell(4, 4, textCell(QStringLiteral("Date : 05/06/2024")));
             sheet.setCell(8, 2, textCell(QStringLiteral("A1")));
             sheet.setCell(8, 11, textCell(QStringLiteral("P")));
             const attendance::PunchImportResult r = attendance::importPunchSheet(ctx, sheet);
             return r.status == attendance::PunchImportResult::Status::Imported ? QString() : r.message;
         }},
        {"rated heads",
         [](const PayrollContext& ctx, int) {
             return attendance::saveQuantities(ctx, attendance::loadQuantityGrid(ctx)).message;
         }},
        {"rated-head arrear",
         [](const PayrollContext& ctx, int) {
             return attendance::saveArrear(ctx, QStringLiteral("Name A1"), QStringLiteral("Basic"), 250).message;
         }},
        {"register loss-of-pay import",
         [](const PayrollContext& ctx, int) {
             QString why;
             const leave::RegisterImportStatus s = leave::applyRegisterLwp(ctx, leave::registerLwp(ctx), true, &why);
             // A failure without a reason still returns a word, since a blank text would count as
             // a successful save.
             return s == leave::RegisterImportStatus::Done ? QString() : why.isEmpty() ? QStringLiteral("refused") : why;
         }},
        {"earlier months' loss of pay",
         [](const PayrollContext& ctx, int emp) {
             return leave::prvMessage(leave::savePreviousLwp(ctx, leave::PrvKind::CurrentYear, emp, {{5, 2024, QStringLiteral("May"), 1}}, 1));
         }},
        {"earlier months' loss-of-pay import",
         [](const PayrollContext& ctx, int) {
             workbook::Sheet sheet;
             sheet.setCell(1, 1, textCell(QStringLiteral("Code")));
             sheet.setCell(1, 3, textCell(QStringLiteral("APR")));
             sheet.setCell(1, 4, textCell(QStringLiteral("MAY")));
             sheet.setCell(1, 5, textCell(QStringLiteral("JUN")));
             sheet.setCell(2, 1, textCell(QStringLiteral("A1")));
             // One day for May, an earlier month, and three for June, the month being processed.
             // The May day goes to PRV_LWP and the June days become the month's own loss of pay,
             // so this writer is also checked for 3.
             sheet.setCell(2, 4, numberCell(1));
             sheet.setCell(2, 5, numberCell(3));
             const leave::PrvImportResult r = leave::importPreviousLwp(ctx, leave::PrvKind::CurrentYear, sheet);
             if (!r.refusal.isEmpty())
                 return r.refusal;
             // Success means exactly one employee imported and no row turned away. A partly
             // accepted sheet would otherwise pass as saved.
             return r.imported == 1 && r.refused.empty() && r.badRows.empty() ? QString() : QStringLiteral("not imported");
         },
         true},
    };
    return writers;
}

// A second desktop processes the month: every writer of the month is refused with the same words
// and writes nothing; once that process is gone, each writes.
TEST_P(InterruptedRunTest, WritersOfTheMonthAreRefusedWhileAnotherProcessRunsIt)
{
    db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE, NO_LEAVE) VALUES ('LWP', '', 0)"), {});
    // The two heads named by withRollUpHeads, an earning and a deduction.
    addHead(QStringLiteral("Overtime"), QStringLiteral("E"), false);
    addHead(QStringLiteral("Late Coming"), QStringLiteral("D"), false);
    const int emp = addEmployee(QStringLiteral("A1"));
    // Starts with 1 day of loss of pay, so a writer that sets 3 makes a visible change.
    addMonthRow(emp, june, 1);
    addLine(emp, june, basic, 20000);   // the salary line the earlier months' loss of pay needs
    std::unique_ptr<QProcess> p(child(QStringLiteral("hold")));
    QByteArray said;
    while (!said.contains("locked\n") && p->waitForReadyRead(60000))
        said += p->readAllStandardOutput();
    ASSERT_TRUE(said.contains("locked\n")) << said.toStdString();

    // The month's pay and every input table the writers fill.
    const auto image = [&] {
        QStringList out = monthImage(june);
        // For these tables the image holds row counts, so a row added or removed under the run
        // shows up as a difference.
        for (const char* table : {"ATTOT", "ATTDAYS", "OT", "LEAVETRAN", "TMSOT", "EMPRATE", "OTMAN", "OTDETMAN", "PRV_LWP"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)));
        return out;
    };
    const QStringList before = image();
    for (const MonthDataWriter& w : monthWriters()) {
        EXPECT_EQ(w.write(context(june), emp), MonthLock::writeRefusedMessage(june)) << w.name;
        // Compared after each writer, so a failure names the writer that caused it.
        EXPECT_EQ(image(), before) << w.name << " wrote under the run";
    }
    // The manual overtime documents are a record that nothing of the salary reads: they are
    // written under the run.
    EXPECT_EQ(attendance::saveOtLine(context(june), 0, june, QStringLiteral("Name A1"), 2.5).message, QString());
    // Spells the words out once. The loop compares the writers only with the function's result,
    // which would not notice a change in the text itself.
    EXPECT_EQ(MonthLock::writeRefusedMessage(june),
              QStringLiteral("The salary of June-2024 is being processed by another user. Nothing was saved: "
                             "try again when that run has finished."));

    p->kill();
    ASSERT_TRUE(p->waitForFinished(60000));
    QElapsedTimer waited;
    waited.start();
    // Asks who holds the month without taking the lock, so the wait cannot itself get in the way
    // of the writers that follow.
    while (MonthLock::holder(context(june), june) != MonthLock::Holder::Nobody && waited.elapsed() < 10000)
        QThread::msleep(50);
    for (const MonthDataWriter& w : monthWriters()) {
        // Puts the loss of pay back to 1 before each writer; otherwise the 3 left by an earlier
        // one would pass for the work of the next.
        db().execute(QStringLiteral("UPDATE ATT SET LOP = 1"));
        EXPECT_EQ(w.write(context(june), emp), QString()) << w.name;
        if (w.setsLossOfPay) {
            EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {emp}), 3) << w.name;
        }
    }
    // The writers that fill tables of their own wrote them.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ? AND IMPORTYN = 'Y'"), {emp}), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AREAR_AMOUNT FROM TMSOT WHERE EMP_ID = ?"), {emp}), 250);
    // The 2.5 hours saved while the child still held the month are in the table, so that save was
    // carried out and not just answered with a blank message.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT OTH_HOUR FROM OTDETMAN WHERE EMP_ID = ?"), {emp}), 2.5);
    // Two writers give May one day, first the direct save and then the import. The result stays 1
    // and not 2, so the later one replaces the figure and does not add to it.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT MONTH5 FROM PRV_LWP WHERE EMP_ID = ?"), {emp}), 1);
}

ZORV_INSTANTIATE_BACKENDS(InterruptedRunTest);

} // namespace
