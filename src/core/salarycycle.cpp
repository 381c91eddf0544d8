#include "core/salarycycle.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/settings.h"
#include "foundation/context/salarycalendar.h"

#include <QLocale>
#include <array>

namespace zorv {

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
