#include "foundation/context/monthguard.h"

#include "platform/db/database.h"

namespace zorv::payroll {

namespace {

QString monthText(const QDate& d)
{
    return d.toString(QStringLiteral("MMMM-yyyy"));
}

} // namespace

bool monthLocked(const PayrollContext& ctx, const QDate& month)
{
    const QVariant lock = ctx.db.scalar(QStringLiteral("SELECT MAX(LOCKYN) FROM MONTH_LOCK WHERE MONTH_ID = ?"), {month.month()});
    return lock.isValid() && !lock.isNull() && lock.toInt() == 1;
}

MonthCheck monthRules(const PayrollContext& ctx, const QDate& month, MonthRules rules)
{
    MonthCheck check;
    const QDate first(month.year(), month.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    const db::Database& db = ctx.db;

    if (rules == MonthRules::None)
        return check;
    const QVariant later = rules == MonthRules::LockOnly
        ? QVariant()
        : db.scalar(QStringLiteral("SELECT MIN(MONTH) FROM ATT WHERE MONTH > ?"), {db::dateParam(last)});
    if (later.isValid() && !later.isNull()) {
        check.refusal = MonthRefusal::LaterMonthProcessed;
        check.message = QStringLiteral("The salary of %1 has been processed: %2 can no longer be changed.")
                            .arg(monthText(db::toDate(later)), monthText(first));
        return check;
    }
    const QVariant earlier = rules == MonthRules::All
        ? db.scalar(QStringLiteral("SELECT MAX(MONTH) FROM ATT WHERE MONTH < ?"), {db::dateParam(first)})
        : QVariant();
    if (earlier.isValid() && !earlier.isNull()) {
        const QDate e = db::toDate(earlier);
        const QDate previous = first.addMonths(-1);
        if (e.year() != previous.year() || e.month() != previous.month()) {
            check.refusal = MonthRefusal::PreviousMonthNotProcessed;
            check.message = QStringLiteral("The salary of %1 has not been processed: process the months in order (last processed: %2).")
                                .arg(monthText(previous), monthText(e));
            return check;
        }
    }
    if (monthLocked(ctx, first)) {
        check.refusal = MonthRefusal::MonthLocked;
        check.message = QStringLiteral("The month of %1 is locked.").arg(monthText(first));
    }
    return check;
}

MonthGuard guardMonthWrite(const PayrollContext& ctx, const QDate& month, MonthRules rules)
{
    const QDate m = month.isValid() ? month : ctx.monthStart;
    MonthGuard guard;
    MonthWrite write = lockMonthForWrite(ctx, m);
    if (!write.ok()) {
        guard.check = {MonthRefusal::BeingProcessed, write.refusal};
        return guard;
    }
    guard.check = monthRules(ctx, m, rules);
    if (guard.check.ok())
        guard.lock = std::move(write.lock);
    return guard;
}

MonthGuard guardMonthLock(const PayrollContext& ctx, const QDate& month)
{
    return guardMonthWrite(ctx, month, MonthRules::LockOnly);
}

} // namespace zorv::payroll
