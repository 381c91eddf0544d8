/*
 * Builds the monthly leave grid in memory, applies typed entries to it and stores it. Loading
 * reads heads, leave taken, balances and attendance into one row per employee, with each row's
 * values and available days in the same order as the grid's heads. The entry functions change a
 * row and report what they found, leaving it to the caller to show the messages. Saving checks the
 * month and every employee before opening a transaction, then credits leave, books the rows, sets
 * loss of pay and recomputes salaries in that order.
 */
#include "payroll/leave/leavegrid.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/monthlock.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/recompute.h"

#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <set>

namespace zorv::leave {

namespace {

// An empty text is not a number here, so a blank employee code sorts with the codes that contain
// letters.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// Compares two all-digit texts by value, whatever their length.
int compareNumeric(const QString& a, const QString& b)
{
    // Leading zeros are dropped but the last character is kept, so "000" becomes "0" and not an
    // empty text. After that the longer text is the larger number: "0012" against "7" compares
    // "12" with "7" and is decided by length. Nothing is converted to an integer, so long codes
    // cannot overflow.
    auto strip = [](const QString& s) {
        int i = 0;
        while (i + 1 < s.size() && s[i] == QLatin1Char('0'))
            ++i;
        return s.mid(i);
    };
    const QString x = strip(a), y = strip(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace

// Blank cells count as 0, so a cleared cell and a typed 0 give the same total.
double GridRow::total() const
{
    double t = 0;
    for (const auto& v : values)
        t += v.value_or(0);
    return t;
}

// Each head's days are weighted by its pay factor: 2 days at factor 1 and 1 day at factor 0.5 make
// 2.5. The loop stops at the shorter of the two lists, so a row with fewer values than there are
// heads is not read past its end.
double GridRow::lossOfPay(const std::vector<GridHead>& heads) const
{
    double l = 0;
    for (size_t i = 0; i < heads.size() && i < values.size(); ++i)
        l += values[i].value_or(0) * heads[i].payFactor;
    return l;
}

int MonthlyLeaveGrid::lwpHead() const
{
    for (size_t i = 0; i < heads.size(); ++i)
        if (heads[i].lwp)
            return int(i);
    return -1;
}

int MonthlyLeaveGrid::headIndex(qint64 headId) const
{
    for (size_t i = 0; i < heads.size(); ++i)
        if (heads[i].id == headId)
            return int(i);
    return -1;
}

// The searched name is trimmed and compared without regard to case, while the heads' own names are
// compared untrimmed. With two heads of one name the first in grid order is returned.
int MonthlyLeaveGrid::headIndexByName(const QString& name) const
{
    for (size_t i = 0; i < heads.size(); ++i)
        if (heads[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int MonthlyLeaveGrid::rowOf(qint64 empId) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].empId == empId)
            return int(i);
    return -1;
}

bool filterOperatorValid(const QString& op)
{
    return op == QLatin1String(">=") || op == QLatin1String("<=") || op == QLatin1String("=") || op == QLatin1String("<>");
}

// An unknown operator passes nothing, so a load with "Filter By" set and such an operator returns
// no rows. "=" and "<>" compare the doubles exactly, without tolerance.
bool passesFilter(const QString& op, double amount, double value)
{
    if (op == QLatin1String(">="))
        return amount >= value;
    if (op == QLatin1String("<="))
        return amount <= value;
    if (op == QLatin1String("="))
        return amount == value;
    if (op == QLatin1String("<>"))
        return amount != value;
    return false;
}

QStringList filterChoices(const payroll::PayrollContext& ctx)
{
    QStringList out{QStringLiteral("LWP")};
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT LEAVE_HEAD FROM LEAVEMST ORDER BY LEAVE_HEAD")))
        out << r.value(0).toString();
    return out;
}

// Codes of equal value, such as "007" and "7", fall through to the text comparison, which puts
// "007" first, so they still have a fixed order. Codes that differ just in case or outer blanks
// count as equal.
bool codeLess(const QString& a, const QString& b)
{
    const QString x = a.trimmed(), y = b.trimmed();
    const bool nx = allDigits(x), ny = allDigits(y);
    if (nx != ny)
        return nx;
    if (nx) {
        const int c = compareNumeric(x, y);
        if (c != 0)
            return c < 0;
    }
    return x.compare(y, Qt::CaseInsensitive) < 0;
}

MonthlyLeaveGrid loadMonthlyGrid(const payroll::PayrollContext& ctx, const GridFilter& filter)
{
    const db::Database& db = ctx.db;
    MonthlyLeaveGrid g;
    g.cycle = monthCycle(ctx);
    g.cycleDays = int(g.cycle.start.daysTo(g.cycle.end)) + 1;
    g.monthDays = ctx.monthStart.daysInMonth();
    g.attendanceShown = ctx.settings.isY(Setting::DailyAttendanceRequiredYN);
    const QDate first = ctx.monthStart;
    const QDate last = first.addDays(first.daysInMonth() - 1);

    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, LEAVE_HEAD, LEAVE_TYPE FROM LEAVEMST ORDER BY "
                                                      "CASE WHEN UPPER(LEAVE_TYPE) = 'NOT PAID' THEN 0 ELSE 1 END, LEAVE_HEAD, ID"))) {
        GridHead h;
        h.id = r.value(0).toLongLong();
        h.name = r.value(1).toString();
        h.leaveType = r.value(2).toString();
        h.payFactor = Leave_Pay_Factor(h.leaveType);
        h.lwp = h.name.compare(ctx.headLWP, Qt::CaseInsensitive) == 0;
        h.balanceChecked = !h.lwp;   // every head but the loss-of-pay one, whatever its pay type
        g.heads.push_back(h);
    }
    // Only the first head of the loss-of-pay name is the loss-of-pay head.
    bool seen = false;
    // The name match above may flag several heads. Clearing the later flags leaves one column for
    // present days to write to, the same one lwpHead() finds.
    for (GridHead& h : g.heads) {
        if (h.lwp && seen)
            h.lwp = false;
        seen = seen || h.lwp;
    }

