/*
 * Builds the print jobs of the tax forms: the computation sheet with or without the salary slip,
 * the HRA annexure, Form 16 and Form 12BA. A job pairs a layout name with one SQL query, its bound
 * values and a map of formula texts; the queries read tax records and work tables that must be
 * filled for the run key or year beforehand. The placeholders are positional, so the helpers that
 * return SQL text also append their values, and they must be called in the order in which their
 * text stands in the query. Captions follow the law in force for the year, taken from one set of
 * form names. Form 16 is refused with an exception while the year is not over for a chosen
 * employee.
 */
#include "tax/taxoutput.h"
#include "foundation/checks/entrychecks.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "platform/paths/paths.h"
#include "reports/criteria.h"
#include "reports/salaryslip.h"
#include "reports/workrun.h"
#include "tax/taxengine.h"
#include "tax/taxformnames.h"
#include "tax/taxtables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace zorv::tax {

namespace {

// Narrows a query to the given employees by adding an AND condition, so the SQL before it must
// already have a WHERE. Three ids give "IN (?,?,?)" and three values at the end of params; call it
// where its text is appended, or the values after it shift.
QString employeeFilter(const QList<int>& ids, db::Params& params)
{
    // An empty list means no restriction, not no employees. A caller that wants nothing for an
    // empty list has to say so itself, as hraAnnexureJob does.
    if (ids.isEmpty())
        return {};
    QStringList marks;
    for (int id : ids) {
        marks << QStringLiteral("?");
        params << id;
    }
    return QStringLiteral(" AND EMP.EMP_ID IN (%1)").arg(marks.join(QLatin1Char(',')));
}

// The parts that the form queries bind as fallbacks for employees whose location has none of its
// own; the rest of the company record goes straight into the formulas.
struct Deductor {
    QString pan, tan, address;
};

// The company database's own record of the deductor as formulas; returns its PAN, TAN and address.
Deductor deductorFormulas(const payroll::PayrollContext& c, QVariantMap& f, const DeductorDefaults& defaults = {})
{
    // With no company row the PAN and TAN stay empty, while the address, person and designation
    // still come from the defaults. The formulas inserted only inside the row branch, such as
    // MPLACE, are then absent from the map.
    Deductor d;
    f.insert(QStringLiteral("MCOMPANY"), c.companyName);
    QString person, designation;
    // The values are read by position below, so a column added or moved in this list shifts every
    // index after it. ORDER BY ID makes the first record the one used when there are several.
    if (const auto r = c.db.row(QStringLiteral("SELECT PAN_NO, TAN_NO, TDS_CIRCLE, PLACE, PERSON, DESIG, FATHER_NAME, ADD1, ADD2, ADD3, ADD4, ADD5, "
                                               "CIT_CITY, CIT_PIN, CIT_ADDRESS, COMPANY_NAME FROM COMPANY ORDER BY ID"))) {
        // The name held by the context wins; COMPANY_NAME, column 15, replaces it only when that
        // name is blank.
        if (c.companyName.trimmed().isEmpty())
            f.insert(QStringLiteral("MCOMPANY"), r->value(15).toString());
        d.pan = r->value(0).toString().trimmed();
        d.tan = r->value(1).toString().trimmed();
        f.insert(QStringLiteral("MTDS_CIRCLE"), r->value(2).toString());
        f.insert(QStringLiteral("MPLACE"), r->value(3).toString());
        person = r->value(4).toString().trimmed();
        designation = r->value(5).toString().trimmed();
        f.insert(QStringLiteral("MFATHER"), r->value(6).toString());
        QStringList parts;
        // Columns 7 to 11 are ADD1 to ADD5. Empty ones leave double spaces in the joined text,
        // which simplified() reduces to one.
        for (int i = 7; i <= 11; ++i)
            parts << r->value(i).toString();
        d.address = parts.join(QLatin1Char(' ')).simplified();
        f.insert(QStringLiteral("CITCITY"), r->value(12).toString());
        f.insert(QStringLiteral("CITPIN"), r->value(13).toString());
        f.insert(QStringLiteral("CITADDRESS"), r->value(14).toString());
    }
    // The default replaces the address only as a whole; a partly filled record is not completed
    // from it.
    if (d.address.isEmpty())
        d.address = defaults.address.simplified();
    f.insert(QStringLiteral("PAN_NO"), d.pan);
    f.insert(QStringLiteral("MTAN_NO"), d.tan);
    f.insert(QStringLiteral("MADDRESS"), d.address);
    // Person and designation fall back separately, so a record with a person but no designation
    // prints its own person with the default designation.
    f.insert(QStringLiteral("MEXECUTIVE"), person.isEmpty() ? defaults.person.trimmed() : person);
    f.insert(QStringLiteral("MEDESIG"), designation.isEmpty() ? defaults.designation.trimmed() : designation);
    return d;
}

// The names of the law in force for the year; the Income-tax Act, 1961's when the table has none.
TaxFormNames namesOf(const QDate& fyStart)
{
    // The table of form names decides wherever it knows the year; the texts below serve only when
    // it returns nothing.
    if (std::optional<TaxFormNames> n = taxFormNames(fyStart))
        return *n;
    TaxFormNames n;
    n.act = QStringLiteral("Income-tax Act, 1961");
    n.form16 = QStringLiteral("Form No. 16");
    n.form12ba = QStringLiteral("Form No. 12BA");
    n.form12b = QStringLiteral("Form No. 12B");
    n.section192 = QStringLiteral("192");
    n.section87a = QStringLiteral("87A");
    n.section115bac = QStringLiteral("115BAC");
    n.year = QStringLiteral("Assessment Year");
    n.period = QStringLiteral("Financial Year");
    n.certificate = QStringLiteral("Certificate under section 203 of the Income-tax Act, 1961 for tax deducted at source on salary");
    n.formRule = QStringLiteral("[See rule 31(1)(a)]");
    return n;
}

// The regime column of the tax record as the forms show it: the employee's choice kept on the
// record read by the year's law, a blank choice being the year's default. Appends the texts that
// the CASE binds, one for each kept value.
QString regimeColumn(const QDate& fyStart, const TaxFormNames& names, db::Params& params)
{
    // The choice is resolved here and not in SQL, because what a kept value means depends on the
    // year's tables.
    const TaxTables tables = TaxTables::load();
    // The order NEW, OLD, blank must match the three placeholders of the CASE below. The ELSE
    // branch takes the blank's text, so a NULL or unknown value in the record also shows the
    // year's default. A choice the tables cannot resolve reads as the old regime.
    for (const char* choice : {"NEW", "OLD", ""})
        params << names.regimeText(regimeText(tables.regimeOf(fyStart, QLatin1String(choice)).value_or(Regime::Old)));
    return QStringLiteral("CASE WHEN FORM16.TAX_REGIME = 'NEW' THEN ? WHEN FORM16.TAX_REGIME = 'OLD' THEN ? ELSE ? END AS TAX_REGIME");
}

// The income from house property and from other sources as they count in the gross total income:
// a loss from house property only within the year's set-off limit (none where the new regime
// withdraws the set-off), other income never below nothing. Appends its bound values to `params`.
QString admissibleIncomes(const QDate& fyStart, db::Params& params)
{
    // The returned text holds two columns and ends in a comma, so the caller must go on with
    // another column right after it.
    const TaxTables tables = TaxTables::load();
    const std::optional<YearTable> old = tables.year(Regime::Old, fyStart);
    const std::optional<YearTable> neu = tables.year(Regime::New, fyStart);
    // Without a new-regime table for the year the set-off counts as not withdrawn, and the loss is
    // then only held to the limit below.
    const bool newWithdraws = neu && neu->withdraws("house_property_loss");
    // The limit is kept as a negative floor, since a loss is a negative income. If the limit were
    // 200000, the floor would be -200000: a loss of -250000 is shown as -200000 and one of -50000
    // stays. Without a limit the floor is so low that no real loss reaches it.
    const double lowest = old && old->houseLossSetOff ? -*old->houseLossSetOff : -1e15;
    // A blank choice is taxed under the year's default regime.
    const bool defaultNew = tables.regimeOf(fyStart, QString()) == std::optional<Regime>(Regime::New);
    // The four values fill the placeholders in reading order: whether a blank choice means the new
    // regime, whether that regime withdraws the set-off, then the floor twice, once to compare and
    // once as the result.
    params << (defaultNew ? 1 : 0) << (newWithdraws ? 1 : 0) << lowest << lowest;
    // The order of the branches matters: a profit passes first and untouched, then the new regime
    // turns a loss into 0 if it withdraws the set-off, and only then is the floor applied.
    // COALESCE is needed because NULL NOT IN (...) is not true in SQL, and a record without a
    // choice would miss the default-regime test.
    return QStringLiteral("CASE WHEN FORM16.HOUSE_INCOME >= 0 THEN FORM16.HOUSE_INCOME "
                          "WHEN (FORM16.TAX_REGIME = 'NEW' OR (COALESCE(FORM16.TAX_REGIME, '') NOT IN ('NEW', 'OLD') AND ? = 1)) AND ? = 1 THEN 0 "
                          "WHEN FORM16.HOUSE_INCOME < ? THEN ? ELSE FORM16.HOUSE_INCOME END AS HOUSE_INCOME, "
                          "CASE WHEN FORM16.OTHER_INCOME < 0 THEN 0 ELSE FORM16.OTHER_INCOME END AS OTHER_INCOME, ");
}

// Creates the folder owner-only, or narrows an existing one to its owner.
QString privateFolder(const QString& relative)
{
    const QString dir = paths::folder(relative);
    // The execute right is needed on a folder, because without it the owner could not open the
    // files inside.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

} // namespace

// Both years are written in full: a year from April 2025 to March 2026 gives "2025-2026".
QString computationTitle(const QDate& fyStart, const QDate& fyEnd)
{
    return QStringLiteral("Computation Sheet For The Financial Year  %1-%2").arg(fyStart.year()).arg(fyEnd.year());
}

// The assessment year is the one after the financial year, so 2025-2026 gives "2026-2027".
// form16Job uses it only where the year's law still counts that way.
QString assessmentYear(const QDate& fyStart, const QDate& fyEnd)
{
    return QStringLiteral("%1-%2").arg(fyStart.year() + 1).arg(fyEnd.year() + 1);
}

QString computationTemplateName(const payroll::PayrollContext& c)
{
    // The setting names the layout without its extension: a name given with one keeps it, and
    // its file is then not found.
    const QString named = c.settings.text(Setting::ComputationReportFileName).trimmed();
    // A name in the settings is returned without checking that its file exists. Only with a blank
    // setting does the choice fall to COMPU, if that layout is present, and otherwise to COMPUTE.
    if (!named.isEmpty()) {
        // The name must not lead out of the layout folder, so slashes, backslashes, colons,
        // control characters and a leading dot are refused. The last alternative cannot match
        // here, as the name is already trimmed and not empty.
        static const QRegularExpression notPlain(QStringLiteral("[/\\\\:\\x00-\\x1f]|^\\.|^\\s*$"));
        if (notPlain.match(named).hasMatch())
            throw std::invalid_argument(QStringLiteral("The computation report name \"%1\" in the settings is not a plain file name.")
                                            .arg(c.settings.text(Setting::ComputationReportFileName).trimmed())
                                            .toStdString());
        return named;
    }
    if (QFileInfo(paths::resolve(QStringLiteral("REPORTS/COMPU.json"))).isFile())
        return QStringLiteral("COMPU");
    return QStringLiteral("COMPUTE");
}

// Gives one row for each line of the employee's computation in the run, with the tax record's
// totals repeated on each row. The WKCOMPUTE rows must exist under runKey first, or the sheet has
// no rows; an empty ids list takes everyone in the run.
OutputJob computationJob(const payroll::PayrollContext& c, const QString& runKey, const QList<int>& ids, const QDate& reportMonth, bool withSlip)
{
    OutputJob j;
    j.templateName = computationTemplateName(c);
    j.title = computationTitle(c.fyStart, c.fyEnd);
    const TaxFormNames names = namesOf(c.fyStart);
    // From here the values are appended in the order of their placeholders: three regime texts,
    // the caption for a missing PAN, four for the incomes, then run key and year. The SELECT list
    // comes before WHERE in the text, so its values must come first.
    const QString regime = regimeColumn(c.fyStart, names, j.params);
    j.params << QStringLiteral("Deducted without a PAN under %1").arg(names.section("noPan"));
    const QString incomes = admissibleIncomes(c.fyStart, j.params);
    j.params << runKey << c.fyId;
    j.sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PAN_NO, EMP.DOB, EMP.DOJ, EMP.DOR, ") + regime + QStringLiteral(", "
        "CASE WHEN FORM16.TDS_HIGHER_RATE > 0 THEN ? ELSE '' END AS HIGHER_RATE_CAPTION, FORM16.TDS_HIGHER_RATE, FORM16.GGROSS_SALARY, FORM16.EGROSS_SALARY, FORM16.TGROSS_SALARY, FORM16.GAMOUNT_12BA, FORM16.PTAX, "
        "FORM16.STANDARD_DEDUCTION, FORM16.SALARY_INCOME, ") + incomes + QStringLiteral("FORM16.GTI, FORM16.TOT_80C, "
        "FORM16.QFL_80C, FORM16.QFL_80CCD2, FORM16.QFL_80D, FORM16.QFL_80TTA, FORM16.QFL_80TTB, FORM16.TAXABLE_INCOME, FORM16.TDS, "
        "FORM16.TDS_REBATE, FORM16.SC, FORM16.CESS, FORM16.TOT_TDS, FORM16.SECTION_89, FORM16.TAX_PAYBLE, FORM16.TDS_DED, "
        "FORM16.TAX_EMPLR, FORM16.EX_TAX_PAID, FORM16.BALANCE_TDS, FORM16.NEXT_TDS, FORM16.NEXT_TDS1, FORM16.ONE_TIME_TDS, "
        "FORM16.RENT_HRA_RECEIVED, FORM16.RENT_TOTAL_PAID, FORM16.RENT_BASIC_SALARY, FORM16.RENT_HRA_EXEMPTION, "
        "WKCOMPUTE.ID AS LINE_ID, WKCOMPUTE.AHEAD, WKCOMPUTE.AAMOUNT, WKCOMPUTE.GAMOUNT, WKCOMPUTE.EAMOUNT, WKCOMPUTE.TAMOUNT, "
        "WKCOMPUTE.DHEAD, WKCOMPUTE.DAMOUNT, WKCOMPUTE.TDS_MONTH, WKCOMPUTE.TDS_AMOUNT "
        "FROM EMP INNER JOIN FORM16 ON EMP.EMP_ID = FORM16.EMP_ID INNER JOIN WKCOMPUTE ON EMP.EMP_ID = WKCOMPUTE.EMP_ID "
        "WHERE WKCOMPUTE.RUN_KEY = ? AND FORM16.FY_ID = ?");
    // The two filters add their own values after the run key and year. Sorting by name and then id
    // keeps two employees of the same name apart, and WKCOMPUTE.ID keeps the lines of the sheet in
    // the order of their ids.
    j.sql += payroll::userLocationFilter(c, j.params) + employeeFilter(ids, j.params) + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, WKCOMPUTE.ID");
    j.formulas.insert(QStringLiteral("MCOMPANY"), c.companyName);
    j.formulas.insert(QStringLiteral("MTITLE"), j.title + QLatin1Char(' '));
    // The slip's heading is given with or without the slip; the layout prints it under SLIPYN "Y".
    j.formulas.insert(QStringLiteral("HEADING_SHIP"),
                      QStringLiteral("Salary slip for the month of %1").arg(QLocale::c().toString(reportMonth, QStringLiteral("MMMM - yyyy"))));
    // The C locale gives English month names whatever language the computer is set to.
    j.formulas.insert(QStringLiteral("MMONTH"), QLocale::c().toString(reportMonth, QStringLiteral("MMMM yyyy")));
    j.formulas.insert(QStringLiteral("MONTH_NO"), reportMonth.month());
    j.formulas.insert(QStringLiteral("SLIPYN"), withSlip ? QStringLiteral("Y") : QStringLiteral("N"));
    // The rebate and the relief cited by the sections of the Act in force for the year.
    j.formulas.insert(QStringLiteral("MCAP_REBATE"), QStringLiteral("Rebate under section %1").arg(names.section87a));
    j.formulas.insert(QStringLiteral("MCAP_RELIEF"), QStringLiteral("Relief under %1").arg(names.section("relief")));
    return j;
}

