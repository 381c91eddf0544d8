#include "outputs/mis/overtime.h"
#include "foundation/context/settingnumbers.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"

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

// The salary head that pays overtime (setting 16), matched by name as the payroll matches it.
QString overtimeHeadName(const Ctx& ctx)
{
    return ctx.settings.text(Setting::OverTimePayableHead);
}

// The employee's columns every statement here shows, and the joins they come from.
const QString kEmployeeColumns = QStringLiteral(
    "EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.LOCATION_NAME AS GRP, VEMP.DESIG_NAME, VEMP.DEPT_NAME");
const QString kEmployeeJoins = QStringLiteral(
    "FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION ");

// The employee-month of the report month; an employee has one per month.
QString monthJoin(const QDate& month, db::Params& params)
{
    params << month << lastDay(month);
    return QStringLiteral("INNER JOIN ATT ATT ON ATT.EMP_ID = EMP.EMP_ID AND ATT.MONTH >= ? AND ATT.MONTH <= ? ");
}

// The month's quantities of the overtime head per employee, with the rate they were paid at.
QString overtimeQuantities(const Ctx& ctx, const QDate& month, db::Params& params)
{
    params << month << lastDay(month) << overtimeHeadName(ctx);
    return QStringLiteral("(SELECT TMSOT.EMP_ID, SUM(TMSOT.QTY) AS OT_HOURS, MAX(TMSOT.RATE) AS OT_RATE, "
                          "SUM(TMSOT.AMOUNT) AS OT_AMOUNT, SUM(TMSOT.OT_ESI_AMT) AS OT_ESI FROM TMSOT TMSOT "
                          "INNER JOIN EDPS OTHEAD ON OTHEAD.ID = TMSOT.EDPS_ID WHERE TMSOT.MONTH >= ? AND TMSOT.MONTH <= ? "
                          "AND OTHEAD.EDPS = ? GROUP BY TMSOT.EMP_ID) OT");
}

// An employee's rate for the overtime head: required besides the quantity.
QString hasOvertimeRate(const Ctx& ctx, db::Params& params)
{
    params << overtimeHeadName(ctx);
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM EMPRATE EMPRATE INNER JOIN EDPS RATEHEAD ON RATEHEAD.ID = EMPRATE.EDPS_ID "
                          "WHERE EMPRATE.EMP_ID = EMP.EMP_ID AND RATEHEAD.EDPS = ?)");
}

// The month's salary lines of the overtime head per employee: what was paid, with the hours and
// the rate the line was posted with.
QString overtimeLines(const Ctx& ctx, const QDate& month, db::Params& params)
{
    params << month << lastDay(month) << overtimeHeadName(ctx);
    return QStringLiteral("(SELECT ATTS.EMP_ID, SUM(ATTS.PAMOUNT) AS PAID, SUM(ATTS.OT_QTY) AS LINE_HOURS, "
                          "MAX(ATTS.OT_RATE) AS LINE_RATE FROM ATTS ATTS INNER JOIN EDPS PAYHEAD ON PAYHEAD.ID = ATTS.EDPS_ID "
                          "WHERE ATTS.MONTH >= ? AND ATTS.MONTH <= ? AND PAYHEAD.EDPS = ? GROUP BY ATTS.EMP_ID) PAY");
}

QString monthTitleOf(const QString& text, const QDate& month)
{
    return text + QStringLiteral(" For The Month of ") + monthTitle(month);
}

// The overtime register's title names the chosen locations after the month.
QString monthTitleOf(const Ctx& ctx, const Req& req, const QString& text, const QDate& month)
{
    return monthTitleOf(text, month) + locationSuffix(ctx, req);
}

QString templateOf(PaymentLayout layout, const char* stem)
{
    const QString base = QString::fromLatin1(stem);
    switch (layout) {
    case PaymentLayout::Bank1:
        return base + QStringLiteral("_BANK1");
    case PaymentLayout::Bank2:
        return base + QStringLiteral("_BANK2");
    case PaymentLayout::Register:
        break;
    }
    return base;
}

