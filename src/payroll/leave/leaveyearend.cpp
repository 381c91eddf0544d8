/*
 * Closes one leave year and opens the next by writing rows into LEAVETRAN. The closing side sums
 * each balance up to a date and books what may not be carried forward as an ADJUST row; the
 * opening side books entitlements as EARN rows, from the leave heads, from a workbook or one at a
 * time on screen. Each write first asks lockLeaveMonth() for the month and gives up on a refusal,
 * and the multi-row writers open their transaction after that. Rows are found again by employee,
 * head, type and date, so repeating a run rewrites them instead of adding to them. The location
 * rule of the user limits which employees are read or changed.
 */
#include "payroll/leave/leaveyearend.h"
#include "foundation/context/typednumber.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/entry/entryvalues.h"
#include "platform/workbook/cellref.h"
#include "platform/workbook/workbookreader.h"

#include <QSqlRecord>
#include <map>
#include <set>

namespace zorv::leave {

// The two dates depend on the open year's bounds and on the kind of leave year. With an open year
// of 1 April 2024 to 31 March 2025, a financial leave year gives 31 March 2024 and 1 April 2025,
// so here the two dates are a year apart and both lie outside the open year.
LeaveYearDates leaveYearDates(const payroll::PayrollContext& ctx)
{
    // A financial leave year closes on the day before the open year, the date the balances
    // carried in from the previous year's database stand on, and the next allotment falls on the
    // first day of the next financial year: the next year's database carries it in with every
    // other row of this one's ledger (importLeaveBalances).
    if (ctx.leaveYearIsFinancial())
        return {QDate(ctx.fyStart.year(), 3, 31), QDate(ctx.fyEnd.year(), 4, 1)};
    // For the same open year this gives 31 December 2024 and 1 January 2025, two consecutive days
    // inside it.
    return {QDate(ctx.fyStart.year(), 12, 31), QDate(ctx.fyEnd.year(), 1, 1)};
}

namespace {

// Resolves the location rule once into a set of ids, so that lapseLeave() can test both the old
// ADJUST rows and the balances against the same employees without joining EMP in either query.
std::set<qint64> reachableEmployees(const payroll::PayrollContext& ctx)
{
    db::Params p;
    const QString loc = locationClause(ctx, p);
    std::set<qint64> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0") + loc, p))
        out.insert(r.value(0).toLongLong());
    return out;
}

} // namespace

// Works as a recalculation: it collects the ADJUST rows already on the date, computes what is due
// as if they did not exist, then updates, inserts or deletes until the two agree. The order
// matters, because the deletion at the end relies on `kept` holding each row that was updated or
// inserted.
LapseResult lapseLeave(const payroll::PayrollContext& ctx, const QDate& till, const std::function<void(int, int)>& progress)
{
    const db::Database& db = ctx.db;
    LapseResult result;
    // Declared before the transaction so that it is destroyed after it: the month stays held until
    // the transaction has ended.
    payroll::MonthWrite lock;
    // A till date before the open year (the day the carried balances stand on) changes the
    // balances every month of the year starts from: the year's first month is the one held.
    result.refusal = lockLeaveMonth(ctx, till < ctx.fyStart ? ctx.fyStart : till, lock);
    if (!result.refusal.isEmpty())
        return result;
    const std::set<qint64> reachable = reachableEmployees(ctx);
    db::Transaction tx(db);
    // The ADJUST rows of an earlier run on this date: kept in place where still due.
    std::map<std::pair<qint64, qint64>, qint64> existing;
    // Holds each reachable ADJUST row of the date, while `existing` holds one per employee and
    // head. The difference is what lets duplicates be removed below.
    std::vector<qint64> all;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EMP_ID, LEAVE_HEAD_ID FROM LEAVETRAN WHERE DOC_TYPE = ? AND DOC_DATE = ? ORDER BY ID"),
                                       {kAdjust, db::dateParam(till)})) {
        const qint64 emp = r.value(1).toLongLong();
        // Rows of employees outside the user's locations stay out of both collections, so they are
        // neither rewritten nor deleted.
        if (!reachable.count(emp))
            continue;
        all.push_back(r.value(0).toLongLong());
        // emplace() does not overwrite, and the rows come in ID order, so the lowest ID is the one
        // reused when an employee and head have several.
        existing.emplace(std::make_pair(emp, r.value(2).toLongLong()), r.value(0).toLongLong());
    }
    // The ADJUST rows of this very date are left out of the sum; otherwise a second run would see
    // the balance already reduced, find nothing due and delete the first run's rows. ADJUST rows
    // of earlier dates do count, as they are part of the balance brought to this one.
    const auto balances = db.rows(
        QStringLiteral("SELECT LEAVETRAN.EMP_ID, LEAVETRAN.LEAVE_HEAD_ID, LEAVEMST.CFYN, LEAVEMST.CF_LIMIT, SUM(LEAVETRAN.AQTY) "
                       "FROM LEAVETRAN INNER JOIN LEAVEMST ON LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID "
                       "WHERE UPPER(LEAVEMST.LEAVE_HEAD) <> UPPER(?) AND LEAVETRAN.DOC_DATE <= ? "
                       "AND NOT (LEAVETRAN.DOC_TYPE = ? AND LEAVETRAN.DOC_DATE = ?) "
                       "GROUP BY LEAVETRAN.EMP_ID, LEAVETRAN.LEAVE_HEAD_ID, LEAVEMST.CFYN, LEAVEMST.CF_LIMIT "
                       "HAVING SUM(LEAVETRAN.AQTY) <> 0 ORDER BY LEAVETRAN.EMP_ID, LEAVETRAN.LEAVE_HEAD_ID"),
        {ctx.headLWP, db::dateParam(till), kAdjust, db::dateParam(till)});
    std::set<qint64> kept;
    int done = 0;
    for (const QSqlRecord& r : balances) {
        // Counted before the reach test, because the total passed to `progress` also includes the
        // balances of employees out of reach.
        ++done;
        const qint64 emp = r.value(0).toLongLong();
        const qint64 head = r.value(1).toLongLong();
        if (!reachable.count(emp))
            continue;
        ++result.balances;
        const bool cf = r.value(2).toInt() != 0;
        const double limit = r.value(3).toDouble();
        const double b = r.value(4).toDouble();
        // A head carried forward with limit 30 and balance 42 lapses 12, stored as QTY 12 and AQTY
        // -12, which leaves 30. A limit of 0 means no cap, so nothing lapses. A head not carried
        // forward lapses its whole balance even when negative: -2 gives QTY 2 and AQTY 2, which
        // brings it back to 0.
        double lapse = 0;
        if (!cf)
            lapse = b;
        else if (limit > 0 && b > limit)
            lapse = b - limit;
        if (lapse != 0) {
            const LedgerQuantities q = ledgerQuantities(kAdjust, lapse);
            const auto it = existing.find({emp, head});
            if (it != existing.end()) {
                db.execute(QStringLiteral("UPDATE LEAVETRAN SET QTY = ?, AQTY = ? WHERE ID = ?"), {q.qty, q.aqty, it->second});
                kept.insert(it->second);
            } else {
                kept.insert(db.insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) "
                                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                                      {emp, kAdjust, db::dateParam(till), head, q.qty, q.aqty}));
            }
            ++result.written;
        }
        if (progress)
            progress(done, int(balances.size()));
    }
    // What is left unkept is either a lapse no longer due, for example after leave was booked late
    // and the balance fell under the limit, or a duplicate of a row that was reused.
    for (qint64 id : all) {
        if (kept.count(id))
            continue;
        db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {id});
        ++result.removed;
    }
    tx.commit();
    return result;
}

