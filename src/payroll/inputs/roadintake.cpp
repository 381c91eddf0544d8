#include "payroll/inputs/roadintake.h"
#include "payroll/inputs/columngrid.h"
#include "foundation/money/moneytext.h"
#include "tax/taxrun.h"

#include <QHash>
#include <QSqlRecord>

namespace zorv::payroll::inputs {

namespace {

using processing::IntakeResult;

QList<qint64> wide(const QList<int>& ids)
{
    return QList<qint64>(ids.begin(), ids.end());
}

// The grid of the listed employees' employee-months: the road's steps work on the months the run
// has made, never on an employee whose month it could not make.
InputGrid monthGrid(const PayrollContext& ctx, const QList<int>& employees)
{
    InputGrid grid = Refresh_ATT_grid(ctx, wide(employees));
    std::erase_if(grid.rows, [](const GridRow& r) { return !r.hasMonth; });
    return grid;
}

IntakeResult save(const PayrollContext& ctx, InputGrid& grid)
{
    IntakeResult out;
    // The road's steps take TDS themselves: their saves do not.
    GridSaveOptions options;
    options.takeTds = false;
    const GridSaveResult s = Save_Records(ctx, grid, options);
    if (!s.saved) {
        out.notes << s.refusal;
        return out;
    }
    // What the save's recompute would say of the month is not the step's to tell: the step says
    // only what it could not take in.
    for (qint64 e : s.employees)
        out.saved << int(e);
    return out;
}

IntakeResult loanDeduction(const PayrollContext& ctx, const QString& head, const QList<int>& employees)
{
    if (employees.isEmpty())
        return {};
    InputGrid grid = monthGrid(ctx, employees);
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

// The work rows of the tax computations that processing runs are kept apart from those of the
// computation sheets printed at the workstations.
const QString kProcessingWorkstation = QStringLiteral("Salary processing");

// The TDS head as a column of the grid, with the month's amounts, when the grid has none: the
// month's TDS is taken whether or not the operator shows the head on the grid.
int tdsColumn(const PayrollContext& ctx, InputGrid& grid)
{
    const int column = grid.headColumn(ctx.headTDS);
    if (column >= 0)
        return column;
    const auto head = ctx.db.row(QStringLiteral("SELECT ID, EDPS, E_D FROM EDPS WHERE UPPER(EDPS) = UPPER(?) ORDER BY ID"), {ctx.headTDS.trimmed()});
    if (!head)
        return -1;
    const qint64 id = head->value(0).toLongLong();
    grid.heads.push_back({id, head->value(1).toString(), head->value(2).toString().trimmed().toUpper(), 0});
    QHash<qint64, size_t> rowOf;
    for (size_t i = 0; i < grid.rows.size(); ++i) {
        grid.rows[i].values.resize(grid.heads.size());
        rowOf.insert(grid.rows[i].empId, i);
    }
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, SUM(PAMOUNT) FROM ATTS WHERE EDPS_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                                          "GROUP BY EMP_ID"),
                                           {id, ctx.monthStart, ctx.monthEnd})) {
        const auto row = rowOf.constFind(r.value(0).toLongLong());
        if (row != rowOf.constEnd())
            grid.rows[*row].values.back() = r.value(1).toDouble();
    }
    return int(grid.heads.size()) - 1;
}

IntakeResult tds(const PayrollContext& ctx, const QList<int>& employees)
{
    if (employees.isEmpty())
        return {};
    InputGrid grid = monthGrid(ctx, employees);
    if (grid.rows.empty())
        return {};
    const int column = tdsColumn(ctx, grid);
    if (column < 0)
        return {{}, {QStringLiteral("TDS was not taken into the month: there is no salary head named %1.").arg(ctx.headTDS)}};
    // The year's tax of the employees worked out afresh from the month just computed, so that the
    // month's TDS is never the one of an earlier computation.
    QList<int> computed;
    for (const GridRow& row : grid.rows)
        if (!row.lockTds)
            computed << int(row.empId);
    IntakeResult out;
    if (!computed.isEmpty()) {
        const zorv::tax::TaxTables tables = zorv::tax::TaxTables::load();
        if (!tables.loadMessage().isEmpty())
            out.notes << tables.loadMessage();
        zorv::tax::RunRequest request;
        request.reportMonth = ctx.monthStart;
        request.employeeIds = computed;
        request.workstation = kProcessingWorkstation;
        request.mayWrite = true;     // part of the salary processing the user may run
        request.amountInWords = [](double v) { return money::inWords(v); };
        const zorv::tax::RunResult run = zorv::tax::runTaxComputation(ctx, tables, request);
        if (run.status != zorv::tax::RunStatus::Done) {
            out.notes << QStringLiteral("TDS was not taken into the month: %1").arg(run.message);
            return out;
        }
    }
    const InputGrid loaded = grid;
    switch (Update_TDS(ctx, grid, wide(computed))) {
    case GridStatus::NoColumn:       // the column is there
    case GridStatus::NoRecord:
        out.notes << QStringLiteral("TDS was not taken into the month: the year has no income-tax record.");
        return out;
    case GridStatus::Done:
        break;
    }
    for (size_t i = 0; i < grid.rows.size(); ++i) {
        std::optional<double>& cell = grid.rows[i].values[size_t(column)];
        // No tax and no line: no line of 0 is added.
        if (!loaded.rows[i].values[size_t(column)] && cell && *cell == 0)
            cell.reset();
        // A month whose TDS is already the computed one is neither written again nor recomputed.
        if (grid.rows[i].values == loaded.rows[i].values)
            grid.rows[i].dirty = false;
    }
    IntakeResult saved = save(ctx, grid);
    saved.notes = out.notes + saved.notes;
    return saved;
}

} // namespace

processing::MonthIntake roadIntake()
{
    return {loanDeduction, tds};
}

processing::IntakeResult takeMonthTds(const PayrollContext& ctx, const QList<int>& employees)
{
    return tds(ctx, employees);
}

} // namespace zorv::payroll::inputs
