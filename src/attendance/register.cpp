/*
 * Builds a month's attendance grid from the database, writes it back and exchanges it with a
 * workbook. loadRegister() lays the stored ATTOT rows over default, weekly-off and holiday codes;
 * the resulting AttendanceRegister lives in memory, where importRegister() can replace its rows,
 * until it is handed to a save. saveRegister() writes day codes, absences and leave, then calls
 * saveOvertime(), whose hour updates need those day rows to exist; saveOvertimeOnly() runs just
 * that second part. Both saves take the month lock first, then check month, locations and hours,
 * and only then open the transaction, which also covers the recompute.
 */
#include "attendance/register.h"
#include "attendance/daycodes.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/monthlock.h"
#include "foundation/context/typednumber.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "platform/workbook/workbookwriter.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace zorv::attendance {

namespace {

// Shared by exportRegister() and importRegister(), so that a written sheet reads back from the
// same cells. The headings stand in the row just above, which the export writes as a literal 4: a
// change here has to move that too.
constexpr int kFirstSheetRow = 5;
constexpr int kFirstDayColumn = 4;   // D
constexpr int kLastSheetRow = 65534;

// The code of the first head flagged so, blank when that head has none.
QString firstCodeOf(const db::Database& db, const char* flag)
{
    // The flag is a column name, which a bound parameter cannot stand for, so it is put into the
    // text; the callers in loadRegister() pass literals.
    const QVariant v = db.scalar(QStringLiteral("SELECT LEAVE_CODE FROM LEAVEMST WHERE %1 = 1 ORDER BY ID")
                                     .arg(QString::fromLatin1(flag)));
    return v.isValid() ? v.toString().trimmed() : QString();
}

// A blank b matches nothing. Without that test a blank day code would equal an unset weekly-off or
// holiday code, and statusOfCode() would call the day present. Neither side is trimmed here, so
// callers trim first.
bool sameCode(const QString& a, const QString& b)
{
    return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Numeric codes first in numeric order, then the others by code.
bool codeBefore(const RegisterRow& a, const RegisterRow& b)
{
    bool na = false, nb = false;
    const qlonglong va = a.code.trimmed().toLongLong(&na);
    const qlonglong vb = b.code.trimmed().toLongLong(&nb);
    // Must come before the values are compared, because a failed conversion leaves 0: "A5" would
    // otherwise rank as number 0. "12" goes before "A5", and "12A" counts as text.
    if (na != nb)
        return na;
    if (na && va != vb)
        return va < vb;
    // Reached by two texts or by equal numbers: "007" and "7" are both 7, and the text then puts
    // "007" first. The employee id settles identical codes, so the order does not vary between
    // loads.
    const int c = a.code.compare(b.code, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.empId < b.empId;
}

// Hours of a grid cell that has passed parseHours(); a cell that does not stops the write (and
// with it the transaction) rather than being stored.
double hoursOf(const QString& text)
{
    double h = 0;
    QString fault;
    if (!parseHours(text, &h, &fault))
        throw std::invalid_argument(fault.toStdString());
    return h;
}

// The first overtime cell of the grid whose figure is beyond the amount limit, named by its row,
// employee and day; blank when every cell reads.
QString badHoursCell(const AttendanceRegister& reg)
{
    const int n = reg.days();
    for (size_t r = 0; r < reg.rows.size(); ++r) {
        const RegisterRow& row = reg.rows[r];
        // Bounded by the vector as well as by the period, since a row may hold fewer hours than
        // the period has days.
        for (int k = 0; k < n && k < int(row.hours.size()); ++k) {
            double h = 0;
            QString fault;
            // The caption carries the day, so the fault text already names it. parseHours() strips
            // a closing "..." from the fault, which is why the message can add its own without
            // doubling it.
            if (!parseHours(row.hours[size_t(k)], &h, &fault,
                            QStringLiteral("Overtime hours of %1").arg(reg.dateOf(k).toString(QStringLiteral("dd/MM")))))
                return QStringLiteral("Row %1 (%2): %3...").arg(r + 1).arg(row.code.trimmed(), fault);
        }
    }
    return {};
}

} // namespace

// Compares text, not numbers, so "7" does not find "007". Where two rows share a code the first in
// grid order is returned, and -1 means no match; importRegister() depends on both.
int AttendanceRegister::rowOfCode(const QString& code) const
{
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].code.trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int yearOfMonth(const PayrollContext& ctx, int month)
{
    // For a financial year from April 2023 to March 2024, month 2 gives 2024 and month 11 gives
    // 2023.
    return month <= 3 ? ctx.fyEnd.year() : ctx.fyStart.year();
}

void registerPeriod(const PayrollContext& ctx, int month, QDate* start, QDate* end)
{
    const QDate first(yearOfMonth(ctx, month), month, 1);
    const QDate cycle = ctx.settings.date(Setting::SalaryCycleStartDateDDMMYYYY);
    // With a cycle day of 26, April 2024 runs from 26 March to 25 April. The day is capped at the
    // length of the month before: a cycle day of 31 starts March 2023 on 28 February and ends it
    // on 27 March. A missing date or a day of 1 leaves the calendar month.
    if (cycle.isValid() && cycle.day() != 1) {
        const QDate before = first.addMonths(-1);
        *start = QDate(before.year(), before.month(), std::min(cycle.day(), before.daysInMonth()));
        *end = start->addMonths(1).addDays(-1);
    } else {
        *start = first;
        *end = first.addDays(first.daysInMonth() - 1);
    }
}

QStringList registerDayCodes(const db::Database& db)
{
    QStringList codes;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LEAVE_CODE, HOLIDAY, WEEKLY_OFF FROM LEAVEMST WHERE LEAVE_CODE <> '' "
                                                      "ORDER BY LEAVE_CODE"))) {
        const QString code = r.value(0).toString().trimmed();
        codes << code;
        // Heads CL and WO, the latter flagged weekly off, give CL, H/CL, WO, and then P and P2
        // from the step below. If a head is coded P, it is listed once without a half-day form and
        // P2 is not added.
        if (r.value(1).toInt() == 0 && r.value(2).toInt() == 0 && code.compare(QLatin1String("P"), Qt::CaseInsensitive) != 0)
            codes << QStringLiteral("H/") + code;
    }
    // With no coded leave head the list stays empty, so not even P is offered.
    if (codes.isEmpty())
        return codes;
    if (!codes.contains(QStringLiteral("P"), Qt::CaseInsensitive))
        codes << QStringLiteral("P") << QStringLiteral("P2");
    return codes;
}