// Extends the computation job with a subreport of slip rows. Unlike computationJob it also has
// work rows filled, under a run id of their own that is separate from runKey; both are needed to
// read the complete result.
OutputJob computationWithSlipJob(const payroll::PayrollContext& c, const QString& runKey, const QList<int>& ids, const QDate& reportMonth,
                                 const QString& workstation)
{
    OutputJob j = computationJob(c, runKey, ids, reportMonth, true);
    reports::ReportRequest slip;
    slip.option = QStringLiteral("OSHIPWITHCOMPUTE");
    // The slip is asked for by the first day of its month, whatever day the report date carries.
    slip.month = QDate(reportMonth.year(), reportMonth.month(), 1);
    slip.employeeIds = ids;
    // For the sheet an empty list means everyone in the run, but the slip is told to take only
    // picked employees, so the list is written out from the run's own rows.
    if (slip.employeeIds.isEmpty())
        for (const QSqlRecord& r : c.db.rows(QStringLiteral("SELECT DISTINCT EMP_ID FROM WKCOMPUTE WHERE RUN_KEY = ? ORDER BY EMP_ID"), {runKey}))
            slip.employeeIds << r.value(0).toInt();
    slip.answers.insert(reports::kAnswerOnlyPickedEmployees, true);
    slip.answers.insert(reports::kAnswerComputerName, workstation);
    if (slip.employeeIds.isEmpty())
        return j; // no one computed: nothing to fill, the sheet prints empty
    // The slip rows must be filled before the subreport is put together, since its query finds
    // them by the run id returned here.
    const reports::SlipRun run = reports::fillSlipRows(c, slip, reports::SlipKind::Computation);
    j.workTable = QStringLiteral("WKSLIP");
    j.runId = run.runId;
    SqlFragment rows;
    // The inner query N sums NET_AMOUNT over all of an employee's rows of the run, while the outer
    // query lists only those with UPDATEYN = 1, so the net pay also counts rows that are not
    // printed. PAY_AMOUNT leaves notional heads out as 0, although AMOUNT still shows them.
    rows.sql = QStringLiteral(
        // A head prints its amount, a nil one as 0.00; a side without a head prints nothing.
        "SELECT WKSLIP.EMP_ID, WKSLIP.ID AS ROW_ID, WKSLIP.AHEAD, "
        "CASE WHEN TRIM(COALESCE(WKSLIP.AHEAD, '')) IN ('', 'NA') THEN NULL ELSE COALESCE(WKSLIP.AMOUNT, 0) END AS AMOUNT, WKSLIP.DHEAD, "
        "CASE WHEN TRIM(COALESCE(WKSLIP.DHEAD, '')) = '' THEN NULL ELSE COALESCE(WKSLIP.DAMOUNT, 0) END AS DAMOUNT, "
        "CASE WHEN WKSLIP.NOTIONALYN = 0 THEN WKSLIP.AMOUNT ELSE 0 END AS PAY_AMOUNT, N.NET_PAY, N.NET_WORDS, "
        // The month's days, as the month's own slip gives them: a joiner's working days are the
        // days paid, not the month's.
        "CAST(? AS INTEGER) AS WORK_DAYS, ATT.PRINT_DAYS, ATT.LOP "
        "FROM WKSLIP INNER JOIN (SELECT W.EMP_ID, SUM(W.NET_AMOUNT) AS NET_PAY, MAX(W.RS_WORD) AS NET_WORDS FROM WKSLIP W "
        "WHERE W.RUN_ID = ? GROUP BY W.EMP_ID) N ON N.EMP_ID = WKSLIP.EMP_ID "
        "LEFT OUTER JOIN ATT ON ATT.EMP_ID = WKSLIP.EMP_ID");
    // The first placeholder stands in the SELECT list and the second inside the inner query, so
    // the month's days come before the run id.
    rows.params = {reports::slipMonthDays(c, slip.month), run.runId};
    // The month's condition is added while the text still ends in the ON clause of the outer join.
    // In the WHERE clause it would drop the employees without attendance in that month, whose slip
    // now prints with empty day columns.
    reports::Make_Month_Query(QStringLiteral("ATT.MONTH"), slip.month).appendTo(rows.sql, rows.params);
    rows.sql += QStringLiteral(" WHERE WKSLIP.RUN_ID = ? AND WKSLIP.UPDATEYN = 1 ORDER BY WKSLIP.EMP_ID, WKSLIP.ID");
    rows.params << run.runId;
    j.subreports.emplace_back(QStringLiteral("SLIP"), rows);
    return j;
}

