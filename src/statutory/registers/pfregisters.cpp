/*
 * Builds the print jobs of the provident fund's statements, registers and returns as SQL text,
 * bound values and header formulas. A builder usually checks the print right, settles the report
 * month and a context moved to it, brings the PF figures up to date, selects employee-months
 * through monthRows, adds a membership filter and wraps the result in a job. Figures must be
 * current before amounts are read, and filters must be added before the selection is copied into
 * the job. Refusals leave as ReportInputError. Registration ties option names to builders and
 * hands three of them a source for the previous company-year.
 */
#include "statutory/registers/pfregisters.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/wagesmonth.h"
#include "foundation/money/moneytext.h"
#include "payroll/engine/pfesirecord.h"
#include "reports/criteria.h"
#include "reports/registers/reportcommon.h"
#include "security/backup.h"
#include "security/userrights.h"
#include "statutory/form12a.h"
#include "statutory/pfmembers.h"

#include <QLocale>

namespace zorv::statutory::pf {

namespace {

using reports::ReportInputError;
using reports::ReportJob;
using reports::ReportRequest;
using returns::monthFirst;
using returns::monthLast;

// The month of an employee-month is that of its wages: a row moved into a later month with a
// settlement row keeps the month it came from.
const QString kPfRowMonth = payroll::wagesMonthColumn(QStringLiteral("ATT"));

// One row per employee-month: inner joins only, the month's PF_ESI rows summed.
const QString kMonthRows = QStringLiteral(
    " FROM VPF_ESI VPF_ESI INNER JOIN ATT ATT ON ATT.ID = VPF_ESI.ATT_ID"
    " INNER JOIN (SELECT PF_ESI.ATT_ID, SUM(PF_ESI.PENSION_BASIC_EMPLOYER) AS PENSION_WAGES, SUM(PF_ESI.EPF_AMT) AS EPF_AMT,"
    " SUM(PF_ESI.FPF_AMT) AS FPF_AMT, MAX(PF_ESI.PENSION_BASIC_EMPLOYER_LEFT) AS PENSION_LEFT FROM PF_ESI PF_ESI"
    " GROUP BY PF_ESI.ATT_ID) PF_ESI ON PF_ESI.ATT_ID = ATT.ID"
    " INNER JOIN EMP EMP ON EMP.EMP_ID = ATT.EMP_ID"
    " INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID"
    " WHERE VPF_ESI.EMP_ID > 0");

// Relies on kPfRowMonth being defined above, as constants of one file are initialised in order of
// definition. The aliases are those of kMonthRows, so the list works only in front of that
// selection; further columns are added with a leading comma.
const QString kMemberColumns = QStringLiteral(
    "SELECT VPF_ESI.ATT_ID, %1 AS MONTH, VPF_ESI.EMP_ID, VPF_ESI.LOP, VPF_ESI.PF_BASIC, VPF_ESI.PF, VPF_ESI.VPF, "
    "PF_ESI.PENSION_WAGES, PF_ESI.EPF_AMT, PF_ESI.FPF_AMT, PF_ESI.PENSION_LEFT, EMP.EMP_CODE, EMP.EMP_NAME, EMP.UAN_NO, "
    "EMP.PF_NO, EMP.DOB, EMP.DOJ, EMP.DOR, EMP.PF_START_DATE, EMP.FATHER, EMP.GENDER, EMP.REASON_FOR_LEAVING, "
    "VEMP.DESIG_NAME, VEMP.LOCATION_NAME").arg(kPfRowMonth);

// The menu item cannot be worked out from the option name, so a new register that checks its right
// needs a row here. Without one, pfRegisterMenuItem returns an empty name and the right is asked
// for that.
const struct {
    const char* option;
    const char* menuItem;
} kMenuItems[] = {
    {"OPF_STATEMENT", "PFStatementm"}, {"OPF_STATEMENT_TRUST", "PFStatementtrust"}, {"OPF_CHALLAN", "PFChallanm"},  {"OELIGIBILITY_REGISTER", "EligibilityRegisterm"}, {"OFORM5_REGISTER", "Form5m"},
    {"OFORM10_REGISTER", "Form10m"}, {"OFORM_3A", "Form3Am"}, {"OFORM_3A_REVISED", "FORM3AREVISEDM"},
    {"OFORM_6A", "Form6Am"},        {"OFORM_12A", "Form12Am"},
    // The PF trust's registers.
    {"OFRM2IF", "FORM3IF"},          {"OFRM3IF", "MNUFORM3IF"}, {"OFRM4IF", "MNUFORM4IF"},  {"OFRM4FPF", "FORM4FPF"},
    {"OFRM5FPF", "FORM5FPF"},        {"OFRM6FPF", "FORM6FPF"},  {"OFRM8FPF", "FORM8FPF"},   {"OFRM7", "FORM7"},
    {"OPFDLI", "MnuDepositLinkedInsurance"},
};

void requireRight(const payroll::PayrollContext& ctx, const char* option)
{
    // Builders call this before they touch any figures, so a user without the print right does not
    // set off a rebuild of the month.
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, pfRegisterMenuItem(QLatin1String(option)), security::Right::Print))
        throw ReportInputError(security::rightRefusedText());
}

// The register prints no figure older than the salary lines: the months from `first` to `last`
// are rebuilt first where the register recomputes them (each under its month lock), else a month
// whose figures are older is refused, naming it and what to run.
void currentFigures(const payroll::PayrollContext& ctx, const QDate& first, const QDate& last, bool rebuild)
{
    const payroll::engine::PfEsiCurrent current = payroll::engine::makePfEsiCurrent(ctx, first, last, rebuild);
    if (!current.ok())
        throw ReportInputError(current.refusal);
}

QDate reportMonth(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The request's month wins over the context's, and the result is the first of the month: 15
    // June 2024 becomes 1 June 2024. Comparisons such as the one in Form5FPF_Register depend on
    // that.
    return monthFirst(r.month.isValid() ? r.month : ctx.monthStart);
}

// The context of the report month: the member filters follow it.
payroll::PayrollContext atMonth(const payroll::PayrollContext& ctx, const QDate& month)
{
    // Works on a copy, so the caller's context keeps its month. The financial year's dates are not
    // moved; builders can read fyStart and fyEnd from either context.
    payroll::PayrollContext c = ctx;
    c.monthStart = month;
    c.monthEnd = monthLast(month);
    return c;
}

// The WHERE of the employee-months whose wages are for the months from `first` to `last` (both
// included), within the criteria and the user's locations.
SqlFragment monthRows(const payroll::PayrollContext& ctx, const SqlFragment& criteria, const QDate& first, const QDate& last)
{
    // kMonthRows already holds a WHERE, so whatever follows must begin with AND. Text and values
    // are added in step: month, criteria, user's locations. Adding one without the other, or in a
    // different order, would bind values to the wrong question marks.
    SqlFragment f{kMonthRows, {}};
    f.sql += payroll::wagesMonthRows(ctx.db, QStringLiteral("VPF_ESI"), QStringLiteral("ATT"), first, last, f.params);
    criteria.appendTo(f.sql, f.params);
    reports::userLocationFilter(ctx).appendTo(f.sql, f.params);
    return f;
}

