#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDateTime>
#include <QString>
#include <vector>

// The blank workbooks of the imports, handed out under a time-stamped name in the work folder.
// Each blank workbook is a layout written in code (workbook::registerTemplate): the headings of
// the import concerned (the nominee and user-defined value layouts with one example row), the
// same for every company; nothing is read from a company.
namespace zorv::imports {

struct TemplateEntry {
    QString listEntry;      // as the templates window lists it
    QString templateName;   // the registered layout
    QString copyPrefix;     // the copy's name before its stamp
};

// The thirteen entries in the order of the list.
const std::vector<TemplateEntry>& importTemplates();

// Registers the blank layouts the templates window hands out that no other form registers: the
// employee master, leave openings, investments, nominees, user-defined values, shifts, the
// salary and variable-head workbooks and increments. Safe to call more than once.
void registerImportTemplates();

// The stamp of a copy: day, month, two-digit year, hour and minute ("1207191405").
QString templateStamp(const QDateTime& when);

struct HandOut {
    bool ok = false;
    QString file;    // the copy written
    QString error;
};

// Writes the blank workbook of entry `position` to the work folder as <prefix><stamp>.XLS,
// replacing a copy of the same name. A position outside the list (no entry chosen) or a layout
// that is not registered fails as a missing file does.
HandOut handOutTemplate(int position, const QDateTime& when = QDateTime::currentDateTime());

} // namespace zorv::imports
