#include "payroll/processing/processingroad.h"

#include "payroll/context/settingnumbers.h"
#include "payroll/engine/pfesirecord.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/recompute.h"
#include "payroll/processing/runlock.h"
#include "payroll/processing/salarycalc.h"
#include "payroll/processing/sqllists.h"
#include "platform/db/dberror.h"

#include <QHash>
#include <QSqlRecord>

namespace zorv::payroll::processing {

QString pfPercentMissing(const PayrollContext& ctx)
{
    return ctx.pfPercent == 0 ? QStringLiteral("Please Define PF Percent in Controls...") : QString();
}

namespace {

// Locations of these employees without professional-tax slabs.
QStringList locationsWithoutSlabs(const PayrollContext& ctx, const QSet<int>& ids)
{
    QStringList out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID,LOCATION.LOCATION FROM EMP INNER JOIN LOCATION "
                                                          "ON EMP.LOCATION = LOCATION.ID WHERE LOCATION.ID NOT IN (SELECT LOCATION_ID FROM PTAX)")))
        if (ids.contains(r.value(0).toInt()) && !out.contains(r.value(1).toString()))
            out << r.value(1).toString();
    out.sort(Qt::CaseInsensitive);
    return out;
}

// Employees in service whose location has slabs but whose structure has no professional-tax head.
QStringList employeesWithoutTaxHead(const PayrollContext& ctx, const QSet<int>& ids)
{
    QStringList out;
    db::Params heads;
    for (const QString& h : ctx.ptaxHeads)
        if (!h.trimmed().isEmpty())
            heads << h.trimmed();
    if (heads.isEmpty())
        return out;
    QSet<int> tagged;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT EMPS.EMP_ID FROM EMPS INNER JOIN EDPS ON EMPS.EDPS_ID = EDPS.ID "
                                                          "WHERE EDPS.EDPS IN (%1)").arg(placeholders(heads.size())),
                                           heads))
        tagged.insert(r.value(0).toInt());
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID,EMP_CODE,EMP_NAME FROM EMP WHERE DOR IS NULL "
                                                          "AND LOCATION IN (SELECT LOCATION_ID FROM PTAX) ORDER BY EMP_NAME")))
        if (ids.contains(r.value(0).toInt()) && !tagged.contains(r.value(0).toInt()))
            out << r.value(1).toString() + QLatin1Char(' ') + r.value(2).toString();
    return out;
}

} // namespace

