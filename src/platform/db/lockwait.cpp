/*
 * Holds the one clock that lock waits in the whole process share, handing out copies under a
 * mutex, so a wait that keeps its copy is not disturbed when the clock is replaced.
 */
#include "platform/db/lockwait.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <thread>

namespace zorv::db {

namespace {

QMutex& clockMutex()
{
    static QMutex m;
    return m;
}

LockWaitClock& current()
{
    static LockWaitClock clock = LockWaitClock::system();
    return clock;
}

} // namespace

LockWaitClock LockWaitClock::system()
{
    return {[] { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()); },
            [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

LockWaitClock LockWaitClock::simulated()
{
    // One counter serves every simulated clock, so a pause through one copy moves them all on.
    static std::atomic<long long> elapsed{0};
    return {[] { return std::chrono::milliseconds(elapsed.load()); },
            [](std::chrono::milliseconds d) { elapsed += d.count(); }};
}

LockWaitClock lockWaitClock()
{
    QMutexLocker guard(&clockMutex());
    return current();
}

void setLockWaitClock(LockWaitClock clock)
{
    QMutexLocker guard(&clockMutex());
    // A clock lacking either function is replaced by the system one.
    current() = clock.now && clock.pause ? std::move(clock) : LockWaitClock::system();
}

} // namespace zorv::db
