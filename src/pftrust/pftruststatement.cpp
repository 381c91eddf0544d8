#include "pftrust/pftruststatement.h"

#include "pftrust/pftrustledger.h"
#include "reports/criteria.h"
#include "reports/registers/reportcommon.h"
#include "security/userrights.h"

#include <QLocale>

namespace zorv::pftrust {

namespace {

const char* const kMenuStatement = "pftrustStatementofAccountsm";

QString english(const QDate& d, const char* format)
{
    return QLocale(QLocale::English).toString(d, QLatin1String(format));
}

} // namespace

reports::ReportJob PF_SOA(const payroll::PayrollContext& ctx, const reports::ReportRequest& r)
{
    if (!allowed(ctx, kMenuStatement, security::Right::Print))
        throw reports::ReportInputError(security::rightRefusedText());
    const bool summary = r.answers.value(QStringLiteral("format")).toString().trimmed().toUpper() == QLatin1String("S");
    const QString filter = summary ? r.answers.value(QStringLiteral("filter")).toString().trimmed().toUpper() : QString();
    QString where = QStringLiteral(" FROM EMP EMP INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                   "INNER JOIN VPFTRUST VPFTRUST ON EMP.EMP_ID = VPFTRUST.EMP_ID WHERE EMP.EMP_ID > 0 "
                                   "AND VPFTRUST.EMP_PF + VPFTRUST.EMPL_PF + VPFTRUST.INT_AMT + VPFTRUST.LOAN_AMT <> 0");
    QString suffix;
    if (filter == QLatin1String("NS")) {
        where += QStringLiteral(" AND EMP.PF_SET_DATE IS NULL");
        suffix = QStringLiteral("[Accounts Not Settelled]");
    } else if (filter == QLatin1String("OS")) {
        where += QStringLiteral(" AND EMP.PF_SET_DATE IS NOT NULL");
        suffix = QStringLiteral("[Accounts Settelled]");
    } else if (filter == QLatin1String("O")) {
        where += QStringLiteral(" AND VPFTRUST.DOC_TYPE = 'OPEN'");
        suffix = QStringLiteral("[Only Opening]");
    }
    db::Params params;
    r.criteria.appendTo(where, params);
    reports::userLocationFilter(ctx).appendTo(where, params);
    // Each row kind counts its own amounts: an interest document carries running totals of the
    // contributions and withdrawals beside its interest, and only the interest is its own. The
    // balance counts employee + employer EPF + interest - withdrawals; the pension fund's share of
    // a month (half the month's PF total less the EPF credited) is shown apart.
    const QString emp = QStringLiteral("(CASE WHEN VPFTRUST.DOC_TYPE IN ('OPEN', 'TRANSFER', 'PF') THEN VPFTRUST.EMP_PF ELSE 0 END)");
    const QString empl = QStringLiteral("(CASE WHEN VPFTRUST.DOC_TYPE IN ('OPEN', 'TRANSFER', 'PF') THEN VPFTRUST.EMPL_PF ELSE 0 END)");
    const QString interest = QStringLiteral("(CASE WHEN VPFTRUST.DOC_TYPE IN ('OPEN', 'TRANSFER', 'INT') THEN VPFTRUST.INT_AMT ELSE 0 END)");
    const QString loan = QStringLiteral("(CASE WHEN VPFTRUST.DOC_TYPE IN ('OPEN', 'TRANSFER', 'LOAN', 'NRL') THEN VPFTRUST.LOAN_AMT ELSE 0 END)");
    const QString net = QStringLiteral("(%1 + %2 + %3 - %4)").arg(emp, empl, interest, loan);
    const QString pension = QStringLiteral("(CASE WHEN VPFTRUST.DOC_TYPE = 'PF' THEN VPFTRUST.TOT_AMT / 2 - VPFTRUST.EMPL_PF ELSE 0 END)");
    reports::ReportJob job;
    job.params = params;
    if (summary) {
        auto sum = [&](const char* type, const QString& amount, const char* as) {
            return QStringLiteral("SUM(CASE WHEN VPFTRUST.DOC_TYPE IN (%1) THEN %2 ELSE 0 END) AS %3")
                .arg(QLatin1String(type), amount, QLatin1String(as));
        };
        job.templateName = QStringLiteral("PFSOAS");
        job.sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, ")
                  + QStringList{sum("'OPEN'", net, "OPENING"), sum("'TRANSFER'", net, "TRANSFERS"), sum("'PF'", emp, "EMPLOYEE"),
                                sum("'PF'", empl, "EMPLOYER"), sum("'LOAN', 'NRL'", loan, "WITHDRAWALS"), sum("'INT'", interest, "INTEREST"),
                                QStringLiteral("SUM(%1) AS CLOSING").arg(net), QStringLiteral("SUM(%1) AS PENSION").arg(pension)}
                        .join(QStringLiteral(", "))
                  + where + QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME ORDER BY EMP.EMP_NAME, EMP.EMP_ID");
    } else {
        job.templateName = QStringLiteral("PFSOA");
        job.sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VPFTRUST.DOC_DATE, "
                                 "CASE VPFTRUST.DOC_TYPE WHEN 'OPEN' THEN 'Opening Balance' WHEN 'TRANSFER' THEN 'Transfer In' "
                                 "WHEN 'PF' THEN 'Contribution' WHEN 'INT' THEN 'Interest' WHEN 'NRL' THEN 'Non Repayable Loan' "
                                 "ELSE 'Loan' END AS PARTICULARS, ")
                  + QStringList{emp + QStringLiteral(" AS EMP_PF"), empl + QStringLiteral(" AS EMPL_PF"), interest + QStringLiteral(" AS INT_AMT"),
                                loan + QStringLiteral(" AS LOAN_AMT"), net + QStringLiteral(" AS NET_AMT"), pension + QStringLiteral(" AS PENSION")}
                        .join(QStringLiteral(", "))
                  + where
                  + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, VPFTRUST.DOC_DATE, CASE VPFTRUST.DOC_TYPE WHEN 'OPEN' THEN 1 "
                                   "WHEN 'TRANSFER' THEN 2 WHEN 'PF' THEN 3 WHEN 'INT' THEN 4 ELSE 5 END");
    }
    job.title = QStringLiteral("PF Trust Statement of Accounts");
    job.formulas.insert(QStringLiteral("MCOMPANY"), reports::detail::printCompanyName(ctx, r));
    job.formulas.insert(QStringLiteral("MADDRESS"), reports::detail::headerAddress(ctx, r));
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("STAFF PROVIDENT FUND") + suffix);
    job.formulas.insert(QStringLiteral("MYEAR"), QStringLiteral("For The Year Ended ") + english(ctx.fyEnd, "dd MMMM, yyyy"));
    job.formulas.insert(QStringLiteral("OPENING_TITLE"), QStringLiteral("Balance As On ") + english(ctx.fyStart, "dd MMMM yyyy"));
    job.formulas.insert(QStringLiteral("BALANCE_TITLE"), QStringLiteral("Balance As On ") + english(ctx.fyEnd, "dd MMMM, yyyy"));
    job.formulas.insert(QStringLiteral("TDATE"), english(ctx.fyEnd, "dd MMMM, yyyy"));
    job.unloadsCriteria = true;   // the reports form is closed once the statement is shown
    return job;
}

} // namespace zorv::pftrust
