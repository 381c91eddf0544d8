#pragma once
#include "reports/reportjob.h"

#include <QString>
#include <QStringList>

// The dispatch catalogue: the report options of the reports form, in the order they are tested,
// and the builder that runs each. An option without a builder is offered but not runnable: its
// subsystem is not part of the program yet.
namespace zorv::reports {

// Print mode runs the report on the report engine; workbook mode the workbook export where the
// option has one, else the same builder as print mode.
enum class ReportMode { Print, Workbook };

// Registers (or replaces) the builder of an option; names compare without regard to case.
void registerReportBuilder(const QString& option, ReportBuilder builder);
void registerReportBuilder(const QString& option, ReportMode mode, ReportBuilder builder);
void unregisterReportBuilder(const QString& option);

// The builder of an option in a mode: workbook mode falls back to print mode for every option
// but the seven that have workbook exports of their own. Empty when none is registered.
ReportBuilder reportBuilder(const QString& option, ReportMode mode = ReportMode::Print);
bool hasReportBuilder(const QString& option, ReportMode mode = ReportMode::Print);

// Every option the reports form knows, in the catalogue's order.
const QStringList& reportOptions();
// True for the options whose workbook mode runs another procedure than print mode.
bool hasOwnWorkbookMode(const QString& option);

// The HRA annexure that follows the computation sheet or Form 16 when it is asked for; not an
// option of its own.
inline const QString kHraAnnexureOption = QStringLiteral("OHRA_ANEXTURE");

// What an operator reads when an option cannot run yet.
QString notAvailableText();

// The builders of the slips (salary, full and final, incentive and commission).
void registerSlipReports();

} // namespace zorv::reports
