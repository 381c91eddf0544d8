/*
 * Writes the salary month's earned leave into LEAVETRAN as EARN rows, in a way that can be
 * repeated for the same month without piling up credits. It gathers the leave taken and two sets
 * of employees, then walks the employee and head pairs of EMPLEAVE, updating or inserting one row
 * for each pair that earns. The ids written are collected in a set, and a closing pass deletes the
 * month's monthly and quarterly credits outside that set. The closing pass therefore has to come
 * after the whole crediting loop.
 */
#include "payroll/leave/leavecredit.h"
#include "payroll/leave/leaveledger.h"

#include <QSet>
#include <QSqlRecord>
#include <map>
#include <set>

namespace zorv::leave {

CreditResult Calculate_Monthly_Leaves(const payroll::PayrollContext& ctx)
{
    const db::Database& db = ctx.db;
    const QDate first = ctx.monthStart;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    const payroll::CycleRow cycle = monthCycle(ctx);
    // The cycle's end is its last day, so 1 is added: 1 to 30 April is 29 days apart but 30 days
    // long. The quarter below is measured to the day after its end and needs no such addition: 1
    // April to 1 July gives 91.
    const int monthDays = int(cycle.start.daysTo(cycle.end)) + 1;
    const bool quarterMonth = first.month() == 1 || first.month() == 4 || first.month() == 7 || first.month() == 10;
    const int quarterDays = int(cycle.start.daysTo(cycle.start.addMonths(3)));

    // Leave taken per employee in the month; an employee without TAKEN rows has no entry.
    std::map<qint64, double> taken;
    {
        auto q = db.exec(QStringLiteral("SELECT LEAVETRAN.EMP_ID, SUM(LEAVETRAN.QTY) FROM LEAVETRAN, LEAVEMST "
                                        "WHERE LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID AND LEAVETRAN.DOC_TYPE = ? "
                                        "AND LEAVEMST.LEAVE_HEAD NOT IN ('S', 'F') AND LEAVETRAN.DOC_DATE >= ? "
                                        "AND LEAVETRAN.DOC_DATE <= ? GROUP BY LEAVETRAN.EMP_ID"),
                         {kTaken, db::dateParam(first), db::dateParam(last)});
        while (q.next())
            taken[q.value(0).toLongLong()] = q.value(1).toDouble();
    }

    // The employees who may earn: in the user's locations and not gone before the cycle began,
    // whether or not the month has a salary row of theirs.
    db::Params ep{db::dateParam(cycle.start)};
    // The clause is appended to the end of the SQL and is handed the parameter list, so the date
    // has to be in the list first to match the order of the placeholders.
    const QString loc = locationClause(ctx, ep);
    std::set<qint64> eligible;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE (EMP.DOR IS NULL OR EMP.DOR >= ?)") + loc, ep))
        eligible.insert(r.value(0).toLongLong());
    // Every employee of the user's locations: whose stale credits this run may remove.
    db::Params ap;
    // This set has no leaving-date condition, so it also holds those who left before the cycle.
    // They earn nothing, yet a credit left from an earlier run can still be taken away from them.
    const QString aloc = locationClause(ctx, ap);
    std::set<qint64> reachable;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0") + aloc, ap))
        reachable.insert(r.value(0).toLongLong());

    CreditResult result;
    std::set<qint64> kept;
    const auto pairs = db.rows(
        QStringLiteral("SELECT EMPLEAVE.EMP_ID, EMPLEAVE.LEAVE_HEAD_ID, LEAVEMST.NO_LEAVE, LEAVEMST.WORK_DAY, LEAVEMST.DUE_TYPE "
                       "FROM EMPLEAVE, LEAVEMST WHERE EMPLEAVE.LEAVE_HEAD_ID = LEAVEMST.ID "
                       "AND (UPPER(LEAVEMST.DUE_TYPE) = 'MONTHLY' OR UPPER(LEAVEMST.DUE_TYPE) = 'QUARTERLY') "
                       "AND EMPLEAVE.START_DATE IS NOT NULL AND EMPLEAVE.START_DATE <= ? ORDER BY EMPLEAVE.EMP_ID, EMPLEAVE.ID"),
        {db::dateParam(last)});
    for (const QSqlRecord& r : pairs) {
        const qint64 emp = r.value(0).toLongLong();
        const qint64 head = r.value(1).toLongLong();
        const double noLeave = r.value(2).toDouble();
        // A null WORK_DAY reads as 0, which means no minimum of days worked.
        const double workDay = r.value(3).toDouble();
        const bool quarterly = r.value(4).toString().toUpper() == QLatin1String("QUARTERLY");
        // A quarterly head outside January, April, July and October is skipped here, so an EARN
        // row it has in such a month is not kept and falls to the stale pass.
        if (!eligible.count(emp) || (quarterly && !quarterMonth))
            continue;
        const auto t = taken.find(emp);
        // Someone with no leave taken earns without the test, even if WORK_DAY exceeds the length
        // of the period. Otherwise the days left must be strictly above it: in a 30-day cycle with
        // WORK_DAY 25, 4 days taken leave 26 and earn, while 5 leave 25 and do not.
        if (t != taken.end() && workDay > 0) {
            const double worked = (quarterly ? quarterDays : monthDays) - t->second;
            if (!(worked > workDay))
                continue;
        }
        // A credit already in the month is reused, so a repeated run refreshes its date and
        // quantities instead of adding a second row. Further EARN rows of the same pair stay out
        // of the kept set and are deleted below.
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM LEAVETRAN WHERE DOC_TYPE = ? AND EMP_ID = ? AND LEAVE_HEAD_ID = ? "
                                                     "AND DOC_DATE >= ? AND DOC_DATE <= ? ORDER BY ID"),
                                      {kEarn, emp, head, db::dateParam(first), db::dateParam(last)});
        const LedgerQuantities q = ledgerQuantities(kEarn, noLeave);
        qint64 rowId = 0;
        if (id.isValid()) {
            rowId = id.toLongLong();
            db.execute(QStringLiteral("UPDATE LEAVETRAN SET DOC_DATE = ?, QTY = ?, AQTY = ? WHERE ID = ?"),
                       {db::dateParam(first), q.qty, q.aqty, rowId});
        } else {
            rowId = db.insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"),
                              {emp, kEarn, db::dateParam(first), head, q.qty, q.aqty});
        }
        kept.insert(rowId);
        ++result.credited;
    }

    // Stale credits: EARN rows of the month under monthly or quarterly heads that this run did not
    // write, for employees the user may work on.
    const auto stale = db.rows(QStringLiteral("SELECT LEAVETRAN.ID, LEAVETRAN.EMP_ID FROM LEAVETRAN, LEAVEMST "
                                              "WHERE LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID AND LEAVETRAN.DOC_TYPE = ? "
                                              "AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ? "
                                              "AND (UPPER(LEAVEMST.DUE_TYPE) = 'MONTHLY' OR UPPER(LEAVEMST.DUE_TYPE) = 'QUARTERLY')"),
                               {kEarn, db::dateParam(first), db::dateParam(last)});
    for (const QSqlRecord& r : stale) {
        const qint64 id = r.value(0).toLongLong();
        // Rows of employees outside the user's locations are left alone, since this run did not
        // consider crediting them.
        if (kept.count(id) || !reachable.count(r.value(1).toLongLong()))
            continue;
        db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {id});
        ++result.removed;
    }
    return result;
}

} // namespace zorv::leave
