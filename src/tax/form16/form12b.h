#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/form16/taxformdata.h"
#include "tax/taxtables.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// Form 12B, the particulars of salary paid by this employer that an employee takes to the next
// one, as a workbook per employee, after a fresh tax computation for the report month.
namespace zorv::tax::form16 {

inline const QString kForm12BTemplate = QStringLiteral("WKFORM12B.XLS");

struct Form12BRequest {
    QList<int> employeeIds;     // required
    QDate reportMonth;          // the month computed
    QDate loginDate;            // the log-on date, whose month and year the form names (invalid: the report month's)
    QString workstation;
    QString userName;
    bool mayPrint = false;
    std::function<QString(double)> amountInWords;
    SqlFragment criteria;       // the reports form's criteria: the form is of a picked employee they select
};

// The months of the financial year in which the employee was in service: from the later of the
// date of joining and the year's first day to the earlier of the date of leaving and the year's
// last day, both months counted; 0 when the service lies outside the year.
int monthsInYear(const QDate& doj, const QDate& dor, const QDate& fyStart, const QDate& fyEnd);

OutputResult writeForm12BWorkbooks(const payroll::PayrollContext& ctx, const TaxTables& tables, const Form12BRequest& request);

void registerForm12BTemplate();

} // namespace zorv::tax::form16
