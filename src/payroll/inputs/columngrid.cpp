/*
 * Builds the month's input grid of employees against heads, proposes loan and tax deductions in it
 * and stores what was changed. Refresh_ATT_grid() reads heads and rows, and a row's values share
 * their index with the grid's heads. setGridValue(), Update_Loan_Deduction() and Update_TDS()
 * change only the grid in memory and mark rows dirty. Save_Records() writes the dirty rows in one
 * transaction, recomputes the month and clears the marks; the automatic tax step follows after the
 * commit.
 */
#include "payroll/inputs/columngrid.h"
#include "payroll/leave/leaveledger.h"
#include "loans/loanschedule.h"
#include "foundation/context/sqllists.h"
#include "foundation/entry/entryvalues.h"
#include "payroll/inputs/monthguard.h"
#include "payroll/inputs/monthinputs.h"
#include "payroll/inputs/roadintake.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/processing/salarycalc.h"
#include "platform/db/dberror.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>

namespace zorv::payroll::inputs {

namespace {

// An employee due for the salary month (two parameters: the month's last day, then its first):
// joined by the month's end, not left before its start, not settled. Processing takes the same.
QString dueCondition()
{
    // The placeholders are positional, so a query must bind the month's end before its start for
    // this part. Someone who leaves on the 10th is still due for that month, because DOR is
    // compared with its first day.
    return QStringLiteral("EMP.DOJ <= ? AND (EMP.DOR IS NULL OR EMP.DOR >= ?) AND EMP.ACSET_DATE IS NULL");
}

QString employeeText(const db::Database& db, qint64 emp)
{
    const auto r = db.row(QStringLiteral("SELECT EMP_CODE, EMP_NAME FROM EMP WHERE EMP_ID = ?"), {emp});
    return r ? r->value(0).toString().trimmed() + QLatin1Char(' ') + r->value(1).toString() : QStringLiteral("Employee %1").arg(emp);
}

} // namespace

// Ignores case and surrounding blanks and returns the first match. The -1 for no match is also the
// number by which setGridValue() knows the loss-of-pay column, so callers have to test for it
// first.
int InputGrid::headColumn(const QString& name) const
{
    for (size_t i = 0; i < heads.size(); ++i)
        if (heads[i].name.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

InputGrid Refresh_ATT_grid(const PayrollContext& ctx, const QList<qint64>& employees)
{
    InputGrid grid;
    const db::Database& db = ctx.db;
    QHash<qint64, int> headIndex;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS, E_D, ATT_COL_NO FROM EDPS WHERE ATT_COL_NO > 0 ORDER BY ATT_COL_NO, ID"))) {
        headIndex.insert(r.value(0).toLongLong(), int(grid.heads.size()));
        grid.heads.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString().trimmed().toUpper(), r.value(3).toInt()});
    }
    // The month's employee-months, and the employees due for the month that have none yet.
    const QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.LOCATION, ATT.LOP, ATT.LOCK_TDS, ATT.ID "
                                       "FROM EMP LEFT JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID AND ATT.MONTH >= ? AND ATT.MONTH <= ? "
                                       "WHERE EMP.EMP_ID > 0 AND (ATT.ID IS NOT NULL OR (") + dueCondition() + QStringLiteral(")) "
                                       "ORDER BY EMP.EMP_CODE, CASE WHEN ATT.START_DATE IS NULL THEN 0 ELSE 1 END, ATT.ID");
    QHash<qint64, int> rowIndex;
    // The dates bind in the order of the text: start and end for the join, then end and start for
    // dueCondition(). The ATT dates stand in the join and not in WHERE, so a due employee without
    // an employee-month still comes back, with nulls in the ATT columns.
    for (const QSqlRecord& r : db.rows(sql, {ctx.monthStart, ctx.monthEnd, ctx.monthEnd, ctx.monthStart})) {
        const qint64 emp = r.value(0).toLongLong();
        // An employee with several ATT rows gets one grid row, from the first: a null START_DATE
        // sorts before the others, then the lowest ID. An empty employees list means no filter.
        if (rowIndex.contains(emp) || !ctx.locationAllowed(r.value(3).toInt()) || (!employees.isEmpty() && !employees.contains(emp)))
            continue;
        GridRow row;
        row.empId = emp;
        row.code = r.value(1).toString().trimmed();
        row.name = r.value(2).toString();
        row.lop = r.value(4).toDouble();
        row.lockTds = r.value(5).toInt() == 1;
        row.hasMonth = !r.value(6).isNull();
        // The cells start as empty optionals, which stand for no stored line and differ from a
        // stored 0.
        row.values.resize(grid.heads.size());
        rowIndex.insert(emp, int(grid.rows.size()));
        grid.rows.push_back(row);
    }
    if (grid.heads.empty() || grid.rows.empty())
        return grid;
    QSqlQuery q = db.execQuery(QStringLiteral("SELECT ATTS.EMP_ID, ATTS.EDPS_ID, ATTS.PAMOUNT FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID "
                                              "AND EDPS.ATT_COL_NO > 0 AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? ORDER BY ATTS.GROUP_NO, ATTS.ID"),
                               {ctx.monthStart, ctx.monthEnd}, true);
    while (q.next()) {
        const auto r = rowIndex.constFind(q.value(0).toLongLong());
        const auto h = headIndex.constFind(q.value(1).toLongLong());
        // Lines of employees left out above are passed over. Where an employee has several lines
        // of one head, the one with the highest GROUP_NO, then ID, comes last and stays in the
        // cell.
        if (r != rowIndex.constEnd() && h != headIndex.constEnd())
            grid.rows[size_t(*r)].values[size_t(*h)] = q.value(2).toDouble();
    }
    return grid;
}

