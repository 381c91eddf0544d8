/*
 * Turns a time office sheet for one day into ATTOT register rows, fills the register days nobody
 * supplied, and reports which days of the month still await a sheet. readPunchSheet only parses
 * and sorts rows into good, faulty and unknown; importPunchSheet calls it and does the writing.
 * The IMPORTYN flag set by the import is what importStatus looks for, while the filler's inserts
 * do not set it. The filler and the status grid both work from the weekly offs and the holiday
 * calendar, but rank them differently.
 */
#include "attendance/punchsheet.h"
#include "attendance/daycodes.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "platform/workbook/markedcopy.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace zorv::attendance {

namespace {

// The sheet's date sits above this row, in D4. The upper limit merely bounds the scan when no
// blank code ends it.
constexpr int kFirstRow = 8;
constexpr int kLastRow = 65534;

// A date cell may carry a date or a date with time, and both are reduced to the date. For text,
// the last ten characters are parsed with the day first, so "For 15/4/2024" yields 15 April 2024
// and 05/04/2024 is 5 April.
QDate sheetDate(const workbook::Cell& cell)
{
    if (cell.kind == workbook::CellKind::Date)
        return cell.value.typeId() == QMetaType::QDateTime ? cell.value.toDateTime().date() : cell.value.toDate();
    const QString text = cell.toString().trimmed().right(10).trimmed();
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Drops the closing dots, because the text is embedded after the employee's code in a longer
// message.
QString punchFault(const QString& error)
{
    return error.endsWith(QLatin1String("...")) ? error.chopped(3) : error;
}

// A time of day of column H or I: a fraction of a day (0.375 is 09:00), in decimal hours. The
// number is taken as the sheet holds it, whatever a day holds.
bool sheetTime(const workbook::Cell& cell, const QString& caption, double* hours, QString* fault)
{
    // A refused cell leaves *hours unwritten and puts the reason in *fault. An accepted fraction
    // is multiplied by 24 and rounded, so 0.40625 becomes 9.75, which is 09:45.
    const entry::Value v = cellNumber(cell, entry::field(caption, entry::Kind::Number));
    if (!v.ok) {
        *fault = punchFault(v.error);
        return false;
    }
    *hours = money::twoDecimals(v.number * 24);
    return true;
}

// Hours of a cell written as hours.minutes (or as a time of day), kept in that notation and
// taken with their sign: overtime below 0 is a day shorter than the shift.
bool sheetHours(const workbook::Cell& cell, const QString& caption, double* hours, QString* fault)
{
    // A time cell is converted to decimal hours first and then to hours.minutes: 08:30 is 30600000
    // ms, or 8.5 hours, and is kept as 8.30. A number cell below is taken to be in that notation
    // already and is not converted.
    if (cell.kind == workbook::CellKind::Time) {
        *hours = daycode::decimalToHoursMinutes(cell.value.toTime().msecsSinceStartOfDay() / 3600000.0);
        return true;
    }
    const entry::Value v = cellNumber(cell, entry::field(caption, entry::Kind::Number));
    if (!v.ok) {
        *fault = punchFault(v.error);
        return false;
    }
    *hours = v.number;
    return true;
}

} // namespace

PunchSheet readPunchSheet(const PayrollContext& ctx, const workbook::Sheet& sheet)
{
    PunchSheet out;
    out.date = sheetDate(sheet.cell(4, 4));
    // Without a date the lists stay empty, so a caller must test the date before it reads anything
    // into having no rows.
    if (!out.date.isValid())
        return out;
    QHash<QString, QPair<qint64, qint64>> employees;   // code in upper case -> id, location
    // With the rows in id order and the first one kept, a code shared by several employees
    // resolves to the lowest EMP_ID.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_CODE, EMP_ID, LOCATION FROM EMP ORDER BY EMP_ID")))
        if (!employees.contains(r.value(0).toString().trimmed().toUpper()))
            employees.insert(r.value(0).toString().trimmed().toUpper(), {r.value(1).toLongLong(), r.value(2).toLongLong()});
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        const QString code = sheet.text(row, 2).trimmed();
        // The first blank code ends the data, even if filled rows follow further down.
        if (code.isEmpty())
            break;
        const auto it = employees.constFind(code.toUpper());
        // A code of no employee the user reaches: the row is named with the employee's name.
        if (it == employees.constEnd() || !ctx.locationAllowed(int(it->second))) {
            out.invalidCodes.push_back({row, QStringLiteral("%1 (%2)").arg(code, sheet.text(row, 4).trimmed())});
            continue;
        }
        PunchRow p;
        p.sheetRow = row;
        p.empId = it->first;
        const QString letter = sheet.text(row, 11).trimmed();
        p.status = daycode::fromTimeOffice(letter);
        // The register keeps one letter a day; a longer text would not be the letter written.
        if (p.status.size() > 1) {
            out.problems.push_back({row, QStringLiteral("Invalid Attendance Type \"%1\" for %2").arg(letter, code)});
            continue;
        }
        QString fault;
        // The chain stops at the first bad cell, so a row yields one problem at most. The row is
        // added to the good ones after the whole chain has passed, which keeps half-read figures
        // out of the register.
        if (!sheetTime(sheet.cell(row, 8), QStringLiteral("In time (H%1)").arg(row), &p.inTime, &fault)
            || !sheetTime(sheet.cell(row, 9), QStringLiteral("Out time (I%1)").arg(row), &p.outTime, &fault)
            || !sheetHours(sheet.cell(row, 10), QStringLiteral("Total hours (J%1)").arg(row), &p.totalHours, &fault)
            || !sheetHours(sheet.cell(row, 13), QStringLiteral("Late hours (M%1)").arg(row), &p.lateHours, &fault)
            || !sheetHours(sheet.cell(row, 14), QStringLiteral("Overtime hours (N%1)").arg(row), &p.overtimeHours, &fault)) {
            out.problems.push_back({row, QStringLiteral("%1: %2").arg(code, fault)});
            continue;
        }
        out.rows.push_back(p);
    }
    return out;
}

