#pragma once
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The leave heads (LEAVEMST) as the leave head master keeps them.
namespace zorv::leave {

struct LeaveHeadRecord {
    qint64 id = 0;
    QString name;          // LEAVE_HEAD, stored trimmed
    QString leaveType;     // "Full Paid", "Half Paid", "Quarter Paid", "Not Paid", "NA"
    QString dueType;       // "Monthly", "Quarterly", "Yearly" or blank
    double noLeave = 0;
    double workDay = 0;
    bool carryForward = false;
    qint64 cfHeadId = 0;   // 0: none
    double cfLimit = 0;
    QString code;          // LEAVE_CODE, stored trimmed and upper-cased
    bool weeklyOff = false;
    bool holiday = false;
    bool uploadEss = false;
    int priority = 0;
    double applyAfter = 0;
};

const QStringList& leaveTypes();   // the pay types in the master's order
const QStringList& dueTypes();     // "", "Monthly", "Quarterly", "Yearly"

std::optional<LeaveHeadRecord> readLeaveHead(const db::Database& db, qint64 id);
// Writes the record (a new head when its id is 0 or no longer exists); returns its id. A
// carry-forward head of `cfHeadName` is looked up after the row is stored, so that a new head may
// name itself.
qint64 writeLeaveHead(const db::Database& db, LeaveHeadRecord record, const QString& cfHeadName = {});

// True when another head (other than `exceptId`) has that name, without regard to case.
bool leaveHeadNameTaken(const db::Database& db, const QString& name, qint64 exceptId);
// Where a head is in use: "EMPLEAVE" when an employee is entitled to it, blank otherwise (ledger
// rows do not hold a head).
QString leaveHeadUsedIn(const db::Database& db, qint64 id);
// Deletes a head that is nowhere in use; false (nothing deleted) when it is.
bool deleteLeaveHead(const db::Database& db, qint64 id);

// Every head, in name order.
std::vector<LeaveHeadRecord> allLeaveHeads(const db::Database& db);

} // namespace zorv::leave