    // The month's leave taken and the balances on its first day.
    std::map<std::pair<qint64, qint64>, double> taken;
    {
        auto q = db.exec(QStringLiteral("SELECT EMP_ID, LEAVE_HEAD_ID, SUM(QTY) FROM LEAVETRAN WHERE DOC_TYPE = ? "
                                        "AND DOC_DATE >= ? AND DOC_DATE <= ? GROUP BY EMP_ID, LEAVE_HEAD_ID"),
                         {kTaken, db::dateParam(first), db::dateParam(last)});
        while (q.next())
            taken[{q.value(0).toLongLong(), q.value(1).toLongLong()}] = q.value(2).toDouble();
    }
    const auto balances = leaveBalances(db, first);

    // Absence is summed over the salary cycle, while leave taken is summed over the calendar
    // month. Employees whose sum is 0 get no entry, so their row shows no figure for it.
    std::map<qint64, double> absent;
    if (g.attendanceShown) {
        auto q = db.exec(QStringLiteral("SELECT EMP_ID, SUM(CASE WHEN APL = 'H' THEN 0.5 WHEN APL = 'A' THEN 1 ELSE 0 END) "
                                        "FROM ATTOT WHERE EMP_ID > 0 AND MONTH >= ? AND MONTH <= ? GROUP BY EMP_ID"),
                         {db::dateParam(g.cycle.start), db::dateParam(g.cycle.end)});
        while (q.next())
            if (q.value(1).toDouble() > 0)
                absent[q.value(0).toLongLong()] = q.value(1).toDouble();
    }

