#pragma once
#include "mail/documentrun.h"
#include "tax/taxoutput.h"

#include <QString>
#include <QVariantMap>

// The report engine's writers of the mailed documents.
namespace zorv::mailing {

// Each employee's salary slip of the context's month. `answers`: the printed company name, its
// address and the workstation (reports::ReportRequest keys).
DocumentWriter slipPdfWriter(const QVariantMap& answers);

// Each employee's income-tax computation sheet of the year up to the context's month: one tax
// computation of the employees (run as `workstation`, which writes the year's tax records as the
// tax computation window does), then one sheet per employee, headed by `printedCompanyName`
// (blank: the company's name).
DocumentWriter computationPdfWriter(const QString& workstation, const QString& printedCompanyName = {});
// The same sheet with each employee's salary slip of the context's month.
DocumentWriter computationWithSlipPdfWriter(const QString& workstation, const QString& printedCompanyName = {});
// Each employee's Form 16 of the year as computed to the context's month (a computation run for
// Form 16), certified on `certificateDate` (dd/MM/yyyy; blank prints blank) by the deductor of
// `deductor` where the employee's location and the company record have none.
DocumentWriter form16PdfWriter(const QString& workstation, const QString& printedCompanyName, const QString& certificateDate,
                               const tax::DeductorDefaults& deductor);

// The writer of the document: the report engine's slip with `answers` (printed company name,
// address, workstation), the tax documents computed as `workstation` with the printed company
// name of `answers`, Form 16 dated today.
DocumentWriter documentPdfWriter(Document document, const QVariantMap& answers, const QString& workstation,
                                 const tax::DeductorDefaults& deductor);

} // namespace zorv::mailing
