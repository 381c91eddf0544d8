// Salary registers of a month and of a span of months, laid out by head columns.
#include "foundation/context/loanstep.h"
#include "reports/registers/registerquery.h"
#include "reports/registers/reportcommon.h"
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "schema/views.h"

#include <QFileInfo>
#include <QSqlRecord>

#include <stdexcept>

namespace zorv::reports {
using namespace detail;

namespace {

constexpr int kRegisterEarnings = 9;
constexpr int kRegisterDeductions = 9;

const QString kRegisterColumns = QStringLiteral(
    "EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PF_NO, EMP.ESI_NO, EMP.UAN_NO, VEMP.DESIG_NAME, VEMP.DEPT_NAME, "
    "VEMP.LOCATION_NAME, VEMP.COST_CENTER, ATT.MONTH, ATT.PRINT_DAYS, ATT.LOP, ATT.WORK_DAYS");

// The salary lines of the register's month and selection.
struct MonthLines {
    QDate month;
    RegisterLines lines;
    SqlFragment selection;
};

MonthLines monthLines(const Ctx& ctx, const Req& req, RegisterLines lines, const QString& condition)
{
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    if (const QString due = payroll::loanStepRefusal(ctx, month); !due.isEmpty())
        throw ReportInputError(due);
    lines.from = month;
    lines.to = month;
    SqlFragment sel = selection(ctx, req);
    sel.sql += condition;
    return {month, lines, sel};
}

// One employee's row of a set of head columns: his names, days and the set's heads, then his
// gross, deductions and net over every head.
QString registerRow(const MonthLines& m, const HeadColumns& heads, int set, const QString& groupColumn, db::Params& params)
{
    QString sql = QStringLiteral("SELECT %1 AS SETNO, ").arg(set + 1);
    sql += heads.captionList(params, kRegisterEarnings, kRegisterDeductions, set);
    sql += QStringLiteral(", ") + kRegisterColumns + QStringLiteral(", ") + groupColumn + QStringLiteral(" AS GRP, ");
    sql += heads.selectList(params, QStringLiteral("ATTS.PAMOUNT"), QStringLiteral("ATTS.EDPS_ID"), kRegisterEarnings,
                            kRegisterDeductions, set);
    // One row per employee with salary lines of the month.
    sql += QLatin1Char(' ') + m.lines.fromWhere(m.selection, true, params);
    sql += QStringLiteral(" GROUP BY ") + kRegisterColumns;
    if (groupColumn != QLatin1String("''"))
        sql += QStringLiteral(", ") + groupColumn;
    return sql;
}

// The cross-tab register of one month: every head that has a line a column of its own. The
// heads fill the template's columns set by set; each set prints every employee on pages of its
// own (SETNO), with his totals and the set's totals, so a month with more heads than the page
// holds goes on over further pages.
ReportJob crossTabRegister(const Ctx& ctx, const Req& req, const QString& templateName, const QString& title,
                           RegisterLines lines, const QString& groupColumn)
{
    const MonthLines m = monthLines(ctx, req, std::move(lines), {});
    db::Params headParams;
    const QString headFrom = m.lines.fromWhere(m.selection, true, headParams);
    const HeadColumns heads = HeadColumns::readEach(ctx.db, headFrom, headParams);

    ReportJob job;
    job.templateName = templateName;
    QStringList sets;
    for (int set = 0; set < heads.setCount(kRegisterEarnings, kRegisterDeductions); ++set)
        sets << registerRow(m, heads, set, groupColumn, job.params);
    job.sql = sets.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY SETNO, ");
    if (groupColumn != QLatin1String("''"))
        job.sql += QStringLiteral("GRP, ");
    job.sql += QStringLiteral("EMP_CODE, EMP_NAME");
    setHeader(job, ctx, req, title);
    job.formulas.insert(QStringLiteral("MDAYS"), m.month.daysInMonth());
    return job;
}

// A pivot of master rows (salary heads, leave heads, user-defined fields) into columns named as
// the company's pivot view names them ("<view>.<stem><suffix>").
struct PivotColumns {
    QList<qint64> ids;
    QStringList stems;
};

PivotColumns pivotColumns(const db::Database& db, schema::PivotView view, const QString& mastersSql)
{
    const QHash<qint64, QString> stems = schema::pivotColumnStemsOf(db, view);
    PivotColumns p;
    for (const QSqlRecord& r : db.rows(mastersSql)) {
        const qint64 id = r.value(0).toLongLong();
        if (!stems.contains(id))
            continue;
        p.ids << id;
        p.stems << stems.value(id);
    }
    return p;
}

QString viewColumn(const char* view, const QString& stem, const char* suffix = "")
{
    return schema::quoteIdentifier(QLatin1String(view) + QLatin1Char('.') + stem + QLatin1String(suffix));
}

// The leave taken of each leave head, one row per employee, of the entries the condition keeps
// (its values `conditionParams`): columns L1, L2, ... in the order of `leave`. The values are
// appended to `params` in the order of the text.
QString leavePivot(const PivotColumns& leave, const QString& keys, const QString& condition,
                   const db::Params& conditionParams, db::Params& params)
{
    QString sql = QStringLiteral("(SELECT ") + keys;
    for (int i = 0; i < leave.ids.size(); ++i) {
        sql += QStringLiteral(", SUM(CASE WHEN LEAVEMST.ID = ? THEN LEAVETRAN.QTY ELSE 0 END) AS L%1").arg(i + 1);
        params << leave.ids[i];
    }
    params += conditionParams;
    return sql + QStringLiteral(" FROM LEAVETRAN, LEAVEMST WHERE LEAVETRAN.DOC_TYPE = 'TAKEN' AND "
                                "LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID")
        + condition + QStringLiteral(" GROUP BY ") + keys + QLatin1Char(')');
}

// The column-format register: one row per employee of the month with his names and days, the
// layout's head columns and totals, and the company's pivot columns: every salary head's line
// (VATTS), the leave he took on the employee-month's first day (VLEAVETRAN) and in the month
// (VLEAVEBAL), the user-defined fields (VUDF) and his designation (DESIG). A layout prints any of
// them; an employee without leave entries has the leave columns empty.
ReportJob columnRegister(const Ctx& ctx, const Req& req, const QString& templateName, const QString& title,
                         RegisterLines lines, const QString& condition)
{
    const MonthLines m = monthLines(ctx, req, std::move(lines), condition);
    db::Params headParams;
    const QString headFrom = m.lines.fromWhere(m.selection, true, headParams);
    const HeadColumns heads = HeadColumns::readEach(ctx.db, headFrom, headParams);
    const PivotColumns salary =
        pivotColumns(ctx.db, schema::PivotView::VATTS, QStringLiteral("SELECT ID FROM EDPS ORDER BY E_D, SRNO, ID"));
    const PivotColumns leave =
        pivotColumns(ctx.db, schema::PivotView::VLEAVETRAN, QStringLiteral("SELECT ID FROM LEAVEMST ORDER BY ID"));
    const PivotColumns udf = pivotColumns(ctx.db, schema::PivotView::VUDF, QStringLiteral("SELECT ID FROM UDF_MST ORDER BY ID"));

    ReportJob job;
    job.templateName = templateName;
    QString outer = QStringLiteral("SELECT R.*");
    for (int i = 0; i < leave.ids.size(); ++i)
        outer += QStringLiteral(", LT.L%1 AS ").arg(i + 1) + viewColumn("VLEAVETRAN", leave.stems[i], "_QTY");
    for (int i = 0; i < leave.ids.size(); ++i)
        outer += QStringLiteral(", LB.L%1 AS ").arg(i + 1) + viewColumn("VLEAVEBAL", leave.stems[i], "_QTY");
    for (int i = 0; i < udf.ids.size(); ++i)
        outer += QStringLiteral(", COALESCE(U.U%1, '') AS ").arg(i + 1) + viewColumn("VUDF", udf.stems[i]);
    for (const char* c : {"FIELD_NAME", "FIELD_VALUE", "SRNO", "COL1", "COL2"})
        outer += QStringLiteral(", DESIG.") + QLatin1String(c) + QStringLiteral(" AS ") + viewColumn("DESIG", QLatin1String(c));

    // The captions also come with the row, as in the cross-tab registers, so that their layouts
    // serve as column formats too. Every head a column of its own: the heads in sets, each set
    // with every employee on pages of its own (SETNO).
    const struct {
        const char* suffix;
        const char* value;
    } lineColumns[] = {{"_AMOUNT", "SUM(CASE WHEN ATTS.EDPS_ID = ? THEN ATTS.AMOUNT ELSE 0 END)"},
                       {"_PAMOUNT", "SUM(CASE WHEN ATTS.EDPS_ID = ? THEN ATTS.PAMOUNT ELSE 0 END)"},
                       {"_PAMOUNT_PRV", "SUM(CASE WHEN ATTS.EDPS_ID = ? THEN ATTS.PAMOUNT_PRV ELSE 0 END)"},
                       {"_PAYSLIP", "SUM(CASE WHEN ATTS.EDPS_ID = ? THEN EDPS.PAYSLIP ELSE 0 END)"},
                       {"_REMARK", "MAX(CASE WHEN ATTS.EDPS_ID = ? THEN ATTS.HEAD_REMARK ELSE '' END)"}};
    QStringList sets;
    for (int set = 0; set < heads.setCount(kRegisterEarnings, kRegisterDeductions); ++set) {
        QString one = QStringLiteral("SELECT %1 AS SETNO, ").arg(set + 1)
            + heads.captionList(job.params, kRegisterEarnings, kRegisterDeductions, set) + QStringLiteral(", ") + kRegisterColumns
            + QStringLiteral(", EMP.DESIG AS DESIG_ID, '' AS GRP, ");
        one += heads.selectList(job.params, QStringLiteral("ATTS.PAMOUNT"), QStringLiteral("ATTS.EDPS_ID"), kRegisterEarnings,
                                kRegisterDeductions, set);
        for (int i = 0; i < salary.ids.size(); ++i)
            for (const auto& c : lineColumns) {
                one += QStringLiteral(", ") + QLatin1String(c.value) + QStringLiteral(" AS ") + viewColumn("VATTS", salary.stems[i], c.suffix);
                job.params << salary.ids[i];
            }
        one += QLatin1Char(' ') + m.lines.fromWhere(m.selection, true, job.params);
        one += QStringLiteral(" GROUP BY ") + kRegisterColumns + QStringLiteral(", EMP.DESIG");
        sets << one;
    }
    const QString inner = sets.join(QStringLiteral(" UNION ALL "));

    QString sql = outer + QStringLiteral(" FROM (") + inner + QStringLiteral(") R INNER JOIN ALLMST DESIG ON DESIG.ID = R.DESIG_ID");
    if (!leave.ids.isEmpty()) {
        sql += QStringLiteral(" LEFT JOIN ")
            + leavePivot(leave, QStringLiteral("LEAVETRAN.EMP_ID, LEAVETRAN.DOC_DATE"),
                         QStringLiteral(" AND LEAVETRAN.DOC_DATE = ?"), {m.month}, job.params)
            + QStringLiteral(" LT ON LT.EMP_ID = R.EMP_ID AND LT.DOC_DATE = R.MONTH");
        sql += QStringLiteral(" LEFT JOIN ")
            + leavePivot(leave, QStringLiteral("LEAVETRAN.EMP_ID"),
                         QStringLiteral(" AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ?"),
                         {m.month, QDate(m.month.year(), m.month.month(), m.month.daysInMonth())}, job.params)
            + QStringLiteral(" LB ON LB.EMP_ID = R.EMP_ID");
    }
    if (!udf.ids.isEmpty()) {
        sql += QStringLiteral(" LEFT JOIN (SELECT EMP_UDF.EMP_ID");
        for (int i = 0; i < udf.ids.size(); ++i) {
            sql += QStringLiteral(", MAX(CASE WHEN EMP_UDF.UDF_ID = ? THEN EMP_UDF.UDF_VALUE ELSE '' END) AS U%1").arg(i + 1);
            job.params << udf.ids[i];
        }
        sql += QStringLiteral(" FROM EMP_UDF GROUP BY EMP_UDF.EMP_ID) U ON U.EMP_ID = R.EMP_ID");
    }
    job.sql = sql + QStringLiteral(" ORDER BY R.SETNO, R.EMP_CODE, R.EMP_NAME");
    setHeader(job, ctx, req, title);
    heads.setCaptions(job, kRegisterEarnings, kRegisterDeductions);
    job.formulas.insert(QStringLiteral("MDAYS"), m.month.daysInMonth());
    return job;
}

// The template of the column-format register: the layout named by settings 14 and 43 to 45,
// "SREGC" when none is named. For "SREGC" a client folder (setting 60) may hold a layout for the
// one picked location in a sub-folder named after it: then that file's path. (The client
// folder's own layouts are found where every report's template is looked up.)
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
    // With a format asked for (settings 14 and 43 both set) the layout is the reports folder's
    // own: no client folder is tried on this road.
    if (namedFormat && !ctx.settings.isBlank(Setting::SalaryRegisterColumnFormatReportFileName2)) {
        const QString installed = paths::resolve(QStringLiteral("REPORTS/") + name + QStringLiteral(".json"));
        if (QFileInfo(installed).isFile())
            return installed;
        const QString builtIn = QStringLiteral(":/reports/") + name + QStringLiteral(".json");
        if (QFileInfo(builtIn).isFile())
            return builtIn;
        throw std::runtime_error((installed + QStringLiteral(": the template file is missing or cannot be read")).toStdString());
    }
    const QString client = ctx.settings.text(Setting::ReportsFolderName).trimmed();
    if (!namedFormat && !client.isEmpty() && isPlainReportName(client)) {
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
    ReportJob job = crossTabRegister(ctx, req, byDept ? QStringLiteral("SREGD") : QStringLiteral("SREG"), title, lines,
                                     byDept ? QStringLiteral("VEMP.DEPT_NAME") : QStringLiteral("''"));
    // The window is captioned as above; the register itself is headed in words of its own.
    job.viewerCaption = title;
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("Salary register for the month of ") + monthText(month, "MMMM - yyyy"));
    return job;
}

ReportJob buildCostCentreRegister(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    const QString title = QStringLiteral("Cost Center Wise Salary Register For The Month of ") + monthText(month, "MMMM-yy")
        + locationSuffix(ctx, req);
    return crossTabRegister(ctx, req, QStringLiteral("SREGCC"), title, lines, QStringLiteral("VEMP.COST_CENTER"));
}

ReportJob buildSalaryRegisterColumn(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    lines.leaverRule(true);
    lines.locationOfMonth = true;
    lines.printableHeadsOnly = false; // every head's line, as the pivot of the month's lines
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    const QString title = QStringLiteral("Salary Register With State Insurance Column For The Month of ")
        + monthText(month, "MMMM-yy") + locationSuffix(ctx, req);
    // Employees with a designation only.
    return columnRegister(ctx, req, columnTemplate(ctx, req), title, lines, QStringLiteral(" AND EMP.DESIG IN (SELECT ID FROM ALLMST)"));
}

} // namespace zorv::reports
