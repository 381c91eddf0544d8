#include "payroll/processing/salarycalc.h"

#include "foundation/context/settingnumbers.h"
#include "payroll/engine/pfesirecord.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/monthwriter.h"
#include "foundation/context/planstatistics.h"
#include "payroll/processing/recompute.h"
#include "platform/db/dberror.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace zorv::payroll::processing {

namespace {

constexpr int kChunk = 250;

// The engine's inputs as they stand once the plan is written: the month row and the structure
// lines of the plan, new lines under provisional keys after every stored one.
struct Patched {
    engine::EmployeeInputs in;
    QHash<qint64, size_t> newLines;   // provisional key -> index in the plan's lines
    QHash<qint64, size_t> planned;    // stored key -> index in the plan's lines
};

Patched patch(engine::EmployeeInputs in, const EmployeePlan& plan)
{
    Patched p;
    in.month.exists = true;
    if (plan.insertRow)
        in.month.id = 0;
    in.month.lop = plan.row.lop;
    in.month.arrear = plan.row.arrear;
    const QSet<qint64> purge(plan.purge.begin(), plan.purge.end());
    std::vector<engine::Line> lines;
    qint64 top = 0;
    for (const engine::Line& l : in.lines) {
        top = std::max(top, l.id);
        if (!purge.contains(l.id))
            lines.push_back(l);
    }
    for (size_t i = 0; i < plan.lines.size(); ++i) {
        const StructureLine& s = plan.lines[i].line;
        engine::Line* target = nullptr;
        if (plan.lines[i].insert) {
            engine::Line fresh;
            fresh.id = ++top;
            fresh.headId = s.headId;
            fresh.group = 1;
            lines.push_back(fresh);
            target = &lines.back();
            p.newLines.insert(fresh.id, i);
        } else {
            for (engine::Line& l : lines)
                if (l.id == s.id)
                    target = &l;
            p.planned.insert(s.id, i);
        }
        if (target) {
            target->amount = s.amount;
            target->baseAmount = s.base;
            target->amountPrv = s.amountPrv;
            target->minusAmount = s.minus;
        }
    }
    in.lines = std::move(lines);
    p.in = std::move(in);
    return p;
}

bool sameAmounts(const engine::Line& a, const engine::Line& b)
{
    return a.amount == b.amount && a.pamount == b.pamount && a.pamountPrv == b.pamountPrv && a.employerAmount == b.employerAmount
           && a.onAmt == b.onAmt && a.onAmtPrv == b.onAmtPrv && a.esiBaseEmplr == b.esiBaseEmplr && a.exemption == b.exemption
           && a.pexemption == b.pexemption;
}

bool sameTotals(const engine::Totals& t, const engine::Month& m, double lop)
{
    return m.workDays == t.workDays && m.printDays == t.periodDays - lop && m.totalEarnings == t.totalEarnings
           && m.totalDeductions == t.totalDeductions && m.net == t.net && m.nonPayslipNet == t.nonPayslipNet;
}

// Writes one computed employee: the plan with the engine's amounts, only what changed.
void writeEmployee(MonthWriter& writer, engine::EngineRun& run, const EmployeePlan& plan, const engine::EmployeeInputs& stored,
                   const Patched& patched, const engine::EmployeeResult& result)
{
    if (plan.insertRow)
        writer.insertRow(plan.employeeId, plan.row, result.totals);
    else if (plan.rowChanged || !sameTotals(result.totals, stored.month, plan.row.lop))
        writer.updateRow(plan.stored, plan.row, result.totals);

    QHash<qint64, const engine::Line*> before;
    for (const engine::Line& l : stored.lines)
        before.insert(l.id, &l);
    std::vector<LineWrite> inserts;
    for (const engine::Line& l : result.lines) {
        if (patched.newLines.contains(l.id)) {
            inserts.push_back({plan.lines[patched.newLines.value(l.id)].line, l});
            continue;
        }
        const auto planned = patched.planned.constFind(l.id);
        const engine::Line* was = before.value(l.id);
        if (planned != patched.planned.constEnd()) {
            // The structure columns as they will stand, the engine's full-month amount included.
            const PlannedLine& pl = plan.lines[*planned];
            StructureLine now = pl.line;
            StructureLine stored = pl.stored;
            now.amount = l.amount;
            stored.amount = was ? was->amount : stored.amount;
            if (!(now == stored) || !was || !sameAmounts(*was, l))
                writer.updateStructureLine({pl.line, l});
        } else if (!was || !sameAmounts(*was, l)) {
            writer.updateAmounts(was, l);
        }
    }
    writer.deleteLines(plan.purge);
    writer.insertLines(plan.employeeId, 1, inserts);
    run.writeExtras(result);
}

void say(QStringList& notes, const QStringList& more)
{
    for (const QString& n : more)
        if (!notes.contains(n))
            notes << n;
}

// Completes the months of the employees written in the open transaction before it commits: their
// welfare fund lines (each employee whose line changed computed again, by `welfareRun`), the
// withdrawal of their arrear allocations that were never paid, and then their PF and ESI record
// from the lines as they now stand. A kill at any moment so leaves each employee-month wholly as
// it was or wholly processed. `pending` gets the totals of the employees computed again. Throws
// db::DbError.
void completeMonths(const PayrollContext& ctx, std::vector<engine::EmployeeResult>& pending,
                    const QHash<int, engine::EmployeeRequest>& requests, engine::EngineRun* welfareRun, QStringList& notes)
{
    QList<int> ids;
    for (const engine::EmployeeResult& r : pending)
        ids << r.employeeId;
    if (ids.isEmpty())
        return;
    if (welfareRun) {
        // The setting's own problems are said by the welfare step of the whole month.
        WelfareRecompute wf = recomputeWelfareFund(ctx, ids, {}, requests, welfareRun);
        say(notes, wf.refused);
        QHash<int, size_t> at;
        for (size_t i = 0; i < pending.size(); ++i)
            at.insert(pending[i].employeeId, i);
        for (engine::EmployeeResult& r : wf.results) {
            r.lines = {};
            r.historyWrites = {};
            pending[at.value(r.employeeId)] = std::move(r);
        }
    }
    UpdateArrearAllocated(ctx, ids);
    engine::PfEsiSelection sel;
    sel.month = ctx.monthStart;
    sel.employees = ids;
    say(notes, engine::updatePfEsi(ctx, sel).notes);
}

QString labelOf(const EmployeeFacts& e, int done, int total)
{
    return progressLabel(done, total, e.code, e.name);
}

} // namespace

