#include "payroll/processing/recompute.h"

#include "payroll/engine/pfesirecord.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/monthsteps.h"
#include "foundation/context/sqllists.h"
#include "platform/db/dberror.h"

#include <QHash>
#include <QSqlRecord>

namespace zorv::payroll::processing {

bool RecomputeResult::ok() const
{
    return engine.refused == 0 && problems.isEmpty();
}

namespace {

struct Found {
    int location = 0;
    bool settled = false;
};

// The employee-months of these employees that exist in the month.
QHash<int, Found> monthsOf(const PayrollContext& ctx, const QList<int>& ids)
{
    QHash<int, Found> found;
    forIdChunks(ctx.db,
                QStringLiteral("SELECT ATT.EMP_ID,EMP.LOCATION,EMP.ACSET_DATE FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
                               "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND ATT.EMP_ID IN (%1)"),
                ids, {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)}, [&](const QSqlRecord& r) {
                    found.insert(r.value(0).toInt(), {r.value(1).toInt(), db::toDate(r.value(2)).isValid()});
                });
    return found;
}

} // namespace

engine::EmployeeRequest recomputeRequest(engine::EmployeeRequest asked, bool settled)
{
    if (settled && !asked.lop)
        asked.lop = 0.0;
    return asked;
}

WelfareRecompute recomputeWelfareFund(const PayrollContext& ctx, const QList<int>& employees, const QSet<int>& leaveAlone,
                                      const QHash<int, engine::EmployeeRequest>& requests, engine::EngineRun* run)
{
    WelfareRecompute out;
    QSet<int> alone = leaveAlone;
    QStringList notes;   // said by the processing run already
    std::unique_ptr<engine::EngineRun> own;
    // An employee the engine refuses with his new line is left out of a second pass, so that his
    // month stays as it was: his line is never changed without his totals.
    for (;;) {
        db::Transaction tx(ctx.db);
        const WelfareResult wf = Calculate_WelFareFund(ctx, employees, alone);
        out.problems.clear();
        if (!wf.message.isEmpty())
            out.problems << wf.message;
        const QHash<int, Found> found = wf.changed.isEmpty() ? QHash<int, Found>() : monthsOf(ctx, wf.changed);
        std::vector<engine::EmployeeRequest> again;
        for (int id : wf.changed) {
            const auto month = found.constFind(id);
            if (month == found.constEnd())
                continue;
            // The request he was computed with, else the one a recompute of him makes.
            again.push_back(recomputeRequest(requests.value(id, {id, std::nullopt, std::nullopt}), month->settled));
        }
        if (again.empty()) {
            tx.commit();
            return out;
        }
        if (!run) {
            own = std::make_unique<engine::EngineRun>(ctx, &notes);
            run = own.get();
        }
        const std::vector<engine::EmployeeInputs> inputs = run->read(again);
        std::vector<engine::EmployeeResult> results;
        bool refused = false;
        for (const engine::EmployeeInputs& in : inputs) {
            engine::EmployeeResult r = run->compute(in);
            if (r.outcome != engine::Outcome::Computed) {
                out.refused << QStringLiteral("Employee %1: the welfare fund line was left as it was: %2").arg(r.employeeId).arg(r.reason);
                alone.insert(r.employeeId);
                refused = true;
            }
            results.push_back(std::move(r));
        }
        if (refused)
            continue;   // rolled back: the pass again without them
        for (size_t i = 0; i < results.size(); ++i)
            run->write(results[i], inputs[i]);
        tx.commit();
        out.results = std::move(results);
        return out;
    }
}

QStringList rewriteWelfareFund(const PayrollContext& ctx, QList<int>* recomputed, const QSet<int>& done,
                               const QHash<int, engine::EmployeeRequest>& requests)
{
    QStringList problems;
    try {
        db::Transaction tx(ctx.db);
        WelfareRecompute wf = recomputeWelfareFund(ctx, {}, done, requests);
        problems << wf.problems << wf.refused;
        QList<int> computed;
        for (const engine::EmployeeResult& r : wf.results)
            computed << r.employeeId;
        if (recomputed) {
            *recomputed << computed;
        } else if (!computed.isEmpty()) {
            engine::PfEsiSelection sel;
            sel.month = ctx.monthStart;
            sel.employees = computed;
            problems << engine::updatePfEsi(ctx, sel).notes;
        }
        tx.commit();
    } catch (const db::DbError& e) {
        problems << QStringLiteral("The welfare fund could not be written: %1").arg(e.dbText());
    }
    return problems;
}

RecomputeResult recomputeEmployees(const PayrollContext& ctx, const std::vector<engine::EmployeeRequest>& employees,
                                   const engine::Progress& progress)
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

    // Only employee-months that exist are recomputed, and only of the user's locations. The
    // welfare fund's second pass computes an employee of them again with the same request.
    const QHash<int, Found> found = monthsOf(ctx, ids);
    std::vector<engine::EmployeeRequest> requests;
    QHash<int, engine::EmployeeRequest> requestOf;
    for (const engine::EmployeeRequest& asked : employees) {
        const auto it = found.constFind(asked.employeeId);
        if (it == found.constEnd() || !ctx.locationAllowed(it->location))
            continue;
        requests.push_back(recomputeRequest(asked, it->settled));
        requestOf.insert(asked.employeeId, requests.back());
    }
    if (requests.empty())
        return result;

    db::Transaction tx(ctx.db);
    result.engine = engine::processEmployees(ctx, requests, progress);
    QList<int> computed;
    for (const engine::EmployeeResult& r : result.engine.results)
        if (r.outcome == engine::Outcome::Computed)
            computed << r.employeeId;
    result.problems << rewriteWelfareFund(ctx, &computed, {}, requestOf);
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
    tellSlabsNotFound(ctx, result.engine);
    return result;
}

void tellSlabsNotFound(const PayrollContext& ctx, const engine::RunReport& report)
{
    if (ctx.slabNotFound)
        for (const engine::EmployeeResult& r : report.results)
            if (r.outcome == engine::Outcome::Computed && !r.ptSlabMissing.isEmpty())
                ctx.slabNotFound(r.ptSlabMissing);
}

} // namespace zorv::payroll::processing
