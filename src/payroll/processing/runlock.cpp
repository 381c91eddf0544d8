#include "payroll/processing/runlock.h"

#include "platform/db/dberror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zorv::payroll::processing {

namespace {

// The first key names the company's processing, the second the month.
int companyKey(const QString& code)
{
    const QByteArray digest =
        QCryptographicHash::hash((QStringLiteral("salary processing ") + code.toLower()).toUtf8(), QCryptographicHash::Sha1);
    quint32 key = 0;
    for (int i = 0; i < 4; ++i)
        key = (key << 8) | quint8(digest.at(i));
    return qint32(key);
}

} // namespace

MonthRunLock::~MonthRunLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_db.isOpen() && m_db.isPostgres())
        m_db.tryExec(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {m_key1, m_key2});
}

std::unique_ptr<MonthRunLock> MonthRunLock::tryAcquire(const PayrollContext& ctx)
{
    std::unique_ptr<MonthRunLock> lock(new MonthRunLock);
    const int month = ctx.monthStart.year() * 100 + ctx.monthStart.month();
    if (ctx.db.isPostgres()) {
        lock->m_key1 = companyKey(ctx.companyCode.isEmpty() ? ctx.db.code() : ctx.companyCode);
        lock->m_key2 = month;
        if (!ctx.db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {lock->m_key1, lock->m_key2}).toBool())
            return nullptr;
        lock->m_db = ctx.db;
        return lock;
    }
    const QString file = ctx.db.handle().databaseName() + QStringLiteral(".process-%1.lock").arg(month);
    QDir().mkpath(QFileInfo(file).absolutePath());
    lock->m_fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock->m_fd < 0)
        throw db::DbError(QStringLiteral("Cannot open the lock file %1: %2").arg(file, QString::fromLocal8Bit(strerror(errno))),
                          QStringLiteral("lock"));
    int rc;
    do
        rc = ::flock(lock->m_fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return nullptr;
    return lock;
}

QString MonthRunLock::busyMessage(const QDate& month)
{
    return QStringLiteral("The salary of %1 is being processed by another user. Try again when that run has finished.")
        .arg(month.toString(QStringLiteral("MMMM-yyyy")));
}

} // namespace zorv::payroll::processing
