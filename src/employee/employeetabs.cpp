/*
 * Reads and writes the rows that hang on one employee: pay heads, reimbursements, leave openings,
 * nominees and remarks. Except for leaveDueType(), the public functions first ask
 * payroll::employeeOfUserLocations() and, when it says no, touch nothing and answer with their
 * empty or refusing value. A save looks up the row with the lowest ID for its employee and key,
 * then updates that row or inserts a new one. Leave openings are kept twice, in EMPLEAVE and as
 * postings in LEAVETRAN, and both are written through the same path. No transaction is begun here,
 * so a caller whose steps must stand or fall together holds one around them.
 */
#include "employee/employeetabs.h"
#include "employee/masterlookup.h"
#include "foundation/context/sqllists.h"

#include <QSqlRecord>

namespace zorv::employee {

namespace {

// Takes the first column of each row as text, in the order of the query; a NULL would come out as
// an empty string, which is why the callers' SQL leaves blank names out.
QStringList names(const db::Database& db, const QString& sql, const db::Params& params)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(sql, params))
        out << r.value(0).toString();
    return out;
}

// The query must select the head's name first and the amount second, as the columns are read by
// position. A NULL amount reads as 0.
std::vector<HeadAmount> headAmounts(const db::Database& db, const QString& sql, const db::Params& params)
{
    std::vector<HeadAmount> out;
    for (const QSqlRecord& r : db.rows(sql, params))
        out.push_back({r.value(0).toString(), r.value(1).toDouble()});
    return out;
}

// Goes by whether a row came back, not by its value, so a row whose selected column is NULL still
// counts.
bool exists(const db::Database& db, const QString& sql, const db::Params& params)
{
    return db.row(sql, params).has_value();
}

} // namespace

// The lines of one page, by head name. The inner join drops a line whose head is no longer in
// EDPS.
std::vector<HeadAmount> structureLines(const payroll::PayrollContext& ctx, qint64 empId, StructurePage page)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return {};
    const db::Database& db = ctx.db;
    // The two pages do not cover every type: a line of type 'OD' shows on neither, and neither
    // does one whose SALARY_TYPE is NULL, since SQL finds neither comparison true for it.
    const QString condition = page == StructurePage::Earnings
        ? QStringLiteral(" AND EDPS.SALARY_TYPE NOT IN ('D','OD')")
        : QStringLiteral(" AND EDPS.SALARY_TYPE = 'D'");
    return headAmounts(db,
                       QStringLiteral("SELECT EDPS.EDPS, EMPS.AMOUNT FROM EMPS, EDPS WHERE EMPS.EDPS_ID = EDPS.ID "
                                      "AND EMPS.EMP_ID = ?")
                           + condition + QStringLiteral(" ORDER BY EDPS.EDPS"),
                       {empId});
}

// The heads that can still be added on a page. Heads are left out by id but listed by distinct
// name, so a name that two heads share stays on offer while the employee holds just one of them.
QStringList offeredStructureHeads(const payroll::PayrollContext& ctx, qint64 empId, StructurePage page)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return {};
    const db::Database& db = ctx.db;
    // 'OA' is excluded here but not in structureLines(): a stored line of that type is shown among
    // the earnings, yet the head is not offered for a new one.
    const QString condition = page == StructurePage::Earnings
        ? QStringLiteral(" AND SALARY_TYPE NOT IN ('D','OD','OA')")
        : QStringLiteral(" AND SALARY_TYPE = 'D'");
    return names(db,
                 QStringLiteral("SELECT DISTINCT EDPS FROM EDPS WHERE EDPS <> ''") + condition
                     + QStringLiteral(" AND ID NOT IN (SELECT EDPS_ID FROM EMPS WHERE EMP_ID = ?) ORDER BY EDPS"),
                 {empId});
}

// `keyHeadId` is the head the line is stored under now, `headId` the one it shall have. With 5 and
// 7, the row of head 5 becomes the row of head 7; with 5 and 5 only the amount changes. Nothing
// here looks for a row already held under `headId`, so a caller that changes the head picks one
// the employee does not hold yet.
bool saveStructureLine(const payroll::PayrollContext& ctx, qint64 empId, qint64 keyHeadId, qint64 headId, double amount)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ? ORDER BY ID"),
                                  {empId, keyHeadId});
    // A new line goes in under `headId`; `keyHeadId` serves for the lookup alone.
    if (id.isNull())
        db.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {empId, headId, amount});
    else
        db.execute(QStringLiteral("UPDATE EMPS SET EMP_ID = ?, EDPS_ID = ?, AMOUNT = ? WHERE ID = ?"),
                   {empId, headId, amount, id});
    return true;
}

