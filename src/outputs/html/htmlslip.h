#pragma once
#include "foundation/context/payrollcontext.h"

#include <QString>

// The salary slip and the income-tax computation sheet of one employee and month as HTML pages,
// for the self-service portal. Every value taken from the database is HTML-escaped; the pages
// only read.
namespace zorv::reports::html {

// What the page's head shows of the company.
struct HtmlCompany {
    QString name;
    QString address; // address lines joined, the PIN after a "-"
};

// `text` with &, <, >, " and ' written as entities.
QString escape(const QString& text);

// Days of the calendar month.
int GreturnMonthDays(int month, int year);

// The salary slip page of the employee for the context's month; empty when the employee has no
// salary month then or is not of the user's allotted locations. Every line of the month is
// listed with what it pays for the month itself (its arrears of earlier months left out); the net
// pay is the month's stored net.
// `workstation` is not used by the slip. Throws db::DbError.
QString GenerateSalarySlipHTML(const payroll::PayrollContext& ctx, const HtmlCompany& company, int empId);

// The computation sheet: the salary slip of the month, then the tax computation of the year as
// the last tax run on `workstation` left it (WKCOMPUTE, WK12BA, WK80C and the year's FORM16
// record). Standard deduction, rebate, regime and "Health and Education Cess" appear for the
// years whose tax table has them. Empty as GenerateSalarySlipHTML. Throws std::runtime_error
// when the year's record or the run's WK12BA or WK80C row of the employee is missing, and db::DbError.
QString GenerateComputationHTML(const payroll::PayrollContext& ctx, const HtmlCompany& company, int empId,
                                const QString& workstation);

} // namespace zorv::reports::html
