#include "payroll/processing/recompute.h"

#include "payroll/engine/pfesirecord.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/sqllists.h"
#include "platform/db/dberror.h"

#include <QHash>
#include <QSqlRecord>

namespace zorv::payroll::processing {

bool RecomputeResult::ok() const
{
    return engine.refused == 0 && problems.isEmpty();
}

RecomputeResult recomputeEmployees(const PayrollContext& ctx, const std::vector<engine::EmployeeRequest>& employees)
{
    RecomputeResult result;
    const MonthCheck check = checkMonthWritable(ctx, ctx.monthStart);
    if (!check.ok()) {
        result.problems << check.message;
        return result;
    }
    QList<int> ids;
    for (const engine::EmployeeRequest& r : employees)
        ids << r.employeeId;

    // Only employee-months that exist are recomputed, and only of the user's locations; a settled
    // employee's month is recomputed without loss of pay unless the caller says otherwise.
    struct Found {
        int location = 0;
        bool settled = false;
    };
    QHash<int, Found> found;
    forIdChunks(ctx.db,
                QStringLiteral("SELECT ATT.EMP_ID,EMP.LOCATION,EMP.ACSET_DATE FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
                               "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND ATT.EMP_ID IN (%1)"),
                ids, {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)}, [&](const QSqlRecord& r) {
                    found.insert(r.value(0).toInt(), {r.value(1).toInt(), !r.value(2).isNull() && db::toDate(r.value(2)).isValid()});
                });
    std::vector<engine::EmployeeRequest> requests;
    QList<int> outside;
    for (engine::EmployeeRequest r : employees) {
        const auto it = found.constFind(r.employeeId);
        if (it == found.constEnd())
            continue;
        if (!ctx.locationAllowed(it->location)) {
            if (!outside.contains(r.employeeId))
                outside << r.employeeId;
            continue;
        }
        if (it->settled && !r.lop)
            r.lop = 0.0;
        requests.push_back(r);
    }
    if (!outside.isEmpty())
        result.problems << QStringLiteral("%1 employee(s) outside your locations were not recomputed.").arg(outside.size());
    if (requests.empty())
        return result;

    db::Transaction tx(ctx.db);
    result.engine = engine::processEmployees(ctx, requests);
    QList<int> computed;
    for (const engine::EmployeeResult& r : result.engine.results)
        if (r.outcome == engine::Outcome::Computed)
            computed << r.employeeId;
    if (!computed.isEmpty()) {
        try {
            engine::PfEsiSelection sel;
            sel.month = ctx.monthStart;
            sel.employees = computed;
            const engine::PfEsiResult pf = engine::updatePfEsi(ctx, sel);
            result.problems << pf.notes;
        } catch (const db::DbError& e) {
            result.problems << QStringLiteral("The PF and ESI record could not be rebuilt: %1").arg(e.dbText());
        }
    }
    tx.commit();
    return result;
}

} // namespace zorv::payroll::processing
