#pragma once
#include <QString>
#include <QVariant>

// Display formats of report values.
namespace zorv::report {

// Formats a number by a pattern of '0' (digit always shown), '#' (digit when needed), ',' (groups
// of three; "#,##,##0.00" groups in the Indian way, "12,34,567.00") and '.', with literal text
// around it: "#,##0.00" gives "12,345.50", "0" gives "12346".
// Rounds half away from zero on the number's shortest decimal form (2.675 with "0.00" is "2.68").
QString formatNumber(double value, const QString& pattern);

// True when `format` is a date format ("dd/MM/yyyy") rather than a number pattern.
bool isDateFormat(const QString& format);

// A value as a report shows it. Numbers follow `format` (default: whole numbers as they are,
// others "0.00"); dates, and text holding an ISO date, follow `format` when it is a date format,
// else `dateFormat`; other text as it is; null is blank.
QString formatValue(const QVariant& value, const QString& format, const QString& dateFormat);

// True when the value is a number that `format` shows as zero.
bool showsAsZero(const QVariant& value, const QString& format);

} // namespace zorv::report
