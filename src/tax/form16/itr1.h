#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/form16/taxformdata.h"

#include <QList>
#include <QString>

// The ITR-1 return of an employee prepared as a workbook from the employee master and the
// income-tax record of the year as stored: the acknowledgement on the first sheet, the return on
// the second. One file per employee.
namespace zorv::tax::form16 {

inline const QString kItr1Template = QStringLiteral("WKITR1.XLS");

struct NameParts {
    QString first, middle, last;
};
// Splits a name at blanks: one word is the first name, two the first and last, more the first,
// the middle and the rest as the last. Every word keeps one blank after it.
NameParts splitName(const QString& name);
// "-" for a blank text, else the text.
QString dashIfBlank(const QString& text);

struct Itr1Request {
    QList<int> employeeIds;     // required
    QString userName;
    bool mayPrint = false;
};

OutputResult writeItr1Workbooks(const payroll::PayrollContext& ctx, const Itr1Request& request);

void registerItr1Template();

} // namespace zorv::tax::form16
