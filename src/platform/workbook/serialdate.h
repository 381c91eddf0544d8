#pragma once
#include <QDate>
#include <QDateTime>
#include <optional>

// Dates as the spreadsheet stores them: a serial day number with the time of day as its fraction.
// The 1900 system counts 1 for 1 January 1900 and keeps the spreadsheet's phantom 29 February 1900
// (serial 60); the 1904 system counts 0 for 1 January 1904.
namespace zorv::workbook {

double toSerial(const QDate& date, bool date1904 = false);
double toSerial(const QDateTime& dateTime, bool date1904 = false);
// The date and time of a serial; nothing for a negative, non-finite or out-of-range serial (beyond
// 31 December 9999). Serial 60 of the 1900 system, which names no real day, gives 28 February 1900.
std::optional<QDateTime> fromSerial(double serial, bool date1904 = false);

} // namespace zorv::workbook
