#include "statutory/esi/esiregisters.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/wagesmonth.h"
#include "foundation/money/money.h"
#include "foundation/money/moneytext.h"
#include "payroll/engine/pfesirecord.h"
#include "reports/criteria.h"
#include "reports/registers/reportcommon.h"
#include "statutory/esi/esideposit.h"
#include "statutory/esi/esimembers.h"

#include <QLocale>
#include <tuple>

namespace zorv::statutory::esi {

namespace {

using reports::ReportInputError;
using reports::ReportJob;
using reports::ReportRequest;

// One row per employee-month: inner joins, and the month's incentives that bore ESI (one row
// per employee-month) joined outer.
// An employee-month's month is that of its wages (a row moved into a later month with a settlement
// row keeps the month it came from).
const QString kMonthRows = QStringLiteral(
    " FROM VPF_ESI VPF_ESI INNER JOIN ATT ATT ON ATT.ID = VPF_ESI.ATT_ID"
    " INNER JOIN (SELECT PF_ESI.ATT_ID, SUM(PF_ESI.EESI_AMT) AS EESI_AMT FROM PF_ESI PF_ESI GROUP BY PF_ESI.ATT_ID) PF_ESI"
    " ON PF_ESI.ATT_ID = ATT.ID"
    " INNER JOIN EMP EMP ON EMP.EMP_ID = ATT.EMP_ID"
    " INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID"
    " LEFT JOIN (SELECT COMM.EMP_ID, COMM.MONTH, SUM(COMM.COMMISSION) AS WAGES, SUM(COMM.ESI_AMT) AS ESI_AMT, "
    "SUM(COMM.ESI_AMTR) AS ESI_AMTR FROM COMM COMM WHERE COMM.ESI_AMT > 0 GROUP BY COMM.EMP_ID, COMM.MONTH) INCENTIVE"
    " ON INCENTIVE.EMP_ID = ATT.EMP_ID AND INCENTIVE.MONTH = %1"
    " WHERE VPF_ESI.EMP_ID > 0").arg(payroll::wagesMonthColumn(QStringLiteral("ATT")));

// The ESI wages and contributions of an employee-month: the salary's and those of the month's
// incentives that bore ESI, as the monthly contribution upload counts the wages.
const QString kEsiWages = QStringLiteral("(VPF_ESI.ESI_BASIC + COALESCE(INCENTIVE.WAGES, 0))");
const QString kEsiEmployee = QStringLiteral("(VPF_ESI.ESI + COALESCE(INCENTIVE.ESI_AMT, 0))");
const QString kEsiEmployer = QStringLiteral("(PF_ESI.EESI_AMT + COALESCE(INCENTIVE.ESI_AMTR, 0))");

const QString kRegisterMonth = payroll::wagesMonthColumn(QStringLiteral("ATT"));

const QString kRegisterColumns = QStringLiteral(
    "SELECT VPF_ESI.ATT_ID, %4 AS MONTH, VPF_ESI.EMP_ID, VPF_ESI.LOP, %1 AS ESI_BASIC, VPF_ESI.ESI_BASIC_EMPLR, "
    "%2 AS ESI, %3 AS EESI_AMT, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, EMP.ESI_NO, EMP.DOJ, EMP.DOR, "
    "ATT.PRINT_DAYS, VEMP.LOCATION_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME").arg(kEsiWages, kEsiEmployee, kEsiEmployer, kRegisterMonth);

QDate firstOf(const QDate& d) { return QDate(d.year(), d.month(), 1); }

QDate reportMonth(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    return firstOf(r.month.isValid() ? r.month : ctx.monthStart);
}

void requirePeriod(const ReportRequest& r)
{
    if (!r.fromDate.isValid())
        throw ReportInputError(QStringLiteral("From Date Can't Be Blank..."), QStringLiteral("MFDATE"));
    if (!r.toDate.isValid())
        throw ReportInputError(QStringLiteral("To Date Can't Be Blank..."), QStringLiteral("MTDATE"));
}

// The WHERE of the employee-months whose wages are for the months from `first` to `last` (those
// that start on or after `first`; a row moved into a later month with a settlement row is of the
// month it came from), within the criteria, the user's locations and the ESI members of the output.
SqlFragment monthRows(const payroll::PayrollContext& ctx, const ReportRequest& r, const QDate& first, const QDate& last,
                      EsiOutput output)
{
    SqlFragment f{kMonthRows, {}};
    f.sql += payroll::wagesMonthRows(ctx.db, QStringLiteral("VPF_ESI"), QStringLiteral("ATT"), firstMonthFrom(first), last, f.params);
    r.criteria.appendTo(f.sql, f.params);
    reports::userLocationFilter(ctx).appendTo(f.sql, f.params);
    ReturnESIApplicableQuery(ctx, {output, first, r.fromDate, r.toDate}).appendTo(f.sql, f.params);
    return f;
}

QString esiCode(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    return reports::ReturnEsicNo(ctx.db, r.locationIds, ctx.settings.text(Setting::ESICode));
}

QString dmy(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The outputs print no figure older than the salary lines: each month from `first` to `last` whose
// PF and ESI record differs from what its lines give is rebuilt first, under its month lock; a month
// that cannot be rebuilt now (a run holds it, or it is locked) is refused, naming it.
void currentFigures(const payroll::PayrollContext& ctx, const QDate& first, const QDate& last)
{
    const payroll::engine::PfEsiCurrent current = payroll::engine::makePfEsiCurrent(ctx, first, last, true);
    if (!current.ok())
        throw ReportInputError(current.refusal);
}

ReportJob periodJob(const payroll::PayrollContext& ctx, const ReportRequest& r, EsiOutput output, const char* templateName,
                    const QString& order)
{
    requirePeriod(r);
    currentFigures(ctx, r.fromDate, r.toDate);
    const SqlFragment rows = monthRows(ctx, r, r.fromDate, r.toDate, output);
    ReportJob job;
    job.templateName = QLatin1String(templateName);
    job.sql = kRegisterColumns + rows.sql + order;
    job.params = rows.params;
    job.formulas.insert(QStringLiteral("MCOMPANY"), reports::detail::printCompanyName(ctx, r));
    job.formulas.insert(QStringLiteral("MADDRESS"), reports::detail::headerAddress(ctx, r));
    job.unloadsCriteria = true;   // the reports form is closed once the report is shown
    return job;
}

} // namespace

double esiChallanTotal(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    const QDate m = reportMonth(ctx, r);
    const SqlFragment rows = monthRows(ctx, r, m, m.addMonths(1).addDays(-1), EsiOutput::Challan);
    const auto total = ctx.db.row(QStringLiteral("SELECT SUM(CASE WHEN %1 > 0 THEN %1 ELSE 0 END), SUM(%2)").arg(kEsiEmployee, kEsiEmployer)
                                      + rows.sql,
                                  rows.params);
    if (!total)
        return 0;
    return money::twoDecimals(total->value(0).toDouble() + total->value(1).toDouble());
}

ReportJob ESI_Challan(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    const QDate m = reportMonth(ctx, r);
    currentFigures(ctx, m, m);
    const SqlFragment rows = monthRows(ctx, r, m, m.addMonths(1).addDays(-1), EsiOutput::Challan);
    ReportJob job;
    job.templateName = QStringLiteral("ESIC");
    job.sql = kRegisterColumns + rows.sql + QStringLiteral(" ORDER BY EMP.EMP_CODE");
    job.params = rows.params;
    job.title = QStringLiteral("ESI Challan");
    job.unloadsCriteria = true;   // the reports form is closed once the challan is shown
    const double total = esiChallanTotal(ctx, r);
    job.formulas.insert(QStringLiteral("MCOMPANY"), reports::detail::printCompanyName(ctx, r));
    job.formulas.insert(QStringLiteral("MADDRESS"), reports::detail::headerAddress(ctx, r));
    job.formulas.insert(QStringLiteral("MRS_WORD"), money::inWords(total));
    job.formulas.insert(QStringLiteral("MTOTAL"), total);
    // The code of the location the challan is for: its own when one location is picked.
    job.formulas.insert(QStringLiteral("ESI_CODE"), esiCode(ctx, r));
    job.formulas.insert(QStringLiteral("MMONTH"), QLocale::c().toString(m, QStringLiteral("MMMM-yyyy")));
    const QString copy = r.answers.value(reports::kAnswerCopy).toString();
    job.formulas.insert(QStringLiteral("CC"), copy.isEmpty() ? QStringLiteral("Original") : copy);
    job.formulas.insert(QStringLiteral("BANK_NAME"), r.answers.value(reports::kAnswerChequeBank).toString());
    job.formulas.insert(QStringLiteral("CHEQUE_NO"), r.answers.value(reports::kAnswerChequeNo).toString());
    const QDate cheque = r.answers.value(reports::kAnswerChequeDate).toDate();
    job.formulas.insert(QStringLiteral("CHEQUE_DATE"), cheque.isValid() ? dmy(cheque) : QString());
    return job;
}

ReportJob ESI_Statement(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    ReportJob job = periodJob(ctx, r, EsiOutput::Statement, "ESICSTMT", QStringLiteral(" ORDER BY EMP.EMP_CODE, ") + kRegisterMonth);
    job.title = QStringLiteral("ESIC Statement");
    job.formulas.insert(QStringLiteral("ESI_CODE"), esiCode(ctx, r));
    job.formulas.insert(QStringLiteral("MPERIOD"),
                        QStringLiteral("From ") + dmy(r.fromDate) + QStringLiteral(" To ") + dmy(r.toDate));
    job.formulas.insert(QStringLiteral("D1"), r.fromDate.day());
    job.formulas.insert(QStringLiteral("M1"), r.fromDate.month());
    job.formulas.insert(QStringLiteral("Y1"), r.fromDate.year());
    job.formulas.insert(QStringLiteral("D2"), r.toDate.day());
    job.formulas.insert(QStringLiteral("M2"), r.toDate.month());
    job.formulas.insert(QStringLiteral("Y2"), r.toDate.year());
    return job;
}

ReportJob ESI_FORM7(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    ReportJob job = periodJob(ctx, r, EsiOutput::Form7, "FORM7", QStringLiteral(" ORDER BY EMP.EMP_NAME, ") + kRegisterMonth);
    job.title = QStringLiteral("Form-7");
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("Form-7"));
    job.formulas.insert(QStringLiteral("ESI_CODE"), esiCode(ctx, r));
    job.formulas.insert(QStringLiteral("MPERIOD"),
                        QStringLiteral("From ") + dmy(r.fromDate) + QStringLiteral(" To ") + dmy(r.toDate));
    return job;
}

ReportJob ESIC_DEPOSIT(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requirePeriod(r);
    ReportJob job;
    job.templateName = QStringLiteral("ESICM");
    job.title = QStringLiteral("ESIC Deposit");
    job.unloadsCriteria = true;   // the reports form is closed once the list is shown
    // Every deposit of the register, whatever its document type: the period boxes are checked,
    // not applied.
    job.sql = QStringLiteral("SELECT ID, DOC_ID, DOC_NO, DOC_DATE, CHALLAN_NO, NET_AMT, REMARK FROM ESIDEP "
                             "ORDER BY DOC_DATE, DOC_NO");
    job.formulas.insert(QStringLiteral("MCOMPANY"), reports::detail::printCompanyName(ctx, r));
    job.formulas.insert(QStringLiteral("MADDRESS"), reports::detail::headerAddress(ctx, r));
    job.formulas.insert(QStringLiteral("MADDRESS1"), r.answers.value(reports::kAnswerResponsibleAddress).toString());
    job.formulas.insert(QStringLiteral("MPERSON_NAME"), r.answers.value(reports::kAnswerResponsiblePerson).toString());
    job.formulas.insert(QStringLiteral("MDIG"), r.answers.value(reports::kAnswerResponsibleDesignation).toString());
    return job;
}

void registerEsiReports(const std::function<void(const QString& option, reports::ReportBuilder)>& add)
{
    add(QStringLiteral("OESI_CHALLAN"), ESI_Challan);
    add(QStringLiteral("OESI_STATEMENT"), ESI_Statement);
    add(QStringLiteral("OESI_FORM7"), ESI_FORM7);
    add(QStringLiteral("OESIC_DEPOSIT"), ESIC_DEPOSIT);
}

} // namespace zorv::statutory::esi
