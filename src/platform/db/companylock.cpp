#include "platform/db/companylock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zorv::db {

namespace {

// The advisory lock's two keys: one for the program, one for the company's schema.
constexpr int kProgramKey = 0x5A4F5256; // "ZORV"

int schemaKey(const QString& code)
{
    const QByteArray digest = QCryptographicHash::hash(code.toLower().toUtf8(), QCryptographicHash::Sha1);
    qint32 key = 0;
    for (int i = 0; i < 4; ++i)
        key = qint32((quint32(key) << 8) | quint8(digest.at(i)));
    return key;
}

} // namespace

CompanyLock::~CompanyLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_session.close();
}

std::unique_ptr<CompanyLock> CompanyLock::tryAcquire(const CompanyLocation& loc, Mode mode, const Database* connection)
{
    std::unique_ptr<CompanyLock> lock(new CompanyLock);
    if (loc.pg) {
        const QString function = mode == Mode::Shared ? QStringLiteral("pg_try_advisory_lock_shared")
                                                      : QStringLiteral("pg_try_advisory_lock");
        if (mode == Mode::Exclusive || !connection)
            lock->m_session = Database::openPostgres(*loc.pg);
        const Database& session = lock->m_session.isOpen() ? lock->m_session : *connection;
        if (!session.scalar(QStringLiteral("SELECT %1(?, ?)").arg(function), {kProgramKey, schemaKey(loc.code)}).toBool())
            return nullptr;
        return lock;
    }
    QDir().mkpath(QFileInfo(loc.sqliteFile).absolutePath());
    const QByteArray path = QFile::encodeName(loc.sqliteFile + QStringLiteral(".lock"));
    lock->m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock->m_fd < 0)
        throw DbError(QStringLiteral("Cannot open the lock file %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno))),
                      QStringLiteral("lock"));
    int rc;
    do
        rc = ::flock(lock->m_fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK)
            return nullptr;
        throw DbError(QStringLiteral("Cannot lock %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno))),
                      QStringLiteral("lock"));
    }
    return lock;
}

} // namespace zorv::db
