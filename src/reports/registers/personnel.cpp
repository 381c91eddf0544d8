// Attendance report, joining and leaving lists, loan register and no-dues certificate.
#include "reports/registers/reportcommon.h"
#include <QLocale>

namespace zorv::reports {
using namespace detail;

namespace {

const QString kEmployees = QStringLiteral(" FROM EMP EMP INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                          "LEFT JOIN LOCATION LOCATION ON EMP.LOCATION = LOCATION.ID");

ReportJob datedList(const Ctx& ctx, const Req& req, const QString& column, const char* fallback)
{
    if (!req.fromDate.isValid())
        throw ReportInputError(QStringLiteral("Please Select From Date..."), QStringLiteral("MFDATE"));
    if (!req.toDate.isValid())
        throw ReportInputError(QStringLiteral("Please Select To Date"), QStringLiteral("MTDATE"));
    ReportJob job;
    job.templateName = QStringLiteral("DOJEMP");
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.DOJ, EMP.DOR, EMP.DOB, VEMP.DESIG_NAME, "
                                 "VEMP.DEPT_NAME, VEMP.LOCATION_NAME, CASE WHEN EMP.DOB IS NULL OR EMP.DOJ IS NULL THEN NULL ELSE ")
        + completedYearsSql(QStringLiteral("EMP.DOB"), QStringLiteral("EMP.DOJ"))
        + QStringLiteral(" END AS AGE_AT_JOINING, CASE WHEN EMP.DOR IS NULL OR EMP.DOJ IS NULL THEN NULL ELSE ")
        + completedYearsSql(QStringLiteral("EMP.DOJ"), QStringLiteral("EMP.DOR")) + QStringLiteral(" END AS SERVICE_YEARS")
        + kEmployees + QStringLiteral(" WHERE EMP.") + column + QStringLiteral(" >= ? AND EMP.") + column + QStringLiteral(" <= ?");
    job.params << req.fromDate << req.toDate;
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" ORDER BY EMP.") + column + QStringLiteral(", EMP.EMP_CODE, EMP.EMP_ID");
    job.sql = sql;
    const QLocale c = QLocale::c();
    setHeader(job, ctx, req, caption(req, fallback) + QStringLiteral(" From ") + c.toString(req.fromDate, QStringLiteral("dd/MM/yyyy"))
                                 + QStringLiteral(" To ") + c.toString(req.toDate, QStringLiteral("dd/MM/yyyy")));
    return job;
}

} // namespace

ReportJob buildAttendance(const Ctx& ctx, const Req& req)
{
    QDate first, last;
    if (pdfMode(req)) {
        first = req.answers.value(QStringLiteral("startDate")).toDate();
        if (!first.isValid())
            first = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
        last = monthPeriodEnd(first);
    } else {
        if (!req.fromDate.isValid())
            throw ReportInputError(QStringLiteral("Please enter a valid date."), QStringLiteral("MFDATE"));
        if (!req.toDate.isValid())
            throw ReportInputError(QStringLiteral("Please enter a valid date."), QStringLiteral("MTDATE"));
        first = req.fromDate;
        last = req.toDate;
    }
    ReportJob job;
    job.templateName = QStringLiteral("EMP_ATTEND");
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, "
                                 "VEMP.LOCATION_NAME, ATTOT.MONTH AS DAY_DATE, ATTOT.IN_TIME, ATTOT.OUT_TIME, ATTOT.TOT_HOUR, "
                                 "ATTOT.OT_HOUR, ATTOT.LATE_HOUR, ATTOT.APL")
        + QStringLiteral(" FROM EMP EMP INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                         "INNER JOIN LOCATION LOCATION ON EMP.LOCATION = LOCATION.ID") + QStringLiteral(" INNER JOIN ATTOT ATTOT ON EMP.EMP_ID = ATTOT.EMP_ID WHERE ATTOT.MONTH >= ? AND ATTOT.MONTH <= ?");
    job.params << first << last;
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" ORDER BY EMP.EMP_ID, ATTOT.MONTH");
    job.sql = sql;
    const QLocale c = QLocale::c();
    // The heading names the report alone; the month of the period prints beside it.
    setHeader(job, ctx, req, QStringLiteral("Attendance Report"));
    job.formulas.insert(QStringLiteral("MMONTHNAME"), c.toString(last, QStringLiteral("MMMM")));
    return job;
}

ReportJob buildJoiningList(const Ctx& ctx, const Req& req) { return datedList(ctx, req, QStringLiteral("DOJ"), "New Employee List"); }

ReportJob buildLeavingList(const Ctx& ctx, const Req& req) { return datedList(ctx, req, QStringLiteral("DOR"), "Ex Employee List"); }

