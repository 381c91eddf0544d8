#include "outputs/mis/statements.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/loanstep.h"
#include "outputs/mis/bonusregister.h"
#include "outputs/mis/currentctc.h"
#include "outputs/mis/leaveregister.h"
#include "outputs/mis/misfiles.h"
#include "outputs/mis/overtime.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"

#include "platform/paths/paths.h"

#include <QFileInfo>
#include <QLocale>

namespace zorv::reports::mis {
using namespace detail;

namespace {

QDate reportMonth(const Ctx& ctx, const Req& req)
{
    return firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
}

QDate lastDay(const QDate& month)
{
    return QDate(month.year(), month.month(), month.daysInMonth());
}

// "<caption> For The Month of June-24" with the picked locations.
QString statementTitle(const Ctx& ctx, const Req& req, const char* fallback, const QDate& month)
{
    return caption(req, fallback) + QStringLiteral(" For The Month of ") + monthTitle(month) + locationSuffix(ctx, req);
}

// The employee-months of the month that are paid out: not held, not stopped; those who left by
// the month's end are left out unless the box of resigned employees is ticked, which lists them
// with the others. `joins` brings in what the statement's layout needs besides the employee and
// the month. Bank statement I leaves out only the months marked 1 (`markedOne`).
QString paidMonths(const Ctx& ctx, const Req& req, const QDate& month, const QString& joins, db::Params& params,
                   bool markedOne = false)
{
    QString sql = QStringLiteral("FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID "
                                 "INNER JOIN ATT ATT ON ATT.EMP_ID = EMP.EMP_ID "
                                 "LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION ");
    sql += joins;
    sql += markedOne ? QStringLiteral(" WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? "
                                      "AND (ATT.HOLDYN IS NULL OR ATT.HOLDYN <> 1) AND (ATT.STOPYN IS NULL OR ATT.STOPYN <> 1)")
                     : QStringLiteral(" WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? "
                                      "AND (ATT.HOLDYN IS NULL OR ATT.HOLDYN = 0) AND (ATT.STOPYN IS NULL OR ATT.STOPYN = 0)");
    params << month << lastDay(month);
    if (!req.resignedOnly) {
        sql += QStringLiteral(" AND (EMP.DOR IS NULL OR EMP.DOR >= ?)");
        params << month.addMonths(1);
    }
    selection(ctx, req).appendTo(sql, params);
    return sql;
}

// The month has salary lines of a head of the master: the lines that a statement of lines lists.
const QString kHasLines = QStringLiteral(
    " AND EXISTS (SELECT 1 FROM ATTS ATTS INNER JOIN EDPS EDPS ON EDPS.ID = ATTS.EDPS_ID "
    "WHERE ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH)");
// The month has its row of head columns.
const QString kHasSalaryRow = QStringLiteral(
    " AND EXISTS (SELECT 1 FROM VATTS VATTS WHERE VATTS.EMP_ID = ATT.EMP_ID AND VATTS.MONTH = ATT.MONTH)");

// The template named by a setting (a plain file name, ".RPT" or not), else the default.
QString settingTemplate(const Ctx& ctx, int setting, const QString& fallback)
{
    QString name = ctx.settings.text(setting).trimmed();
    if (name.isEmpty())
        return fallback;
    if (!isPlainReportName(name))
        throw ReportInputError(QStringLiteral("The report file name \"%1\" of the settings is not a plain file name.").arg(name));
    return name;
}

// A client's bank-statement layout whose name begins with "Salary" (in this letter case) reads
// the month's row of head columns; any other reads the month's salary lines.
bool salaryLayout(const Ctx& ctx)
{
    return ctx.settings.text(Setting::BankStatementReportFileNameFormat1).startsWith(QLatin1String("Salary"));
}

enum class BankLayout { Salary, Lines, Bank, Project };

ReportJob bankStatement(const Ctx& ctx, const Req& req, const QString& templateName, const char* fallbackCaption, BankLayout layout,
                        bool secondStatement)
{
    const QDate month = reportMonth(ctx, req);
    if (const QString due = payroll::loanStepRefusal(ctx, month); !due.isEmpty())
        throw ReportInputError(due);
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = templateName;
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.LOCATION_NAME AS GRP, VEMP.BANK_NAME_NAME, "
                                 "EMP.BANK_AC_NO, CASE WHEN EMP.IFSC_CODE IS NULL OR EMP.IFSC_CODE = '' THEN VEMP.IFSC_CODE "
                                 "ELSE EMP.IFSC_CODE END AS IFSC, EMP.PYMT_MODE, ATT.NET_EARNING AS AMOUNT");
    // The bank and project layouts list only employees whose bank is in the bank master; the
    // others list every employee, with or without a bank.
    QString joins;
    switch (layout) {
    case BankLayout::Salary:
    case BankLayout::Lines:
        joins = QStringLiteral("LEFT JOIN BANK BANK ON BANK.ID = EMP.BANK_NAME");
        break;
    case BankLayout::Bank:
        joins = QStringLiteral("INNER JOIN BANK BANK ON BANK.ID = EMP.BANK_NAME");
        break;
    case BankLayout::Project:
        // The employer's bank that pays the month out, where the installation has named one.
        sql += QStringLiteral(", BANK_EMPR.BANK_NAME AS EMPR_BANK_NAME, BANK_EMPR.ACC_NO AS EMPR_ACC_NO, "
                              "BANK_EMPR.IFSC_CODE AS EMPR_IFSC_CODE");
        joins = QStringLiteral("INNER JOIN BANK BANK ON BANK.ID = EMP.BANK_NAME "
                               "LEFT JOIN PROJECT PROJECT ON PROJECT.EMP_ID = EMP.EMP_ID AND PROJECT.MONTH = ATT.MONTH "
                               "LEFT JOIN BANK BANK_EMPR ON BANK_EMPR.ID = PROJECT.BANK_ID");
        break;
    }
    sql += QLatin1Char(' ');
    sql += paidMonths(ctx, req, month, joins, job.params, !secondStatement);
    sql += layout == BankLayout::Salary ? kHasSalaryRow : kHasLines;
    sql += QStringLiteral(" ORDER BY VEMP.LOCATION_NAME, VEMP.BANK_NAME_NAME, EMP.EMP_CODE, EMP.EMP_ID");
    job.sql = sql;
    setHeader(job, ctx, req, statementTitle(ctx, req, fallbackCaption, month));
    const QDate last = lastDay(month);
    if (layout == BankLayout::Project) {
        job.formulas.insert(QStringLiteral("YYYY"), last.toString(QStringLiteral("yyyy")));
        job.formulas.insert(QStringLiteral("MM"), last.toString(QStringLiteral("MM")));
        job.formulas.insert(QStringLiteral("DD"), last.toString(QStringLiteral("dd")));
    }
    if (secondStatement)
        job.formulas.insert(QStringLiteral("VALUE_DATE"), last.toString(QStringLiteral("dd/MM/yyyy")));
    return job;
}

} // namespace