// Entitlement comes from EMPLEAVE and the quantity from the head's NO_LEAVE, so each employee gets
// the same figure for a head. A date of resignation in EMP.DOR, even a future one, excludes the
// employee.
YearlyAllotmentResult yearlyAllotment(const payroll::PayrollContext& ctx, const QDate& allot)
{
    const db::Database& db = ctx.db;
    YearlyAllotmentResult result;
    payroll::MonthWrite lock;
    result.refusal = lockLeaveMonth(ctx, allot, lock);
    if (!result.refusal.isEmpty())
        return result;
    db::Params p;
    const QString loc = locationClause(ctx, p);
    const auto pairs = db.rows(QStringLiteral("SELECT EMPLEAVE.EMP_ID, LEAVEMST.ID, LEAVEMST.NO_LEAVE FROM EMPLEAVE "
                                              "INNER JOIN LEAVEMST ON EMPLEAVE.LEAVE_HEAD_ID = LEAVEMST.ID "
                                              "INNER JOIN EMP ON EMPLEAVE.EMP_ID = EMP.EMP_ID "
                                              "WHERE UPPER(LEAVEMST.LEAVE_TYPE) = 'FULL PAID' AND UPPER(LEAVEMST.DUE_TYPE) = 'YEARLY' "
                                              "AND EMP.DOR IS NULL")
                                   + loc + QStringLiteral(" ORDER BY EMPLEAVE.EMP_ID"),
                               p);
    db::Transaction tx(db);
    for (const QSqlRecord& r : pairs) {
        // The first flag ties the match to the allotment date, so EARN rows of other dates are
        // untouched. The second keeps a row at 0 for a head whose NO_LEAVE is 0, and such a row
        // counts as written too.
        Save_Leave_Transaction(db, r.value(0).toLongLong(), kEarn, r.value(1).toLongLong(), allot, r.value(2).toDouble(), true, false);
        ++result.written;
    }
    tx.commit();
    return result;
}

