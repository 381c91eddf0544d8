#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <optional>
#include <vector>

// Pieces the HTML slip and the computation sheet share.
namespace zorv::reports::html::detail {

// One salary line of the month: the head, its side and its amounts.
struct SalaryLine {
    QString head;
    bool earning = false;
    double full = 0;    // AMOUNT: the full month's amount
    double paid = 0;    // PAMOUNT: paid this month, arrears included
    double arrear = 0;  // PAMOUNT_PRV: the arrears of earlier months within `paid`
};

// The employee-month row (EMP, VEMP and ATT columns by name) of the context's month, when the
// employee has one and is of the user's locations.
std::optional<QSqlRecord> employeeMonth(const payroll::PayrollContext& ctx, int empId);

// The month's salary lines of one side, whatever their amount or their head's flags, in payslip
// order.
std::vector<SalaryLine> salaryLines(const payroll::PayrollContext& ctx, int empId, bool earnings);

QString money2(double amount);   // "1234.50": two decimals, no grouping
QString money0(double amount);   // whole rupees, no grouping
QString plain(double value);     // the number as plain text: 80.4, 30, 1.5
QString dmy(const QVariant& date);
QString text(const QSqlRecord& r, const char* column); // escaped; empty for null
QString cell(const QString& content, const char* attributes = "");

} // namespace zorv::reports::html::detail