ReportJob Bank_Statement(const Ctx& ctx, const Req& req)
{
    return bankStatement(ctx, req, settingTemplate(ctx, Setting::BankStatementReportFileNameFormat1, QStringLiteral("BANKSTMT")),
                         "Bank Statement-I", salaryLayout(ctx) ? BankLayout::Salary : BankLayout::Lines, false);
}

ReportJob Bank_Statement2(const Ctx& ctx, const Req& req)
{
    // An installation that pays from the employer's banks named per employee-month carries the
    // marker file in the program folder.
    const BankLayout layout = QFileInfo::exists(paths::resolve(QStringLiteral("DUVO.EXE"))) ? BankLayout::Project
        : salaryLayout(ctx)                                                                   ? BankLayout::Salary
                                                                                              : BankLayout::Bank;
    return bankStatement(ctx, req, settingTemplate(ctx, Setting::BankStatementReportFileNameFormat2, QStringLiteral("BANKSTM1")),
                         "Bank Statement-II", layout, true);
}

ReportJob Cash_Cheque_DD_Statement(const Ctx& ctx, const Req& req)
{
    const QDate month = reportMonth(ctx, req);
    if (const QString due = payroll::loanStepRefusal(ctx, month); !due.isEmpty())
        throw ReportInputError(due);
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = QStringLiteral("DDSTMT");
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PYMT_MODE AS GRP, VEMP.LOCATION_NAME, "
                                 "ATT.CHEQUE_NO1, ATT.NET_EARNING AS AMOUNT ");
    sql += paidMonths(ctx, req, month, QString(), job.params);
    sql += QStringLiteral(" AND EMP.PYMT_MODE <> 'Transfer'") + kHasLines;
    sql += QStringLiteral(" ORDER BY EMP.PYMT_MODE, VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID");
    job.sql = sql;
    setHeader(job, ctx, req, statementTitle(ctx, req, "Cash/Cheque/DD Statement", month));
    job.formulas.insert(QStringLiteral("VALUE_DATE"), lastDay(month).toString(QStringLiteral("dd/MM/yyyy")));
    return job;
}