// "S" when the reports form was opened for the salary slip, else "R": the slip layout adds a
// line for the employee's signature under each employee.
void setPaymentFormulas(ReportJob& job, const Req& req, const QDate& month)
{
    job.formulas.insert(QStringLiteral("TYPE"),
                        req.option.compare(QLatin1String("OSALARY_SLIP"), Qt::CaseInsensitive) == 0 ? QStringLiteral("S")
                                                                                                    : QStringLiteral("R"));
    job.formulas.insert(QStringLiteral("VALUE_DATE"), lastDay(month).toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace

ReportJob OVER_TIME(const Ctx& ctx, const Req& req)
{
    const QDate month = reportMonth(ctx, req);
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = QStringLiteral("OTH");
    QString sql = QStringLiteral("SELECT ") + kEmployeeColumns
        + QStringLiteral(", ATTOT.MONTH AS OT_DATE, ATTOT.OT_HOUR, ATTOT.OT_AMT, PAY.PAID ") + kEmployeeJoins
        + QStringLiteral("INNER JOIN ATTOT ATTOT ON ATTOT.EMP_ID = EMP.EMP_ID LEFT JOIN ");
    sql += overtimeLines(ctx, month, job.params);
    sql += QStringLiteral(" ON PAY.EMP_ID = EMP.EMP_ID WHERE ATTOT.MONTH >= ? AND ATTOT.MONTH <= ?");
    job.params << month << lastDay(month);
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" ORDER BY VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID, ATTOT.MONTH");
    job.sql = sql;
    setHeader(job, ctx, req, monthTitleOf(ctx, req, QStringLiteral("Over Time"), month));
    return job;
}

ReportJob Overtime_Register(const Ctx& ctx, const Req& req)
{
    const QDate month = reportMonth(ctx, req);
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = QStringLiteral("OT");
    QString sql = QStringLiteral("SELECT ") + kEmployeeColumns
        + QStringLiteral(", EMP.FATHER, ATT.PRINT_DAYS, OT.OT_HOURS, OT.OT_RATE, OT.OT_AMOUNT, OT.OT_ESI ") + kEmployeeJoins;
    sql += monthJoin(month, job.params);
    sql += QStringLiteral("INNER JOIN ") + overtimeQuantities(ctx, month, job.params) + QStringLiteral(" ON OT.EMP_ID = EMP.EMP_ID ");
    sql += QStringLiteral("WHERE EMP.EMP_ID > 0") + hasOvertimeRate(ctx, job.params);
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" ORDER BY VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID");
    job.sql = sql;
    // The company name and address are the template's own.
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("OVERTIME REGISTER FOR WORKERS"));
    job.formulas.insert(QStringLiteral("MMONTH"), QStringLiteral("Month ending  ")
                                                      + QLocale(QLocale::English).monthName(month.month())
                                                      + QStringLiteral("  ") + QString::number(month.year()));
    job.formulas.insert(QStringLiteral("PAYABLE_MMONTH"), lastDay(month).toString(QStringLiteral("dd/MM/yyyy")));
    job.title = QStringLiteral("Overtime Register");
    return job;
}

PaymentLayout paymentLayoutOf(const QString& option)
{
    const QString o = option.trimmed().toUpper();
    if (o == QLatin1String("OBANK_STATEMENT"))
        return PaymentLayout::Bank1;
    if (o == QLatin1String("OBANK_STATEMENT2"))
        return PaymentLayout::Bank2;
    return PaymentLayout::Register;
}

