#pragma once
#include "foundation/context/sqlfragment.h"

#include <QString>

// SQL fragments that select the salary month and the employees in service. Each fragment starts
// with " AND " and carries its values as bound parameters, in the order of its '?' marks.
namespace zorv {

// " AND MONTH(column) = ? AND YEAR(column) = ?" for the month and year of gMonthStart.
// The column is a reference such as "ATT.MONTH"; anything else throws db::DbError.
SqlFragment Month_Filter(const QString& column);
// The same for the month before gMonthStart.
SqlFragment Previous_Month_Filter(const QString& column);
// Employees in service during the salary month by date of resignation: no DOR or DOR after the
// month's first day, and DOJ on or before its last day.
SqlFragment Active_Employee_Filter(const QString& table);
// The same by settlement date ACSET_DATE.
SqlFragment Active_Employee_Filter_Acset(const QString& table);

// "01/MM/YYYY" of the month inside the financial year ("APRIL" to "DECEMBER" in the year of
// gFYStart, "JANUARY" and "FEBRUARY" in the year of gFYEnd, "MARCH" in gFYStart's year when the
// year starts in March, else gFYEnd's); the empty-date mask for anything else.
QString Month_Name_To_Date(const QString& monthName);

// " IN (?, ?, ...)" over the values (a list that matches nothing when empty).
SqlFragment sqlInList(const QStringList& values);

// True for a column reference the fragments accept: NAME or TABLE.NAME of letters, digits and '_'.
using db::isColumnReference;

} // namespace zorv