    // The parameters must follow the placeholders in the text: the two dates, then one per chosen
    // name, then whatever the location clause needs.
    db::Params params{db::dateParam(first), db::dateParam(last)};
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.DOJ, EMP.DOR, ATT.LOP FROM EMP, ATT "
                                 "WHERE EMP.EMP_ID = ATT.EMP_ID AND ATT.MONTH >= ? AND ATT.MONTH <= ?");
    if (!filter.names.isEmpty()) {
        QStringList marks;
        for (const QString& n : filter.names) {
            marks << QStringLiteral("?");
            params << n;
        }
        sql += QStringLiteral(" AND EMP.EMP_NAME IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    sql += locationClause(ctx, params);
    // -1 stands for three cases: no filter, "LWP", and a name that matches no head. The row loop
    // tells them apart again. "LWP" tests the stored ATT.LOP and not the days under the
    // loss-of-pay head, and an unknown name tests an amount of 0, so ">=" 0 then lets every row
    // through while ">=" 1 hides them all.
    const int filterHead = filter.filterBy.trimmed().isEmpty() || filter.filterBy.compare(QLatin1String("LWP"), Qt::CaseInsensitive) == 0
        ? -1
        : g.headIndexByName(filter.filterBy);
    std::set<qint64> done;
    for (const QSqlRecord& r : db.rows(sql, params)) {
        GridRow row;
        row.empId = r.value(0).toLongLong();
        // An employee with several ATT rows in the month appears once, with the LOP of the first
        // row the query returned.
        if (!done.insert(row.empId).second)
            continue;
        ++g.selected;
        row.code = r.value(1).toString();
        row.name = r.value(2).toString();
        row.doj = db::toDate(r.value(3));
        row.dor = db::toDate(r.value(4));
        row.lop = r.value(5).toDouble();
        row.serviceDays = daysInService(g.cycle, row.doj, row.dor);
        row.presentDays = row.serviceDays - row.lop;
        const auto a = absent.find(row.empId);
        if (a != absent.end())
            row.absentByAttendance = a->second;
        bool any = false;
        for (const GridHead& h : g.heads) {
            const auto t = taken.find({row.empId, h.id});
            const auto b = balances.find({row.empId, h.id});
            // A missing ledger row stays blank and is kept apart from a stored 0. Exactly one
            // element is pushed per head to both lists, because later code uses the head's index
            // in them without a range check.
            row.values.push_back(t != taken.end() ? std::optional<double>(t->second) : std::nullopt);
            // The limit is the balance plus the days already stored for this month: a balance of 3
            // with 2 days stored allows an entry of up to 5.
            row.available.push_back((b != balances.end() ? b->second : 0) + (t != taken.end() ? t->second : 0));
            any = any || t != taken.end();
        }
        // With this setting on, an employee without any leave in the month starts with 0 under the
        // loss-of-pay head instead of a blank cell. The total below is not changed by it.
        if (!any && ctx.settings.isY(Setting::PresentDaysValidationRequiredYN) && g.lwpHead() >= 0)
            row.values[size_t(g.lwpHead())] = 0;
        row.allocated = row.total();
        if (!filter.filterBy.trimmed().isEmpty()) {
            double amount = 0;
            if (filterHead >= 0)
                amount = row.values[size_t(filterHead)].value_or(0);
            else if (filter.filterBy.compare(QLatin1String("LWP"), Qt::CaseInsensitive) == 0)
                amount = row.lop;
            if (!passesFilter(filter.op, amount, filter.value))
                continue;
        }
        g.rows.push_back(std::move(row));
    }
    // A blank setting or "A", in either case, sorts upwards; any other text sorts downwards.
    const bool descending = !(ctx.settings.text(Setting::EmployeeMasterSortByAD).trimmed().toUpper() == QLatin1String("A")
                              || ctx.settings.text(Setting::EmployeeMasterSortByAD).trimmed().isEmpty());
    // Rows with equal codes are ordered by name. The descending order has its own comparison,
    // because negating "less" would make equal rows each come before the other, which
    // std::stable_sort does not allow. Rows equal in both keep the order they were read in.
    std::stable_sort(g.rows.begin(), g.rows.end(), [descending](const GridRow& a, const GridRow& b) {
        const bool less = codeLess(a.code, b.code) || (!codeLess(b.code, a.code) && a.name.compare(b.name, Qt::CaseInsensitive) < 0);
        const bool greater = codeLess(b.code, a.code) || (!codeLess(a.code, b.code) && b.name.compare(a.name, Qt::CaseInsensitive) < 0);
        return descending ? greater : less;
    });
    return g;
}

QString entryMessage(const EntryResult& r, const MonthlyLeaveGrid& grid)
{
    Q_UNUSED(grid);
    switch (r.check) {
    case EntryCheck::Ok:
        return {};
    case EntryCheck::AboveMonthDays:
        return QStringLiteral("Value should not be greater than the month days.");
    case EntryCheck::AboveAvailable:
        return QStringLiteral("Only ") + numberText(r.limit) + QStringLiteral(" Is Available...");
    case EntryCheck::BelowAttendance:
        return QStringLiteral("Total Allocated Leave Can't Be Less Than Leave Abscent ByAttendance...");
    case EntryCheck::NoLwpHead:
        return QStringLiteral("Please Go in Leave Master Create New Leave with Name LWP");
    }
    return {};
}

QStringList entryMessages(const EntryResult& r, const MonthlyLeaveGrid& grid)
{
    // A result holds one failed check, so the month-days notice travels in its own flag and is
    // turned into a message of its own. With 35 days typed in a 31-day month against a balance of
    // 10, the list has the month-days message first and "Only 10 Is Available..." second.
    QStringList out;
    if (r.aboveMonthDays)
        out << entryMessage({EntryCheck::AboveMonthDays, double(grid.monthDays), r.head}, grid);
    if (!r.ok())
        out << entryMessage(r, grid);
    return out;
}

// The row index must be valid, as it is not checked. A refusal for want of a loss-of-pay head
// comes before any change, so the row then stays as it was. The allocated total is not touched
// here.
EntryResult enterPresentDays(MonthlyLeaveGrid& grid, int rowIndex, double presentDays)
{
    GridRow& row = grid.rows[size_t(rowIndex)];
    const int lwp = grid.lwpHead();
    // The loss of pay has no head to go to: it is not put under another.
    if (lwp < 0)
        return {EntryCheck::NoLwpHead, 0, -1};
    row.presentDays = presentDays;
    // With 30 service days, 27 present days give 3 days of loss of pay and 32 give -2. The -2 is
    // raised to 0 for someone who left by the cycle's end and did not join within it; for others
    // it is stored as it is.
    double lossOfPay = row.serviceDays - presentDays;
    const bool joinedInCycle = row.doj.isValid() && row.doj >= grid.cycle.start && row.doj <= grid.cycle.end;
    const bool leftByCycleEnd = row.dor.isValid() && row.dor <= grid.cycle.end;
    if (leftByCycleEnd && !joinedInCycle)
        lossOfPay = std::max(lossOfPay, 0.0);
    row.values[size_t(lwp)] = lossOfPay;
    return {};
}

// The typed value goes into the row before the checks, so a caller that wants to refuse it has to
// put the old value back itself. Row and head indexes must be valid.
EntryResult enterHeadValue(MonthlyLeaveGrid& grid, int rowIndex, int head, std::optional<double> value, bool attendanceCheck)
{
    GridRow& row = grid.rows[size_t(rowIndex)];
    const double days = value.value_or(0);
    EntryResult r;
    r.head = head;
    // This is a notice and leaves the check at Ok, so ok() can be true while the flag is set.
    r.aboveMonthDays = days > grid.monthDays;
    row.values[size_t(head)] = value;
    const GridHead& h = grid.heads[size_t(head)];
    // The loss-of-pay head has no balance to test. Its days set the present days instead: 4 days
    // out of 30 in service leave 26.
    if (h.lwp) {
        row.presentDays = row.serviceDays - days;
    } else if (h.balanceChecked && days > row.available[size_t(head)] + 1e-9) {
        r.check = EntryCheck::AboveAvailable;
        r.limit = row.available[size_t(head)];
        return r;
    }
    row.allocated = row.total();
    // A row without days absent by attendance counts 0 there.
    if (attendanceCheck && row.total() < row.absentByAttendance.value_or(0)) {
        r.check = EntryCheck::BelowAttendance;
        r.limit = row.absentByAttendance.value_or(0);
        r.head = -1;
    }
    return r;
}

GridSaveResult saveMonthlyGrid(const payroll::PayrollContext& ctx, const MonthlyLeaveGrid& grid,
                               const std::function<void(int done, int total, int employeeId)>& progress)
{
    // The lock is requested before the month rules are read, and its object is declared ahead of
    // the transaction, so it outlives the transaction on every way out.
    const auto monthLock = payroll::lockMonthForWrite(ctx).required();
    GridSaveResult result;
    const db::Database& db = ctx.db;
    // Only a month being processed or locked keeps the grid off: later months processed do not.
    const payroll::MonthCheck month = payroll::monthRules(ctx, ctx.monthStart, payroll::MonthRules::LockOnly);
    if (!month.ok()) {
        result.status = month.refusal == payroll::MonthRefusal::MonthLocked ? GridSaveResult::Status::MonthLocked
                                                                            : GridSaveResult::Status::MonthRefused;
        result.message = month.message;
        return result;
    }
    // All rows are checked before the transaction opens, so one employee outside the user's
    // locations stops the save with nothing written, the credit included. The index returned lets
    // the caller point to that row.
    for (int i = 0; i < int(grid.rows.size()); ++i) {
        if (!employeeAllowed(ctx, grid.rows[size_t(i)].empId)) {
            result.status = GridSaveResult::Status::LocationRefused;
            result.row = i;
            return result;
        }
    }

    db::Transaction tx(db);
    // The credit runs before the grid is booked, so its test of days worked sees the leave stored
    // before this save. The flag separates a run that credited nobody from no run at all.
    if (ctx.settings.isBlank(Setting::OtherModuleLinkedMenuExeName)) {
        result.credit = Calculate_Monthly_Leaves(ctx);
        result.credited = true;
    }
    // A month without salary rows takes the credit only: nothing of the grid is written.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID > 0 AND MONTH >= ? AND MONTH <= ?"),
                  {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthStart.addDays(ctx.monthStart.daysInMonth() - 1))})
            .toInt()
        == 0) {
        // The commit is needed on this early return too, or the credit just written would not be
        // kept.
        tx.commit();
        result.status = GridSaveResult::Status::NothingToSave;
        return result;
    }
    const int lwp = grid.lwpHead();
    const qint64 lwpId = lwp >= 0 ? grid.heads[size_t(lwp)].id : 0;
    std::vector<payroll::engine::EmployeeRequest> recompute;
    for (const GridRow& row : grid.rows) {
        // Every head is passed, blanks as 0, so that a cell the user cleared also reaches the
        // ledger. Employees hidden by the filter are not in the rows, and their leave is not
        // booked here.
        std::map<qint64, double> days;
        for (size_t h = 0; h < grid.heads.size(); ++h)
            days[grid.heads[h].id] = row.values[h].value_or(0);
        bookMonthLeave(db, row.empId, ctx.monthStart, days, TakenBy::MonthlyGrid, lwpId);
        // This call receives no figures from the grid, so it has to follow the booking that stores
        // them.
        setMonthLossOfPay(db, row.empId, ctx.monthStart);
        result.employees.push_back(row.empId);
        recompute.push_back({int(row.empId), std::nullopt, std::nullopt});
    }
    // The salary of the saved employees follows in the same transaction: a failure leaves the
    // leave and the pay as they were.
    if (!recompute.empty()) {
        // The recompute is made once for all saved employees, after the last of them is booked.
        // Refusals by the engine are added to the problems for the operator but do not stop the
        // commit, so a Saved status can come with problems.
        const payroll::processing::RecomputeResult recomputed = payroll::processing::recomputeEmployees(ctx, recompute, progress);
        result.problems = recomputed.problems;
        for (const payroll::engine::EmployeeResult& e : recomputed.engine.results)
            if (e.outcome == payroll::engine::Outcome::Refused && !e.reason.isEmpty())
                result.problems << e.reason;
    }
    tx.commit();
    result.status = GridSaveResult::Status::Saved;
    return result;
}

} // namespace zorv::leave
