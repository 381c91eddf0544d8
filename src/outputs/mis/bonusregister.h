#pragma once
#include <QDateTime>
#include "foundation/statutory/statutorytables.h"
#include "platform/workbook/workbookwriter.h"
#include "reports/reportjob.h"

#include <QDate>
#include <QString>
#include <optional>

// The bonus register of the financial year as a workbook: for every employee eligible for bonus
// in some month, each month's wages on the bonus heads, work days, bonus wages and bonus, with the
// year's totals. Bonus follows the statutory bonus table in force on each month
// (data/statutory/bonus.json): a month whose full wage exceeds the eligibility ceiling earns no
// bonus wages; the bonus wages are the wage earned in the month, worked as if the full wage were
// the calculation ceiling when it is above it; the percentage lies between the minimum and the
// maximum of the law.
namespace zorv::reports::mis {

inline const QString kBonusMenuItem = QStringLiteral("BonusStatementm");

struct BonusRules {
    double eligibilityCeiling = 0;   // a month whose full wage exceeds it earns no bonus wages
    double calculationCeiling = 0;   // the full wage above which bonus is worked as if it were this
    double percent = 0;
};

// The rules in force on `month`: the table's ceilings, the calculation ceiling raised to
// `minimumWage` when that is higher (setting 37, the minimum wage of the employment), and
// `percent` (setting 38; 0 takes the minimum). None when the table has no value for the month;
// ReportInputError for a percentage outside the minimum and the maximum.
std::optional<BonusRules> bonusRules(const statutory::Table& table, const QDate& month, double minimumWage, double percent);

// A month's bonus wages: 0 when the full wage with what later months pay of it exceeds the
// eligibility ceiling or the full wage is not positive; else the wage earned in the month (paid
// less arrears of earlier months, never below 0), reduced in the ratio of the calculation ceiling
// to the full wage when the full wage is above the ceiling, and at most the calculation ceiling
// (an overpaid month: full wage 12,000 paid 14,400 gives 7,000, not 8,400). Two decimals, half to
// even; the month's bonus is its bonus wages times the percentage, likewise to two decimals (paise
// are kept: rounding 583.10 down to a whole rupee would pay less than the minimum bonus).
double monthBonusWages(const BonusRules& rules, double fullWage, double paid, double arrearsPaid, double paidLater);

// A month's ex-gratia wages: for a month whose full wage with what later months pay of it exceeds
// the eligibility ceiling (a month that earns no bonus), the wage earned in it reduced to the
// calculation ceiling as bonus wages would be; 0 for every other month. Two decimals.
double monthExGratiaWages(const BonusRules& rules, double fullWage, double paid, double arrearsPaid, double paidLater);

// A1 the company's name, A2 its address, A3 "Bonus Register "; rows from 6 on. Wages cells and
// the wages total in whole rupees (half to even; the total of the paid amounts), the month's bonus
// cell empty when it has no bonus wages. None when nobody is eligible.
std::optional<workbook::WorkbookWriter> bonusRegisterBook(const payroll::PayrollContext& ctx, const ReportRequest& req);

// "BONUS_" + the time of the run as minutes, hours, day, month and year + ".XLS" (the older
// workbook format): a run at 14:05 on 9 September 2023 is BONUS_051409092023.XLS.
QString bonusRegisterFileName(const QDateTime& at);

// Checks the print right, writes bonusRegisterFileName of now in the user's own folder (a file of
// that name is replaced) and returns it; no file (an empty name) when nobody is eligible.
QString Bonus_Register_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req,
                             const QString& menuItem = kBonusMenuItem);

// The bonus statement of the year (the employees with a month whose full wage on the bonus heads
// is positive and within the eligibility ceiling) and the ex-gratia statement (those with a month
// whose full wage with what later months pay of it is above the ceiling): the year's wages on the
// bonus heads, work days, bonus or ex-gratia wages and amount per employee, each month worked by
// the rules in force on it at the register's percentage; titled "Bonus Statement" and
// "Ex-Gratia Statement". Nobody chosen: an empty statement. A month without a statutory table
// stops the run.
ReportJob BonusStatement(const payroll::PayrollContext& ctx, const ReportRequest& req);       // OBONUS (BONUS)
ReportJob ExGratiaStatement(const payroll::PayrollContext& ctx, const ReportRequest& req);    // OEX_GRATIA (EXGRATIA)

} // namespace zorv::reports::mis
