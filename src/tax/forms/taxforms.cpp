#include "tax/forms/taxforms.h"
#include "tax/forms/taxcompf.h"

#include "core/commonfunctions.h"
#include "core/formregistry.h"
#include "core/logincontext.h"
#include "core/messages.h"
#include "core/payrollcontextbuilder.h"
#include "platform/paths/paths.h"
#include "platform/report/report.h"
#include "security/userrights.h"

#include <QFileInfo>

static void initTaxTemplates()
{
    Q_INIT_RESOURCE(tax_report_templates);
}

namespace zorv {

const char* const kTaxRightItem = "SalarySlipm";

void registerTaxForms()
{
    registerForm<TAXCOMPF>(QStringLiteral("TAXCOMPF"));
}

void renderTaxOutput(const tax::OutputJob& job, const QString& pdfFile)
{
    initTaxTemplates();
    const QString installed = paths::resolve(QStringLiteral("REPORTS/") + job.templateName + QStringLiteral(".json"));
    report::Report r = QFileInfo(installed).isFile() ? report::Report::fromFile(installed)
                                                     : report::Report::fromFile(QStringLiteral(":/reports/") + job.templateName + QStringLiteral(".json"));
    r.setDatabase(ctx().gCompanyDb);
    r.setSql(job.sql, job.params);
    for (auto it = job.formulas.cbegin(); it != job.formulas.cend(); ++it)
        r.setFormula(it.key(), it.value());
    r.renderPdf(pdfFile);
}

bool Compute_TDS_For_Employees(const QDate& month, const QList<int>& employeeIds)
{
    if (!security::checkRight(QString::fromLatin1(kTaxRightItem), security::Right::Print))
        return false;
    const payroll::PayrollContext pc = payrollContext();
    tax::RunRequest req;
    req.reportMonth = month;
    req.employeeIds = employeeIds;
    req.workstation = ctx().gComputerName;
    req.mayWrite = true;
    req.amountInWords = [](double v) { return CommonFunctions::Amount_In_Words(v); };
    const tax::RunResult r = tax::runTaxComputation(pc, tax::TaxTables::load(), req);
    if (r.status != tax::RunStatus::Done) {
        Messages::info(r.message);
        return false;
    }
    return true;
}

} // namespace zorv