AttendanceRegister loadRegister(const PayrollContext& ctx, int month)
{
    const db::Database& db = ctx.db;
    AttendanceRegister reg;
    reg.month = month;
    reg.year = yearOfMonth(ctx, month);
    registerPeriod(ctx, month, &reg.start, &reg.end);
    reg.dayCodes = registerDayCodes(db);
    reg.weeklyOffCode = firstCodeOf(db, "WEEKLY_OFF");
    reg.holidayCode = firstCodeOf(db, "HOLIDAY");
    // Kept for the caller to show; loading goes on when the month is refused. The saves do not
    // rely on this result but call checkMonth() again.
    const WriteCheck check = checkMonth(ctx, reg.monthStart());
    reg.saveAllowed = check.ok;
    reg.saveRefusal = check.message;

    // Employees are chosen by the calendar month even when the period is a salary cycle: for April
    // with a period from 26 March, a DOR of 28 March keeps the employee out of the grid.
    const QDate mFirst = reg.monthStart();
    const QDate mLast = mFirst.addDays(mFirst.daysInMonth() - 1);
    db::Params p;
    // The location clause stands ahead of the two DOR placeholders in the statement, so it has to
    // be given the parameter list before the dates are appended.
    const QString loc = leave::locationClause(ctx, p);
    p << db::dateParam(mFirst) << db::dateParam(mLast);
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP WHERE EMP_ID > 0") + loc
                                           + QStringLiteral(" AND (DOR IS NULL OR (DOR >= ? AND DOR <= ?))"),
                                       p)) {
        RegisterRow row;
        row.empId = r.value(0).toLongLong();
        row.code = r.value(1).toString();
        row.name = r.value(2).toString();
        row.location = r.value(3).toLongLong();
        reg.rows.push_back(row);
    }
    // Has to happen before the index below is filled, because that index stores positions in
    // reg.rows.
    std::sort(reg.rows.begin(), reg.rows.end(), codeBefore);

    const int n = reg.days();
    const QString fallback = ctx.settings.isY(Setting::PresentDaysValidationRequiredYN) ? daycode::kAbsent : daycode::kPresent;
    // A day is a weekly off when the first three letters of its name occur in the two weekly-off
    // settings written together.
    const QString offNames = ctx.settings.text(Setting::WeeklyOffDayName1).trimmed().toUpper()
                             + ctx.settings.text(Setting::WeeklyOffDayName2).trimmed().toUpper();
    const auto weeklyOff = [&offNames](const QDate& d) {
        // The English locale is fixed so that the names do not change with the user's language.
        // With SUNDAY and SATURDAY set, the joined text contains "SUN" and "SAT"; with both
        // settings blank no day matches.
        return offNames.contains(QLocale(QLocale::English).dayName(d.dayOfWeek()).left(3).toUpper());
    };
    const HolidayCalendar holidays = HolidayCalendar::load(db, reg.start, reg.end);
    QHash<qint64, size_t> index;
    for (size_t i = 0; i < reg.rows.size(); ++i) {
        RegisterRow& row = reg.rows[i];
        index.insert(row.empId, i);
        row.codes.assign(size_t(n), fallback);
        row.hours.assign(size_t(n), QString());
        row.marks.assign(size_t(n), DayMark::None);
        for (int k = 0; k < n; ++k) {
            const QDate d = reg.dateOf(k);
            // Without a weekly-off head there is no code to show, so the day keeps the fallback
            // and gets no mark, whatever the settings say. Holidays follow the same rule.
            if (!reg.weeklyOffCode.isEmpty() && weeklyOff(d)) {
                row.codes[size_t(k)] = reg.weeklyOffCode;
                row.marks[size_t(k)] = DayMark::WeeklyOff;
            }
            // A holiday of any location marks the day for everyone; the operator changes it where it does not hold.
            if (!reg.holidayCode.isEmpty() && holidays.isAnyHoliday(d)) {
                // Tested after the weekly off and overwriting it: a holiday on a Sunday that is
                // also a weekly off ends with the holiday code and mark.
                row.codes[size_t(k)] = reg.holidayCode;
                row.marks[size_t(k)] = DayMark::Holiday;
            }
        }
    }
    // Read last so that stored days replace the defaults. The marks are left alone, so a Sunday
    // that was worked still carries its weekly-off mark beside the stored code.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, MONTH, LINK_TYPE, OT_QTY FROM ATTOT WHERE MONTH >= ? AND MONTH <= ?"),
                                       {db::dateParam(reg.start), db::dateParam(reg.end)})) {
        const auto it = index.constFind(r.value(0).toLongLong());
        if (it == index.constEnd())
            continue;
        // Offset from the period's start, not the day of the month: with a start of 26 March, 1
        // April is 6. The query's date limits keep it within the vectors.
        const int k = int(reg.start.daysTo(r.value(1).toDate()));
        RegisterRow& row = reg.rows[*it];
        // A stored row with a blank LINK_TYPE blanks the cell, default included. An "A" comes back
        // as "LWP", since saveRegister() stores it that way.
        row.codes[size_t(k)] = r.value(2).toString().trimmed();
        const double h = r.value(3).toDouble();
        row.hours[size_t(k)] = h == 0 ? QString() : leave::numberText(h);
    }
    return reg;
}

