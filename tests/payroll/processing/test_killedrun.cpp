// A processing run killed at any moment leaves every employee-month wholly as it was or wholly
// processed: its day counts and totals, its salary lines, its welfare fund line and its PF and ESI
// record. The run is killed in a child process (this program started again) at chosen moments of
// each step and at random moments, and each employee-month is compared with the month before the
// run and with the month an uninterrupted run makes.
#include "foundation/context/settingnumbers.h"
#include "payroll/engine/pfesirecord.h"
#include "payroll/inputs/roadintake.h"
#include "payroll/processing/processingroad.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

constexpr int kEmployees = 150;
constexpr int kPerTransaction = 40;

// The month of the company below: a Haryana location that levies the welfare fund every month,
// loan instalments and TDS taken into the month by the run.
PayrollContext killedRunContext(const db::Database& db, const QString& code)
{
    PayrollContext c = test::processingContext(db, code, QDate(2024, 6, 1));
    c.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
    c.settings.setText(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
    c.settings.setText(Setting::UpdateTDSAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
    return c;
}

RoadRequest killedRunRequest()
{
    RoadRequest r;
    r.employeesPerTransaction = kPerTransaction;
    r.intake = inputs::roadIntake();
    return r;
}

// The run in the child: it dies by SIGKILL when the step ZORV_KILL_STAGE reports ZORV_KILL_AT
// employees done, or ZORV_KILL_AFTER_MS milliseconds after it starts.
TEST(KilledRunChild, Run)
{
    if (!qEnvironmentVariableIsSet("ZORV_KILL_CODE"))
        GTEST_SKIP() << "started by the killed-run tests only";
    test::TempHome home;
    const QString code = qEnvironmentVariable("ZORV_KILL_CODE");
    const db::Database db = qEnvironmentVariableIsSet("ZORV_KILL_SQLITE")
                                ? db::Database::openSqlite(qEnvironmentVariable("ZORV_KILL_SQLITE"), code)
                                : db::Database::openPostgres(*test::pgServer(), code);
    const PayrollContext ctx = killedRunContext(db, code);
    const QString stage = qEnvironmentVariable("ZORV_KILL_STAGE");
    const int at = qEnvironmentVariableIntValue("ZORV_KILL_AT");
    const bool timed = qEnvironmentVariableIsSet("ZORV_KILL_AFTER_MS");
    if (timed) {
        const int ms = qEnvironmentVariableIntValue("ZORV_KILL_AFTER_MS");
        std::thread([ms] {
            QThread::msleep(ulong(ms));
            raise(SIGKILL);
        }).detach();
    }
    const RoadRequest request = killedRunRequest();
    const auto progress = [&](const QString& s, int done, int, const QString&) {
        if (s == stage && done == at)
            raise(SIGKILL);
        return true;
    };
    // The run killed before may hold the month until the server notices its closed connection.
    QElapsedTimer waited;
    waited.start();
    RoadResult r = runProcessingRoad(ctx, request, progress);
    while (r.status == RoadStatus::Busy && waited.elapsed() < 20000) {
        QThread::msleep(50);
        r = runProcessingRoad(ctx, request, progress);
    }
    if (timed)
        QThread::sleep(60);   // the kill comes when it was set to, also after the run's end
    FAIL() << "the run ended without being killed: " << r.message.toStdString();
}

class KilledRunTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        if (IsSkipped())
            return;
        const qint64 haryana = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('HARYANA')"), {});
        db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = 31 WHERE ID = ?"), {haryana, location});
        addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
        const int advance = addHead(QStringLiteral("Advance"), QStringLiteral("D"), false);
        db().execute(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 1 WHERE ID = ?"), {advance});
        // Wages under the PF ceiling and the ESI ceiling, so that a raise changes every figure of
        // every employee's PF and ESI record.
        db::Transaction tx(db());
        for (int i = 0; i < kEmployees; ++i) {
            const int emp = addEmployee(codeOf(i), 5000 + 60 * i, 2000);
            if (i % 10 == 0) {
                const qint64 loan = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE, "
                                                               "NO_INSTALLMENT, LOAN_TYPE) VALUES (?, ?, 1000, 500, ?, 2, 'EMI')"),
                                                {emp, advance, db::dateParam(june)});
                for (int m = 0; m < 2; ++m)
                    db().insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PRINCIPAL, SRNO) VALUES (?, ?, 500, 500, ?)"),
                                {loan, db::dateParam(june.addMonths(m)), m + 1});
            }
        }
        tx.commit();
    }

    static QString codeOf(int i) { return QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')); }

    // A month image's rows by employee code, in the image's order.
    static QHash<QString, QStringList> byEmployee(const QStringList& image)
    {
        QHash<QString, QStringList> out;
        const QString key = QStringLiteral(" CODE=");
        for (const QString& row : image) {
            const qsizetype from = row.indexOf(key) + key.size();
            out[row.mid(from, row.indexOf(QLatin1Char(' '), from) - from)] << row;
        }
        return out;
    }

    // What a run writes, kept as the month was before it, and put back.
    const QStringList kept{QStringLiteral("ATT"), QStringLiteral("ATTS"), QStringLiteral("PF_ESI"), QStringLiteral("LEAVETRAN"),
                           QStringLiteral("LOANDET")};
    void keep() const
    {
        for (const QString& t : kept)
            db().exec(QStringLiteral("CREATE TABLE KEPT_%1 AS SELECT * FROM %1").arg(t));
    }
    void putBack() const
    {
        db::Transaction tx(db());
        for (const QString& t : kept) {
            db().exec(QStringLiteral("DELETE FROM %1").arg(t));
            db().exec(QStringLiteral("INSERT INTO %1 SELECT * FROM KEPT_%1").arg(t));
        }
        tx.commit();
    }

    std::unique_ptr<QProcess> child(const QStringList& env)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("ZORV_KILL_CODE"), company().code());
        if (backend() == db::Backend::SQLite)
            e.insert(QStringLiteral("ZORV_KILL_SQLITE"), company().location().sqliteFile);
        for (qsizetype i = 0; i + 1 < env.size(); i += 2)
            e.insert(env[i], env[i + 1]);
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KilledRunChild.Run")});
        return p;
    }
};

