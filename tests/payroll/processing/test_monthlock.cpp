#include "foundation/context/monthguard.h"
#include "payroll/processing/monthlockmodel.h"
#include "payroll/processing/processingroad.h"
#include "payroll/processing/runlock.h"
#include "payroll/processing/settlement.h"
#include "platform/db/lockwait.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QDir>
#include <QFileInfo>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

using namespace std::chrono_literals;

// Simulated time for the waits of one test: each pause is counted and handed to `onPause` (with
// its number, from 1), which may free a holder at a chosen try.
class TestClock {
public:
    explicit TestClock(std::function<void(int pause)> onPause = {}) : m_onPause(std::move(onPause))
    {
        db::setLockWaitClock({[this] { return m_now; },
                              [this](std::chrono::milliseconds d) {
                                  m_now += d;
                                  if (m_onPause)
                                      m_onPause(++m_pauses);
                                  else
                                      ++m_pauses;
                              }});
    }
    ~TestClock() { db::setLockWaitClock(db::LockWaitClock::simulated()); }
    std::chrono::milliseconds now() const { return m_now; }
    int pauses() const { return m_pauses; }

private:
    std::function<void(int)> m_onPause;
    std::chrono::milliseconds m_now{0};
    int m_pauses = 0;
};

// The steady clock and real sleeps, for waits beside another thread.
struct RealClock {
    RealClock() { db::setLockWaitClock(db::LockWaitClock::system()); }
    ~RealClock() { db::setLockWaitClock(db::LockWaitClock::simulated()); }
};

// A save of another thread, on a connection of its own, holding the month until let go.
class SaveInAnotherThread {
public:
    SaveInAnotherThread(bool postgres, const QString& file, const QString& code, const QDate& month)
    {
        std::future<bool> holding = m_holding.get_future();
        std::shared_future<void> letGo = m_letGo.get_future().share();
        m_thread = std::thread([this, postgres, file, code, month, letGo] {
            bool held = false;
            try {
                PayrollContext mine;
                mine.companyCode = code;
                mine.monthStart = month;
                mine.db = postgres ? db::Database::openPostgres(*test::pgServer(), code) : db::Database::openSqlite(file, code);
                const MonthWrite save = lockMonthForWrite(mine);
                held = save.ok();
                m_holding.set_value(held);
                letGo.wait();
            } catch (...) {
                if (!held)
                    m_holding.set_value(false);
            }
        });
        m_held = holding.get();
    }
    ~SaveInAnotherThread() { finish(); }
    bool held() const { return m_held; }
    void letGo()
    {
        std::call_once(m_once, [this] { m_letGo.set_value(); });
    }
    // Lets go and waits for the thread to end.
    void finish()
    {
        letGo();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::promise<bool> m_holding;
    std::promise<void> m_letGo;
    std::once_flag m_once;
    std::thread m_thread;
    bool m_held = false;
};

class MonthLockTest : public test::ProcessingTest {
protected:
    // The month locked (or freed) as the lock screen does it.
    void setLock(int monthId, bool locked)
    {
        MonthLockModel m;
        m.load(context(june));
        m.setEditable(true);
        ASSERT_TRUE(m.setMarked(m.rowOfMonth(monthId), locked));
        ASSERT_EQ(m.save().outcome, MonthLockModel::Outcome::Done);
    }
    int lockFlag(int monthId) const { return count(QStringLiteral("SELECT LOCKYN FROM MONTH_LOCK WHERE MONTH_ID = ?"), {monthId}); }
    QString lockedText() const { return QStringLiteral("The month of June-2024 is locked."); }

