/*
 * Refreshes the employees' income tax figures and then describes a per-employee summary of them as
 * a report job. The builder first turns the request's criteria into employee ids and runs the tax
 * computation on them, and only then asks for the filter and assembles the SQL. The computed
 * result is not passed into the job: the query reads FORM16 for the financial year, so the
 * computation has to come first. The builder is reached through the report key registered at the
 * end.
 */
#include "tax/deposits/projectionsheet.h"
#include "reports/criteria.h"
#include "reports/reportcatalogue.h"
#include "tax/taxreports.h"
#include "tax/taxrun.h"

#include <QLocale>
#include <QSqlRecord>

namespace zorv::tax::deposits {

// The answer only selects one of three fixed clauses, so typed text never enters the SQL; " pd "
// is trimmed and upper-cased to "PD". Any other answer, including "A" and an empty one, adds no
// condition and keeps every row.
QString projectionFilterClause(const QString& answer)
{
    const QString a = answer.trimmed().toUpper();
    if (a == QLatin1String("P"))
        return QStringLiteral(" AND FORM16.TAX_PAYBLE > 0");
    if (a == QLatin1String("D"))
        return QStringLiteral(" AND COALESCE(FORM16.TDS_DED, 0) + COALESCE(FORM16.EX_TAX_PAID, 0) > 0");
    if (a == QLatin1String("PD"))
        return QStringLiteral(" AND COALESCE(FORM16.TAX_PAYBLE, 0) + COALESCE(FORM16.TDS_DED, 0) + COALESCE(FORM16.EX_TAX_PAID, 0) > 0");
    return {};
}

reports::ReportJob projectionSheetReport(const payroll::PayrollContext& ctx, const reports::ReportRequest& request)
{
    const QList<int> ids = criteriaEmployees(ctx, request);
    // Criteria that select nobody list nobody: the computation is not asked to run on everyone.
    const bool nobody = ids.isEmpty() && !request.criteria.isEmpty();
    // An empty id list gets past this test only when no criteria were given.
    if (!nobody) {
        RunRequest run;
        run.reportMonth = request.month;
        run.employeeIds = ids;
        run.currentOnly = request.currentOnly;
        run.workstation = request.answers.value(reports::kAnswerComputerName).toString();
        run.mayWrite = true;   // the reports form checked the print right of the menu item
        qsizetype warned = 0;
        // The lambda holds references to locals, so it may be called only while the computation
        // runs.
        run.warn = [&request, &warned](const QString& text) {
            ++warned;
            if (request.warn)
                request.warn(text);
        };
        const RunResult computed = runTaxComputation(ctx, TaxTables::load(), run);
        // What the computation reports is shown, and the summary goes on with the figures stored.
        if (request.tell) {
            if (computed.status != RunStatus::Done && !computed.message.isEmpty())
                request.tell(computed.message);
            // Starts after as many warnings as the callback counted, so they are not repeated:
            // with 5 in the list and 2 counted, indexes 2 to 4 are told.
            for (qsizetype w = warned; w < computed.warnings.size(); ++w)
                request.tell(computed.warnings.at(w));
        }
    }

    // The filter is asked once the tax is computed.
    std::optional<QString> filter;
    // Without an ask callback the filter stays unset and is later read as an empty answer, which
    // means no filter.
    if (request.ask)
        filter = request.ask(QStringLiteral("Filter"), kProjectionFilterPrompt, QStringLiteral("A"));

    reports::ReportJob job;
    job.templateName = QStringLiteral("TDSREG");
    job.title = request.answers.value(reports::kAnswerTitle).toString();
    // The inner joins leave out employees with no FORM16 row for the year. COALESCE keeps
    // DEDUCTIONS a number when one of its two parts is null.
    job.sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, FORM16.GGROSS_SALARY AS GROSS, FORM16.EGROSS_SALARY AS EXEMPT, "
                             "FORM16.GTI, COALESCE(FORM16.QFL_80C, 0) + COALESCE(FORM16.QFL_80D, 0) AS DEDUCTIONS, FORM16.TAXABLE_INCOME, "
                             "FORM16.TOT_TDS, FORM16.TAX_PAYBLE, FORM16.TDS_DED, FORM16.EX_TAX_PAID, FORM16.BALANCE_TDS "
                             "FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID INNER JOIN FORM16 ON EMP.EMP_ID = FORM16.EMP_ID "
                             "WHERE EMP.EMP_NAME <> '' AND FORM16.FY_ID = ?");
    // Placeholders are positional, so values must be added in the order of their marks: year,
    // criteria, then locations.
    job.params << ctx.fyId;
    request.criteria.appendTo(job.sql, job.params);
    if (!ctx.userLocations.isEmpty()) {
        QStringList marks;
        for (int id : ctx.userLocations) {
            marks << QStringLiteral("?");
            job.params << id;
        }
        // Two locations give "IN (?,?)". An employee without a location counts as 0 and is listed
        // only if 0 is among the user's locations.
        job.sql += QStringLiteral(" AND COALESCE(EMP.LOCATION, 0) IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    job.sql += projectionFilterClause(filter.value_or(QString()));
    job.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME");
    const QString company = request.answers.value(reports::kAnswerCompanyName).toString();
    job.formulas.insert(QStringLiteral("MCOMPANY"), company.trimmed().isEmpty() ? ctx.companyName : company);
    // The one chosen location's address, else the company's.
    job.formulas.insert(QStringLiteral("MADDRESS"), reports::ReturnLocationAddress(ctx.db, request.locationIds,
                                                                                    request.answers.value(reports::kAnswerCompanyAddress).toString()));
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("Computation Sheet For The Financial Year  %1-%2 ")
                                                       .arg(ctx.fyStart.year())
                                                       .arg(ctx.fyEnd.year()));
    // The C locale keeps the month name in English on every machine, as in "April-24".
    job.formulas.insert(QStringLiteral("HEADING_SHIP"),
                        QStringLiteral("TDS Status The Month of ") + QLocale::c().toString(request.month, QStringLiteral("MMMM-yy")));
    // Once the summary is shown, the reports form closes.
    job.unloadsCriteria = true;
    return job;
}

void registerDepositReports()
{
    reports::registerReportBuilder(QStringLiteral("OPROJECTION_SHEET"), projectionSheetReport);
}

} // namespace zorv::tax::deposits
