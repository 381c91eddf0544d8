#pragma once
#include "reports/reportjob.h"

#include <QString>
#include <functional>

// The payment statements of a month and the group-insurance statement, printed through the
// report engine: bank statements I and II (every employee paid out in the month, whatever the
// payment mode; the criteria of the request pick a mode), the cash, cheque and demand-draft
// statement (every mode but "Transfer"), the salary expenditure by head and the GSLI
// statement. Every statement takes its rows, title and value date from the report month; held
// and stopped months are never paid out; one row per employee.
namespace zorv::reports::mis {

ReportJob Bank_Statement(const payroll::PayrollContext& ctx, const ReportRequest& req);             // OBANK_STATEMENT
ReportJob Bank_Statement2(const payroll::PayrollContext& ctx, const ReportRequest& req);            // OBANK_STATEMENT2
ReportJob Cash_Cheque_DD_Statement(const payroll::PayrollContext& ctx, const ReportRequest& req);   // OCASH_CHEQUE_DD_STATEMENT
ReportJob Salary_Expenditure(const payroll::PayrollContext& ctx, const ReportRequest& req);         // OSALARY_EXPENDITURE
ReportJob GSLI_Statement(const payroll::PayrollContext& ctx, const ReportRequest& req);             // OGSLI_STATMENT

// Hands each statement to the catalogue under its report option.
void registerMisReports(const std::function<void(const QString& option, ReportBuilder)>& add);

} // namespace zorv::reports::mis
