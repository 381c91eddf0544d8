#include "statutory/ptax/ptaxreports.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"
#include "statutory/ptax/ptaxstatement.h"

#include <QLocale>

namespace zorv::ptax {

using reports::ReportInputError;
using reports::ReportJob;
using reports::ReportRequest;

namespace {

bool byLocation(const ReportRequest& req)
{
    return req.answers.value(QStringLiteral("grouping")).toString().toUpper() == QLatin1String("L");
}

QDate reportMonth(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    const QDate m = req.month.isValid() ? req.month : ctx.monthStart;
    return QDate(m.year(), m.month(), 1);
}

// "Professional Tax  For The Month of April-20 [PUNE]".
void setHeader(ReportJob& job, const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    const QString title = reports::detail::caption(req, "Professional Tax ") + QStringLiteral(" For The Month of ")
        + QLocale::c().toString(reportMonth(ctx, req), QStringLiteral("MMMM-yy")) + reports::detail::locationSuffix(ctx, req);
    reports::detail::setHeader(job, ctx, req, title);
    job.formulas.insert(QStringLiteral("MLOC_STATE"), req.answers.value(QStringLiteral("grouping")).toString());
    job.title = QStringLiteral("Professional Tax");
}

// True in SQL when the code is digits only: numeric codes sort first, in numeric order.
const QString kDigitsOnly = QStringLiteral(
    "LENGTH(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(EMP.EMP_CODE,'0',''),'1',''),'2',''),"
    "'3',''),'4',''),'5',''),'6',''),'7',''),'8',''),'9','')) = 0 AND LENGTH(EMP.EMP_CODE) > 0");

// The employee-wise statement's lines of the month within the criteria: FROM and WHERE.
QString employeeLinesFrom(const payroll::PayrollContext& ctx, const ReportRequest& req, QVariantList& params)
{
    QString from = ptaxLinesFrom() + QStringLiteral("WHERE ATTS.ID > 0");
    ptaxLinesOf(ctx, reportMonth(ctx, req)).appendTo(from, params);
    reports::detail::selection(ctx, req).appendTo(from, params);
    return from;
}

// The employee-wise statement's refusal, or empty.
QString employeeRefusal(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    // Without a slab in the master the statement has nothing to stand on, as the slab-wise one.
    if (!ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PTAX")).toInt())
        return statementText(SlabStatement{});
    QVariantList params;
    const QString from = employeeLinesFrom(ctx, req, params);
    if (!ctx.db.scalar(QStringLiteral("SELECT COUNT(*)") + from, params).toInt())
        return QStringLiteral("Record Not Found...");
    return {};
}

} // namespace

QString ptaxSlabCountRun(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    // The month's lines within the criteria go into the location slabs first, for either statement.
    const SlabStatement::Status written = writeSlabCounts(ctx, reportMonth(ctx, req), reports::detail::selection(ctx, req));
    if (written != SlabStatement::Status::Counted) {
        SlabStatement none;
        none.status = written;
        return statementText(none);
    }
    if (req.option != QLatin1String("OPROFESSIONAL_TAX"))
        return employeeRefusal(ctx, req);
    const SlabStatement counts = ptaxSlabCounts(ctx, reportMonth(ctx, req), reports::detail::selection(ctx, req), req.locationIds);
    return counts.status == SlabStatement::Status::Counted ? QString() : statementText(counts);
}

ReportJob buildPtaxSlabStatement(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    const SlabStatement counts = ptaxSlabCounts(ctx, reportMonth(ctx, req), reports::detail::selection(ctx, req), req.locationIds);
    if (counts.status != SlabStatement::Status::Counted)
        throw ReportInputError(statementText(counts));
    ReportJob job;
    job.templateName = QStringLiteral("PTAX");
    // The counts of this run go in as bound values beside each slab row, with the rate each class
    // paid in the month (February's 300, not the slab's 200) and the class; the slabs keep none.
    // Each slab's range goes in with them: a location that follows the law is counted by the
    // table in force in the month, which its stored slabs may no longer be.
    QStringList rows;
    QList<int> locations;
    int sequence = 0;
    for (const SlabCount& c : counts.rows) {
        rows << QStringLiteral("(CAST(? AS INT), CAST(? AS INT), CAST(? AS FLOAT), CAST(? AS FLOAT), CAST(? AS VARCHAR(10)), "
                               "CAST(? AS INT), CAST(? AS FLOAT), CAST(? AS FLOAT))");
        job.params << c.locationId << c.employees << c.amount << c.rate << ptaxClassText(c.klass) << ++sequence << c.slab.from
                   << c.slab.to;
        if (!locations.contains(int(c.locationId)))
            locations << int(c.locationId);
    }
    const QString group = byLocation(req) ? QStringLiteral("LOCATION.LOCATION") : QStringLiteral("ISNULL(STATE.STATE,'')");
    QString sql = QStringLiteral("SELECT ") + group + QStringLiteral(" AS GROUP_NAME, LOCATION.LOCATION AS LOCATION_NAME, "
        "ISNULL(STATE.STATE,'') AS STATE_NAME, COUNTS.column7 AS FAMOUNT, COUNTS.column8 AS TAMOUNT, COUNTS.column4 AS PTAMOUNT, "
        "COUNTS.column5 AS PT_CLASS, COUNTS.column2 AS NO_EMP, COUNTS.column3 AS EMP_AMT FROM (VALUES ") + rows.join(QLatin1Char(','))
        + QStringLiteral(") AS COUNTS INNER JOIN LOCATION ON LOCATION.ID = COUNTS.column1 LEFT JOIN STATE ON STATE.ID = LOCATION.STATE "
                         "WHERE LOCATION.ID > 0");
    reports::detail::appendIn(sql, job.params, QStringLiteral("LOCATION.ID"), locations);
    sql += QStringLiteral(" ORDER BY 1, COUNTS.column6");
    job.sql = sql;
    setHeader(job, ctx, req);
    return job;
}

ReportJob buildPtaxEmployeeStatement(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    if (const QString refusal = employeeRefusal(ctx, req); !refusal.isEmpty())
        throw ReportInputError(refusal);
    ReportJob job;
    job.templateName = QStringLiteral("PTAXEMP");
    const QString group = byLocation(req) ? QStringLiteral("VEMP.LOCATION_NAME") : QStringLiteral("ISNULL(STATE.STATE,'')");
    const QString from = employeeLinesFrom(ctx, req, job.params);
    job.sql = QStringLiteral("SELECT ") + group + QStringLiteral(" AS GROUP_NAME, EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, "
        "VEMP.LOCATION_NAME, ISNULL(STATE.STATE,'') AS STATE_NAME, ATTS.ON_AMT, ATTS.PAMOUNT") + from
        + QStringLiteral(" ORDER BY 1, CASE WHEN ") + kDigitsOnly + QStringLiteral(" THEN 0 ELSE 1 END, CASE WHEN ") + kDigitsOnly
        + QStringLiteral(" THEN LENGTH(LTRIM(EMP.EMP_CODE,'0')) ELSE 0 END, EMP.EMP_CODE, EMP.EMP_ID, ATTS.ID");
    setHeader(job, ctx, req);
    return job;
}

void registerPtaxReports(const std::function<void(const QString& option, reports::ReportBuilder)>& add)
{
    add(QStringLiteral("OPROFESSIONAL_TAX"), buildPtaxSlabStatement);
    add(QStringLiteral("OPROFESSIONAL_TAX_EMP"), buildPtaxEmployeeStatement);
}

} // namespace zorv::ptax
