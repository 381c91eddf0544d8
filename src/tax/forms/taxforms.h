#pragma once
#include "tax/taxoutput.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace zorv::report {
class Report;
}

namespace zorv {

// Registers the reports form's tax outputs and the menu captions of the year's tax forms.
void registerTaxForms();

// Renders a tax output to a PDF file: the template of the program folder's REPORTS/ when present,
// else the built-in one. The slip rows the job filled are released afterwards, whatever the
// outcome. Throws report::ReportError.
void renderTaxOutput(const tax::OutputJob& job, const QString& pdfFile);
// Prepares the job's report and hands it to `use` (render, preview), then releases its slip rows.
void withTaxReport(const tax::OutputJob& job, const std::function<void(report::Report&)>& use);

// Refreshes the tax figures of the employees (empty: all) for a salary month, for the screens
// that change tax-relevant figures; shows the run's messages under the hourglass. `form16` runs it
// as Form 16 does (the previous employer's figures as setting 65 says), as the fourth quarter's
// TDS statement wants them. True when the run computed.
bool Compute_TDS_For_Employees(const QDate& month, const QList<int>& employeeIds, bool form16 = false);

// The menu right of the tax runs (the reports form's item).
extern const char* const kTaxRightItem;

} // namespace zorv
