#pragma once
#include "platform/db/database.h"

#include <memory>

namespace zorv::db {

// The lock of one company: every connection that Database::openCompany makes holds it shared,
// and a restore holds it exclusively, so a company is never replaced under an open connection
// and never opened while it is being replaced. SQLite: flock() on "<file>.lock" beside the
// database; PostgreSQL: a session advisory lock keyed by the company's schema.
class CompanyLock {
public:
    enum class Mode { Shared, Exclusive };

    ~CompanyLock();
    CompanyLock(const CompanyLock&) = delete;
    CompanyLock& operator=(const CompanyLock&) = delete;

    // The lock taken without waiting, or nullptr when another holder prevents it. On PostgreSQL
    // a shared lock is taken on `connection` (the company's own session) and lasts as long as that
    // session; an exclusive one opens a session of its own and holds it until destroyed.
    static std::unique_ptr<CompanyLock> tryAcquire(const CompanyLocation& loc, Mode mode, const Database* connection = nullptr);

private:
    CompanyLock() = default;
    int m_fd = -1;
    Database m_session;
};

} // namespace zorv::db
