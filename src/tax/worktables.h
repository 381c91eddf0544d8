#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <utility>
#include <vector>

// The work rows of one tax run, keyed by the run and the workstation. Slot tables hold twenty
// (TMPCOMPUTE ten) items per row; more items go on further rows of the same employee (ROW_NO 2, 3 ...).
namespace zorv::db {
class FastStatement;
}

namespace zorv::tax {

struct WorkSlot {
    QString head;
    std::vector<double> amounts;
    QStringList texts;
};

// The computed columns of FORM16, in the order of form16Columns().
struct Form16Figures {
    std::vector<double> v;
    QString words;
    QString regime;
};
const QStringList& form16Columns();

struct SheetRow {
    QString ahead;
    double a = 0, g = 0, e = 0, t = 0;
    QString dhead;
    double d = 0;
    QDate tdsMonth;
    double tdsAmount = 0;
};

// Everything the run writes for one employee, computed in memory before any of it is written.
struct EmployeeRows {
    int emp = 0;
    qint64 form16Id = 0;                 // the employee's tax record of the year; 0: none yet, it is created
    std::vector<SheetRow> sheet;         // WKCOMPUTE, in order
    std::vector<WorkSlot> exempted;      // TMPCOMPUTE
    std::vector<WorkSlot> slots80C;      // WK80C
    std::vector<WorkSlot> slots80D;      // WK80D
    bool with12BA = false;               // WK12BA rows are written (an employee with sheet lines)
    std::vector<WorkSlot> slots12BA;
    std::vector<WorkSlot> deposits;      // WKTDSDEP, with the quarters on its first row
    std::array<double, 5> depQ{}, salQ{};
    std::vector<std::pair<qint64, std::array<double, 4>>> rents;   // RENT id: RENT_10, BASIC_50, HRA, EXEMPT
    Form16Figures form16;
};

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
    // statements for the whole batch: the work rows and the new tax records with the bulk
    // writer, the rent workings and the existing tax records with multi-row updates. Throws
    // DbError; the caller's transaction must then roll back, and nothing of the batch stays.
    void writeBatch(const std::vector<EmployeeRows>& batch);

private:
    db::Database m_db;
    QString m_run;
    QString m_ws;
    int m_fy = 0;
    std::unique_ptr<db::FastStatement> m_rentUpdate, m_form16Update;   // SQLite's per-row updates
};

} // namespace zorv::tax
