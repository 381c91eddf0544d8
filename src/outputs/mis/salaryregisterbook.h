#pragma once
#include "platform/workbook/workbookwriter.h"
#include "reports/registers/registers.h"

#include <QDate>
#include <QString>
#include <QTime>

// The salary register of a month as a workbook: the register sheet (one row per employee with
// his master fields, days, the rate and paid amount of every head in use, his totals, the
// employer's contributions and cost to company, and the leave taken), on request the same
// register ordered by department, location, grade and cost centre, and the summary of every head
// by those groups for the journal voucher.
namespace zorv::reports::mis {

enum class RegisterLayout { Single, Multiple };

// The answer to the question "Type": "M" in any case and with blanks around it is the multiple
// layout, anything else (a blank answer included) the single one.
RegisterLayout registerLayoutOf(const QString& answer);

// The question asked before the run.
inline const QString kRegisterTypeTitle = QStringLiteral("Type");
inline const QString kRegisterTypePrompt = QStringLiteral("S    Single\r\nM     Multiple");

// The menu item whose print right allows the register workbook.
inline const QString kSalaryRegisterMenuItem = QStringLiteral("SalaryRegisterm");
// The layout of the register workbook: nine sheets, the five registers and the four summaries.
inline const QString kSalaryRegisterTemplate = QStringLiteral("WKSALARY.XLS");

// The template of the company: "<Reports Folder Name>/WKSALARY.XLS" when that client layout is
// registered, else WKSALARY.XLS.
QString salaryRegisterTemplate(const payroll::PayrollContext& ctx);

struct SalaryRegisterRun {
    RegisterLayout layout = RegisterLayout::Single;
    QString templateName = kSalaryRegisterTemplate;
    QString menuItem = kSalaryRegisterMenuItem;
};

struct RegisterBook {
    workbook::WorkbookWriter book;
    int employees = 0;
    int heads = 0;
};

// The workbook of the request's month (rows, title and file name all of req.month, the salary
// month when none). Employees are those of the request's criteria and the user's locations with
// lines of the month; "Resigned Employees Only" keeps only those who left in the month (date of
// leaving under setting 82, else settlement date), "Current Employees Only" those who had not.
// Throws ReportInputError "Record Not Found..." without lines, workbook::WorkbookError for a
// template that is not there, returns::ReturnsError for a month without PF rates.
RegisterBook salaryRegisterBook(const payroll::PayrollContext& ctx, const ReportRequest& req, const SalaryRegisterRun& run);

// "SALARY_" + the month as "MMM-yy" + the time as "HHmm" + ".xlsx": SALARY_Apr-191530.xlsx.
QString salaryRegisterFileName(const QDate& month, const QTime& time);

// Checks the user's print right on the menu item, builds the workbook and saves it as
// salaryRegisterFileName of the month and the current time in the user's own folder, replacing a
// file of that name; returns the file. In the single layout the template's sheets after the first
// stay as the template has them. Throws ReportInputError when the right is missing or nothing is
// found; nothing is written then.
QString Salary_Register_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const SalaryRegisterRun& run);

// Registers the built-in workbook layouts of these reports (once; later calls do nothing).
void registerMisTemplates();

} // namespace zorv::reports::mis
