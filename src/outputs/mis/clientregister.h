#pragma once
#include "platform/workbook/workbookwriter.h"
#include "reports/registers/registers.h"

#include <QString>
#include <QDate>

// The salary register with standard and paid amounts: one row per employee of the report month
// with his particulars, the full-month amounts of his salary structure beside the standard
// figures he keeps in user-defined fields, the days, the month's pay of every head split into the
// month's own part and the arrear of earlier months, the employer's contributions and the monthly
// and annual cost to company. A1 the company's name, A2 "Salary Register For the Month Of " and the
// month as MMM-yyyy; rows from 5 on, no total row.
//
// It is the register of the client whose setting 60 "Reports Folder Name" is exactly "KERU"
// (letter case and blanks included); any other value takes the standard register workbook. The
// register is written over its template "WKSALARY_KERU.XLS": the program folder's REPORTS/ copy
// when one is installed (the values of its first sheet: the titles of columns A to Z in row 4 and,
// in E1 to G1, the names of up to three user-defined fields shown in those columns), else the
// built-in layout, whose E1 to G1 are blank. Columns L and P are not written; the standard block
// starts at AA.
namespace zorv::reports::mis {

inline const QString kClientRegisterTemplate = QStringLiteral("WKSALARY_KERU.XLS");
// The value of setting 60 that chooses this register.
inline const QString kClientRegisterClient = QStringLiteral("KERU");

// True when setting 60 is exactly "KERU".
bool clientRegisterChosen(const payroll::PayrollContext& ctx);

// The workbook of the request's month (rows, title and file name of req.month, the salary month
// when none): the employees of the criteria and the user's locations with a record of the month
// (ATT), with lines or without, "Resigned Employees Only" and "Current Employees Only" as the
// salary register workbook takes them; the heads on the payslip with lines of the month.
// ReportInputError "Data not found." without any such employee; workbook::WorkbookError for an
// installed template that cannot be read.
workbook::WorkbookWriter clientSalaryRegisterBook(const payroll::PayrollContext& ctx, const ReportRequest& req);

// "SALARY_" + the month as "MMM-yy" + ".XLS": SALARY_Apr-19.XLS.
QString clientRegisterFileName(const QDate& month);

// Checks the print right on the menu item, writes clientRegisterFileName of the month in the
// user's own folder as a workbook of the older format (a later run of the month replaces it) and
// returns it; nothing is written when the right is missing or nothing is found.
QString Client_Salary_Register_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem);

} // namespace zorv::reports::mis