ReportJob AwardRegister(const Ctx& ctx, const Req& req)
{
    const QDate month = reportMonth(ctx, req);
    const PaymentLayout layout = paymentLayoutOf(req.option);
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = templateOf(layout, "AWARD");
    // The rate-based heads: a default rate, the overtime head or the nature of quantity heads.
    QString lines = QStringLiteral(
        "(SELECT TMSOT.EMP_ID, TMSOT.EDPS_ID, SUM(TMSOT.QTY) AS QTY, MAX(TMSOT.RATE) AS RATE, SUM(TMSOT.AMOUNT) AS AMOUNT "
        "FROM TMSOT TMSOT INNER JOIN EDPS RATED ON RATED.ID = TMSOT.EDPS_ID WHERE TMSOT.MONTH >= ? AND TMSOT.MONTH <= ? "
        "AND (RATED.EDPS_RATE > 0 OR RATED.EDPS = ? OR RATED.EDPS_NATURE = 'TMSOT') GROUP BY TMSOT.EMP_ID, TMSOT.EDPS_ID "
        "HAVING SUM(TMSOT.AMOUNT) <> 0 OR SUM(TMSOT.QTY) <> 0) AWARD");
    QString sql;
    if (layout == PaymentLayout::Register) {
        sql = QStringLiteral("SELECT ") + kEmployeeColumns
            + QStringLiteral(", EDPS.EDPS AS HEAD, AWARD.QTY, AWARD.RATE, AWARD.AMOUNT ") + kEmployeeJoins;
        sql += monthJoin(month, job.params);
        sql += QStringLiteral("INNER JOIN ") + lines + QStringLiteral(" ON AWARD.EMP_ID = EMP.EMP_ID "
                                                                      "INNER JOIN EDPS EDPS ON EDPS.ID = AWARD.EDPS_ID WHERE EMP.EMP_ID > 0");
        job.params << month << lastDay(month) << overtimeHeadName(ctx);
        selection(ctx, req).appendTo(sql, job.params);
        sql += QStringLiteral(" ORDER BY VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID, EDPS.SRNO, EDPS.EDPS");
    } else {
        sql = QStringLiteral("SELECT ") + kEmployeeColumns
            + QStringLiteral(", VEMP.BANK_NAME_NAME, EMP.BANK_AC_NO, CASE WHEN EMP.IFSC_CODE IS NULL OR EMP.IFSC_CODE = '' "
                             "THEN VEMP.IFSC_CODE ELSE EMP.IFSC_CODE END AS IFSC, EMP.PYMT_MODE, AWARDS.AMOUNT ")
            + kEmployeeJoins;
        sql += monthJoin(month, job.params);
        sql += QStringLiteral("INNER JOIN (SELECT AWARD.EMP_ID, SUM(AWARD.AMOUNT) AS AMOUNT FROM ") + lines
            + QStringLiteral(" GROUP BY AWARD.EMP_ID) AWARDS ON AWARDS.EMP_ID = EMP.EMP_ID WHERE EMP.EMP_ID > 0");
        job.params << month << lastDay(month) << overtimeHeadName(ctx);
        selection(ctx, req).appendTo(sql, job.params);
        sql += QStringLiteral(" ORDER BY VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID");
    }
    job.sql = sql;
    setHeader(job, ctx, req, monthTitleOf(QStringLiteral("Award & Recognition Payments"), month));
    setPaymentFormulas(job, req, month);
    return job;
}

ReportJob AwardOTRegister(const Ctx& ctx, const Req& req)
{
    const QDate month = reportMonth(ctx, req);
    const PaymentLayout layout = paymentLayoutOf(req.option);
    const bool formulaBased = ctx.settings.isY(Setting::ExtraTimeReportFormulaBasedYN);
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = templateOf(layout, "AWARDOT");
    QString sql = QStringLiteral("SELECT ") + kEmployeeColumns
        + QStringLiteral(", VEMP.BANK_NAME_NAME, EMP.BANK_AC_NO, CASE WHEN EMP.IFSC_CODE IS NULL OR EMP.IFSC_CODE = '' "
                         "THEN VEMP.IFSC_CODE ELSE EMP.IFSC_CODE END AS IFSC, ATT.PRINT_DAYS, ");
    // The hours and the rate: those of the month's quantity where the payroll priced one, else
    // those the paid line carries.
    sql += formulaBased ? QStringLiteral("PAY.LINE_HOURS AS OT_HOURS, PAY.LINE_RATE AS OT_RATE, NULL AS OT_ESI, ")
                        : QStringLiteral("OT.OT_HOURS, OT.OT_RATE, OT.OT_ESI, ");
    sql += QStringLiteral("PAY.PAID AS AMOUNT, PAY.PAID - COALESCE(") + (formulaBased ? QStringLiteral("NULL") : QStringLiteral("OT.OT_ESI"))
        + QStringLiteral(", 0) AS NET_AMOUNT ") + kEmployeeJoins;
    sql += monthJoin(month, job.params);
    sql += QStringLiteral("INNER JOIN ") + overtimeLines(ctx, month, job.params) + QStringLiteral(" ON PAY.EMP_ID = EMP.EMP_ID ");
    if (!formulaBased)
        sql += QStringLiteral("INNER JOIN ") + overtimeQuantities(ctx, month, job.params) + QStringLiteral(" ON OT.EMP_ID = EMP.EMP_ID ");
    sql += QStringLiteral("WHERE PAY.PAID <> 0");
    if (!formulaBased)
        sql += hasOvertimeRate(ctx, job.params);
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" ORDER BY VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID");
    job.sql = sql;
    setHeader(job, ctx, req, monthTitleOf(QStringLiteral("Extra Working Payments Register"), month));
    const double esiPercent = ctx.esiPercent > 0 ? ctx.esiPercent : ctx.settings.number(Setting::ESIPercent);
    job.formulas.insert(QStringLiteral("ESI_PERCENT"), QString::number(esiPercent));
    setPaymentFormulas(job, req, month);
    return job;
}

} // namespace zorv::reports::mis
