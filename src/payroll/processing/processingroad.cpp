#include "payroll/processing/processingroad.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/loanstep.h"
#include "payroll/engine/pfesirecord.h"
#include "payroll/heads/formulacycles.h"
#include "payroll/processing/loanrecovery.h"
#include "payroll/processing/welfarecheck.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/ptaxcheck.h"
#include "payroll/processing/recompute.h"
#include "payroll/processing/runlock.h"
#include "payroll/processing/salarycalc.h"
#include "foundation/context/sqllists.h"
#include "platform/db/dberror.h"
#include "platform/db/rowreader.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>

namespace zorv::payroll::processing {

QString pfPercentMissing(const PayrollContext& ctx)
{
    return ctx.pfPercent == 0 ? QStringLiteral("Please Define PF Percent in Controls...") : QString();
}

QStringList loanHeadsDue(const PayrollContext& ctx)
{
    QStringList heads;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT EDPS.EDPS FROM LOAN, LOANDET, EDPS WHERE LOAN.ID = LOANDET.LOAN_ID "
                                                          "AND LOAN.EDPS_ID = EDPS.ID AND LOANDET.MONTH >= ? AND LOANDET.MONTH <= ? "
                                                          "ORDER BY EDPS.EDPS"),
                                           {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)}))
        heads << r.value(0).toString();
    return heads;
}

namespace {

// The employees with an employee-month in the salary month, within the user's locations.
QList<int> monthEmployees(const PayrollContext& ctx)
{
    QList<int> ids;
    QSet<int> seen;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ATT.EMP_ID, EMP.LOCATION FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
                                                          "WHERE ATT.EMP_ID > 0 AND ATT.MONTH >= ? AND ATT.MONTH <= ? "
                                                          "ORDER BY EMP.EMP_NAME, ATT.EMP_ID"),
                                           {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})) {
        const int id = r.value(0).toInt();
        if (ctx.locationAllowed(r.value(1).toInt()) && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

// How many employees have an employee-month in the salary month, within the user's locations.
int monthEmployeeCount(const PayrollContext& ctx)
{
    db::Params p{db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    const QString sql = QStringLiteral("SELECT COUNT(DISTINCT ATT.EMP_ID) FROM ATT WHERE ATT.EMP_ID > 0 AND ATT.MONTH >= ? AND ATT.MONTH <= ?")
                        + userEmployeeFilter(ctx, QStringLiteral("ATT.EMP_ID"), p);
    return ctx.db.scalar(sql, p).toInt();
}

// The results among `results` that the operator must look at (not processed, or a negative net),
// ordered as the employees are in `order`; employees outside it after, as they came. Only these
// few are put in order: a large run's results stay where they are.
std::vector<const engine::EmployeeResult*> needingAWord(const std::vector<engine::EmployeeResult>& results, const QList<int>& order)
{
    std::vector<const engine::EmployeeResult*> flagged;
    for (const engine::EmployeeResult& r : results)
        if (r.outcome != engine::Outcome::Computed || r.negativeNet)
            flagged.push_back(&r);
    if (flagged.empty())
        return flagged;
    const qsizetype outside = order.size();
    QHash<int, qsizetype> at;
    for (const engine::EmployeeResult* r : flagged)
        at.insert(r->employeeId, outside);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const auto it = at.find(order[i]);
        if (it != at.end() && *it == outside)
            *it = i;
    }
    std::stable_sort(flagged.begin(), flagged.end(), [&](const engine::EmployeeResult* x, const engine::EmployeeResult* y) {
        return at.value(x->employeeId) < at.value(y->employeeId);
    });
    return flagged;
}

void recount(engine::RunReport& report)
{
    report.computed = report.refused = report.negativeNet = 0;
    for (const engine::EmployeeResult& r : report.results) {
        if (r.outcome != engine::Outcome::Computed) {
            ++report.refused;
            continue;
        }
        ++report.computed;
        if (r.negativeNet)
            ++report.negativeNet;
    }
}

// The run's report with the results of a later recompute in place of the employees' earlier ones.
void mergeReport(engine::RunReport& into, engine::RunReport later)
{
    QHash<int, size_t> at;
    for (size_t i = 0; i < into.results.size(); ++i)
        at.insert(into.results[i].employeeId, i);
    for (engine::EmployeeResult& r : later.results) {
        const auto it = at.constFind(r.employeeId);
        if (it != at.constEnd()) {
            into.results[*it] = std::move(r);
        } else {
            at.insert(r.employeeId, into.results.size());
            into.results.push_back(std::move(r));
        }
    }
    for (const QString& n : later.notes)
        if (!into.notes.contains(n))
            into.notes << n;
    for (const QString& n : later.ptSlabsMissing)
        if (!into.ptSlabsMissing.contains(n))
            into.ptSlabsMissing << n;
    recount(into);
}

// The nets of employees whose month a grid save recomputed, as now stored.
void refreshNets(const PayrollContext& ctx, engine::RunReport& report, const QList<int>& ids)
{
    if (ids.isEmpty())
        return;
    QHash<int, double> net;
    forIdChunks(ctx.db,
                QStringLiteral("SELECT EMP_ID, NET_EARNING FROM ATT WHERE MONTH >= ? AND MONTH <= ? AND START_DATE IS NULL AND EMP_ID IN (%1)"),
                ids, {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)}, [&](const QSqlRecord& r) {
                    net.insert(r.value(0).toInt(), r.value(1).toDouble());
                });
    for (engine::EmployeeResult& r : report.results) {
        const auto it = net.constFind(r.employeeId);
        if (r.outcome == engine::Outcome::Computed && it != net.constEnd()) {
            r.totals.net = *it;
            r.negativeNet = *it < 0;
        }
    }
    recount(report);
}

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
    // The heads' keys first; the database then leaves out the employees holding one of them, and
    // puts in its order of names only those it kept.
    db::Params headIds;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS IN (%1)").arg(placeholders(heads.size())), heads))
        headIds << r.value(0).toInt();
    const QString tagged = headIds.isEmpty() ? QString()
                                             : QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM EMPS WHERE EMPS.EMP_ID = EMP.EMP_ID "
                                                              "AND EMPS.EDPS_ID IN (%1))").arg(placeholders(headIds.size()));
    db::RowReader r(ctx.db, QStringLiteral("SELECT EMP_ID,EMP_NAME FROM EMP WHERE DOR IS NULL "
                                           "AND LOCATION IN (SELECT LOCATION_ID FROM PTAX)%1 ORDER BY EMP_NAME").arg(tagged),
                    headIds);
    while (r.next())
        if (ids.contains(r.value(0).toInt()))
            out << r.value(1).toString();
    return out;
}

} // namespace