// Returns an empty text on success and otherwise the message to show; a refused value leaves the
// cell and the marks as they were. Head -1 is the loss-of-pay column, and 0 onwards are the grid's
// heads.
QString setGridValue(const PayrollContext& ctx, InputGrid& grid, int row, int head, std::optional<double> value)
{
    if (row < 0 || row >= int(grid.rows.size()) || head < -1 || head >= int(grid.heads.size()))
        return QStringLiteral("No such cell");
    GridRow& r = grid.rows[size_t(row)];
    if (value && *value < 0)
        return QStringLiteral("Value Can't Be Negative...");
    if (value && !entry::read(*value, entry::field(QString(), entry::Kind::Amount)).ok)
        return QStringLiteral("Please Enter a Number...");
    if (head == -1) {
        const double days = value.value_or(0);
        const int monthDays = cycleDayCount(ctx);
        if (days > monthDays)
            return QStringLiteral("LWP Days Can't Be More Than %1 Days...").arg(monthDays);
        // lopChanged is kept apart from dirty because Save_Records() writes loss of pay only when
        // it was changed here; retyping the same days marks nothing.
        if (r.lop != days) {
            r.lop = days;
            r.dirty = true;
            r.lopChanged = true;
        }
        return {};
    }
    // Optionals are compared here, so an empty cell and 0 are different values, and changing one
    // into the other marks the row.
    if (r.values[size_t(head)] != value) {
        r.values[size_t(head)] = value;
        r.dirty = true;
    }
    return {};
}

