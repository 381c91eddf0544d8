// Arrear sheet, PF reconciliation, negative salaries and the salary variation of two months.
#include "foundation/context/wagesmonth.h"
#include "reports/registers/registerquery.h"
#include "reports/registers/reportcommon.h"

namespace zorv::reports {
using namespace detail;

namespace {

// Builds the heading of the reports that span the financial year. An untouched form for June 2024
// in a year from April 2024 to March 2025, with Pune picked, gives "Arrear Sheet For The Period
// From Apr-24 To Mar-25 [PUNE]": the period comes from the context's year, not from the request's
// month.
QString yearTitle(const Ctx& ctx, const Req& req, const char* fallback)
{
    return caption(req, fallback) + QStringLiteral(" For The Period From ") + monthText(ctx.fyStart, "MMM-yy")
        + QStringLiteral(" To ") + monthText(ctx.fyEnd, "MMM-yy") + locationSuffix(ctx, req);
}

// Uses the plain table names as aliases because the selection's criteria refer to them. LOCATION
// is a left join, so an employee without a matching location still appears. The text stops before
// WHERE, which the caller has to add before appending any filter.
const QString kEmployeeMonths = QStringLiteral(
    " FROM EMP EMP INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID INNER JOIN ATT ATT ON ATT.EMP_ID = EMP.EMP_ID "
    "LEFT JOIN LOCATION LOCATION ON EMP.LOCATION = LOCATION.ID");

} // namespace

// Lists the salary lines of the financial year that carry an amount in PAMOUNT_PRV, one row per
// line, sorted by employee and then by month and head.
ReportJob buildArrearSheet(const Ctx& ctx, const Req& req)
{
    RegisterLines lines(ctx, req);
    // Arrears may sit on a head that is not printed, so the lines are not narrowed to the
    // printable ones.
    lines.printableHeadsOnly = false;
    lines.from = ctx.fyStart;
    lines.to = ctx.fyEnd;
    ReportJob job;
    job.templateName = QStringLiteral("AREAR");
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, ATT.MONTH, "
                                 "EDPS.EDPS, ATTS.PAMOUNT_PRV, ATTS.PAMOUNT ");
    sql += lines.fromWhere(selection(ctx, req), true, job.params);
    // Continues the WHERE that fromWhere() has already opened. A line whose PAMOUNT_PRV is NULL
    // drops out along with the zero ones, since NULL <> 0 is not true in SQL.
    sql += QStringLiteral(" AND ATTS.PAMOUNT_PRV <> 0 ORDER BY EMP.EMP_CODE, EMP.EMP_ID, ATT.MONTH, EDPS.SRNO, EDPS.EDPS");
    job.sql = sql;
    setHeader(job, ctx, req, yearTitle(ctx, req, "Arrear Sheet"));
    return job;
}

// Sums the year's employee-months by wages month. The PF amounts and the PF_ESI figures are
// totalled in sub-queries of their own before they are joined, so several PF lines or PF_ESI rows
// behind one ATT row do not multiply its gross, deductions and net.
ReportJob buildReconciliation(const Ctx& ctx, const Req& req)
{
    ReportJob job;
    job.templateName = QStringLiteral("RECO");
    // One row per salary month: the employee-months, their pay and their PF, each counted once.
    // The PF wages are the employer's of the month and of its arrears, as the monthly record
    // writes them; a row imported with the previous year's March holds the employee's wages alone.
    // A row moved into a later month with a settlement counts in the month of its wages.
    const QString month = payroll::wagesMonthColumn(QStringLiteral("ATT"));
    QString sql = QStringLiteral("SELECT ") + month + QStringLiteral(
        " AS MONTH, COUNT(*) AS EMPLOYEES, SUM(ATT.TOT_EARNING) AS GROSS, SUM(ATT.TOT_DEDUCTION) AS DED, "
        "SUM(ATT.NET_EARNING) AS NET, SUM(COALESCE(PF.AMOUNT, 0)) AS EMP_PF, SUM(COALESCE(PF_ESI.PF_WAGES, 0)) AS PF_WAGES, "
        "SUM(COALESCE(PF_ESI.EPF_AMT, 0)) AS EPF, SUM(COALESCE(PF_ESI.FPF_AMT, 0)) AS FPF");
    sql += kEmployeeMonths;
    // PF is matched on the stored ATT.MONTH, even where the row is reported under another wages
    // month. In PF_WAGES the employee's basic stands in if both employer columns are NULL:
    // employer 12000 with arrears 500 gives 12500, employer NULL and NULL with employee 9000 gives
    // 9000.
    sql += QStringLiteral(" LEFT JOIN (SELECT ATTS.EMP_ID, ATTS.MONTH, SUM(ATTS.PAMOUNT) AS AMOUNT FROM ATTS INNER JOIN EDPS "
                          "ON ATTS.EDPS_ID = EDPS.ID WHERE EDPS.EDPS = ? GROUP BY ATTS.EMP_ID, ATTS.MONTH) PF "
                          "ON PF.EMP_ID = ATT.EMP_ID AND PF.MONTH = ATT.MONTH "
                          "LEFT JOIN (SELECT ATT_ID, SUM(CASE WHEN PF_BASIC_EMPLOYER IS NULL AND PF_BASIC_EMPLOYER_PRV IS NULL "
                          "THEN COALESCE(PF_BASIC_EMPLOYEE, 0) ELSE COALESCE(PF_BASIC_EMPLOYER, 0) + COALESCE(PF_BASIC_EMPLOYER_PRV, 0) "
                          "END) AS PF_WAGES, SUM(EPF_AMT) AS EPF_AMT, SUM(FPF_AMT) AS FPF_AMT FROM PF_ESI GROUP BY ATT_ID) PF_ESI "
                          "ON PF_ESI.ATT_ID = ATT.ID WHERE ATT.EMP_ID > 0");
    // The head is compared by its name in EDPS.EDPS. Its placeholder stands in the join, ahead of
    // the WHERE filters, so it must be bound before the two calls below append their values.
    job.params << ctx.headPF;
    sql += payroll::wagesMonthFilter(QStringLiteral("ATT"), ctx.fyStart, ctx.fyEnd, job.params);
    selection(ctx, req).appendTo(sql, job.params);
    // Groups by the same expression that is selected, so that a moved row is added to the month of
    // its wages and not to the month it is stored under.
    sql += QStringLiteral(" GROUP BY ") + month + QStringLiteral(" ORDER BY ") + month;
    job.sql = sql;
    setHeader(job, ctx, req, yearTitle(ctx, req, "Reconciliation Report"));
    return job;
}

