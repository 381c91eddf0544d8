/*
 * Answers the questions the attendance rules put to the database and the settings, and guards and
 * completes their writes. The id look-ups give 0 instead of failing when nothing matches, so 0 has
 * to be tested for before it is used as an id. A write starts with checkMonth(), keeps the lock it
 * returns until its transaction has ended, and calls recomputeEmployees() inside that transaction.
 * No state is kept here between calls.
 */
#include "attendance/attendancecommon.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/recompute.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/typednumber.h"
#include "platform/workbook/workbookerror.h"

#include <QTime>

namespace zorv::attendance {

int weekdayNumber(const QString& name)
{
    static const char* const kNames[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
    const QString n = name.trimmed().toUpper();
    // " mon " is trimmed and raised to MON, the first three letters of kNames[0], and gives 1.
    // "MOND" is neither the full name nor its first three letters and gives 0.
    if (n.size() < 3)
        return 0;
    for (int i = 0; i < 7; ++i) {
        const QString full = QString::fromLatin1(kNames[i]);
        if (n == full || n == full.left(3))
            return i + 1;
    }
    return 0;
}

QSet<int> weeklyOffDays(const PayrollContext& ctx)
{
    QSet<int> days;
    // A blank or unknown day name gives 0 and is left out, and the set merges the two settings
    // when they name the same day, so the result holds none, one or two days.
    for (int n : {int(Setting::WeeklyOffDayName1), int(Setting::WeeklyOffDayName2)}) {
        const int d = weekdayNumber(ctx.settings.text(n));
        if (d > 0)
            days.insert(d);
    }
    return days;
}

HolidayCalendar HolidayCalendar::load(const db::Database& db, const QDate& from, const QDate& to)
{
    HolidayCalendar c;
    // The left join keeps holidays that have no HOLIDAY_LOCATION row; they arrive with a null
    // LOCATION_ID, which is what marks them as valid everywhere. Both ends of the range are
    // included.
    const auto rows = db.rows(QStringLiteral("SELECT HOLLYDAY.HOLLYDAY_DATE, HOLIDAY_LOCATION.LOCATION_ID FROM HOLLYDAY "
                                             "LEFT JOIN HOLIDAY_LOCATION ON HOLIDAY_LOCATION.HOLIDAY_ID = HOLLYDAY.HOLLYDAY_ID "
                                             "WHERE HOLLYDAY.HOLLYDAY_DATE >= ? AND HOLLYDAY.HOLLYDAY_DATE <= ?"),
                              {db::dateParam(from), db::dateParam(to)});
    for (const QSqlRecord& r : rows) {
        // Rows of the same date share one Day. If one holiday of a date is allotted to location 3
        // and another to none, the date is a holiday everywhere.
        Day& d = c.m_days[r.value(0).toDate()];
        if (r.value(1).isNull())
            d.everywhere = true;
        else
            d.locations.insert(r.value(1).toLongLong());
    }
    return c;
}

bool HolidayCalendar::isHoliday(const QDate& date, qint64 location) const
{
    const auto it = m_days.constFind(date);
    return it != m_days.constEnd() && (it->everywhere || it->locations.contains(location));
}

namespace {
qint64 idOf(const db::Database& db, const QString& sql, const QString& value)
{
    if (value.trimmed().isEmpty())
        return 0;
    // The statements passed in sort by id, so when several records share a name or code the lowest
    // id comes first.
    const QVariant v = db.scalar(sql, {value.trimmed()});
    return v.isValid() ? v.toLongLong() : 0;
}
} // namespace

qint64 headIdByName(const db::Database& db, const QString& name)
{
    return idOf(db, QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ? ORDER BY ID"), name);
}

qint64 employeeIdByName(const db::Database& db, const QString& name)
{
    return idOf(db, QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_NAME = ? ORDER BY EMP_ID"), name);
}

qint64 employeeIdByCode(const db::Database& db, const QString& code)
{
    return idOf(db, QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = ? ORDER BY EMP_ID"), code);
}

qint64 employeeLocation(const db::Database& db, qint64 empId)
{
    return db.scalar(QStringLiteral("SELECT LOCATION FROM EMP WHERE EMP_ID = ?"), {empId}).toLongLong();
}

entry::Value cellNumber(const workbook::Cell& cell, const entry::Field& field)
{
    switch (cell.kind) {
    case workbook::CellKind::Number:
    case workbook::CellKind::Bool:
        return entry::read(cell.toNumber(), field);
    case workbook::CellKind::Time:
        // A time of day becomes its share of 24 hours: 06:00 is 21600000 ms / 86400000 = 0.25.
        return entry::read(cell.value.toTime().msecsSinceStartOfDay() / 86400000.0, field);
    case workbook::CellKind::Date:
        // A date cell with a time gives only its time part; a plain date has none and counts as 0.
        if (cell.value.typeId() == QMetaType::QDateTime)
            return entry::read(cell.value.toDateTime().time().msecsSinceStartOfDay() / 86400000.0, field);
        return entry::read(0.0, field);
    default: {
        // A text is the number it begins with ("8.5 hrs" is 8.5, "abc" and a blank 0).
        const payroll::TypedNumber typed = payroll::typedNumber(cell.isEmpty() ? QString() : cell.toString(), field.caption);
        // A refused text returns here with its own message and never reaches the field's check.
        if (!typed.ok) {
            entry::Value v;
            v.error = typed.error;
            return v;
        }
        return entry::read(typed.number, field);
    }
    }
}

workbook::Sheet firstSheet(const QString& file)
{
    const workbook::Workbook book = workbook::Workbook::open(file);
    if (book.sheets().empty())
        throw workbook::WorkbookError(QStringLiteral("The workbook %1 has no worksheet.").arg(file));
    // The sheet is handed back by value, because the workbook it came from ends with this
    // function.
    return book.sheets().front();
}

bool isWorkbookName(const QString& file)
{
    return file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) || file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

WriteCheck checkMonth(const PayrollContext& ctx, const QDate& month, bool lockOnly)
{
    // Any day of the month will do as input; the guards are given the first.
    const QDate first(month.year(), month.month(), 1);
    payroll::MonthGuard guard = lockOnly ? payroll::guardMonthLock(ctx, first) : payroll::guardMonthWrite(ctx, first);
    if (!guard.ok())
        return {false, guard.message(), nullptr};
    // The lock moves from the guard into the result, so the month stays held for as long as the
    // caller keeps the result or a copy of its lock.
    return {true, QString(), std::move(guard.lock)};
}

PayrollContext contextForMonth(const PayrollContext& ctx, const QDate& month)
{
    // Works on a copy, so the caller's context keeps its own month. Only the two dates change: a
    // 30-day month ends at its first day plus 29.
    PayrollContext c = ctx;
    c.monthStart = QDate(month.year(), month.month(), 1);
    c.monthEnd = c.monthStart.addDays(c.monthStart.daysInMonth() - 1);
    return c;
}

QStringList recomputeEmployees(const PayrollContext& ctx, const QList<qint64>& employees)
{
    if (employees.isEmpty())
        return {};
    std::vector<payroll::engine::EmployeeRequest> requests;
    for (qint64 e : employees)
        requests.push_back({int(e), std::nullopt, std::nullopt});
    const payroll::processing::RecomputeResult r = payroll::processing::recomputeEmployees(ctx, requests);
    QStringList out = r.problems;
    // The recompute's own problems come first, then the reason of each refused employee; a refusal
    // without a reason adds no line.
    for (const auto& e : r.engine.results)
        if (e.outcome == payroll::engine::Outcome::Refused && !e.reason.isEmpty())
            out << e.reason;
    return out;
}

QString problemText(const std::vector<RowProblem>& problems)
{
    QStringList lines;
    for (const RowProblem& p : problems)
        lines << QStringLiteral("Row %1: %2").arg(p.row).arg(p.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace zorv::attendance