// Removes every row of the head for this employee, should there be more than one; false when there
// was none.
bool deleteStructureLine(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    return db.execute(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {empId, headId}) > 0;
}

// Frozen as soon as the employee has one row in ATT. An employee outside the user's locations also
// counts as frozen, so that a refusal never opens the page for editing. The save and delete
// functions do not ask this themselves; the caller does so beforehand.
bool structureFrozen(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return true;
    const db::Database& db = ctx.db;
    return exists(db, QStringLiteral("SELECT EMP_ID FROM ATT WHERE EMP_ID = ?"), {empId});
}

// As structureFrozen(), but it is a row in INCR that freezes the reimbursements.
bool reimbursementsFrozen(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return true;
    const db::Database& db = ctx.db;
    return exists(db, QStringLiteral("SELECT EMP_ID FROM INCR WHERE EMP_ID = ?"), {empId});
}

// Copies the location's default lines to an employee who has none, and returns how many were
// added. The location is the one passed in, not looked up from the employee. 0 can mean a refusal,
// lines already there, or a location without defaults.
int copyLocationSalary(const payroll::PayrollContext& ctx, qint64 empId, qint64 locationId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return 0;
    const db::Database& db = ctx.db;
    // A single existing line stops the whole copy, so defaults are never mixed with lines entered
    // by hand, and a second call adds nothing.
    if (exists(db, QStringLiteral("SELECT ID FROM EMPS WHERE EMP_ID = ?"), {empId}))
        return 0;
    int added = 0;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT EDPS_ID, AMOUNT FROM LOC_SAL WHERE LOC_ID = ? ORDER BY ID"), {locationId})) {
        db.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"),
                  {empId, r.value(0), r.value(1).toDouble()});
        ++added;
    }
    return added;
}

std::vector<HeadAmount> reimbursementLines(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return {};
    const db::Database& db = ctx.db;
    return headAmounts(db,
                       QStringLiteral("SELECT EDPS.EDPS, EMPREMB.AMOUNT FROM EDPS, EMPREMB WHERE EMPREMB.EDPS_ID = "
                                      "EDPS.ID AND EMPREMB.EMP_ID = ? ORDER BY EDPS.EDPS"),
                       {empId});
}

// Only heads marked REM = 1 are offered, less those the employee already has a line for.
QStringList offeredReimbursementHeads(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return {};
    const db::Database& db = ctx.db;
    return names(db,
                 QStringLiteral("SELECT DISTINCT EDPS FROM EDPS WHERE EDPS <> '' AND REM = 1 AND ID NOT IN "
                                "(SELECT EDPS_ID FROM EMPREMB WHERE EMP_ID = ?) ORDER BY EDPS"),
                 {empId});
}

// Nothing when there is no line, which a caller can tell apart from a stored amount of 0.
std::optional<double> reimbursementAmount(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return std::nullopt;
    const db::Database& db = ctx.db;
    const QVariant v = db.scalar(
        QStringLiteral("SELECT AMOUNT FROM EMPREMB WHERE EMP_ID = ? AND EDPS_ID = ? ORDER BY ID"), {empId, headId});
    // isValid() and not isNull(): a null variant that still has a type is a stored amount without
    // a value, and reads as 0 below.
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// Unlike saveStructureLine(), the head of a stored line cannot be changed here: it is the key, and
// an update writes the amount alone.
bool saveReimbursement(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId, double amount)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    const QVariant id = db.scalar(
        QStringLiteral("SELECT ID FROM EMPREMB WHERE EMP_ID = ? AND EDPS_ID = ? ORDER BY ID"), {empId, headId});
    if (id.isNull())
        db.insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"),
                  {empId, headId, amount});
    else
        db.execute(QStringLiteral("UPDATE EMPREMB SET AMOUNT = ? WHERE ID = ?"), {amount, id});
    return true;
}

bool deleteReimbursement(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    return db.execute(QStringLiteral("DELETE FROM EMPREMB WHERE EMP_ID = ? AND EDPS_ID = ?"), {empId, headId}) > 0;
}

