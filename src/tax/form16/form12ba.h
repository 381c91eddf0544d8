#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/form16/taxformdata.h"

#include "reports/reportjob.h"

#include <QList>
#include <QString>
#include <optional>

// Form 12BA, the statement of an employee's perquisites and profits in lieu of salary, as a
// workbook: one sheet per employee, each laid out afresh, with the perquisite lines of the
// financial year and the tax figures of the year's income-tax record.
namespace zorv::tax::form16 {

inline const QString kForm12BATemplate = QStringLiteral("WK12BA.XLS");

struct Form12BARequest {
    QList<int> employeeIds;     // required
    QString userName;           // whose folder receives the file
    bool mayPrint = false;
};

// Brings the perquisite lines of the employees up to date from the year's salary lines, then
// writes the statement. The rows of the perquisite list by name: Accommodation on row 34 and so
// on to the profits in lieu of salary on row 54.
OutputResult writeForm12BAWorkbook(const payroll::PayrollContext& ctx, const Form12BARequest& request);

// The row of a perquisite line by its name in upper case; 0 for a name outside the list.
int form12baRow(const QString& head);

void registerForm12BATemplate();

// The statement on the report engine (template FORM12BA): the perquisite lines of the year,
// brought up to date first, of the employees (empty: nobody is brought up to date, and the
// statement takes everyone) in the user's locations that `criteria` selects and that have an
// income-tax record of the year, with the form's name and the year as the law of the year names
// them, dated `certificateDate` as typed. None (and *message) when the year has no names.
std::optional<reports::ReportJob> form12baStatementJob(const payroll::PayrollContext& ctx, const QList<int>& employeeIds, const QString& certificateDate,
                                                     QString* message = nullptr, const SqlFragment& criteria = {});

} // namespace zorv::tax::form16
