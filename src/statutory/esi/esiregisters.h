#pragma once
#include "reports/reportjob.h"

#include <QString>
#include <functional>

// The ESI registers on the report engine: the ESI challan of a month, the ESIC contribution
// statement and Form 7 of a period, and the list of the ESIC deposits of a period. Each reads
// one row per employee-month (VPF_ESI with its ATT, PF_ESI, EMP and VEMP rows, joined inner, so
// that no row is repeated) within the request's criteria and the user's allotted locations.
//
// Answers read (ReportRequest::answers): kAnswerCopy, kAnswerChequeBank, kAnswerChequeNo and
// kAnswerChequeDate for the challan;
// kAnswerResponsiblePerson, kAnswerResponsibleDesignation and kAnswerResponsibleAddress for the
// deposit list. A period report without a From or To date throws reports::ReportInputError.
namespace zorv::statutory::esi {

reports::ReportJob ESI_Challan(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);    // OESI_CHALLAN (ESIC)
reports::ReportJob ESI_Statement(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);  // OESI_STATEMENT (ESICSTMT)
reports::ReportJob ESI_FORM7(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);      // OESI_FORM7 (FORM7)
reports::ReportJob ESIC_DEPOSIT(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);   // OESIC_DEPOSIT (ESICM)

// The challan's total: the employees' ESI where above 0 plus the employer's ESI of the rows the
// challan prints, to two decimals.
double esiChallanTotal(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);

// Hands the four builders to the catalogue under their report options.
void registerEsiReports(const std::function<void(const QString& option, reports::ReportBuilder)>& add);

} // namespace zorv::statutory::esi