// Lists the employee-months of the financial year whose net pay is below zero; a net of exactly
// zero is left out. The months here are the stored ATT.MONTH, not the wages month used by the
// reconciliation.
ReportJob buildNegativeSalary(const Ctx& ctx, const Req& req)
{
    ReportJob job;
    job.templateName = QStringLiteral("NSALERY");
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, ATT.MONTH, "
                                 "ATT.PRINT_DAYS, ATT.TOT_EARNING, ATT.TOT_DEDUCTION, ATT.NET_EARNING")
        + kEmployeeMonths + QStringLiteral(" WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND ATT.NET_EARNING < 0");
    job.params << ctx.fyStart << ctx.fyEnd;
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" ORDER BY ATT.MONTH, EMP.EMP_NAME, EMP.EMP_ID");
    job.sql = sql;
    setHeader(job, ctx, req, yearTitle(ctx, req, "List of Negative Salary"));
    return job;
}

// Compares a month with the one before it, either as whole salaries per employee (type "S") or
// head by head (any other answer). In the columns and formulas, 1 stands for the previous month
// and 2 for the chosen one.
ReportJob buildSalaryVariation(const Ctx& ctx, const Req& req)
{
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    // Stepping back from the first of the month lands on the first of the previous one, the form
    // in which MONTH is compared below. With a year starting on 1 April 2024, April gives 1 March
    // 2024 and needs the _PRV tables, while May gives 1 April and does not.
    const QDate previous = month.addMonths(-1);
    // The month before the year's first month lies in last year's copies of the tables.
    const bool lastYear = previous < ctx.fyStart;
    QString attPrev = QStringLiteral("ATT"), attsPrev = QStringLiteral("ATTS");
    QString note;
    if (lastYear) {
        attPrev = QStringLiteral("ATT_PRV");
        attsPrev = QStringLiteral("ATTS_PRV");
        // The order of the tests matters: the count names ATT_PRV and would fail if that table did
        // not exist. Tables that exist but hold no row of the previous month also count as not
        // available.
        const bool have = ctx.db.tableExists(attPrev) && ctx.db.tableExists(attsPrev)
            && ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT_PRV WHERE MONTH = ?"), {previous}).toInt() > 0;
        if (!have) {
            note = QStringLiteral("There is no salary of ") + monthText(previous, "MMMM yyyy")
                + QStringLiteral(" to compare with: the previous year's data is not available.");
            // Goes back to the current tables so that the statement names tables that exist. The
            // report still runs, and the note tells the reader why the comparison is missing.
            attPrev = QStringLiteral("ATT");
            attsPrev = QStringLiteral("ATTS");
        }
    }
    const bool summary = answer(req, "type").trimmed().toUpper() == QLatin1String("S");
    // The summary reads the totals stored in ATT, which cannot be split by head, so a head filter
    // is refused rather than ignored.
    if (summary && !req.headIds.isEmpty())
        throw ReportInputError(QStringLiteral("The summary compares whole salaries: clear the salary heads or choose the detail."),
                               QStringLiteral("MALL_REIMBURSMENT_PERK"));
    ReportJob job;
    db::Params& p = job.params;
    // Puts both months under the alias ATT, so the selection's criteria apply to them alike.
    // Criteria can use just the columns listed here, and both halves must list them in the same
    // order. Its placeholders take the chosen month first, then the previous one.
    const QString months = QStringLiteral("(SELECT ID, EMP_ID, MONTH, SHEET_NO, LOCATION_ID, TOT_EARNING, TOT_DEDUCTION, NET_EARNING "
                                          "FROM ATT WHERE MONTH = ? UNION ALL SELECT ID, EMP_ID, MONTH, SHEET_NO, LOCATION_ID, "
                                          "TOT_EARNING, TOT_DEDUCTION, NET_EARNING FROM ")
        + attPrev + QStringLiteral(" WHERE MONTH = ?) ATT");
    const QString from = QStringLiteral(" FROM EMP EMP INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID INNER JOIN ") + months
        + QStringLiteral(" ON ATT.EMP_ID = EMP.EMP_ID");
    QString sql;
    if (summary) {
        job.templateName = QStringLiteral("SALVAR");
        sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATT.TOT_EARNING ELSE 0 END) AS GROSS1, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATT.NET_EARNING ELSE 0 END) AS NET1, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATT.TOT_EARNING ELSE 0 END) AS GROSS2, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATT.NET_EARNING ELSE 0 END) AS NET2, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATT.NET_EARNING ELSE 0 END) - "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATT.NET_EARNING ELSE 0 END) AS DIFF");
        // Values are bound in the order of the question marks in the text: six for the SELECT
        // list, then two for the months sub-query, then those of the selection. An employee paid
        // in one month alone shows 0 for the other.
        p << previous << previous << month << month << month << previous;
        sql += from + QStringLiteral(" LEFT JOIN LOCATION LOCATION ON EMP.LOCATION = LOCATION.ID WHERE EMP.EMP_ID > 0");
        p << month << previous;
        selection(ctx, req).appendTo(sql, p);
        sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME "
                              "ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    } else {
        job.templateName = QStringLiteral("SALVARD");
        // Deductions count against the net pay in the employees' totals.
        const QString signedAmount = QStringLiteral("CASE WHEN EDPS.E_D = 'D' THEN -ATTS.PAMOUNT ELSE ATTS.PAMOUNT END");
        sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, EDPS.EDPS, EDPS.E_D, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATTS.PAMOUNT ELSE 0 END) AS AMOUNT1, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATTS.PAMOUNT ELSE 0 END) AS AMOUNT2, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATTS.PAMOUNT ELSE 0 END) - "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ATTS.PAMOUNT ELSE 0 END) AS DIFF, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ") + signedAmount + QStringLiteral(" ELSE 0 END) AS NET1, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ") + signedAmount + QStringLiteral(" ELSE 0 END) AS NET2, "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ") + signedAmount + QStringLiteral(" ELSE 0 END) - "
                             "SUM(CASE WHEN ATT.MONTH = ? THEN ") + signedAmount + QStringLiteral(" ELSE 0 END) AS NETDIFF");
        // Eight values for the SELECT list. The two pairs that follow belong to the ATT and the
        // ATTS sub-queries, both with the chosen month first.
        p << previous << month << month << previous << previous << month << month << previous;
        sql += from;
        p << month << previous;
        sql += QStringLiteral(" INNER JOIN (SELECT EMP_ID, MONTH, EDPS_ID, PAMOUNT FROM ATTS WHERE MONTH = ? UNION ALL "
                              "SELECT EMP_ID, MONTH, EDPS_ID, PAMOUNT FROM ")
            + attsPrev + QStringLiteral(" WHERE MONTH = ?) ATTS ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
                                        "INNER JOIN EDPS EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                        "LEFT JOIN LOCATION LOCATION ON EMP.LOCATION = LOCATION.ID WHERE EMP.EMP_ID > 0");
        p << month << previous;
        selection(ctx, req).appendTo(sql, p);
        appendIn(sql, p, QStringLiteral("EDPS.ID"), req.headIds);
        // HAVING drops the heads whose amount is the same in both months; a head present in one
        // month alone stays, compared with 0. Its two values come last, after those of the
        // selection and the head list.
        sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, EDPS.EDPS, "
                              "EDPS.E_D, EDPS.SRNO HAVING SUM(CASE WHEN ATT.MONTH = ? THEN ATTS.PAMOUNT ELSE 0 END) <> "
                              "SUM(CASE WHEN ATT.MONTH = ? THEN ATTS.PAMOUNT ELSE 0 END) "
                              "ORDER BY EMP.EMP_CODE, EMP.EMP_ID, EDPS.E_D DESC, EDPS.SRNO, EDPS.EDPS");
        p << month << previous;
    }
    job.sql = sql;
    setHeader(job, ctx, req, caption(req, "Salary Variation Register") + QStringLiteral(" For The Month of ") + monthText(month, "MMM-yy"));
    job.formulas.insert(QStringLiteral("MONTH1"), previous.month());
    job.formulas.insert(QStringLiteral("MONTH2"), month.month());
    job.formulas.insert(QStringLiteral("MPREV"), monthText(previous, "MMM-yy"));
    job.formulas.insert(QStringLiteral("MCUR"), monthText(month, "MMM-yy"));
    // The note is set in both cases and is empty when there is something to compare with.
    job.formulas.insert(QStringLiteral("MNOTE"), note);
    return job;
}

} // namespace zorv::reports
