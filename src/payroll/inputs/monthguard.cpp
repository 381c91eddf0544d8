#include "payroll/inputs/monthguard.h"
#include "leave/leaveledger.h"
#include "payroll/engine/enginestore.h"
#include "payroll/engine/pfesirecord.h"

namespace zorv::payroll::inputs {

WriteCheck checkMonthWritable(const PayrollContext& ctx)
{
    WriteCheck c;
    if (leave::monthLocked(ctx.db, ctx.monthStart)) {
        c.allowed = false;
        c.message = QStringLiteral("Month is locked...");
        return c;
    }
    const QVariant later = ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH > ?"), {ctx.monthEnd});
    if (later.toInt() > 0) {
        c.allowed = false;
        c.message = QStringLiteral("Salary of a later month is already processed...");
    }
    return c;
}

RecomputeOutcome recomputeMonth(const PayrollContext& ctx, const std::vector<qint64>& employees)
{
    RecomputeOutcome out;
    if (employees.empty())
        return out;
    std::vector<engine::EmployeeRequest> requests;
    QList<int> ids;
    for (qint64 e : employees) {
        requests.push_back({int(e), std::nullopt, std::nullopt});
        ids << int(e);
    }
    const engine::RunReport run = engine::processEmployees(ctx, requests);
    for (const engine::EmployeeResult& r : run.results)
        if (r.outcome == engine::Outcome::Refused)
            out.problems << r.reason;
    engine::PfEsiSelection sel;
    sel.month = ctx.monthStart;
    sel.employees = ids;
    const engine::PfEsiResult pf = engine::updatePfEsi(ctx, sel);
    out.problems << pf.notes;
    return out;
}

} // namespace zorv::payroll::inputs