GridStatus Update_Loan_Deduction(const PayrollContext& ctx, InputGrid& grid, const QString& headName)
{
    const int column = grid.headColumn(headName);
    if (column < 0)
        return GridStatus::NoColumn;
    // This month's PAID_AMT is not deducted, so an amount already saved for the month does not
    // lower the proposal. Example: 1000 due this month with 200 repaid outside salary, plus an
    // earlier 1000 of which 700 was paid, gives 800 + 300 = 1100.
    const db::Database& db = ctx.db;
    // Per loan: this month's instalment less what was repaid outside salary, plus each earlier
    // instalment's unpaid part; only loans whose instalments are not all paid.
    const auto proposals = db.rows(QStringLiteral(
        "SELECT LOAN.EMP_ID, LOAN.ID, SUM(CASE WHEN LOANDET.MONTH >= ? THEN LOANDET.AMOUNT - LOANDET.PAID_AMT_EXTRA "
        "ELSE LOANDET.AMOUNT - LOANDET.PAID_AMT - LOANDET.PAID_AMT_EXTRA END) FROM LOAN, LOANDET, EDPS "
        "WHERE LOAN.ID = LOANDET.LOAN_ID AND LOAN.EDPS_ID = EDPS.ID AND UPPER(EDPS.EDPS) = UPPER(?) AND LOANDET.MONTH <= ? "
        "AND LOANDET.LOAN_ID IN (SELECT LD.LOAN_ID FROM LOANDET LD WHERE LD.PAID_AMT_EXTRA = 0 GROUP BY LD.LOAN_ID "
        "HAVING SUM(LD.AMOUNT) - SUM(CASE WHEN LD.MONTH >= ? AND LD.MONTH <= ? THEN 0 ELSE LD.PAID_AMT END) >= 0.005) "
        "GROUP BY LOAN.EMP_ID, LOAN.ID ORDER BY LOAN.EMP_ID, LOAN.ID"),
        {ctx.monthStart, headName.trimmed(), ctx.monthEnd, ctx.monthStart, ctx.monthEnd});
    if (proposals.empty())
        return GridStatus::NoRecord;
    // What is still owed on each loan over all its instalments, with this month's counted as
    // unpaid. It caps the proposal below.
    QHash<qint64, double> balance;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LOAN_ID, SUM(AMOUNT - CASE WHEN MONTH >= ? AND MONTH <= ? THEN 0 "
                                                      "ELSE PAID_AMT + PAID_AMT_EXTRA END) FROM LOANDET GROUP BY LOAN_ID"),
                                       {ctx.monthStart, ctx.monthEnd}))
        balance.insert(r.value(0).toLongLong(), r.value(1).toDouble());
    QHash<qint64, bool> done;
    for (const QSqlRecord& p : proposals) {
        const qint64 emp = p.value(0).toLongLong();
        // Proposals come in loan ID order within an employee, so the loan with the lowest ID is
        // used and further loans are not added to it.
        if (done.contains(emp))
            continue;
        done.insert(emp, true);
        // A negative figure becomes 0, and the amount never exceeds the balance: 1100 against a
        // balance of 900 gives 900.
        double amount = std::max(0.0, p.value(2).toDouble());
        amount = std::min(amount, std::max(0.0, balance.value(p.value(1).toLongLong())));
        for (GridRow& row : grid.rows)
            if (row.empId == emp) {
                row.values[size_t(column)] = amount;
                row.dirty = true;
            }
    }
    return GridStatus::Done;
}

GridStatus Update_TDS(const PayrollContext& ctx, InputGrid& grid, const QList<qint64>& employees)
{
    const int column = grid.headColumn(ctx.headTDS);
    if (column < 0)
        return GridStatus::NoColumn;
    const db::Database& db = ctx.db;
    struct Tax {
        double next = 0, oneTime = 0, total = 0;
    };
    // Filled in ID order and only while the employee is not in it yet, so the FORM16 row with the
    // lowest ID is used.
    QHash<qint64, Tax> tax;
    // The year's deduction: the tax of the year, or what the higher rate takes from an employee without a PAN.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, NEXT_TDS, ONE_TIME_TDS, CASE WHEN TDS_HIGHER_RATE > 0 THEN TDS_HIGHER_RATE "
                                                      "ELSE TOT_TDS END FROM FORM16 WHERE FY_ID = ? ORDER BY ID"),
                                       {ctx.fyId}))
        if (!tax.contains(r.value(0).toLongLong()))
            tax.insert(r.value(0).toLongLong(), {r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()});
    if (tax.isEmpty())
        return GridStatus::NoRecord;
    // TDS of the year's other months, per employee.
    const qint64 tdsHead = grid.heads[size_t(column)].id;
    // The current month is left out of the sum because its line is the one being proposed;
    // counting it could lower the amount each time the proposal is repeated.
    QHash<qint64, double> others;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, SUM(PAMOUNT) FROM ATTS WHERE EDPS_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                                      "AND (MONTH < ? OR MONTH > ?) GROUP BY EMP_ID"),
                                       {tdsHead, ctx.fyStart, ctx.fyEnd, ctx.monthStart, ctx.monthEnd}))
        others.insert(r.value(0).toLongLong(), r.value(1).toDouble());
    for (GridRow& row : grid.rows) {
        if (row.lockTds || (!employees.isEmpty() && !employees.contains(row.empId)))
            continue;
        const auto t = tax.constFind(row.empId);
        if (t == tax.constEnd())
            continue;
        // A negative one-time figure is ignored. Example: 5000 next and 2000 one-time give 7000;
        // with 60000 for the year and 55000 in the other months, 5000 remains; with 61000 there,
        // the result is -1000 and becomes 0.
        double amount = t->next + std::max(0.0, t->oneTime);
        amount = std::min(amount, t->total - others.value(row.empId));
        amount = std::max(0.0, amount);
        row.values[size_t(column)] = amount;
        row.dirty = true;
    }
    return GridStatus::Done;
}