RoadResult runProcessingRoad(const PayrollContext& ctx, const RoadRequest& request, const RoadProgress& progress)
{
    RoadResult out;
    const QString pf = pfPercentMissing(ctx);
    if (!pf.isEmpty()) {
        out.status = RoadStatus::Refused;
        out.message = pf;
        return out;
    }
    const MonthCheck check = checkMonthWritable(ctx, ctx.monthStart);
    if (!check.ok()) {
        out.status = RoadStatus::Refused;
        out.message = check.message;
        return out;
    }
    const std::unique_ptr<MonthRunLock> lock = MonthRunLock::tryAcquire(ctx);
    if (!lock) {
        out.status = RoadStatus::Busy;
        out.message = MonthRunLock::busyMessage(ctx.monthStart);
        return out;
    }
    const auto tell = [&](const QString& stage, int done, int total, const QString& label = QString()) {
        return !progress || progress(stage, done, total, label);
    };

    const std::vector<Picked> chosen = request.byName ? selectPicked(ctx, request.picked) : selectByCriteria(ctx, request.criteria);
    out.selected = int(chosen.size());
    if (chosen.empty() && !request.byName) {
        out.status = RoadStatus::NobodySelected;
        out.message = QStringLiteral("Employee not found.");
        return out;
    }
    QList<int> ids;
    QHash<int, Picked> byId;
    for (const Picked& p : chosen) {
        ids << p.id;
        byId.insert(p.id, p);
    }
    const auto who = [&](int id) {
        const Picked p = byId.value(id);
        return p.id ? p.code + QLatin1Char(' ') + p.name : QStringLiteral("Employee %1").arg(id);
    };

    // The month's leave, unless a pick by name runs where attendance brings in the present days.
    if (!ids.isEmpty() && !(request.byName && ctx.settings.isY(Setting::PresentDaysValidationRequiredYN))) {
        tell(QStringLiteral("Leave"), 0, int(ids.size()));
        try {
            Calculate_Monthly_Leaves(ctx, ids);
        } catch (const db::DbError& e) {
            out.attention << QStringLiteral("The month's leave could not be credited: %1").arg(e.dbText());
        }
    }

    CalculateOptions options;
    options.panel = request.panel;
    options.employeesPerTransaction = request.employeesPerTransaction;
    CalculateResult calc = Calculate_Salary(ctx, ids, options, [&](int done, int total, const QString& label) {
        return tell(QStringLiteral("Processing"), done, total, label);
    });
    out.engine = std::move(calc.engine);
    out.processed = calc.processed;

    // The welfare fund of the whole month; employees whose line changed are computed again so
    // that their totals hold it.
    tell(QStringLiteral("Welfare Fund"), 0, 0);
    out.attention << rewriteWelfareFund(ctx);

    if (ctx.settings.isY(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary))
        out.attention << QStringLiteral("Loan instalments were not taken into the month by this run: enter them with Manual Update Salary.");
    if (ctx.settings.isY(Setting::UpdateTDSAutomaticallyWhileProcessSalary))
        out.attention << QStringLiteral("TDS was not taken into the month by this run: enter it with Manual Update Salary.");

    if (!out.processed.isEmpty()) {
        tell(QStringLiteral("PF/ESI Processing"), 0, 0);
        try {
            engine::PfEsiSelection sel;
            sel.month = ctx.monthStart;
            sel.employees = out.processed;
            const engine::PfEsiResult r = engine::updatePfEsi(ctx, sel);
            out.attention << r.notes;
        } catch (const db::DbError& e) {
            out.attention << QStringLiteral("The PF and ESI record could not be rebuilt: %1").arg(e.dbText());
        }
        try {
            UpdateArrearAllocated(ctx, out.processed);
        } catch (const db::DbError& e) {
            out.attention << QStringLiteral("The arrear allocations could not be completed: %1").arg(e.dbText());
        }
    }

    // Everything the operator must look at, in one list.
    for (const engine::EmployeeResult& r : out.engine.results) {
        if (r.outcome != engine::Outcome::Computed)
            out.attention << QStringLiteral("%1: not processed: %2").arg(who(r.employeeId), r.reason);
        else if (r.negativeNet)
            out.attention << QStringLiteral("%1: the net pay is negative (%2)").arg(who(r.employeeId)).arg(r.totals.net, 0, 'f', 2);
    }
    out.attention << out.engine.ptSlabsMissing;
    out.attention << out.engine.notes;
    const QSet<int> chosenIds(ids.begin(), ids.end());
    const QStringList noSlabs = locationsWithoutSlabs(ctx, chosenIds);
    if (!noSlabs.isEmpty())
        out.attention << QStringLiteral("Professional Tax has not been tagged with the following locations: %1. "
                                        "Professional Tax will not be processed for these locations.")
                             .arg(noSlabs.join(QStringLiteral(", ")));
    for (const QString& e : employeesWithoutTaxHead(ctx, chosenIds))
        out.attention << QStringLiteral("%1: Professional Tax Head has not been tagged with this employee.").arg(e);
    const QStringList esi = esiAboveCeiling(ctx, out.processed);
    if (!out.processed.isEmpty() && !esi.isEmpty())
        out.attention << esiCeilingHeading(ctx) + QStringLiteral(": ") + esi.join(QStringLiteral(", "));

    // Employee-months of leavers that this run did not refresh, for the clean-up question.
    const QSet<int> done(out.processed.begin(), out.processed.end());
    db::Params p{db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID,EMP.EMP_CODE,EMP.EMP_NAME,EMP.LOCATION FROM ATT INNER JOIN EMP "
                                                          "ON ATT.EMP_ID = EMP.EMP_ID WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? "
                                                          "AND EMP.ACSET_DATE IS NULL AND EMP.DOR IS NOT NULL ORDER BY EMP.EMP_NAME"),
                                           p)) {
        const int id = r.value(0).toInt();
        if (done.contains(id) || !ctx.locationAllowed(r.value(3).toInt()))
            continue;
        if (request.byName && !request.picked.contains(id))
            continue;
        out.stale.push_back({id, r.value(1).toString(), r.value(2).toString()});
    }
    out.status = calc.cancelled ? RoadStatus::Cancelled : RoadStatus::Done;
    if (calc.cancelled)
        out.message = QStringLiteral("Processing was cancelled after %1 of %2 employees.").arg(out.engine.results.size()).arg(ids.size());
    return out;
}

} // namespace zorv::payroll::processing