SqlFragment monthRows(const payroll::PayrollContext& ctx, const ReportRequest& r, const QDate& first, const QDate& last)
{
    // Takes the criteria picked in the request. A register that must ignore them calls the other
    // overload with an empty fragment, as form6FPFRegister does.
    return monthRows(ctx, r.criteria, first, last);
}

// A register without rows prints without detail lines.
ReportJob memberJob(const payroll::PayrollContext& ctx, const ReportRequest& r, const char* templateName, const SqlFragment& rows,
                    const QString& order)
{
    ReportJob job;
    job.templateName = QLatin1String(templateName);
    // The columns and the order hold no question marks, so the values of `rows` can be used
    // unchanged. The selection is copied here: a filter added to `rows` after this call would not
    // reach the job.
    job.sql = kMemberColumns + rows.sql + order;
    job.params = rows.params;
    job.formulas.insert(QStringLiteral("MCOMPANY"), reports::detail::printCompanyName(ctx, r));
    job.formulas.insert(QStringLiteral("MADDRESS"), reports::detail::headerAddress(ctx, r));
    job.formulas.insert(QStringLiteral("MPF_NO"), reports::ReturnPFNo(ctx.db, r.locationIds, ctx.settings.text(Setting::PFCode)));
    job.unloadsCriteria = true;   // the reports form is closed once the register is shown
    return job;
}

QString english(const QDate& d, const char* format)
{
    // The C locale keeps month names in English whatever language the machine is set to.
    return QLocale::c().toString(d, QLatin1String(format));
}

// The PF wage months of the open year: March to February.
struct YearPeriod {
    QDate first, last;
};
// Wages of a month count towards the year by the month after it, hence the shift of one month at
// both ends.
YearPeriod yearPeriod(const payroll::PayrollContext& ctx)
{
    // The year registers have no period to select without an open year, so they are refused before
    // any figures are read.
    if (!ctx.fyStart.isValid() || !ctx.fyEnd.isValid())
        throw ReportInputError(QStringLiteral("No financial year is open."));
    // For a year from 1 April 2024 to 31 March 2025 this gives 1 March 2024 and 1 February 2025.
    // Going back a month from 31 March lands on 28 February, and monthFirst then brings it to the
    // first.
    return {monthFirst(ctx.fyStart.addMonths(-1)), monthFirst(ctx.fyEnd.addMonths(-1))};
}

QString yearText(const payroll::PayrollContext& ctx)
{
    // Names the financial year's own months, not the shifted wage months: rows of March 2024 to
    // February 2025 are headed Apr-24 To Mar-25.
    return QStringLiteral("For The Period From ") + english(ctx.fyStart, "MMM-yy") + QStringLiteral(" To ")
           + english(ctx.fyEnd, "MMM-yy");
}

returns::Form12AAmounts monthAmounts(const payroll::PayrollContext& ctx, const ReportRequest& r, const QDate& month)
{
    returns::Form12ARequest a;
    a.reportMonth = month;
    // The picked locations go into the request but r.criteria does not, so a criterion on
    // something else narrows the member lines and leaves these amounts as they are.
    a.locations = r.locationIds;
    // No refresh is asked for here, so callers must run currentFigures for the month first;
    // otherwise the amounts could come from figures older than the salary lines.
    a.refreshPfEsi = false;
    try {
        return returns::form12AAmounts(ctx, a);
    } catch (const returns::ReturnsError& e) {
        // A month without the rates it needs: told, not a failure.
        throw ReportInputError(e.text());
    }
}

void setAccounts(ReportJob& job, const returns::Form12AAmounts& a)
{
    // The names are those the templates look up, shared by the challan, Form 12A, the insurance
    // statement and the trust's monthly forms; renaming one here affects them together.
    const auto set = [&](const char* name, double v) { job.formulas.insert(QLatin1String(name), v); };
    set("AC1_EE", a.employee);
    set("AC1_ER", a.employer);
    set("AC1", a.employee + a.employer);
    set("AC2", a.admin);
    set("AC10", a.pension);
    set("AC21", a.edli);
    set("AC22", a.edliAdmin);
    set("MTOTAL", a.total());
    set("PF_WAGES", a.pfWages);
    set("EPS_WAGES", a.pensionWages);
    set("EDLI_WAGES", a.edliWages);
    job.formulas.insert(QStringLiteral("MEMBERS"), a.members);
    // Words and figure both come from a.total(), so the amount in words cannot differ from MTOTAL.
    job.formulas.insert(QStringLiteral("MRS_WORD"), money::inWords(a.total()));
}

// A counter's refusal (a month in a company-year that is not open) told to the operator.
template <typename F>
int counted(F&& count)
{
    // Only ReturnsError is translated. Any other exception, such as one from the database, passes
    // through and is not shown as a mistake in the input.
    try {
        return count();
    } catch (const returns::ReturnsError& e) {
        throw ReportInputError(e.text());
    }
}