// Refusals come back in result.refusal, and each of them returns before tx.commit(). Notes and
// lwpHeadMissing only inform and do not stop the save.
GridSaveResult Save_Records(const PayrollContext& ctx, InputGrid& grid, const GridSaveOptions& options)
{
    GridSaveResult result;
    const WriteCheck check = checkMonthWritable(ctx);
    if (!check.allowed) {
        result.refusal = check.message;
        return result;
    }
    const db::Database& db = ctx.db;
    // The user's locations are checked again where the grid is written: a row of another
    // location's employee refuses the whole save.
    if (!ctx.userLocations.isEmpty()) {
        db::Params params;
        QSet<qint64> allowed;
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0") + userLocationFilter(ctx, params), params))
            allowed.insert(r.value(0).toLongLong());
        for (const GridRow& row : grid.rows)
            if (row.dirty && !allowed.contains(row.empId)) {
                result.refusal = QStringLiteral("You are not allowed to work on this employee's location...");
                return result;
            }
    }
    // The loss-of-pay head is looked up when loss of pay was typed.
    const bool lopTyped = std::any_of(grid.rows.begin(), grid.rows.end(), [](const GridRow& r) { return r.dirty && r.lopChanged; });
    const qint64 lwp = lopTyped ? leave::LWP_Leave_Head_Id(ctx) : 0;
    result.lwpHeadMissing = lopTyped && lwp == 0;
    // Opened before any salary is calculated, so the employee-months made below and the inputs
    // written after them belong to one commit.
    db::Transaction tx(db);
    // Employees whose month is not processed yet get the employee-month and structure lines that
    // processing makes, computed, before their inputs are written: only an employee due for the
    // month, and only when every one of them can be made.
    {
        const QHash<qint64, qint64> rows = monthRows(ctx);
        QList<int> missing;
        for (const GridRow& row : grid.rows)
            if (row.dirty && !rows.contains(row.empId) && !missing.contains(int(row.empId)))
                missing << int(row.empId);
        if (!missing.isEmpty()) {
            QSet<qint64> due;
            db::Params params{ctx.monthEnd, ctx.monthStart};
            QStringList marks;
            for (int e : missing) {
                marks << QStringLiteral("?");
                params << e;
            }
            for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE ") + dueCondition()
                                                   + QStringLiteral(" AND EMP.EMP_ID IN (%1)").arg(marks.join(QLatin1Char(','))),
                                               params))
                due.insert(r.value(0).toLongLong());
            // A single employee who is not due refuses the save for all, before any salary is
            // calculated.
            for (int e : missing)
                if (!due.contains(e)) {
                    result.refusal = QStringLiteral("%1 is not in service in %2: nothing was saved.")
                                         .arg(employeeText(db, e), ctx.monthStart.toString(QStringLiteral("MMMM-yyyy")));
                    return result;
                }
            const processing::CalculateResult made = processing::Calculate_Salary(ctx, missing, {});
            // One result other than Computed is enough to refuse: with three employees made and
            // one failing, none of the inputs is written.
            for (const engine::EmployeeResult& r : made.engine.results)
                if (r.outcome != engine::Outcome::Computed) {
                    result.refusal = QStringLiteral("The salary of %1 for %2 could not be made: %3. Nothing was saved.")
                                         .arg(employeeText(db, r.employeeId), ctx.monthStart.toString(QStringLiteral("MMMM-yyyy")), r.reason);
                    return result;
                }
            result.notes << made.engine.notes;
            for (int e : made.processed)
                result.monthsMade << e;
        }
    }
    // Each employee's loan of a deduction head that takes the month's deduction (one not yet
    // repaid outside the month with an instalment in it, the earliest loan date first, then the
    // lowest id), and each loan's instalment of the month, read once for the grid: a query per
    // cell scanned the loans for every row.
    QHash<QPair<qint64, qint64>, qint64> openLoan;
    // This month's payments are left out of the repaid sum, so a loan settled by an earlier save
    // of the same month is still found when the amount is corrected. Example: of 5000 lent, 4000
    // paid before and 1000 this month leave 1000 here, not 0. The limit of 0.005 keeps rounding
    // residue from counting as debt.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, ID FROM LOAN WHERE ID IN (SELECT LOAN_ID FROM LOANDET "
                                                      "GROUP BY LOAN_ID HAVING SUM(AMOUNT) - SUM(CASE WHEN MONTH >= ? AND MONTH <= ? THEN 0 "
                                                      "ELSE PAID_AMT + PAID_AMT_EXTRA END) >= 0.005) "
                                                      "AND ID IN (SELECT LOAN_ID FROM LOANDET WHERE MONTH >= ? AND MONTH <= ?) "
                                                      "ORDER BY LOAN_DATE, ID"),
                                       {ctx.monthStart, ctx.monthEnd, ctx.monthStart, ctx.monthEnd})) {
        const QPair<qint64, qint64> key{r.value(0).toLongLong(), r.value(1).toLongLong()};
        if (!openLoan.contains(key))
            openLoan.insert(key, r.value(2).toLongLong());
    }
    struct Instalment {
        qint64 id = 0;
        double pending = 0;
    };
    QHash<qint64, Instalment> instalmentOf;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LOAN_ID, ID, PEND_AMT FROM LOANDET WHERE MONTH >= ? AND MONTH <= ? "
                                                      "ORDER BY MONTH, ID"),
                                       {ctx.monthStart, ctx.monthEnd}))
        if (!instalmentOf.contains(r.value(0).toLongLong()))
            instalmentOf.insert(r.value(0).toLongLong(), {r.value(1).toLongLong(), r.value(2).toDouble()});
    for (const GridRow& row : grid.rows) {
        if (!row.dirty)
            continue;
        // Loss of pay made of other leave (half-paid days) stays as it is unless typed here.
        if (row.lopChanged)
            setLossOfPay(ctx, lwp, row.empId, row.lop);
        // The filled cells of a dirty row are all written again, not just the edited one, as the
        // mark is kept per row.
        for (size_t h = 0; h < grid.heads.size(); ++h) {
            // Tests the optional and not the number: an empty cell writes no line, while a typed 0
            // goes on and is written as an amount.
            if (!row.values[h])
                continue;
            const double amount = *row.values[h];
            writeHeadLine(ctx, row.empId, grid.heads[h].id, amount);
            // The month's instalment of the employee's first loan of the head not yet repaid
            // records the line's amount as paid by salary.
            const auto loan = openLoan.constFind({row.empId, grid.heads[h].id});
            if (loan == openLoan.constEnd())
                continue;
            const auto instalment = instalmentOf.constFind(*loan);
            if (instalment == instalmentOf.constEnd())
                continue;
            // PAID_AMT is set and not added to, so a corrected amount replaces the earlier one:
            // 1000 and then 800 is stored as 800.
            db.execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = ? WHERE ID = ?"), {amount, instalment->id});
            if (instalment->pending <= 0)
                result.notes << loans::Generate_Loan_Schedule(db, *loan, true);
        }
        result.employees.push_back(row.empId);
    }
    // Runs before the commit, so the inputs and the recomputed month are stored together. Its
    // problems join the notes and do not stop the save.
    result.notes << recomputeMonth(ctx, result.employees).problems;
    tx.commit();
    // The marks are cleared only after the commit; if an exception ends the function earlier, the
    // rows stay dirty and can be saved again.
    for (GridRow& row : grid.rows) {
        row.dirty = row.lopChanged = false;
        if (result.monthsMade.contains(row.empId))
            row.hasMonth = true;
    }
    result.saved = true;

    // The month's TDS of the saved employees follows their new pay, as processing takes it.
    if (options.takeTds && ctx.settings.isY(Setting::UpdateTDSAutomaticallyWhileProcessSalary) && !result.employees.empty()) {
        QList<int> saved;
        for (qint64 e : result.employees)
            saved << int(e);
        // The inputs are already committed here, so a database error becomes a note and saved
        // stays true. Exceptions of other types still leave the function.
        try {
            const processing::IntakeResult t = takeMonthTds(ctx, saved);
            result.notes << t.notes;
        } catch (const db::DbError& e) {
            result.notes << QStringLiteral("TDS could not be taken into the month: %1").arg(e.dbText());
        }
    }
    return result;
}

} // namespace zorv::payroll::inputs
