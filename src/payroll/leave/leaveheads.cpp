/*
 * Reads and writes the LEAVEMST rows and guards their removal. Reads select the same column list
 * and turn each row into a record by position. A write normalises the record, updates or inserts
 * the row, and sets the carry-forward link in a second statement, because a head may link to
 * itself and has no id until it is stored. Deletion first asks whether an employee's entitlement
 * still refers to the head.
 */
#include "payroll/leave/leaveheads.h"
#include "payroll/leave/leaveledger.h"

#include <QSqlRecord>

namespace zorv::leave {

namespace {

// The order is a contract with fromRecord, which reads by index: a column added or moved here must
// be added or moved there too.
const QString kColumns = QStringLiteral(
    "ID, LEAVE_HEAD, LEAVE_TYPE, DUE_TYPE, NO_LEAVE, WORK_DAY, CFYN, CF_HEAD_ID, CF_LIMIT, LEAVE_CODE, "
    "WEEKLY_OFF, HOLIDAY, UPLOAD_ESS, PRIORITY, APPLY_AFTER");

LeaveHeadRecord fromRecord(const QSqlRecord& r)
{
    // A flag is true only for a stored 1; NULL converts to 0 and so reads as false.
    LeaveHeadRecord h;
    h.id = r.value(0).toLongLong();
    h.name = r.value(1).toString();
    h.leaveType = r.value(2).toString();
    h.dueType = r.value(3).toString();
    h.noLeave = r.value(4).toDouble();
    h.workDay = r.value(5).toDouble();
    h.carryForward = r.value(6).toInt() == 1;
    h.cfHeadId = r.value(7).toLongLong();
    h.cfLimit = r.value(8).toDouble();
    h.code = r.value(9).toString();
    h.weeklyOff = r.value(10).toInt() == 1;
    h.holiday = r.value(11).toInt() == 1;
    h.uploadEss = r.value(12).toInt() == 1;
    h.priority = r.value(13).toInt();
    h.applyAfter = r.value(14).toDouble();
    return h;
}

} // namespace

const QStringList& leaveTypes()
{
    static const QStringList t{QStringLiteral("Full Paid"), QStringLiteral("Half Paid"), QStringLiteral("Quarter Paid"),
                               QStringLiteral("Not Paid"), QStringLiteral("NA")};
    return t;
}

const QStringList& dueTypes()
{
    // The blank first entry stands for a head without a due type.
    static const QStringList t{QString(), QStringLiteral("Monthly"), QStringLiteral("Quarterly"), QStringLiteral("Yearly")};
    return t;
}

std::optional<LeaveHeadRecord> readLeaveHead(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM LEAVEMST WHERE ID = ?"), {id});
    if (!r)
        return std::nullopt;
    return fromRecord(*r);
}

qint64 writeLeaveHead(const db::Database& db, LeaveHeadRecord h, const QString& cfHeadName)
{
    h.name = h.name.trimmed();
    h.code = h.code.trimmed().toUpper();
    // A head cannot be both kinds of off day; when both are ticked, the weekly off wins.
    if (h.weeklyOff && h.holiday)
        h.holiday = false;
    // These thirteen values follow the column order of both statements below. CF_HEAD_ID is left
    // out because it is set last.
    const db::Params values{textParam(h.name), textParam(h.leaveType), textParam(h.dueType), h.noLeave, h.workDay,
                            h.carryForward ? 1 : 0, h.cfLimit, textParam(h.code), h.weeklyOff ? 1 : 0, h.holiday ? 1 : 0, h.uploadEss ? 1 : 0, h.priority, h.applyAfter};
    qint64 id = h.id;
    // An id whose row has gone falls through to the insert, so the id returned can differ from the
    // one passed in.
    if (id > 0 && db.scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE ID = ?"), {id}).isValid()) {
        db::Params p = values;
        p << id;
        db.execute(QStringLiteral("UPDATE LEAVEMST SET LEAVE_HEAD = ?, LEAVE_TYPE = ?, DUE_TYPE = ?, NO_LEAVE = ?, WORK_DAY = ?, "
                                  "CFYN = ?, CF_LIMIT = ?, LEAVE_CODE = ?, WEEKLY_OFF = ?, HOLIDAY = ?, UPLOAD_ESS = ?, "
                                  "PRIORITY = ?, APPLY_AFTER = ? WHERE ID = ?"),
                   p);
    } else {
        id = db.insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE, DUE_TYPE, NO_LEAVE, WORK_DAY, CFYN, "
                                      "CF_LIMIT, LEAVE_CODE, WEEKLY_OFF, HOLIDAY, UPLOAD_ESS, PRIORITY, APPLY_AFTER) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
    }
    qint64 cf = h.cfHeadId;
    // A given name overrides the record's cfHeadId, and one that matches no head clears the link
    // to 0. A blank name keeps cfHeadId as it came.
    if (!cfHeadName.trimmed().isEmpty()) {
        const QVariant v = db.scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = ? ORDER BY ID"),
                                     {cfHeadName.trimmed()});
        cf = v.isValid() ? v.toLongLong() : 0;
    }
    db.execute(QStringLiteral("UPDATE LEAVEMST SET CF_HEAD_ID = ? WHERE ID = ?"), {cf, id});
    return id;
}

bool leaveHeadNameTaken(const db::Database& db, const QString& name, qint64 exceptId)
{
    // Leaving out exceptId lets a head be saved again under its own name.
    return db.scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = ? AND ID <> ?"), {name.trimmed(), exceptId})
        .isValid();
}

QString leaveHeadUsedIn(const db::Database& db, qint64 id)
{
    if (db.scalar(QStringLiteral("SELECT ID FROM EMPLEAVE WHERE LEAVE_HEAD_ID = ?"), {id}).isValid())
        return QStringLiteral("EMPLEAVE");
    return {};
}

bool deleteLeaveHead(const db::Database& db, qint64 id)
{
    // The check sits inside the delete, so callers need not ask first.
    if (!leaveHeadUsedIn(db, id).isEmpty())
        return false;
    db.execute(QStringLiteral("DELETE FROM LEAVEMST WHERE ID = ?"), {id});
    return true;
}

std::vector<LeaveHeadRecord> allLeaveHeads(const db::Database& db)
{
    std::vector<LeaveHeadRecord> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM LEAVEMST ORDER BY LEAVE_HEAD, ID")))
        out.push_back(fromRecord(r));
    return out;
}

} // namespace zorv::leave
