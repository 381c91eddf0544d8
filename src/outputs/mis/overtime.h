#pragma once
#include "reports/reportjob.h"

#include <QString>

// Overtime statements of a month and the registers of award and extra-working payments, printed
// through the report engine. Every one takes its rows, title and dates from the report month and
// shows the rates, hours and amounts that the payroll stored when it worked the month: the daily
// register's priced overtime (ATTOT), the month's quantities of rate-based heads with the rate
// they were paid at (TMSOT) and the salary lines they were posted into (ATTS). One row per
// employee (or per employee and head in the award register), whatever the joins would repeat;
// the user's allotted locations always apply.
namespace zorv::reports::mis {

// The overtime of the daily register: each day with overtime hours or an overtime amount, by
// location and employee, with the amount the month's line of the overtime head (setting 16) paid.
ReportJob OVER_TIME(const payroll::PayrollContext& ctx, const ReportRequest& req);            // OOVER_TIME (OTH)

// Overtime register for workers: the employees with an employee-month, a quantity of the
// overtime head and a rate for it, with the hours, the rate and the amount the month was paid at.
ReportJob Overtime_Register(const payroll::PayrollContext& ctx, const ReportRequest& req);    // OOTREG (OT)

// The layout of the award and extra-working registers, chosen by the report the reports form
// was opened for: the first or second bank statement, or the register itself for any other.
enum class PaymentLayout { Register, Bank1, Bank2 };
PaymentLayout paymentLayoutOf(const QString& option);

// Award and recognition payments of the month: the rate-based heads' quantity, rate and amount
// per employee and head ("AWARD"), or one amount per employee with his bank account
// ("AWARD_BANK1", "AWARD_BANK2").
ReportJob AwardRegister(const payroll::PayrollContext& ctx, const ReportRequest& req);

// Extra-working payments of the month on the overtime head, one row per employee: the hours, the
// rate and the amount of the month's line, with the ESI share the payroll worked on it. With
// setting 78 "Y" the overtime is paid by formula and needs no quantity or rate; otherwise only
// employees with a quantity and a rate of the overtime head are listed.
ReportJob AwardOTRegister(const payroll::PayrollContext& ctx, const ReportRequest& req);

} // namespace zorv::reports::mis
