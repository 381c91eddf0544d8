#include "payroll/processing/monthstates.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "loans/loanschedule.h"
#include "platform/db/dberror.h"

#include <QSqlRecord>

namespace zorv::payroll::processing {

namespace {

db::Params monthRange(const PayrollContext& ctx)
{
    return {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
}

} // namespace

SheetResult createSheet(const PayrollContext& ctx)
{
    SheetResult out;
    // A sheet gathers the month's rows whatever the month's state (a later month processed, the
    // month locked): it changes no figure. Only a run in the month keeps it waiting.
    const MonthWrite monthLock = lockMonthForWrite(ctx);
    if (!monthLock.ok()) {
        out.check = {MonthRefusal::BeingProcessed, monthLock.refusal};
        return out;
    }
    const db::Database& db = ctx.db;
    db::Transaction tx(db);
    const QVariant top = db.scalar(QStringLiteral("SELECT MAX(SHEET_NO) FROM ATT WHERE MONTH >= ? AND MONTH <= ?"), monthRange(ctx));
    if (top.isNull())
        return out;
    out.sheet = top.toInt() + 1;
    out.rows = db.execute(QStringLiteral("UPDATE ATT SET SHEET_NO = ? WHERE SHEET_NO = 0 AND MONTH >= ? AND MONTH <= ?"),
                          db::Params{out.sheet} + monthRange(ctx));
    tx.commit();
    out.message = out.rows > 0 ? QStringLiteral("Sheet No: %1 added.").arg(out.sheet)
                               : QStringLiteral("Every employee-month of the month is already in a sheet.");
    if (out.rows == 0)
        out.sheet = 0;
    return out;
}

SheetResult dropSheet(const PayrollContext& ctx, int sheet)
{
    SheetResult out;
    if (sheet <= 0)
        return out;
    // As a sheet is made, so it is dropped whatever the month's state: only a run in the month
    // keeps it waiting.
    const MonthWrite monthLock = lockMonthForWrite(ctx);
    if (!monthLock.ok()) {
        out.check = {MonthRefusal::BeingProcessed, monthLock.refusal};
        return out;
    }
    out.sheet = sheet;
    out.rows = ctx.db.execute(QStringLiteral("UPDATE ATT SET SHEET_NO = 0 WHERE MONTH >= ? AND MONTH <= ? AND SHEET_NO = ?"),
                              monthRange(ctx) + db::Params{sheet});
    out.message = QStringLiteral("Sheet No: %1 dropped.").arg(sheet);
    return out;
}

QList<int> monthSheets(const PayrollContext& ctx)
{
    QList<int> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT SHEET_NO FROM ATT WHERE SHEET_NO > 0 AND MONTH >= ? "
                                                          "AND MONTH <= ? ORDER BY SHEET_NO"),
                                           monthRange(ctx)))
        out << r.value(0).toInt();
    return out;
}

