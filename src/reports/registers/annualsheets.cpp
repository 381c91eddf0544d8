// Registers of a span of salary months: employee-wise, summaries by head and month, annual sheet.
#include "reports/registers/registerquery.h"
#include "reports/registers/reportcommon.h"

#include <algorithm>
#include <stdexcept>

namespace zorv::reports {
using namespace detail;

namespace {

constexpr int kEarnings = 9;
constexpr int kDeductions = 9;
constexpr int kMonths = 12;

QDate reportMonth(const Ctx& ctx, const Req& req) { return firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart); }

// Heads as rows, the months of the span as columns M1..M12, grouped by side (and department).
ReportJob headsByMonth(const Ctx& ctx, const Req& req, RegisterLines lines, const QString& templateName,
                       const QString& title, bool byDepartment)
{
    // A month is in the period when its first day is: a From date after the first leaves its month out.
    // The company's database holds one financial year, so the columns are the period's months
    // within it: twelve at the most, whatever span the dates give.
    QDate first = lines.from.day() == 1 ? lines.from : firstOfMonth(lines.from).addMonths(1);
    first = std::max(first, firstOfMonth(ctx.fyStart));
    const QDate last = std::min(lines.to, ctx.fyEnd);
    const int months = std::clamp((last.year() - first.year()) * 12 + last.month() - first.month() + 1, 0, kMonths);
    ReportJob job;
    job.templateName = templateName;
    const QString side = QStringLiteral("CASE WHEN ATTS.DOC_TYPE = 'EMPLOYER' THEN 3 WHEN EDPS.E_D = 'E' THEN 1 ELSE 2 END");
    QString sql = QStringLiteral("SELECT ");
    if (byDepartment)
        sql += QStringLiteral("VEMP.DEPT_NAME, ");
    sql += side + QStringLiteral(" AS SIDE_NO, CASE WHEN ATTS.DOC_TYPE = 'EMPLOYER' THEN 'Employer Contributions' "
                                 "WHEN EDPS.E_D = 'E' THEN 'Earnings' ELSE 'Deductions' END AS SIDE, EDPS.EDPS, EDPS.SRNO");
    for (int i = 0; i < kMonths; ++i) {
        const QDate m = first.addMonths(i);
        sql += QStringLiteral(", SUM(CASE WHEN ATT.MONTH = ? THEN ATTS.PAMOUNT ELSE 0 END) AS M") + QString::number(i + 1);
        job.params << (i < months ? m : QDate(1900, 1, 1));
        job.formulas.insert(QStringLiteral("MH") + QString::number(i + 1), i < months ? monthText(m, "MMM-yy") : QString());
    }
    sql += QStringLiteral(", SUM(ATTS.PAMOUNT) AS TOTAL ");
    sql += lines.fromWhere(selection(ctx, req), true, job.params);
    sql += QStringLiteral(" AND EDPS.E_D IN ('E', 'D') GROUP BY ");
    if (byDepartment)
        sql += QStringLiteral("VEMP.DEPT_NAME, ");
    sql += side + QStringLiteral(", CASE WHEN ATTS.DOC_TYPE = 'EMPLOYER' THEN 'Employer Contributions' "
                                 "WHEN EDPS.E_D = 'E' THEN 'Earnings' ELSE 'Deductions' END, EDPS.EDPS, EDPS.SRNO ORDER BY ");
    if (byDepartment)
        sql += QStringLiteral("VEMP.DEPT_NAME, ");
    sql += QStringLiteral("SIDE_NO, EDPS.SRNO, EDPS.EDPS");
    job.sql = sql;
    setHeader(job, ctx, req, title);
    return job;
}

} // namespace

ReportJob buildAnnualEmployeeWise(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    lines.lineSource = QStringLiteral("VATTS_COMM");
    lines.from = ctx.fyStart;
    lines.to = reportMonth(ctx, req);
    // The file of no employee is no register: a failure, shown by the register's error box; no
    // file is written.
    if (pdfMode(req) && req.employeeIds.isEmpty())
        throw std::runtime_error("The employee list of the register is empty: no employee is picked.");
    const SqlFragment sel = selection(ctx, req);
    db::Params headParams;
    const HeadColumns heads = HeadColumns::readEach(ctx.db, lines.fromWhere(sel, true, headParams), headParams);

    ReportJob job;
    job.templateName = QStringLiteral("SREGA");
    // Every head a column of its own: set after set of nine earnings and nine deductions, each
    // set with every employee-month of the period on pages of its own (SETNO).
    QStringList sets;
    for (int set = 0; set < heads.setCount(kEarnings, kDeductions); ++set) {
        QString sql = QStringLiteral("SELECT %1 AS SETNO, ").arg(set + 1) + heads.captionList(job.params, kEarnings, kDeductions, set)
            + QStringLiteral(", EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, "
                             "VEMP.LOCATION_NAME, ATT.MONTH, ATT.PRINT_DAYS, ATT.LOP, ");
        sql += heads.selectList(job.params, QStringLiteral("ATTS.PAMOUNT"), QStringLiteral("ATTS.EDPS_ID"), kEarnings, kDeductions, set);
        // The employee-months with salary lines of the period.
        sql += QLatin1Char(' ') + lines.fromWhere(sel, true, job.params);
        sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, "
                              "VEMP.LOCATION_NAME, ATT.MONTH, ATT.PRINT_DAYS, ATT.LOP");
        sets << sql;
    }
    job.sql = QStringLiteral("SELECT * FROM (") + sets.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") R ORDER BY R.SETNO, R.EMP_CODE, R.EMP_ID, R.MONTH");
    const QString title = QStringLiteral("Annual Salary Register For The Period From ") + monthText(lines.from, "MMM-yyyy")
        + QStringLiteral(" To ") + monthText(lines.to, "MMM-yyyy") + locationSuffix(ctx, req);
    setHeader(job, ctx, req, title);
    return job;
}

