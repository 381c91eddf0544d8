// Salary registers of a month and of a span of months, laid out by head columns.
#include "foundation/context/loanstep.h"
#include "reports/registers/registerquery.h"
#include "reports/registers/reportcommon.h"
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"

#include <QFileInfo>

#include <stdexcept>

namespace zorv::reports {
using namespace detail;

namespace {

constexpr int kRegisterEarnings = 9;
constexpr int kRegisterDeductions = 9;

// The register of one month: one row per employee with an employee-month.
ReportJob monthRegister(const Ctx& ctx, const Req& req, const QString& templateName, const QString& title,
                        RegisterLines lines, const QString& groupColumn, const QString& condition = {})
{
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    if (const QString due = payroll::loanStepRefusal(ctx, month); !due.isEmpty())
        throw ReportInputError(due);
    lines.from = month;
    lines.to = month;
    SqlFragment sel = selection(ctx, req);
    sel.sql += condition;
    db::Params headParams;
    const QString headFrom = lines.fromWhere(sel, true, headParams);
    const HeadColumns heads = HeadColumns::read(ctx.db, headFrom, headParams, kRegisterEarnings, kRegisterDeductions);

    ReportJob job;
    job.templateName = templateName;
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PF_NO, EMP.ESI_NO, EMP.UAN_NO, "
                                 "VEMP.DESIG_NAME, VEMP.DEPT_NAME, VEMP.LOCATION_NAME, VEMP.COST_CENTER, ")
        + groupColumn + QStringLiteral(" AS GRP, ATT.PRINT_DAYS, ATT.LOP, ATT.WORK_DAYS, ");
    sql += heads.selectList(job.params, QStringLiteral("ATTS.PAMOUNT"), QStringLiteral("ATTS.EDPS_ID"), kRegisterEarnings,
                            kRegisterDeductions);
    // One row per employee with salary lines of the month.
    sql += QLatin1Char(' ') + lines.fromWhere(sel, true, job.params);
    sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PF_NO, EMP.ESI_NO, EMP.UAN_NO, "
                          "VEMP.DESIG_NAME, VEMP.DEPT_NAME, VEMP.LOCATION_NAME, VEMP.COST_CENTER, ATT.PRINT_DAYS, "
                          "ATT.LOP, ATT.WORK_DAYS");
    if (groupColumn != QLatin1String("''"))
        sql += QStringLiteral(", ") + groupColumn;
    sql += QStringLiteral(" ORDER BY ");
    if (groupColumn != QLatin1String("''"))
        sql += groupColumn + QStringLiteral(", ");
    sql += QStringLiteral("EMP.EMP_CODE, EMP.EMP_NAME");
    job.sql = sql;
    setHeader(job, ctx, req, title);
    heads.setCaptions(job, kRegisterEarnings, kRegisterDeductions);
    job.formulas.insert(QStringLiteral("MDAYS"), month.daysInMonth());
    return job;
}

// The template of the column-format register: the layout named by settings 14 and 43 to 45,
// "SREGC" when none is named. A client folder (setting 60) may hold a layout for the one picked
// location in a sub-folder named after it: then that file's path. (The client folder's own
// layouts are found where every report's template is looked up.)
QString columnTemplate(const Ctx& ctx, const Req& req)
{
    QString name = ctx.settings.text(Setting::SalaryRegisterColumnFormatReportFileName).trimmed();
    const bool namedFormat = !name.isEmpty();
    if (namedFormat && !ctx.settings.isBlank(Setting::SalaryRegisterColumnFormatReportFileName2)) {
        const QString no = answer(req, "formatNo");
        const int pick = no == QLatin1String("2") ? 43 : no == QLatin1String("3") ? 44 : no == QLatin1String("4") ? 45 : 14;
        name = ctx.settings.text(pick).trimmed();
        if (name.isEmpty()) // the folder's ".RPT" is opened, and the open fails
            throw std::runtime_error((paths::reportsFolder() + QStringLiteral(".RPT: the template file is missing or cannot be read"))
                                         .toStdString());
    }
    if (!namedFormat)
        name = QStringLiteral("SREGC");
    if (name.endsWith(QLatin1String(".RPT"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        name = QFileInfo(name).completeBaseName();
    if (!isPlainReportName(name))
        throw ReportInputError(QStringLiteral("The report file name \"%1\" of the settings is not a plain file name.").arg(name));
    const QString client = ctx.settings.text(Setting::ReportsFolderName).trimmed();
    if (!client.isEmpty() && isPlainReportName(client)) {
        QString sub;
        if (req.locationIds.size() == 1)
            sub = ctx.db.scalar(QStringLiteral("SELECT LOCATION FROM LOCATION WHERE ID = ?"), {req.locationIds.first()})
                      .toString()
                      .trimmed();
        const QString base = paths::reportsFolder() + client + QLatin1Char('/');
        if (!sub.isEmpty() && isPlainReportName(sub) && QFileInfo::exists(base + sub + QLatin1Char('/') + name + QStringLiteral(".json")))
            return base + sub + QLatin1Char('/') + name + QStringLiteral(".json");
    }
    return name;
}

} // namespace

ReportJob buildSalaryRegister(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    lines.leaverRule(true);
    const bool byDept = answer(req, "grouping").trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    const QString title = QStringLiteral("Salary Register For The Month of ") + monthText(month, "MMMM-yy")
        + locationSuffix(ctx, req);
    ReportJob job = monthRegister(ctx, req, byDept ? QStringLiteral("SREGD") : QStringLiteral("SREG"), title, lines,
                                  byDept ? QStringLiteral("VEMP.DEPT_NAME") : QStringLiteral("''"));
    // The window is titled as above; the register itself is headed in words of its own.
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("Salary register for the month of ") + monthText(month, "MMMM - yyyy"));
    return job;
}

ReportJob buildCostCentreRegister(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    const QString title = QStringLiteral("Cost Center Wise Salary Register For The Month of ") + monthText(month, "MMMM-yy")
        + locationSuffix(ctx, req);
    return monthRegister(ctx, req, QStringLiteral("SREGCC"), title, lines, QStringLiteral("VEMP.COST_CENTER"));
}

ReportJob buildSalaryRegisterColumn(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    lines.leaverRule(true);
    lines.locationOfMonth = true;
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    const QString title = QStringLiteral("Salary Register With State Insurance Column For The Month of ")
        + monthText(month, "MMMM-yy") + locationSuffix(ctx, req);
    // Employees with a designation only.
    return monthRegister(ctx, req, columnTemplate(ctx, req), title, lines, QStringLiteral("''"),
                         QStringLiteral(" AND EMP.DESIG IN (SELECT ID FROM ALLMST)"));
}

} // namespace zorv::reports
