#include "payroll/engine/pfesirecord.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/engine/engine.h"
#include "payroll/engine/pfesicompute.h"
#include "payroll/engine/pfesistore.h"
#include "platform/db/database.h"

namespace zorv::payroll::engine {

PfEsiResult updatePfEsi(const PayrollContext& ctx, const PfEsiSelection& sel, const std::function<void(int, int)>& progress)
{
    PfEsiResult result;
    const SettingValues& s = ctx.settings;

    PfEsiRules rules;
    statutory::Loaded pfTable = statutory::load(QStringLiteral("pf"));
    statutory::Loaded esiTable = statutory::load(QStringLiteral("esi"));
    for (const QString& m : {pfTable.message, esiTable.message})
        if (!m.isEmpty())
            result.notes << m;
    rules.pf = pfTable.table;
    rules.esi = esiTable.table;
    rules.fyStart = ctx.fyStart;
    rules.fyEnd = ctx.fyEnd;
    rules.cycles = ctx.cycles;
    rules.chargesMonth = ctx.monthStart;
    rules.pfRate = ctx.pfPercent;
    rules.employerUncapped = s.isY(Setting::EmployerPFContributionEmployeePFContributionYN);
    rules.averageDays = s.number(Setting::AverageWorkingDay);
    rules.ceilingSetting = s.number(Setting::MaximumPensionableAmount);
    rules.ceilingSettingBefore2014 = s.number(Setting::MaximumPensionableAmountBeforeSEP2014);
    {
        const QDate at = sel.month.isValid() ? QDate(sel.month.year(), sel.month.month(), 1) : ctx.monthStart;
        const bool before = at < QDate(2014, 9, 1);
        const int setting = before ? Setting::MaximumPensionableAmountBeforeSEP2014 : Setting::MaximumPensionableAmount;
        if (const auto note = ceilingSettingNote(rules.pf, QStringLiteral("eps_wage_ceiling"), at, at.addMonths(1).addDays(-1), setting,
                                                 before ? QStringLiteral("Maximum Pensionable Amount Before SEP/2014")
                                                        : QStringLiteral("Maximum Pensionable Amount"),
                                                 s.number(setting)))
            result.notes << *note;
    }

    const PfEsiInputs inputs = readPfEsiInputs(ctx, sel);
    const PfEsiComputation computed = computePfEsi(rules, inputs);
    db::Transaction tx(ctx.db);
    writePfEsiRows(ctx.db, computed.rows, int(inputs.source.size()), progress);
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
