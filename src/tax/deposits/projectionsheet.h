#pragma once
#include "reports/reportjob.h"

#include <QString>

// "Computation / TDS Summary": the stored income-tax figures of the year, one line per employee
// the criteria select, after the tax of those employees has been computed for the report month.
namespace zorv::tax::deposits {

// The filter, asked (titled "Filter", "A" offered) after the computation: "P" tax payable,
// "D" TDS deducted, "PD" either, anything else, Cancel included, all.
inline const QString kProjectionFilterPrompt = QStringLiteral(
    "Enter Filter Type\r\n[P]-----Tax Payable Applicable\r\n[D]-----TDS Deducted\r\n[PD]-----Tax Payable or TDS Deducted\r\n[A]----All");
// The clause the filter adds (blank for all); the answer is trimmed and compared in upper case.
QString projectionFilterClause(const QString& answer);

// Computes the tax of the selected employees for the report month, tells what the computation
// reports (its refusals do not stop the summary: it shows the figures as stored), asks the filter
// and hands back the summary on the template TDSREG.
reports::ReportJob projectionSheetReport(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);

// Registers OPROJECTION_SHEET with the report catalogue.
void registerDepositReports();

} // namespace zorv::tax::deposits
