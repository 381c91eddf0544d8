#pragma once
#include "platform/workbook/workbookwriter.h"
#include "reports/reportjob.h"

#include <QString>

// The current cost to company of a month as a workbook: one row per employee with the month's
// paid amount of every head marked for the cost to company, the earning and deduction totals,
// the net pay, the employer's PF (its two shares, with the EDLI contribution and administration
// charges when the head "PF" carries "Including Addl Charges on PF"), ESI and welfare fund as the
// salary register works them, and the total cost; a total row under every amount column. Head
// cells are whole rupees; the totals carry the paise.
namespace zorv::reports::mis {

inline const QString kCurrentCtcMenuItem = QStringLiteral("CTCM");

workbook::WorkbookWriter currentCtcBook(const payroll::PayrollContext& ctx, const ReportRequest& req);
// Checks the print right and writes "CTC_<MMM-yy>_<time>.xlsx" in the user's own folder.
QString CTC_Report_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem = kCurrentCtcMenuItem);

} // namespace zorv::reports::mis