QString progressLabel(int done, int total, const QString& code, const QString& name)
{
    return QStringLiteral("%1/%2. - %3: %4").arg(done).arg(total).arg(code, name);
}

CalculateResult Calculate_Salary(const PayrollContext& ctx, const QList<int>& employees, const CalculateOptions& options,
                                 const StepProgress& progress)
{
    CalculateResult out;
    const int total = int(employees.size());
    std::function<void(int, const QString&)> slabNotFound = options.slabNotFound;
    if (!slabNotFound && ctx.slabNotFound)
        slabNotFound = [&ctx](int, const QString& message) { ctx.slabNotFound(message); };
    const auto refuse = [&](int emp, const QString& reason) {
        engine::EmployeeResult r;
        r.employeeId = emp;
        r.reason = reason;
        engine::EngineRun::tally(out.engine, std::move(r));
    };
    std::unique_ptr<engine::EngineRun> run;
    // Computes again the employees whose welfare fund line changed: a run of its own, whose
    // formula inputs do not replace those of the part of the employees in hand.
    std::unique_ptr<engine::EngineRun> welfareRun;
    QStringList saidOnce;
    MonthConstants constants;
    try {
        constants = readMonthConstants(ctx);
        run = std::make_unique<engine::EngineRun>(ctx, &out.engine.notes);
        if (!ctx.settings.text(Setting::WelFareFundEDPSName).trimmed().isEmpty())
            welfareRun = std::make_unique<engine::EngineRun>(ctx, &saidOnce);
    } catch (const db::DbError& e) {
        out.engine.notes << QStringLiteral("The salary heads could not be read: %1").arg(e.dbText());
        for (int emp : employees)
            refuse(emp, QStringLiteral("the salary heads could not be read"));
        return out;
    }
    MonthWriter writer(ctx.db);
    db::PlanStatistics statistics(ctx.db);
    {
        const QString emp = QStringLiteral("EMP_ID");
        statistics.refreshStale({{QStringLiteral("EMPS"), {emp, QStringLiteral("EDPS_ID"), QStringLiteral("ESIYN")}},
                                 {QStringLiteral("ATT"), {emp, QStringLiteral("MONTH")}},
                                 {QStringLiteral("ATTS"), {emp, QStringLiteral("MONTH"), QStringLiteral("GROUP_NO"), QStringLiteral("EDPS_ID")}},
                                 {QStringLiteral("INCR"), {emp, QStringLiteral("INCR_ID")}},
                                 {QStringLiteral("INCRDET"), {QStringLiteral("INCR_ID")}},
                                 {QStringLiteral("EMPEDPSREMARK"), {emp}},
                                 {QStringLiteral("EMP_UDF"), {emp}},
                                 {QStringLiteral("PRV_LWP"), {emp, QStringLiteral("MONTH")}},
                                 {QStringLiteral("LEAVETRAN"), {emp, QStringLiteral("DOC_DATE")}},
                                 {QStringLiteral("PF_ESI"), {QStringLiteral("ATT_ID")}},
                                 {QStringLiteral("SAVING"), {emp}}});
    }
    const int perTransaction = std::max(1, options.employeesPerTransaction);
    int done = 0;
    for (qsizetype at = 0; at < employees.size(); at += kChunk) {
        const QList<int> part = employees.mid(at, kChunk);
        MonthInputs month;
        std::vector<EmployeePlan> plans;
        std::vector<engine::EmployeeInputs> inputs;
        QHash<int, engine::EmployeeRequest> requestOf;
        try {
            month = readMonthInputs(ctx, constants, part);
            std::vector<engine::EmployeeRequest> requests;
            for (int emp : part) {
                plans.push_back(planEmployee(ctx, constants, month, emp, options.panel));
                engine::EmployeeRequest q;
                q.employeeId = emp;
                q.lop = plans.back().row.lop;
                q.arrearDays = plans.back().row.arrear;
                requests.push_back(q);
                requestOf.insert(emp, q);
            }
            inputs = run->read(requests);
        } catch (const db::DbError& e) {
            for (int emp : part) {
                refuse(emp, QStringLiteral("the inputs could not be read: %1").arg(e.dbText()));
                ++done;
            }
            if (progress)
                progress(done, total, QString());
            continue;
        }
        // Employees written in one transaction, kept until it commits.
        std::vector<engine::EmployeeResult> pending;
        std::unique_ptr<db::Transaction> tx;
        const auto fail = [&](const QString& reason) {
            writer.discard();
            tx.reset();
            for (engine::EmployeeResult& r : pending) {
                r.outcome = engine::Outcome::Refused;
                r.reason = reason;
                engine::EngineRun::tally(out.engine, std::move(r));
            }
            pending.clear();
        };
        const auto settle = [&] {
            if (!tx)
                return;
            try {
                writer.flush();
                completeMonths(ctx, pending, requestOf, welfareRun.get(), out.engine.notes);
                tx->commit();
            } catch (const db::DbError& e) {
                fail(QStringLiteral("the results could not be saved: %1").arg(e.dbText()));
                return;
            }
            tx.reset();
            const MonthWriter::Added added = writer.takeAdded();
            statistics.added(QStringLiteral("ATT"), added.rows);
            statistics.added(QStringLiteral("ATTS"), added.lines);
            std::vector<std::pair<int, QString>> slabMessages;
            for (engine::EmployeeResult& r : pending) {
                out.processed << r.employeeId;
                if (!r.ptSlabMissing.isEmpty())
                    slabMessages.emplace_back(r.employeeId, r.ptSlabMissing);
                engine::EngineRun::tally(out.engine, std::move(r));
            }
            pending.clear();
            if (slabNotFound)
                for (const auto& [employee, message] : slabMessages)
                    slabNotFound(employee, message);
        };
        for (size_t i = 0; i < plans.size(); ++i) {
            const EmployeePlan& plan = plans[i];
            const Patched patched = patch(inputs[i], plan);
            engine::EmployeeResult result = run->compute(patched.in);
            ++done;
            // Wages outside the slabs are told before the next employee, once the employee's
            // transaction is committed, so that no box waits with the database held.
            bool tell = false;
            if (result.outcome != engine::Outcome::Computed) {
                engine::EngineRun::tally(out.engine, std::move(result));
            } else {
                const int emp = result.employeeId;
                try {
                    if (!tx)
                        tx = std::make_unique<db::Transaction>(ctx.db);
                    // The ESI mark goes with the transaction's other employees' marks, in one
                    // statement when it commits, rather than one of its own.
                    writer.markEsi(result.employeeId, result.esiHeadId, std::exchange(result.esiMark, engine::EsiMark::Keep), ctx.monthStart);
                    writeEmployee(writer, *run, plan, inputs[i], patched, result);
                    // The lines are in the database now; a large company's run would otherwise
                    // keep every employee's lines in memory to the end.
                    result.lines = {};
                    result.historyWrites = {};
                    pending.push_back(std::move(result));
                } catch (const db::DbError& e) {
                    pending.push_back(std::move(result));
                    fail(QStringLiteral("the results could not be saved: %1").arg(e.dbText()));
                }
                tell = slabNotFound && !pending.empty() && pending.back().employeeId == emp && !pending.back().ptSlabMissing.isEmpty();
                if (int(pending.size()) >= perTransaction && !tell)
                    settle();
            }
            if (progress)
                progress(done, total, labelOf(month.employees.value(plan.employeeId), done, total));
            if (tell)
                settle();
        }
        settle();
    }
    return out;
}

} // namespace zorv::payroll::processing
