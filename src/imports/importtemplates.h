#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDateTime>
#include <QString>
#include <vector>

// The blank workbooks of the imports, handed out under a time-stamped name in the work folder.
// Each blank workbook is a layout written in code (workbook::registerTemplate): headings and an
// example row that the import concerned reads back as it stands.
namespace zorv::imports {

struct TemplateEntry {
    QString listEntry;      // as the templates window lists it
    QString templateName;   // the registered layout
    QString copyPrefix;     // the copy's name before its stamp
};

// The thirteen entries in the order of the list.
const std::vector<TemplateEntry>& importTemplates();

// Registers the layouts of the employee imports that follow no company's masters:
// "WKNOMINEE.XLS" (nominees), "WKTPLUDF.XLS" (user-defined values) and "WKTPLSHIFT.XLS"
// (employees' shifts through the heading-wise update). Safe to call more than once.
void registerImportTemplates();

// The stamp of a copy: day, month, two-digit year, hour and minute ("1207191405").
QString templateStamp(const QDateTime& when);

struct HandOut {
    bool ok = false;
    QString file;    // the copy written
    QString error;
};

// Writes the blank workbook of entry `position` to the work folder as <prefix><stamp>.xlsx,
// replacing a copy of the same name. Refused for a position outside the list or a layout that
// is not registered. The workbooks that follow the company's own masters ("Employee Master" with
// its heads, user-defined fields and an example row of its own masters, "LEAVE_OPENING" with its
// leave heads and its employees' present openings, "INVESTMENT" with the
// year's investment heads, "SALARY" and "VARIABLE HEADS" with the monthly input heads,
// "INCREMENT" with the structure and reimbursement heads) are written from the open company;
// without one they are refused.
HandOut handOutTemplate(int position, const QDateTime& when = QDateTime::currentDateTime());
HandOut handOutTemplate(int position, const payroll::PayrollContext& company,
                        const QDateTime& when = QDateTime::currentDateTime());

} // namespace zorv::imports
