#include "core/salarycycle.h"
#include "core/logincontext.h"
#include "core/messages.h"
#include "core/settings.h"
#include "foundation/context/salarycalendar.h"

#include <QLocale>
#include <array>

namespace zorv {

namespace {

int checkedCycleDays(const std::array<CycleRow, 13>& table, const QDate& date)
{
    if (!date.isValid())
        return 0;
    const int days = payroll::cycleDays(table, date);
    if (days == 0)
        Messages::error(0, QStringLiteral("The salary-cycle table is not built"), QStringLiteral("Module1"),
                        QStringLiteral("fncCalculate_Month_Days"));
    return days;
}

} // namespace

void Build_Salary_Cycle_Dates()
{
    LoginContext& c = ctx();
    c.gCycleDates = payroll::salaryCycleTable(c.gFYStart.year(), c.settingDate(Setting::SalaryCycleStartDateDDMMYYYY));
}

void Build_Salary_Cycle_Dates_Prev()
{
    LoginContext& c = ctx();
    c.gCycleDatesPrev = payroll::salaryCycleTable(c.gFYStart.year() - 1, c.settingDate(Setting::SalaryCycleStartDateDDMMYYYY));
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
    return payroll::salaryMonthOf(date, c.settingDate(Setting::SalaryCycleStartDateDDMMYYYY));
}

QDate Cycle_End_Date(const QDate& date)
{
    if (!date.isValid())
        return {};
    return ctx().gCycleDates[size_t(date.month())].end;
}

int fncCalculate_Month_Days(const QDate& date)
{
    return checkedCycleDays(ctx().gCycleDates, date);
}

int Calculate_Month_Days_Prev(const QDate& date)
{
    return checkedCycleDays(ctx().gCycleDatesPrev, date);
}

int Calculate_Days_Between(const QDate& first, const QDate& second)
{
    return payroll::daysBetween(first, second);
}

void Set_Month_Days()
{
    LoginContext& c = ctx();
    const double average = c.settingNumber(Setting::AverageWorkingDay);
    if (average == 0 && !payroll::cycleDays(c.gCycleDates, c.gMonthStart))
        return;
    c.gMonthDays = payroll::monthDivisor(c.gCycleDates, c.gMonthStart, average);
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