std::vector<LeaveLine> leaveLines(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return {};
    const db::Database& db = ctx.db;
    std::vector<LeaveLine> out;
    // The columns fill LeaveLine by position, so the order of the SELECT and that of the struct's
    // members must change together.
    for (const QSqlRecord& r : db.rows(
             QStringLiteral("SELECT LEAVEMST.LEAVE_HEAD, LEAVEMST.DUE_TYPE, EMPLEAVE.OP_QTY, EMPLEAVE.ALLOTED, "
                            "EMPLEAVE.START_DATE FROM LEAVEMST, EMPLEAVE WHERE EMPLEAVE.LEAVE_HEAD_ID = LEAVEMST.ID "
                            "AND EMPLEAVE.EMP_ID = ? ORDER BY LEAVEMST.LEAVE_HEAD"),
             {empId}))
        out.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble(), r.value(3).toDouble(),
                       db::toDate(r.value(4))});
    return out;
}

QStringList offeredLeaveHeads(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return {};
    const db::Database& db = ctx.db;
    return names(db,
                 QStringLiteral("SELECT DISTINCT LEAVE_HEAD FROM LEAVEMST WHERE LEAVE_HEAD <> '' AND ID NOT IN "
                                "(SELECT LEAVE_HEAD_ID FROM EMPLEAVE WHERE EMP_ID = ?) ORDER BY LEAVE_HEAD"),
                 {empId});
}

// Needs no location check, since it reads the leave master and nothing of an employee. No value
// means an unknown head; an empty string means the head exists without a due type. Of several
// heads with the same name, the lowest ID decides.
std::optional<QString> leaveDueType(const db::Database& db, const QString& head)
{
    const auto r = db.row(QStringLiteral("SELECT DUE_TYPE FROM LEAVEMST WHERE LEAVE_HEAD = ? ORDER BY ID"), {head});
    if (!r)
        return std::nullopt;
    return r->value(0).toString();
}

// Fills in only the two quantities and the start date; the other members of the line keep their
// defaults, unlike in leaveLines().
std::optional<LeaveLine> leaveOpening(const payroll::PayrollContext& ctx, qint64 empId, qint64 leaveHeadId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return std::nullopt;
    const db::Database& db = ctx.db;
    const auto r = db.row(QStringLiteral("SELECT OP_QTY, ALLOTED, START_DATE FROM EMPLEAVE WHERE EMP_ID = ? AND "
                                         "LEAVE_HEAD_ID = ? ORDER BY ID"),
                          {empId, leaveHeadId});
    if (!r)
        return std::nullopt;
    LeaveLine l;
    l.opening = r->value(0).toDouble();
    l.allotted = r->value(1).toDouble();
    l.startDate = db::toDate(r->value(2));
    return l;
}

// Brings the employee's two LEAVETRAN postings for a leave head in line with the quantities given:
// "O/B" carries the opening, "DUE" the allotment. With opening 5 and allotted 0, the "O/B" row is
// added or set to 5 in both QTY and AQTY, and an existing "DUE" row is deleted.
bool postLeaveOpening(const payroll::PayrollContext& ctx, qint64 empId, qint64 leaveHeadId, const QDate& date, double opening,
                      double allotted)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    const std::pair<const char*, double> postings[] = {{"O/B", opening}, {"DUE", allotted}};
    for (const auto& [type, qty] : postings) {
        // The date is not part of the lookup, so a changed start date moves the existing posting
        // and does not add a second one.
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM LEAVETRAN WHERE DOC_TYPE = ? AND EMP_ID = ? AND "
                                                     "LEAVE_HEAD_ID = ? ORDER BY ID"),
                                      {QLatin1String(type), empId, leaveHeadId});
        // A quantity of 0 is held as no posting at all. `continue` and not a return, because the
        // other type still has to be handled.
        if (qty == 0) {
            if (!id.isNull())
                db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {id});
            continue;
        }
        if (id.isNull())
            db.insert(QStringLiteral("INSERT INTO LEAVETRAN (DOC_TYPE, EMP_ID, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {QLatin1String(type), empId, db::dateParam(date), leaveHeadId, qty, qty});
        else
            db.execute(QStringLiteral("UPDATE LEAVETRAN SET DOC_DATE = ?, QTY = ?, AQTY = ? WHERE ID = ?"),
                       {db::dateParam(date), qty, qty, id});
    }
    return true;
}

// Writes the EMPLEAVE line, then its postings, so that the two tables agree. Changing EMPLEAVE
// elsewhere without postLeaveOpening() would leave the old quantities in LEAVETRAN.
bool saveLeaveOpening(const payroll::PayrollContext& ctx, qint64 empId, qint64 leaveHeadId, double opening, double allotted,
                      const QDate& startDate)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    const QVariant id = db.scalar(
        QStringLiteral("SELECT ID FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? ORDER BY ID"),
        {empId, leaveHeadId});
    if (id.isNull())
        db.insert(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {empId, leaveHeadId, opening, allotted, db::dateParam(startDate)});
    else
        db.execute(QStringLiteral("UPDATE EMPLEAVE SET OP_QTY = ?, ALLOTED = ?, START_DATE = ? WHERE ID = ?"),
                   {opening, allotted, db::dateParam(startDate), id});
    // The result is not needed: postLeaveOpening() returns false only for a refused location, and
    // that was checked above.
    postLeaveOpening(ctx, empId, leaveHeadId, startDate, opening, allotted);
    return true;
}