// The present codes are tested before "H/", and whatever is left is absent, a blank code included.
// P2 gives present, H/CL half a day and CL absent.
QString statusOfCode(const QString& code, const QString& weeklyOffCode, const QString& holidayCode)
{
    const QString c = code.trimmed().toUpper();
    // The register keeps a weekly off and a holiday as present days.
    if (c == QLatin1String("P") || c == QLatin1String("P2") || sameCode(c, weeklyOffCode.trimmed()) || sameCode(c, holidayCode.trimmed()))
        return daycode::kPresent;
    if (c.contains(QLatin1String("H/")))
        return daycode::kHalfDay;
    return daycode::kAbsent;
}

// Looks at the text alone and gives 1 for an unknown or blank code too, so saveRegister() calls it
// only once the code has been matched to a leave head.
double absenceOfCode(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("P"))
        return 0;
    return c.contains(QLatin1String("H/")) ? 0.5 : 1;
}

bool parseHours(const QString& text, double* hours, QString* fault, const QString& caption)
{
    // The number the text begins with, with its sign (a day shorter than the shift is overtime
    // below 0): "2:30" is 2 hours, "two" and a blank 0. Only a figure beyond the amount limit is
    // refused.
    const payroll::TypedNumber v = payroll::typedNumber(text, caption);
    // On a refusal *hours is left untouched, so a caller has to look at the return value first.
    // The trailing "..." is cut so that callers can set the reason inside a longer message.
    if (!v.ok) {
        if (fault)
            *fault = v.error.endsWith(QLatin1String("...")) ? v.error.chopped(3) : v.error;
        return false;
    }
    *hours = v.number;
    return true;
}

