#pragma once
#include <QString>

namespace zorv::payroll {

// A number typed into a box or a sheet cell: a figure grouped by commas in full ("1,500" and
// "1,50,000" as written, one sign before it kept), otherwise the number the text begins with
// ("12abc" is 12; "abc", "" and a text with two signs such as "--5" are 0). Never more than the
// amount limit (999,999,999.99) either way and never anything but a finite number: a figure
// beyond the limit reads 0 here. A caller that stores or sums the figure reads it through the
// captioned form below, which refuses such a figure in words.
double typedNumber(const QString& text);

struct TypedNumber {
    bool ok = true;        // false: the text holds a figure beyond the amount limit
    double number = 0;     // the figure as typedNumber(text) reads it; 0 when refused
    QString error;         // when !ok: "<caption> can't be above 999999999.99..." (or below
                           // -999999999.99), naming the box or cell by its caption
};

// The same reading, with a figure beyond the amount limit refused in words naming `caption`.
TypedNumber typedNumber(const QString& text, const QString& caption);

} // namespace zorv::payroll
