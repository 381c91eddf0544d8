#pragma once
#include "tax/taxoutput.h"

#include <QDate>
#include <QList>
#include <QString>

namespace zorv {

// Registers the tax computation form with the dispatch table.
void registerTaxForms();

// Renders a tax output to a PDF file: the template of the program folder's REPORTS/ when present,
// else the built-in one. Throws report::ReportError.
void renderTaxOutput(const tax::OutputJob& job, const QString& pdfFile);

// Refreshes the tax figures of the employees (empty: all) for a salary month, for the screens
// that change tax-relevant figures; shows the run's messages. True when the run computed.
bool Compute_TDS_For_Employees(const QDate& month, const QList<int>& employeeIds);

// The tax computation form's menu right (the reports form's item).
extern const char* const kTaxRightItem;

} // namespace zorv
