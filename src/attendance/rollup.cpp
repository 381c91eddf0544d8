#include "attendance/rollup.h"
#include "attendance/daycodes.h"
#include "attendance/punchsheet.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"

#include <QHash>
#include <map>

namespace zorv::attendance {

double overtimeAmount(double gross, int monthDays, double hours)
{
    if (monthDays <= 0)
        return 0;
    const double first = hours <= 3 ? hours : 3;
    const double second = hours <= 3 ? 0 : hours - 3;
    return first * gross / monthDays / 6 + second * gross / monthDays / 8;
}

double lateAmount(double gross, int monthDays, double hours)
{
    return monthDays <= 0 ? 0 : hours * gross / monthDays / 8;
}

namespace {

// Writes, rewrites or deletes the employee's line of a head in the month: the last line of the
// head, whatever its group, is taken over as a group-2 line; other lines of the head stay.
void writeLine(const db::Database& db, const QDate& month, qint64 emp, qint64 head, double total)
{
    const QDate last = month.addDays(month.daysInMonth() - 1);
    const auto ids = db.rows(QStringLiteral("SELECT ID FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? "
                                            "AND MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                             {emp, head, db::dateParam(month), db::dateParam(last)});
    const double amount = money::rupees(total);
    if (ids.empty()) {
        if (total != 0)
            db.insert(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, AMOUNT, PAMOUNT, GROUP_NO) VALUES (?, ?, ?, ?, ?, 2)"),
                      {db::dateParam(month), emp, head, amount, amount});
        return;
    }
    const QVariant id = ids.back().value(0);
    if (total == 0)
        db.execute(QStringLiteral("DELETE FROM ATTS WHERE ID = ?"), {id});
    else
        db.execute(QStringLiteral("UPDATE ATTS SET MONTH = ?, AMOUNT = ?, PAMOUNT = ?, GROUP_NO = 2 WHERE ID = ?"),
                   {db::dateParam(month), amount, amount, id});
}

} // namespace

RollUpResult rollUpMonth(const PayrollContext& ctx)
{
    RollUpResult result;
    const db::Database& db = ctx.db;
    const QDate first = ctx.monthStart;
    const QDate last = ctx.monthEnd;
    // Only a month being processed or locked keeps the roll-up off.
    const WriteCheck check = checkMonth(ctx, first, true);
    if (!check.ok) {
        result.status = RollUpResult::Status::MonthRefused;
        result.message = check.message;
        return result;
    }
    db::Transaction tx(db);
    result.daysAdded = Update_Record_Into_ATTOT(ctx);

    const qint64 lwp = leave::LWP_Leave_Head_Id(ctx);
    const qint64 otHead = headIdByName(db, ctx.settings.text(Setting::OverTimePayableHead));
    const qint64 lateHead = headIdByName(db, ctx.settings.text(Setting::LateDeductionHead));
    auto refuse = [&](RollUpResult::Status s, const QString& text) {
        tx.commit();   // the filled days stay, as they would after the checks
        result.status = s;
        result.message = text;
        return result;
    };
    if (lwp == 0)
        return refuse(RollUpResult::Status::NoLwpHead, QStringLiteral("Please Go in Leave Master Create New Leave with Name ") + ctx.headLWP);
    if (lateHead == 0)
        return refuse(RollUpResult::Status::NoLateHead, QStringLiteral("Can't Update becuase Late Deduction Id is 0..."));
    if (otHead == 0)
        return refuse(RollUpResult::Status::NoOvertimeHead, QStringLiteral("Please Select Ot Payable Head in Incotrls Menu..."));
    QHash<qint64, double> gross;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMPS.EMP_ID, SUM(EMPS.AMOUNT) FROM EMPS, EDPS WHERE EMPS.EDPS_ID = EDPS.ID "
                                                      "AND EDPS.E_D = 'E' GROUP BY EMPS.EMP_ID")))
        gross.insert(r.value(0).toLongLong(), r.value(1).toDouble());
    if (gross.isEmpty())
        return refuse(RollUpResult::Status::NoSalaryStructure, QStringLiteral("Record Not Found in Salary Master..."));

    const int days = last.day();
    db::Params p{db::dateParam(first), db::dateParam(last)};
    const QString loc = leave::locationClause(ctx, p);
    const auto rows = db.rows(QStringLiteral("SELECT ATTOT.ID, ATTOT.EMP_ID, ATTOT.APL, ATTOT.OT_HOUR, ATTOT.LATE_HOUR FROM ATTOT, EMP "
                                             "WHERE ATTOT.EMP_ID = EMP.EMP_ID AND ATTOT.MONTH >= ? AND ATTOT.MONTH <= ?")
                                  + loc + QStringLiteral(" ORDER BY ATTOT.EMP_ID, ATTOT.MONTH"),
                              p);
    // Days of other leave taken in the month, by employee.
    QHash<qint64, double> otherLeave;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, SUM(QTY) FROM LEAVETRAN WHERE DOC_TYPE = ? AND LEAVE_HEAD_ID <> ? "
                                                      "AND DOC_DATE >= ? AND DOC_DATE <= ? GROUP BY EMP_ID"),
                                       {leave::kTaken, lwp, db::dateParam(first), db::dateParam(last)}))
        otherLeave.insert(r.value(0).toLongLong(), r.value(1).toDouble());

    struct Totals {
        double absent = 0;
        double overtime = 0;
        double late = 0;
    };
    std::map<qint64, Totals> totals;
    QSqlQuery price = db.prepare(QStringLiteral("UPDATE ATTOT SET OT_AMT = ?, LATE_AMT = ? WHERE ID = ?"));
    for (const QSqlRecord& r : rows) {
        const qint64 emp = r.value(1).toLongLong();
        Totals& t = totals[emp];
        const QString letter = r.value(2).toString().trimmed();
        if (!daycode::isStatus(letter))
            result.invalidLetters << QStringLiteral("Invalid Attendance Type...") + letter;
        t.absent += daycode::absentDays(letter);
        const auto g = gross.constFind(emp);
        const double otHours = daycode::hoursMinutesToDecimal(r.value(3).toDouble());
        const double lateHours = daycode::hoursMinutesToDecimal(r.value(4).toDouble());
        const double ot = g == gross.constEnd() ? 0 : overtimeAmount(*g, days, otHours);
        const double late = g == gross.constEnd() ? 0 : lateAmount(*g, days, lateHours);
        db.run(price, {ot, late, r.value(0)});
        t.overtime += ot;
        t.late += late;
    }

    for (const auto& [emp, t] : totals) {
        const double lop = std::max(0.0, t.absent - otherLeave.value(emp));
        // The roll-up books the loss-of-pay head of the month by the rule every leave screen
        // follows: it takes over the head's row whoever booked it; other heads stay as booked.
        leave::bookMonthTaken(db, emp, first, lwp, lop, leave::TakenBy::DailyRegister);
        leave::setMonthLossOfPay(db, emp, first);
        writeLine(db, first, emp, otHead, t.overtime);
        writeLine(db, first, emp, lateHead, t.late);
        ++result.employees;
    }
    // Then the whole month is computed again: every employee-month of it within the user's
    // locations, whether or not the register reached him.
    QList<qint64> recompute;
    {
        db::Params m{db::dateParam(first), db::dateParam(last)};
        const QString mine = payroll::userEmployeeFilter(ctx, QStringLiteral("ATT.EMP_ID"), m);
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT ATT.EMP_ID FROM ATT WHERE ATT.EMP_ID > 0 AND ATT.MONTH >= ? "
                                                          "AND ATT.MONTH <= ?")
                                               + mine + QStringLiteral(" ORDER BY ATT.EMP_ID"),
                                           m))
            recompute << r.value(0).toLongLong();
    }
    result.problems = recomputeEmployees(ctx, recompute);
    tx.commit();
    result.message = QStringLiteral("Successfully Updated...");
    return result;
}

} // namespace zorv::attendance