ReportJob form3A(const payroll::PayrollContext& ctx, const ReportRequest& r, const char* option, const char* templateName, bool local)
{
    // `local` separates the two variants: it picks the caption, adds the location to the title and
    // supplies MFYEAR, which the revised form does not get.
    requireRight(ctx, option);
    const YearPeriod y = yearPeriod(ctx);
    currentFigures(ctx, ctx.fyStart, ctx.fyEnd, true);
    SqlFragment rows = monthRows(ctx, r, y.first, y.last);
    // The membership test here is the year's, not a single month's, because the rows span twelve
    // wage months.
    returns::ReturnPFApplicableQueryYear(ctx, QStringLiteral("VPF_ESI")).appendTo(rows.sql, rows.params);
    // Sorting by name, then id, then month keeps a member's months together, even when two members
    // share a name.
    ReportJob job = memberJob(ctx, r, templateName, rows, QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, ") + kPfRowMonth);
    const QString title = reports::detail::caption(r, local ? "Form-3A" : "Form-3A(Revised)") + QLatin1Char(' ') + yearText(ctx);
    job.title = QLatin1String(local ? "Form-3A" : "Form-3A(Revised)");
    job.formulas.insert(QStringLiteral("MTITLE"), local ? title + reports::detail::locationSuffix(ctx, r) : title);
    if (local)
        job.formulas.insert(QStringLiteral("MFYEAR"), ctx.fyStart.year());
    return job;
}

// The month's PF statement: by employee code, grouped by department ("D"), or, where
// `locationSummary` allows it, one line a location ("L").
ReportJob pfStatement(const payroll::PayrollContext& ctx, const ReportRequest& r, const char* option, const char* caption,
                      bool locationSummary)
{
    requireRight(ctx, option);
    const QDate m = reportMonth(ctx, r);
    // The month filters and the header take `at`, so that a report for another month than the open
    // one does not use the open month's dates.
    const payroll::PayrollContext at = atMonth(ctx, m);
    currentFigures(at, m, m, true);
    SqlFragment rows = monthRows(at, r, m, m);
    returns::ReturnPFApplicableQuery(at, QStringLiteral("VPF_ESI")).appendTo(rows.sql, rows.params);
    // The answer is upper-cased as typed: " d" is no department order.
    const QString sorting = r.answers.value(QStringLiteral("sorting")).toString().toUpper();
    // Any answer other than "D" orders by employee code, except "L" where the location summary is
    // allowed.
    const bool byDepartment = sorting == QLatin1String("D");
    ReportJob job;
    // The PF trust's contribution statement has a layout of its own.
    job.templateName = locationSummary ? QStringLiteral("PFSTMT_T") : QStringLiteral("PFSTMT");
    job.title = QLatin1String(caption);
    // The answer "l" on the trust statement gives PFSTMT_L with one line a location. The same
    // answer on the plain statement is not recognised: it prints PFSTMT in code order, with "L"
    // passed on in MWISE.
    if (locationSummary && sorting == QLatin1String("L")) {
        job.templateName = QStringLiteral("PFSTMT_L");
        // COUNT(*) counts employee-month rows, which equals the members as long as an employee has
        // one row for the month.
        job.sql = QStringLiteral("SELECT VEMP.LOCATION_NAME, COUNT(*) AS MEMBERS, SUM(VPF_ESI.PF_BASIC) AS PF_BASIC, "
                                 "SUM(PF_ESI.PENSION_WAGES) AS PENSION_WAGES, SUM(VPF_ESI.PF) AS PF, SUM(VPF_ESI.VPF) AS VPF, "
                                 "SUM(PF_ESI.EPF_AMT) AS EPF_AMT, SUM(PF_ESI.FPF_AMT) AS FPF_AMT")
                  + rows.sql + QStringLiteral(" GROUP BY VEMP.LOCATION_NAME ORDER BY VEMP.LOCATION_NAME");
    } else {
        // The department heads a group only when the statement is sorted on it.
        job.sql = kMemberColumns + QStringLiteral(", ATT.PRINT_DAYS, VEMP.DEPT_NAME, ")
                  + (byDepartment ? QStringLiteral("VEMP.DEPT_NAME") : QStringLiteral("''")) + QStringLiteral(" AS GROUP_NAME")
                  + rows.sql
                  + (byDepartment ? QStringLiteral(" ORDER BY VEMP.DEPT_NAME, EMP.EMP_CODE") : QStringLiteral(" ORDER BY EMP.EMP_CODE"));
    }
    // Both branches use the same selection and add no question marks of their own, so the values
    // are set once for either.
    job.params = rows.params;
    job.formulas.insert(QStringLiteral("MCOMPANY"), reports::detail::printCompanyName(at, r));
    job.formulas.insert(QStringLiteral("MADDRESS"), reports::detail::headerAddress(at, r));
    job.formulas.insert(QStringLiteral("MPF_NO"), reports::ReturnPFNo(at.db, r.locationIds, at.settings.text(Setting::PFCode)));
    job.formulas.insert(QStringLiteral("MTITLE"), reports::detail::caption(r, caption) + QStringLiteral(" For The Month of ")
                                                    + english(m, "MMMM-yy"));
    // The location summary has no order to announce, so MWISE is set for the member layouts only.
    if (job.templateName != QLatin1String("PFSTMT_L"))
        job.formulas.insert(QStringLiteral("MWISE"), sorting);
    job.unloadsCriteria = true;   // the reports form is closed once the statement is shown
    return job;
}

// The title lines of the statutory forms of the PF scheme.
void schemeTitles(ReportJob& job, const char* paragraph)
{
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("The Employees Provident Fund Scheme, 1952"));
    job.formulas.insert(QStringLiteral("MTITLE1"), QLatin1String(paragraph));
}

// A month register of members: the month's employee-months within the criteria and the user's
// locations, PF members of the month, with the extra conditions `narrow` adds.
template <typename Narrow>
ReportJob monthRegister(const payroll::PayrollContext& ctx, const ReportRequest& r, const char* option, const char* templateName,
                        bool rebuild, const QString& order, Narrow&& narrow)
{
    // Common to the trust's registers that list joiners or leavers. The caller's `narrow` decides
    // who is listed; the right, the month and the membership filter are handled here.
    requireRight(ctx, option);
    const QDate m = reportMonth(ctx, r);
    const payroll::PayrollContext at = atMonth(ctx, m);
    // A register of figures rebuilds the month first; a list of members reads the month as it stands.
    if (rebuild)
        currentFigures(at, m, m, true);
    // `narrow` runs between the month's selection and the membership filter, and must add its text
    // and its values together, in the same order. It is given the moved context and the month so
    // that its dates agree with the selection.
    SqlFragment rows = monthRows(at, r, m, m);
    narrow(at, m, rows);
    returns::ReturnPFApplicableQuery(at, QStringLiteral("EMP")).appendTo(rows.sql, rows.params);
    return memberJob(at, r, templateName, rows, order);
}

// One line a member over the PF year's months, the months kept by `narrow`; `rowsOut` receives
// the rows' selection.
template <typename Narrow>
ReportJob yearSummary(const payroll::PayrollContext& ctx, const ReportRequest& r, const char* templateName, const QString& title,
                      Narrow&& narrow, SqlFragment* rowsOut = nullptr)
{
    // No print right is checked in this function; a caller must do so first, as Form 6A and Form 8
    // do.
    const QString pfCode = reports::ReturnPFNo(ctx.db, r.locationIds, ctx.settings.text(Setting::PFCode));
    const YearPeriod y = yearPeriod(ctx);
    // Passes no rebuild, so a month with outdated figures stops the register with a refusal and is
    // not recalculated.
    currentFigures(ctx, y.first, y.last, false);
    SqlFragment rows = monthRows(ctx, r, y.first, y.last);
    narrow(rows);
    // Copied after `narrow`, so a second page built on it covers the same employee-months as the
    // first.
    if (rowsOut)
        *rowsOut = rows;
    ReportJob job;
    job.templateName = QLatin1String(templateName);
    job.title = title;
    // The grouping is by employee, with the printed columns repeated in GROUP BY because they are
    // not summed. MONTHS is the number of rows left after `narrow`: a member with nine months kept
    // shows 9. Members without a PF number sort as if it were blank, so they come first.
    job.sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.UAN_NO, EMP.PF_NO, EMP.DOB, EMP.DOR, "
                             "SUM(VPF_ESI.PF_BASIC) AS PF_BASIC, SUM(VPF_ESI.PF) AS PF, SUM(VPF_ESI.VPF) AS VPF, "
                             "SUM(PF_ESI.PENSION_WAGES) AS PENSION_WAGES, SUM(PF_ESI.EPF_AMT) AS EPF_AMT, "
                             "SUM(PF_ESI.FPF_AMT) AS FPF_AMT, COUNT(*) AS MONTHS")
              + rows.sql
              + QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.UAN_NO, EMP.PF_NO, EMP.DOB, EMP.DOR"
                               " ORDER BY COALESCE(EMP.PF_NO, ''), EMP.EMP_NAME, EMP.EMP_ID");
    // The selection's values are the job's only ones; the SELECT list and the grouping bind
    // nothing.
    job.params = rows.params;
    job.formulas.insert(QStringLiteral("MCOMPANY"), reports::detail::printCompanyName(ctx, r));
    job.formulas.insert(QStringLiteral("MADDRESS"), reports::detail::headerAddress(ctx, r));
    job.formulas.insert(QStringLiteral("MPF_NO"), pfCode);
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("From ") + english(ctx.fyStart, "MMM-yy") + QStringLiteral(" To ")
                                                    + english(ctx.fyEnd, "MMM-yy") + reports::detail::locationSuffix(ctx, r));
    job.unloadsCriteria = true;   // the reports form is closed once the register is shown
    return job;
}