// Lists the rent rows of the year with the exemption figures kept on them; nothing is computed
// here and no run key is needed.
OutputJob hraAnnexureJob(const payroll::PayrollContext& c, const QList<int>& ids)
{
    OutputJob j;
    j.templateName = QStringLiteral("HRA");
    j.title = QStringLiteral("HRA Anexture");
    j.params = {c.fyId};
    j.sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PAN_NO, EMP.CITY_TYPE AS EMP_CITY_TYPE, RENT.MONTH, RENT.AMOUNT, "
        "RENT.CITY_TYPE, RENT.LANDLORD_NAME, RENT.LANDLORD_PAN, RENT.RENT_10, RENT.BASIC_50, RENT.HRA, RENT.EXEMPT "
        "FROM EMP INNER JOIN RENT ON EMP.EMP_ID = RENT.EMP_ID WHERE RENT.FY_ID = ?");
    // employeeFilter would let everyone through for an empty list, so this condition, which is
    // never true, makes the annexure empty instead.
    if (ids.isEmpty())
        j.sql += QStringLiteral(" AND 1 = 0");
    j.sql += payroll::userLocationFilter(c, j.params) + employeeFilter(ids, j.params) + QStringLiteral(" ORDER BY RENT.MONTH");
    j.formulas.insert(QStringLiteral("MCOMPANY"), c.companyName);
    j.formulas.insert(QStringLiteral("MTITLE"), j.title);
    return j;
}