// The refusals come in a fixed order: missing leave head, missing date, then a month closed to
// changes. Each returns before the transaction opens, so a refused import leaves the register as
// it was.
PunchImportResult importPunchSheet(const PayrollContext& ctx, const workbook::Sheet& sheet)
{
    PunchImportResult result;
    if (leave::LWP_Leave_Head_Id(ctx) == 0) {
        result.status = PunchImportResult::Status::NoLwpHead;
        result.message = QStringLiteral("Please Go in Leave Master Create New Leave with Name ") + ctx.headLWP;
        return result;
    }
    const PunchSheet ps = readPunchSheet(ctx, sheet);
    result.date = ps.date;
    if (!ps.date.isValid()) {
        result.status = PunchImportResult::Status::BadDate;
        result.message = QStringLiteral("Please Enter Month in [dd/mm/yyyy] Format in Excel Sheet In [D4] Column");
        return result;
    }
    // The good rows are written in sheet order (a code given twice: its later row stands); the
    // others are named.
    result.problems = ps.problems;
    result.invalidCodes = ps.invalidCodes;
    // Only a month being processed or locked keeps the day off: later months processed do not.
    const WriteCheck check = checkMonth(ctx, ps.date, true);
    if (!check.ok) {
        result.status = PunchImportResult::Status::MonthRefused;
        result.message = check.message;
        return result;
    }
    const db::Database& db = ctx.db;
    db::Transaction tx(db);
    // Both statements take their placeholders in the same order, six figures and then employee and
    // date, so one parameter list serves the two. Changing the column order in one of them alone
    // would store values in the wrong columns.
    QSqlQuery update = db.prepare(QStringLiteral("UPDATE ATTOT SET IN_TIME = ?, OUT_TIME = ?, TOT_HOUR = ?, LATE_HOUR = ?, OT_HOUR = ?, "
                                                 "APL = ?, IMPORTYN = 'Y' WHERE EMP_ID = ? AND MONTH = ?"));
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO ATTOT (IN_TIME, OUT_TIME, TOT_HOUR, LATE_HOUR, OT_HOUR, APL, IMPORTYN, "
                                                 "EMP_ID, MONTH) VALUES (?, ?, ?, ?, ?, ?, 'Y', ?, ?)"));
    for (const PunchRow& p : ps.rows) {
        const db::Params values{p.inTime, p.outTime, p.totalHours, p.lateHours, p.overtimeHours, p.status, p.empId, db::dateParam(ps.date)};
        db.run(update, values);
        // No row touched means the employee has no register row for the date yet. A code given
        // twice therefore inserts once and then updates, and imported counts 2 for it: it counts
        // sheet rows, not register rows.
        if (update.numRowsAffected() == 0)
            db.run(insert, values);
        ++result.imported;
    }
    tx.commit();
    // A copy of the sheet for the operator to correct: the name (D) of each row of an unknown code
    // in red, its first ten characters bold and underlined.
    if (!result.invalidCodes.empty()) {
        // The copy is written after the commit, so making the file does not hold the transaction
        // open.
        std::vector<int> rows;
        for (const RowProblem& p : result.invalidCodes)
            rows.push_back(p.row);
        result.markedFile = workbook::saveMarkedCopy(sheet, rows, {{4, 10}}, ctx.userName, QStringLiteral("PUNCH-SHEET-"));
    }
    return result;
}

