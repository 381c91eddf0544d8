/*
 * Converts dates to spreadsheet serial numbers and back, in the 1900 and 1904 systems. Both
 * toSerial forms count days through wholeDays, and fromSerial undoes its shift for early 1900
 * dates.
 */
#include "platform/workbook/serialdate.h"

#include <cmath>

namespace zorv::workbook {

namespace {
constexpr qint64 kMsPerDay = 86400000;
const QDate kEpoch1900(1899, 12, 30); // serial 0 for days from 1 March 1900 on
const QDate kEpoch1904(1904, 1, 1);
constexpr double kMaxSerial1900 = 2958465.0; // 31 December 9999

qint64 wholeDays(const QDate& date, bool date1904)
{
    if (date1904)
        return kEpoch1904.daysTo(date);
    // 28 February 1900 is 60 days from the epoch and becomes 59, while 1 March stays 61, so 60 is
    // never produced.
    const qint64 days = kEpoch1900.daysTo(date);
    // Before 1 March 1900 the spreadsheet's count lacks its phantom leap day.
    return date < QDate(1900, 3, 1) ? days - 1 : days;
}
} // namespace

double toSerial(const QDate& date, bool date1904)
{
    return double(wholeDays(date, date1904));
}

double toSerial(const QDateTime& dateTime, bool date1904)
{
    const QTime t = dateTime.time();
    return double(wholeDays(dateTime.date(), date1904)) + double(t.msecsSinceStartOfDay()) / double(kMsPerDay);
}

std::optional<QDateTime> fromSerial(double serial, bool date1904)
{
    // The 1904 system starts 1462 days later, so its last day has a serial smaller by that much.
    const double maxSerial = date1904 ? kMaxSerial1900 - 1462.0 : kMaxSerial1900;
    if (!std::isfinite(serial) || serial < 0 || serial >= maxSerial + 1.0)
        return std::nullopt;
    qint64 days = qint64(std::floor(serial));
    qint64 ms = std::llround((serial - double(days)) * double(kMsPerDay));
    // Rounding can fill the day: 1.999999999 gives 86400000 ms, which becomes day 2 at midnight.
    if (ms >= kMsPerDay) {
        ++days;
        ms -= kMsPerDay;
    }
    QDate date;
    if (date1904)
        date = kEpoch1904.addDays(days);
    else if (days >= 61)
        date = kEpoch1900.addDays(days);
    else if (days == 60)
        date = QDate(1900, 2, 28);
    else
        date = kEpoch1900.addDays(days + 1);
    // That carry can pass 31 December 9999, hence the check of the year.
    if (!date.isValid() || date.year() > 9999)
        return std::nullopt;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace zorv::workbook
