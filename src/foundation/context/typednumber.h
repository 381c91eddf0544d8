#pragma once
#include <QString>

namespace zorv::payroll {

// A number typed into a box or a sheet cell: a figure grouped by commas in full ("1,500" and
// "1,50,000" as written, a sign before it kept), otherwise the number the text begins with
// ("12abc" is 12, "abc" and "" are 0).
double typedNumber(const QString& text);

} // namespace zorv::payroll
