#pragma once
// Internal to the workbook layer: the two file readers behind Workbook::open.
#include "platform/workbook/workbookreader.h"

#include <QByteArrayView>
#include <optional>
#include <vector>

namespace zorv::workbook {

class XlsxReader {
public:
    static void read(const QString& file, Workbook& book);
};

class XlsReader {
public:
    static void read(const QString& file, Workbook& book);
};

// What a number format makes of a number: a date, a time of day, both, or a plain number.
enum class DateKind { None, Date, Time, DateTime };
// The built-in formats by their number (14 to 22 and 45 to 47 show dates and times).
DateKind builtInDateKind(int id);
// A format code such as "dd/mm/yyyy" or "hh:mm".
DateKind customDateKind(const QString& code);
// The cell of a stored number shown in a format of that kind: a date (with its time of day when
// it has one), a time, or the number itself (also for a serial no date can have).
Cell numberCell(double number, DateKind kind, bool date1904);

// The texts of an .xls shared string table: the data of its SST record and of the CONTINUE
// records after it, in order. A text may run on from one record into the next, where a flag byte
// says whether its characters go on in one byte or two; nothing when the table is damaged.
std::optional<QStringList> readStringTable(const std::vector<QByteArrayView>& segments);

// "Cannot read the workbook "<file>": <detail>."
[[noreturn]] void readFailure(const QString& file, const QString& detail);
// The password-protected error.
[[noreturn]] void passwordFailure(const QString& file);

} // namespace zorv::workbook