    // June on a connection of its own: another operator's desktop.
    PayrollContext desk()
    {
        PayrollContext c = context(june);
        c.db = db().isPostgres() ? db::Database::openPostgres(*test::pgServer(), company().code())
                                 : db::Database::openSqlite(company().location().sqliteFile, company().code());
        return c;
    }
    static RoadRequest picked(const QList<int>& employees)
    {
        RoadRequest r;
        r.byName = true;
        r.picked = employees;
        return r;
    }
    // The month's lock files beside the SQLite database (PostgreSQL locks in the server).
    QStringList lockFiles()
    {
        if (backend() != db::Backend::SQLite)
            return {};
        const QFileInfo file(company().location().sqliteFile);
        return QDir(file.absolutePath()).entryList({file.fileName() + QStringLiteral(".process-*.lock")}, QDir::Files | QDir::Hidden);
    }
    QString busyText() const
    {
        return QStringLiteral("The salary of June-2024 is being processed by another user. Try again when that run has finished.");
    }
    QString writersText() const
    {
        return QStringLiteral("The inputs of June-2024 are being saved by another user. Try again when the save has finished.");
    }
    QString saveRefusedText() const
    {
        return QStringLiteral("The salary of June-2024 is being processed by another user. Nothing was saved: try again when that run has finished.");
    }
};

// The screen shows the twelve months of the financial year, April first, each with its year; Edit
// lets the flags be ticked, Save writes only what changed, Delete takes a lock off, and a new load
// forgets what was not saved.
TEST_P(MonthLockTest, TheTwelveMonthsAreLockedAndFreedFromTheScreen)
{
    MonthLockModel m;
    m.load(context(june));
    ASSERT_EQ(m.rowCount(), 12);
    const QStringList expected{"APRIL 2024",    "MAY 2024",     "JUNE 2024",     "JULY 2024",
                               "AUGUST 2024",   "SEPTEMBER 2024", "OCTOBER 2024", "NOVEMBER 2024",
                               "DECEMBER 2024", "JANUARY 2025", "FEBRUARY 2025", "MARCH 2025"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m.data(m.index(i, MonthLockModel::MonthName), Qt::DisplayRole).toString(), expected[i]) << i;
    EXPECT_EQ(m.data(m.index(11, MonthLockModel::MonthId), Qt::DisplayRole).toInt(), 3);
    EXPECT_EQ(m.headerData(MonthLockModel::Locked, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Lock"));
    const int juneRow = m.rowOfMonth(6), marchRow = m.rowOfMonth(3);
    ASSERT_EQ(juneRow, 2);
    ASSERT_EQ(marchRow, 11);

    // Not editing: the flag cannot be ticked.
    EXPECT_FALSE(m.flags(m.index(juneRow, MonthLockModel::Locked)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.setData(m.index(juneRow, MonthLockModel::Locked), Qt::Checked, Qt::CheckStateRole));
    m.setEditable(true);
    EXPECT_TRUE(m.flags(m.index(juneRow, MonthLockModel::Locked)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.setData(m.index(juneRow, MonthLockModel::MonthName), QStringLiteral("JUNE!"), Qt::EditRole));
    ASSERT_TRUE(m.setData(m.index(juneRow, MonthLockModel::Locked), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(m.setData(m.index(marchRow, MonthLockModel::Locked), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(lockFlag(6), 0);   // nothing written before Save
    MonthLockModel::Result r = m.save();
    EXPECT_EQ(r.outcome, MonthLockModel::Outcome::Done);
    EXPECT_EQ(r.changed, 2);
    EXPECT_EQ(lockFlag(6), 1);
    EXPECT_EQ(lockFlag(3), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MONTH_LOCK WHERE LOCKYN = 1")), 2);
    EXPECT_EQ(m.save().outcome, MonthLockModel::Outcome::NothingChanged);

    // A new load reads the stored flags and forgets an unsaved tick.
    m.setEditable(true);
    m.setMarked(0, true);
    m.load(context(june));
    EXPECT_FALSE(m.editable());
    EXPECT_EQ(m.data(m.index(0, MonthLockModel::Locked), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(m.data(m.index(juneRow, MonthLockModel::Locked), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Delete frees the month; the twelve rows stay.
    r = m.unlock(juneRow);
    EXPECT_EQ(r.outcome, MonthLockModel::Outcome::Done);
    EXPECT_EQ(lockFlag(6), 0);
    EXPECT_EQ(m.unlock(juneRow).outcome, MonthLockModel::Outcome::NothingChanged);
    EXPECT_EQ(m.unlock(12).outcome, MonthLockModel::Outcome::NoRow);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MONTH_LOCK")), 12);
}

// The month of the financial year that a calendar month stands for: April to December of the
// first year, January to March of the next.
TEST_P(MonthLockTest, CalendarMonthsStandForMonthsOfTheFinancialYear)
{
    MonthLockModel m;
    m.load(context(june));
    EXPECT_EQ(m.monthOf(4), QDate(2024, 4, 1));
    EXPECT_EQ(m.monthOf(12), QDate(2024, 12, 1));
    EXPECT_EQ(m.monthOf(1), QDate(2025, 1, 1));
    EXPECT_EQ(m.monthOf(3), QDate(2025, 3, 1));
}

// A month that a run holds is not locked or freed under it, and the change is refused whole.
TEST_P(MonthLockTest, ALockChangeWaitsForTheRunOfThatMonth)
{
    PayrollContext run = context(june);
    run.db = db().isPostgres() ? db::Database::openPostgres(*test::pgServer(), company().code())
                               : db::Database::openSqlite(company().location().sqliteFile, company().code());
    MonthLockModel m;
    m.load(context(june));
    m.setEditable(true);
    m.setMarked(m.rowOfMonth(5), true);   // May: free
    m.setMarked(m.rowOfMonth(6), true);   // June: being processed
    {
        const auto held = MonthRunLock::tryAcquire(run);
        ASSERT_TRUE(held);
        const MonthLockModel::Result r = m.save();
        EXPECT_EQ(r.outcome, MonthLockModel::Outcome::Busy);
        EXPECT_EQ(r.message, MonthLock::writeRefusedMessage(june));
        EXPECT_EQ(lockFlag(5), 0);
        EXPECT_EQ(lockFlag(6), 0);
    }
    EXPECT_EQ(m.save().outcome, MonthLockModel::Outcome::Done);
    EXPECT_EQ(lockFlag(5), 1);
    EXPECT_EQ(lockFlag(6), 1);
}

// A locked month is not processed and no settlement is made in it; freed again, both go on.
TEST_P(MonthLockTest, ALockedMonthRefusesProcessingAndTheSettlement)
{
    const int emp = addEmployee(QStringLiteral("1"));
    const int leaver = addEmployee(QStringLiteral("2"));
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 6, 12)), leaver});
    setLock(6, true);

    RoadRequest request;
    request.byName = true;
    request.picked = {emp};
    const RoadResult run = runProcessingRoad(context(june), request);
    EXPECT_EQ(run.status, RoadStatus::Refused);
    EXPECT_EQ(run.message, lockedText());
    const SettlementResult settled = createSettlementMonth(context(june), leaver, false);
    EXPECT_EQ(settled.outcome, SettlementOutcome::Refused);
    EXPECT_EQ(settled.check.refusal, MonthRefusal::MonthLocked);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    // Another month of the year is not touched by June's lock.
    EXPECT_TRUE(guardMonthWrite(context(june), QDate(2024, 5, 1)).ok());

    setLock(6, false);
    EXPECT_EQ(runProcessingRoad(context(june), request).status, RoadStatus::Done);
    EXPECT_EQ(createSettlementMonth(context(june), leaver, false).outcome, SettlementOutcome::Created);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 2);
}

// A run that finds another operator's save in the month says that it waits and waits for it.
// Saves that come after it wait behind it (and, their own wait over, are refused), the save in
// hand may take its month again, and another run is refused at once. The save ended, the run
// goes on at its next try.
TEST_P(MonthLockTest, ARunWaitsForTheSaveInHandWhileLaterSavesWaitBehindIt)
{
    const int emp = addEmployee(QStringLiteral("1"));
    const PayrollContext desk2 = desk(), desk3 = desk();
    std::unique_ptr<MonthLock> saving = lockMonthForWrite(desk2).lock;
    ASSERT_TRUE(saving);
    TestClock clock;
    QStringList stages;
    const RoadResult r = runProcessingRoad(context(june), picked({emp}), [&](const QString& stage, int done, int total, const QString&) {
        stages << stage;
        if (stage != waitingStage() || !saving)
            return true;
        EXPECT_EQ(done, 0);
        EXPECT_EQ(total, 30);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);

        std::chrono::milliseconds before = clock.now();
        const MonthWrite late = lockMonthForWrite(desk3);
        EXPECT_FALSE(late.ok());
        EXPECT_EQ(late.refusal, saveRefusedText());
        EXPECT_EQ(clock.now() - before, 2000ms);   // the whole of a save's wait

        before = clock.now();
        EXPECT_TRUE(lockMonthForWrite(desk2).ok());
        const MonthLock::Waited other = MonthRunLock::acquire(desk3);
        EXPECT_FALSE(other.lock);
        EXPECT_EQ(other.holder, MonthLock::Holder::Run);
        EXPECT_FALSE(other.cancelled);
        EXPECT_EQ(clock.now(), before);            // neither waited

        saving.reset();
        return true;
    });
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.processed, QList<int>{emp});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND UPDATEYN = 1"), {emp}), 1);
    ASSERT_FALSE(stages.isEmpty());
    EXPECT_EQ(stages.first(), waitingStage());
    EXPECT_EQ(stages.count(waitingStage()), 1) << stages.join(u'|').toStdString();
    EXPECT_TRUE(stages.contains(QStringLiteral("Processing"))) << stages.join(u'|').toStdString();

    // The run over, its intent is gone with it: a save takes the month at once.
    const std::chrono::milliseconds after = clock.now();
    EXPECT_TRUE(lockMonthForWrite(desk3).ok());
    EXPECT_EQ(clock.now(), after);
    EXPECT_TRUE(lockFiles().isEmpty()) << lockFiles().join(u' ').toStdString();
}

// A steady stream of saves, each begun before the last has ended, holds the month without a
// break: the save that comes while the run waits is kept out, the one in hand ends, and the run
// takes the month at its next try.
TEST_P(MonthLockTest, AStreamOfSavesDoesNotKeepARunOut)
{
    const int emp = addEmployee(QStringLiteral("1"));
    const PayrollContext desk2 = desk(), desk3 = desk();
    std::unique_ptr<MonthLock> inHand = lockMonthForWrite(desk2).lock;
    ASSERT_TRUE(inHand);
    bool onDesk2 = true;
    int kept = 0, taken = 0;
    TestClock clock([&](int) {
        std::unique_ptr<MonthLock> next = MonthLock::tryAcquire(onDesk2 ? desk3 : desk2, june, MonthLock::Mode::Write);
        ++(next ? taken : kept);
        onDesk2 = !onDesk2;
        inHand = std::move(next);   // the save in hand ends after the next has begun
    });
    const RoadResult r = runProcessingRoad(context(june), picked({emp}));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(clock.now(), 50ms);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND UPDATEYN = 1"), {emp}), 1);
}

// A save that outlasts a run's wait: the run is refused with the savers' message after half a
// minute, having said so every try, and writes nothing; its intent goes with it.
TEST_P(MonthLockTest, ARunGivesUpWhenTheSaveOutlastsItsWait)
{
    const int emp = addEmployee(QStringLiteral("1"));
    const PayrollContext desk2 = desk(), desk3 = desk();
    const MonthWrite saving = lockMonthForWrite(desk2);
    ASSERT_TRUE(saving.ok());
    TestClock clock;
    std::vector<std::pair<int, int>> waits;
    bool otherStage = false;
    const RoadResult r = runProcessingRoad(context(june), picked({emp}), [&](const QString& stage, int done, int total, const QString&) {
        if (stage == waitingStage())
            waits.emplace_back(done, total);
        else
            otherStage = true;
        return true;
    });
    EXPECT_EQ(r.status, RoadStatus::Busy);
    EXPECT_EQ(r.message, writersText());
    EXPECT_TRUE(r.processed.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_FALSE(otherStage);
    EXPECT_EQ(clock.now(), 30000ms);
    ASSERT_GT(waits.size(), 2u);
    EXPECT_EQ(waits.front(), std::make_pair(0, 30));
    EXPECT_EQ(waits.back(), std::make_pair(30, 30));
    EXPECT_TRUE(std::is_sorted(waits.begin(), waits.end()));

    const std::chrono::milliseconds after = clock.now();
    EXPECT_TRUE(lockMonthForWrite(desk3).ok());
    EXPECT_EQ(clock.now(), after);
    if (backend() == db::Backend::SQLite) {
        EXPECT_EQ(lockFiles(), QStringList{QFileInfo(company().location().sqliteFile).fileName() + QStringLiteral(".process-202406.lock")});
    }
}

// A save beside a run waits for it for two seconds: it goes through when the run ends within
// them and is refused with the run's message, its data untouched, when the run outlasts them.
TEST_P(MonthLockTest, ASaveWaitsForARunThenIsRefused)
{
    const PayrollContext desk2 = desk();
    struct Case {
        const char* name;
        int runEndsAtPause;   // 0: the run outlasts the wait
        bool saved;
        std::chrono::milliseconds waited;
    };
    const Case cases[] = {
        {"the run outlasts the save's wait", 0, false, 2000ms},
        {"the run ends at the third try", 3, true, 150ms},
        {"the run ends at the last try", 40, true, 2000ms},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MonthLock> running = MonthRunLock::tryAcquire(desk2);
        ASSERT_TRUE(running) << c.name;
        TestClock clock([&](int pause) {
            if (pause == c.runEndsAtPause)
                running.reset();
        });
        const MonthGuard guard = guardMonthWrite(context(june));
        EXPECT_EQ(guard.ok(), c.saved) << c.name;
        EXPECT_EQ(guard.check.refusal, c.saved ? MonthRefusal::None : MonthRefusal::BeingProcessed) << c.name;
        EXPECT_EQ(guard.message(), c.saved ? QString() : saveRefusedText()) << c.name;
        EXPECT_EQ(clock.now(), c.waited) << c.name;
    }
}

// With real time and another thread: a run beside a save says that it waits; the save ends when
// told so, and the run goes on.
TEST_P(MonthLockTest, ARunProceedsOnceASaveOfAnotherThreadEnds)
{
    const int emp = addEmployee(QStringLiteral("1"));
    RealClock real;
    SaveInAnotherThread save(db().isPostgres(), company().location().sqliteFile, company().code(), june);
    ASSERT_TRUE(save.held());
    QStringList stages;
    const RoadResult r = runProcessingRoad(context(june), picked({emp}), [&](const QString& stage, int, int, const QString&) {
        stages << stage;
        if (stage == waitingStage())
            save.letGo();
        return true;
    });
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    ASSERT_FALSE(stages.isEmpty());
    EXPECT_EQ(stages.first(), waitingStage());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND UPDATEYN = 1"), {emp}), 1);
}

// With real time and another thread: a save that never ends keeps a run with a tiny wait out,
// and the run's intent does not stay behind it.
TEST_P(MonthLockTest, ARunWithATinyWaitGivesUpOnASaveThatDoesNotEnd)
{
    RealClock real;
    SaveInAnotherThread save(db().isPostgres(), company().location().sqliteFile, company().code(), june);
    ASSERT_TRUE(save.held());
    int reports = 0;
    const MonthLock::Waited w = MonthRunLock::acquire(context(june), 20ms, [&](std::chrono::milliseconds, std::chrono::milliseconds bound) {
        EXPECT_EQ(bound, 20ms);
        ++reports;
        return true;
    });
    EXPECT_FALSE(w.lock);
    EXPECT_EQ(w.holder, MonthLock::Holder::Writers);
    EXPECT_FALSE(w.cancelled);
    EXPECT_GE(reports, 1);
    const PayrollContext desk2 = desk();
    EXPECT_TRUE(MonthLock::tryAcquire(desk2, june, MonthLock::Mode::Write));   // no intent left
    save.finish();
    EXPECT_TRUE(MonthRunLock::tryAcquire(context(june)));
}

// Another desktop's run holds June: a run started here is refused at once with the run's
// message and processes nothing. It neither waits for that run (half a minute the operator would
// watch) nor, when that run ends meanwhile, processes the month a second time.
TEST_P(MonthLockTest, ARunIsRefusedAtOnceWhileAnotherRunHoldsTheMonth)
{
    const int emp = addEmployee(QStringLiteral("1"));
    const PayrollContext desk2 = desk();
    const struct {
        const char* name;
        int otherRunEndsAtPause;   // 0: it outlasts any wait
    } cases[] = {
        {"the other run goes on", 0},
        {"the other run would end at the third try", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MonthLock> running = MonthRunLock::tryAcquire(desk2);
        ASSERT_TRUE(running);
        TestClock clock([&](int pause) {
            if (pause == c.otherRunEndsAtPause)
                running.reset();
        });
        QStringList stages;
        const RoadResult r = runProcessingRoad(context(june), picked({emp}), [&](const QString& stage, int, int, const QString&) {
            stages << stage;
            return true;
        });
        EXPECT_EQ(r.status, RoadStatus::Busy);
        EXPECT_EQ(r.message, busyText());
        EXPECT_TRUE(r.processed.isEmpty());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
        EXPECT_FALSE(stages.contains(waitingStage())) << stages.join(u'|').toStdString();
        EXPECT_EQ(clock.pauses(), 0);
        EXPECT_EQ(clock.now(), 0ms);
        // The lock itself says so: another run holds the month, and nothing was waited for.
        const MonthLock::Waited w = MonthRunLock::acquire(context(june));
        EXPECT_FALSE(w.lock);
        EXPECT_EQ(w.holder, MonthLock::Holder::Run);
        EXPECT_EQ(clock.now(), 0ms);
        running.reset();
    }
    // With the other run over, the month is processed.
    const RoadResult r = runProcessingRoad(context(june), picked({emp}));
    EXPECT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND UPDATEYN = 1"), {emp}), 1);
}

ZORV_INSTANTIATE_BACKENDS(MonthLockTest);

} // namespace
