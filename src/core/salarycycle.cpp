#include "core/salarycycle.h"
#include "core/logincontext.h"
#include "core/messages.h"
#include "core/settings.h"

#include <QLocale>
#include <array>

namespace zorv {

namespace {

// Day `day` of the month, or the month's last day when it has fewer days.
QDate dayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

// The cycles of the financial year whose April to December lie in `startYear` and January to
// March in `endYear`.
std::array<CycleRow, 13> buildTable(int startYear, int endYear)
{
    const LoginContext& c = ctx();
    const QDate setting = c.settingDate(Setting::SalaryCycleStartDateDDMMYYYY);
    std::array<CycleRow, 13> t{};
    for (int m = 1; m <= 12; ++m) {
        const int year = m <= 3 ? endYear : startYear;
        if (!setting.isValid()) {
            t[size_t(m)].start = QDate(year, m, 1);
            t[size_t(m)].end = t[size_t(m)].start.addMonths(1).addDays(-1);
            continue;
        }
        const int d = setting.day();
        const int monthBefore = m == 1 ? 12 : m - 1;
        const int yearBefore = (m == 2 || m == 3) ? endYear : startYear;
        t[size_t(m)].start = dayInMonth(yearBefore, monthBefore, d);
        t[size_t(m)].end = dayInMonth(year, m, d).addDays(-1);
    }
    return t;
}

int cycleDays(const std::array<CycleRow, 13>& table, const QDate& date)
{
    if (!date.isValid())
        return 0;
    const CycleRow& row = table[size_t(date.month())];
    if (!row.start.isValid() || !row.end.isValid()) {
        Messages::error(0, QStringLiteral("The salary-cycle table is not built"), QStringLiteral("Module1"),
                        QStringLiteral("fncCalculate_Month_Days"));
        return 0;
    }
    return int(row.start.daysTo(row.end)) + 1;
}

} // namespace

void Build_Salary_Cycle_Dates()
{
    LoginContext& c = ctx();
    c.gCycleDates = buildTable(c.gFYStart.year(), c.gFYEnd.year());
}

void Build_Salary_Cycle_Dates_Prev()
{
    LoginContext& c = ctx();
    c.gCycleDatesPrev = buildTable(c.gFYStart.year() - 1, c.gFYEnd.year() - 1);
}

QDate Func_Return_FirstDayOfMonth(const QDate& date)
{
    const LoginContext& c = ctx();
    const CycleRow& row = c.gCycleDates[size_t(c.gMonthStart.isValid() ? c.gMonthStart.month() : 0)];
    if (!date.isValid() || !c.gMonthStart.isValid() || !row.start.isValid()) {
        Messages::error(0, QStringLiteral("No valid date or salary-cycle table"), QStringLiteral("Module1"),
                        QStringLiteral("Func_Return_FirstDayOfMonth"));
        return {};
    }
    const QDate setting = c.settingDate(Setting::SalaryCycleStartDateDDMMYYYY);
    const QDate own(date.year(), date.month(), 1);
    if (setting.isValid() && date >= dayInMonth(date.year(), date.month(), setting.day()))
        return own.addMonths(1);
    return own;
}

QDate Cycle_End_Date(const QDate& date)
{
    if (!date.isValid())
        return {};
    return ctx().gCycleDates[size_t(date.month())].end;
}

int fncCalculate_Month_Days(const QDate& date)
{
    return cycleDays(ctx().gCycleDates, date);
}

int Calculate_Month_Days_Prev(const QDate& date)
{
    return cycleDays(ctx().gCycleDatesPrev, date);
}

int Calculate_Days_Between(const QDate& first, const QDate& second)
{
    if (!first.isValid() || !second.isValid())
        return 0;
    return int(first.daysTo(second)) + 1;
}

void Set_Month_Days()
{
    LoginContext& c = ctx();
    const double average = c.settingNumber(Setting::AverageWorkingDay);
    if (average != 0) {
        c.gMonthDays = average;
        return;
    }
    if (!c.gMonthStart.isValid())
        return;
    const CycleRow& row = c.gCycleDates[size_t(c.gMonthStart.month())];
    if (!row.start.isValid() || !row.end.isValid())
        return;
    c.gMonthDays = double(row.start.daysTo(row.end) + 1);
}

void Init_Average_Days()
{
    LoginContext& c = ctx();
    try {
        const db::Database& db = c.gCompanyDb;
        const double average = c.settingNumber(Setting::AverageWorkingDay);
        const QLocale locale;
        for (int i = 1; i <= 12; ++i) {
            db::Transaction tx(db);
            const QString name = locale.standaloneMonthName(i, QLocale::LongFormat);
            const auto row = db.row(QStringLiteral("SELECT ID, MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = ? ORDER BY ID"), {i});
            if (!row) {
                db.execute(QStringLiteral("INSERT INTO AVERAGE_DAYS (MONTH_ID, MONTH_NAME, MONTH_DAYS) VALUES (?, ?, ?)"),
                           {i, name, average});
            } else if (row->value(1).toDouble() == 0) {
                db.execute(QStringLiteral("UPDATE AVERAGE_DAYS SET MONTH_NAME = ?, MONTH_DAYS = ? WHERE ID = ?"),
                           {name, average, row->value(0)});
            } else {
                db.execute(QStringLiteral("UPDATE AVERAGE_DAYS SET MONTH_NAME = ? WHERE ID = ?"), {name, row->value(0)});
            }
            tx.commit();
        }
        if (average > 0 && c.gMonthStart.isValid()) {
            const QVariant days = db.scalar(QStringLiteral("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = ? ORDER BY ID"),
                                            {c.gMonthStart.month()});
            if (days.isValid())
                c.gMonthDays = days.toDouble();
        }
    } catch (const std::exception&) {
        // Ends silently; the rows saved so far stay.
    }
}

} // namespace zorv
