#pragma once
#include "platform/workbook/workbookwriter.h"
#include "reports/reportjob.h"

#include <QString>

// Two checks of a year's salary months as workbooks: the employee-months whose salary is held or
// stopped in a period, and the employees and heads whose arrears paid and arrears allocated back
// to their months do not agree.
namespace zorv::reports::mis {

inline const QString kHoldStopMenuItem = QStringLiteral("mnuHoldReport");

// The held ("H"), stopped ("S") or either (anything else) employee-months of the period
// req.fromDate..req.toDate (months compared by their first day), as the request's answer "HOLD"
// says, of the criteria and the user's locations: code, name, month, the month's payslip amount
// (earnings less deductions) and the hold and stop marks with their remarks. A1 the printed company
// name, A2 the company's address, A3 the salary month's first day; "Hold" hides the stop columns,
// "Stop" the hold columns.
// ReportInputError for a missing date (with the box to go to) or "Data not found.".
workbook::WorkbookWriter holdStopBook(const payroll::PayrollContext& ctx, const ReportRequest& req);
// "HOLD_STOP" and the day as ddMMyyyy, ".XLSX": a later run of the same day replaces the file.
QString holdStopFileName(const QDate& day);
QString Hold_Stop_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem = kHoldStopMenuItem);

// Every employee of the user's locations and head whose arrears paid (PAMOUNT_PRV) and arrears
// allocated (PAMOUNT_NEXT1..12), each summed over the year, differ by a paisa or more: code,
// name, head, paid, allocated and the difference, by code and head. The heading
// row alone when all agree.
workbook::WorkbookWriter invalidArrearBook(const payroll::PayrollContext& ctx);
// Checks the print right on the menu item the reports form was opened for and writes the book.
QString InvalidArearAllocation(const payroll::PayrollContext& ctx, const QString& menuItem);

} // namespace zorv::reports::mis
