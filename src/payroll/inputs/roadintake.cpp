#include "payroll/inputs/roadintake.h"
#include "payroll/inputs/columngrid.h"

namespace zorv::payroll::inputs {

namespace {

using processing::IntakeResult;

QList<qint64> wide(const QList<int>& ids)
{
    return QList<qint64>(ids.begin(), ids.end());
}

IntakeResult save(const PayrollContext& ctx, InputGrid& grid)
{
    IntakeResult out;
    const GridSaveResult s = Save_Records(ctx, grid);
    if (!s.saved) {
        out.notes << s.refusal;
        return out;
    }
    for (qint64 e : s.employees)
        out.saved << int(e);
    out.notes << s.notes;
    return out;
}

IntakeResult loanDeduction(const PayrollContext& ctx, const QString& head, const QList<int>& employees)
{
    if (employees.isEmpty())
        return {};
    InputGrid grid = Refresh_ATT_grid(ctx, wide(employees));
    if (grid.rows.empty())
        return {};
    switch (Update_Loan_Deduction(ctx, grid, head)) {
    case GridStatus::NoColumn:
        return {{}, {QStringLiteral("The loan instalments of %1 were not taken into the month: the head has no column "
                                    "in the monthly input grid.").arg(head)}};
    case GridStatus::NoRecord:      // every loan of the head is repaid
        return {};
    case GridStatus::Done:
        break;
    }
    return save(ctx, grid);
}

IntakeResult tds(const PayrollContext& ctx, const QList<int>& employees)
{
    if (employees.isEmpty())
        return {};
    InputGrid grid = Refresh_ATT_grid(ctx, wide(employees));
    if (grid.rows.empty())
        return {};
    const InputGrid loaded = grid;
    switch (Update_TDS(ctx, grid)) {
    case GridStatus::NoColumn:
        return {{}, {QStringLiteral("TDS was not taken into the month: the TDS head has no column in the monthly input grid.")}};
    case GridStatus::NoRecord:
        return {{}, {QStringLiteral("TDS was not taken into the month: the year has no income-tax record.")}};
    case GridStatus::Done:
        break;
    }
    // A month whose TDS is already the record's is neither written again nor recomputed.
    for (size_t i = 0; i < grid.rows.size(); ++i)
        if (grid.rows[i].values == loaded.rows[i].values)
            grid.rows[i].dirty = false;
    return save(ctx, grid);
}

} // namespace

processing::MonthIntake roadIntake()
{
    return {loanDeduction, tds};
}

} // namespace zorv::payroll::inputs
