/*
 * Builds the query, parameters and headings of a leave statement; it runs no query itself. The
 * report month gives the start of the leave year and the cut-off date, and these drive conditional
 * sums over the ledger, grouped by employee and leave head. The two subreports wrap the same
 * grouped query, so their totals cover the same entries as the main list. Parameters are bound by
 * position, so each piece of SQL text and its values must be added in the same order.
 */
#include "outputs/mis/leaveregister.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"

#include <QLocale>

namespace zorv::reports::mis {
using namespace detail;

ReportJob Leave_Register(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    // Any option other than OLEAVE_RGISTER counts as monthly. The choice affects only the template
    // and the caption; the query has the month columns in both cases.
    const bool monthly = req.option.compare(QLatin1String("OLEAVE_RGISTER"), Qt::CaseInsensitive) != 0;
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    // A financial leave year starts at ctx.fyStart; otherwise it starts on 1 January of the report
    // month's year, so March 2025 gives 1 January 2025.
    const QDate start = ctx.leaveYearIsFinancial() ? ctx.fyStart : QDate(month.year(), 1, 1);
    // The cycles are looked up by calendar month number, which says nothing of the year, so they
    // are used only for a month inside the financial year. Year * 12 + month compares whole months
    // and ignores the day on which the year starts.
    const payroll::CycleRow cycle = month.year() * 12 + month.month() >= ctx.fyStart.year() * 12 + ctx.fyStart.month()
            && month <= ctx.fyEnd
        ? ctx.cycles[size_t(month.month())]
        : payroll::CycleRow{};
    // With a cycle ending on 25 April the register stops at the 25th; without a valid cycle end it
    // runs to 30 April.
    const QDate cutOff = cycle.end.isValid() ? cycle.end : QDate(month.year(), month.month(), month.daysInMonth());

    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = monthly ? QStringLiteral("LEAVEM") : QStringLiteral("LEAVE");
    // An O/B entry counts as opening even when it is dated inside the year. The balance is not
    // worked out from the other columns: it adds AQTY over all the entries up to the cut-off, so
    // an entry of a further type dated inside the year shows there only. Leave taken is summed
    // from QTY instead.
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.LOCATION_NAME AS GRP, LEAVEMST.LEAVE_HEAD, "
        "SUM(CASE WHEN LEAVETRAN.DOC_DATE < ? OR LEAVETRAN.DOC_TYPE = 'O/B' THEN COALESCE(LEAVETRAN.AQTY, 0) ELSE 0 END) AS OPENING, "
        "SUM(CASE WHEN LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_TYPE IN ('EARN', 'DUE') THEN COALESCE(LEAVETRAN.AQTY, 0) ELSE 0 END) AS EARNED, "
        "SUM(CASE WHEN LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_TYPE = 'TAKEN' THEN COALESCE(LEAVETRAN.QTY, 0) ELSE 0 END) AS TAKEN, "
        "SUM(COALESCE(LEAVETRAN.AQTY, 0)) AS BALANCE");
    job.params << start << start << start;
    // T1 is the month the leave year starts in, so with a start on 1 April T10 is January of the
    // next year. The bounds are calendar months, whatever the cycle, and months after the cut-off
    // come out as 0.
    for (int i = 0; i < 12; ++i) {
        const QDate m = start.addMonths(i);
        sql += QStringLiteral(", SUM(CASE WHEN LEAVETRAN.DOC_TYPE = 'TAKEN' AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ? "
                              "THEN COALESCE(LEAVETRAN.QTY, 0) ELSE 0 END) AS T%1")
                   .arg(i + 1);
        job.params << m << QDate(m.year(), m.month(), m.daysInMonth());
        job.formulas.insert(QStringLiteral("MMONTH%1").arg(i + 1), QLocale(QLocale::English).toString(m, QStringLiteral("MMM")));
    }
    sql += QStringLiteral(" FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID "
                          "LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION "
                          "INNER JOIN LEAVETRAN LEAVETRAN ON LEAVETRAN.EMP_ID = EMP.EMP_ID "
                          "INNER JOIN LEAVEMST LEAVEMST ON LEAVEMST.ID = LEAVETRAN.LEAVE_HEAD_ID "
                          "WHERE LEAVETRAN.DOC_DATE <= ? AND (EMP.DOR IS NULL OR EMP.DOR > ?)");
    // Leavers go by the log-on month, whichever month is printed.
    job.params << cutOff << ctx.monthStart;
    // Picked leave heads take precedence, and the leave type answer is then not looked at.
    const QList<int> picked = req.answers.value(QStringLiteral("LEAVE_IDS")).value<QList<int>>();
    if (!picked.isEmpty()) {
        appendIn(sql, job.params, QStringLiteral("LEAVEMST.ID"), picked);
    } else if (req.answers.value(kAnswerLeaveType).toString().trimmed().toUpper() == QLatin1String("P")) {
        // Paid leave: the types as the leave master spells them; a head without a type is none.
        sql += QStringLiteral(" AND LEAVEMST.LEAVE_TYPE NOT IN ('Not Paid', 'NA') AND LEAVEMST.LEAVE_TYPE NOT IN ('S', 'F')");
    }
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.LOCATION_NAME, LEAVEMST.ID, LEAVEMST.LEAVE_HEAD");
    // The ORDER BY goes into job.sql only. The variable sql stays unsorted because the subreports
    // below use it as an inner query.
    job.sql = sql + QStringLiteral(" ORDER BY VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID, LEAVEMST.LEAVE_HEAD");
    // Days of different leave heads are not added together: the totals of a location and of the
    // report are given head by head.
    const QString sums = QStringLiteral("SUM(R.OPENING) AS OPENING, SUM(R.EARNED) AS EARNED, SUM(R.TAKEN) AS TAKEN, SUM(R.BALANCE) AS BALANCE");
    // The inner query holds the same placeholders in the same order, so the finished parameter
    // list serves again unchanged. Both texts go into one arg call, which does not search the
    // inserted SQL for further place marks. Grouping is by name, so two heads of the same name
    // share one total here though they are separate lines in the main list.
    job.subreports.emplace_back(QStringLiteral("HEADTOTALS"),
                                SqlFragment{QStringLiteral("SELECT R.GRP, R.LEAVE_HEAD, %1 FROM (%2) R GROUP BY R.GRP, R.LEAVE_HEAD "
                                                           "ORDER BY R.GRP, R.LEAVE_HEAD")
                                                .arg(sums, sql),
                                            job.params});
    job.subreports.emplace_back(QStringLiteral("ALLHEADTOTALS"),
                                SqlFragment{QStringLiteral("SELECT R.LEAVE_HEAD, %1 FROM (%2) R GROUP BY R.LEAVE_HEAD ORDER BY R.LEAVE_HEAD")
                                                .arg(sums, sql),
                                            job.params});
    job.optionalSubreports << QStringLiteral("HEADTOTALS") << QStringLiteral("ALLHEADTOTALS");
    setHeader(job, ctx, req,
              caption(req, monthly ? "Monthly Leave Register" : "Leave Register") + QStringLiteral(" Upto ") + monthTag(month));
    return job;
}

} // namespace zorv::reports::mis