// Has three results: nullopt for a text that is not an acceptable date, an empty string for a box
// left blank, and otherwise the date as dd/MM/yyyy. A caller must test for nullopt before the
// empty string, as only nullopt is an error.
std::optional<QString> form16Date(const QString& typed)
{
    const QString t = typed.trimmed();
    // An empty masked date box reads "//" or "  /  /    ".
    static const QRegularExpression blank(QStringLiteral("^[\\s/]*$"));
    if (blank.match(t).hasMatch())
        return QString();
    // Day and month may have one digit but the year needs four, so 1/5/2025 passes and 1/5/25 does
    // not.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // The typed order is day, month, year, while QDate takes year, month, day. An impossible day
    // such as 31/02/2025 has the right shape but gives an invalid QDate, which is why the shape
    // alone is not enough.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!payroll::isPayrollDate(d))
        return std::nullopt;
    // Written out again from the date, so 1/5/2025 comes back as 01/05/2025.
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString form16DateMessage(const QString& typed)
{
    return QStringLiteral("\"%1\" is not a date. Enter the date to print on Form 16 as dd/mm/yyyy, for example 31/05/2025.").arg(typed.trimmed());
}

// Returns the names of the employees in the run for whom the report month is too early for a Form
// 16. The same location and employee filters apply as in form16Job, so no one outside the
// selection can block the print.
QStringList yearNotOver(const payroll::PayrollContext& c, const QString& runKey, const QList<int>& ids, const QDate& reportMonth)
{
    db::Params params{runKey, c.fyId};
    QString sql = QStringLiteral("SELECT EMP.EMP_NAME, EMP.DOR FROM EMP INNER JOIN FORM16 ON EMP.EMP_ID = FORM16.EMP_ID "
                                 "WHERE FORM16.EMP_ID IN (SELECT WKCOMPUTE.EMP_ID FROM WKCOMPUTE WHERE WKCOMPUTE.RUN_KEY = ?) AND FORM16.FY_ID = ?");
    sql += payroll::userLocationFilter(c, params) + employeeFilter(ids, params) + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID");
    // Year and month become one running number, so months compare across the turn of the year: May
    // 2025 is 2025 * 12 + 5 = 24305 and March 2026 is 24315. The day plays no part.
    const int month = reportMonth.year() * 12 + reportMonth.month();
    QStringList names;
    for (const QSqlRecord& r : c.db.rows(sql, params)) {
        // The end is worked out for each employee from the leaving date and the year's last day.
        // The comparison is strict, so the closing month itself is already late enough; for an end
        // in March 2026, February 2026 (24314) is refused and March (24315) passes.
        const QDate end = projectionEnd(r.value(1).toDate(), c.fyEnd);
        if (month < end.year() * 12 + end.month())
            names << r.value(0).toString();
    }
    return names;
}

QString yearNotOverMessage(const QDate& fyStart, const QDate& fyEnd, const QDate& reportMonth, const QStringList& names)
{
    const TaxFormNames n = namesOf(fyStart);
    const QString year = n.period + QLatin1Char(' ') + fyText(fyStart);
    // All values go in with one arg() call, which replaces the marks in a single pass. With
    // chained calls a percent sign and digit inside an employee's name would be taken for a mark.
    return QStringLiteral("%1 states the salary paid and the tax deducted for the whole %2. In the report month %3 the year is not over for: %4. "
                          "Print it with the report month %5, or, for an employee who has left, with the month of leaving or a later one; "
                          "the computation sheet shows the year to date.")
        .arg(n.form16, year, QLocale::c().toString(reportMonth, QStringLiteral("MMMM yyyy")), names.join(QStringLiteral(", ")),
             QLocale::c().toString(fyEnd, QStringLiteral("MMMM yyyy")));
}

OutputJob form16Job(const payroll::PayrollContext& c, const QString& runKey, const QList<int>& ids, const QDate& reportMonth,
                    const QString& certificateDate, bool partBOnly, const DeductorDefaults& defaults)
{
    // The check comes before anything is built, so one employee whose year is still running stops
    // the whole batch, and the message names everyone concerned.
    if (const QStringList early = yearNotOver(c, runKey, ids, reportMonth); !early.isEmpty())
        throw std::invalid_argument(yearNotOverMessage(c.fyStart, c.fyEnd, reportMonth, early).toStdString());
    OutputJob j;
    j.templateName = QStringLiteral("FORM16");
    j.title = computationTitle(c.fyStart, c.fyEnd);
    const Deductor d = deductorFormulas(c, j.formulas, defaults);
    // The deductor of an employee: his location's PAN, TAN and address where it has them.
    const TaxFormNames names = namesOf(c.fyStart);
    // The period with the employer: from the day of joining within the year, to the day of
    // leaving within it.
    j.params = {c.fyStart, c.fyEnd, c.fyStart, c.fyStart, c.fyEnd, c.fyEnd, d.pan, d.tan, d.address};
    const QString regime = regimeColumn(c.fyStart, names, j.params);
    const QString incomes = admissibleIncomes(c.fyStart, j.params);
    // The run key is bound twice, for the joins to WK80C and WKTDSDEP, and the year last for the
    // WHERE clause.
    j.params << runKey << runKey << c.fyId;
    // The inner join to WK80C leaves out anyone without a first row there in this run, while the
    // outer join to WKTDSDEP keeps employees without deposits. ROW_NO = 1 in both joins stops
    // further work rows from multiplying the employee. TAX_ON_INCOME adds the rebate back to TDS.
    // The pieces of the address are wrapped in COALESCE tests because joining text with a NULL
    // would make the whole address NULL.
    j.sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PAN_NO, EMP.ADDRESS, EMP.DOJ, EMP.DOR, "
        "CASE WHEN EMP.DOJ > ? AND EMP.DOJ <= ? THEN EMP.DOJ ELSE ? END AS PERIOD_FROM, "
        "CASE WHEN EMP.DOR >= ? AND EMP.DOR < ? THEN EMP.DOR ELSE ? END AS PERIOD_TO, "
        "COALESCE(DESIGM.FIELD_NAME, '') AS DESIG_NAME, "
        "CASE WHEN COALESCE(LOCATION.PAN_NO, '') <> '' THEN LOCATION.PAN_NO ELSE ? END AS DEDUCTOR_PAN, "
        "CASE WHEN COALESCE(LOCATION.TAN_NO, '') <> '' THEN LOCATION.TAN_NO ELSE ? END AS DEDUCTOR_TAN, "
        "CASE WHEN COALESCE(LOCATION.ADDRESS, '') <> '' THEN LOCATION.ADDRESS "
        "|| CASE WHEN COALESCE(LCITY.FIELD_NAME, '') <> '' THEN ', ' || LCITY.FIELD_NAME ELSE '' END "
        "|| CASE WHEN COALESCE(LOCATION.PIN_NO, '') <> '' THEN ' - ' || LOCATION.PIN_NO ELSE '' END ELSE ? END AS DEDUCTOR_ADDRESS, "
        ) + regime + QStringLiteral(", "
        "FORM16.SALARY_INCOME - FORM16.STANDARD_DEDUCTION AS CHARGEABLE, FORM16.QFL_80TTA + FORM16.QFL_80TTB AS QFL_80TT, "
        "FORM16.QFL_80C + FORM16.QFL_80D + FORM16.QFL_80TTA + FORM16.QFL_80TTB AS VIA_TOTAL, FORM16.TDS + FORM16.TDS_REBATE AS TAX_ON_INCOME, "
        "FORM16.GAMOUNT, FORM16.GAMOUNT_12BA, FORM16.EX_INCOME, FORM16.GGROSS_SALARY, FORM16.EGROSS_SALARY, FORM16.RENT_HRA_EXEMPTION, "
        "FORM16.TGROSS_SALARY, FORM16.STANDARD_DEDUCTION, FORM16.PTAX, FORM16.SALARY_INCOME, ") + incomes + QStringLiteral(
        "FORM16.GTI, FORM16.TOT_80C, FORM16.QFL_80C, FORM16.QFL_80CCD2, FORM16.QFL_80CCD_1B, FORM16.TOT_80D, FORM16.QFL_80D, "
        "FORM16.QFL_80TTA, FORM16.QFL_80TTB, FORM16.TAXABLE_INCOME, FORM16.TDS, FORM16.TDS_REBATE, FORM16.SC, FORM16.CESS, "
        "FORM16.TOT_TDS, FORM16.SECTION_89, FORM16.TAX_PAYBLE, FORM16.TDS_DED, FORM16.BALANCE_TDS, FORM16.RWTDS_DED, "
        "FORM16.TDS_DED_Q1, FORM16.TDS_DED_Q2, FORM16.TDS_DED_Q3, FORM16.TDS_DED_Q4, "
        "WKTDSDEP.DEP_Q1, WKTDSDEP.DEP_Q2, WKTDSDEP.DEP_Q3, WKTDSDEP.DEP_Q4 "
        "FROM EMP INNER JOIN FORM16 ON EMP.EMP_ID = FORM16.EMP_ID "
        "INNER JOIN WK80C ON EMP.EMP_ID = WK80C.EMP_ID AND WK80C.RUN_KEY = ? AND WK80C.ROW_NO = 1 "
        "LEFT OUTER JOIN WKTDSDEP ON EMP.EMP_ID = WKTDSDEP.EMP_ID AND WKTDSDEP.RUN_KEY = ? AND WKTDSDEP.ROW_NO = 1 "
        "LEFT OUTER JOIN LOCATION ON EMP.LOCATION = LOCATION.ID "
        "LEFT OUTER JOIN ALLMST LCITY ON LOCATION.CITY = LCITY.ID "
        "LEFT OUTER JOIN ALLMST DESIGM ON EMP.DESIG = DESIGM.ID "
        "WHERE EMP.EMP_NAME <> '' AND FORM16.FY_ID = ?");
    j.sql += payroll::userLocationFilter(c, j.params) + employeeFilter(ids, j.params) + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID");
    // The year's first and last day, for a layout of the program folder that still prints them
    // in place of each employee's period (PERIOD_FROM, PERIOD_TO).
    j.formulas.insert(QStringLiteral("MFDATE"), c.fyStart.toString(QStringLiteral("dd/MM/yyyy")));
    j.formulas.insert(QStringLiteral("MTDATE"), c.fyEnd.toString(QStringLiteral("dd/MM/yyyy")));
    // The year as the law in force names it: the assessment year, and from 2026-27 the tax year.
    j.formulas.insert(QStringLiteral("MAYEAR"), names.yearOffset == 1 ? assessmentYear(c.fyStart, c.fyEnd)
                                                                      : QStringLiteral("%1-%2").arg(c.fyStart.year()).arg(c.fyEnd.year()));
    j.formulas.insert(QStringLiteral("MYEAR_CAPTION"), names.year);
    j.formulas.insert(QStringLiteral("MFORM_NAME"), names.form16.toUpper());
    j.formulas.insert(QStringLiteral("MCERTIFICATE"), names.certificate);
    j.formulas.insert(QStringLiteral("MFORM_RULE"), names.formRule);
    j.formulas.insert(QStringLiteral("MREBATE_CAPTION"), QStringLiteral("13. Rebate u/s %1").arg(names.section87a));
    // Part B's lines as the Act of the year numbers the provisions they cite.
    const auto sec = [&names](const char* what) { return names.section(what); };
    const QString form12ba = names.form12ba;
    j.formulas.insert(QStringLiteral("MCAP_SALARY"), QStringLiteral("  (a) Salary as per provisions contained in %1").arg(sec("salary")));
    j.formulas.insert(QStringLiteral("MCAP_PERQUISITES"),
                      QStringLiteral("  (b) Value of perquisites under %1 (as per %2, wherever applicable)").arg(sec("perquisites"), form12ba));
    j.formulas.insert(QStringLiteral("MCAP_EXEMPT"), QStringLiteral("2. Less: Allowances to the extent exempt under %1").arg(sec("exemptions")));
    j.formulas.insert(QStringLiteral("MCAP_HRA"), QStringLiteral("     of which house rent allowance under %1").arg(sec("hra")));
    // The section is named again after "standard deduction" only when it differs from the one that
    // heads the line, so a law with one section for both does not print it twice. The tax on
    // employment below follows the same rule.
    j.formulas.insert(QStringLiteral("MCAP_STANDARD"),
                      QStringLiteral("4. Less: Deductions under %1: (a) standard deduction%2")
                          .arg(sec("salaryDeductions"),
                               sec("standardDeduction") == sec("salaryDeductions") ? QString() : QStringLiteral(" under ") + sec("standardDeduction")));
    j.formulas.insert(QStringLiteral("MCAP_PTAX"),
                      QStringLiteral("                                          (c) tax on employment%1")
                          .arg(sec("taxOnEmployment") == sec("salaryDeductions") ? QString() : QStringLiteral(" under ") + sec("taxOnEmployment")));
    j.formulas.insert(QStringLiteral("MCAP_VIA"), QStringLiteral("9. Deductions under %1").arg(sec("chapterDeductions")));
    j.formulas.insert(QStringLiteral("MCAP_80C"), QStringLiteral("  (a) %1: gross").arg(sec("d80C")));
    j.formulas.insert(QStringLiteral("MCAP_80C_ALLOWED"), QStringLiteral("        deductible (with %1)").arg(sec("d80CCD2")));
    j.formulas.insert(QStringLiteral("MCAP_80CCD2"), QStringLiteral("  (b) employer's contribution under %1").arg(sec("d80CCD2")));
    j.formulas.insert(QStringLiteral("MCAP_80CCD1B"), QStringLiteral("  (c) contribution under %1").arg(sec("d80CCD1B")));
    j.formulas.insert(QStringLiteral("MCAP_80D"), QStringLiteral("  (d) %1").arg(sec("d80DtoU")));
    j.formulas.insert(QStringLiteral("MCAP_80TT"), QStringLiteral("  (e) %1").arg(sec("d80TT")));
    j.formulas.insert(QStringLiteral("MCAP_VIA_TOTAL"), QStringLiteral("10. Aggregate of deductible amount under %1").arg(sec("chapterDeductions")));
    j.formulas.insert(QStringLiteral("MCAP_RELIEF"), QStringLiteral("17. Relief under %1").arg(sec("relief")));
    // Five places let the quarters 1 to 4 serve as indexes, and place 0 stays unused. Rows with
    // another SRNO are skipped so they cannot write outside the list; of two rows with the same
    // number the later one read wins.
    QStringList acks(5);
    for (const QSqlRecord& r : c.db.rows(QStringLiteral("SELECT SRNO, FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY SRNO"), {QStringLiteral("ACK")}))
        if (r.value(0).toInt() >= 1 && r.value(0).toInt() <= 4)
            acks[r.value(0).toInt()] = r.value(1).toString();
    // All four formulas are set even when a quarter has no row, so such a quarter prints empty
    // text.
    for (int q = 1; q <= 4; ++q)
        j.formulas.insert(QStringLiteral("MACK%1").arg(q), acks[q]);
    j.formulas.insert(QStringLiteral("MDATE"), certificateDate);
    j.formulas.insert(QStringLiteral("MPARTAB"), partBOnly ? 1 : 0);
    return j;
}