// The month of a monthly return, its previous month and, when that month lies before the open
// year, the previous company-year it is read from.
struct MonthReturn {
    // Holds the moved context by value, so the references that the builders take into a
    // MonthReturn stay good for as long as they keep the struct itself.
    QDate month, previousMonth;
    payroll::PayrollContext at;
    returns::PreviousYear previous;
};
MonthReturn monthReturn(const payroll::PayrollContext& ctx, const ReportRequest& r, const PreviousYearSource& previousYear)
{
    MonthReturn mr;
    mr.month = reportMonth(ctx, r);
    // The counters compare against the calendar month before the report month, even when it falls
    // in the year before: April 2024 gives March 2024.
    mr.previousMonth = mr.month.addMonths(-1);
    mr.at = atMonth(ctx, mr.month);
    // With a year starting on 1 April 2024, a report for April looks back to March, which lies
    // before the start, so the source is called. A report for May looks back to April and leaves
    // `previous` empty. It also stays empty when no source was given.
    if (previousYear && ctx.fyStart.isValid() && mr.previousMonth < ctx.fyStart)
        mr.previous = previousYear(ctx);
    return mr;
}

} // namespace

QString pfRegisterMenuItem(const QString& option)
{
    // Upper and lower case are treated alike, so the option may arrive in either. An unknown
    // option gives an empty name.
    for (const auto& m : kMenuItems)
        if (option.compare(QLatin1String(m.option), Qt::CaseInsensitive) == 0)
            return QLatin1String(m.menuItem);
    return {};
}

ReportJob PF_Statement(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The last argument leaves the location summary out of this statement.
    return pfStatement(ctx, r, "OPF_STATEMENT", "PF Statement", false);
}

ReportJob PF_Statement_Trust(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // Differs from the plain statement in its right, its caption, its layout and the location
    // summary it offers.
    return pfStatement(ctx, r, "OPF_STATEMENT_TRUST", "PF Contribution Statement", true);
}

ReportJob PF_Challan(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requireRight(ctx, "OPF_CHALLAN");
    const QDate m = reportMonth(ctx, r);
    const payroll::PayrollContext at = atMonth(ctx, m);
    // Must come before both the selection and the accounts below, since neither refreshes the
    // month by itself.
    currentFigures(at, m, m, true);
    SqlFragment rows = monthRows(at, r, m, m);
    returns::ReturnPFApplicableQuery(at, QStringLiteral("VPF_ESI")).appendTo(rows.sql, rows.params);
    ReportJob job = memberJob(at, r, "PF", rows, QStringLiteral(" ORDER BY EMP.EMP_CODE"));
    job.title = QStringLiteral("PF Challan");
    // The accounts are worked out apart from the member lines, through the month's return, and
    // added to the job as formulas.
    setAccounts(job, monthAmounts(at, r, m));
    job.formulas.insert(QStringLiteral("MMONTH"), english(m, "MMMM-yyyy"));
    const QString copy = r.answers.value(reports::kAnswerCopy).toString();
    // A request without an answer for the copy prints "Original".
    job.formulas.insert(QStringLiteral("CC"), copy.isEmpty() ? QStringLiteral("Original") : copy);
    job.formulas.insert(QStringLiteral("BANK_NAME"), r.answers.value(reports::kAnswerChequeBank).toString());
    job.formulas.insert(QStringLiteral("CHEQUE_NO"), r.answers.value(reports::kAnswerChequeNo).toString());
    const QDate cheque = r.answers.value(reports::kAnswerChequeDate).toDate();
    // A missing or unreadable cheque date becomes an empty text, so the template still finds the
    // formula.
    job.formulas.insert(QStringLiteral("CHEQUE_DATE"), cheque.isValid() ? cheque.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    return job;
}

ReportJob Eligibility_Register(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requireRight(ctx, "OELIGIBILITY_REGISTER");
    const QDate m = reportMonth(ctx, r);
    const payroll::PayrollContext at = atMonth(ctx, m);
    // There is no call to currentFigures here: the register lists members and takes the month's
    // rows as they stand.
    SqlFragment rows = monthRows(at, r, m, m);
    returns::ReturnPFApplicableQuery(at, QStringLiteral("EMP")).appendTo(rows.sql, rows.params);
    ReportJob job = memberJob(at, r, "ER", rows, QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID"));
    job.title = QStringLiteral("Eligibility Register");
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("ELIGIBILITY REGISTER"));
    // The period starts with the financial year and ends with the report month: for June 2024 in a
    // year from 1 April 2024 it reads From 01/04/2024 To 30/06/2024.
    job.formulas.insert(QStringLiteral("MTITLE1"), QStringLiteral("From ") + ctx.fyStart.toString(QStringLiteral("dd/MM/yyyy"))
                                                     + QStringLiteral(" To ") + monthLast(m).toString(QStringLiteral("dd/MM/yyyy")));
    return job;
}

ReportJob Form5_Register(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requireRight(ctx, "OFORM5_REGISTER");
    const QDate m = reportMonth(ctx, r);
    const payroll::PayrollContext at = atMonth(ctx, m);
    SqlFragment rows = monthRows(at, r, m, m);
    // ReturnDojQuery gets no month of its own, so it must be given `at`; with `ctx` it would
    // follow the open month and not the one reported.
    returns::ReturnDojQuery(at).appendTo(rows.sql, rows.params);
    returns::ReturnPFApplicableQuery(at, QStringLiteral("EMP")).appendTo(rows.sql, rows.params);
    ReportJob job = memberJob(at, r, "FORM5PF", rows, QStringLiteral(" ORDER BY EMP.DOJ, EMP.EMP_NAME, EMP.EMP_ID"));
    job.title = QStringLiteral("Form-5");
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("The Employees Provident Fund Scheme, 1952"));
    job.formulas.insert(QStringLiteral("MTITLE1"), QStringLiteral("[Paragraph 36(2)(a)]"));
    // The header formulas from memberJob stay in place; these lines add the form's own titles and
    // period to them.
    job.formulas.insert(QStringLiteral("MRETURN_PERIOD"), QStringLiteral("For the Month of ") + english(m, "MMMM,yyyy"));
    return job;
}

