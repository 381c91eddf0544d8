#pragma once
#include "reports/reportjob.h"
#include "statutory/pfmembers.h"

#include <QString>
#include <functional>

// The PF registers on the report engine. Each reads one row per employee-month (VPF_ESI with
// its ATT, PF_ESI, EMP and VEMP rows, joined inner) of the PF members of its month or year,
// within the request's criteria and the user's allotted locations, and prints without detail
// lines when no row qualifies. The month is the report month of the request (the salary month
// when it has none) for the rows, the membership, the counts and the titles alike. The amounts
// of the challan and of Form 12A are those of the Form 12A return (form12AAmounts), and the
// counts those of the PF member counters: no figure is worked out a second time here. No
// register prints PF_ESI figures older than the month's salary lines: the registers that
// recompute them (statement, challan, EDLI statement, Forms 2 and 4 of the insurance fund, 5 and 6
// of the pension fund, 12A, 3A and 7) rebuild the stale months first, each under its month lock;
// the others (eligibility register, Forms 5, 10, 3 of the insurance fund, 4 and 8 of the pension
// fund, 6A) refuse a stale month, naming it and what to run.
//
// Each builder first checks the print right of its menu item for the user of the context.
// Answers read (ReportRequest::answers): kAnswerTitle, kAnswerCompanyName, kAnswerCompanyAddress;
// for the challan kAnswerCopy, kAnswerChequeBank, kAnswerChequeNo and kAnswerChequeDate; for the
// PF statement "sorting" ("D" groups it by department, anything else orders it by code).
namespace zorv::statutory::pf {

reports::ReportJob PF_Statement(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);            // OPF_STATEMENT (PFSTMT)
// The PF trust's contribution statement: as the PF statement, and "L" sums it by location.
reports::ReportJob PF_Statement_Trust(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);      // OPF_STATEMENT_TRUST (PFSTMT, PFSTMT_L)
reports::ReportJob PF_Challan(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);              // OPF_CHALLAN (PF)
reports::ReportJob Eligibility_Register(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);    // OELIGIBILITY_REGISTER (ER)
reports::ReportJob Form5_Register(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);          // OFORM5_REGISTER (FORM5PF)
reports::ReportJob Form10_Register(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);         // OFORM10_REGISTER (FORM10)
reports::ReportJob Form3A_Register(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);         // OFORM_3A (PF3)
reports::ReportJob Form3A_Register_Revised(const payroll::PayrollContext& ctx, const reports::ReportRequest& request); // OFORM_3A_REVISED (PF3R)
reports::ReportJob FORM6A_REGISTER(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);         // OFORM_6A (PF6A)
reports::ReportJob FORM12A_REGISTER(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);        // OFORM_12A (FORM12A)

// The PF trust's registers. The month registers list the PF members of the report month: the
// insurance fund's new members (Form 2) and leavers (Form 3), the pension fund's new members not
// yet 58 (Form 4) and its leavers (Form 5: left service, pension wages ended, or turning 58 in
// the month). The EDLI statement lists the month's members, or with the answer "wise" = "L"
// (asked through ReportRequest::ask once the month is rebuilt, when the request carries none)
// sums them by location, with the insurance accounts of the month's return. Form 7 lists every
// member-month of the PF year, Form 8 one line a member over the months with a pension
// contribution. Forms 4 (insurance fund) and 6 (pension fund) carry the month's member counts
// (LAST_EMP, JOIN_EMP, REJ_EMP) and the return's accounts.
reports::ReportJob Form2IF_Register(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);        // OFRM2IF (FORM2IF)
reports::ReportJob Form3_IF(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);                // OFRM3IF (FORMFIF)
reports::ReportJob Form4FPF_Register(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);       // OFRM4FPF (FORM4FPF)
reports::ReportJob Form5FPF_Register(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);       // OFRM5FPF (FORM5FPF)
reports::ReportJob PF_DLI_Register(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);         // OPFDLI (PF_DLI, PF_DLIS)
reports::ReportJob Form7_Register_Revised(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);  // OFRM7 (FORMPFT7)
reports::ReportJob FORM8FPF_REGISTER(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);       // OFRM8FPF (FORM8FPF)
reports::ReportJob FORM4IF_REGISTER(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);        // OFRM4IF (PFDLIS)
reports::ReportJob FORM6FPF_REGISTER(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);       // OFRM6FPF (FORM6FPF)

// The previous company-year, for the counts of Form 12A whose last month lies before the open
// year (April's March). Without one, such a month is refused with the counters' message.
using PreviousYearSource = std::function<returns::PreviousYear(const payroll::PayrollContext&)>;
reports::ReportJob form12ARegister(const payroll::PayrollContext& ctx, const reports::ReportRequest& request,
                                   const PreviousYearSource& previousYear);
// Forms 4 (insurance fund) and 6 (pension fund), whose opening counts read last month, in April
// from the previous company-year.
reports::ReportJob form4IFRegister(const payroll::PayrollContext& ctx, const reports::ReportRequest& request,
                                   const PreviousYearSource& previousYear);
reports::ReportJob form6FPFRegister(const payroll::PayrollContext& ctx, const reports::ReportRequest& request,
                                    const PreviousYearSource& previousYear);

// The company that the setting "Previous Year Database Short Name" names, opened, when it is
// another company of the installation's database `mainDb` and its database exists; closed
// otherwise.
returns::PreviousYear namedPreviousYear(const payroll::PayrollContext& ctx, const db::Database& mainDb);

// The menu item whose print right a register's option needs; blank for an option not here.
QString pfRegisterMenuItem(const QString& option);

// Hands the builders to the catalogue under their report options; Form 12A reads the previous
// company-year from `previousYear` when one is given.
void registerPfRegisters(const std::function<void(const QString& option, reports::ReportBuilder)>& add,
                         PreviousYearSource previousYear = {});

} // namespace zorv::statutory::pf