ReportJob Salary_Expenditure(const Ctx& ctx, const Req& req)
{
    // Every employee-month of the month, held and stopped ones and leavers included: what the
    // month's salary cost by location and head.
    const QDate month = reportMonth(ctx, req);
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = QStringLiteral("SALEXP");
    const QString lines = QStringLiteral(
        " FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID INNER JOIN ATT ATT ON ATT.EMP_ID = EMP.EMP_ID "
        "LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION "
        "INNER JOIN ATTS ATTS ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
        "INNER JOIN EDPS EDPS ON EDPS.ID = ATTS.EDPS_ID");
    const auto ofTheMonth = [&](QString& sql) {
        sql += QStringLiteral(" WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND EDPS.NOTIONALYN = 0");
        job.params << month << lastDay(month);
        selection(ctx, req).appendTo(sql, job.params);
    };
    // Each row also carries the employees of its location and of the whole statement, for the
    // totals: a count of the rows would count heads, not employees.
    QString sql = QStringLiteral(
        "SELECT VEMP.LOCATION_NAME AS GRP, EDPS.E_D, EDPS.SRNO, EDPS.EDPS, COUNT(DISTINCT EMP.EMP_ID) AS EMPLOYEES, "
        "SUM(CASE WHEN EDPS.E_D = 'E' THEN ATTS.PAMOUNT ELSE 0 END) AS EARNING, "
        "SUM(CASE WHEN EDPS.E_D = 'E' THEN 0 ELSE ATTS.PAMOUNT END) AS DEDUCTION, "
        "LOCATION_EMPLOYEES.EMPLOYEES AS LOCATION_EMPLOYEES, ALL_EMPLOYEES.EMPLOYEES AS ALL_EMPLOYEES");
    sql += lines;
    sql += QStringLiteral(" INNER JOIN (SELECT COALESCE(VEMP.LOCATION_NAME, '') AS LOCATION_KEY, COUNT(DISTINCT EMP.EMP_ID) AS EMPLOYEES") + lines;
    ofTheMonth(sql);
    sql += QStringLiteral(" GROUP BY COALESCE(VEMP.LOCATION_NAME, '')) LOCATION_EMPLOYEES "
                          "ON LOCATION_EMPLOYEES.LOCATION_KEY = COALESCE(VEMP.LOCATION_NAME, '')");
    sql += QStringLiteral(" CROSS JOIN (SELECT COUNT(DISTINCT EMP.EMP_ID) AS EMPLOYEES") + lines;
    ofTheMonth(sql);
    sql += QStringLiteral(") ALL_EMPLOYEES");
    ofTheMonth(sql);
    sql += QStringLiteral(" GROUP BY VEMP.LOCATION_NAME, EDPS.E_D, EDPS.SRNO, EDPS.EDPS, LOCATION_EMPLOYEES.EMPLOYEES, ALL_EMPLOYEES.EMPLOYEES "
                          "ORDER BY VEMP.LOCATION_NAME, EDPS.E_D DESC, EDPS.SRNO, EDPS.EDPS");
    job.sql = sql;
    // Its title has a blank more before " For The Month of ".
    setHeader(job, ctx, req,
              caption(req, "Salary Expenditure") + QStringLiteral("  For The Month of ") + monthTitle(month) + locationSuffix(ctx, req));
    return job;
}

ReportJob GSLI_Statement(const Ctx& ctx, const Req& req)
{
    const QDate month = reportMonth(ctx, req);
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = QStringLiteral("GSLI");
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.LOCATION_NAME AS GRP, VEMP.DESIG_NAME, SUM(ATTS.PAMOUNT) AS AMOUNT "
        "FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID INNER JOIN ATT ATT ON ATT.EMP_ID = EMP.EMP_ID "
        "LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION "
        "INNER JOIN ATTS ATTS ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
        "INNER JOIN EDPS EDPS ON EDPS.ID = ATTS.EDPS_ID WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND EDPS.EDPS = ?");
    job.params << month << lastDay(month) << ctx.headGSLI;
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.LOCATION_NAME, VEMP.DESIG_NAME "
                          "ORDER BY VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID");
    job.sql = sql;
    setHeader(job, ctx, req, statementTitle(ctx, req, "GSLI Statement", month));
    return job;
}

void registerMisReports(const std::function<void(const QString& option, ReportBuilder)>& add)
{
    add(QStringLiteral("OBANK_STATEMENT"), Bank_Statement);
    add(QStringLiteral("OBANK_STATEMENT2"), Bank_Statement2);
    add(QStringLiteral("OCASH_CHEQUE_DD_STATEMENT"), Cash_Cheque_DD_Statement);
    add(QStringLiteral("OSALARY_EXPENDITURE"), Salary_Expenditure);
    add(QStringLiteral("OGSLI_STATMENT"), GSLI_Statement);
    add(QStringLiteral("OLEAVE_RGISTER"), Leave_Register);
    add(QStringLiteral("OLEAVE_REGISTER_MONTHLY"), Leave_Register);
    add(QStringLiteral("OOVER_TIME"), OVER_TIME);
    add(QStringLiteral("OOTREG"), Overtime_Register);
    add(QStringLiteral("OBONUS"), BonusStatement);
    add(QStringLiteral("OEX_GRATIA"), ExGratiaStatement);
    add(QStringLiteral("OCTC"), buildCurrentCtc);
}

} // namespace zorv::reports::mis