ReportJob Form10_Register(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requireRight(ctx, "OFORM10_REGISTER");
    const QDate m = reportMonth(ctx, r);
    const payroll::PayrollContext at = atMonth(ctx, m);
    SqlFragment rows = monthRows(at, r, m, m);
    // Both ends count: for June 2024 a leaving date of 1 June or 30 June is listed. Employees
    // without a leaving date drop out, as a comparison with NULL is never true.
    rows.sql += QStringLiteral(" AND EMP.DOR >= ? AND EMP.DOR <= ?");
    // Two values for the two question marks just added; the membership filter brings its own after
    // them.
    rows.params << db::dateParam(m) << db::dateParam(monthLast(m));
    returns::ReturnPFApplicableQuery(at, QStringLiteral("EMP")).appendTo(rows.sql, rows.params);
    ReportJob job = memberJob(at, r, "FORM10", rows, QStringLiteral(" ORDER BY EMP.DOR, EMP.EMP_NAME, EMP.EMP_ID"));
    job.title = QStringLiteral("Form-10");
    job.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("The Employees Provident Fund Scheme, 1952"));
    job.formulas.insert(QStringLiteral("MTITLE1"), QStringLiteral("[Paragraph 26(2)(b)]"));
    job.formulas.insert(QStringLiteral("MRETURN_PERIOD"), english(m, "MMM/yyyy"));
    return job;
}

ReportJob Form3A_Register(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The last argument asks for the variant with the location in the title and the year in
    // MFYEAR.
    return form3A(ctx, r, "OFORM_3A", "PF3", true);
}

ReportJob Form3A_Register_Revised(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    return form3A(ctx, r, "OFORM_3A_REVISED", "PF3R", false);
}

ReportJob FORM6A_REGISTER(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requireRight(ctx, "OFORM_6A");
    // One line a member: the year's wages and contributions.
    ReportJob job = yearSummary(ctx, r, "PF6A", QStringLiteral("Form-6A"), [&](SqlFragment& rows) {
        // The year's membership filter is added inside yearSummary, before the SQL is put
        // together; adding it to the finished job would have no effect.
        returns::ReturnPFApplicableQueryYear(ctx, QStringLiteral("VPF_ESI")).appendTo(rows.sql, rows.params);
    });
    // The second page: the same members and values, summed for the year.
    ReportJob summary = job;
    // The summary was copied while the job had no following pages, so it carries the same SQL,
    // values and header but no page of its own. Only its template and title change.
    summary.templateName = QStringLiteral("PF6A_1");
    summary.title = QStringLiteral("Form-6A (Summary)");
    job.followingPages.push_back(std::move(summary));
    return job;
}

ReportJob FORM12A_REGISTER(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The empty source means that no previous company-year is looked up, even for the first month
    // of the year.
    return form12ARegister(ctx, r, {});
}

ReportJob form12ARegister(const payroll::PayrollContext& ctx, const ReportRequest& r, const PreviousYearSource& previousYear)
{
    requireRight(ctx, "OFORM_12A");
    // Kept in a local variable because the references below point into it.
    const MonthReturn mr = monthReturn(ctx, r, previousYear);
    const QDate& m = mr.month;
    const QDate& previousMonth = mr.previousMonth;
    const payroll::PayrollContext& at = mr.at;
    const returns::PreviousYear& previous = mr.previous;
    currentFigures(at, m, m, true);
    SqlFragment rows = monthRows(at, r, m, m);
    // This filter narrows the member rows; the movement counts further down are worked out
    // separately and do not use `rows`.
    returns::ReturnPFApplicableQuery(at, QStringLiteral("VPF_ESI")).appendTo(rows.sql, rows.params);
    ReportJob job = memberJob(at, r, "FORM12A", rows, QStringLiteral(" ORDER BY EMP.EMP_CODE"));
    job.title = QStringLiteral("Form-12A");
    setAccounts(job, monthAmounts(at, r, m));
    job.formulas.insert(QStringLiteral("MMONTH"), english(m, "MMMM-yyyy"));
    // The currency period is the whole financial year, whichever month is reported.
    job.formulas.insert(QStringLiteral("HEADING"), QStringLiteral("Currency Period From ") + english(ctx.fyStart, "dd-MMM-yy")
                                                     + QStringLiteral(" To ") + english(ctx.fyEnd, "dd-MMM-yy"));
    // The members' movement: those of last month who stayed, the month's joiners, last month's
    // leavers; the pension fund's members of last month (not past 58).
    // The counts take none of the picked criteria, only the user's locations.
    job.formulas.insert(QStringLiteral("LAST_EMP"), counted([&] { return returns::ReturnLastNoEmp4If(at, previousMonth, previous, {}); }));
    // Counted by a different function from LAST_EMP, so the two openings need not be equal: this
    // one leaves out members past the pension fund's age limit.
    job.formulas.insert(QStringLiteral("LAST_EPS"), counted([&] { return returns::ReturnLastNoEmp(at, previousMonth, previous, {}); }));
    job.formulas.insert(QStringLiteral("JOIN_EMP"), counted([&] { return returns::ReturnJoined(at, {}); }));
    // Leavers are taken from the previous month here, while form4IFRegister passes the report
    // month to the same function.
    job.formulas.insert(QStringLiteral("REJ_EMP"), counted([&] { return returns::ReturnResigned(at, previousMonth, previous, {}, {}); }));
    return job;
}

ReportJob Form2IF_Register(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The insurance fund's new members: PF started in the month.
    ReportJob job = monthRegister(ctx, r, "OFRM2IF", "FORM2IF", true, QStringLiteral(" ORDER BY EMP.DOJ, EMP.EMP_NAME, EMP.EMP_ID"),
                                  [](const payroll::PayrollContext& at, const QDate&, SqlFragment& rows) {
                                      // The starters are found from the month in `at`, the context
                                      // that monthRegister moved. Using the outer `ctx` would
                                      // select by the open month.
                                      returns::ReturnDojPFTrustQuery(at).appendTo(rows.sql, rows.params);
                                  });
    job.title = QStringLiteral("FORM-2[IF]");
    schemeTitles(job, "[Paragraph 36(2)(a)]");
    // monthRegister does not hand back the month it worked out, so it is derived again from the
    // same request and gives the same date.
    job.formulas.insert(QStringLiteral("MRETURN_PERIOD"), QStringLiteral("For the Month of ") + english(reportMonth(ctx, r), "MMMM,yyyy"));
    return job;
}