ReportJob buildAnnualSummary(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    lines.lineSource = QStringLiteral("VATTS_COMM");
    lines.from = ctx.fyStart;
    lines.to = reportMonth(ctx, req);
    const QString title = QStringLiteral("Annual Salary Register For The Period From ") + monthText(lines.from, "MMM-yyyy ")
        + QStringLiteral(" To ") + monthText(lines.to, "MMM-yyyy") + QLatin1Char(' ') + locationSuffix(ctx, req);
    return headsByMonth(ctx, req, lines, QStringLiteral("SREGS"), title, false);
}

ReportJob buildAnnualSummaryDeptWise(const Ctx& ctx, const Req& req)
{
    if (!req.fromDate.isValid())
        throw ReportInputError(QStringLiteral("Please Select From Date"), QStringLiteral("MFDATE"));
    if (!req.toDate.isValid())
        throw ReportInputError(QStringLiteral("Please Select To Date"), QStringLiteral("MTDATE"));
    RegisterLines lines(ctx, req);
    lines.lineSource = QStringLiteral("VATTS_COMM_EMPL");
    lines.from = req.fromDate;
    lines.to = req.toDate;
    const QString title = QStringLiteral("Department Wise Annual Salary Register For The Period From ")
        + monthText(lines.from, "MMM-yyyy ") + QStringLiteral(" To ") + monthText(req.toDate, "MMM-yyyy") + locationSuffix(ctx, req);
    return headsByMonth(ctx, req, lines, QStringLiteral("SREGSDEPT"), title, true);
}

ReportJob buildAnnualSheet(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    lines.printableHeadsOnly = false;
    lines.from = ctx.fyStart;
    lines.to = ctx.fyEnd;
    const SqlFragment sel = selection(ctx, req);
    db::Params headParams;
    const HeadColumns heads = HeadColumns::readEach(ctx.db, lines.fromWhere(sel, true, headParams), headParams);

    ReportJob job;
    job.templateName = QStringLiteral("ANNUAL");
    // Every head a column of its own, in sets as the employee-wise register has them.
    QStringList sets;
    for (int set = 0; set < heads.setCount(kEarnings, kDeductions); ++set) {
        QString sql = QStringLiteral("SELECT %1 AS SETNO, ").arg(set + 1) + heads.captionList(job.params, kEarnings, kDeductions, set)
            + QStringLiteral(", EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, "
                             "VEMP.LOCATION_NAME, (SELECT SUM(A.PRINT_DAYS) FROM ATT A WHERE A.EMP_ID = EMP.EMP_ID "
                             "AND A.MONTH >= ? AND A.MONTH <= ?) AS PRINT_DAYS, (SELECT COUNT(*) FROM ATT A "
                             "WHERE A.EMP_ID = EMP.EMP_ID AND A.MONTH >= ? AND A.MONTH <= ?) AS MONTHS, ");
        job.params << lines.from << lines.to << lines.from << lines.to;
        sql += heads.selectList(job.params, QStringLiteral("ATTS.PAMOUNT"), QStringLiteral("ATTS.EDPS_ID"), kEarnings, kDeductions, set);
        sql += QLatin1Char(' ') + lines.fromWhere(sel, true, job.params);
        sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, VEMP.LOCATION_NAME");
        sets << sql;
    }
    job.sql = QStringLiteral("SELECT * FROM (") + sets.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") R ORDER BY R.SETNO, R.EMP_CODE, R.EMP_ID");
    const QString caption = detail::caption(req, "Annual Sheet");
    const QString title = caption + QStringLiteral(" For The Period From ") + monthText(ctx.fyStart, "MMM-yy")
        + QStringLiteral(" To ") + monthText(ctx.fyEnd, "MMM-yy") + locationSuffix(ctx, req);
    setHeader(job, ctx, req, title);
    return job;
}

} // namespace zorv::reports
