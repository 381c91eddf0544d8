#include "tax/forms/taxforms.h"
#include "tax/taxformnames.h"

#include "ui/formguard.h"
#include "ui/statuspanel.h"
#include "ui/uiservices.h"
#include "foundation/common/commonfunctions.h"
#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "platform/paths/paths.h"
#include "platform/report/report.h"
#include "reports/render/reportrender.h"
#include "reports/workrun.h"
#include "security/forms/currentrights.h"
#include "tax/taxreports.h"
#include "tax/taxrun.h"

#include <QCoreApplication>
#include <QScopeGuard>

static void initTaxTemplates()
{
    Q_INIT_RESOURCE(tax_report_templates);
}

namespace zorv {

const char* const kTaxRightItem = "SalarySlipm";

void registerTaxForms()
{
    initTaxTemplates();
    // The main window's status bar counts the passes of the reports form's tax runs, its text
    // put back after the run.
    tax::registerTaxReports([](const std::function<reports::ReportJob(const tax::TaxRunProgress&)>& run) {
        const StatusPanelKept panel;
        return run([&panel](int pass, int row, int rows) {
            panel.show(tax::taxRunCounter(pass, row, rows));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    // The certificate and the statements are named as the law of the open company's year names them.
    const auto named = [](QString tax::TaxFormNames::*field, const QString& suffix) {
        return [field, suffix](const Session& s) {
            const std::optional<tax::TaxFormNames> n = tax::taxFormNames(s.fyStart());
            return n && !(*n.*field).isEmpty() ? *n.*field + suffix : QString();
        };
    };
    FormRegistry::addCaption(QStringLiteral("Form16m"), named(&tax::TaxFormNames::menuForm16, QString()));
    FormRegistry::addCaption(QStringLiteral("Form16excelm"), named(&tax::TaxFormNames::menuForm16, QStringLiteral(" (Excel)")));
    FormRegistry::addCaption(QStringLiteral("Form12BAm"), named(&tax::TaxFormNames::menuForm12ba, QString()));
    FormRegistry::addCaption(QStringLiteral("mnuFORM12B"), named(&tax::TaxFormNames::menuForm12b, QString()));
}

void withTaxReport(const tax::OutputJob& job, const std::function<void(report::Report&)>& use)
{
    initTaxTemplates();
    const payroll::PayrollContext pc = UiServices::current().session()->payroll;
    const auto release = qScopeGuard([&] {
        if (job.runId.isEmpty() || job.workTable.isEmpty())
            return;
        try {
            reports::releaseRun(pc.db, job.workTable, job.runId);
        } catch (...) {
            // Left for the clean-up of stale runs.
        }
    });
    report::Report r = reports::prepareReport(pc, job);
    use(r);
}

void renderTaxOutput(const tax::OutputJob& job, const QString& pdfFile)
{
    withTaxReport(job, [&](report::Report& r) { r.renderPdf(pdfFile); });
}

bool Compute_TDS_For_Employees(const QDate& month, const QList<int>& employeeIds, bool form16)
{
    if (!security::checkRight(QString::fromLatin1(kTaxRightItem), security::Right::Print))
        return false;
    const BusyPointer busy;
    const payroll::PayrollContext pc = UiServices::current().session()->payroll;
    tax::RunRequest req;
    req.reportMonth = month;
    req.employeeIds = employeeIds;
    req.form16 = form16;
    req.workstation = UiServices::current().session()->computerName;
    req.mayWrite = true;
    req.amountInWords = [](double v) { return CommonFunctions::Amount_In_Words(v); };
    // An employee's warning is shown while the run is at him, as the reports form's runs show it.
    req.warn = [](const QString& text) { Messages::critical(text); };
    // The main window's status bar counts the passes, its text put back after the run.
    const StatusPanelKept panel;
    req.progress = [&panel](int pass, int row, int rows) {
        panel.show(tax::taxRunCounter(pass, row, rows));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        const tax::RunResult r = tax::runTaxComputation(pc, tax::TaxTables::load(), req);
        if (r.status != tax::RunStatus::Done) {
            Messages::info(r.message);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // The run's own failure is told as the reports form's run tells it; the caller goes on.
        Messages::error(e, QStringLiteral("REPORTF"), QStringLiteral("Computation_Form16"));
        return false;
    }
}

} // namespace zorv
