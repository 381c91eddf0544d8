#pragma once
#include "reports/reportjob.h"

#include <QString>
#include <functional>
#include <stdexcept>

// The registers and statements of a salary month or year: salary registers (cross-tab, cost
// centre, column formats), annual sheets, reimbursement statement and balance, arrear sheet,
// reconciliation, negative salaries, salary variation, attendance, joining and leaving lists,
// loan register and no-dues certificate.
//
// Each builder reads the request, may fill its own work table (keyed by a run id) and returns
// the job to render. Builders never write masters. The answers they read (ReportRequest::answers):
//   kAnswerTitle, kAnswerCompanyName, kAnswerCompanyAddress (a single picked location's own
//                    address takes the company's place in headers), kAnswerOnlyPickedEmployees
//                    (mail, portal: the picked employees and the user's locations alone select)
//   "grouping"       salary register: "D" groups by department, anything else none
//   "formatNo"       column-format register: 1 to 4, the layout of settings 14 and 43 to 45
//   "type"           salary variation: "S" summary, else detail; reimbursement balance:
//                    "A" reimbursement and salary heads, else reimbursement heads only
//   "separatePage"   reimbursement balance without picked employees, where the request has no
//                    `ask`: "Y" puts each employee on a page of his own (with `ask` the balance
//                    asks it once its work table is filled)
//   "startDate"      attendance in PDF mode: the first day of the month period
namespace zorv::reports {

// The reimbursement balance's type question, asked before each balance is worked out: "R"
// (proposed) reimbursement heads only, "A" reimbursement and salary heads; an empty answer
// makes no balance.
inline const QString kReimbursementTypeTitle = QStringLiteral("Type");
inline const QString kReimbursementTypePrompt = QStringLiteral("Enter Type \n[R]----Only Reimbursement\n[A]-----Reimbursement & Salary Both");
inline const QString kReimbursementTypeProposed = QStringLiteral("R");

// ReportInputError (reportjob.h): the operator's input does not allow the report.

ReportJob buildSalaryRegister(const payroll::PayrollContext&, const ReportRequest&);           // OSALARY_REGISTER  (SREG, SREGD)
ReportJob buildCostCentreRegister(const payroll::PayrollContext&, const ReportRequest&);       // OCOST             (SREGCC)
ReportJob buildSalaryRegisterColumn(const payroll::PayrollContext&, const ReportRequest&);     // OSALARY_REGISTER_COLUMN (SREGC or settings 14, 43-45)
ReportJob buildAnnualEmployeeWise(const payroll::PayrollContext&, const ReportRequest&);       // OSALARY_REGISTER1 (SREGA)
ReportJob buildAnnualSummary(const payroll::PayrollContext&, const ReportRequest&);            // OANNUAL_SHEET_SUMMARY (SREGS)
ReportJob buildAnnualSummaryDeptWise(const payroll::PayrollContext&, const ReportRequest&);    // OANNUAL_SHEET_SUMMARY_DEPT (SREGSDEPT)
ReportJob buildAnnualSheet(const payroll::PayrollContext&, const ReportRequest&);              // OANNUAL_SEET (ANNUAL)
ReportJob buildReimbursementStatement(const payroll::PayrollContext&, const ReportRequest&);   // OREIMBURSMENT_STATEMENT (REIM)
ReportJob buildReimbursementBalance(const payroll::PayrollContext&, const ReportRequest&);     // OREIMBURSMENT_BALANCE (REIMBAL), fills WKREMB
ReportJob buildArrearSheet(const payroll::PayrollContext&, const ReportRequest&);              // OAREAR_SHEET (AREAR)
ReportJob buildReconciliation(const payroll::PayrollContext&, const ReportRequest&);           // ORECONCILATION (RECO)
ReportJob buildNegativeSalary(const payroll::PayrollContext&, const ReportRequest&);           // ONEGATIVE_SALARY (NSALERY)
ReportJob buildSalaryVariation(const payroll::PayrollContext&, const ReportRequest&);          // OSALARY_VARIATION (SALVAR, SALVARD)
ReportJob buildAttendance(const payroll::PayrollContext&, const ReportRequest&);               // OATTENDANCE (EMP_ATTEND)
ReportJob buildJoiningList(const payroll::PayrollContext&, const ReportRequest&);              // ONEW_EMP_LIST (DOJEMP)
ReportJob buildLeavingList(const payroll::PayrollContext&, const ReportRequest&);              // OEX_EMP_LIST (DOJEMP)
ReportJob buildLoanRegister(const payroll::PayrollContext&, const ReportRequest&);             // OLOAN_REGISTER (LOANR)
ReportJob buildNoDues(const payroll::PayrollContext&, const ReportRequest&);                   // ONO_DUE (NO_DUE)

// The joining ("DOJ") or leaving ("DOR") list as a workbook in the program's work folder:
// "DOJ_EMP<ddMMyyyy>.XLSX", replaced by a later list of the same day. Only the period and the
// user's allotted locations select. Returns the file; ReportInputError without rows.
QString writeJoiningLeavingWorkbook(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& column);

// Hands every builder above to the catalogue under its report option.
void registerRegisterReports(const std::function<void(const QString& option, ReportBuilder)>& add);

} // namespace zorv::reports