// Runs in stages: match the headings, read the cells, then write. An unknown heading stops the
// import before any row is written, whereas a bad cell or an unknown code costs just its own row.
AllotmentImportResult importAllotment(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, const QDate& allot)
{
    const db::Database& db = ctx.db;
    AllotmentImportResult result;
    payroll::MonthWrite lock;
    result.refusal = lockLeaveMonth(ctx, allot, lock);
    if (!result.refusal.isEmpty())
        return result;
    // Keys are trimmed and upper-cased to match the headings treated the same way; if two heads
    // end up with the same key, the one with the lower ID is used.
    std::map<QString, qint64> heads;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, LEAVE_HEAD FROM LEAVEMST ORDER BY ID")))
        heads.emplace(r.value(1).toString().trimmed().toUpper(), r.value(0).toLongLong());
    std::vector<std::pair<int, qint64>> columns;   // quantity column, head
    // Columns 3 to 33 in steps of 3 are C to AG, and the quantity is read one column to the right,
    // D to AH.
    for (int c = 3; c <= 33; c += 3) {
        const QString heading = sheet.text(1, c).trimmed();
        // A heading that still begins with LEAVE_HEAD, in any case, is treated like a blank one:
        // its column is skipped and not reported as invalid.
        if (heading.isEmpty() || heading.left(10).toUpper() == QLatin1String("LEAVE_HEAD"))
            continue;
        const auto it = heads.find(heading.toUpper());
        if (it == heads.end())
            result.invalidHeadings << workbook::columnLetters(c) + QLatin1Char('-') + heading;
        else
            columns.emplace_back(c + 1, it->second);
    }
    if (!result.ok())
        return result;
    // Every quantity is read first; a row with a quantity that is no number is named and left out.
    std::map<int, std::vector<std::pair<qint64, double>>> quantities;   // sheet row -> head, quantity
    std::set<int> badRows;
    // The writing loop below uses the same start and the same stop at a blank code, so both passes
    // cover the same rows.
    for (int row = 3; row <= 999999; ++row) {
        if (sheet.text(row, 1).trimmed().isEmpty())
            break;
        for (const auto& [column, head] : columns) {
            const workbook::Cell& c = sheet.cell(row, column);
            // The number the cell's text begins with (blank or other text 0); only a figure past
            // the amount limit is named.
            const entry::Field f = entry::unboundedNumber(QStringLiteral("Row %1, column %2").arg(row).arg(workbook::columnLetters(column)),
                                                          entry::Kind::Number);
            // A numeric cell bypasses the text parser and gives its stored value to entry::read()
            // directly; the default TypedNumber merely fills the variable, as its number is not
            // used in that case.
            const payroll::TypedNumber typed = c.kind == workbook::CellKind::Number
                ? payroll::TypedNumber{}
                : payroll::typedNumber(c.isEmpty() ? QString() : c.toString(), f.caption);
            const entry::Value v = typed.ok ? entry::read(c.kind == workbook::CellKind::Number ? c.value.toDouble() : typed.number, f)
                                            : entry::Value{false, false, 0, QString(), typed.error};
            // Good cells of a bad row are still collected, so it is `badRows`, not an absence from
            // `quantities`, that keeps the row from being written.
            if (!v.ok) {
                result.badCells << (v.error.endsWith(QLatin1String("...")) ? v.error.chopped(3) : v.error);
                badRows.insert(row);
            } else {
                quantities[row].emplace_back(head, v.number);
            }
        }
    }
    db::Transaction tx(db);
    for (int row = 3; row <= 999999; ++row) {
        const QString code = sheet.text(row, 1).trimmed();
        if (code.isEmpty())
            break;
        const auto emp = db.row(QStringLiteral("SELECT EMP_ID, LOCATION FROM EMP WHERE EMP_CODE = ?"), {code});
        // An employee at a location not allotted to the user is reported just like a code that
        // does not exist. This test comes before the one for bad cells, so a row with both
        // problems appears in both lists.
        if (!emp || !ctx.locationAllowed(emp->value(1).toInt())) {
            result.unknownCodes << code;
            continue;
        }
        if (badRows.count(row))
            continue;
        for (const auto& [head, qty] : quantities[row]) {
            // Here a zero quantity deletes the EARN row of that date, unlike in yearlyAllotment(),
            // and still adds to `written`. If a head stands under two headings, the column further
            // right is saved last and prevails.
            Save_Leave_Transaction(db, emp->value(0).toLongLong(), kEarn, head, allot, qty, true, true);
            ++result.written;
        }
    }
    tx.commit();
    return result;
}

