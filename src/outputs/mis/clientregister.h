#pragma once
#include "platform/workbook/workbookwriter.h"
#include "reports/registers/registers.h"

#include <QString>
#include <QStringList>
#include <optional>

// The salary register with standard and paid amounts: one row per employee of the report month
// with his particulars, the full-month amounts of his salary structure beside the standard
// figures he keeps in user-defined fields, the days, the month's pay of every head split into the
// month's own part and the arrear of earlier months, the employer's contributions and the monthly
// and annual cost to company. A1 the company's name, A2 "Salary Register For the Month Of " and the
// month as MMM-yyyy; rows from 5 on, no total row.
//
// It is a layout a client chooses by configuration: a file "WKSALARY_STD.json" in the client
// folder that setting 60 "Reports Folder Name" names under REPORTS/ of the program folder, e.g.
//   {"udfColumns": ["Band", "Cost Code"]}
// naming the user-defined fields shown after the department. Without that file the standard
// salary register workbook is written.
namespace zorv::reports::mis {

struct ClientRegisterLayout {
    QStringList udfColumns;   // user-defined fields shown after the department, in this order
};

inline const QString kClientRegisterLayoutFile = QStringLiteral("WKSALARY_STD.json");

// The layout of the company's client folder; none when setting 60 is blank, not a plain folder
// name, or its folder holds no layout file. ReportInputError naming the file for one that cannot
// be read or is not a layout.
std::optional<ClientRegisterLayout> clientRegisterLayout(const payroll::PayrollContext& ctx);

// The workbook of the request's month (rows, title and file name of req.month, the salary month
// when none): the employees of the criteria and the user's locations with a record of the month
// (ATT), with lines or without, "Resigned Employees Only" and "Current Employees Only" as the
// salary register workbook takes them; the heads on the payslip with lines of the month.
// ReportInputError "Data not found." without any such employee.
workbook::WorkbookWriter clientSalaryRegisterBook(const payroll::PayrollContext& ctx, const ReportRequest& req,
                                                  const ClientRegisterLayout& layout);

// Checks the print right on the menu item, writes "SALARY_<MMM-yy>.xlsx" in the user's own folder
// (a later run of the month replaces it) and returns it; nothing is written when the right is missing or nothing is found.
QString Client_Salary_Register_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req,
                                     const ClientRegisterLayout& layout, const QString& menuItem);

} // namespace zorv::reports::mis