// False when the employee has no line for the head; LEAVETRAN is then left alone too.
bool deleteLeaveOpening(const payroll::PayrollContext& ctx, qint64 empId, qint64 leaveHeadId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    const auto line = leaveOpening(ctx, empId, leaveHeadId);
    if (!line)
        return false;
    // Zero quantities make postLeaveOpening() delete both postings; the date plays no part in that
    // case.
    postLeaveOpening(ctx, empId, leaveHeadId, line->startDate, 0, 0);
    db.execute(QStringLiteral("DELETE FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {empId, leaveHeadId});
    return true;
}

// Gives the employee the leave openings and pay heads of a grade. The two halves are decided
// separately: with leave lines present but no heads, leaveExisted is true, no leave is added, and
// the heads are still copied. `fyStart` becomes the start date of the leave lines.
GradeRestore restoreGradeDefaults(const payroll::PayrollContext& ctx, qint64 empId, qint64 gradeId, const QDate& fyStart)
{
    if (!payroll::employeeOfUserLocations(ctx, empId)) {
        // The flag lets the caller tell a refusal from a grade that simply has no defaults.
        GradeRestore refused;
        refused.locationRefused = true;
        return refused;
    }
    const db::Database& db = ctx.db;
    GradeRestore out;
    out.leaveExisted = exists(db, QStringLiteral("SELECT ID FROM EMPLEAVE WHERE EMP_ID = ?"), {empId});
    if (!out.leaveExisted) {
        for (const QSqlRecord& r : db.rows(
                 QStringLiteral("SELECT LEAVE_HEAD_ID, QTY FROM GRADEL WHERE GRADE_ID = ? ORDER BY ID"), {gradeId})) {
            // Goes through saveLeaveOpening() and not a plain insert, so that the opening is
            // posted to LEAVETRAN as well. The grade's quantity is the opening; the allotment
            // starts at 0.
            saveLeaveOpening(ctx, empId, r.value(0).toLongLong(), r.value(1).toDouble(), 0, fyStart);
            ++out.leavesAdded;
        }
    }
    out.headsExisted = exists(db, QStringLiteral("SELECT ID FROM EMPS WHERE EMP_ID = ?"), {empId});
    if (!out.headsExisted) {
        for (const QSqlRecord& r : db.rows(
                 QStringLiteral("SELECT EDPS_ID, AMOUNT FROM GRADES WHERE GRADE_ID = ? ORDER BY ID"), {gradeId})) {
            db.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"),
                      {empId, r.value(0), r.value(1).toDouble()});
            ++out.headsAdded;
        }
    }
    return out;
}

namespace {

// Reads the columns by name, so their order is free, but a name missing from kNomineeColumns would
// quietly give an empty or zero member.
Nominee nomineeOf(const QSqlRecord& r)
{
    Nominee n;
    n.srno = r.value(QStringLiteral("SRNO")).toInt();
    n.name = r.value(QStringLiteral("NAME")).toString();
    n.relation = r.value(QStringLiteral("RELATION")).toString();
    n.dob = db::toDate(r.value(QStringLiteral("DOB")));
    n.occupation = r.value(QStringLiteral("OCCUPATION")).toString();
    n.remark = r.value(QStringLiteral("REMARK")).toString();
    return n;
}

// Shared by nominees() and nominee(); a column that nomineeOf() reads has to be listed here.
const char* const kNomineeColumns = "SRNO, NAME, RELATION, DOB, OCCUPATION, REMARK";

} // namespace

std::vector<Nominee> nominees(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return {};
    const db::Database& db = ctx.db;
    std::vector<Nominee> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT %1 FROM NOMINEE WHERE EMP_ID = ? ORDER BY SRNO, ID")
                                           .arg(QLatin1String(kNomineeColumns)),
                                       {empId}))
        out.push_back(nomineeOf(r));
    return out;
}

// One more than the highest serial: 1, 2 and 4 give 5, so gaps are not filled, and the first
// nominee gets 1. 0 means the location was refused. The number is not reserved; saveNominee() with
// a serial already in use updates that nominee.
int nextNomineeSerial(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return 0;
    const db::Database& db = ctx.db;
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(SRNO) FROM NOMINEE WHERE EMP_ID = ?"), {empId});
    return v.isNull() ? 1 : v.toInt() + 1;
}

