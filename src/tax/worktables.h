#pragma once
#include "platform/db/database.h"
#include "tax/taxrows.h"

#include <QString>
#include <memory>
#include <span>
#include <vector>

// The work rows of one tax run, keyed by the run and the workstation. Slot tables hold twenty
// (TMPCOMPUTE ten, its only row) items per row; more items go on further rows of the same employee
// (ROW_NO 2, 3 ...).
namespace zorv::db {
class FastStatement;
}

namespace zorv::tax {

// For a Form 16 run: the income figures of the year's tax records of employees with no processed
// month are cleared, as one transaction.
void clearUnprocessedRecords(const db::Database& db, int fyId);

class WorkTables {
public:
    WorkTables(const db::Database& db, const QString& runKey, const QString& workstation, int fyId);
    ~WorkTables();
    WorkTables(const WorkTables&) = delete;
    WorkTables& operator=(const WorkTables&) = delete;
    // Removes the work rows of the workstation's earlier runs.
    void clearWorkstation();
    // Writes the rows of a batch of employees inside the caller's transaction, in a few
    // statements for the whole batch: the work rows with the bulk writer, the rent workings and
    // the tax records with multi-row updates. Throws
    // DbError; the caller's transaction must then roll back, and nothing of the batch stays.
    void writeBatch(std::span<const EmployeeRows> batch);

private:
    db::Database m_db;
    QString m_run;
    QString m_ws;
    int m_fy = 0;
    std::unique_ptr<db::FastStatement> m_rentUpdate, m_form16Update;   // SQLite's per-row updates
};

} // namespace zorv::tax