OvertimeSaveResult saveOvertime(const PayrollContext& ctx, const AttendanceRegister& reg)
{
    OvertimeSaveResult result;
    const db::Database& db = ctx.db;
    const qint64 head = headIdByName(db, ctx.settings.text(Setting::OverTimePayableHead));
    // This refusal and the two after it return before the first write. Neither caller stops on
    // them: saveRegister() still commits the day codes and leave, and the reason is found in
    // result.overtime.
    if (head == 0) {
        result.status = OvertimeSaveResult::Status::NoOvertimeHead;
        result.message = QStringLiteral("Please define the Overtime Head in the controls.");
        return result;
    }
    // Rounded to whole hours, a half going to the even number: 7.5 and 8.5 both become 8, and 0.5
    // becomes 0. The zero test has to follow the rounding because the figure is a divisor below.
    const double dailyHours = money::round(ctx.settings.number(Setting::DailyWorkingHoursForOvertime), 0, money::Rule::HalfEven);
    if (dailyHours == 0) {
        result.status = OvertimeSaveResult::Status::NoDailyHours;
        result.message = QStringLiteral("Please define the Daily Working hours in the controls.");
        return result;
    }
    // Per employee, the sum of the pay amounts whose head has OT = 1. An employee missing from
    // this map gets no overtime line, however many hours are entered.
    QHash<qint64, double> bases;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMPS.EMP_ID, SUM(EMPS.AMOUNT) FROM EMPS, EDPS WHERE EMPS.EDPS_ID = EDPS.ID "
                                                      "AND EDPS.OT = 1 GROUP BY EMPS.EMP_ID")))
        bases.insert(r.value(0).toLongLong(), r.value(1).toDouble());
    if (bases.isEmpty()) {
        result.status = OvertimeSaveResult::Status::NoContributingHeads;
        result.message = QStringLiteral("There are no Overtime contributing heads in the master");
        return result;
    }
    const QDate first = reg.monthStart();
    const QDate last = first.addDays(first.daysInMonth() - 1);
    const int n = reg.days();
    // The month's lines of the overtime head, whatever their group: the save takes them over.
    std::map<qint64, std::vector<qint64>> lines;
    // Sorted by ID so that the first entry of each list is the lowest; that line is reused and the
    // rest are deleted.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, ID FROM ATTS WHERE EDPS_ID = ? AND MONTH >= ? "
                                                      "AND MONTH <= ? ORDER BY ID"),
                                       {head, db::dateParam(first), db::dateParam(last)}))
        lines[r.value(0).toLongLong()].push_back(r.value(1).toLongLong());
    QSqlQuery update = db.prepare(QStringLiteral("UPDATE ATTOT SET OT_QTY = ? WHERE EMP_ID = ? AND MONTH = ?"));
    for (const RegisterRow& row : reg.rows) {
        double total = 0;
        for (int k = 0; k < n && k < int(row.hours.size()); ++k) {
            const double h = hoursOf(row.hours[size_t(k)]);
            // Days below zero are set off against the others: 3 and -1 pay 2 hours. A total of 0
            // or less earns no line and removes any the month already had.
            total += h;
            // Only a day the register holds keeps its hours; the month's total pays them all.
            db.run(update, {h, row.empId, db::dateParam(reg.dateOf(k))});
        }
        const auto had = lines.find(row.empId);
        const auto base = bases.constFind(row.empId);
        if (total > 0 && base != bases.constEnd()) {
            // The base is spread over the days of the period, then over the daily hours: 31000
            // over 31 days and 8 hours is 125 an hour, so 10 hours pay 1250.00. The divisor is the
            // length of the salary cycle where there is one, although the line is dated the first
            // of the calendar month.
            const double amount = money::twoDecimals(*base / n / dailyHours * total);
            if (had == lines.end() || had->second.empty()) {
                db.insert(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, AMOUNT, BASE_AMOUNT, GROUP_NO) VALUES (?, ?, ?, ?, ?, 2)"),
                          {db::dateParam(first), row.empId, head, amount, amount});
            } else {
                db.execute(QStringLiteral("UPDATE ATTS SET MONTH = ?, AMOUNT = ?, BASE_AMOUNT = ?, GROUP_NO = 2 WHERE ID = ?"),
                           {db::dateParam(first), amount, amount, had->second.front()});
                for (size_t k = 1; k < had->second.size(); ++k)
                    db.execute(QStringLiteral("DELETE FROM ATTS WHERE ID = ?"), {had->second[k]});
            }
            ++result.lines;
            // Listed whenever a line is written or removed, so that the callers know whose
            // employee-month to recompute. An employee with no hours and no earlier line is not
            // listed.
            result.employees << row.empId;
        } else if (had != lines.end()) {
            for (qint64 id : had->second)
                db.execute(QStringLiteral("DELETE FROM ATTS WHERE ID = ?"), {id});
            result.employees << row.empId;
        }
        // Takes the handled employee out, so that what remains in the map after the loop belongs
        // to employees with no row in the grid.
        if (had != lines.end())
            lines.erase(had);
    }
    // An employee no longer in the grid loses the month's overtime line too, within the user's
    // locations: a line of another location's employee is not the user's to remove.
    for (const auto& [empId, ids] : lines) {
        if (!leave::employeeAllowed(ctx, empId))
            continue;
        for (qint64 id : ids)
            db.execute(QStringLiteral("DELETE FROM ATTS WHERE ID = ?"), {id});
        result.employees << empId;
    }
    result.message = QStringLiteral("Data Updated.");
    return result;
}

