/*
 * Keeps the leave ledger, LEAVETRAN, and answers questions from it. Each row holds QTY, the size
 * of the movement, and AQTY, its signed effect, so a balance is the plain sum of AQTY up to a
 * date. Rows are written either as single documents or as a month's taken days, where each head is
 * brought down to one row dated the first of the month. Loss of pay is worked out from those taken
 * rows and copied to attendance, so it has to be refreshed after they change. The remaining
 * functions give callers the month lock, the location limits and the cycle dates.
 */
#include "payroll/leave/leaveledger.h"
#include "payroll/processing/monthrules.h"

#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace zorv::leave {

// Gives the QTY and AQTY pair for one movement. An opening of 5 gives 5 and 5, and 2 days taken
// give 2 and -2. An adjustment is entered as a deduction: 3 gives 3 and -3, while -3 gives 3 and
// 3, adding to the balance. An unknown type throws, so no row with a meaningless sign is stored.
LedgerQuantities ledgerQuantities(const QString& docType, double movement)
{
    const QString t = docType.toUpper();
    if (t == kOpening || t == kDue || t == kEarn)
        return {movement, movement};
    if (t == kTaken || t == kEncash)
        return {movement, -movement};
    if (t == kAdjust)
        return {std::fabs(movement), -movement};
    throw std::invalid_argument("unknown leave document type: " + docType.toStdString());
}

// The part of a day's pay that is lost, not the part that is paid. Types not named here, such as
// full paid and NA, cost nothing.
double Leave_Pay_Factor(const QString& leaveType)
{
    const QString t = leaveType.toUpper();
    if (t == QLatin1String("NOT PAID"))
        return 1;
    if (t == QLatin1String("HALF PAID"))
        return 0.5;
    if (t == QLatin1String("QUARTER PAID"))
        return 0.25;
    return 0;
}

bool isBalanceLeave(const QString& leaveType)
{
    const QString t = leaveType.trimmed().toUpper();
    return t != QLatin1String("NOT PAID") && t != QLatin1String("NA");
}

// Finds the leave a head encashes by its name: "Casual  Leave encashment" has its spaces
// collapsed, loses the last word and is looked up as "Casual Leave". The result is 0 when the
// suffix is absent, nothing stands before it or no head has that name.
qint64 encashedLeaveHeadId(const db::Database& db, const QString& encashHeadName)
{
    QString name = encashHeadName.simplified();
    const QString word = QStringLiteral(" Encashment");
    if (!name.endsWith(word, Qt::CaseInsensitive))
        return 0;
    name.chop(word.size());
    name = name.trimmed();
    if (name.isEmpty())
        return 0;
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE UPPER(LEAVE_HEAD) = UPPER(?) ORDER BY ID"), {name});
    return id.isValid() ? id.toLongLong() : 0;
}

qint64 LWP_Leave_Head_Id(const payroll::PayrollContext& ctx)
{
    const QVariant id = ctx.db.scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE UPPER(LEAVE_HEAD) = UPPER(?) ORDER BY ID"),
                                      {ctx.headLWP});
    return id.isValid() ? id.toLongLong() : 0;
}

// Without sameDate the match ignores the date, so the employee's first row of that type and head
// is overwritten and moved to the new date. With it, a row on another date is left alone and a new
// one is added. Returns the row's id, or 0 when a zero quantity removed the row or found none to
// remove.
qint64 Save_Leave_Transaction(const db::Database& db, qint64 empId, const QString& docType, qint64 headId,
                            const QDate& date, double quantity, bool sameDate, bool deleteWhenZero)
{
    // Worked out ahead of any statement, so an unknown type throws before the ledger is touched.
    const LedgerQuantities q = ledgerQuantities(docType, quantity);
    QString sql = QStringLiteral("SELECT ID FROM LEAVETRAN WHERE DOC_TYPE = ? AND EMP_ID = ? AND LEAVE_HEAD_ID = ?");
    db::Params params{docType, empId, headId};
    if (sameDate) {
        sql += QStringLiteral(" AND DOC_DATE = ?");
        params << db::dateParam(date);
    }
    sql += QStringLiteral(" ORDER BY ID");
    const QVariant id = db.scalar(sql, params);
    if (q.qty == 0 && deleteWhenZero) {
        if (id.isValid())
            db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {id});
        return 0;
    }
    if (id.isValid()) {
        db.execute(QStringLiteral("UPDATE LEAVETRAN SET DOC_DATE = ?, QTY = ?, AQTY = ? WHERE ID = ?"),
                   {db::dateParam(date), q.qty, q.aqty, id});
        return id.toLongLong();
    }
    return db.insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                     {empId, docType, db::dateParam(date), headId, q.qty, q.aqty});
}

