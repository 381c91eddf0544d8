#pragma once
#include "reports/reportjob.h"

#include <functional>

// The two monthly professional-tax statements of the reports form, on the report engine:
//   OPROFESSIONAL_TAX      slab-wise (PTAX): every slab of the picked (else every) location the
//                          user may see, with the month's lines counted in it by this run and
//                          the rate of the month (a gender-based slab as a row for men and one
//                          for women, "For" PT_CLASS)
//   OPROFESSIONAL_TAX_EMP  employee-wise (PTAXEMP): every line of the report month that deducted
//                          professional tax or was worked on a nil rate, within the criteria and
//                          the user's locations
// Both read the answer "grouping" ("L" or "l" groups by location, anything else by state) and
// throw reports::ReportInputError "Professional Tax Not Define in Master File..." or "Record Not
// Found..." when there is nothing to count.
namespace zorv::ptax {

// The slab count either statement (by `req.option`) starts with, before its grouping question:
// the report month's lines within the criteria are written into the location slabs (PTAX's
// NO_EMP and EMP_AMT, see writeSlabCounts); returns the refusal "Professional Tax Not Define in
// Master File..." or "Record Not Found...", empty when the statement can go on.
QString ptaxSlabCountRun(const payroll::PayrollContext& ctx, const reports::ReportRequest& req);

reports::ReportJob buildPtaxSlabStatement(const payroll::PayrollContext& ctx, const reports::ReportRequest& req);
reports::ReportJob buildPtaxEmployeeStatement(const payroll::PayrollContext& ctx, const reports::ReportRequest& req);

void registerPtaxReports(const std::function<void(const QString& option, reports::ReportBuilder)>& add);

} // namespace zorv::ptax
