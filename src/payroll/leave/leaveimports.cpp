/*
 * Brings leave days into the monthly grid or the ledger from a workbook, the time office's counts
 * and the daily register. The workbook import checks the headings first, then takes the employee
 * rows one at a time, and changes only the grid in memory. The time office fill also stops at the
 * grid. The register path goes to the ledger in two steps: registerLwp works out a plan without
 * writing, and applyRegisterLwp books that plan under the month's lock, so both must be given the
 * same context. The template and the import share their heading constants, which keeps a blank
 * workbook readable by the import.
 */
#include "payroll/leave/leaveimports.h"
#include "foundation/context/typednumber.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/entry/entryvalues.h"
#include "payroll/processing/monthrules.h"
#include "platform/paths/paths.h"
#include "platform/workbook/cellref.h"
#include "platform/workbook/markedcopy.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlRecord>
#include <optional>
#include <set>

namespace zorv::leave {

namespace {

// The column that marks a row whose code is of no employee.
constexpr int kInvalidCodeColumn = 3;

// A day count of a workbook cell: the number its text begins with, 0 for a blank cell or a text
// that begins with none. Only a figure past the amount limit is a fault, naming the cell.
std::optional<double> dayCell(const workbook::Sheet& sheet, int row, int column, QString* fault)
{
    const workbook::Cell& c = sheet.cell(row, column);
    const entry::Field f = entry::unboundedNumber(QStringLiteral("Row %1, column %2").arg(row).arg(workbook::columnLetters(column)),
                                                  entry::Kind::Number);
    // A numeric cell skips the text parser and goes straight to the range check. A blank cell is
    // parsed as empty text, which counts as 0 days.
    const payroll::TypedNumber typed =
        c.kind == workbook::CellKind::Number ? payroll::TypedNumber{} : payroll::typedNumber(c.isEmpty() ? QString() : c.toString(), f.caption);
    const entry::Value v = typed.ok ? entry::read(c.kind == workbook::CellKind::Number ? c.value.toDouble() : typed.number, f)
                                    : entry::Value{false, false, 0, QString(), typed.error};
    // A trailing "..." is cut off, since the message ends up in a list of bad cells.
    if (!v.ok) {
        *fault = v.error.endsWith(QLatin1String("...")) ? v.error.chopped(3) : v.error;
        return std::nullopt;
    }
    return v.number;
}

} // namespace

MonthlyImportResult importMonthlyLeave(const payroll::PayrollContext& ctx, MonthlyLeaveGrid& grid, const workbook::Sheet& sheet,
                                       const std::function<void(const EntryResult&)>& told)
{
    const db::Database& db = ctx.db;
    MonthlyImportResult result;
    const QString present = QLatin1String(kPresentDaysHeading);
    // Rows come in ID order and emplace keeps the first entry, so of two heads whose names differ
    // only in case or outer spaces the one with the lower ID is used. Headings are upper-cased in
    // the same way before the lookup.
    std::map<QString, qint64> heads;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LEAVE_HEAD, ID FROM LEAVEMST ORDER BY ID")))
        heads.emplace(r.value(0).toString().trimmed().toUpper(), r.value(1).toLongLong());
    // Columns with a heading, and where the day total stops (the first blank heading).
    std::vector<std::pair<int, QString>> columns;
    // One past the last column scanned, so without a blank heading the total runs through column
    // 100.
    int totalEnd = 101;
    // A blank heading ends the day total but not the scan. With headings in D, E and G, totalEnd
    // becomes 6: the total adds D and E, while G is still read and put into the grid.
    for (int c = kFirstDayColumn; c <= 100; ++c) {
        const QString heading = sheet.text(1, c).trimmed().toUpper();
        if (heading.isEmpty()) {
            totalEnd = std::min(totalEnd, c);
            continue;
        }
        if (heading != present && !heads.count(heading))
            result.missingHeads << sheet.text(1, c).trimmed();
        columns.emplace_back(c, heading);
    }
    // Leaving here, before a row is touched, reports the unknown headings together and guarantees
    // that heads.at() finds each remaining heading further down.
    if (!result.missingHeads.isEmpty())
        return result;

    std::vector<int> unknownRows;
    // The first blank code ends the list, so rows below a gap are not read.
    for (int row = 2; row <= 60000; ++row) {
        const QString code = sheet.text(row, 1).trimmed();
        if (code.isEmpty())
            break;
        const auto emp = db.row(QStringLiteral("SELECT EMP_ID, DOJ FROM EMP WHERE EMP_CODE = ?"), {code});
        if (!emp) {
            result.unknownCodes << code;
            unknownRows.push_back(row);
            continue;
        }
        // A cell that holds no day count names the row, which is left out; the others go on.
        std::map<int, double> days;
        // The whole row is read before it is judged, so that each bad cell in it is named in one
        // run and none of its good cells reaches the grid.
        QStringList faults;
        for (const auto& [c, heading] : columns) {
            QString fault;
            const std::optional<double> v = dayCell(sheet, row, c, &fault);
            if (v)
                days[c] = *v;
            else if (!fault.isEmpty())
                faults << fault;
        }
        if (!faults.isEmpty()) {
            result.badCells << faults;
            continue;
        }
        double total = 0;
        for (int c = 4; c < totalEnd; ++c)
            total += days[c];
        // The days of the month, from the day of joining for one who joined in it.
        const QDate doj = db::toDate(emp->value(1));
        // Example: with 30 cycle days and a joining date on the 10th of this month the limit is 30
        // + 1 - 10 = 21, as the joining day itself counts. A total of 21 passes and 21.5 stops the
        // import.
        const int limit = doj.isValid() && doj.year() == ctx.monthStart.year() && doj.month() == ctx.monthStart.month()
            ? grid.cycleDays + 1 - doj.day()
            : grid.cycleDays;
        // This return also skips the marked copy below, so unknown codes met so far are listed in
        // the result but no file is written for them.
        if (total > limit) {
            result.overLimitCode = code;
            return result;
        }
        // An employee who exists but is not shown in this grid is passed over without a message
        // and is not counted. The limit check comes earlier, so such a row can still stop the
        // import.
        const int gridRow = grid.rowOf(emp->value(0).toLongLong());
        if (gridRow < 0)
            continue;
        ++result.rows;
        // Columns are applied from left to right. Present days also set the loss-of-pay head, so a
        // column for that head further right replaces the figure worked out from them.
        for (const auto& [c, heading] : columns) {
            const double value = days[c];
            if (heading == present) {
                const EntryResult r = enterPresentDays(grid, gridRow, value);
                // A refusal concerns this one cell: the row stays counted and its other head
                // columns are still put in.
                if (!r.ok()) {
                    result.refusedPresentDays.emplace_back(code, r);
                    if (told)
                        told(r);
                }
                continue;
            }
            // A head can be in LEAVEMST and yet have no column in this grid; its days are then
            // dropped.
            const int h = grid.headIndex(heads.at(heading));
            if (h >= 0)
                grid.rows[size_t(gridRow)].values[size_t(h)] = value;
        }
    }
    if (!unknownRows.empty()) {
        // The caller's sheet is const, so the marks go into a copy.
        workbook::Sheet marked = sheet;
        for (const int row : unknownRows)
            marked.setCell(row, kInvalidCodeColumn, workbook::Cell{workbook::CellKind::Text, QStringLiteral("Invalid Code")});
        result.markedFile = workbook::saveMarkedCopy(marked, unknownRows, {{kInvalidCodeColumn, 0}}, ctx.userName, QStringLiteral("LEAVE-"));
    }
    return result;
}

void registerMonthlyLeaveTemplate()
{
    workbook::registerTemplate(QLatin1String(kMonthlyLeaveTemplate), [](workbook::WorkbookWriter& book) {
        workbook::Worksheet& ws = book.addSheet(QStringLiteral("Leave"));
        // Sheet columns count from 1 and the array from 0, hence the c + 1.
        for (int c = 0; c < int(std::size(kMonthlyLeaveColumns)); ++c)
            ws.setText(1, c + 1, QLatin1String(kMonthlyLeaveColumns[c]));
        ws.setText(1, kFirstDayColumn, QLatin1String(kPresentDaysHeading));
        // The bold range runs to column 16 (P), which leaves twelve formatted columns, E to P, for
        // the head names the user types.
        ws.setBold(workbook::CellRange{1, 1, 1, kFirstDayColumn + 12});
        ws.freezePanes(1, 2);
        ws.setColumnWidth(1, kFirstDayColumn + 12, 14);
    });
}

QString monthlyLeaveExportFile(const QString& user, const QDate& month)
{
    // Every character outside letters, digits, underscore and hyphen becomes an underscore, so the
    // name cannot add a folder level: "pay.desk 1" gives "pay_desk_1".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString who = user.trimmed();
    who.replace(unsafe, QStringLiteral("_"));
    if (who.isEmpty())
        who = QStringLiteral("USER");
    const QString dir = paths::folder(QStringLiteral("PrintReport/") + who);
    // The execute bit is needed on Unix for the owner to enter the folder.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stem = dir + QStringLiteral("LEAVE_") + month.toString(QStringLiteral("yyyy-MM")) + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmsszzz"));
    QString file = stem + QStringLiteral(".xlsx");
    // Should the timed name exist already, the suffixes _2, _3 and so on are tried until one is
    // free.
    for (int n = 2; QFile::exists(file); ++n)
        file = stem + QStringLiteral("_%1.xlsx").arg(n);
    return file;
}

int fillGridFromTimeOffice(MonthlyLeaveGrid& grid, const TimeOfficeCounts& counts)
{
    int filled = 0;
    for (GridRow& row : grid.rows) {
        // Clearing comes before the lookup, so an employee without counts ends with empty cells
        // instead of figures from an earlier fill.
        for (auto& v : row.values)
            v.reset();
        const auto e = counts.find(row.code.trimmed().toUpper());
        if (e == counts.end())
            continue;
        for (size_t h = 0; h < grid.heads.size(); ++h) {
            // The grid's head name is compared with the keys of the counts, upper-cased and
            // trimmed on the grid side only. The keys must therefore arrive in upper case and
            // without outer spaces.
            const auto c = e->second.find(grid.heads[h].name.trimmed().toUpper());
            if (c != e->second.end()) {
                row.values[h] = c->second;
                ++filled;
            }
        }
    }
    return filled;
}

RegisterLwp registerLwp(const payroll::PayrollContext& ctx)
{
    const db::Database& db = ctx.db;
    RegisterLwp plan;
    plan.lwpHead = LWP_Leave_Head_Id(ctx);
    if (plan.lwpHead == 0)
        return plan;
    // The register is counted over the pay cycle, which need not be the calendar month, while the
    // ledger rows further down are looked up by calendar month because that is how they are
    // booked.
    const payroll::CycleRow cycle = monthCycle(ctx);
    db::Params p{db::dateParam(cycle.start), db::dateParam(cycle.end)};
    // The clause adds its values to p, so it has to be the last part with placeholders in the
    // statement.
    const QString loc = locationClause(ctx, p);
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ATTOT.EMP_ID, SUM(CASE WHEN ATTOT.APL = 'H' THEN 0.5 WHEN ATTOT.APL = 'A' THEN 1 ELSE 0 END) "
                                                      "FROM ATTOT, EMP WHERE ATTOT.EMP_ID = EMP.EMP_ID AND ATTOT.EMP_ID > 0 "
                                                      "AND ATTOT.MONTH >= ? AND ATTOT.MONTH <= ?")
                                           + loc + QStringLiteral(" GROUP BY ATTOT.EMP_ID"),
                                       p))
        if (r.value(1).toDouble() > 0)
            plan.days[r.value(0).toLongLong()] = r.value(1).toDouble();
    const QDate first = ctx.monthStart;
    std::set<qint64> seen;
    db::Params sp{kTaken, plan.lwpHead, db::dateParam(first), db::dateParam(first.addDays(first.daysInMonth() - 1))};
    const QString sloc = locationClause(ctx, sp);
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LEAVETRAN.EMP_ID FROM LEAVETRAN, EMP WHERE LEAVETRAN.EMP_ID = EMP.EMP_ID "
                                                      "AND LEAVETRAN.DOC_TYPE = ? AND LEAVETRAN.LEAVE_HEAD_ID = ? "
                                                      "AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ?")
                                           + sloc + QStringLiteral(" ORDER BY LEAVETRAN.ID"),
                                       sp)) {
        const qint64 emp = r.value(0).toLongLong();
        // A row is stale when its employee has no count, or when it is a further row of a counted
        // one. Three rows of a counted employee and one of an uncounted employee give 2 + 1 = 3.
        if (!plan.days.count(emp) || !seen.insert(emp).second)
            ++plan.staleRows;
    }
    return plan;
}