namespace {

QDate firstOf(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate lastOf(const QDate& d)
{
    return firstOf(d).addDays(d.daysInMonth() - 1);
}

// A TAKEN row rewritten without `by` keeps the mark of the screen that booked it.
void writeMonthTaken(const db::Database& db, qint64 empId, const QDate& month, qint64 headId, double days, std::optional<TakenBy> by,
                     bool keepZero)
{
    // Taken days are dated the first of the month, but the search covers the whole month to catch
    // rows booked on other days. Rows on the 3rd, 9th and 14th with days = 2 end as one row on the
    // 1st with QTY 2 and AQTY -2.
    const QDate first = firstOf(month);
    const auto ids = db.rows(QStringLiteral("SELECT ID FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = ? "
                                            "AND DOC_DATE >= ? AND DOC_DATE <= ? ORDER BY ID"),
                             {empId, headId, kTaken, db::dateParam(first), db::dateParam(lastOf(month))});
    // The row with the lowest ID survives and is reused below; the others are deleted even when
    // the new figure is zero.
    for (size_t k = 1; k < ids.size(); ++k)
        db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {ids[k].value(0)});
    const LedgerQuantities q = ledgerQuantities(kTaken, days);
    // With keepZero a zero is stored as a row of its own, which records that the month was
    // entered. Otherwise zero means no row.
    if (days == 0 && !keepZero) {
        if (!ids.empty())
            db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {ids[0].value(0)});
        return;
    }
    if (!ids.empty() && !by)
        db.execute(QStringLiteral("UPDATE LEAVETRAN SET DOC_DATE = ?, QTY = ?, AQTY = ? WHERE ID = ?"),
                   {db::dateParam(first), q.qty, q.aqty, ids[0].value(0)});
    else if (!ids.empty())
        db.execute(QStringLiteral("UPDATE LEAVETRAN SET DOC_DATE = ?, QTY = ?, AQTY = ?, ATTENDYN = ? WHERE ID = ?"),
                   {db::dateParam(first), q.qty, q.aqty, int(*by), ids[0].value(0)});
    else
        db.insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY, ATTENDYN) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {empId, kTaken, db::dateParam(first), headId, q.qty, q.aqty, int(by.value_or(TakenBy::MonthlyGrid))});
}

} // namespace

void bookMonthTaken(const db::Database& db, qint64 empId, const QDate& month, qint64 headId, double days, TakenBy by, bool keepZero)
{
    writeMonthTaken(db, empId, month, headId, days, by, keepZero);
}

void bookMonthLeave(const db::Database& db, qint64 empId, const QDate& month, const std::map<qint64, double>& days, TakenBy by,
                    qint64 keepZeroHead)
{
    // Heads that already have taken rows this month but are missing from the caller's map join
    // with 0. emplace does not replace a figure the caller gave.
    std::map<qint64, double> all = days;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT LEAVE_HEAD_ID FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = ? "
                                                      "AND DOC_DATE >= ? AND DOC_DATE <= ?"),
                                       {empId, kTaken, db::dateParam(firstOf(month)), db::dateParam(lastOf(month))}))
        all.emplace(r.value(0).toLongLong(), 0.0);
    for (const auto& [head, qty] : all) {
        // In this mode a head the caller left out is kept as a zero row and retains its booking
        // mark. In the other modes it is removed, unless it is the one head named by keepZeroHead.
        if (keepZeroHead == kKeepEveryHead && !days.contains(head))
            writeMonthTaken(db, empId, month, head, 0, std::nullopt, true);
        else
            writeMonthTaken(db, empId, month, head, qty, by, head == keepZeroHead);
    }
}

// Example: 2 days of a not paid head and 3 of a half paid one give 2 * 1 + 3 * 0.5 = 3.5.
double monthLossOfPay(const db::Database& db, qint64 empId, const QDate& month)
{
    double lop = 0;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LEAVEMST.LEAVE_TYPE, SUM(LEAVETRAN.QTY) FROM LEAVETRAN, LEAVEMST "
                                                      "WHERE LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID AND LEAVETRAN.EMP_ID = ? "
                                                      "AND LEAVETRAN.DOC_TYPE = ? AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ? "
                                                      "GROUP BY LEAVEMST.ID, LEAVEMST.LEAVE_TYPE"),
                                       {empId, kTaken, db::dateParam(firstOf(month)), db::dateParam(lastOf(month))}))
        lop += r.value(1).toDouble() * Leave_Pay_Factor(r.value(0).toString());
    return lop;
}

