#pragma once
#include "platform/db/database.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

// Faults of a database connection that tests put in on purpose: another program's write lock
// that a writer gives up on at once, and a PostgreSQL connection cut by its server.
namespace zorv::test {

// SQLite connections opened while it lives wait `ms` for another connection's write lock instead
// of 15 seconds, so that a write beside a lock held for the whole test fails without the wait.
struct ShortBusyWait {
    explicit ShortBusyWait(int ms = 200) { db::setSqliteBusyTimeoutMs(ms); }
    ~ShortBusyWait() { db::setSqliteBusyTimeoutMs(-1); }
    ShortBusyWait(const ShortBusyWait&) = delete;
    ShortBusyWait& operator=(const ShortBusyWait&) = delete;
};

// What a writer of the SQLite company at `loc` is told while another connection holds its write
// lock: the text of the busy failure of a write begun from a connection of its own (blank when
// the write could begin).
inline QString busyReason(const db::CompanyLocation& loc)
{
    db::Database writer = db::Database::openCompany(loc);
    try {
        writer.begin();
        writer.rollback();
    } catch (const db::DbError& e) {
        return e.busy() ? e.dbText() : QString();
    }
    return QString();
}

// The server ends the session of the PostgreSQL connection `victim` (as when the server stops),
// from a connection of its own, and returns once that session has ended; no other session of
// the server is touched. The next statement on `victim` fails.
inline void cutConnection(const db::Database& victim)
{
    ASSERT_TRUE(victim.isPostgres());
    const QVariant pid = victim.scalar(QStringLiteral("SELECT pg_backend_pid()"));
    const QSqlDatabase h = victim.handle();
    db::PgServer server;
    server.host = h.hostName();
    server.port = h.port();
    server.user = h.userName();
    server.password = h.password();
    server.database = h.databaseName();
    db::Database killer = db::Database::openPostgres(server);
    // With a time-out the call waits until the session has really ended.
    EXPECT_TRUE(killer.scalar(QStringLiteral("SELECT pg_terminate_backend(?, 60000)"), {pid}).toBool());
    killer.close();
}

} // namespace zorv::test
