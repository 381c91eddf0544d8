#include "payroll/processing/loanrecovery.h"

#include "foundation/money/moneytext.h"

#include <QSet>
#include <QSqlRecord>

namespace zorv::payroll::processing {

namespace {

constexpr double kCent = 0.005;

} // namespace

QStringList unrecoveredInstalments(const PayrollContext& ctx, const QList<int>& employees, const LoanStepOutcome& step)
{
    QStringList out;
    if (employees.isEmpty())
        return out;
    const QSet<int> wanted(employees.begin(), employees.end());
    const db::Database& db = ctx.db;
    // The month's instalments with what is due on them, what salary paid, and the loan's balance
    // before the month's salary payment; the deduction head's name and grid column when it exists.
    const auto rows = db.rows(QStringLiteral(
        "SELECT LOAN.ID, LOAN.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, LOANMST.LOAN_HEAD, LOAN.EDPS_ID, EDPS.EDPS, EDPS.ATT_COL_NO, "
        "LOANDET.AMOUNT - LOANDET.PAID_AMT_EXTRA, LOANDET.PAID_AMT, "
        "(SELECT SUM(LD.AMOUNT - LD.PAID_AMT_EXTRA - CASE WHEN LD.MONTH >= ? AND LD.MONTH <= ? THEN 0 ELSE LD.PAID_AMT END) "
        " FROM LOANDET LD WHERE LD.LOAN_ID = LOAN.ID), LOAN.LOAN_TYPE "
        "FROM LOAN INNER JOIN LOANDET ON LOAN.ID = LOANDET.LOAN_ID INNER JOIN EMP ON LOAN.EMP_ID = EMP.EMP_ID "
        "LEFT JOIN LOANMST ON LOAN.LOAN_HEAD_ID = LOANMST.ID LEFT JOIN EDPS ON LOAN.EDPS_ID = EDPS.ID "
        "WHERE LOANDET.MONTH >= ? AND LOANDET.MONTH <= ? ORDER BY EMP.EMP_CODE, LOAN.LOAN_DATE, LOAN.ID, LOANDET.MONTH, LOANDET.ID"),
        {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd), db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)});
    if (rows.empty())
        return out;
    // The employees whose employee-month exists: the others had none made by the run.
    QSet<int> withMonth;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH <= ?"),
                                       {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)}))
        withMonth.insert(r.value(0).toInt());
    QSet<qint64> named;
    for (const QSqlRecord& r : rows) {
        const qint64 loanId = r.value(0).toLongLong();
        const int emp = r.value(1).toInt();
        if (!wanted.contains(emp) || named.contains(loanId))
            continue;
        const qint64 headId = r.value(5).toLongLong();
        const bool headExists = !r.value(6).isNull();
        const double due = r.value(8).toDouble();
        const double paid = r.value(9).toDouble();
        const double balance = r.value(10).toDouble();
        if (headId == 0 && r.value(11).toString().trimmed().compare(QStringLiteral("PF NON REPAYABLE LOAN"), Qt::CaseInsensitive) == 0)
            continue;
        if (due < kCent || balance < kCent || paid >= kCent)
            continue;
        named.insert(loanId);
        const QString headName = r.value(6).toString().trimmed();
        QString reason;
        if (headId == 0)
            reason = QStringLiteral("the loan has no deduction head; give it one on the loan allocation");
        else if (!headExists)
            reason = QStringLiteral("its deduction head no longer exists; give the loan another one on the loan allocation");
        else if (!step.settingOn)
            reason = QStringLiteral("the setting \"Update Loan Deduction Automatically While Process Salary\" is not \"Y\"");
        else if (step.cancelled)
            reason = QStringLiteral("the run was cancelled");
        else if (!step.withGrid)
            reason = QStringLiteral("this run has no monthly input grid");
        else if (r.value(7).toDouble() <= 0)
            reason = QStringLiteral("its deduction head %1 has no column in the monthly input grid").arg(headName);
        else if (step.failedHeads.contains(headName, Qt::CaseInsensitive))
            reason = QStringLiteral("the instalments of %1 could not be written").arg(headName);
        else if (!withMonth.contains(emp))
            reason = QStringLiteral("the employee's salary month was not made");
        else
            reason = QStringLiteral("nothing was deducted for it under %1").arg(headName);
        const QString loanHead = r.value(4).toString().trimmed();
        out << QStringLiteral("Loan %1%2 of %3 %4: the instalment of %5 due in %6 was not recovered: %7.")
                   .arg(QString::number(loanId), loanHead.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(loanHead),
                        r.value(2).toString().trimmed(), r.value(3).toString().trimmed(), money::indianFormat(due),
                        ctx.monthStart.toString(QStringLiteral("MMMM-yyyy")), reason);
    }
    return out;
}

} // namespace zorv::payroll::processing