TEST_P(KilledRunTest, EveryEmployeeMonthIsWhollyAsBeforeOrWhollyProcessedWhereverTheRunIsKilled)
{
    const PayrollContext ctx = killedRunContext(db(), company().code());
    // The month as an earlier run left it.
    RoadResult first = runProcessingRoad(ctx, killedRunRequest());
    ASSERT_EQ(first.status, RoadStatus::Done) << first.message.toStdString();
    ASSERT_EQ(first.processed.size(), kEmployees) << first.notProcessed.join(QLatin1Char('\n')).toStdString();
    const QStringList before = monthImage(june);
    const QHash<QString, QStringList> was = byEmployee(before);
    keep();

    // Since then every employee's pay and the fund's amount went up.
    db().execute(QStringLiteral("UPDATE EMPS SET AMOUNT = AMOUNT + 700 WHERE EDPS_ID = ?"), {basic});
    db().exec(QStringLiteral("UPDATE LOCATION SET WF_AMOUNT1 = 40"));
    QElapsedTimer clock;
    clock.start();
    const RoadResult clean = runProcessingRoad(ctx, killedRunRequest());
    const qint64 cleanMs = clock.elapsed();
    ASSERT_EQ(clean.status, RoadStatus::Done) << clean.message.toStdString();
    ASSERT_EQ(clean.processed.size(), kEmployees);
    const QStringList after = monthImage(june);
    const QHash<QString, QStringList> made = byEmployee(after);
    ASSERT_TRUE(engine::stalePfEsiMonths(ctx, june, june).empty());
    // The run changes each part of every employee-month, so that a part left behind shows.
    for (int i = 0; i < kEmployees; ++i) {
        const QStringList a = was.value(codeOf(i)), b = made.value(codeOf(i));
        for (const QString& part : {QStringLiteral("ATT "), QStringLiteral("PF_ESI "), QStringLiteral("HEAD=Welfare Fund "),
                                    QStringLiteral("HEAD=Basic "), QStringLiteral("HEAD=PF "), QStringLiteral("HEAD=ESIC ")}) {
            ASSERT_EQ(a.filter(part).size(), 1) << codeOf(i).toStdString() << " " << part.toStdString();
            ASSERT_NE(a.filter(part), b.filter(part)) << codeOf(i).toStdString() << " " << part.toStdString();
        }
        ASSERT_EQ(!b.filter(QStringLiteral("HEAD=Advance ")).isEmpty(), i % 10 == 0) << codeOf(i).toStdString();
    }

    // Where the run dies, and how many employee-months (the first ones) it has processed then:
    // whole transactions of employees only.
    struct Kill {
        QString stage;
        int at;
        int processed;   // -1: any number
        int afterMs = -1;
    };
    std::vector<Kill> kills{
        {QStringLiteral("Leave"), 0, 0},
        {QStringLiteral("Processing"), 1, 0},
        {QStringLiteral("Processing"), kPerTransaction, kPerTransaction},
        {QStringLiteral("Processing"), 2 * kPerTransaction + 15, 2 * kPerTransaction},
        {QStringLiteral("Processing"), kEmployees, kEmployees / kPerTransaction * kPerTransaction},
        {QStringLiteral("Welfare Fund"), 0, kEmployees},
        {QStringLiteral("Loan Processing"), 0, kEmployees},
        {QStringLiteral("TDS Processing"), 0, kEmployees},
        {QStringLiteral("PF/ESI Processing"), 0, kEmployees},
    };
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int i = 0; i < 2; ++i)
        kills.push_back({QString(), -1, -1, int(random.bounded(qint64(cleanMs) + 1))});

    for (const Kill& k : kills) {
        const std::string where = k.afterMs >= 0 ? "after " + std::to_string(k.afterMs) + " ms (seed " + std::to_string(seed) + ")"
                                                 : k.stage.toStdString() + " " + std::to_string(k.at);
        SCOPED_TRACE(where);
        putBack();
        ASSERT_EQ(monthImage(june), before);
        QStringList env{QStringLiteral("ZORV_KILL_STAGE"), k.stage, QStringLiteral("ZORV_KILL_AT"), QString::number(k.at)};
        if (k.afterMs >= 0)
            env << QStringLiteral("ZORV_KILL_AFTER_MS") << QString::number(k.afterMs);
        std::unique_ptr<QProcess> p = child(env);
        ASSERT_TRUE(p->waitForFinished(60000));
        ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << p->readAll().toStdString();

        const QHash<QString, QStringList> partial = byEmployee(monthImage(june));
        int processed = 0;
        QStringList partly, outOfOrder;
        for (int i = 0; i < kEmployees; ++i) {
            const QString code = codeOf(i);
            const QStringList now = partial.value(code);
            if (now == made.value(code)) {
                if (++processed != i + 1)
                    outOfOrder << code;
            } else if (now != was.value(code)) {
                if (partly.isEmpty()) {   // the first one's rows, to show what was left behind
                    EXPECT_EQ(now, was.value(code)) << code.toStdString() << " is partly processed";
                }
                partly << code;
            }
        }
        EXPECT_TRUE(partly.isEmpty()) << "partly processed: " << partly.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(outOfOrder.isEmpty()) << "processed after one that is not: " << outOfOrder.join(QLatin1Char(' ')).toStdString();
        if (k.processed >= 0) {
            EXPECT_EQ(processed, k.processed);
        }
        // The PF and ESI outputs find the record as the salary lines make it.
        EXPECT_TRUE(engine::stalePfEsiMonths(ctx, june, june).empty());
    }

    // Running the month again after the last kill completes it as the uninterrupted run did.
    const RoadResult again = runProcessingRoad(ctx, killedRunRequest());
    ASSERT_EQ(again.status, RoadStatus::Done) << again.message.toStdString();
    EXPECT_EQ(monthImage(june), after);
}

ZORV_INSTANTIATE_BACKENDS(KilledRunTest);

} // namespace
