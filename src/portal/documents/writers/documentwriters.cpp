#include "portal/documents/writers/documentwriters.h"

#include "foundation/money/moneytext.h"
#include "outputs/mis/leaveregister.h"
#include "reports/render/reportrender.h"
#include "tax/taxoutput.h"
#include "tax/taxrun.h"
#include "tax/taxtables.h"

#include <QDir>
#include <QFile>

namespace zorv::portal {

namespace {

QVariantMap answers(const payroll::PayrollContext& ctx)
{
    const DocumentIdentity id = documentIdentity(ctx);
    return {{reports::kAnswerCompanyName, id.companyName},
            {reports::kAnswerCompanyAddress, id.address},
            {reports::kAnswerComputerName, id.workstation},
            {reports::kAnswerOnlyPickedEmployees, true}};
}

mailing::WrittenFile rendered(const reports::RenderResult& r, const QString& path, const QString& empty)
{
    mailing::WrittenFile w;
    w.path = path;
    w.ok = r.ok && r.pages > 0;
    w.error = !r.ok ? r.error : (r.pages > 0 ? QString() : empty);
    if (r.ok)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return w;
}

std::vector<mailing::WrittenFile> salarySlips(const payroll::PayrollContext& ctx, const std::vector<mailing::DocumentFile>& files,
                                              const QString& folder)
{
    std::vector<reports::SlipFile> slips;
    for (const mailing::DocumentFile& f : files)
        slips.push_back({f.empId, f.fileName});
    std::vector<mailing::WrittenFile> out;
    for (const reports::RenderResult& r : reports::writeSalarySlipPdfsIn(ctx, slips, ctx.monthStart, folder, answers(ctx)))
        out.push_back({r.ok, r.file, r.error});
    return out;
}

std::vector<mailing::WrittenFile> computationSheets(const payroll::PayrollContext& ctx,
                                                    const std::vector<mailing::DocumentFile>& files, const QString& folder)
{
    std::vector<mailing::WrittenFile> out(files.size());
    const DocumentIdentity id = documentIdentity(ctx);
    tax::RunRequest req;
    req.reportMonth = ctx.monthStart;
    for (const mailing::DocumentFile& f : files)
        req.employeeIds << f.empId;
    req.workstation = id.workstation;
    req.mayWrite = true;
    req.amountInWords = [](double v) { return money::inWords(v); };
    tax::RunResult run;
    try {
        run = tax::runTaxComputation(ctx, tax::TaxTables::load(), req);
    } catch (const std::exception& e) {
        run.status = tax::RunStatus::NoTable;
        run.message = QString::fromStdString(e.what());
    }
    if (run.status != tax::RunStatus::Done) {
        for (mailing::WrittenFile& w : out)
            w.error = run.message;
        return out;
    }
    payroll::PayrollContext printing = ctx;
    printing.companyName = id.companyName;
    for (size_t i = 0; i < files.size(); ++i) {
        const QString path = QDir(folder).filePath(files[i].fileName);
        // A sheet without the employee's computation would go out as a page of blanks.
        if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ?"), {run.runKey, files[i].empId})
                .toInt()
            == 0) {
            out[i].error = QStringLiteral("No income-tax computation of the year for this employee.");
            continue;
        }
        try {
            out[i] = rendered(reports::renderJobPdf(ctx, tax::computationWithSlipJob(printing, run.runKey, {files[i].empId},
                                                                                     ctx.monthStart, id.workstation),
                                                    path),
                              path, QStringLiteral("No computation sheet for this employee."));
        } catch (const std::exception& e) {
            out[i].error = QString::fromStdString(e.what());
        }
    }
    return out;
}

std::vector<mailing::WrittenFile> leaveStatements(const payroll::PayrollContext& ctx,
                                                  const std::vector<mailing::DocumentFile>& files, const QString& folder)
{
    std::vector<mailing::WrittenFile> out(files.size());
    const QVariantMap given = answers(ctx);
    for (size_t i = 0; i < files.size(); ++i) {
        const QString path = QDir(folder).filePath(files[i].fileName);
        reports::ReportRequest req;
        req.option = QStringLiteral("OLEAVE_REGISTER_MONTHLY");
        req.month = ctx.monthStart;
        req.employeeIds = {files[i].empId};
        req.answers = given;
        req.answers.insert(reports::mis::kAnswerLeaveType, QStringLiteral("P"));
        try {
            out[i] = rendered(reports::renderJobPdf(ctx, reports::mis::Leave_Register(ctx, req), path), path,
                              QStringLiteral("No leave statement for this employee."));
        } catch (const std::exception& e) {
            out[i].error = QString::fromStdString(e.what());
        }
    }
    return out;
}

} // namespace

DocumentWriters reportDocumentWriters()
{
    DocumentWriters w;
    w.salarySlip = &salarySlips;
    w.computationSheet = &computationSheets;
    w.leaveStatement = &leaveStatements;
    return w;
}

void registerDocumentUploadRoutines()
{
    registerDocumentUploadRoutines(reportDocumentWriters());
}

} // namespace zorv::portal
