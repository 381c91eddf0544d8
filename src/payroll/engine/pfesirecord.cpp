#include "payroll/engine/pfesirecord.h"
#include "foundation/context/monthlock.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/engine/engine.h"
#include "payroll/engine/pfesicompute.h"
#include "payroll/engine/pfesistore.h"
#include "platform/db/database.h"

#include <QHash>
#include <QLocale>
#include <QSqlRecord>
#include <algorithm>
#include <set>

namespace zorv::payroll::engine {

namespace {

// The dated tables and the settings of a rebuild; its notes on them.
PfEsiRules rulesOf(const PayrollContext& ctx, const PfEsiSelection& sel, QStringList& notes)
{
    const SettingValues& s = ctx.settings;
    PfEsiRules rules;
    statutory::Loaded pfTable = statutory::load(QStringLiteral("pf"));
    statutory::Loaded esiTable = statutory::load(QStringLiteral("esi"));
    for (const QString& m : {pfTable.message, esiTable.message})
        if (!m.isEmpty())
            notes << m;
    rules.pf = pfTable.table;
    rules.esi = esiTable.table;
    rules.fyStart = ctx.fyStart;
    rules.fyEnd = ctx.fyEnd;
    rules.cycles = ctx.cycles;
    rules.cyclesPrev = ctx.cyclesPrev;
    rules.chargesMonth = ctx.monthStart;
    rules.pfRate = ctx.pfPercent;
    rules.employerUncapped = s.isY(Setting::EmployerPFContributionEmployeePFContributionYN);
    rules.averageDays = s.number(Setting::AverageWorkingDay);
    // The pension wages take the statutory ceiling of each day whatever the settings hold; a
    // pension ceiling setting that differs from it is named as not applied.
    const QDate at = sel.month.isValid() ? QDate(sel.month.year(), sel.month.month(), 1) : ctx.monthStart;
    if (at.isValid())
        if (const auto note = pensionSettingNote(rules.pf, at, at.addMonths(1).addDays(-1), s))
            notes << *note;
    return rules;
}

QString monthText(const QDate& month)
{
    return QLocale(QLocale::English).toString(month, QStringLiteral("MMMM yyyy"));
}

} // namespace

PfEsiResult updatePfEsi(const PayrollContext& ctx, const PfEsiSelection& sel, const std::function<void(int, int)>& progress)
{
    // The rows written are shown as they go; the end is told whether the run ends or fails.
    struct Ended {
        const std::function<void(int, int)>& shown;
        ~Ended()
        {
            if (shown)
                shown(0, 0);
        }
    } ended{ctx.pfEsiProgress};
    PfEsiResult result;
    const PfEsiRules rules = rulesOf(ctx, sel, result.notes);
    const PfEsiInputs inputs = readPfEsiInputs(ctx, sel);
    const PfEsiComputation computed = computePfEsi(rules, inputs);
    db::Transaction tx(ctx.db);
    writePfEsiRows(ctx.db, computed.rows, int(inputs.source.size()), [&](int row, int rows) {
        if (ctx.pfEsiProgress)
            ctx.pfEsiProgress(row, rows);
        if (progress)
            progress(row, rows);
    });
    tx.commit();
    result.rows = int(computed.rows.size());
    for (const QString& m : computed.missingMonths)
        result.notes << QStringLiteral("No provident-fund or ESI rate is in force for %1; its rows were left as they were.").arg(m);

    const PfEsiChallans challans = challanAmounts(rules, computed.totals);
    result.pfChallanAmount = challans.pf;
    result.esiChallanAmount = challans.esi;
    return result;
}

} // namespace zorv::payroll::engine

namespace zorv::payroll::engine {

std::vector<QDate> stalePfEsiMonths(const PayrollContext& ctx, const QDate& first, const QDate& last)
{
    std::vector<QDate> out;
    if (!ctx.fyStart.isValid() || !ctx.fyEnd.isValid())
        return out;
    QDate from = QDate(first.year(), first.month(), 1), to = QDate(last.year(), last.month(), 1);
    from = std::max(from, QDate(ctx.fyStart.year(), ctx.fyStart.month(), 1));
    to = std::min(to, QDate(ctx.fyEnd.year(), ctx.fyEnd.month(), 1));
    if (from > to)
        return out;
    PfEsiSelection sel;
    sel.month = from;
    sel.through = to;
    QStringList notes;
    const PfEsiRules rules = rulesOf(ctx, sel, notes);
    const PfEsiInputs inputs = readPfEsiInputs(ctx, sel);
    // A settlement row moved into a later month is of the month it came from.
    QHash<qint64, QDate> movedFrom;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, OLD_MONTH FROM ATT WHERE OLD_MONTH >= ? AND OLD_MONTH <= ?"),
                                           {db::dateParam(from), db::dateParam(to.addMonths(1).addDays(-1))}))
        movedFrom.insert(r.value(0).toLongLong(), db::toDate(r.value(1)));
    std::set<QDate> months;
    for (const PfEsiRow& r : computePfEsi(rules, inputs).rows)
        if (r.changed) {
            const PfEsiSource& source = inputs.source[size_t(r.sourceIndex - 1)];
            const QDate m = movedFrom.value(source.attId, source.month);
            months.insert(QDate(m.year(), m.month(), 1));
        }
    out.assign(months.begin(), months.end());
    return out;
}

PfEsiCurrent makePfEsiCurrent(const PayrollContext& ctx, const QDate& first, const QDate& last, bool rebuild)
{
    PfEsiCurrent out;
    for (const QDate& month : stalePfEsiMonths(ctx, first, last)) {
        const QString older = QStringLiteral("The PF and ESI figures of %1 are older than its salary lines").arg(monthText(month));
        if (!rebuild) {
            out.refusal = older + QStringLiteral(": process %1 again on the salary sheet, then print.").arg(monthText(month));
            return out;
        }
        // The rebuild writes the month under its lock. A month closed by MONTH_LOCK is rebuilt all
        // the same: the lock keeps its salary lines, and the record is worked out from them.
        MonthWrite write = lockMonthForWrite(ctx, month);
        if (!write.ok()) {
            out.refusal = older + QStringLiteral(" and cannot be rebuilt now. ") + write.refusal;
            return out;
        }
        PfEsiSelection sel;
        sel.month = month;
        out.notes << updatePfEsi(ctx, sel).notes;
        out.rebuilt.push_back(month);
    }
    return out;
}

} // namespace zorv::payroll::engine
