#include "payroll/processing/processingroad.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/loanstep.h"
#include "payroll/engine/pfesirecord.h"
#include "payroll/heads/formulacycles.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/monthstates.h"
#include "payroll/processing/recompute.h"
#include "payroll/processing/runlock.h"
#include "payroll/processing/salarysheet.h"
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

// The employees with an employee-month in the salary month, within the user's locations, to be
// computed again: a settled employee's month without loss of pay.
std::vector<engine::EmployeeRequest> monthEmployees(const PayrollContext& ctx)
{
    std::vector<engine::EmployeeRequest> out;
    QSet<int> seen;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ATT.EMP_ID, EMP.LOCATION, EMP.ACSET_DATE FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
                                                          "WHERE ATT.EMP_ID > 0 AND ATT.MONTH >= ? AND ATT.MONTH <= ? "
                                                          "ORDER BY EMP.EMP_NAME, ATT.EMP_ID"),
                                           {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})) {
        const int id = r.value(0).toInt();
        if (ctx.locationAllowed(r.value(1).toInt()) && !seen.contains(id)) {
            seen.insert(id);
            out.push_back(recomputeRequest({id, std::nullopt, std::nullopt}, db::toDate(r.value(2)).isValid()));
        }
    }
    return out;
}

// How many employees have an employee-month in the salary month, within the user's locations.
int monthEmployeeCount(const PayrollContext& ctx)
{
    db::Params p{db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    const QString sql = QStringLiteral("SELECT COUNT(DISTINCT ATT.EMP_ID) FROM ATT WHERE ATT.EMP_ID > 0 AND ATT.MONTH >= ? AND ATT.MONTH <= ?")
                        + userEmployeeFilter(ctx, QStringLiteral("ATT.EMP_ID"), p);
    return ctx.db.scalar(sql, p).toInt();
}

// The results among `results` that the engine refused, ordered as the employees are in `order`;
// employees outside it after, as they came. Only these few are put in order: a large run's
// results stay where they are.
std::vector<const engine::EmployeeResult*> refusedOf(const std::vector<engine::EmployeeResult>& results, const QList<int>& order)
{
    std::vector<const engine::EmployeeResult*> flagged;
    for (const engine::EmployeeResult& r : results)
        if (r.outcome != engine::Outcome::Computed)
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

// Rewrites the month's welfare fund lines but those of `leaveAlone`, computes again the
// employees whose line changed (with the request `requests` gives him, if any), and rebuilds the
// PF and ESI record of them and of `computed`, in the caller's transaction. `refused` gets the
// employees the engine left as they were; returns what the welfare step says (a setting 35 that
// names no head). Throws db::DbError.
QStringList welfareAndRecord(const PayrollContext& ctx, const QSet<int>& leaveAlone, QList<int> computed, QStringList& refused,
                             const QHash<int, engine::EmployeeRequest>& requests = {})
{
    const WelfareRecompute wf = recomputeWelfareFund(ctx, {}, leaveAlone, requests);
    refused << wf.refused;
    for (const engine::EmployeeResult& e : wf.results)
        computed << e.employeeId;
    if (!computed.isEmpty()) {
        engine::PfEsiSelection sel;
        sel.month = ctx.monthStart;
        sel.employees = computed;
        engine::updatePfEsi(ctx, sel);
    }
    return wf.problems;
}

// The employee-months of leavers, not settled, that this run did not refresh: within the user's
// locations, and of the run's own employees (those picked by name, or those the criteria chose).
std::vector<StaleMonth> staleMonths(const PayrollContext& ctx, const QSet<int>& own, const QList<int>& processed)
{
    std::vector<StaleMonth> out;
    const QSet<int> done(processed.begin(), processed.end());
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID,EMP.EMP_CODE,EMP.EMP_NAME,EMP.LOCATION FROM ATT INNER JOIN EMP "
                                                          "ON ATT.EMP_ID = EMP.EMP_ID WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? "
                                                          "AND EMP.ACSET_DATE IS NULL AND EMP.DOR IS NOT NULL ORDER BY EMP.EMP_NAME"),
                                           {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})) {
        const int id = r.value(0).toInt();
        if (done.contains(id) || !ctx.locationAllowed(r.value(3).toInt()))
            continue;
        if (!own.contains(id))
            continue;
        out.push_back({id, r.value(1).toString(), r.value(2).toString()});
    }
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
        if (progress)
            progress(waitingStage(), int(duration_cast<seconds>(waited).count()), int(duration_cast<seconds>(bound).count()), QString());
        return true;
    });
    const std::unique_ptr<MonthLock> lock = std::move(taken.lock);
    if (!lock) {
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
        if (progress)
            progress(stage, done, total, label);
    };
    // Each step counts the employees it works, from none of them to all; a step that works nobody
    // says nothing, except the loan step, which is shown with no count.
    const auto stepDone = [&](const QString& stage, int done, int total) {
        if (total > 0)
            tell(stage, done, total);
    };
    const RoadDialogs& dialogs = request.dialogs;
    const auto inform = [&](const QString& text) {
        if (dialogs.information && !text.isEmpty())
            dialogs.information(text);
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
    // which a large company's index no longer holds in the page cache (a month of 100,000
    // employees whose names do not follow their ids took about half as long again written by
    // name). What is shown keeps the selection's order, by name: the progress label counts the
    // employees by name, and the boxes of the processing step come by name.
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
    QStringList leftAsTheyWere;   // employees whose welfare line the engine refused, with the reason

    // A failure of a step without a trap of its own ends the run here; what the steps before it
    // wrote stays written.
    try {
        // The month's leave, unless a pick by name runs where attendance brings in the present days.
        // A settlement pays a leaver's last month: no leave is credited for it.
        if (!ids.isEmpty() && !request.settlementMode && !(request.byName && ctx.settings.isY(Setting::PresentDaysValidationRequiredYN))) {
            stepDone(QStringLiteral("Leave"), 0, int(ids.size()));
            try {
                Calculate_Monthly_Leaves(ctx, byIdOrder);
            } catch (const db::DbError& e) {
                if (dialogs.failure)
                    dialogs.failure({QStringLiteral("ATT1F"), QStringLiteral("Calculate_Monthly_Leaves"), e.dbText()});
            }
            stepDone(QStringLiteral("Leave"), int(ids.size()), int(ids.size()));
        }

        // The months the run writes are marked until its loan step has taken their instalments: a
        // run that dies or fails before the step leaves them marked for the outputs to refuse.
        const bool loanStepOn = ctx.settings.isY(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary) && !request.settlementMode;
        const bool loanStepDue = loanStepOn && !byIdOrder.isEmpty() && !loanHeadsDue(ctx).isEmpty();
        if (loanStepDue)
            markLoanStepDue(ctx.db, ctx.monthStart, byIdOrder);

        // The remarks typed in the hold and stop boxes are offered again on the next pick.
        if (request.byName) {
            keepHoldStopRemark(ctx, QStringLiteral("HOLD"), request.panel.holdRemark);
            keepHoldStopRemark(ctx, QStringLiteral("STOP"), request.panel.stopRemark);
        }

        stepDone(QStringLiteral("Processing"), 0, int(byIdOrder.size()));
        CalculateOptions options;
        options.panel = request.panel;
        options.employeesPerTransaction = request.employeesPerTransaction;
        // Wages outside the slabs are told once the step has written every month, by name, each
        // with the progress label on its employee.
        std::vector<std::pair<int, QString>> outsideSlabs;
        if (dialogs.information)
            options.slabNotFound = [&](int employee, const QString& message) { outsideSlabs.emplace_back(employee, message); };
        const auto labelAt = [&](int done, int total) {
            const Picked& p = chosen[size_t(done - 1)];
            return progressLabel(done, total, p.code, p.name);
        };
        CalculateResult calc = Calculate_Salary(ctx, byIdOrder, options, [&](int done, int total, const QString& label) {
            tell(QStringLiteral("Processing"), done, total, label.isEmpty() || done < 1 ? label : labelAt(done, total));
        });
        out.engine = std::move(calc.engine);
        out.processed = calc.processed;
        if (!outsideSlabs.empty()) {
            QHash<int, int> place;
            for (int i = 0; i < ids.size(); ++i)
                place.insert(ids[i], i);
            std::stable_sort(outsideSlabs.begin(), outsideSlabs.end(),
                             [&](const auto& a, const auto& b) { return place.value(a.first) < place.value(b.first); });
            for (const auto& [employee, message] : outsideSlabs) {
                const int at = place.value(employee) + 1;
                tell(QStringLiteral("Processing"), at, int(ids.size()), labelAt(at, int(ids.size())));
                inform(message);
            }
        }

        // The end of the month rows: the chosen employees' locations without professional-tax
        // slabs; outside the settlement sheet, the leavers' employee-months the run did not
        // refresh, deleted on the operator's word, and the employees without the
        // professional-tax head.
        const QSet<int> chosenIds(ids.begin(), ids.end());
        if (const QStringList noSlabs = locationsWithoutSlabs(ctx, chosenIds); !noSlabs.isEmpty())
            inform(QStringLiteral("Professional Tax has not been tagged with the following locations.\n") + noSlabs.join(QLatin1Char('\n'))
                   + QStringLiteral("\nProfessional Tax will not be processed for these locations."));
        if (!request.settlementMode) {
            if (dialogs.chooseStale) {
                const QSet<int> own = request.byName ? QSet<int>(request.picked.begin(), request.picked.end()) : chosenIds;
                const std::vector<StaleMonth> stale = staleMonths(ctx, own, out.processed);
                if (!stale.empty()) {
                    QSet<int> listed;
                    for (const StaleMonth& s : stale)
                        listed.insert(s.employeeId);
                    QList<int> remove;
                    for (int id : dialogs.chooseStale(stale))
                        if (listed.contains(id) && !remove.contains(id))
                            remove << id;
                    deleteWronglyProcessed(ctx, remove);
                }
            }
            if (const QStringList noHead = employeesWithoutTaxHead(ctx, chosenIds); !noHead.isEmpty())
                inform(QStringLiteral("Professional Tax Head has not been tagged with the following employees.\n\n") + noHead.join(QLatin1Char('\n')));
        }

        // Employee-months computed since their inputs last changed: the later recomputes skip them.
        QSet<int> fresh(out.processed.begin(), out.processed.end());

        // The welfare fund of the rest of the month: the processed employees' lines were written
        // with their months. Employees whose line changed are computed again so that their totals
        // hold it, and their PF and ESI record rebuilt, in one transaction. The step reads the
        // line of every employee of the month and writes those of the rest.
        const int monthCount = monthEmployeeCount(ctx);
        stepDone(QStringLiteral("Welfare Fund"), 0, monthCount);
        QStringList welfareSaid;
        {
            db::Transaction tx(ctx.db);
            welfareSaid = welfareAndRecord(ctx, fresh, {}, leftAsTheyWere);
            tx.commit();
        }
        for (const QString& said : welfareSaid)
            inform(said);
        stepDone(QStringLiteral("Welfare Fund"), monthCount, monthCount);

        // Loan instalments of the month into the selection's deduction lines, head by head, then
        // the rest of the month computed again so that every employee-month holds them. A
        // settlement month deducts the whole balance of each loan head already: no instalment
        // takes its place.
        if (loanStepOn) {
            const QString stage = QStringLiteral("Loan Processing");
            const QStringList heads = loanHeadsDue(ctx);
            if (heads.isEmpty() || !request.intake.loanDeduction) {
                // The stage is shown whenever the setting asks for it, with no count when no
                // instalment falls due or no grid takes them in.
                tell(stage, 0, 0);
            } else {
                // The selection's instalments, then the rest of the month computed again: the
                // step's total grows by the rest once it is known.
                const int selection = int(ids.size());
                stepDone(stage, 0, selection);
                QList<int> saved;
                QStringList said;
                for (const QString& head : heads) {
                    if (ids.isEmpty())
                        break;
                    const IntakeResult r = request.intake.loanDeduction(ctx, head, ids);
                    saved << r.saved;
                    said << r.notes;
                }
                refreshNets(ctx, out.engine, saved);
                fresh.unite(QSet<int>(saved.begin(), saved.end()));
                clearLoanStepDue(ctx.db, ctx.monthStart, byIdOrder);
                said.removeDuplicates();
                for (const QString& n : said)
                    inform(n);
                std::vector<engine::EmployeeRequest> again;
                for (const engine::EmployeeRequest& q : monthEmployees(ctx))
                    if (!fresh.contains(q.employeeId))
                        again.push_back(q);
                const int stepTotal = selection + int(again.size());
                stepDone(stage, selection, stepTotal);
                if (!again.empty()) {
                    db::Transaction tx(ctx.db);
                    engine::RunReport rest = engine::processEmployees(ctx, again, [&](int done, int, int) {
                        stepDone(stage, selection + std::min(done, int(again.size())), stepTotal);
                    });
                    QList<int> computed;
                    for (const engine::EmployeeResult& e : rest.results)
                        if (e.outcome == engine::Outcome::Computed)
                            computed << e.employeeId;
                    // Their welfare fund lines rewritten from the gross just computed, each one
                    // whose line changed computed again with the request he was computed with.
                    // What the welfare step would say it said already.
                    QHash<int, engine::EmployeeRequest> requestOf;
                    for (const engine::EmployeeRequest& q : again)
                        requestOf.insert(q.employeeId, q);
                    welfareAndRecord(ctx, fresh, computed, leftAsTheyWere, requestOf);
                    tx.commit();
                    refreshNets(ctx, rest, computed);
                    // Wages outside the slabs of employees this run had not computed yet.
                    for (const engine::EmployeeResult& e : rest.results)
                        if (e.outcome == engine::Outcome::Computed && !e.ptSlabMissing.isEmpty())
                            inform(e.ptSlabMissing);
                    mergeReport(out.engine, std::move(rest));
                }
                stepDone(stage, stepTotal, stepTotal);
            }
        }

        // TDS of the month from the year's income-tax record, for the selection.
        if (ctx.settings.isY(Setting::UpdateTDSAutomaticallyWhileProcessSalary) && request.intake.tds && !ids.isEmpty()) {
            stepDone(QStringLiteral("TDS Processing"), 0, int(ids.size()));
            const IntakeResult r = request.intake.tds(ctx, ids);
            refreshNets(ctx, out.engine, r.saved);
            for (const QString& n : r.notes)
                inform(n);
            stepDone(QStringLiteral("TDS Processing"), int(ids.size()), int(ids.size()));
        }

        // Each processed employee's PF and ESI record and arrear allocations were completed with
        // his month. The loan and TDS steps may save lines of processed employees afterwards: when
        // they run, the allocations are completed again and the record rebuilt from them, in one
        // transaction. A failure of the record is told and the run goes on; one of the
        // allocations ends it.
        const QString pfEsiStage = QStringLiteral("PF/ESI Processing");
        const int processedCount = int(out.processed.size());
        if (!out.processed.isEmpty()) {
            stepDone(pfEsiStage, 0, processedCount);
            const bool changedAfter = loanStepOn || ctx.settings.isY(Setting::UpdateTDSAutomaticallyWhileProcessSalary);
            if (changedAfter) {
                bool allocated = false;
                try {
                    db::Transaction tx(ctx.db);
                    UpdateArrearAllocated(ctx, out.processed);
                    allocated = true;
                    engine::PfEsiSelection sel;
                    sel.month = ctx.monthStart;
                    sel.employees = out.processed;
                    engine::updatePfEsi(ctx, sel, [&](int done, int total) {
                        if (total > 0)
                            stepDone(pfEsiStage, int(qint64(processedCount) * std::min(done, total) / total), processedCount);
                    });
                    tx.commit();
                } catch (const db::DbError& e) {
                    if (!allocated)
                        throw;
                    if (dialogs.failure)
                        dialogs.failure({QStringLiteral("REPORTF"), QStringLiteral("Update_PF_ESI"), e.dbText()});
                }
            }
            stepDone(pfEsiStage, processedCount, processedCount);

            // The ESI ceiling list: the heading, a blank line, one name a line.
            if (const QStringList esi = esiAboveCeiling(ctx, out.processed); !esi.isEmpty())
                out.esiAboveCeiling = esiCeilingHeading(ctx) + QLatin1Char('\n') + QLatin1Char('\n') + esi.join(QLatin1Char('\n'));
        }
    } catch (const db::DbError& e) {
        out.status = RoadStatus::Failed;
        out.message = e.dbText();
    }

    // The employees the engine refused, in the selection's order.
    for (const engine::EmployeeResult* r : refusedOf(out.engine.results, ids))
        out.notProcessed << QStringLiteral("%1: not processed: %2").arg(who(r->employeeId), r->reason);
    for (const QString& r : leftAsTheyWere)
        if (!out.notProcessed.contains(r))
            out.notProcessed << r;
    return out;
}

} // namespace zorv::payroll::processing