std::optional<Nominee> nominee(const payroll::PayrollContext& ctx, qint64 empId, int srno)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return std::nullopt;
    const db::Database& db = ctx.db;
    const auto r = db.row(QStringLiteral("SELECT %1 FROM NOMINEE WHERE EMP_ID = ? AND SRNO = ? ORDER BY ID")
                              .arg(QLatin1String(kNomineeColumns)),
                          {empId, srno});
    if (!r)
        return std::nullopt;
    return nomineeOf(*r);
}

bool saveNominee(const payroll::PayrollContext& ctx, qint64 empId, const Nominee& n)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM NOMINEE WHERE EMP_ID = ? AND SRNO = ? ORDER BY ID"),
                                  {empId, n.srno});
    // Both statements below begin with these five columns in this order, and each appends its own
    // keys. A new column goes into the list and both statements at the same place.
    const db::Params values{textParam(n.name), textParam(n.relation), db::dateParam(n.dob), textParam(n.occupation),
                            textParam(n.remark)};
    if (id.isNull())
        db.insert(QStringLiteral("INSERT INTO NOMINEE (NAME, RELATION, DOB, OCCUPATION, REMARK, EMP_ID, SRNO) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  values + db::Params{empId, n.srno});
    else
        db.execute(QStringLiteral("UPDATE NOMINEE SET NAME = ?, RELATION = ?, DOB = ?, OCCUPATION = ?, REMARK = ? "
                                  "WHERE ID = ?"),
                   values + db::Params{id});
    return true;
}

// Deletes one row, the lowest ID with that serial, where the other deletes here remove all rows of
// their key.
bool deleteNominee(const payroll::PayrollContext& ctx, qint64 empId, int srno)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM NOMINEE WHERE EMP_ID = ? AND SRNO = ? ORDER BY ID"),
                                  {empId, srno});
    if (id.isNull())
        return false;
    db.execute(QStringLiteral("DELETE FROM NOMINEE WHERE ID = ?"), {id});
    return true;
}

std::vector<HeadRemark> headRemarks(const payroll::PayrollContext& ctx, qint64 empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return {};
    const db::Database& db = ctx.db;
    std::vector<HeadRemark> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EDPS.EDPS, EMPEDPSREMARK.REMARK FROM EMPEDPSREMARK INNER "
                                                      "JOIN EDPS ON EMPEDPSREMARK.EDPS_ID = EDPS.ID WHERE "
                                                      "EMPEDPSREMARK.EMP_ID = ? ORDER BY EDPS.EDPS"),
                                       {empId}))
        out.push_back({r.value(0).toString(), r.value(1).toString()});
    return out;
}

// No value means there is no remark row; a row with an empty remark gives an empty string.
std::optional<QString> headRemark(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return std::nullopt;
    const db::Database& db = ctx.db;
    const auto r = db.row(
        QStringLiteral("SELECT REMARK FROM EMPEDPSREMARK WHERE EDPS_ID = ? AND EMP_ID = ? ORDER BY ID"), {headId, empId});
    if (!r)
        return std::nullopt;
    return r->value(0).toString();
}

// A blank remark is still written as a row; only deleteHeadRemark() takes the row away.
bool saveHeadRemark(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId, const QString& remark)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    const QVariant id = db.scalar(
        QStringLiteral("SELECT ID FROM EMPEDPSREMARK WHERE EDPS_ID = ? AND EMP_ID = ? ORDER BY ID"), {headId, empId});
    if (id.isNull())
        db.insert(QStringLiteral("INSERT INTO EMPEDPSREMARK (EMP_ID, EDPS_ID, REMARK) VALUES (?, ?, ?)"),
                  {empId, headId, textParam(remark)});
    else
        db.execute(QStringLiteral("UPDATE EMPEDPSREMARK SET REMARK = ? WHERE ID = ?"), {textParam(remark), id});
    return true;
}

// The head comes before the employee in this table's WHERE clauses, the reverse of the other
// tables, and the parameters follow that order. Both are qint64, so the compiler would not notice
// a swap.
bool deleteHeadRemark(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return false;
    const db::Database& db = ctx.db;
    return db.execute(QStringLiteral("DELETE FROM EMPEDPSREMARK WHERE EDPS_ID = ? AND EMP_ID = ?"), {headId, empId}) > 0;
}

} // namespace zorv::employee
