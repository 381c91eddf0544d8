#include "foundation/context/monthlock.h"

#include "platform/db/dberror.h"
#include "platform/db/lockwait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv::payroll {

namespace {

// The first key names the company's month lock, the second the month.
int companyKey(const QString& code)
{
    const QByteArray digest =
        QCryptographicHash::hash((QStringLiteral("salary processing ") + code.toLower()).toUtf8(), QCryptographicHash::Sha1);
    quint32 key = 0;
    for (int i = 0; i < 4; ++i)
        key = (key << 8) | quint8(digest.at(i));
    return qint32(key);
}

int monthKey(const QDate& month)
{
    return month.year() * 100 + month.month();
}

int companyKeyOf(const PayrollContext& ctx)
{
    return companyKey(ctx.companyCode.isEmpty() ? ctx.db.code() : ctx.companyCode);
}

// The second key of a run's intent: the month's own, negated.
int intentKey(const QDate& month)
{
    return -monthKey(month);
}

QDate monthOf(const PayrollContext& ctx, const QDate& month)
{
    const QDate m = month.isValid() ? month : ctx.monthStart;
    return QDate(m.year(), m.month(), 1);
}

QString lockFile(const PayrollContext& ctx, const QDate& month)
{
    return ctx.db.handle().databaseName() + QStringLiteral(".process-%1.lock").arg(monthKey(month));
}

QString intentFile(const PayrollContext& ctx, const QDate& month)
{
    return ctx.db.handle().databaseName() + QStringLiteral(".process-%1.intent.lock").arg(monthKey(month));
}

// flock() belongs to an open file, not to a connection: the connections of this process share one
// open file per lock file, and this table says which of them hold it and how.
struct OpenFile {
    int fd = -1;
    bool run = false;
    QHash<QString, int> holders;    // connection name -> times taken
};

QMutex& filesMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, OpenFile>& openFiles()
{
    static QHash<QString, OpenFile> files;
    return files;
}

// What the connections of this process hold that the database cannot tell them apart by: the
// PostgreSQL month locks by connection and keys (times taken), and the intents by lock (the
// connection of the run that waits).
QMutex& connectionsMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, int>& sessionLocks()
{
    static QHash<QString, int> locks;
    return locks;
}

QHash<QString, QString>& heldIntents()
{
    static QHash<QString, QString> intents;
    return intents;
}

QString sessionLockName(const QString& connection, int key1, int key2)
{
    return QStringLiteral("%1|%2|%3").arg(connection).arg(key1).arg(key2);
}

QString intentName(const PayrollContext& ctx, const QDate& month)
{
    return ctx.db.isPostgres() ? QStringLiteral("%1|%2").arg(companyKeyOf(ctx)).arg(intentKey(month)) : intentFile(ctx, month);
}

int openLockFile(const QString& file, bool create = true)
{
    if (create)
        QDir().mkpath(QFileInfo(file).absolutePath());
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0 && !create && errno == ENOENT)
        return -1;
    if (fd < 0)
        throw db::DbError(QStringLiteral("Cannot open the lock file %1: %2").arg(file, QString::fromLocal8Bit(strerror(errno))),
                          QStringLiteral("lock"));
    return fd;
}

// True when `fd` is the file that now stands at `file`: its last holder removes the file, and an
// opener that came between finds its open file gone from the folder.
bool stillAtPath(int fd, const QString& file)
{
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || ::stat(QFile::encodeName(file).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Removes the lock file when nobody holds it any longer, then closes `fd`. Only a holder of the
// exclusive lock removes it, and only the file it holds: a file that another process has opened
// meanwhile is then gone from the folder, and that process opens a new one (tryAcquire). A killed
// run's file is removed by the next one that takes the month.
void closeAndRemove(int fd, const QString& file)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0 && stillAtPath(fd, file))
        ::unlink(QFile::encodeName(file).constData());
    ::close(fd);
}

