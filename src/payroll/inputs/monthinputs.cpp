#include "payroll/inputs/monthinputs.h"
#include "payroll/leave/leaveledger.h"
#include "loans/loanschedule.h"

namespace zorv::payroll::inputs {

QString codeKey(const QString& code)
{
    return code.trimmed().toUpper();
}

QHash<QString, EmployeeKey> employeesByCode(const db::Database& db)
{
    QHash<QString, EmployeeKey> out;
    QSqlQuery q = db.execQuery(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP ORDER BY EMP_ID"), {}, true);
    while (q.next()) {
        EmployeeKey e{q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString(), q.value(3).toInt()};
        const QString key = codeKey(e.code);
        if (!key.isEmpty() && !out.contains(key))
            out.insert(key, e);
    }
    return out;
}

QHash<qint64, qint64> monthRows(const PayrollContext& ctx)
{
    QHash<qint64, qint64> out;
    QSqlQuery q = ctx.db.execQuery(QStringLiteral("SELECT EMP_ID, ID FROM ATT WHERE MONTH >= ? AND MONTH <= ? "
                                                  "ORDER BY CASE WHEN START_DATE IS NULL THEN 0 ELSE 1 END, ID"),
                                   {ctx.monthStart, ctx.monthEnd}, true);
    while (q.next())
        if (!out.contains(q.value(0).toLongLong()))
            out.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    return out;
}

int cycleDayCount(const PayrollContext& ctx)
{
    const CycleRow c = leave::monthCycle(ctx);
    return int(c.start.daysTo(c.end)) + 1;
}

void setLossOfPay(const PayrollContext& ctx, qint64 lwpHead, qint64 empId, double days)
{
    const db::Database& db = ctx.db;
    db.execute(QStringLiteral("UPDATE ATT SET LOP = ? WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
               {days, empId, ctx.monthStart, ctx.monthEnd});
    if (lwpHead <= 0)
        return;
    // The days typed for the month are the month's loss-of-pay row, booked as the monthly leave
    // grid books it.
    leave::bookMonthTaken(db, empId, ctx.monthStart, lwpHead, days, leave::TakenBy::MonthlyGrid);
}

double saveHeadLine(const PayrollContext& ctx, qint64 empId, qint64 headId, double amount, QStringList* notes)
{
    const double previous = writeHeadLine(ctx, empId, headId, amount);
    const QStringList told = loans::Update_Loan_Paid_Amount(ctx, empId, headId, previous, amount);
    if (notes)
        *notes << told;
    return previous;
}

double writeHeadLine(const PayrollContext& ctx, qint64 empId, qint64 headId, double amount)
{
    const db::Database& db = ctx.db;
    const auto line = db.row(QStringLiteral("SELECT ID, PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                            "ORDER BY GROUP_NO DESC, ID"),
                             {empId, headId, ctx.monthStart, ctx.monthEnd});
    double previous = 0;
    if (line) {
        previous = line->value(1).toDouble();
        db.execute(QStringLiteral("UPDATE ATTS SET AMOUNT = ?, PAMOUNT = ?, BASE_AMOUNT = ?, USER_ID = ? WHERE ID = ?"),
                   {amount, amount, amount, ctx.userId, line->value(0)});
    } else {
        db.insert(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT, BASE_AMOUNT, UPDATEYN, USER_ID) "
                                 "VALUES (?, ?, ?, 2, ?, ?, ?, 1, ?)"),
                  {ctx.monthStart, empId, headId, amount, amount, amount, ctx.userId});
    }
    return previous;
}

bool deleteHeadLine(const PayrollContext& ctx, qint64 empId, qint64 headId, QStringList* notes)
{
    const db::Database& db = ctx.db;
    const auto line = db.row(QStringLiteral("SELECT ID, PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                            "ORDER BY GROUP_NO DESC, ID"),
                             {empId, headId, ctx.monthStart, ctx.monthEnd});
    if (!line)
        return false;
    db.execute(QStringLiteral("DELETE FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"),
               {empId, headId, ctx.monthStart, ctx.monthEnd});
    const QStringList told = loans::Update_Loan_Paid_Amount(ctx, empId, headId, line->value(1).toDouble(), 0);
    if (notes)
        *notes << told;
    db.execute(QStringLiteral("DELETE FROM ATTS WHERE ID = ?"), {line->value(0)});
    return true;
}

qint64 headIdByName(const db::Database& db, const QString& name)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM EDPS WHERE UPPER(EDPS) = UPPER(?) ORDER BY ID"), {name.trimmed()});
    return id.isValid() ? id.toLongLong() : 0;
}

} // namespace zorv::payroll::inputs
