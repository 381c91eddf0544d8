#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

// The lock of one salary month of a company. A processing run holds it alone; every write of the
// month's data (the month editor, the input grids, the imports, the leave grid, the daily
// register) holds it shared with other writers, so a run never reads inputs that another
// operator changes before it writes its results, and an input is never saved under a run.
//
// PostgreSQL: a session advisory lock (released with the session, also when the program dies);
// SQLite: flock() on a file beside the database (released by the system when the process ends),
// removed again by its last holder, so no file stays behind once the month is free.
// A connection that holds the lock may take it again in either mode: the steps a run takes
// through the input grid's save go on under the run's own lock.
//
// A run that finds writers in the month announces that it waits (a second lock of the month, its
// intent, held alone: PostgreSQL a second advisory key, SQLite a second file), so that writers who
// come after it wait behind it instead of keeping the month from it for ever, and waits for the
// writers in hand to finish. A writer that finds a run in the month, or a run's intent, waits for
// it. Both waits are bounded; a run is refused at once by another run, which lasts minutes.
namespace zorv::payroll {

class MonthLock {
public:
    enum class Mode { Run, Write };
    // Who holds a month that a request was refused.
    enum class Holder { Nobody, Run, Writers };

    // How long a request waits for the month before it is refused, and how often it looks again.
    // A run waits for saves, which end within a second, and for imports of a workbook, which may
    // take longer: half a minute, which the operator watches on the run's progress bar and may
    // cancel. A save waits on the screen's own thread with the screen standing still, so no longer
    // than an operator takes a slow click for and well inside the five seconds after which a
    // desktop offers to end a program that does not answer: a run of a few employees ends within
    // it; a save beside a run of the whole company is refused once its wait is over.
    static constexpr std::chrono::milliseconds kRunWait{30000};
    static constexpr std::chrono::milliseconds kWriteWait{2000};
    static constexpr std::chrono::milliseconds kPollInterval{50};

    ~MonthLock();
    MonthLock(const MonthLock&) = delete;
    MonthLock& operator=(const MonthLock&) = delete;

    // The lock of the calendar month of `month` on ctx's connection, taken without waiting, or
    // nullptr when another connection holds it against this mode or a run waits for it.
    static std::unique_ptr<MonthLock> tryAcquire(const PayrollContext& ctx, const QDate& month, Mode mode);

    struct Waited {
        std::unique_ptr<MonthLock> lock;
        Holder holder = Holder::Nobody; // who kept the month when no lock was taken
        bool cancelled = false;         // the report asked to stop waiting
    };
    // Told of a wait when it begins and after every try, with the time waited and the bound;
    // false stops the wait.
    using WaitReport = std::function<bool(std::chrono::milliseconds waited, std::chrono::milliseconds bound)>;
    // The lock, waited for up to `bound`. A run is refused at once while another run holds the
    // month or waits for it; while writers hold it, the run announces its intent and waits for
    // them. A write waits while a run holds the month or waits for it. A connection that holds
    // the month takes it again at once.
    static Waited acquire(const PayrollContext& ctx, const QDate& month, Mode mode, std::chrono::milliseconds bound,
                          const WaitReport& report = {});
    // Who holds the month against a run, as far as can be seen now.
    static Holder holder(const PayrollContext& ctx, const QDate& month);

    // What a run is told when the month is held.
    static QString busyMessage(const QDate& month);
    static QString writersMessage(const QDate& month);
    // What a write is told while a run holds the month.
    static QString writeRefusedMessage(const QDate& month);

private:
    MonthLock() = default;
    // The lock taken without waiting and without a look at a run's intent.
    static std::unique_ptr<MonthLock> take(const PayrollContext& ctx, const QDate& month, Mode mode);
    struct Held;
    std::unique_ptr<Held> m_held;
};

// A month write refused because a run holds the month.
class MonthBusy : public std::runtime_error {
public:
    explicit MonthBusy(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The one entry every writer of a salary month's data passes before it writes: the month's lock
// in write mode, waited for up to MonthLock::kWriteWait, kept for as long as the write lasts
// (declare it before the write's transaction so that the transaction ends first).
struct MonthWrite {
    std::unique_ptr<MonthLock> lock;
    QString refusal;          // why the write may not go on; blank when it holds the lock
    bool ok() const { return lock != nullptr; }
    // The lock, or MonthBusy with the refusal: for saves whose callers show exceptions.
    std::unique_ptr<MonthLock> required() &&;
};
// The month of ctx's salary month, or of `month` when given.
MonthWrite lockMonthForWrite(const PayrollContext& ctx, const QDate& month = {});

} // namespace zorv::payroll