namespace {


// Runs the checks both saves share, before their transaction opens; the first failure is the one
// reported. A returned status of Saved means only that nothing was refused. lockOnly is passed on
// to checkMonth().
RegisterSaveResult refuseUnlessWritable(const PayrollContext& ctx, const AttendanceRegister& reg, bool lockOnly = false)
{
    RegisterSaveResult result;
    const WriteCheck check = checkMonth(ctx, reg.monthStart(), lockOnly);
    if (!check.ok) {
        result.status = RegisterSaveResult::Status::MonthRefused;
        result.message = check.message;
        return result;
    }
    // One employee outside the user's locations refuses the whole save, not just that row.
    for (const RegisterRow& row : reg.rows)
        if (!leave::employeeAllowed(ctx, row.empId)) {
            result.status = RegisterSaveResult::Status::LocationRefused;
            result.message = QStringLiteral("You are not allowed to work on this employee's location...");
            return result;
        }
    // Finding a bad cell here gives the user a message naming it; otherwise hoursOf() would throw
    // in the middle of the write.
    if (const QString bad = badHoursCell(reg); !bad.isEmpty()) {
        result.status = RegisterSaveResult::Status::HoursRefused;
        result.message = bad;
    }
    return result;
}

// Employees of the list that have an employee-month in the month.
QList<qint64> withEmployeeMonth(const db::Database& db, const QDate& first, const QList<qint64>& employees)
{
    QList<qint64> out;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    // Each employee is kept once, in order of first appearance. saveRegister() needs this because
    // its list can name someone both for loss of pay and for overtime.
    for (qint64 e : employees)
        if (!out.contains(e)
            && db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                         {e, db::dateParam(first), db::dateParam(last)})
                       .toInt()
                   > 0)
            out << e;
    return out;
}

} // namespace

QString registerProgressText(int row, const RegisterRow& employee)
{
    return QString::number(row) + QStringLiteral(". (") + employee.code + QStringLiteral(") ") + employee.name;
}

