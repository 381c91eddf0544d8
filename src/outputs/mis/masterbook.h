#pragma once
#include "platform/workbook/workbookwriter.h"
#include "reports/reportjob.h"

#include <QString>

// The employee master as a workbook: one row per selected employee with his master particulars
// and the amount of every salary head of his structure, with his total earning, total deduction
// and net payable, and a total row under every amount column.
namespace zorv::reports::mis {

inline const QString kExportMasterMenuItem = QStringLiteral("ExportOtherFormatm");

// The sheet "employee Master": A1 the title, row 2 the headings, the employees from row 3 in
// name order. The head columns are every head standing in some employee's structure (earnings by
// SRNO, "Total Earning", deductions, "Total Deduction", "Net Payable"), whatever the criteria.
// Employees are those of the criteria and the user's locations with a structure line. Throws
// ReportInputError "Record Not Found..." when no structure holds any line.
workbook::WorkbookWriter employeeMasterBook(const payroll::PayrollContext& ctx, const ReportRequest& req);

// Checks the print right on the menu item, writes the workbook as a new file
// "EMPMASTER.XLS" (the older workbook format) in the user's own folder, replacing the file of
// the previous run, and returns it.
QString Export_Master_to_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req,
                              const QString& menuItem = kExportMasterMenuItem);

} // namespace zorv::reports::mis
