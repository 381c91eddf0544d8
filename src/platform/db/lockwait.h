#pragma once
#include <chrono>
#include <functional>

namespace zorv::db {

// The clock of the waits for a lock that another connection holds: where a wait stands and how it
// passes the time between two tries. The program reads the steady clock and sleeps. The test
// programs use a simulated clock, whose pause moves it on at once, so that no test waits in real
// time or depends on how fast the machine is; a test may put in a pause of its own that frees a
// holder at a chosen try.
struct LockWaitClock {
    std::function<std::chrono::milliseconds()> now;
    std::function<void(std::chrono::milliseconds)> pause;

    static LockWaitClock system();
    static LockWaitClock simulated();
};

// The clock of the waits begun from now on.
LockWaitClock lockWaitClock();
void setLockWaitClock(LockWaitClock clock);

} // namespace zorv::db