// True when taken; false when another open file holds it against this mode.
bool tryFlock(int fd, int operation, const QString& file)
{
    int rc;
    do
        rc = ::flock(fd, operation | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    throw db::DbError(QStringLiteral("Cannot lock %1: %2").arg(file, QString::fromLocal8Bit(strerror(errno))), QStringLiteral("lock"));
}

// True when ctx's connection holds the month, in either mode.
bool connectionHolds(const PayrollContext& ctx, const QDate& month)
{
    if (ctx.db.isPostgres()) {
        QMutexLocker guard(&connectionsMutex());
        return sessionLocks().value(sessionLockName(ctx.db.connectionName(), companyKeyOf(ctx), monthKey(month))) > 0;
    }
    QMutexLocker guard(&filesMutex());
    const auto it = openFiles().constFind(lockFile(ctx, month));
    return it != openFiles().constEnd() && it->holders.contains(ctx.db.connectionName());
}

// True when no run waits for the month, or the run that waits is ctx's own connection.
bool intentFree(const PayrollContext& ctx, const QDate& month)
{
    {
        QMutexLocker guard(&connectionsMutex());
        if (heldIntents().value(intentName(ctx, month)) == ctx.db.connectionName())
            return true;
    }
    if (ctx.db.isPostgres()) {
        const int key1 = companyKeyOf(ctx), key2 = intentKey(month);
        return ctx.db
            .scalar(QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock_shared(?, ?) THEN pg_advisory_unlock_shared(?, ?) ELSE FALSE END"),
                    {key1, key2, key1, key2})
            .toBool();
    }
    // A look that makes no file; a shared lock for the moment of the look, released by the close.
    const QString file = intentFile(ctx, month);
    const int fd = openLockFile(file, false);
    if (fd < 0)
        return true;
    bool free = false;
    try {
        free = tryFlock(fd, LOCK_SH, file);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return free;
}

enum class IntentTry {
    Taken,
    Looked,  // writers were looking whether a run waits: try again
    Held,    // another run waits for the month
};

// A run's intent: held alone while the run waits for the writers in hand, and let go once the
// run holds the month or gives up.
class Intent {
public:
    Intent() = default;
    ~Intent() { release(); }
    Intent(const Intent&) = delete;
    Intent& operator=(const Intent&) = delete;

    bool held() const { return !m_name.isEmpty(); }

    IntentTry take(const PayrollContext& ctx, const QDate& month)
    {
        if (ctx.db.isPostgres()) {
            const int key1 = companyKeyOf(ctx), key2 = intentKey(month);
            if (!ctx.db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {key1, key2}).toBool())
                return intentFree(ctx, month) ? IntentTry::Looked : IntentTry::Held;
            m_db = ctx.db;
            m_key1 = key1;
            m_key2 = key2;
        } else {
            const QString file = intentFile(ctx, month);
            for (;;) {
                const int fd = openLockFile(file);
                bool taken = false, shared = false;
                try {
                    taken = tryFlock(fd, LOCK_EX, file);
                    if (!taken)
                        shared = tryFlock(fd, LOCK_SH, file);
                } catch (...) {
                    ::close(fd);
                    throw;
                }
                if (!taken) {
                    ::close(fd);
                    return shared ? IntentTry::Looked : IntentTry::Held;
                }
                // As with the month's own file: a file its last holder removed guards nothing.
                if (stillAtPath(fd, file)) {
                    m_fd = fd;
                    m_file = file;
                    break;
                }
                ::close(fd);
            }
        }
        m_name = intentName(ctx, month);
        QMutexLocker guard(&connectionsMutex());
        heldIntents().insert(m_name, ctx.db.connectionName());
        return IntentTry::Taken;
    }

private:
    void release()
    {
        if (!held())
            return;
        {
            QMutexLocker guard(&connectionsMutex());
            heldIntents().remove(m_name);
        }
        if (m_fd >= 0)
            closeAndRemove(m_fd, m_file);
        else if (m_db.isOpen())
            m_db.tryExec(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {m_key1, m_key2});
    }

    QString m_name;
    db::Database m_db;
    int m_key1 = 0, m_key2 = 0;
    int m_fd = -1;
    QString m_file;
};

} // namespace

struct MonthLock::Held {
    db::Database db;          // PostgreSQL: the session holding the advisory lock
    int key1 = 0, key2 = 0;
    bool shared = false;
    QString file, connection; // SQLite: the lock file and the holding connection
};

