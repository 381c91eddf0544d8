#pragma once
#include "platform/workbook/workbookwriter.h"
#include "reports/reportjob.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The current cost to company of a month as a workbook: one row per employee with the month's
// paid amount of every head marked for the cost to company, the earning and deduction totals,
// the net pay, the employer's PF (its two shares, with the EDLI contribution and administration
// charges when the head "PF" carries "Including Addl Charges on PF"), ESI and welfare fund as the
// salary register works them, and the total cost. The employer's PF needs a line of the head "PF"
// among the employee's lines and his ESI a line of "ESIC": without it the cell stays empty and the
// total leaves it out. Head cells are whole rupees (half to even); the totals add the amounts as
// stored. Of two lines of one head the first that is not 0 stands. Rows in the order of EMP_ID;
// A1 and A2 hold the company's own name and address.
namespace zorv::reports::mis {

inline const QString kCurrentCtcMenuItem = QStringLiteral("CTCM");

// None when the month has no line of a head marked for the cost to company.
std::optional<workbook::WorkbookWriter> currentCtcBook(const payroll::PayrollContext& ctx, const ReportRequest& req);
// "CTC_" and the minute, hour, day, month and year of `at`, ".XLS" (the older workbook format): a
// run of the same minute replaces the file.
QString ctcFileName(const QDateTime& at);
// Checks the print right and writes ctcFileName of now in the user's own folder; no file (an empty
// name) when there is no line.
QString CTC_Report_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem = kCurrentCtcMenuItem);

} // namespace zorv::reports::mis