int Update_Record_Into_ATTOT(const PayrollContext& ctx)
{
    const db::Database& db = ctx.db;
    const QDate first = ctx.monthStart;
    const QDate last = ctx.monthEnd;
    const QSet<int> offs = weeklyOffDays(ctx);
    const HolidayCalendar holidays = HolidayCalendar::load(db, first, last);
    // Existing register days are loaded once into a set, which saves a query for each employee and
    // day in the loops below.
    QSet<QPair<qint64, QDate>> present;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, MONTH FROM ATTOT WHERE MONTH >= ? AND MONTH <= ?"),
                                       {db::dateParam(first), db::dateParam(last)}))
        present.insert({r.value(0).toLongLong(), r.value(1).toDate()});
    // The two dates come first because the location clause is placed after them in the statement
    // and appends its values to the same list.
    db::Params p{db::dateParam(first), db::dateParam(last)};
    const QString loc = leave::locationClause(ctx, p);
    const auto employees = db.rows(QStringLiteral("SELECT DISTINCT ATT.EMP_ID, EMP.LOCATION FROM ATT, EMP WHERE ATT.EMP_ID = EMP.EMP_ID "
                                                  "AND ATT.MONTH >= ? AND ATT.MONTH <= ?") + loc + QStringLiteral(" ORDER BY ATT.EMP_ID"),
                                   p);
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, ?)"));
    int added = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const bool off = offs.contains(d.dayOfWeek());
        for (const QSqlRecord& e : employees) {
            const qint64 emp = e.value(0).toLongLong();
            if (present.contains({emp, d}))
                continue;
            // The later test wins: absent gives way to weekly off, and either gives way to a
            // holiday at the employee's own location. A Sunday off that is also such a holiday
            // gets the holiday letter.
            QString letter = off ? daycode::kWeeklyOff : daycode::kAbsent;
            if (holidays.isHoliday(d, e.value(1).toLongLong()))
                letter = daycode::kHoliday;
            db.run(insert, {emp, db::dateParam(d), letter});
            ++added;
        }
    }
    return added;
}

// One imported row is enough to clear a day, however many employees the sheet covered. Days are
// not compared with today, so coming days of the month show as pending too.
std::vector<ImportStatusDay> importStatus(const PayrollContext& ctx)
{
    const db::Database& db = ctx.db;
    const QSet<int> offs = weeklyOffDays(ctx);
    const HolidayCalendar holidays = HolidayCalendar::load(db, ctx.monthStart, ctx.monthEnd);
    QSet<QDate> imported;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT MONTH FROM ATTOT WHERE IMPORTYN = 'Y' AND MONTH >= ? AND MONTH <= ?"),
                                       {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)}))
        imported.insert(r.value(0).toDate());
    std::vector<ImportStatusDay> days;
    for (QDate d = ctx.monthStart; d <= ctx.monthEnd; d = d.addDays(1)) {
        ImportStatusDay s;
        s.date = d;
        // Weekly off ranks above holiday here, the reverse of the filler's letters. The grid has
        // no employee to go by, so a holiday at one location marks the day as a holiday, and
        // neither kind of day is shown as pending.
        if (offs.contains(d.dayOfWeek()))
            s.offOrHoliday = QStringLiteral("WEEKLY OFF");
        else if (holidays.isAnyHoliday(d))
            s.offOrHoliday = QStringLiteral("HOLIDAY");
        else if (!imported.contains(d))
            s.status = QStringLiteral("PENDING");
        days.push_back(s);
    }
    return days;
}

} // namespace zorv::attendance
