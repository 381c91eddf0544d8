#pragma once
#include "reports/reportjob.h"

#include <QString>
#include <vector>

class QPrinter;
class QWidget;

namespace zorv::report {
class Report;
class ReportViewer;
} // namespace zorv::report

// Turns a report job into a report of the band engine and renders it: to a PDF file, to the
// viewer or to a printer. The rows a job's builder left in its work table are deleted once the
// report is laid out, whatever the outcome.
namespace zorv::reports {

// The template file of a report: for the salary slips, the column-format salary register and the
// award registers the client folder of setting 60 (REPORTS/<client>/<name>.json) when it holds
// one; else REPORTS/<name>.json, else the template built into the program.
// A name that is not a plain file name throws report::ReportError.
QString templateFile(const payroll::PayrollContext& ctx, const QString& name);

// The report of a job: its template, the company database, its SQL, formulas and subreports.
report::Report prepareReport(const payroll::PayrollContext& ctx, const ReportJob& job);

struct RenderResult {
    bool ok = false;
    QString file;      // the PDF written
    QString error;     // what failed, for the caller to show or pass on
    int pages = 0;
};

// Writes the job's report to a PDF file (overwriting it); never throws.
RenderResult renderJobPdf(const payroll::PayrollContext& ctx, const ReportJob& job, const QString& file);

// A viewer over the job's report, laid out before it returns (throws on failure).
report::ReportViewer* previewJob(const payroll::PayrollContext& ctx, const ReportJob& job, QWidget* parent = nullptr);

// Copies every template built into the program (":/reports/*.json") into REPORTS/ of the program
// folder where it is missing or older than the built-in one. Returns the names copied.
QStringList installReportTemplates();

// The folder of the PDFs made for mail and the portal: PrintReport/PRIVATE/ of the program folder,
// readable and writable by the owner only.
QString privateReportFolder();

// Writes one employee's salary slip of the month as a PDF file of that name in the private folder
// (a plain file name; ".pdf" is added when missing). Only that employee, within the user's
// locations. A failure (no slip rows, the template, the file) comes back in the result.
// `answers` adds the printed company name, its address and the workstation (ReportRequest keys).
RenderResult writeSalarySlipPdf(const payroll::PayrollContext& ctx, int employeeId, const QDate& month,
                                const QString& fileName, const QVariantMap& answers = {});

// One employee's slip file of a batch.
struct SlipFile {
    int employeeId = 0;
    QString fileName;   // a plain file name in the private folder
};
// Writes the salary slips of many employees, one PDF each, from one fill of the slip rows (the mail
// form and the portal upload). One result per file, in order.
std::vector<RenderResult> writeSalarySlipPdfs(const payroll::PayrollContext& ctx, const std::vector<SlipFile>& files,
                                              const QDate& month, const QVariantMap& answers = {});

// The same into `folder`, a folder the caller owns (a private temporary folder of a mailing run);
// the files are plain names in it and are not recorded as the private folder's.
std::vector<RenderResult> writeSalarySlipPdfsIn(const payroll::PayrollContext& ctx, const std::vector<SlipFile>& files,
                                                const QDate& month, const QString& folder, const QVariantMap& answers = {});

// Deletes a PDF of the private folder that the program wrote there; false for any other file.
bool removePrivateReport(const QString& fileName);

} // namespace zorv::reports