RegisterImportStatus applyRegisterLwp(const payroll::PayrollContext& ctx, const RegisterLwp& plan, bool removeStale, QString* refusal)
{
    const db::Database& db = ctx.db;
    if (plan.lwpHead == 0)
        return RegisterImportStatus::NoLwpHead;
    // Only a month being processed or locked keeps the rows off: later months processed do not.
    const payroll::MonthGuard guard = payroll::guardMonthLock(ctx);
    if (!guard.ok()) {
        if (refusal)
            *refusal = guard.message();
        return guard.check.refusal == payroll::MonthRefusal::MonthLocked ? RegisterImportStatus::MonthLocked
                                                                         : RegisterImportStatus::MonthRefused;
    }
    const QDate first = ctx.monthStart;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    db::Transaction tx(db);
    // Booking reduces each counted employee to one row, so their surplus rows go even when
    // removeStale is false.
    for (const auto& [emp, days] : plan.days)
        bookMonthTaken(db, emp, first, plan.lwpHead, days, TakenBy::MonthlyGrid, true);
    std::set<qint64> kept;
    for (const auto& [emp, days] : plan.days)
        kept.insert(emp);
    // Only employees outside the plan are left to clear here. The location clause keeps the
    // deletion to the employees this user may see, the same limit registerLwp counted under.
    if (removeStale) {
        db::Params sp{kTaken, plan.lwpHead, db::dateParam(first), db::dateParam(last)};
        const QString sloc = locationClause(ctx, sp);
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LEAVETRAN.ID, LEAVETRAN.EMP_ID FROM LEAVETRAN, EMP WHERE LEAVETRAN.EMP_ID = EMP.EMP_ID "
                                                          "AND LEAVETRAN.DOC_TYPE = ? AND LEAVETRAN.LEAVE_HEAD_ID = ? "
                                                          "AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ?")
                                               + sloc,
                                           sp))
            if (!kept.count(r.value(1).toLongLong()))
                db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {r.value(0)});
    }
    tx.commit();
    return RegisterImportStatus::Done;
}

} // namespace zorv::leave