ReportJob Form3_IF(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The insurance fund's leavers of the month.
    ReportJob job = monthRegister(ctx, r, "OFRM3IF", "FORMFIF", false, QStringLiteral(" ORDER BY EMP.DOR, EMP.EMP_NAME, EMP.EMP_ID"),
                                  [](const payroll::PayrollContext&, const QDate& m, SqlFragment& rows) {
                                      // An inclusive range on the leaving date, as in Form 10;
                                      // employees still in service have none and are left out.
                                      rows.sql += QStringLiteral(" AND EMP.DOR >= ? AND EMP.DOR <= ?");
                                      rows.params << db::dateParam(m) << db::dateParam(monthLast(m));
                                  });
    // The titles are set after monthRegister returns, as memberJob fills only the company, the
    // address and the PF number.
    job.title = QStringLiteral("FORM-3[IF]");
    schemeTitles(job, "[Paragraph 26(2)(b)]");
    job.formulas.insert(QStringLiteral("MRETURN_PERIOD"), english(reportMonth(ctx, r), "MMM/yyyy"));
    return job;
}

ReportJob Form4FPF_Register(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The pension fund's new members: PF started in the month, not 58 by the report month.
    ReportJob job = monthRegister(ctx, r, "OFRM4FPF", "FORM4FPF", false, QStringLiteral(" ORDER BY EMP.DOJ, EMP.EMP_NAME, EMP.EMP_ID"),
                                  [](const payroll::PayrollContext& at, const QDate& m, SqlFragment& rows) {
                                      returns::ReturnDojPFTrustQuery(at).appendTo(rows.sql, rows.params);
                                      // The age test comes on top of the starting test, so a new
                                      // member must pass both. It is given the month itself, apart
                                      // from the context.
                                      returns::Return58YearsOldQuery(at, QStringLiteral("ATT"), m).appendTo(rows.sql, rows.params);
                                  });
    job.title = QStringLiteral("FORM-4[FPF]");
    schemeTitles(job, "[Paragraph 36(2)(a)]");
    job.formulas.insert(QStringLiteral("MRETURN_PERIOD"), QStringLiteral("For the Month of ") + english(reportMonth(ctx, r), "MMMM,yyyy"));
    return job;
}

ReportJob Form5FPF_Register(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The pension fund's leavers: left service in the month, pension wages ended in it, or in
    // service and turning 58 in it. From June 2014 a member past the month of his 58th birthday
    // has left the fund already and is not listed again.
    ReportJob job = monthRegister(ctx, r, "OFRM5FPF", "FORM5FPF", true, QStringLiteral(" ORDER BY EMP.DOR, EMP.EMP_NAME, EMP.EMP_ID"),
                                  [](const payroll::PayrollContext&, const QDate& m, SqlFragment& rows) {
                                      // For June 2024 this is 1 June 1966, so the birth dates that
                                      // count as turning 58 run from 1 to 30 June 1966.
                                      const QDate born58 = m.addYears(-58);
                                      // The outer brackets hold the three reasons together.
                                      // Without them the OR would break away from the month,
                                      // criteria and location conditions before it and let in rows
                                      // of other months. The age reason asks for no leaving date,
                                      // so someone who left earlier is not listed again for his
                                      // birthday.
                                      rows.sql += QStringLiteral(" AND ((EMP.DOR >= ? AND EMP.DOR <= ?) OR PF_ESI.PENSION_LEFT = 1"
                                                                 " OR (EMP.DOB >= ? AND EMP.DOB <= ? AND EMP.DOR IS NULL))");
                                      // Four values in the order of the question marks: first and
                                      // last day of the month, then first and last day of the
                                      // birth month.
                                      rows.params << db::dateParam(m) << db::dateParam(monthLast(m)) << db::dateParam(monthFirst(born58))
                                                  << db::dateParam(monthLast(born58));
                                      // m is the first of a month, so being later than 1 May 2014
                                      // means June 2014 or after.
                                      if (m > QDate(2014, 5, 1)) {
                                          // Applies to all three reasons: in a report for June
                                          // 2024, a member born in May 1966 is left out even if
                                          // his leaving date is in June. The value comes fifth,
                                          // matching its place in the text.
                                          rows.sql += QStringLiteral(" AND EMP.DOB >= ?");
                                          rows.params << db::dateParam(monthFirst(born58));
                                      }
                                  });
    job.title = QStringLiteral("FORM-5[FPF]");
    schemeTitles(job, "[Paragraph 26(2)(b)]");
    const QDate m = reportMonth(ctx, r);
    job.formulas.insert(QStringLiteral("MRETURN_PERIOD"), english(m, "MMM/yyyy"));
    // A formula in day, month and year digits, always the first of the month, beside the period
    // meant for reading.
    job.formulas.insert(QStringLiteral("MONTH"), m.toString(QStringLiteral("dd/MM/yyyy")));
    return job;
}

ReportJob PF_DLI_Register(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requireRight(ctx, "OPFDLI");
    const QDate m = reportMonth(ctx, r);
    const payroll::PayrollContext at = atMonth(ctx, m);
    currentFigures(at, m, m, true);
    SqlFragment rows = monthRows(at, r, m, m);
    // Added before the question below, so the summary and the member list rest on the same
    // selection.
    returns::ReturnPFApplicableQuery(at, QStringLiteral("EMP")).appendTo(rows.sql, rows.params);
    // Asked once the month is rebuilt (an answer the request carries is taken as given): "L" sums
    // the month by location; any other answer, a cancelled question included, lists the members.
    QString wise = r.answers.value(QStringLiteral("wise")).toString();
    // The question is put only when the request has no "wise" entry and offers a way to ask. An
    // entry that is present but blank counts as an answer and lists the members.
    if (!r.answers.contains(QStringLiteral("wise")) && r.ask)
        wise = r.ask(QStringLiteral("Wise"), QStringLiteral("Enter Type \r\n[E]-----Employee Wise Details\r\n[L]-----Location Wise Summary"),
                     QStringLiteral("E"))
                   .value_or(QString());
    // Spaces are trimmed here, so " l" gives the summary; in pfStatement an answer with a space is
    // not recognised.
    const bool byLocation = wise.trimmed().toUpper() == QLatin1String("L");
    ReportJob job;
    job.title = QStringLiteral("Deposit Linked Insurance");
    job.unloadsCriteria = true;   // the reports form is closed once the statement is shown
    // Shared by both layouts, as neither SELECT list binds a value.
    job.params = rows.params;
    if (byLocation) {
        job.templateName = QStringLiteral("PF_DLIS");
        job.sql = QStringLiteral("SELECT VEMP.LOCATION_NAME, COUNT(*) AS MEMBERS, SUM(VPF_ESI.PF_BASIC) AS PF_BASIC, "
                                 "SUM(PF_ESI.PENSION_WAGES) AS PENSION_WAGES, SUM(VPF_ESI.PF) AS PF, SUM(PF_ESI.EPF_AMT) AS EPF_AMT, "
                                 "SUM(PF_ESI.FPF_AMT) AS FPF_AMT")
                  + rows.sql + QStringLiteral(" GROUP BY VEMP.LOCATION_NAME ORDER BY VEMP.LOCATION_NAME");
    } else {
        job.templateName = QStringLiteral("PF_DLI");
        // EDLIYN is wanted by this list alone, so it is added here and not in kMemberColumns.
        job.sql = kMemberColumns + QStringLiteral(", EMP.EDLIYN") + rows.sql + QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    }
    // This job is put together without memberJob, so the company and the PF number have to be set
    // here.
    job.formulas.insert(QStringLiteral("MCOMPANY"), reports::detail::printCompanyName(at, r));
    job.formulas.insert(QStringLiteral("MPF_NO"), reports::ReturnPFNo(at.db, r.locationIds, at.settings.text(Setting::PFCode)));
    // The title is the menu's caption alone; the month prints under it.
    job.formulas.insert(QStringLiteral("MTITLE"), reports::detail::caption(r, "Deposit Linked Insurance"));
    job.formulas.insert(QStringLiteral("MMONTHNAME"), english(m, "MMMM-yyyy"));
    // The insurance contribution and its charges are those of the month's return.
    setAccounts(job, monthAmounts(at, r, m));
    return job;
}