// Can write although it looks like a query: when a named employee has no rows, it creates zero
// rows and reads again, because setAllotmentQty() needs an existing row's ID to work on.
std::vector<AllotmentRow> allotmentRows(const payroll::PayrollContext& ctx, const QDate& allot, const QString& empName)
{
    const db::Database& db = ctx.db;
    auto read = [&] {
        // Values must follow the order of the placeholders: date, type, the optional name, then
        // the locations that locationClause() appends.
        db::Params p{db::dateParam(allot), kEarn};
        QString sql = QStringLiteral("SELECT LEAVETRAN.ID, LEAVETRAN.LEAVE_HEAD_ID, LEAVEMST.LEAVE_HEAD, EMP.EMP_NAME, VEMP.DESIG_NAME, "
                                     "VEMP.CITY_NAME, LEAVETRAN.QTY FROM EMP LEFT JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                     "INNER JOIN LEAVETRAN ON EMP.EMP_ID = LEAVETRAN.EMP_ID "
                                     "INNER JOIN LEAVEMST ON LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID "
                                     "WHERE LEAVETRAN.DOC_DATE = ? AND LEAVETRAN.DOC_TYPE = ?");
        if (!empName.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND EMP.EMP_NAME = ?");
            p << empName.trimmed();
        }
        sql += locationClause(ctx, p);
        sql += QStringLiteral(" ORDER BY EMP.EMP_NAME, LEAVEMST.LEAVE_HEAD");
        std::vector<AllotmentRow> out;
        for (const QSqlRecord& r : db.rows(sql, p))
            out.push_back({r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toString(), r.value(3).toString(),
                           r.value(4).toString(), r.value(5).toString(), r.value(6).toDouble()});
        return out;
    };
    std::vector<AllotmentRow> rows = read();
    // Without a name an empty result is final; zero rows are not created for the whole staff.
    if (!rows.empty() || empName.trimmed().isEmpty())
        return rows;
    db::Params p{empName.trimmed()};
    const QString loc = locationClause(ctx, p);
    const auto emp = db.row(QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_NAME = ?") + loc, p);
    if (!emp)
        return rows;
    const qint64 empId = emp->value(0).toLongLong();
    // This is 0 when there is no loss-of-pay head, and the query below then excludes no real head.
    const qint64 lwp = LWP_Leave_Head_Id(ctx);
    payroll::MonthWrite lock;
    // A refusal is not reported here: the caller just gets the empty list.
    if (!lockLeaveMonth(ctx, allot, lock).isEmpty())
        return rows;
    db::Transaction tx(db);
    bool wrote = false;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT LEAVE_HEAD_ID FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID <> ?"),
                                       {empId, lwp})) {
        // The last argument must stay false, since with it true a zero quantity would leave no row
        // to type into.
        Save_Leave_Transaction(db, empId, kEarn, r.value(0).toLongLong(), allot, 0, true, false);
        wrote = true;
    }
    tx.commit();
    // The second read supplies the new rows' IDs together with the head, name and city texts, in
    // the usual sort order.
    return wrote ? read() : rows;
}