// Gives one row for each perquisite line of the employee. It reads the year's stored records and
// needs no run key; an empty ids list takes everyone the other filters allow.
OutputJob form12baJob(const payroll::PayrollContext& c, const QList<int>& ids, const QString& certificateDate, const SqlFragment& criteria)
{
    OutputJob j;
    j.templateName = QStringLiteral("FORM12BA");
    // No defaults are passed here, unlike for Form 16, so a blank person, designation or address
    // in the company record stays blank. The company's PAN is not used by the query.
    const Deductor d = deductorFormulas(c, j.formulas);
    const TaxFormNames names = namesOf(c.fyStart);
    // The profits in lieu of salary are cited by the section of the Act in force; the other lines
    // are printed as the perquisite list names them.
    const QString profits = QStringLiteral("TOTAL VALUE OF PROFITS IN LIEU OF SALARY AS PER 17(3)");
    const QString profitsCaption = QStringLiteral("Total value of profits in lieu of salary as per %1").arg(names.section("profitsInLieu"));
    // In the order of the placeholders: the TAN and address fallbacks, the head to find and its
    // caption, the year's two ends for the first deposit and again for the last, and the year id
    // for the lines and for the inner search for the latest record.
    j.params = {d.tan, d.address, profits, profitsCaption, c.fyStart, c.fyEnd, c.fyStart, c.fyEnd, c.fyId, c.fyId};
    // Only employees with an income-tax record of the year have a statement. The employer's TAN and
    // address are the employee's location's where it has them.
    j.sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PAN_NO, COALESCE(DESIGM.FIELD_NAME, '') AS DESIG_NAME, "
        "CASE WHEN UPPER(COALESCE(DESIGM.FIELD_NAME, '')) = 'DIRECTOR' THEN 'Yes' ELSE 'No' END AS DIRECTOR_YN, "
        "CASE WHEN COALESCE(LOCATION.TAN_NO, '') <> '' THEN LOCATION.TAN_NO ELSE ? END AS DEDUCTOR_TAN, "
        "CASE WHEN COALESCE(LOCATION.ADDRESS, '') <> '' THEN LOCATION.ADDRESS "
        "|| CASE WHEN COALESCE(LCITY.FIELD_NAME, '') <> '' THEN ', ' || LCITY.FIELD_NAME ELSE '' END "
        "|| CASE WHEN COALESCE(LOCATION.PIN_NO, '') <> '' THEN ' - ' || LOCATION.PIN_NO ELSE '' END ELSE ? END AS DEDUCTOR_ADDRESS, "
        "FORM12BA.SRNO, CASE WHEN UPPER(TRIM(FORM12BA.HEAD)) = ? THEN ? ELSE FORM12BA.HEAD END AS HEAD, FORM12BA.GAMOUNT, "
        "FORM12BA.EAMOUNT, FORM12BA.TAMOUNT, F.TAMOUNT AS SALARY_OTHER, F.TDS_DED, F.TAX_EMPLR, F.TDS_DED + F.TAX_EMPLR AS TAX_PAID, "
        "(SELECT MIN(TDSDEP.DEPOSIT_DATE) FROM TDSDEP INNER JOIN TDSDEPE ON TDSDEPE.TDSDEP_ID = TDSDEP.ID INNER JOIN ATTS ON ATTS.ID = TDSDEPE.ATTS_ID "
        "WHERE ATTS.EMP_ID = EMP.EMP_ID AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?) AS FIRST_DEPOSIT, "
        "(SELECT MAX(TDSDEP.DEPOSIT_DATE) FROM TDSDEP INNER JOIN TDSDEPE ON TDSDEPE.TDSDEP_ID = TDSDEP.ID INNER JOIN ATTS ON ATTS.ID = TDSDEPE.ATTS_ID "
        "WHERE ATTS.EMP_ID = EMP.EMP_ID AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?) AS LAST_DEPOSIT "
        "FROM EMP INNER JOIN FORM12BA ON EMP.EMP_ID = FORM12BA.EMP_ID "
        "INNER JOIN FORM16 F ON F.EMP_ID = EMP.EMP_ID AND F.FY_ID = FORM12BA.FY_ID "
        "LEFT OUTER JOIN LOCATION ON EMP.LOCATION = LOCATION.ID "
        "LEFT OUTER JOIN ALLMST LCITY ON LOCATION.CITY = LCITY.ID "
        "LEFT OUTER JOIN ALLMST DESIGM ON EMP.DESIG = DESIGM.ID "
        "WHERE FORM12BA.FY_ID = ? AND F.ID = (SELECT MAX(G.ID) FROM FORM16 G WHERE G.EMP_ID = EMP.EMP_ID AND G.FY_ID = ?)");
    // The filters and then the caller's criteria extend the WHERE clause, so they must come after
    // the values above and before ORDER BY is added.
    j.sql += payroll::userLocationFilter(c, j.params) + employeeFilter(ids, j.params);
    criteria.appendTo(j.sql, j.params);
    j.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, FORM12BA.SRNO");
    // The closing year is cut to two digits and padded with a zero, so 2025 and 2026 give
    // "2025-26" and a year ending in 2100 would give "00" and not "0".
    const QString year = names.period + QLatin1Char(' ') + QStringLiteral("%1-%2").arg(c.fyStart.year()).arg(c.fyEnd.year() % 100, 2, 10, QLatin1Char('0'));
    j.title = names.form12ba;
    j.formulas.insert(QStringLiteral("MFORM_NAME"), names.form12ba.toUpper());
    j.formulas.insert(QStringLiteral("MFORM_RULE"), names.section("form12baRule"));
    j.formulas.insert(QStringLiteral("MYEAR"), year);
    j.formulas.insert(QStringLiteral("MDATE"), certificateDate);   // as typed
    j.formulas.insert(QStringLiteral("MYEAR_CAPTION"), QStringLiteral("7. %1").arg(names.period));
    j.formulas.insert(QStringLiteral("MYEAR_TEXT"), QStringLiteral("%1-%2").arg(c.fyStart.year()).arg(c.fyEnd.year() % 100, 2, 10, QLatin1Char('0')));
    j.formulas.insert(QStringLiteral("MTITLE"), QStringLiteral("%1 - Statement of perquisites, %2").arg(names.form12ba, year));
    const QString rule = names.section("perquisiteRule");
    // A year without a rule to cite prints the plain heading instead of empty brackets.
    j.formulas.insert(QStringLiteral("MCAP_NATURE"), rule.isEmpty() ? QStringLiteral("Nature of perquisites") : QStringLiteral("Nature of perquisites (%1)").arg(rule));
    j.formulas.insert(QStringLiteral("MCAP_TAX_DEDUCTED"), QStringLiteral("(a) Tax deducted from salary of the employee under %1").arg(names.section("taxDeducted")));
    j.formulas.insert(QStringLiteral("MCAP_TAX_EMPLOYER"),
                      QStringLiteral("(b) Tax paid by employer on behalf of the employee under %1").arg(names.section("taxPaidByEmployer")));
    // The company name is read back from the formulas and not from the context, because
    // deductorFormulas may have replaced a blank one with the name in the company record. That
    // call must therefore come first.
    j.formulas.insert(QStringLiteral("MDECLARATION"),
                      QStringLiteral("do hereby declare on behalf of %1 that the information given above is based on the books of account, documents "
                                     "and other relevant records or information available with us and the details of value of each such perquisite "
                                     "are in accordance with %2 and rules framed thereunder and that such information is true and correct.")
                          .arg(j.formulas.value(QStringLiteral("MCOMPANY")).toString(), names.section("perquisiteSection")));
    return j;
}

QString signingFolder()
{
    // The outer folder is narrowed before the inner one, so the inner folder is not left under a
    // parent that others can enter. Only the inner path is returned.
    privateFolder(QStringLiteral("DigitalSign"));
    return privateFolder(QStringLiteral("DigitalSign/UnSigned"));
}

QString signingProgram()
{
    // The path is relative, so the caller has to resolve it before starting the program.
    return QStringLiteral("DigitalSign/DigitalSign.exe");
}

} // namespace zorv::tax