MonthLock::~MonthLock()
{
    if (!m_held)
        return;
    Held& h = *m_held;
    if (h.file.isEmpty()) {
        {
            QMutexLocker guard(&connectionsMutex());
            const QString name = sessionLockName(h.connection, h.key1, h.key2);
            if (--sessionLocks()[name] <= 0)
                sessionLocks().remove(name);
        }
        if (h.db.isOpen())
            h.db.tryExec(h.shared ? QStringLiteral("SELECT pg_advisory_unlock_shared(?, ?)") : QStringLiteral("SELECT pg_advisory_unlock(?, ?)"),
                         {h.key1, h.key2});
        return;
    }
    QMutexLocker guard(&filesMutex());
    auto it = openFiles().find(h.file);
    if (it == openFiles().end())
        return;
    if (--it->holders[h.connection] <= 0)
        it->holders.remove(h.connection);
    if (it->holders.isEmpty()) {
        closeAndRemove(it->fd, h.file);
        openFiles().erase(it);
    }
}

std::unique_ptr<MonthLock> MonthLock::take(const PayrollContext& ctx, const QDate& m, Mode mode)
{
    std::unique_ptr<MonthLock> lock(new MonthLock);
    lock->m_held = std::make_unique<Held>();
    Held& h = *lock->m_held;
    h.shared = mode == Mode::Write;
    if (ctx.db.isPostgres()) {
        h.key1 = companyKeyOf(ctx);
        h.key2 = monthKey(m);
        const QString sql = h.shared ? QStringLiteral("SELECT pg_try_advisory_lock_shared(?, ?)") : QStringLiteral("SELECT pg_try_advisory_lock(?, ?)");
        if (!ctx.db.scalar(sql, {h.key1, h.key2}).toBool()) {
            lock->m_held.reset();
            return nullptr;
        }
        h.db = ctx.db;
        h.connection = ctx.db.connectionName();
        QMutexLocker guard(&connectionsMutex());
        ++sessionLocks()[sessionLockName(h.connection, h.key1, h.key2)];
        return lock;
    }
    h.file = lockFile(ctx, m);
    h.connection = ctx.db.connectionName();
    QMutexLocker guard(&filesMutex());
    auto it = openFiles().find(h.file);
    if (it != openFiles().end()) {
        // Taken again by a holder, or shared with the writers of other connections.
        if (!it->holders.contains(h.connection) && (it->run || mode == Mode::Run)) {
            lock->m_held.reset();
            return nullptr;
        }
        ++it->holders[h.connection];
        return lock;
    }
    int fd = -1;
    for (;;) {
        fd = openLockFile(h.file);
        bool taken = false;
        try {
            taken = tryFlock(fd, h.shared ? LOCK_SH : LOCK_EX, h.file);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (!taken) {
            ::close(fd);
            lock->m_held.reset();
            return nullptr;
        }
        // Its last holder may have removed the file between the open and the lock: the lock of a
        // file no longer in the folder guards nothing, so take the one that stands there now.
        if (stillAtPath(fd, h.file))
            break;
        ::close(fd);
    }
    OpenFile f;
    f.fd = fd;
    f.run = mode == Mode::Run;
    f.holders.insert(h.connection, 1);
    openFiles().insert(h.file, f);
    return lock;
}

std::unique_ptr<MonthLock> MonthLock::tryAcquire(const PayrollContext& ctx, const QDate& month, Mode mode)
{
    const QDate m = monthOf(ctx, month);
    if (!connectionHolds(ctx, m) && !intentFree(ctx, m))
        return nullptr;
    return take(ctx, m, mode);
}

MonthLock::Waited MonthLock::acquire(const PayrollContext& ctx, const QDate& month, Mode mode, std::chrono::milliseconds bound,
                                     const WaitReport& report)
{
    const QDate m = monthOf(ctx, month);
    Waited out;
    if (connectionHolds(ctx, m)) {
        out.lock = take(ctx, m, mode);
        if (!out.lock)
            out.holder = holder(ctx, m);
        return out;
    }
    if (intentFree(ctx, m) && (out.lock = take(ctx, m, mode)))
        return out;
    const bool run = mode == Mode::Run;
    // A run waits for writers only, and holds its intent while it waits: writers who come
    // later wait behind it, and another run that comes is refused.
    Intent intent;
    if (run) {
        if (holder(ctx, m) == Holder::Run || intent.take(ctx, m) == IntentTry::Held) {
            out.holder = Holder::Run;
            return out;
        }
    }
    const db::LockWaitClock clock = db::lockWaitClock();
    const std::chrono::milliseconds start = clock.now();
    for (;;) {
        const std::chrono::milliseconds waited = clock.now() - start;
        if (report && !report(waited, bound)) {
            out.cancelled = true;
            break;
        }
        if (waited >= bound)
            break;
        clock.pause(std::min(kPollInterval, bound - waited));
        if (run) {
            if (!intent.held() && intent.take(ctx, m) == IntentTry::Held) {
                out.holder = Holder::Run;
                return out;
            }
            if (intent.held() && (out.lock = take(ctx, m, mode)))
                return out;
        } else if (intentFree(ctx, m) && (out.lock = take(ctx, m, mode))) {
            return out;
        }
    }
    out.holder = !run || holder(ctx, m) == Holder::Run ? Holder::Run : Holder::Writers;
    return out;
}

MonthLock::Holder MonthLock::holder(const PayrollContext& ctx, const QDate& month)
{
    const QDate m = monthOf(ctx, month);
    if (ctx.db.isPostgres()) {
        const int key1 = companyKeyOf(ctx);
        const int key2 = monthKey(m);
        if (ctx.db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {key1, key2}).toBool()) {
            ctx.db.scalar(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {key1, key2});
            return Holder::Nobody;
        }
        if (ctx.db.scalar(QStringLiteral("SELECT pg_try_advisory_lock_shared(?, ?)"), {key1, key2}).toBool()) {
            ctx.db.scalar(QStringLiteral("SELECT pg_advisory_unlock_shared(?, ?)"), {key1, key2});
            return Holder::Writers;
        }
        return Holder::Run;
    }
    const QString file = lockFile(ctx, m);
    QMutexLocker guard(&filesMutex());
    const auto it = openFiles().constFind(file);
    if (it != openFiles().constEnd())
        return it->run ? Holder::Run : Holder::Writers;
    // No file: nobody holds the month (holders keep the file in the folder).
    const int fd = openLockFile(file, false);
    if (fd < 0)
        return Holder::Nobody;
    Holder out = Holder::Run;
    try {
        if (tryFlock(fd, LOCK_EX, file))
            out = Holder::Nobody;
        else if (tryFlock(fd, LOCK_SH, file))
            out = Holder::Writers;
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (out == Holder::Nobody)
        closeAndRemove(fd, file);   // a file left by a killed holder
    else
        ::close(fd);
    return out;
}

QString MonthLock::busyMessage(const QDate& month)
{
    return QStringLiteral("The salary of %1 is being processed by another user. Try again when that run has finished.")
        .arg(month.toString(QStringLiteral("MMMM-yyyy")));
}

QString MonthLock::writersMessage(const QDate& month)
{
    return QStringLiteral("The inputs of %1 are being saved by another user. Try again when the save has finished.")
        .arg(month.toString(QStringLiteral("MMMM-yyyy")));
}

QString MonthLock::writeRefusedMessage(const QDate& month)
{
    return QStringLiteral("The salary of %1 is being processed by another user. Nothing was saved: try again when that run has finished.")
        .arg(month.toString(QStringLiteral("MMMM-yyyy")));
}

std::unique_ptr<MonthLock> MonthWrite::required() &&
{
    if (!lock)
        throw MonthBusy(refusal);
    return std::move(lock);
}

MonthWrite lockMonthForWrite(const PayrollContext& ctx, const QDate& month)
{
    MonthWrite out;
    out.lock = MonthLock::acquire(ctx, month, MonthLock::Mode::Write, MonthLock::kWriteWait).lock;
    if (!out.lock)
        out.refusal = MonthLock::writeRefusedMessage(monthOf(ctx, month));
    return out;
}

} // namespace zorv::payroll