namespace {

DeleteResult deleteEmployeeMonth(const PayrollContext& ctx, int employeeId, bool settlementMode)
{
    DeleteResult out;
    if (employeeId <= 0)
        return out;
    MonthWrite monthLock;
    const MonthCheck check = lockMonthWritable(ctx, monthLock);
    if (!check.ok()) {
        out.outcome = DeleteOutcome::Refused;
        out.message = check.message;
        return out;
    }
    const db::Database& db = ctx.db;
    const db::Params range = monthRange(ctx);
    const db::Params empRange = db::Params{employeeId} + range;
    const auto row = db.row(QStringLiteral("SELECT ID,OLD_MONTH FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                            empRange);
    if (!row)
        return out;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TDSDEPE WHERE ATTS_ID IN (SELECT ID FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? "
                                 "AND MONTH <= ?)"),
                  empRange)
            .toInt()
        > 0) {
        out.outcome = DeleteOutcome::TdsDeposit;
        out.message = QStringLiteral("can't Delete While TDS Deposits Entry Found....");
        return out;
    }
    const qint64 attId = row->value(0).toLongLong();
    const QDate oldMonth = db::toDate(row->value(1));
    const QString column = QStringLiteral("PAMOUNT_NEXT%1").arg(ctx.monthStart.month());

    db::Transaction tx(db);
    // Each line's deduction comes back out of the loan instalment of the month that took it.
    for (const QSqlRecord& line : db.rows(QStringLiteral("SELECT EDPS_ID, PAMOUNT FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                                         "ORDER BY ID"),
                                          empRange))
        out.notes << loans::Update_Loan_Paid_Amount(ctx, employeeId, line.value(0).toLongLong(), line.value(1).toDouble(), 0);
    if (oldMonth.isValid()) {
        // A settlement month moved in from the month of leaving goes back there with its lines.
        db.execute(QStringLiteral("UPDATE ATTS SET MONTH = OLD_MONTH, OLD_MONTH = NULL WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                  "AND OLD_MONTH IS NOT NULL"),
                   empRange);
        db.execute(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
        db.execute(QStringLiteral("UPDATE ATT SET MONTH = OLD_MONTH, OLD_MONTH = NULL, START_DATE = NULL WHERE ID = ?"), {attId});
        db.execute(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?)"),
                   empRange);
        db.execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
        out.outcome = DeleteOutcome::MovedBack;
    } else {
        // The PF and ESI row goes with its employee-month, so that no later employee-month can
        // inherit it under a reused id.
        db.execute(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?)"),
                   empRange);
        db.execute(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
        db.execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
        out.outcome = DeleteOutcome::Deleted;
    }
    if (settlementMode) {
        // The settlement is undone; the date of leaving stays with a month of leaving that
        // went back to its place.
        db.execute(QStringLiteral("UPDATE EMP SET ACSET_DATE = NULL, REASON_FOR_LEAVING = '' WHERE EMP_ID = ?"), {employeeId});
        if (out.outcome != DeleteOutcome::MovedBack)
            db.execute(QStringLiteral("UPDATE EMP SET DOR = NULL WHERE EMP_ID = ?"), {employeeId});
    }
    // What the month's inputs made elsewhere.
    db.execute(QStringLiteral("DELETE FROM TMSOT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
    db.execute(QStringLiteral("DELETE FROM PRV_LWP WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
    // The month's leave taken, and the days a settlement's encashment debited.
    db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE IN ('TAKEN', 'ENCASH') AND DOC_DATE >= ? AND DOC_DATE <= ?"),
               empRange);
    // The employee's instalments from the month on lose what salary recovered and the balances the
    // month's inputs carried; a balance instalment goes. Repayments made outside salary stay.
    const QString fromMonth = QStringLiteral("LOAN_ID IN (SELECT ID FROM LOAN WHERE EMP_ID = ?) AND MONTH >= ?");
    const db::Params fromParams{employeeId, db::dateParam(ctx.monthStart)};
    db.execute(QStringLiteral("DELETE FROM LOANDET WHERE AMOUNT <= 0 AND PEND_AMT > 0 AND %1").arg(fromMonth), fromParams);
    db.execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 0, PEND_AMT = 0 WHERE AMOUNT > 0 AND %1").arg(fromMonth), fromParams);
    db.execute(QStringLiteral("UPDATE ATTS SET PAMOUNT_NEXT = PAMOUNT_NEXT - %1, %1 = 0 WHERE EMP_ID = ? AND %1 <> 0").arg(column),
               {employeeId});
    tx.commit();
    return out;
}

} // namespace

DeleteResult Delete_Employee_Month(const PayrollContext& ctx, int employeeId, bool settlementMode)
{
    try {
        return deleteEmployeeMonth(ctx, employeeId, settlementMode);
    } catch (const db::DbError& e) {
        DeleteResult out;
        out.outcome = DeleteOutcome::Failed;
        out.message = e.dbText();
        return out;
    }
}

int deleteWronglyProcessed(const PayrollContext& ctx, const QList<int>& employees)
{
    int deleted = 0;
    if (employees.isEmpty())
        return deleted;
    const db::Database& db = ctx.db;
    const db::Params range = monthRange(ctx);
    db::Transaction tx(db);
    for (int emp : employees) {
        const db::Params empRange = db::Params{emp} + range;
        db.execute(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?)"),
                   empRange);
        db.execute(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
        deleted += db.execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange) > 0 ? 1 : 0;
    }
    tx.commit();
    return deleted;
}

} // namespace zorv::payroll::processing
