/*
 * Builds the print jobs for the tax outputs from a report request. For the computation sheet and
 * Form 16 it settles the employees, runs the tax computation, and passes the run's key to the job
 * builder, which finds the stored rows by it. The computation therefore has to come first, and a
 * job is built only when its status is Done. Registration at the end ties the option codes of the
 * reports form to these functions.
 */
#include "tax/taxreports.h"
#include "foundation/money/moneytext.h"
#include "reports/criteria.h"
#include "reports/reportcatalogue.h"
#include "tax/taxoutput.h"
#include "tax/taxrun.h"

#include <QSet>
#include <QSqlRecord>
#include <stdexcept>

namespace zorv::tax {

// With criteria the ids come back in EMP_ID order, without them in the order picked. With 9, 3 and
// 7 picked and criteria selecting 3, 9 and 12, the result is 3, 9. With criteria set, an empty
// result means that nobody matched, so a caller must not read it as everyone.
QList<int> criteriaEmployees(const payroll::PayrollContext& ctx, const reports::ReportRequest& request)
{
    if (request.criteria.isEmpty())
        return request.employeeIds;
    // The criteria extend this WHERE clause and put their values in params, so ORDER BY can be
    // added only after them. The inner join drops employees without a VEMP row.
    QString sql = QStringLiteral("SELECT EMP.EMP_ID FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID WHERE EMP.EMP_ID > 0");
    db::Params params;
    request.criteria.appendTo(sql, params);
    // Employees picked are taken only as far as the criteria select them.
    const QSet<int> picked(request.employeeIds.begin(), request.employeeIds.end());
    QList<int> ids;
    for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" ORDER BY EMP.EMP_ID"), params))
        if (picked.isEmpty() || picked.contains(r.value(0).toInt()))
            ids << r.value(0).toInt();
    return ids;
}

namespace {

QList<int> runEmployees(const payroll::PayrollContext& ctx, const reports::ReportRequest& request)
{
    if (!request.employeeIds.isEmpty() || request.criteria.isEmpty())
        return request.employeeIds;
    // The tax run takes an empty list as every employee, so criteria that match nobody have to
    // stop here instead of widening the run.
    const QList<int> ids = criteriaEmployees(ctx, request);
    if (ids.isEmpty())
        throw std::runtime_error("Record Not Found...");
    return ids;
}

// Works on a copy, so the replaced company name reaches the printed job while the caller's context
// keeps its own. A blank answer leaves the name as it was.
payroll::PayrollContext printing(const payroll::PayrollContext& ctx, const reports::ReportRequest& request)
{
    payroll::PayrollContext pc = ctx;
    const QString printed = request.answers.value(reports::kAnswerCompanyName).toString();
    if (!printed.trimmed().isEmpty())
        pc.companyName = printed;
    return pc;
}

} // namespace

reports::ReportJob taxReport(const payroll::PayrollContext& ctx, const reports::ReportRequest& request, TaxReport kind,
                             const TaxRunProgress& progress)
{
    // The Form 16 date is printed as the operator typed it (blank when he left it blank); without
    // any answer the day's date is printed.
    QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (kind == TaxReport::Form16 && request.answers.contains(reports::kAnswerForm16Date))
        date = request.answers.value(reports::kAnswerForm16Date).toString();
    // The same list goes to the run and to the job builder, so the output covers the employees
    // just computed.
    const QList<int> ids = runEmployees(ctx, request);
    const TaxTables tables = TaxTables::load();
    RunRequest req;
    req.reportMonth = request.month;
    req.employeeIds = ids;
    // Besides choosing the output, this makes the run clear unprocessed tax records first and lets
    // a setting leave out income from a previous employer.
    req.form16 = kind == TaxReport::Form16;
    req.currentOnly = request.currentOnly;
    req.workstation = request.answers.value(reports::kAnswerComputerName).toString();
    req.mayWrite = true; // the reports form checked the print right of its menu item
    req.amountInWords = [](double v) { return money::inWords(v); };
    req.progress = progress;
    req.warn = request.warn;
    // Clears the work rows this workstation kept from earlier runs and stores new ones under
    // run.runKey, so the job must use this key and not an older one.
    const RunResult run = runTaxComputation(ctx, tables, req);
    // A month nobody was paid in, or a year without income-tax records, is told; nothing prints.
    if (run.status == RunStatus::NoMonth || run.status == RunStatus::NoRecords)
        throw reports::ReportInputError(run.message);
    // NoRight and NoTable end here. Done can also mean that nobody was computed, and the job is
    // then still built.
    if (run.status != RunStatus::Done)
        throw std::runtime_error(run.message.toStdString());
    const payroll::PayrollContext pc = printing(ctx, request);
    reports::ReportJob job;
    switch (kind) {
    case TaxReport::Computation:
        job = computationJob(pc, run.runKey, ids, request.month, false);
        break;
    case TaxReport::ComputationWithSlip:
        job = computationWithSlipJob(pc, run.runKey, ids, request.month, req.workstation);
        break;
    case TaxReport::Form16: {
        DeductorDefaults defaults;
        defaults.address = request.answers.value(reports::kAnswerCompanyAddress).toString();
        defaults.person = request.answers.value(reports::kAnswerResponsiblePerson).toString();
        defaults.designation = request.answers.value(reports::kAnswerResponsibleDesignation).toString();
        job = form16Job(pc, run.runKey, ids, request.month, date, request.answers.value(reports::kAnswerForm16PartBOnly).toBool(), defaults);
        break;
    }
    }
    // The sheet's heading carries the picked location's address, else the company's.
    if (kind != TaxReport::Form16)
        job.formulas.insert(QStringLiteral("MADDRESS"), reports::ReturnLocationAddress(pc.db, request.locationIds,
                                                                                     request.answers.value(reports::kAnswerCompanyAddress).toString()));
    // Once the sheet or the certificate is shown (and the HRA annexure after it), the reports form closes.
    job.unloadsCriteria = true;
    return job;
}

// No tax computation is started here, so any rent working it prints is what earlier runs stored.
reports::ReportJob hraAnnexureReport(const payroll::PayrollContext& ctx, const reports::ReportRequest& request)
{
    return hraAnnexureJob(printing(ctx, request), request.employeeIds);
}

void registerTaxReports(const TaxRunScope& runScope)
{
    const std::pair<const char*, TaxReport> outputs[] = {{"OCOMPUTATION", TaxReport::Computation},
                                                         {"OSHIPWITHCOMPUTE", TaxReport::ComputationWithSlip},
                                                         {"OFORM16", TaxReport::Form16}};
    // Each handler copies kind and runScope, because it is called long after this loop and the
    // caller's argument are gone.
    for (const auto& [option, kind] : outputs)
        reports::registerReportBuilder(QString::fromLatin1(option),
                                       [kind, runScope](const payroll::PayrollContext& ctx, const reports::ReportRequest& r) {
                                           // Calling an empty std::function throws, so a missing
                                           // scope is tested for and the report runs without
                                           // progress.
                                           if (!runScope)
                                               return taxReport(ctx, r, kind);
                                           // The inner function holds ctx, r and kind by
                                           // reference, so a scope must call it before returning
                                           // and never keep it for later.
                                           return runScope([&](const TaxRunProgress& progress) { return taxReport(ctx, r, kind, progress); });
                                       });
    reports::registerReportBuilder(reports::kHraAnnexureOption, hraAnnexureReport);
}

} // namespace zorv::tax