RegisterSaveResult saveRegister(const PayrollContext& ctx, const AttendanceRegister& reg, const RegisterProgress& progress)
{
    // Taken before the checks, so that they and the write both come after the lock is held, and
    // kept in a local until the function returns.
    const payroll::MonthWrite monthLock = payroll::lockMonthForWrite(ctx, reg.monthStart());
    if (!monthLock.ok())
        return {RegisterSaveResult::Status::MonthRefused, monthLock.refusal};
    RegisterSaveResult result = refuseUnlessWritable(ctx, reg);
    if (result.status != RegisterSaveResult::Status::Saved)
        return result;
    const db::Database& db = ctx.db;
    QHash<QString, qint64> heads;   // head id by LEAVE_CODE in upper case
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, LEAVE_CODE FROM LEAVEMST WHERE LEAVE_CODE <> '' ORDER BY ID"))) {
        const QString code = r.value(1).toString().trimmed().toUpper();
        // Where two heads share a code the lowest ID is kept. Keys are upper case because the
        // lookup below upper-cases the day code.
        if (!heads.contains(code))
            heads.insert(code, r.value(0).toLongLong());
    }
    const QDate first = reg.monthStart();
    const int n = reg.days();

    db::Transaction tx(db);
    // Row ids by employee and day, read once so that each cell can choose between update and
    // insert without a query of its own.
    QHash<QPair<qint64, QDate>, qint64> stored;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, MONTH, ID FROM ATTOT WHERE MONTH >= ? AND MONTH <= ?"),
                                       {db::dateParam(reg.start), db::dateParam(reg.end)}))
        stored.insert({r.value(0).toLongLong(), r.value(1).toDate()}, r.value(2).toLongLong());
    // Leaves OT_QTY out, so rewriting a day's code does not disturb its stored hours; those are
    // set by saveOvertime().
    QSqlQuery updateDay = db.prepare(QStringLiteral("UPDATE ATTOT SET LINK_TYPE = ?, APL = ? WHERE ID = ?"));
    QSqlQuery insertDay = db.prepare(QStringLiteral("INSERT INTO ATTOT (LINK_TYPE, APL, EMP_ID, MONTH) VALUES (?, ?, ?, ?)"));
    QSqlQuery updateAbsence = db.prepare(QStringLiteral("UPDATE OT SET ABSCENT = ? WHERE EMP_ID = ? AND MONTH = ?"));
    QSqlQuery insertAbsence = db.prepare(QStringLiteral("INSERT INTO OT (ABSCENT, EMP_ID, MONTH) VALUES (?, ?, ?)"));
    QList<qint64> recompute;
    int rowNumber = 0;
    for (const RegisterRow& row : reg.rows) {
        if (progress)
            progress(++rowNumber, row);
        // The day loop writes only absences above 0, so the period is cleared first. Otherwise a
        // day changed from CL to P would keep its old absence.
        db.execute(QStringLiteral("UPDATE OT SET ABSCENT = 0 WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                   {row.empId, db::dateParam(reg.start), db::dateParam(reg.end)});
        std::map<qint64, double> taken;
        for (int k = 0; k < n && k < int(row.codes.size()); ++k) {
            const QString c = row.codes[size_t(k)].trimmed();
            if (c.isEmpty())
                continue;
            const QDate d = reg.dateOf(k);
            const QString linkType = c == QLatin1String("A") ? QStringLiteral("LWP") : c;
            const QString status = statusOfCode(c, reg.weeklyOffCode, reg.holidayCode);
            const auto it = stored.constFind({row.empId, d});
            if (it != stored.constEnd())
                db.run(updateDay, {linkType, status, *it});
            else
                db.run(insertDay, {linkType, status, row.empId, db::dateParam(d)});

            // Without a slash indexOf() gives -1 and the text is taken from 0, that is, whole: CL
            // stays CL, H/CL becomes CL and H/A becomes LWP.
            QString x = c.mid(c.indexOf(QLatin1Char('/')) + 1).trimmed().toUpper();
            if (x == QLatin1String("A"))
                x = QStringLiteral("LWP");
            // A code that is no leave head's code is kept in the register and counts for nothing.
            // Every head's code books its days, the weekly-off and holiday heads' included, and
            // counts as absence in OT.
            const auto head = heads.constFind(x);
            if (head == heads.constEnd())
                continue;
            // Adds up per head over the period: one CL and one H/CL make 1.5 days.
            taken[*head] += c.contains(QLatin1String("H/"), Qt::CaseInsensitive) ? 0.5 : 1;
            const double absent = absenceOfCode(c);
            if (absent > 0) {
                db.run(updateAbsence, {absent, row.empId, db::dateParam(d)});
                // The row zeroed before the loop is reused where there is one; an insert is needed
                // only for a day OT does not hold yet.
                if (updateAbsence.numRowsAffected() == 0)
                    db.run(insertAbsence, {absent, row.empId, db::dateParam(d)});
            }
        }
        // The register books the employee's whole month, as the monthly grid does: the month's
        // leave taken is then the register's codes, whoever booked it before.
        leave::bookMonthLeave(db, row.empId, first, taken, leave::TakenBy::DailyRegister, leave::kKeepEveryHead);
        // Only employees for whom this returns true are queued here; those with a changed overtime
        // line are added after saveOvertime().
        if (leave::setMonthLossOfPay(db, row.empId, first))
            recompute << row.empId;
        ++result.employees;
    }
    // Has to follow the day loop: saveOvertime() only updates ATTOT, so the hours of a day new to
    // the register find their row because it has just been inserted.
    result.overtime = saveOvertime(ctx, reg);
    recompute += withEmployeeMonth(db, first, result.overtime.employees);
    // Done before the commit, so that the register and the recomputed employee-months are stored
    // together. Problems reported by the recompute are passed on and do not hold back the commit.
    result.problems = recomputeEmployees(contextForMonth(ctx, first), withEmployeeMonth(db, first, recompute));
    tx.commit();
    result.message = QStringLiteral("Data Saved.");
    return result;
}

RegisterSaveResult saveOvertimeOnly(const PayrollContext& ctx, const AttendanceRegister& reg)
{
    const payroll::MonthWrite monthLock = payroll::lockMonthForWrite(ctx, reg.monthStart());
    if (!monthLock.ok())
        return {RegisterSaveResult::Status::MonthRefused, monthLock.refusal};
    // The hours of a month whose register is closed may still be saved.
    RegisterSaveResult result = refuseUnlessWritable(ctx, reg, true);
    if (result.status != RegisterSaveResult::Status::Saved)
        return result;
    db::Transaction tx(ctx.db);
    result.overtime = saveOvertime(ctx, reg);
    const QDate first = reg.monthStart();
    result.problems = recomputeEmployees(contextForMonth(ctx, first), withEmployeeMonth(ctx.db, first, result.overtime.employees));
    tx.commit();
    // Passes on the text of saveOvertime(), so a missing overtime head or daily hours reaches the
    // user here. The status remains Saved in that case; result.overtime.status tells the
    // difference.
    result.message = result.overtime.message;
    return result;
}

void exportRegister(const PayrollContext& ctx, const AttendanceRegister& reg, RegisterSheet kind, const QString& file,
                    const QString& companyAddress)
{
    const bool codes = kind == RegisterSheet::DayCodes;
    workbook::WorkbookWriter book;
    workbook::Worksheet& ws = book.addSheet(QStringLiteral("Sheet1"));
    const QString printName = ctx.settings.text(Setting::PrintCompanyName).trimmed();
    ws.setText(1, 1, printName.isEmpty() ? ctx.companyName : printName);
    ws.setText(2, 1, companyAddress);
    // Day codes go out as stored, for the calendar month's days 1 to 31 (column day + 3),
    // whatever period the register shows; overtime hours as the grid holds them.
    const QDate first = reg.monthStart();
    ws.setDate(3, 1, codes ? first : reg.start);
    ws.setText(4, 1, QStringLiteral("S.No"));
    ws.setText(4, 2, QStringLiteral("Emp Code"));
    ws.setText(4, 3, QStringLiteral("Emp Name"));
    const int n = codes ? first.daysInMonth() : reg.days();
    for (int k = 0; k < n; ++k)
        ws.setNumber(4, kFirstDayColumn + k, codes ? k + 1 : reg.dateOf(k).day());
    QHash<qint64, std::vector<QString>> stored;
    std::vector<const RegisterRow*> rows;
    for (const RegisterRow& row : reg.rows)
        rows.push_back(&row);
    if (codes) {
        // Read from the database and not from the grid, so day codes edited but not yet saved are
        // not in the workbook.
        for (const QSqlRecord& rec : ctx.db.rows(QStringLiteral("SELECT EMP_ID, MONTH, LINK_TYPE FROM ATTOT WHERE MONTH >= ? AND MONTH <= ?"),
                                                 {db::dateParam(first), db::dateParam(first.addDays(n - 1))})) {
            std::vector<QString>& days = stored[rec.value(0).toLongLong()];
            // The first row of an employee sizes the vector to blanks and later rows leave it as
            // it is. The 15th goes to index 14.
            days.resize(size_t(n));
            days[size_t(db::toDate(rec.value(1)).day() - 1)] = rec.value(2).toString().trimmed();
        }
        // Orders by text, so "10" comes before "9", unlike the grid's numeric order. Pointers are
        // sorted so that the register itself stays as it is, and equal codes keep their grid
        // order.
        std::stable_sort(rows.begin(), rows.end(), [](const RegisterRow* a, const RegisterRow* b) {
            return a->code.compare(b->code, Qt::CaseInsensitive) < 0;
        });
    }
    int r = kFirstSheetRow;
    for (const RegisterRow* row : rows) {
        ws.setNumber(r, 1, r - kFirstSheetRow + 1);
        ws.setText(r, 2, row->code);
        ws.setText(r, 3, row->name);
        const std::vector<QString> none;
        const auto it = stored.constFind(row->empId);
        // All three choices are const vectors that outlive the loop body, so the reference binds
        // without a copy. An employee with no stored day gets a row with code and name and no day
        // cells.
        const std::vector<QString>& values = codes ? (it == stored.constEnd() ? none : *it) : row->hours;
        for (int k = 0; k < n && k < int(values.size()); ++k) {
            const QString& v = values[size_t(k)];
            if (v.isEmpty())
                continue;
            double hours = 0;
            // Hours go out as numbers, so that the sheet can add them up: "2:30" is written as 2.
            // Day codes, and hours that parseHours() refuses, go out as text.
            if (!codes && parseHours(v, &hours))
                ws.setNumber(r, kFirstDayColumn + k, hours);
            else
                ws.setText(r, kFirstDayColumn + k, v);
        }
        ++r;
    }
    ws.setBold(workbook::CellRange{4, 1, 4, kFirstDayColumn + n - 1});
    ws.autoFitColumns();
    book.saveXls(file);
}

RegisterImportResult importRegister(AttendanceRegister& reg, RegisterSheet kind, const workbook::Sheet& sheet)
{
    RegisterImportResult result;
    const int n = reg.days();
    for (int r = kFirstSheetRow; r <= kLastSheetRow; ++r) {
        const QString code = sheet.text(r, 2).trimmed();
        // The first blank code in column B ends the reading; rows beneath a gap are not looked at.
        if (code.isEmpty())
            break;
        // A code of no employee in the register is passed over; a code given twice fills its
        // register row twice, the later sheet row standing.
        const int row = reg.rowOfCode(code);
        if (row < 0)
            continue;
        // Collected apart from the grid and moved in only once the whole row has been read, so a
        // row with a refused figure leaves the register's row as it was.
        std::vector<QString> values(static_cast<size_t>(n));
        QStringList bad;
        for (int k = 0; k < n; ++k) {
            const workbook::Cell& cell = sheet.cell(r, kFirstDayColumn + k);
            const QString day = reg.dateOf(k).toString(QStringLiteral("dd/MM"));
            if (kind == RegisterSheet::DayCodes) {
                values[size_t(k)] = cell.toString().trimmed().toUpper();
            } else {
                // Hours are the number the cell begins with ("2:30" is 2, "two" 0); only a figure
                // beyond the amount limit names the day. A time keeps its whole hours.
                double h = 0;
                QString fault;
                bool ok = true;
                if (cell.kind == workbook::CellKind::Time)
                    h = cell.value.toTime().hour();
                else if (cell.kind == workbook::CellKind::Number) {
                    // A numeric cell is read from its value and not from its text, with the day as
                    // the field name, so that a refusal names the day just as parseHours() does.
                    const entry::Value v = entry::read(cell.value.toDouble(), entry::field(day, entry::Kind::SignedAmount));
                    ok = v.ok;
                    h = v.number;
                    if (!ok)
                        fault = v.error.endsWith(QLatin1String("...")) ? v.error.chopped(3) : v.error;
                } else
                    ok = parseHours(cell.toString(), &h, &fault, day);
                if (!ok)
                    bad << fault;
                // Written back as number text: a blank cell gives "0" over the hours the grid held.
                values[size_t(k)] = leave::numberText(h);
            }
        }
        if (!bad.isEmpty()) {
            result.problems.push_back({r, QStringLiteral("%1: %2").arg(code, bad.join(QStringLiteral("; ")))});
            continue;
        }
        // Replaces the row's whole vector, days left blank in the sheet included. Only the grid in
        // memory changes; storing it takes a later save.
        if (kind == RegisterSheet::DayCodes)
            reg.rows[size_t(row)].codes = std::move(values);
        else
            reg.rows[size_t(row)].hours = std::move(values);
        // Counts sheet rows, so a code given twice counts twice.
        ++result.rows;
    }
    return result;
}

} // namespace zorv::attendance