// Recomputes the figure from the ledger instead of taking it from the caller. False means the
// employee has no attendance row in that month to update; none is created.
bool setMonthLossOfPay(const db::Database& db, qint64 empId, const QDate& month)
{
    return db.execute(QStringLiteral("UPDATE ATT SET LOP = ? WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                      {monthLossOfPay(db, empId, month), empId, db::dateParam(firstOf(month)), db::dateParam(lastOf(month))})
        > 0;
}

double leaveBalance(const db::Database& db, qint64 empId, qint64 headId, const QDate& asOf)
{
    // The date itself is included, and COALESCE turns the NULL sum of an empty ledger into 0.
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(AQTY), 0) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? "
                                    "AND DOC_DATE <= ?"),
                     {empId, headId, db::dateParam(asOf)})
        .toDouble();
}

std::map<std::pair<qint64, qint64>, double> leaveBalances(const db::Database& db, const QDate& asOf)
{
    // A pair of employee and head without rows up to the date has no entry, so a caller must read
    // a missing key as 0.
    std::map<std::pair<qint64, qint64>, double> out;
    auto q = db.exec(QStringLiteral("SELECT EMP_ID, LEAVE_HEAD_ID, SUM(AQTY) FROM LEAVETRAN WHERE DOC_DATE <= ? "
                                    "GROUP BY EMP_ID, LEAVE_HEAD_ID"),
                     {db::dateParam(asOf)});
    while (q.next())
        out[{q.value(0).toLongLong(), q.value(1).toLongLong()}] = q.value(2).toDouble();
    return out;
}

bool monthLocked(const db::Database& db, const QDate& month)
{
    if (!month.isValid())
        return false;
    // MAX over no rows is NULL, which ends as false: a month without a lock row counts as open.
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(LOCKYN) FROM MONTH_LOCK WHERE MONTH_ID = ?"), {month.month()});
    return v.isValid() && v.toInt() == 1;
}

// The lock moves into the caller's object and has to be kept there until the writing is done. The
// returned text is blank when the caller may go on, otherwise it is the reason for the refusal.
QString lockLeaveMonth(const payroll::PayrollContext& ctx, const QDate& date, payroll::MonthWrite& lock)
{
    // The year-end rows are written whatever months of the year are processed already: only a
    // month being processed or locked keeps them off. A row dated after the open year (the next
    // year's allotment) is in no month of it: nothing holds it back.
    if (ctx.fyEnd.isValid() && date > ctx.fyEnd) {
        // Whatever the caller's object held before is dropped, so no old lock or refusal is left
        // in it.
        lock = {};
        return {};
    }
    payroll::MonthGuard guard = payroll::guardMonthLock(ctx, QDate(date.year(), date.month(), 1));
    lock.lock = std::move(guard.lock);
    lock.refusal = guard.ok() ? QString() : guard.message();
    return lock.refusal;
}

// Limits a query to the user's locations. The statement must have EMP in its FROM list, and the
// clause must follow its other placeholders, since the values are appended to params. Locations 4
// and 7 add " AND EMP.LOCATION IN (?,?)". An empty list means no limit.
QString locationClause(const payroll::PayrollContext& ctx, db::Params& params)
{
    if (ctx.userLocations.isEmpty())
        return {};
    QStringList marks;
    for (int loc : ctx.userLocations) {
        marks << QStringLiteral("?");
        params << loc;
    }
    return QStringLiteral(" AND EMP.LOCATION IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool employeeAllowed(const payroll::PayrollContext& ctx, qint64 empId)
{
    const auto row = ctx.db.row(QStringLiteral("SELECT LOCATION FROM EMP WHERE EMP_ID = ?"), {empId});
    // An employee id without a row is not allowed.
    return row && ctx.locationAllowed(row->value(0).toInt());
}

QString numberText(double value)
{
    // The early return also covers negative zero, which could otherwise show a minus sign.
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3, and no trailing
    // zeros are added.
    return QString::number(value, 'g', 15);
}

payroll::CycleRow monthCycle(const payroll::PayrollContext& ctx)
{
    payroll::CycleRow c = ctx.monthCycle();
    // If either end is missing both are replaced, so a half-filled cycle is not mixed with
    // calendar dates.
    if (!c.start.isValid() || !c.end.isValid())
        c = {ctx.monthStart, ctx.monthStart.addDays(ctx.monthStart.daysInMonth() - 1)};
    return c;
}

// Counts both end days. In a cycle of 1 to 30 June, joining on the 10th gives 21 days, and leaving
// on the 20th as well gives 11. An invalid joining or leaving date sets no limit, and service
// wholly outside the cycle gives 0.
int daysInService(const payroll::CycleRow& cycle, const QDate& doj, const QDate& dor)
{
    QDate from = cycle.start;
    QDate to = cycle.end;
    if (doj.isValid() && doj > from)
        from = doj;
    if (dor.isValid() && dor < to)
        to = dor;
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    return int(from.daysTo(to)) + 1;
}

} // namespace zorv::leave
