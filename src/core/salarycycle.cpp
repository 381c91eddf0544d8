#include "core/salarycycle.h"
#include "core/logincontext.h"
#include "core/settings.h"
#include "foundation/context/salarycalendar.h"

#include <QLocale>
#include <QSqlRecord>
#include <array>
#include <map>
#include <vector>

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

namespace {

// A row of AVERAGE_DAYS to add (no id) or to write again.
struct AverageDaysWrite {
    QVariant id;
    int month = 0;
    QString name;
    double days = 0;
};

// What the twelve rows lack: a row for each month, its month name in the user's language, and the
// days of "Average Working Day" where they hold 0. Empty when every row is as it should be.
std::vector<AverageDaysWrite> averageDaysWrites(const db::Database& db, double average)
{
    std::map<int, QSqlRecord> first;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, MONTH_ID, MONTH_NAME, MONTH_DAYS FROM AVERAGE_DAYS ORDER BY ID")))
        first.try_emplace(r.value(1).toInt(), r);
    const QLocale locale;
    std::vector<AverageDaysWrite> out;
    for (int m = 1; m <= 12; ++m) {
        const QString name = locale.standaloneMonthName(m, QLocale::LongFormat);
        const auto it = first.find(m);
        if (it == first.end()) {
            out.push_back({QVariant(), m, name, average});
            continue;
        }
        const double days = it->second.value(3).toDouble();
        const double kept = days == 0 ? average : days;
        if (it->second.value(2).toString() != name || kept != days)
            out.push_back({it->second.value(0), m, name, kept});
    }
    return out;
}

} // namespace

void Init_Average_Days()
{
    LoginContext& c = ctx();
    const db::Database& db = c.gCompanyDb;
    const double average = c.settingNumber(Setting::AverageWorkingDay);
    // Rows that already hold their values are not written again: a log-on or a change of date
    // beside another program's save neither waits for it nor depends on it.
    if (!averageDaysWrites(db, average).empty()) {
        db::Transaction tx(db);
        // Read again under the write lock: another program may have written them meanwhile.
        for (const AverageDaysWrite& w : averageDaysWrites(db, average)) {
            if (w.id.isValid())
                db.execute(QStringLiteral("UPDATE AVERAGE_DAYS SET MONTH_NAME = ?, MONTH_DAYS = ? WHERE ID = ?"), {w.name, w.days, w.id});
            else
                db.execute(QStringLiteral("INSERT INTO AVERAGE_DAYS (MONTH_ID, MONTH_NAME, MONTH_DAYS) VALUES (?, ?, ?)"),
                           {w.month, w.name, w.days});
        }
        tx.commit();
    }
    if (average > 0 && c.gMonthStart.isValid()) {
        const QVariant days = db.scalar(QStringLiteral("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = ? ORDER BY ID"),
                                        {c.gMonthStart.month()});
        if (days.isValid())
            c.gMonthDays = days.toDouble();
    }
}

} // namespace zorv