entry::Field allotmentQtyField()
{
    return entry::unboundedNumber(QStringLiteral("Qty"), entry::Kind::Number);
}

// Checks run from the value to the row to the month, and the update comes last. `refusal` is
// filled for a bad quantity or a refused month, but left as it was when the row is not found, is
// not an EARN row or belongs to a location not allowed.
bool setAllotmentQty(const payroll::PayrollContext& ctx, qint64 ledgerId, double qty, QString* refusal)
{
    if (const entry::Value v = entry::read(qty, allotmentQtyField()); !v.ok) {
        if (refusal)
            *refusal = v.error;
        return false;
    }
    const auto row = ctx.db.row(QStringLiteral("SELECT LEAVETRAN.EMP_ID, EMP.LOCATION, LEAVETRAN.DOC_DATE FROM LEAVETRAN "
                                               "LEFT JOIN EMP ON EMP.EMP_ID = LEAVETRAN.EMP_ID WHERE LEAVETRAN.ID = ? AND LEAVETRAN.DOC_TYPE = ?"),
                                {ledgerId, kEarn});
    if (!row || !ctx.locationAllowed(row->value(1).toInt()))
        return false;
    // The month comes from the row's own DOC_DATE, so a caller cannot have a different month
    // checked than the one being changed.
    payroll::MonthWrite lock;
    const QString refused = lockLeaveMonth(ctx, db::toDate(row->value(2)), lock);
    if (!refused.isEmpty()) {
        if (refusal)
            *refusal = refused;
        return false;
    }
    // QTY and AQTY have to change together, because balances sum AQTY while the screen shows QTY.
    // For EARN, 7.5 days are stored as 7.5 in both. A quantity of 0 keeps the row.
    const LedgerQuantities q = ledgerQuantities(kEarn, qty);
    ctx.db.execute(QStringLiteral("UPDATE LEAVETRAN SET QTY = ?, AQTY = ? WHERE ID = ?"), {q.qty, q.aqty, ledgerId});
    return true;
}

// Shows QTY, which is the size of the lapse without its sign, so a negative balance brought up to
// 0 looks the same as a positive one written off. The LEFT JOIN keeps employees who have no VEMP
// row, with a blank designation.
std::vector<LapseRow> lapseRows(const payroll::PayrollContext& ctx, const QDate& till)
{
    db::Params p{db::dateParam(till), kAdjust};
    const QString loc = locationClause(ctx, p);
    std::vector<LapseRow> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT LEAVEMST.LEAVE_HEAD, EMP.EMP_NAME, VEMP.DESIG_NAME, LEAVETRAN.QTY "
                                                          "FROM EMP LEFT JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                                          "INNER JOIN LEAVETRAN ON EMP.EMP_ID = LEAVETRAN.EMP_ID "
                                                          "INNER JOIN LEAVEMST ON LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID "
                                                          "WHERE LEAVETRAN.DOC_DATE = ? AND LEAVETRAN.DOC_TYPE = ?")
                                               + loc + QStringLiteral(" ORDER BY EMP.EMP_NAME, LEAVEMST.LEAVE_HEAD"),
                                           p))
        out.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toDouble()});
    return out;
}

} // namespace zorv::leave
