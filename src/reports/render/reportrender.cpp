#include "reports/render/reportrender.h"
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "platform/pdf/pdfsplit.h"
#include "platform/report/report.h"
#include "platform/report/reportviewer.h"
#include "reports/salaryslip.h"
#include "reports/workrun.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <optional>

namespace zorv::reports {

namespace {

const QString kOwnedList = QStringLiteral(".owned");

QString plainTemplateName(const QString& name)
{
    QString base = name.trimmed();
    for (const char* ext : {".json", ".rpt"})
        if (base.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            base.chop(int(qstrlen(ext)));
    if (!report::isPlainName(base))
        throw report::ReportError(name, {}, QStringLiteral("a report name may not name a folder"));
    return base;
}

// The reports a client folder may hold its own layout of: the salary slips (the settlement slip
// and the slip named by the settings included), the column-format salary register and the award
// registers. Every other report is read from REPORTS/ itself.
bool hasClientLayout(const payroll::PayrollContext& ctx, const QString& base)
{
    static const char* const fixed[] = {"SSLIP",   "FFC",           "SREGC",          "AWARD",         "AWARD_BANK1",
                                        "AWARD_BANK2", "AWARDOT",   "AWARDOT_BANK1", "AWARDOT_BANK2"};
    for (const char* f : fixed)
        if (base.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    for (const int s : {Setting::SalarySlipReportFileName, Setting::SalaryRegisterColumnFormatReportFileName,
                            Setting::SalaryRegisterColumnFormatReportFileName2, Setting::SalaryRegisterColumnFormatReportFileName3,
                            Setting::SalaryRegisterColumnFormatReportFileName4}) {
        QString named = ctx.settings.text(s).trimmed();
        for (const char* ext : {".json", ".rpt"})
            if (named.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
                named.chop(int(qstrlen(ext)));
        if (!named.isEmpty() && named.compare(base, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Deletes the job's work rows once its report no longer needs them.
class RunRelease {
public:
    RunRelease(const payroll::PayrollContext& ctx, const ReportJob& job) : m_ctx(ctx), m_job(job) {}
    ~RunRelease()
    {
        if (m_job.runId.isEmpty() || m_job.workTable.isEmpty())
            return;
        try {
            releaseRun(m_ctx.db, m_job.workTable, m_job.runId);
        } catch (...) {
            // The rows go with the next run's clean-up of stale runs.
        }
    }

private:
    const payroll::PayrollContext& m_ctx;
    const ReportJob& m_job;
};

QStringList ownedFiles()
{
    QFile f(privateReportFolder() + kOwnedList);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void writeOwned(const QStringList& names)
{
    QSaveFile f(privateReportFolder() + kOwnedList);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(names.join(QLatin1Char('\n')).toUtf8());
    f.commit();
    QFile::setPermissions(privateReportFolder() + kOwnedList, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString templateFile(const payroll::PayrollContext& ctx, const QString& name)
{
    // A layout a builder picked from the program's own REPORTS folder (a client's per-location
    // layout) is taken as it is; any other path is refused below.
    const QFileInfo given(name.trimmed());
    // A built-in layout a builder named by its resource path.
    if (name.startsWith(QLatin1String(":/reports/")) && given.isFile())
        return name;
    if (given.isAbsolute() && given.isFile()) {
        const QString reports = QFileInfo(paths::resolve(QStringLiteral("REPORTS"))).canonicalFilePath();
        const QString file = given.canonicalFilePath();
        if (!reports.isEmpty() && file.startsWith(reports + QLatin1Char('/')))
            return file;
    }
    const QString base = plainTemplateName(name);
    const QString client = ctx.settings.text(Setting::ReportsFolderName).trimmed();
    if (!client.isEmpty() && report::isPlainName(client) && hasClientLayout(ctx, base)) {
        const QString file = paths::resolve(QStringLiteral("REPORTS/") + client + QLatin1Char('/') + base + QStringLiteral(".json"));
        if (QFileInfo(file).isFile())
            return file;
    }
    const QString installed = paths::resolve(QStringLiteral("REPORTS/") + base + QStringLiteral(".json"));
    if (QFileInfo(installed).isFile())
        return installed;
    const QString builtIn = QStringLiteral(":/reports/") + base + QStringLiteral(".json");
    if (QFileInfo(builtIn).isFile())
        return builtIn;
    return installed; // missing: the engine names it in its error
}

report::Report prepareReport(const payroll::PayrollContext& ctx, const ReportJob& job)
{
    report::Report r = report::Report::fromFile(templateFile(ctx, job.templateName));
    r.setDatabase(ctx.db);
    r.setSql(job.sql, job.params);
    for (auto it = job.formulas.cbegin(); it != job.formulas.cend(); ++it)
        r.setFormula(it.key(), it.value());
    for (const auto& [name, sql] : job.subreports) {
        try {
            r.setSubreportSql(name, sql.sql, sql.params);
        } catch (const report::ReportError&) {
            if (!job.optionalSubreports.contains(name, Qt::CaseInsensitive))
                throw;
        }
    }
    return r;
}

RenderResult renderJobPdf(const payroll::PayrollContext& ctx, const ReportJob& job, const QString& file)
{
    RenderResult result;
    result.file = file;
    RunRelease release(ctx, job);
    try {
        report::Report r = prepareReport(ctx, job);
        result.pages = r.pageCount();
        r.renderPdf(file);
        result.ok = true;
    } catch (const std::exception& e) {
        result.error = QString::fromStdString(e.what());
    }
    return result;
}

report::ReportViewer* previewJob(const payroll::PayrollContext& ctx, const ReportJob& job, QWidget* parent)
{
    RunRelease release(ctx, job);
    report::Report r = prepareReport(ctx, job);
    r.pageCount();
    return r.preview(parent);
}

QStringList installReportTemplates()
{
    QStringList copied;
    const QString target = paths::folder(QStringLiteral("REPORTS"));
    QDirIterator it(QStringLiteral(":/reports"), {QStringLiteral("*.json")}, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo builtIn(it.next());
        const QString installed = paths::resolve(QStringLiteral("REPORTS/") + builtIn.fileName());
        const QFileInfo have(installed);
        if (have.isFile() && have.lastModified() >= builtIn.lastModified())
            continue;
        QFile in(builtIn.filePath());
        QSaveFile out(have.isFile() ? installed : target + builtIn.fileName());
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            continue;
        out.write(in.readAll());
        if (out.commit())
            copied << builtIn.fileName();
    }
    return copied;
}

QString privateReportFolder()
{
    const QString folder = paths::folder(QStringLiteral("PrintReport/PRIVATE"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

namespace {

// The private file of a plain name, ".pdf" added; blank when the name is not plain.
QString privateFile(const QString& fileName)
{
    QString name = fileName.trimmed();
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return report::isPlainName(name) ? privateReportFolder() + name : QString();
}

void recordOwned(const QStringList& names)
{
    QStringList owned = ownedFiles();
    bool changed = false;
    for (const QString& n : names)
        if (!owned.contains(n)) {
            owned << n;
            changed = true;
        }
    if (changed)
        writeOwned(owned);
}

// Renders one employee's slip of a filled run to its file.
void writeOneSlip(const payroll::PayrollContext& ctx, const ReportRequest& request, const SlipRun& run, int employeeId,
                  RenderResult& r)
{
    try {
        ReportJob job = slipJob(ctx, request, SlipKind::Salary, run, {employeeId});
        job.runId.clear(); // the rows serve the whole batch
        const QString file = r.file;
        r = renderJobPdf(ctx, job, file);
        if (r.ok)
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const std::exception& e) {
        r.error = QString::fromStdString(e.what());
    }
}

// Employees whose slips are laid out and drawn together: bounds the memory a large batch takes.
constexpr qsizetype kSlipsPerPdf = 500;

// Writes the slip files `pending` (indexes into `files` and `results`) of some employees: lays out
// and draws their slips once, then copies each employee's pages into that employee's files.
void writeSlipPart(report::Report& r, const std::vector<SlipFile>& files,
                   const std::vector<size_t>& pending, std::vector<RenderResult>& results)
{
    const auto failAll = [&](const QString& error) {
        for (size_t i : pending)
            results[i].error = error;
    };
    QTemporaryFile all(privateReportFolder() + QStringLiteral(".slips-XXXXXX.pdf"));
    if (!all.open()) {
        failAll(QStringLiteral("Cannot write the file : %1 (%2)").arg(all.fileName(), all.errorString()));
        return;
    }
    all.close();
    QHash<int, report::PdfSection> byEmployee;
    try {
        for (const report::PdfSection& s : r.renderPdfByOuterGroup(all.fileName()))
            byEmployee.insert(s.groupValue.toInt(), s);
    } catch (const std::exception& e) {
        failAll(QString::fromStdString(e.what()));
        return;
    }
    std::vector<pdf::PageSlice> slices;
    std::vector<size_t> sliced;
    for (size_t i : pending) {
        const auto it = byEmployee.constFind(files[i].employeeId);
        if (it == byEmployee.cend()) {
            results[i].error = QStringLiteral("No salary slip for this employee and month.");
            continue;
        }
        slices.push_back({it->firstPage, it->pageCount, results[i].file});
        sliced.push_back(i);
    }
    const std::vector<pdf::PdfResult> written = pdf::splitPdf(all.fileName(), slices);
    for (size_t k = 0; k < sliced.size(); ++k) {
        RenderResult& res = results[sliced[k]];
        res.ok = written[k].ok;
        res.error = written[k].error;
        res.pages = slices[k].count;
        if (res.ok)
            QFile::setPermissions(res.file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Writes the slip files `pending` of a filled run, a part of the employees at a time, each part's
// slips drawn once (the fonts are embedded once a part instead of once a file). False, with
// nothing written, when the slip's template does not keep each employee on pages of its own: the
// caller then renders each file by itself.
bool writeSlipsBySplitting(const payroll::PayrollContext& ctx, const ReportRequest& request, const SlipRun& run,
                           const std::vector<SlipFile>& files, const std::vector<size_t>& pending,
                           std::vector<RenderResult>& results)
{
    QList<int> employees;
    QHash<int, std::vector<size_t>> filesOf;
    for (size_t i : pending) {
        std::vector<size_t>& of = filesOf[files[i].employeeId];
        if (of.empty())
            employees << files[i].employeeId;
        of.push_back(i);
    }
    for (qsizetype from = 0; from < employees.size(); from += kSlipsPerPdf) {
        const QList<int> part = employees.mid(from, kSlipsPerPdf);
        std::vector<size_t> partFiles;
        for (int employee : part)
            partFiles.insert(partFiles.end(), filesOf[employee].begin(), filesOf[employee].end());
        std::optional<report::Report> r;
        try {
            ReportJob job = slipJob(ctx, request, SlipKind::Salary, run, part);
            job.runId.clear(); // released by the caller
            r.emplace(prepareReport(ctx, job));
        } catch (const std::exception& e) {
            for (size_t i : partFiles)
                results[i].error = QString::fromStdString(e.what());
            continue;
        }
        if (!r->separatesByOuterGroup())
            return false; // the same template for every part: decided before anything is written
        writeSlipPart(*r, files, partFiles, results);
    }
    return true;
}

} // namespace

namespace {

// The slip files of a batch in `folder`, or in the private folder (recorded as its own) when blank.
std::vector<RenderResult> writeSlipFiles(const payroll::PayrollContext& ctx, const std::vector<SlipFile>& files,
                                         const QDate& month, const QVariantMap& answers, const QString& folder)
{
    std::vector<RenderResult> results(files.size());
    QList<int> employees;
    QStringList names;
    for (size_t i = 0; i < files.size(); ++i) {
        if (folder.isEmpty()) {
            results[i].file = privateFile(files[i].fileName);
        } else {
            QString name = files[i].fileName.trimmed();
            if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                name += QStringLiteral(".pdf");
            results[i].file = report::isPlainName(name) ? QDir(folder).filePath(name) : QString();
        }
        if (results[i].file.isEmpty())
            results[i].error = QStringLiteral("The file name \"%1\" is not a plain file name.").arg(files[i].fileName);
        else {
            employees << files[i].employeeId;
            names << QFileInfo(results[i].file).fileName();
        }
    }
    if (employees.isEmpty())
        return results;
    ReportRequest request = singleEmployeeSlipRequest(ctx, employees.first(), month);
    request.employeeIds = employees;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        request.answers.insert(it.key(), it.value());
    SlipRun run;
    try {
        run = fillSlipRows(ctx, request, SlipKind::Salary);
    } catch (const std::exception& e) {
        for (RenderResult& r : results)
            if (r.error.isEmpty())
                r.error = QString::fromStdString(e.what());
        return results;
    }
    if (folder.isEmpty())
        recordOwned(names);
    QSet<int> filled;
    QSqlQuery q = ctx.db.exec(QStringLiteral("SELECT DISTINCT EMP_ID FROM WKSLIP WHERE RUN_ID = ?"), {run.runId});
    while (q.next())
        filled.insert(q.value(0).toInt());
    std::vector<size_t> pending;
    for (size_t i = 0; i < files.size(); ++i) {
        RenderResult& r = results[i];
        if (!r.error.isEmpty())
            continue;
        QFile::remove(r.file);
        if (!filled.contains(files[i].employeeId))
            r.error = QStringLiteral("No salary slip for this employee and month.");
        else
            pending.push_back(i);
    }
    if (!pending.empty()) {
        if (!writeSlipsBySplitting(ctx, request, run, files, pending, results))
            for (size_t i : pending)
                writeOneSlip(ctx, request, run, files[i].employeeId, results[i]);
    }
    try {
        releaseRun(ctx.db, QStringLiteral("WKSLIP"), run.runId);
    } catch (...) {
        // Left for the clean-up of stale runs.
    }
    return results;
}

} // namespace

std::vector<RenderResult> writeSalarySlipPdfs(const payroll::PayrollContext& ctx, const std::vector<SlipFile>& files,
                                              const QDate& month, const QVariantMap& answers)
{
    return writeSlipFiles(ctx, files, month, answers, {});
}

std::vector<RenderResult> writeSalarySlipPdfsIn(const payroll::PayrollContext& ctx, const std::vector<SlipFile>& files,
                                                const QDate& month, const QString& folder, const QVariantMap& answers)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        std::vector<RenderResult> results(files.size());
        for (RenderResult& r : results)
            r.error = QStringLiteral("The folder \"%1\" does not exist.").arg(folder);
        return results;
    }
    return writeSlipFiles(ctx, files, month, answers, folder);
}

RenderResult writeSalarySlipPdf(const payroll::PayrollContext& ctx, int employeeId, const QDate& month, const QString& fileName,
                                const QVariantMap& answers)
{
    return writeSalarySlipPdfs(ctx, {SlipFile{employeeId, fileName}}, month, answers).front();
}

bool removePrivateReport(const QString& fileName)
{
    const QString name = fileName.trimmed();
    QStringList owned = ownedFiles();
    if (!report::isPlainName(name) || !owned.contains(name))
        return false;
    const QString file = privateReportFolder() + name;
    if (QFileInfo(file).isFile() && !QFile::remove(file))
        return false;
    owned.removeAll(name);
    writeOwned(owned);
    return true;
}

} // namespace zorv::reports
