#include "mail/forms/documentwriters.h"

#include "foundation/common/commonfunctions.h"
#include "reports/render/reportrender.h"
#include "tax/taxoutput.h"
#include "tax/taxrun.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace zorv::mailing {

DocumentWriter slipPdfWriter(const QVariantMap& answers)
{
    return [answers](const payroll::PayrollContext& ctx, const std::vector<DocumentFile>& files, const QString& folder) {
        std::vector<reports::SlipFile> slips;
        for (const DocumentFile& f : files)
            slips.push_back({f.empId, f.fileName});
        std::vector<WrittenFile> out;
        for (const reports::RenderResult& r : reports::writeSalarySlipPdfsIn(ctx, slips, ctx.monthStart, folder, answers))
            out.push_back({r.ok, r.file, r.error});
        return out;
    };
}

namespace {

// Builds the tax document of one employee of a computation run.
using TaxJobOf = std::function<tax::OutputJob(const payroll::PayrollContext&, const QString& runKey, int empId)>;

// One tax computation of the batch's employees, then one PDF per employee from `jobOf`, printed
// with the company's printed name when there is one. An employee the run did not compute gets no
// document: an empty sheet must not go out.
DocumentWriter taxPdfWriter(const QString& workstation, const QString& printedCompanyName, bool form16, TaxJobOf jobOf)
{
    return [workstation, printedCompanyName, form16, jobOf](const payroll::PayrollContext& ctx, const std::vector<DocumentFile>& files, const QString& folder) {
        std::vector<WrittenFile> out(files.size());
        QList<int> ids;
        for (const DocumentFile& f : files)
            ids << f.empId;
        const tax::TaxTables tables = tax::TaxTables::load();
        tax::RunRequest req;
        req.reportMonth = ctx.monthStart;
        req.employeeIds = ids;
        req.form16 = form16;
        req.workstation = workstation;
        req.mayWrite = true;
        req.amountInWords = [](double v) { return CommonFunctions::Amount_In_Words(v); };
        tax::RunResult run;
        try {
            run = tax::runTaxComputation(ctx, tables, req);
        } catch (const std::exception& e) {
            for (WrittenFile& w : out)
                w.error = QString::fromStdString(e.what());
            return out;
        }
        if (run.status != tax::RunStatus::Done) {
            for (WrittenFile& w : out)
                w.error = run.message;
            return out;
        }
        payroll::PayrollContext printing = ctx;
        if (!printedCompanyName.trimmed().isEmpty())
            printing.companyName = printedCompanyName;
        for (size_t i = 0; i < files.size(); ++i) {
            WrittenFile& w = out[i];
            w.path = QDir(folder).filePath(files[i].fileName);
            if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE INNER JOIN FORM16 ON FORM16.EMP_ID = WKCOMPUTE.EMP_ID "
                                             "WHERE WKCOMPUTE.RUN_KEY = ? AND WKCOMPUTE.EMP_ID = ? AND FORM16.FY_ID = ?"),
                              {run.runKey, files[i].empId, ctx.fyId})
                    .toInt()
                == 0) {
                w.error = QStringLiteral("No income-tax computation of the year for this employee.");
                w.path.clear();
                continue;
            }
            try {
                const reports::RenderResult r = reports::renderJobPdf(printing, jobOf(printing, run.runKey, files[i].empId), w.path);
                w.ok = r.ok && r.pages > 0;
                w.error = r.ok ? (r.pages > 0 ? QString() : QStringLiteral("No document for this employee.")) : r.error;
                if (r.ok)
                    QFile::setPermissions(w.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            } catch (const std::exception& e) {
                w.error = QString::fromStdString(e.what());
            }
        }
        return out;
    };
}

} // namespace

DocumentWriter computationPdfWriter(const QString& workstation, const QString& printedCompanyName)
{
    return taxPdfWriter(workstation, printedCompanyName, false, [](const payroll::PayrollContext& ctx, const QString& runKey, int empId) {
        return tax::computationJob(ctx, runKey, {empId}, ctx.monthStart, false);
    });
}

DocumentWriter computationWithSlipPdfWriter(const QString& workstation, const QString& printedCompanyName)
{
    return taxPdfWriter(workstation, printedCompanyName, false, [workstation](const payroll::PayrollContext& ctx, const QString& runKey, int empId) {
        return tax::computationWithSlipJob(ctx, runKey, {empId}, ctx.monthStart, workstation);
    });
}

DocumentWriter form16PdfWriter(const QString& workstation, const QString& printedCompanyName, const QString& certificateDate,
                               const tax::DeductorDefaults& deductor)
{
    return taxPdfWriter(workstation, printedCompanyName, true, [certificateDate, deductor](const payroll::PayrollContext& ctx, const QString& runKey, int empId) {
        return tax::form16Job(ctx, runKey, {empId}, ctx.monthStart, certificateDate, false, deductor);
    });
}

DocumentWriter documentPdfWriter(Document document, const QVariantMap& answers, const QString& workstation,
                                 const tax::DeductorDefaults& deductor)
{
    const QString printed = answers.value(reports::kAnswerCompanyName).toString();
    switch (document) {
    case Document::SalarySlipWithComputation:
        return computationWithSlipPdfWriter(workstation, printed);
    case Document::ComputationSheet:
        return computationPdfWriter(workstation, printed);
    case Document::Form16:
        return form16PdfWriter(workstation, printed, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), deductor);
    case Document::SalarySlip:
        break;
    }
    return slipPdfWriter(answers);
}

} // namespace zorv::mailing
