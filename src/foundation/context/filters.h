#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqlfragment.h"

#include <QString>

// SQL fragments carry their values as bound parameters, in the order of their '?' marks.
namespace zorv {

// "01/MM/YYYY" of the month inside the session's financial year ("APRIL" to "DECEMBER" in the
// year of its start, "JANUARY" and "FEBRUARY" in the year of its end, "MARCH" in the start's year
// when the year starts in March, else the end's); the empty-date mask "__/__/____" for anything
// else.
QString Month_Name_To_Date(const payroll::PayrollContext& session, const QString& monthName);

// " IN (?, ?, ...)" over the values (a list that matches nothing when empty).
SqlFragment sqlInList(const QStringList& values);

// True for a column reference the fragments accept: NAME or TABLE.NAME of letters, digits and '_'.
using db::isColumnReference;

} // namespace zorv
