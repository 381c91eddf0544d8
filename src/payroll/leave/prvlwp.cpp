#include "payroll/leave/prvlwp.h"
#include "foundation/context/typednumber.h"
#include "payroll/processing/monthrules.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "platform/workbook/workbookreader.h"

#include <QLocale>
#include <QSqlRecord>
#include <cmath>
#include <algorithm>
#include <map>
#include <optional>

namespace zorv::leave {

namespace {

QDate lastDay(const QDate& d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

QString monthName(int month)
{
    return QLocale(QLocale::English).standaloneMonthName(month, QLocale::LongFormat);
}

int yearFlag(PrvKind kind)
{
    return kind == PrvKind::PreviousYear ? 1 : 0;
}

std::vector<PrvMonth> monthsOf(const payroll::PayrollContext& ctx, PrvKind kind)
{
    std::vector<PrvMonth> out;
    auto add = [&](int m, int y) { out.push_back({m, y, monthName(m), 0}); };
    if (kind == PrvKind::PreviousYear) {
        const int y = ctx.fyStart.year();
        add(11, y - 1);
        add(12, y - 1);
        for (int m = 1; m <= 3; ++m)
            add(m, y);
        return out;
    }
    const int m = ctx.monthStart.month();
    const int last = m == 1 ? 12 : m - 1;
    if (last == 1 || last == 2) {
        for (int n = 4; n <= 12; ++n)
            add(n, ctx.fyStart.year());
        for (int n = 1; n <= last; ++n)
            add(n, ctx.fyEnd.year());
    } else {
        for (int n = 4; n <= last; ++n)
            add(n, ctx.fyStart.year());
    }
    return out;
}

// Days of the salary cycle of an earlier month, from the year's own cycle table.
int cycleDaysOf(const payroll::PayrollContext& ctx, PrvKind kind, const QDate& month)
{
    const int d = payroll::cycleDays(kind == PrvKind::PreviousYear ? ctx.cyclesPrev : ctx.cycles, month);
    return d > 0 ? d : month.daysInMonth();
}

// The stored days of the kind's row(s) of the employee-month, by calendar month.
std::map<int, double> storedDays(const db::Database& db, qint64 empId, const QDate& first, int flag)
{
    QString sql = QStringLiteral("SELECT ");
    for (int n = 1; n <= 12; ++n)
        sql += QStringLiteral("COALESCE(SUM(MONTH%1), 0)%2").arg(n).arg(n < 12 ? QStringLiteral(", ") : QString());
    sql += QStringLiteral(" FROM PRV_LWP WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? AND PRV_YEARYN = ?");
    std::map<int, double> out;
    const auto r = db.row(sql, {empId, db::dateParam(first), db::dateParam(lastDay(first)), flag});
    for (int n = 1; n <= 12; ++n)
        out[n] = r ? r->value(n - 1).toDouble() : 0;
    return out;
}

const char* attTable(PrvKind k)
{
    return k == PrvKind::PreviousYear ? "ATT_PRV" : "ATT";
}
const char* attsTable(PrvKind k)
{
    return k == PrvKind::PreviousYear ? "ATTS_PRV" : "ATTS";
}

bool previousYearCopies(const db::Database& db)
{
    return db.tableExists(QStringLiteral("ATT_PRV")) && db.tableExists(QStringLiteral("ATTS_PRV"));
}

} // namespace

std::vector<PrvMonth> prvMonths(const payroll::PayrollContext& ctx, PrvKind kind, qint64 empId)
{
    std::vector<PrvMonth> months = monthsOf(ctx, kind);
    const auto days = storedDays(ctx.db, empId, ctx.monthStart, yearFlag(kind));
    for (PrvMonth& m : months)
        m.qty = days.at(m.month);
    return months;
}

QString prvMessage(const PrvSaveResult& r)
{
    switch (r.status) {
    case PrvSaveResult::Status::Saved:
    case PrvSaveResult::Status::Cleared:
    case PrvSaveResult::Status::NoSalaryLines:
        return {};
    case PrvSaveResult::Status::IncrementFound:
        return QStringLiteral("Increment has been done for this employee for this month.Can't proceed.");
    case PrvSaveResult::Status::GiveBackTooLarge:
        return QStringLiteral("No of leaves assigned are greater than the total leaves\nfor the month of ") + r.monthName
            + QStringLiteral("\nOperation Cancelled");
    case PrvSaveResult::Status::AboveMonthDays:
        return QStringLiteral("Days of ") + r.monthName + QStringLiteral(" can't be greater than the month days (")
            + numberText(r.limit) + QStringLiteral(")...");
    case PrvSaveResult::Status::GridAboveMonthDays:
        return QStringLiteral("Count of grid qty can't be greater than the LWP.");
    case PrvSaveResult::Status::MonthLocked:
        return QStringLiteral("Month is locked...");
    case PrvSaveResult::Status::MonthRefused:
        return r.message;
    case PrvSaveResult::Status::LocationRefused:
        return QStringLiteral("You are not allowed to work on this employee's location...");
    case PrvSaveResult::Status::PreviousYearMissing:
        return QStringLiteral("Previous year's salary is not transferred to this year...");
    }
    return {};
}

PrvSaveResult savePreviousLwp(const payroll::PayrollContext& ctx, PrvKind kind, qint64 empId, const std::vector<PrvMonth>& given,
                              double payFactor)
{
    using S = PrvSaveResult::Status;
    const db::Database& db = ctx.db;
    const QDate first = ctx.monthStart;
    const QDate last = lastDay(first);
    PrvSaveResult result;
    const auto refuse = [](S status, const QString& month = {}, double limit = 0) {
        PrvSaveResult r;
        r.status = status;
        r.monthName = month;
        r.limit = limit;
        return r;
    };
    // Only a month being processed or locked keeps the days off: later months processed do not.
    const payroll::MonthGuard guard = payroll::guardMonthLock(ctx);
    if (!guard.ok()) {
        if (guard.check.refusal == payroll::MonthRefusal::MonthLocked)
            return refuse(S::MonthLocked);
        PrvSaveResult r = refuse(S::MonthRefused);
        r.message = guard.message();
        return r;
    }
    if (!employeeAllowed(ctx, empId))
        return refuse(S::LocationRefused);
    if (kind == PrvKind::CurrentYear
        && db.scalar(QStringLiteral("SELECT INCR_ID FROM INCR WHERE EMP_ID = ? AND AREAR_MONTH >= ? AND AREAR_MONTH <= ?"),
                     {empId, db::dateParam(first), db::dateParam(last)})
               .isValid())
        return refuse(S::IncrementFound);
    if (kind == PrvKind::PreviousYear && !previousYearCopies(db))
        return refuse(S::PreviousYearMissing);

    // Only the kind's own months are taken; days of any other month are ignored.
    std::map<int, double> days;
    bool empty = true;
    for (const PrvMonth& own : monthsOf(ctx, kind)) {
        double q = 0;
        for (const PrvMonth& g : given)
            if (g.month == own.month)
                q = g.qty;
        const QDate d(own.year, own.month, 1);
        const int p = cycleDaysOf(ctx, kind, d);
        // A month cannot lose more days than it has: that would withhold more than its pay.
        if (std::fabs(q) > p)
            return refuse(S::GridAboveMonthDays, own.name, double(p));
        if (q < 0) {
            const double lop = db.scalar(QStringLiteral("SELECT COALESCE(SUM(LOP), 0) FROM ") + QString::fromLatin1(attTable(kind))
                                             + QStringLiteral(" WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                                         {empId, db::dateParam(d), db::dateParam(lastDay(d))})
                                   .toDouble();
            if (-q > lop)
                return refuse(S::GiveBackTooLarge, own.name, lop);
        }
        days[own.month] = q;
        empty = empty && q == 0;
    }
    if (!empty
        && !db.scalar(QStringLiteral("SELECT ID FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                      {empId, db::dateParam(first), db::dateParam(last)})
                .isValid())
        return refuse(S::NoSalaryLines);

    db::Transaction tx(db);
    const db::Params month{empId, db::dateParam(first), db::dateParam(last)};
    if (empty) {
        // Every day of the employee-month goes, of either kind, and with it what they took off the pay.
        db.execute(QStringLiteral("DELETE FROM PRV_LWP WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), month);
        db.execute(QStringLiteral("UPDATE ATTS SET PRV_MINUS = 0 WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), month);
        db.execute(QStringLiteral("UPDATE ATT SET PRV_LOP = 0 WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), month);
        tx.commit();
        result.status = S::Cleared;
        return result;
    }
    // Each month's change against the days on record is what moves the pay: the salary month's
    // line of each day-paid head is lowered by the earlier line's full amount times the change over
    // that month's cycle days, rounded to the rupee on the running figure. Only a head that pays
    // nothing on leave touches the pay; any other keeps the days alone.
    const bool unpaid = payFactor == 1;
    const std::map<int, double> stored = storedDays(db, empId, first, yearFlag(kind));
    const QString att = QString::fromLatin1(attTable(kind));
    const QString atts = QString::fromLatin1(attsTable(kind));
    double total = 0;
    std::map<int, double> change;
    for (const PrvMonth& own : monthsOf(ctx, kind)) {
        const double delta = days[own.month] - stored.at(own.month);
        change[own.month] = delta;
        total += delta;
        if (!unpaid)
            continue;
        const QDate d(own.year, own.month, 1);
        const double workDays = db.scalar(QStringLiteral("SELECT WORK_DAYS FROM ") + att
                                              + QStringLiteral(" WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                                          {empId, db::dateParam(d), db::dateParam(lastDay(d))})
                                    .toDouble();
        if (workDays == 0)
            continue;
        const int p = cycleDaysOf(ctx, kind, d);
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT A.EDPS_ID, A.AMOUNT FROM ") + atts
                                               + QStringLiteral(" A, EDPS WHERE A.EDPS_ID = EDPS.ID AND EDPS.WORK_DAY = 1 "
                                                                "AND A.EMP_ID = ? AND A.MONTH >= ? AND A.MONTH <= ? ORDER BY A.ID"),
                                           {empId, db::dateParam(d), db::dateParam(lastDay(d))})) {
            const auto line = db.row(QStringLiteral("SELECT ID, PRV_MINUS FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                                    "AND EDPS_ID = ? ORDER BY ID"),
                                     {empId, db::dateParam(first), db::dateParam(last), r.value(0)});
            if (!line)
                continue;
            const double value = money::rupees(line->value(1).toDouble() + r.value(1).toDouble() * delta / p);
            db.execute(QStringLiteral("UPDATE ATTS SET PRV_MINUS = ? WHERE ID = ?"), {value, line->value(0)});
        }
    }
    if (unpaid)
        db.execute(QStringLiteral("UPDATE ATT SET PRV_LOP = COALESCE(PRV_LOP, 0) + ? WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                   {total, empId, db::dateParam(first), db::dateParam(last)});
    // The changes go into the first row of the kind, so that the month's sums equal the days given.
    const auto row = db.row(QStringLiteral("SELECT ID FROM PRV_LWP WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? AND PRV_YEARYN = ? ORDER BY ID"),
                            {empId, db::dateParam(first), db::dateParam(last), yearFlag(kind)});
    const qint64 id = row ? row->value(0).toLongLong()
                          : db.insert(QStringLiteral("INSERT INTO PRV_LWP (EMP_ID, MONTH, PRV_YEARYN) VALUES (?, ?, ?)"),
                                      {empId, db::dateParam(first), yearFlag(kind)});
    QString sql = QStringLiteral("UPDATE PRV_LWP SET EMP_ID = ?, MONTH = ?");
    db::Params p{empId, db::dateParam(first)};
    for (const auto& [n, delta] : change) {
        sql += QStringLiteral(", MONTH%1 = COALESCE(MONTH%1, 0) + ?").arg(n);
        p << delta;
    }
    sql += QStringLiteral(" WHERE ID = ?");
    p << id;
    db.execute(sql, p);
    tx.commit();
    result.status = S::Saved;
    return result;
}

namespace {

// A cell of days: nothing for a blank cell, otherwise the number its text begins with (0 for a
// text that begins with none); the fault's text for a figure past the amount limit.
std::optional<double> daysCell(const workbook::Sheet& sheet, int row, int column, QStringList& faults)
{
    const workbook::Cell& c = sheet.cell(row, column);
    const entry::Field f = entry::unboundedNumber(QStringLiteral("column ") + workbook::columnLetters(column), entry::Kind::Number);
    if (c.kind == workbook::CellKind::Empty || (c.kind == workbook::CellKind::Text && c.value.toString().trimmed().isEmpty()))
        return std::nullopt;
    const payroll::TypedNumber typed =
        c.kind == workbook::CellKind::Number ? payroll::TypedNumber{} : payroll::typedNumber(c.toString(), f.caption);
    const entry::Value v = typed.ok ? entry::read(c.kind == workbook::CellKind::Number ? c.value.toDouble() : typed.number, f)
                                    : entry::Value{false, false, 0, QString(), typed.error};
    if (!v.ok) {
        faults << (v.error.endsWith(QLatin1String("...")) ? v.error.chopped(3) : v.error);
        return std::nullopt;
    }
    return v.number;
}

} // namespace

PrvImportResult importPreviousLwp(const payroll::PayrollContext& ctx, PrvKind kind, const workbook::Sheet& sheet)
{
    const db::Database& db = ctx.db;
    PrvImportResult result;
    const int m = ctx.monthStart.month();
    const int ownColumn = m <= 3 ? m + 11 : m - 1;
    const QDate first = ctx.monthStart;
    const QDate last = lastDay(first);
    const int monthLimit = cycleDaysOf(ctx, PrvKind::CurrentYear, first);
    const std::vector<PrvMonth> months = monthsOf(ctx, kind);

    const payroll::MonthGuard guard = payroll::guardMonthLock(ctx);
    if (!guard.ok()) {
        result.refusal = guard.message();
        return result;
    }
    // Each employee is written on his own: an error ends the import, and the employees before it
    // stay imported.
    for (int row = 2; row <= 65534; ++row) {
        const QString code = sheet.text(row, 1).trimmed();
        if (code.isEmpty())
            break;
        const auto emp = db.row(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = ?"), {code});
        if (!emp) {
            result.unknownCodes << code;
            continue;
        }
        const qint64 empId = emp->value(0).toLongLong();
        // The dialog's grid starts empty: a month whose column is missing or blank is 0.
        std::vector<PrvMonth> given = prvMonths(ctx, kind, empId);
        for (PrvMonth& g : given)
            g.qty = 0;
        QStringList faults;
        for (int q = 3; q < ownColumn; ++q) {
            const QString heading = sheet.text(1, q).trimmed().toUpper();
            for (PrvMonth& g : given) {
                if (heading.isEmpty() || g.name.left(3).toUpper() != heading)
                    continue;
                g.qty = daysCell(sheet, row, q, faults).value_or(0);
            }
        }
        const double lop = daysCell(sheet, row, ownColumn, faults).value_or(0);
        if (!faults.isEmpty()) {
            result.badRows.emplace_back(row, faults.join(QStringLiteral("; ")));
            continue;
        }
        // A loss of pay beyond the month's days would pay the employee for fewer than none.
        if (lop < 0 || lop > monthLimit) {
            PrvSaveResult r;
            r.status = PrvSaveResult::Status::AboveMonthDays;
            r.monthName = monthName(m);
            r.limit = monthLimit;
            result.refused.emplace_back(code, r);
            continue;
        }
        // The month's own loss of pay is stored first and stays when the save below refuses.
        db.execute(QStringLiteral("UPDATE ATT SET LOP = ? WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                   {lop, empId, db::dateParam(first), db::dateParam(last)});
        db::Transaction one(db);
        // Each employee is taken as on the LWP head, which pays nothing on leave.
        const PrvSaveResult r = savePreviousLwp(ctx, kind, empId, given, 1);
        if (!r.ok()) {
            result.refused.emplace_back(code, r);
            continue;   // the savepoint rolls back
        }
        one.commit();
        ++result.imported;
    }
    return result;
}

QString prvBadRowsMessage(const PrvImportResult& r)
{
    QStringList lines;
    for (const auto& [row, reason] : r.badRows)
        lines << QStringLiteral("Row %1 : %2").arg(row).arg(reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace zorv::leave
