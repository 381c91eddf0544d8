#include "foundation/context/salarycalendar.h"

#include <algorithm>

namespace zorv::payroll {

namespace {

// Day `day` of the month, or the month's last day when it has fewer days.
QDate dayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

} // namespace

CycleTable salaryCycleTable(int fyStartYear, const QDate& cycleStartSetting)
{
    const int endYear = fyStartYear + 1;
    CycleTable t{};
    for (int m = 1; m <= 12; ++m) {
        const int year = m <= 3 ? endYear : fyStartYear;
        CycleRow& row = t[size_t(m)];
        if (!cycleStartSetting.isValid()) {
            row.start = QDate(year, m, 1);
            row.end = row.start.addMonths(1).addDays(-1);
            continue;
        }
        const int d = cycleStartSetting.day();
        const int monthBefore = m == 1 ? 12 : m - 1;
        const int yearBefore = m == 1 ? year - 1 : year;
        row.start = dayInMonth(yearBefore, monthBefore, d);
        row.end = dayInMonth(year, m, d).addDays(-1);
    }
    return t;
}

int cycleDays(const CycleTable& table, const QDate& date)
{
    if (!date.isValid())
        return 0;
    const CycleRow& row = table[size_t(date.month())];
    if (!row.start.isValid() || !row.end.isValid())
        return 0;
    return int(row.start.daysTo(row.end)) + 1;
}

QDate salaryMonthOf(const QDate& date, const QDate& cycleStartSetting)
{
    if (!date.isValid())
        return {};
    const QDate own(date.year(), date.month(), 1);
    if (cycleStartSetting.isValid() && date >= dayInMonth(date.year(), date.month(), cycleStartSetting.day()))
        return own.addMonths(1);
    return own;
}

double monthDivisor(const CycleTable& table, const QDate& monthStart, double averageWorkingDays)
{
    if (averageWorkingDays != 0)
        return averageWorkingDays;
    return double(cycleDays(table, monthStart));
}

int daysBetween(const QDate& first, const QDate& second)
{
    if (!first.isValid() || !second.isValid())
        return 0;
    return int(first.daysTo(second)) + 1;
}

} // namespace zorv::payroll