QString waitingStage()
{
    return QStringLiteral("Waiting for other users' saves");
}

RoadResult runProcessingRoad(const PayrollContext& ctx, const RoadRequest& request, const RoadProgress& progress)
{
    RoadResult out;
    const QString pf = pfPercentMissing(ctx);
    if (!pf.isEmpty()) {
        out.status = RoadStatus::Refused;
        out.message = pf;
        return out;
    }
    // Formula heads that read one another's amounts would move pay on at every run.
    const QStringList cycles = payroll::heads::cycleMessages(payroll::heads::formulaCycles(payroll::heads::readHeadFormulas(ctx.db)));
    if (!cycles.isEmpty()) {
        out.status = RoadStatus::Refused;
        out.message = cycles.join(u'\n');
        return out;
    }
    // Other operators' saves in hand are waited for, the operator told of it and free to give up.
    MonthLock::Waited taken = MonthRunLock::acquire(ctx, MonthLock::kRunWait, [&](std::chrono::milliseconds waited, std::chrono::milliseconds bound) {
        using std::chrono::duration_cast, std::chrono::seconds;
        return !progress || progress(waitingStage(), int(duration_cast<seconds>(waited).count()), int(duration_cast<seconds>(bound).count()), QString());
    });
    const std::unique_ptr<MonthLock> lock = std::move(taken.lock);
    if (!lock) {
        if (taken.cancelled) {
            out.status = RoadStatus::Cancelled;
            out.message = QStringLiteral("Processing was cancelled while waiting for other users' saves: nothing was processed.");
            return out;
        }
        out.status = RoadStatus::Busy;
        out.message = taken.holder == MonthLock::Holder::Writers ? MonthLock::writersMessage(ctx.monthStart) : MonthRunLock::busyMessage(ctx.monthStart);
        return out;
    }
    // The month rules are read under the run's lock: nobody locks the month or processes
    // another one into its way once the run holds it.
    const MonthCheck check = checkMonthWritable(ctx, ctx.monthStart);
    if (!check.ok()) {
        out.status = RoadStatus::Refused;
        out.message = check.message;
        return out;
    }
    const auto tell = [&](const QString& stage, int done, int total, const QString& label = QString()) {
        return !progress || progress(stage, done, total, label);
    };
    // Each step counts the employees it works, from none of them to all; a step that works nobody
    // says nothing, except the loan step, which is shown with no count.
    const auto stepDone = [&](const QString& stage, int done, int total) {
        if (total > 0)
            tell(stage, done, total);
    };

    const std::vector<Picked> chosen = request.byName ? selectPicked(ctx, request.picked, request.settlementMode) : selectByCriteria(ctx, request.criteria);
    out.selected = int(chosen.size());
    if (chosen.empty() && !request.byName) {
        out.status = RoadStatus::NobodySelected;
        out.message = QStringLiteral("Employee not found.");
        return out;
    }
    QList<int> ids;
    QHash<int, Picked> byId;
    ids.reserve(qsizetype(chosen.size()));
    byId.reserve(qsizetype(chosen.size()));
    for (const Picked& p : chosen) {
        ids << p.id;
        byId.insert(p.id, p);
    }
    // The employees are computed and written in the order of their ids, so that the month's lines
    // go into the employee-and-month index one after another rather than at scattered places,
    // which a large company's index no longer holds in the page cache. What is shown keeps the
    // selection's order.
    QList<int> byIdOrder = ids;
    std::sort(byIdOrder.begin(), byIdOrder.end());
    const auto who = [&](int id) {
        const Picked p = byId.value(id);
        if (p.id)
            return p.code + QLatin1Char(' ') + p.name;
        // Outside the selection: an employee the loan step's recompute reached.
        const auto r = ctx.db.row(QStringLiteral("SELECT EMP_CODE, EMP_NAME FROM EMP WHERE EMP_ID = ?"), {id});
        return r ? r->value(0).toString() + QLatin1Char(' ') + r->value(1).toString() : QStringLiteral("Employee %1").arg(id);
    };

    // The month's leave, unless a pick by name runs where attendance brings in the present days.
    // A settlement pays a leaver's last month: no leave is credited for it.
    if (!ids.isEmpty() && !request.settlementMode && !(request.byName && ctx.settings.isY(Setting::PresentDaysValidationRequiredYN))) {
        stepDone(QStringLiteral("Leave"), 0, int(ids.size()));
        try {
            Calculate_Monthly_Leaves(ctx, byIdOrder);
        } catch (const db::DbError& e) {
            out.failures.push_back({QStringLiteral("Calculate_Monthly_Leaves"), e.dbText()});
        }
        stepDone(QStringLiteral("Leave"), int(ids.size()), int(ids.size()));
    }

    // The months the run writes are marked until its loan step has taken their instalments: a
    // run that dies or is cancelled before the step leaves them marked for the outputs to refuse.
    const bool loanStepDue = ctx.settings.isY(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary) && !request.settlementMode
                             && !byIdOrder.isEmpty() && !loanHeadsDue(ctx).isEmpty();
    if (loanStepDue)
        markLoanStepDue(ctx.db, ctx.monthStart, byIdOrder);

    stepDone(QStringLiteral("Processing"), 0, int(byIdOrder.size()));
    CalculateOptions options;
    options.panel = request.panel;
    options.employeesPerTransaction = request.employeesPerTransaction;
    CalculateResult calc = Calculate_Salary(ctx, byIdOrder, options, [&](int done, int total, const QString& label) {
        return tell(QStringLiteral("Processing"), done, total, label);
    });
    out.engine = std::move(calc.engine);
    out.processed = calc.processed;

    // Employee-months computed since their inputs last changed: the later recomputes skip them.
    QSet<int> fresh(out.processed.begin(), out.processed.end());

    // The welfare fund of the rest of the month: the processed employees' lines were written with
    // their months. Employees whose line changed are computed again so that their totals hold
    // it, and their PF and ESI record rebuilt, in one transaction.
    // The step reads the line of every employee of the month and writes those of the rest.
    const int monthCount = monthEmployeeCount(ctx);
    stepDone(QStringLiteral("Welfare Fund"), 0, monthCount);
    out.attention << rewriteWelfareFund(ctx, nullptr, fresh);
    stepDone(QStringLiteral("Welfare Fund"), monthCount, monthCount);
    // A state's fund due this month that a location has none of is said, not passed over.
    try {
        out.attention << welfareLocationNotes(ctx, ids);
    } catch (const db::DbError&) {
        out.attention << QStringLiteral("The locations' welfare funds could not be checked: the company database did not answer.");
    }

    // Loan instalments of the month into the selection's deduction lines, head by head, then the
    // rest of the month computed again so that every employee-month holds them. A settlement
    // month deducts the whole balance of each loan head already: no instalment takes its place.
    LoanStepOutcome loanStep;
    loanStep.settingOn = ctx.settings.isY(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary);
    loanStep.cancelled = calc.cancelled;
    loanStep.withGrid = bool(request.intake.loanDeduction);
    if (loanStep.settingOn && !request.settlementMode) {
        const QString stage = QStringLiteral("Loan Processing");
        const QStringList heads = calc.cancelled ? QStringList() : loanHeadsDue(ctx);
        if (calc.cancelled) {
            out.attention << QStringLiteral("Loan instalments were not taken into the month: the run was cancelled.");
        } else if (heads.isEmpty() || !request.intake.loanDeduction) {
            // The stage is shown whenever the setting asks for it, with no count when no
            // instalment falls due or no grid takes them in.
            tell(stage, 0, 0);
            if (!heads.isEmpty() && !request.intake.loanDeduction)
                out.attention << QStringLiteral("Loan instalments were not taken into the month: this run has no monthly input grid.");
        } else {
            // The selection's instalments, then the rest of the month computed again: the step's
            // total grows by the rest once it is known.
            const int selection = int(ids.size());
            stepDone(stage, 0, selection);
            QList<int> saved;
            for (const QString& head : heads) {
                if (ids.isEmpty())
                    break;
                try {
                    const IntakeResult r = request.intake.loanDeduction(ctx, head, ids);
                    saved << r.saved;
                    out.attention << r.notes;
                } catch (const db::DbError& e) {
                    out.attention << QStringLiteral("The loan instalments of %1 could not be taken into the month: %2").arg(head, e.dbText());
                    loanStep.failedHeads << head;
                }
            }
            refreshNets(ctx, out.engine, saved);
            fresh.unite(QSet<int>(saved.begin(), saved.end()));
            if (loanStep.failedHeads.isEmpty())
                clearLoanStepDue(ctx.db, ctx.monthStart, byIdOrder);
            std::vector<engine::EmployeeRequest> again;
            for (int id : monthEmployees(ctx))
                if (!fresh.contains(id))
                    again.push_back({id, std::nullopt, std::nullopt});
            const int stepTotal = selection + int(again.size());
            stepDone(stage, selection, stepTotal);
            if (!again.empty()) {
                try {
                    RecomputeResult r = recomputeEmployees(ctx, again, [&](int done, int) {
                        stepDone(stage, selection + std::min(done, int(again.size())), stepTotal);
                    });
                    for (const engine::EmployeeResult& e : r.engine.results)
                        if (e.outcome == engine::Outcome::Computed)
                            fresh.insert(e.employeeId);
                    mergeReport(out.engine, std::move(r.engine));
                    out.attention << r.problems;
                } catch (const db::DbError& e) {
                    out.attention << QStringLiteral("The month could not be recomputed with the loan instalments: %1").arg(e.dbText());
                }
            }
            stepDone(stage, stepTotal, stepTotal);
        }
    }

    // Every instalment of the month the run left unrecovered, whatever the reason, by its loan.
    if (!request.settlementMode) {
        try {
            out.attention << unrecoveredInstalments(ctx, ids, loanStep);
        } catch (const db::DbError& e) {
            out.attention << QStringLiteral("The month's loan instalments could not be checked: %1").arg(e.dbText());
        }
    }

    // TDS of the month from the year's income-tax record, for the selection.
    if (ctx.settings.isY(Setting::UpdateTDSAutomaticallyWhileProcessSalary)) {
        if (calc.cancelled) {
            out.attention << QStringLiteral("TDS was not taken into the month: the run was cancelled.");
        } else if (!request.intake.tds) {
            out.attention << QStringLiteral("TDS was not taken into the month: this run has no monthly input grid.");
        } else if (!ids.isEmpty()) {
            stepDone(QStringLiteral("TDS Processing"), 0, int(ids.size()));
            try {
                const IntakeResult r = request.intake.tds(ctx, ids);
                refreshNets(ctx, out.engine, r.saved);
                out.attention << r.notes;
            } catch (const db::DbError& e) {
                out.attention << QStringLiteral("TDS could not be taken into the month: %1").arg(e.dbText());
            }
            stepDone(QStringLiteral("TDS Processing"), int(ids.size()), int(ids.size()));
        }
    }

    // Each processed employee's PF and ESI record and arrear allocations were completed with his
    // month. The loan and TDS steps may save lines of processed employees afterwards: when they
    // run, the allocations are completed again and the record rebuilt from them, in one
    // transaction.
    // The step ends with the lists of the processed employees' PF and ESI below.
    const QString pfEsiStage = QStringLiteral("PF/ESI Processing");
    const int processedCount = int(out.processed.size());
    if (!out.processed.isEmpty()) {
        stepDone(pfEsiStage, 0, processedCount);
        const bool changedAfter = (ctx.settings.isY(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary) && !request.settlementMode)
                                  || ctx.settings.isY(Setting::UpdateTDSAutomaticallyWhileProcessSalary);
        if (changedAfter) {
            bool allocated = false;
            try {
                db::Transaction tx(ctx.db);
                UpdateArrearAllocated(ctx, out.processed);
                allocated = true;
                engine::PfEsiSelection sel;
                sel.month = ctx.monthStart;
                sel.employees = out.processed;
                const engine::PfEsiResult r = engine::updatePfEsi(ctx, sel, [&](int done, int total) {
                    if (total > 0)
                        stepDone(pfEsiStage, int(qint64(processedCount) * std::min(done, total) / total), processedCount);
                });
                tx.commit();
                for (const QString& n : r.notes)
                    if (!out.engine.notes.contains(n))
                        out.attention << n;
            } catch (const db::DbError& e) {
                out.attention << (allocated ? QStringLiteral("The PF and ESI record could not be rebuilt: %1")
                                            : QStringLiteral("The arrear allocations could not be completed: %1"))
                                     .arg(e.dbText());
            }
        }
    }

    // Everything the operator must look at, in one list, the employees in the selection's order.
    for (const engine::EmployeeResult* r : needingAWord(out.engine.results, ids)) {
        if (r->outcome != engine::Outcome::Computed)
            out.attention << QStringLiteral("%1: not processed: %2").arg(who(r->employeeId), r->reason);
        else
            out.attention << QStringLiteral("%1: the net pay is negative (%2)").arg(who(r->employeeId)).arg(r->totals.net, 0, 'f', 2);
    }
    out.attention << out.engine.ptSlabsMissing;
    // The PF and ESI record's notes come with each part of the employees and again from a later
    // rebuild: each is said once.
    for (const QString& n : out.engine.notes)
        if (!out.attention.contains(n))
            out.attention << n;
    const QSet<int> chosenIds(ids.begin(), ids.end());
    const QStringList noSlabs = locationsWithoutSlabs(ctx, chosenIds);
    if (!noSlabs.isEmpty())
        out.attention << QStringLiteral("Professional Tax has not been tagged with the following locations.") << noSlabs
                      << QStringLiteral("Professional Tax will not be processed for these locations.");
    out.attention << locationsWithOwnSlabs(ctx, chosenIds);
    if (const QStringList noHead = employeesWithoutTaxHead(ctx, chosenIds); !noHead.isEmpty())
        out.attention << QStringLiteral("Professional Tax Head has not been tagged with the following employees.") << QString()
                      << noHead;
    if (!out.processed.isEmpty()) {
        if (const QStringList esi = esiAboveCeiling(ctx, out.processed); !esi.isEmpty())
            out.attention << esiCeilingHeading(ctx) << QString() << esi;
        if (const QString outside = outsidePfWithinCeiling(ctx, out.processed); !outside.isEmpty())
            out.attention << outside;
        if (const QString outside = outsidePensionWithinCeiling(ctx, out.processed); !outside.isEmpty())
            out.attention << outside;
    }
    stepDone(pfEsiStage, processedCount, processedCount);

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
    // A note of the month (a setting below the law, say) comes from every step that computed
    // employees again: each line is said once.
    out.attention.removeDuplicates();
    out.status = calc.cancelled ? RoadStatus::Cancelled : RoadStatus::Done;
    if (calc.cancelled)
        out.message = QStringLiteral("Processing was cancelled after %1 of %2 employees.").arg(out.engine.results.size()).arg(ids.size());
    return out;
}

} // namespace zorv::payroll::processing
