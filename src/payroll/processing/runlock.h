#pragma once
#include "payroll/context/payrollcontext.h"

#include <memory>

namespace zorv::payroll::processing {

// The right to process one salary month of a company, held by one operator at a time: a session
// advisory lock on PostgreSQL (released with the session, also when the program dies), a lock
// on a file beside the database on SQLite (released by the system when the process ends).
class MonthRunLock {
public:
    ~MonthRunLock();
    MonthRunLock(const MonthRunLock&) = delete;
    MonthRunLock& operator=(const MonthRunLock&) = delete;

    // The lock, or nullptr when another operator holds it.
    static std::unique_ptr<MonthRunLock> tryAcquire(const PayrollContext& ctx);
    // The text the operator is shown when the lock is held by someone else.
    static QString busyMessage(const QDate& month);

private:
    MonthRunLock() = default;
    db::Database m_db;
    int m_key1 = 0, m_key2 = 0;
    int m_fd = -1;
};

} // namespace zorv::payroll::processing