ReportJob Form7_Register_Revised(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requireRight(ctx, "OFRM7");
    // Throws when no year is open, before any month is rebuilt.
    const YearPeriod y = yearPeriod(ctx);
    currentFigures(ctx, ctx.fyStart, ctx.fyEnd, true);
    SqlFragment rows = monthRows(ctx, r, y.first, y.last);
    returns::ReturnPFApplicableQueryYear(ctx, QStringLiteral("ATT")).appendTo(rows.sql, rows.params);
    // As in Form 3A, a member's months follow each other because the month is the last sort key.
    ReportJob job = memberJob(ctx, r, "FORMPFT7", rows, QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, ") + kPfRowMonth);
    job.title = QStringLiteral("FORM-7");
    // The title carries the period but not the picked location.
    job.formulas.insert(QStringLiteral("MTITLE"), reports::detail::caption(r, "FORM-7") + QLatin1Char(' ') + yearText(ctx));
    return job;
}

ReportJob FORM8FPF_REGISTER(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    requireRight(ctx, "OFRM8FPF");
    // The months with a pension contribution only.
    SqlFragment rows;
    // yearSummary writes the finished selection to `rows` before it returns, so `rows` is ready
    // for the second page once this call is done.
    ReportJob job = yearSummary(
        ctx, r, "FORM8FPF", QStringLiteral("FORM-8[FPF]"),
        [&](SqlFragment& f) {
            returns::ReturnPFApplicableQueryYear(ctx, QStringLiteral("ATT")).appendTo(f.sql, f.params);
            // The test is on the sum kMonthRows makes for an employee-month, not on single PF_ESI
            // rows: two entries of 500 and -500 cancel out and the month is left out.
            f.sql += QStringLiteral(" AND PF_ESI.FPF_AMT <> 0");
        },
        &rows);
    // The second page: the same members' pension contributions of the same year, month by month,
    // under the same company, establishment code and period.
    ReportJob months;
    months.templateName = QStringLiteral("FORM8FPF_1");
    months.title = QStringLiteral("FORM-8[FPF] (Month-wise)");
    // DISTINCT counts a member once a month even if he has several rows in it. The month is filled
    // in on the two literals separately, so a percent sign inside rows.sql is not taken for a
    // placeholder. The grouping has to repeat the selected expression exactly.
    months.sql = QStringLiteral("SELECT %1 AS MONTH, COUNT(DISTINCT VPF_ESI.EMP_ID) AS MEMBERS, "
                                "SUM(PF_ESI.PENSION_WAGES) AS PENSION_WAGES, SUM(PF_ESI.FPF_AMT) AS FPF_AMT")
                     .arg(kPfRowMonth)
                 + rows.sql + QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(kPfRowMonth);
    // The same text needs the same values in the same order; this page adds none.
    months.params = rows.params;
    // Copied once the first page's formulas are complete, so both pages show the same company, PF
    // number and period.
    months.formulas = job.formulas;
    job.followingPages.push_back(std::move(months));
    return job;
}

ReportJob form4IFRegister(const payroll::PayrollContext& ctx, const ReportRequest& r, const PreviousYearSource& previousYear)
{
    requireRight(ctx, "OFRM4IF");
    // Gives the report month, the one before it and, at the start of a year, the company-year in
    // which to look for last month's members.
    const MonthReturn mr = monthReturn(ctx, r, previousYear);
    const QDate& m = mr.month;
    const QDate& previousMonth = mr.previousMonth;
    const payroll::PayrollContext& at = mr.at;
    const returns::PreviousYear& previous = mr.previous;
    currentFigures(at, m, m, true);
    SqlFragment rows = monthRows(at, r, m, m);
    // Affects the listed rows alone; the counts below do their own selecting.
    returns::ReturnPFApplicableQuery(at, QStringLiteral("VPF_ESI")).appendTo(rows.sql, rows.params);
    ReportJob job = memberJob(at, r, "PFDLIS", rows, QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID"));
    job.title = QStringLiteral("FORM-4[IF]");
    // The insurance fund's movement: last month's members who stayed, the month's joiners and
    // leavers, within the user's locations whatever criteria are picked.
    job.formulas.insert(QStringLiteral("LAST_EMP"), counted([&] { return returns::ReturnLastNoEmp4If(at, previousMonth, previous, {}); }));
    // The same counter serves Form 6, which passes true for the second argument.
    job.formulas.insert(QStringLiteral("JOIN_EMP"), counted([&] { return returns::ReturnJoinedPFTrust(at, false, m); }));
    // Takes the report month, so the leavers belong to the same month as the joiners.
    job.formulas.insert(QStringLiteral("REJ_EMP"), counted([&] { return returns::ReturnResigned(at, m, previous, {}, {}); }));
    // Month and year go in as numbers and not as text: June 2024 gives 6 and 2024.
    job.formulas.insert(QStringLiteral("MM"), m.month());
    job.formulas.insert(QStringLiteral("YYYY"), m.year());
    setAccounts(job, monthAmounts(at, r, m));
    return job;
}

ReportJob FORM4IF_REGISTER(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // Without a source, a report for the first month of the year has no previous company-year to
    // read.
    return form4IFRegister(ctx, r, {});
}

ReportJob form6FPFRegister(const payroll::PayrollContext& ctx, const ReportRequest& r, const PreviousYearSource& previousYear)
{
    requireRight(ctx, "OFRM6FPF");
    const MonthReturn mr = monthReturn(ctx, r, previousYear);
    const QDate& m = mr.month;
    const QDate& previousMonth = mr.previousMonth;
    const payroll::PayrollContext& at = mr.at;
    const returns::PreviousYear& previous = mr.previous;
    currentFigures(at, m, m, true);
    // The pension fund's members of the month (not past 58), within the user's locations; the
    // picked criteria narrow neither the rows nor the counts.
    SqlFragment rows = monthRows(at, SqlFragment{}, m, m);
    returns::ReturnPFApplicableQuery(at, QStringLiteral("VPF_ESI")).appendTo(rows.sql, rows.params);
    // The age test uses the report month, as the count of joiners does; both conditions must stay
    // in `rows` before memberJob copies it.
    returns::Return58YearsOldQuery(at, QStringLiteral("VPF_ESI"), m).appendTo(rows.sql, rows.params);
    ReportJob job = memberJob(at, r, "FORM6FPF", rows, QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID"));
    job.title = QStringLiteral("FORM-6[FPF]");
    // Opening: last month's pension fund members less those who left the fund in it.
    const int lastMembers = counted([&] { return returns::ReturnLastNoEmp(at, previousMonth, previous, {}); });
    // With no members last month there is nothing to subtract, so the second count, and any
    // refusal it might raise, is skipped.
    const int leftLastMonth = lastMembers == 0 ? 0 : counted([&] {
        return returns::ReturnResigned6FPF(at, previousMonth, previous,
                                           returns::ReturnPFApplicableQueryPreviousMonth(at, QStringLiteral("EMP"), previous));
    });
    // With 40 members last month and 3 who left, the opening is 37. With 2 and 3 it stops at 0 and
    // does not print -1.
    job.formulas.insert(QStringLiteral("LAST_EMP"), std::max(0, lastMembers - leftLastMonth));
    job.formulas.insert(QStringLiteral("JOIN_EMP"), counted([&] { return returns::ReturnJoinedPFTrust(at, true, m); }));
    job.formulas.insert(QStringLiteral("REJ_EMP"), counted([&] {
                            // The leavers of the report month, tested with that month's membership
                            // filter; the count above used the previous month's filter for the
                            // previous month's leavers.
                            return returns::ReturnResigned6FPF(at, m, previous, returns::ReturnPFApplicableQuery(at, QStringLiteral("EMP")));
                        }));
    const returns::Form12AAmounts a = monthAmounts(at, r, m);
    // The accounts come from the month's return and not from adding up the rows listed above.
    setAccounts(job, a);
    job.formulas.insert(QStringLiteral("HEADING"), QStringLiteral("Currency Period From ") + english(ctx.fyStart, "dd-MMM-yy")
                                                     + QStringLiteral(" To ") + english(ctx.fyEnd, "dd-MMM-yy"));
    job.formulas.insert(QStringLiteral("MMONTH"), english(m, "MMMM-yyyy"));
    return job;
}

ReportJob FORM6FPF_REGISTER(const payroll::PayrollContext& ctx, const ReportRequest& r)
{
    // The variant without a previous company-year, for callers that have no source to offer.
    return form6FPFRegister(ctx, r, {});
}

returns::PreviousYear namedPreviousYear(const payroll::PayrollContext& ctx, const db::Database& mainDb)
{
    // Returned unchanged when no previous company can be used, so callers get an empty
    // PreviousYear and not an error.
    returns::PreviousYear p;
    const QString code = ctx.settings.text(Setting::PreviousYearDatabaseShortName).trimmed();
    // No name in the settings, a main database that is not open, or a name that is the current
    // company's own all mean that there is no previous year. The last test stops a company from
    // being read as its own predecessor, whatever the case of the letters.
    if (code.isEmpty() || !mainDb.isOpen() || code.compare(ctx.companyCode, Qt::CaseInsensitive) == 0)
        return p;
    // Only a company of the installation, found by its short name.
    if (!mainDb.row(QStringLiteral("SELECT COMPANY_CODE FROM COMPANY WHERE COMPANY_CODE = ?"), {code}))
        return p;
    const db::CompanyLocation where = security::companyLocationOfCode(mainDb, code);
    // Checked before opening, so a company that is listed but whose database does not exist ends
    // as having no previous year.
    if (!db::Database::companyExists(where))
        return p;
    // From here on `previous` has a database, from which the counters can read last month's
    // members.
    p.db = db::Database::openCompany(where);
    return p;
}

// The option names must agree with kMenuItems and with the option each builder passes to
// requireRight, as the builders check the right under their own fixed name and not under the one
// registered here.
void registerPfRegisters(const std::function<void(const QString& option, reports::ReportBuilder)>& add, PreviousYearSource previousYear)
{
    add(QStringLiteral("OPF_STATEMENT"), PF_Statement);
    add(QStringLiteral("OPF_STATEMENT_TRUST"), PF_Statement_Trust);
    add(QStringLiteral("OPF_CHALLAN"), PF_Challan);
    add(QStringLiteral("OELIGIBILITY_REGISTER"), Eligibility_Register);
    add(QStringLiteral("OFORM5_REGISTER"), Form5_Register);
    add(QStringLiteral("OFORM10_REGISTER"), Form10_Register);
    add(QStringLiteral("OFORM_3A"), Form3A_Register);
    add(QStringLiteral("OFORM_3A_REVISED"), Form3A_Register_Revised);
    add(QStringLiteral("OFORM_6A"), FORM6A_REGISTER);
    // The source is captured by value because the builder is called long after this function has
    // returned. The same holds for the two trust forms below; the other builders do not look into
    // the previous year.
    add(QStringLiteral("OFORM_12A"), [previousYear](const payroll::PayrollContext& ctx, const ReportRequest& r) {
        return form12ARegister(ctx, r, previousYear);
    });
    add(QStringLiteral("OFRM2IF"), Form2IF_Register);
    add(QStringLiteral("OFRM3IF"), Form3_IF);
    add(QStringLiteral("OFRM4FPF"), Form4FPF_Register);
    add(QStringLiteral("OFRM5FPF"), Form5FPF_Register);
    add(QStringLiteral("OPFDLI"), PF_DLI_Register);
    add(QStringLiteral("OFRM7"), Form7_Register_Revised);
    add(QStringLiteral("OFRM8FPF"), FORM8FPF_REGISTER);
    add(QStringLiteral("OFRM4IF"), [previousYear](const payroll::PayrollContext& ctx, const ReportRequest& r) {
        return form4IFRegister(ctx, r, previousYear);
    });
    add(QStringLiteral("OFRM6FPF"), [previousYear](const payroll::PayrollContext& ctx, const ReportRequest& r) {
        return form6FPFRegister(ctx, r, previousYear);
    });
}

} // namespace zorv::statutory::pf