ReportJob buildLoanRegister(const Ctx& ctx, const Req& req)
{
    ReportJob job;
    job.templateName = QStringLiteral("LOANR");
    // What is still owed of each instalment: everything the loan has been repaid (by salary, by a
    // settlement's closing deduction and outside salary) settles its instalments in month order,
    // so a month repaid early or in a settlement leaves none of the later instalments due. The
    // pending parts of a loan add up to its balance.
    const QString owed = QStringLiteral("(LP.DUE_TO_DATE - LP.LOAN_PAID)");
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, LOAN.ID AS LOAN_ID, "
                                 "LOANMST.LOAN_HEAD, LOAN.LOAN_DATE, LOAN.LOAN_AMT, LOAN.INSTALLMENT, LOAN.INT_PERCENT, "
                                 "LOANDET.MONTH, LOANDET.AMOUNT, LOANDET.INTEREST, LOANDET.PAID_AMT + LOANDET.PAID_AMT_EXTRA AS PAID_AMT, "
                                 "CASE WHEN %1 < 0.005 THEN 0 WHEN %1 > LOANDET.AMOUNT THEN LOANDET.AMOUNT ELSE %1 END AS PEND_AMT")
                      .arg(owed)
        + kEmployees
        + QStringLiteral(" INNER JOIN LOAN LOAN ON LOAN.EMP_ID = EMP.EMP_ID INNER JOIN LOANDET LOANDET ON LOANDET.LOAN_ID = LOAN.ID "
                         "INNER JOIN (SELECT ID, SUM(AMOUNT) OVER (PARTITION BY LOAN_ID ORDER BY MONTH, ID ROWS UNBOUNDED PRECEDING) AS DUE_TO_DATE, "
                         "SUM(PAID_AMT + PAID_AMT_EXTRA) OVER (PARTITION BY LOAN_ID) AS LOAN_PAID FROM LOANDET) LP ON LP.ID = LOANDET.ID "
                         "INNER JOIN LOANMST LOANMST ON LOAN.LOAN_HEAD_ID = LOANMST.ID "
                         "INNER JOIN EDPS EDPS ON LOAN.EDPS_ID = EDPS.ID WHERE EMP.EMP_ID > 0");
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID, LOAN.LOAN_DATE, LOAN.ID, LOANDET.MONTH, LOANDET.ID");
    job.sql = sql;
    setHeader(job, ctx, req, caption(req, "Loan Register"));
    return job;
}

ReportJob buildNoDues(const Ctx& ctx, const Req& req)
{
    ReportJob job;
    job.templateName = QStringLiteral("NO_DUE");
    // The assets issued come from the companion asset program's tables, when it has made them.
    const bool assets = ctx.db.tableExists(QStringLiteral("ASSETDET")) && ctx.db.tableExists(QStringLiteral("ASSET_COL"));
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.DOJ, EMP.DOR, VEMP.DESIG_NAME, "
                                 "VEMP.DEPT_NAME, VEMP.LOCATION_NAME, ")
        + (assets ? QStringLiteral("ALLMST.FIELD_NAME AS ASSET_NAME") : QStringLiteral("'' AS ASSET_NAME")) + kEmployees;
    if (assets)
        sql += QStringLiteral(" LEFT JOIN ASSETDET ASSETDET ON EMP.EMP_ID = ASSETDET.EMP_ID AND ASSETDET.TRANDET_ID > 0 "
                              "LEFT JOIN ASSET_COL ASSET_COL ON ASSETDET.COL_ID = ASSET_COL.COL_ID AND ASSET_COL.IDENTITY_YN > 0 "
                              "LEFT JOIN ALLMST ALLMST ON ASSETDET.ASSET_ID = ALLMST.ID");
    sql += QStringLiteral(" WHERE EMP.DOR IS NOT NULL");
    selection(ctx, req).appendTo(sql, job.params);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    job.sql = sql;
    setHeader(job, ctx, req, QStringLiteral("No Dues Certificate"));
    // The certificate carries its own heading and the company's address.
    job.formulas.insert(QStringLiteral("MTITLE"), QString());
    job.formulas.insert(QStringLiteral("MADDRESS"), req.answers.value(kAnswerCompanyAddress).toString());
    return job;
}

void registerRegisterReports(const std::function<void(const QString& option, ReportBuilder)>& add)
{
    // Each of these reports closes the reports form once it has handed its report over: the next
    // request finds the form as loaded. A report that stops at a refusal or a failure leaves it.
    const auto closing = [&add](const char* option, ReportJob (*build)(const Ctx&, const Req&)) {
        add(QString::fromLatin1(option), [build](const Ctx& ctx, const Req& req) {
            ReportJob job = build(ctx, req);
            job.unloadsCriteria = true;
            return job;
        });
    };
    closing("OSALARY_REGISTER", buildSalaryRegister);
    closing("OCOST", buildCostCentreRegister);
    closing("OSALARY_REGISTER_COLUMN", buildSalaryRegisterColumn);
    closing("OSALARY_REGISTER1", buildAnnualEmployeeWise);
    closing("OANNUAL_SHEET_SUMMARY", buildAnnualSummary);
    closing("OANNUAL_SHEET_SUMMARY_DEPT", buildAnnualSummaryDeptWise);
    closing("OANNUAL_SEET", buildAnnualSheet);
    closing("OREIMBURSMENT_STATEMENT", buildReimbursementStatement);
    closing("OREIMBURSMENT_BALANCE", buildReimbursementBalance);
    closing("OAREAR_SHEET", buildArrearSheet);
    closing("ORECONCILATION", buildReconciliation);
    closing("ONEGATIVE_SALARY", buildNegativeSalary);
    closing("OSALARY_VARIATION", buildSalaryVariation);
    closing("OATTENDANCE", buildAttendance);
    closing("ONEW_EMP_LIST", buildJoiningList);
    closing("OEX_EMP_LIST", buildLeavingList);
    closing("OLOAN_REGISTER", buildLoanRegister);
    closing("ONO_DUE", buildNoDues);
}

} // namespace zorv::reports
