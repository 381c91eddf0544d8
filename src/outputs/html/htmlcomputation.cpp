/*
 * Builds the HTML sheet that joins one employee's pay for a month with the income-tax computation
 * of the year, by appending fragments to a single string in print order. The entry point looks up
 * the employee's month first and returns an empty string when there is none; the employee block,
 * pay lines, net pay and tax section follow. The tax section combines the FORM16 row of the year,
 * work tables filled per employee and workstation, and the tax tables that decide which optional
 * rows appear. A missing FORM16 or work row throws, so a half-built document is not returned. The
 * cell helpers insert content as given, so database text must be escaped before it reaches them.
 */
#include "outputs/html/htmlslip.h"
#include "outputs/html/htmlsupport_p.h"

#include "foundation/money/moneytext.h"
#include "tax/taxtables.h"

#include <QLocale>
#include <stdexcept>

namespace zorv::reports::html {

using namespace detail;

namespace {

// Opens a font element that the format strings of c and c0 close, so a new use needs its own
// closing tag.
const char* kSmall = "<font face=\"Verdana\" size=\"1\">";

// A cell at font size 1, height 10: `align` "left", "right", "center" or blank.
QString c(const char* align, const char* width, const QString& content, int height = 10)
{
    // A blank `align` drops the attribute altogether instead of writing an empty one.
    const QString a = *align ? QStringLiteral(" align=\"%1\"").arg(QLatin1String(align)) : QString();
    // The content goes in with the last arg call. Placed earlier, a percent sign followed by a
    // digit in a name or caption would be taken as a marker by the calls after it.
    return QStringLiteral("<td%1 width=\"%2\" height=\"%3\">%4%5</font></td>")
        .arg(a, QLatin1String(width))
        .arg(height)
        .arg(QLatin1String(kSmall), content.isEmpty() ? QStringLiteral(" ") : content);
}

// A cell that stays empty (no single space) when `content` is.
QString c0(const char* align, const char* width, const QString& content)
{
    // One arg call fills all four markers in a single pass, so marker-like text in the content
    // stays as it is. The align attribute is written unconditionally here, so callers pass a real
    // alignment and not a blank.
    return QStringLiteral("<td align=\"%1\" width=\"%2\" height=\"10\">%3%4</font></td>")
        .arg(QLatin1String(align), QLatin1String(width), QLatin1String(kSmall), content);
}

// Hides only an exact zero: -250 still prints, which is what sets this apart from shownAboveZero.
QString blankWhenZero(double v)
{
    return v == 0 ? QStringLiteral(" ") : plain(v);
}

// Zero and negative values both give `otherwise`. Callers pass a single space for cells made by c
// and an empty string for those made by c0.
QString shownAboveZero(double v, const QString& otherwise)
{
    return v > 0 ? plain(v) : otherwise;
}

// A null or non-numeric column reads as 0, so the blank-cell helpers treat a missing amount like a
// zero one.
double num(const QSqlRecord& r, const QString& column)
{
    return r.value(column).toDouble();
}

// Takes a QString name because the numbered HEAD columns are put together at run time. The result
// is already escaped and must not be escaped again.
QString str(const QSqlRecord& r, const QString& column)
{
    const QVariant v = r.value(column);
    return v.isNull() ? QString() : escape(v.toString());
}

// Appends a complete table of its own. The values come through text, which escapes them, or
// through dmy, which yields only digits and slashes or nothing.
void employeeBlock(QString& h, const QSqlRecord& e)
{
    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"100\" cellspacing=\"0\" cellpadding=\"0\">");
    // Two caption and value pairs share a row, with widths 10 + 40 + 10 + 40 making 100 percent.
    // The lambda does no escaping, so the values must arrive ready for HTML.
    const auto row = [&](const char* a, const QString& av, const char* b, const QString& bv) {
        h += QStringLiteral("<tr>") + c("", "10%", QLatin1String(a)) + c("", "40%", av) + c("", "10%", QLatin1String(b))
            + c("", "40%", bv) + QStringLiteral("</tr>");
    };
    row("Emp.Code", text(e, "EMP_CODE"), "Location", text(e, "LOCATION_NAME"));
    row("Name", text(e, "EMP_NAME"), "Bank/MICR", text(e, "BANK_NAME_NAME"));
    row("Department", text(e, "DEPT_NAME"), "Bank Account No", text(e, "BANK_AC_NO"));
    row("Designation", text(e, "DESIG_NAME"), "Cost Centre", text(e, "COST_CENTER"));
    // The step comes from UDF1 and its caption is fixed text, so an employee without a step still
    // shows "Step :" after the grade.
    row("Grade", text(e, "GRADE_NAME") + QStringLiteral(" Step : ") + text(e, "UDF1"), "PAN No.", text(e, "PAN_NO"));
    row("DOB", dmy(e.value(QStringLiteral("DOB"))), "PF No.", text(e, "PF_NO"));
    h += QStringLiteral("<tr>") + c("", "10%", QStringLiteral("DOJ")) + c("", "40%", dmy(e.value(QStringLiteral("DOJ"))))
        + QStringLiteral("</tr></table>");
}

// The lines of the side with a payable amount: a head whose month pays nothing is left out.
std::vector<SalaryLine> paidLines(const payroll::PayrollContext& ctx, int empId, bool earnings)
{
    std::vector<SalaryLine> out;
    // Only an exact zero in `paid` drops a line. A negative amount, such as a recovery of -300,
    // stays, and the order given by salaryLines is kept.
    for (const SalaryLine& l : salaryLines(ctx, empId, earnings))
        if (l.paid != 0)
            out.push_back(l);
    return out;
}

// Amounts of a line in whole rupees; the totals are the sums as they stand.
void salaryTable(QString& h, const payroll::PayrollContext& ctx, int empId)
{
    const std::vector<SalaryLine> earnings = paidLines(ctx, empId, true);
    const std::vector<SalaryLine> deductions = paidLines(ctx, empId, false);
    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"20\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
        + c("center", "20%", QStringLiteral("Earning")) + c("center", "10%", QStringLiteral("Days\\Hours"))
        + c("center", "10%", QStringLiteral("Rate")) + c("center", "10%", QStringLiteral("For the Month"))
        + c("center", "10%", QStringLiteral("Arrear")) + c("center", "10%", QStringLiteral("Amount"))
        + c("center", "20%", QStringLiteral("Deductions")) + c("center", "10%", QStringLiteral("Amount")) + QStringLiteral("</tr>");
    // These add up the unrounded amounts, and plain prints them with their decimals: two lines of
    // 1000.40 give a total of 2000.8 although the lines themselves show whole rupees.
    double paid = 0, arrear = 0, deducted = 0;
    // The longer side sets the row count. With 7 earnings and 4 deductions there are 7 rows, and
    // the two heads in a row are paired by position alone.
    const size_t rows = std::max(earnings.size(), deductions.size());
    for (size_t i = 0; i < rows; ++i) {
        h += QStringLiteral("<tr>");
        if (i < earnings.size()) {
            const SalaryLine& l = earnings[i];
            paid += l.paid;
            arrear += l.arrear;
            h += c("left", "20%", escape(l.head)) + c("right", "10%", QStringLiteral("0")) + c("right", "10%", QStringLiteral("0"))
                + c("right", "10%", money0(l.paid)) + c("right", "10%", money0(l.arrear))
                + c("right", "10%", money0(l.paid - l.arrear));
        } else if (i < deductions.size()) {
            // Six blank cells stand in for the earning columns once that list has run out. Without
            // them the remaining deductions would slide to the left edge of the table.
            h += c("left", "20%", {}) + c("right", "10%", {}) + c("right", "10%", {}) + c("right", "10%", {})
                + c("right", "10%", {}) + c("right", "10%", {});
        }
        if (i < deductions.size()) {
            const SalaryLine& l = deductions[i];
            // Deductions are shown and totalled without their arrears: a line paid 500 with 100 of
            // arrears adds 400.
            deducted += l.paid - l.arrear;
            h += c("left", "20%", escape(l.head)) + c("right", "10%", money0(l.paid - l.arrear));
        }
        h += QStringLiteral("</tr>");
    }
    h += QStringLiteral("<tr>") + c("left", "20%", QStringLiteral("Total Payables")) + c("left", "10%", {}) + c("left", "10%", {})
        + c("right", "10%", plain(paid)) + c("right", "10%", plain(arrear)) + c("right", "10%", plain(paid - arrear))
        + c("left", "20%", QStringLiteral("Deductions")) + c("right", "10%", plain(deducted)) + QStringLiteral("</tr></table>");
}

// The employee's first work row of the workstation's last tax run in a slot table.
std::optional<QSqlRecord> workRow(const payroll::PayrollContext& ctx, const char* table, int empId, const QString& workstation)
{
    // A table name cannot be a bound parameter, so it is formatted into the statement. Pass only
    // names fixed in the code, as both calls do; the employee and workstation stay bound.
    return ctx.db.row(QStringLiteral("SELECT * FROM %1 WHERE EMP_ID = ? AND USER_NAME = ? ORDER BY ROW_NO").arg(QLatin1String(table)),
                      {empId, workstation});
}

// Must be called while a table is open: the first thing it appends is a row, and it then closes
// that table itself. GenerateComputationHTML leaves the table of the amount in words open for this
// purpose.
void taxSection(QString& h, const payroll::PayrollContext& ctx, int empId, const QString& cityType, const QString& workstation)
{
    h += QStringLiteral("<tr>") + c("center", "100%", QStringLiteral("<font size=\"2\">Computation Sheet For The Financial Year %1-%2</font>")
                                                          .arg(ctx.fyStart.year())
                                                          .arg(ctx.fyEnd.year()),
                                    20)
        + QStringLiteral("</tr></table>");

    // This row supplies the figures of the later tables as well, so it is read and checked before
    // any of them is started.
    const std::optional<QSqlRecord> f = ctx.db.row(QStringLiteral("SELECT * FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ? ORDER BY ID"),
                                                   {ctx.fyId, empId});
    // Without the year's tax record there is no computation sheet at all.
    if (!f)
        throw std::runtime_error("No income-tax computation of the year for this employee.");

    // Nine columns whose widths add up to 100 percent: five for the salary heads, two for
    // deductions and two for the tax deducted. The rows and the total line below must keep the
    // same cells in the same order.
    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"20\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
        + c("center", "15%", QStringLiteral("Particulars")) + c("center", "10%", QStringLiteral("Paid upto This Month"))
        + c("center", "10%", QStringLiteral("Total Estimate for the year")) + c("center", "10%", QStringLiteral("Exempt Amount"))
        + c("center", "10%", QStringLiteral("Taxable Amount"))
        + c("center", "13%", QStringLiteral("Deduction Under section 80 D to 80 U")) + c("center", "10%", QStringLiteral("Amount"))
        + c("center", "12%", QStringLiteral("Details of Tax Deducted")) + c("center", "10%", QStringLiteral("Amount"))
        + QStringLiteral("</tr>");
    double sa = 0, sg = 0, se = 0, st = 0, sd = 0, stds = 0;
    // The values are read by position, so a change to the select list must be matched in the
    // value() indexes below: 0 to 4 are the salary head and its amounts, 5 and 6 the deduction, 7
    // and 8 the tax month and its amount. Rows with UPDATEYN other than 1 are left out of both the
    // lines and the totals.
    for (const QSqlRecord& w : ctx.db.rows(QStringLiteral("SELECT AHEAD, AAMOUNT, GAMOUNT, EAMOUNT, TAMOUNT, DHEAD, DAMOUNT, "
                                                          "TDS_MONTH, TDS_AMOUNT FROM WKCOMPUTE WHERE EMP_ID = ? AND UPDATEYN = 1 "
                                                          "AND USER_NAME = ? ORDER BY ID"),
                                           {empId, workstation})) {
        const double a = w.value(1).toDouble(), g = w.value(2).toDouble(), e = w.value(3).toDouble(), t = w.value(4).toDouble();
        const double d = w.value(6).toDouble(), tds = w.value(8).toDouble();
        sa += a;
        sg += g;
        se += e;
        st += t;
        sd += d;
        stds += tds;
        // A row may carry a salary head without a tax month. The date is then invalid and its cell
        // stays empty, as formatting goes ahead only for a valid one. The C locale keeps month
        // names in English, for example "Apr/2024".
        const QDate month = db::toDate(w.value(7));
        h += QStringLiteral("<tr>") + c("left", "15%", escape(w.value(0).toString())) + c("right", "10%", blankWhenZero(a))
            + c("right", "10%", blankWhenZero(g)) + c("right", "10%", blankWhenZero(e)) + c("right", "10%", blankWhenZero(t))
            + c("left", "13%", escape(w.value(5).toString())) + c("right", "10%", blankWhenZero(d))
            + c0("left", "12%", month.isValid() ? QLocale::c().toString(month, QStringLiteral("MMM/yyyy")) : QString())
            + c("center", "10%", blankWhenZero(tds)) + QStringLiteral("</tr>");
    }
    // Totals go through plain and not blankWhenZero, so a column without amounts ends in a visible
    // 0.
    h += QStringLiteral("<tr>") + c("left", "15%", QStringLiteral("Total")) + c("right", "10%", plain(sa)) + c("right", "10%", plain(sg))
        + c("right", "10%", plain(se)) + c("right", "10%", plain(st)) + c("left", "13%", QStringLiteral("Tot.Deduction"))
        + c("right", "10%", plain(sd)) + c("left", "12%", QStringLiteral("Total")) + c("right", "10%", plain(stds))
        + QStringLiteral("</tr></table>");

    const std::optional<QSqlRecord> perks = workRow(ctx, "WK12BA", empId, workstation);
    const std::optional<QSqlRecord> invest = workRow(ctx, "WK80C", empId, workstation);
    // The workstation's last tax run writes both rows for every employee it puts on the sheet:
    // without them the employee was not computed there, and there is no document.
    if (!perks || !invest)
        throw std::runtime_error("No income-tax computation of this computer's last run for this employee.");
    // The four lambdas read numbered slots by joining a stem and a number: pk("GAMOUNT", 3) reads
    // GAMOUNT3 and pkHead(3) reads HEAD3 of the WK12BA row, while inv(3) and invHead(3) read
    // AMOUNT3 and HEAD3 of the WK80C row.
    const auto pk = [&](const char* stem, int n) { return perks ? num(*perks, QLatin1String(stem) + QString::number(n)) : 0.0; };
    const auto pkHead = [&](int n) { return perks ? str(*perks, QStringLiteral("HEAD") + QString::number(n)) : QString(); };
    const auto inv = [&](int n) { return invest ? num(*invest, QStringLiteral("AMOUNT") + QString::number(n)) : 0.0; };
    const auto invHead = [&](int n) { return invest ? str(*invest, QStringLiteral("HEAD") + QString::number(n)) : QString(); };

    // The first row does two jobs: on the left it holds the previous employer's figures from
    // FORM16, on the right it is the heading of the investment list that runs down the rows below.
    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"200\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
        + c("left", "25%", QStringLiteral("Income from previous employer")) + c("right", "10%", blankWhenZero(num(*f, QStringLiteral("EX_INCOME"))))
        + c("right", "10%", blankWhenZero(num(*f, QStringLiteral("EX_EXEMPTION"))))
        + c("right", "10%", blankWhenZero(num(*f, QStringLiteral("EX_TAXABLE"))))
        + c("left", "25%", QStringLiteral("Investment  u/s 80C, 80CCC")) + c("center", "10%", QStringLiteral("Amount")) + QStringLiteral("</tr>");
    // Slot 1 stands outside the loop because it carries the "Perquisites" caption and centres
    // nothing. Its investment head is shown only with an amount above zero, unlike the later
    // slots, which print the head regardless.
    h += QStringLiteral("<tr>") + c("left", "25%", QStringLiteral("Perquisites") + (pk("GAMOUNT", 1) > 0 ? pkHead(1) : QStringLiteral(" ")))
        + c("right", "10%", shownAboveZero(pk("GAMOUNT", 1), QStringLiteral(" ")))
        + c("right", "10%", shownAboveZero(pk("EAMOUNT", 1), QStringLiteral(" ")))
        + c("right", "10%", shownAboveZero(pk("TAMOUNT", 1), QStringLiteral(" ")))
        + c("left", "25%", inv(1) > 0 ? invHead(1) : QStringLiteral(" ")) + c("right", "10%", blankWhenZero(inv(1))) + QStringLiteral("</tr>");
    // Slots 2 to 19 pair a perquisite with an investment by number only. The perquisite cells use
    // c0 and stay truly empty when there is no positive amount; the investment cells use c and
    // hold a space.
    for (int n = 2; n <= 19; ++n)
        h += QStringLiteral("<tr>") + c0("center", "25%", pk("GAMOUNT", n) > 0 ? pkHead(n) : QString())
            + c0("right", "10%", shownAboveZero(pk("GAMOUNT", n), {})) + c0("right", "10%", shownAboveZero(pk("EAMOUNT", n), {}))
            + c0("right", "10%", shownAboveZero(pk("TAMOUNT", n), {})) + c("left", "25%", invHead(n))
            + c("right", "10%", blankWhenZero(inv(n))) + QStringLiteral("</tr>");
    // Investments have a twentieth slot that this table gives no perquisite, hence the four blank
    // cells before it.
    h += QStringLiteral("<tr>") + c("left", "25%", {}) + c("left", "10%", {}) + c("left", "10%", {}) + c("left", "10%", {})
        + c("left", "25%", invHead(20)) + c("right", "10%", blankWhenZero(inv(20))) + QStringLiteral("</tr></table>");

    // These totals are read from FORM16 and not summed from the slots above, so they show what was
    // stored with the tax record.
    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"20\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
        + c("left", "20%", QStringLiteral("Gross Salary.")) + c("right", "15%", plain(num(*f, QStringLiteral("GGROSS_SALARY"))))
        + c("right", "15%", plain(num(*f, QStringLiteral("EGROSS_SALARY")))) + c("right", "15%", plain(num(*f, QStringLiteral("TGROSS_SALARY"))))
        + c("left", "25%", QStringLiteral("Total Investment")) + c("right", "10%", blankWhenZero(num(*f, QStringLiteral("TOT_80C"))))
        + QStringLiteral("</tr></table>");

    // What the year's law has: the regime chosen, the standard deduction, the rebate, the cess's name.
    const tax::TaxTables tables = tax::TaxTables::load();
    // When regimeOf gives no regime for the stored value, the sheet falls back to the old one.
    // This choice also selects the year table below, and with it the optional rows.
    const tax::Regime regime = tables.regimeOf(ctx.fyStart, f->value(QStringLiteral("TAX_REGIME")).toString()).value_or(tax::Regime::Old);
    // The year's table may be absent. The checks of `year` below then leave out the standard
    // deduction and rebate rows and use the plain "Education Cess" caption, while the rest of the
    // sheet still prints.
    const std::optional<tax::YearTable> year = tables.year(regime, ctx.fyStart);
    const bool regimeChoice = tables.offersChoice(ctx.fyStart);
    const bool standardDeduction = year && year->standardDeduction > 0;
    const bool rebate = year && year->rebateMax > 0;
    const QString cessCaption = year && year->cess ? QStringLiteral("Health and Education Cess") : QStringLiteral("Education Cess");

    // Null and zero both print as 0 here, so the rows of the final table show a figure where the
    // tables above would leave a blank.
    const auto v = [&](const char* column) { return plain(num(*f, QLatin1String(column))); };
    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"20\" cellspacing=\"0\" cellpadding=\"0\">");
    // Five cells make a row: 35 + 15 + 15 + 25 + 10 = 100 percent. A caller that changes the side
    // widths must keep their sum at 35, as the 20 and 15 of the salary income row do. Blank cells
    // are aligned left unless the last argument says otherwise.
    const auto row = [&](const QString& caption, const QString& second, const QString& third, const QString& side, const QString& sideValue,
                         const char* sideWidth = "25%", const char* valueWidth = "10%", const char* blankValueAlign = "left") {
        h += QStringLiteral("<tr>") + c("left", "35%", caption) + c(second.isEmpty() ? "left" : "right", "15%", second)
            + c(third.isEmpty() ? "left" : "right", "15%", third) + c("left", sideWidth, side)
            + c(sideValue.isEmpty() ? blankValueAlign : "right", valueWidth, sideValue) + QStringLiteral("</tr>");
    };
    // The side column leaves a zero qualifying amount blank, whereas the 80C deduction row further
    // down prints the same column as 0.
    const double qfl80c = num(*f, QStringLiteral("QFL_80C"));
    if (regimeChoice)
        row(QStringLiteral("Tax Regime"), {}, regime == tax::Regime::New ? QStringLiteral("New Regime") : QStringLiteral("Old Regime"), {}, {});
    row({}, {}, {}, QStringLiteral("Qualifying Amt. for Deduction"), qfl80c == 0 ? QString() : plain(qfl80c));
    row(QStringLiteral("Less :Professional Tax "), v("PTAX"), v("PTAX"), QStringLiteral("Under Section 89"), v("TOT_89"));
    if (standardDeduction)
        row(QStringLiteral("Less : Standard Deduction u/s 16(ia)"), {}, v("STANDARD_DEDUCTION"), {}, {});
    // The name of perquisite slot 1 is joined to the caption under the same condition as in the
    // perquisite table: its gross amount must be above zero.
    row(QStringLiteral("Income From Salary") + (pk("GAMOUNT", 1) > 0 ? pkHead(1) : QString()), {}, v("SALARY_INCOME"), {}, {}, "20%", "15%");
    row(QStringLiteral("Add :Income from oth. source"), {}, v("OTHER_INCOME"), QStringLiteral("Calculation of HRA Exemption"), {});
    row(QStringLiteral("Income/(Loss) from House Property"), {}, v("HOUSE_INCOME"), QStringLiteral("City"),
        cityType == QLatin1String("M") ? QStringLiteral("Metro") : QStringLiteral("Non-Metro"));
    row(QStringLiteral("Gross Total Income"), {}, v("GTI"), {}, {}, "25%", "10%", "right");
    row(QStringLiteral("Less : Deduction u/s 80C, 80CCC"), {}, v("QFL_80C"), QStringLiteral("Rent per month"), v("RENT_PER_MONTH"));
    // Days are added only when there are some: 11 months and 10 days print as "11(M) 10(D)", and
    // 11 full months as "11".
    const double days = num(*f, QStringLiteral("RENT_NO_DAY"));
    row(QStringLiteral("Less : Deduction u/s 80D, To 80U"), {}, v("QFL_80D"), QStringLiteral("No. of Month / Day"),
        days == 0 ? v("RENT_NO_MONTH") : v("RENT_NO_MONTH") + QStringLiteral("(M) ") + plain(days) + QStringLiteral("(D)"));
    row(QStringLiteral("Total Taxable Income"), {}, v("TAXABLE_INCOME"), QStringLiteral("Total Rent Paid"), v("RENT_TOTAL_PAID"));
    row(QStringLiteral("Tax Liability"), {}, v("TDS"), QStringLiteral("Basic Salary"), v("RENT_BASIC_SALARY"));
    if (rebate)
        row(QStringLiteral("Less : Rebate u/s 87A"), {}, v("TDS_REBATE"), {}, {});
    // The side column lists the three HRA limits a), b) and c) next to unrelated tax rows. Their
    // least value is not worked out here: the exemption in the last row is read from its own
    // stored column.
    row(QStringLiteral("Surcharge"), {}, v("SC"), QStringLiteral("a) Rent paid-10% of basic"), v("RENT_BASIC_10"));
    row(cessCaption, {}, v("CESS"), QStringLiteral("b) 50% or 40% of Basic"), v("RENT_BASIC_40"));
    row(QStringLiteral("Total Tax Payable"), {}, v("TAX_PAYBLE"), QStringLiteral("c) Actual HRA Received"), v("RENT_HRA_RECEIVED"));
    row(QStringLiteral("Tax Deducted By previous employer"), {}, v("EX_TAX_PAID"), {}, {});
    row(QStringLiteral("Tax Deducted at Source"), {}, v("TDS_DED"), {}, {});
    row(QStringLiteral("Balance Tax Payable"), {}, v("BALANCE_TDS"), {}, {});
    // For a salary month of February or March the whole remaining balance is shown as next month's
    // tax; in the other ten months it is the stored NEXT_TDS1.
    const int m = ctx.monthStart.month();
    row(QStringLiteral("Tax liability for next month"), {}, (m == 2 || m == 3) ? v("BALANCE_TDS") : v("NEXT_TDS1"),
        QStringLiteral("Exempt HRA (Least of above)"), v("RENT_HRA_EXEMPTION"));
    h += QStringLiteral("</table>");
}

} // namespace

// Returns an empty string when employeeMonth finds nothing, which covers an employee outside the
// user's locations as well as one without a record for the month. Exceptions thrown by taxSection
// pass through to the caller, and the text built so far is dropped.
QString GenerateComputationHTML(const payroll::PayrollContext& ctx, const HtmlCompany& company, int empId, const QString& workstation)
{
    // This lookup has to come first, as salaryLines and the tax queries do not check the user's
    // locations themselves.
    const std::optional<QSqlRecord> e = employeeMonth(ctx, empId);
    if (!e)
        return {};
    QString h = QStringLiteral("<html><head><title></title></head><body>");
    h += QStringLiteral("<p align=\"right\"><b><font face=\"Verdana\" size=\"2\">%1</font></b></p>"
                        "<p align=\"right\"><b><font face=\"Verdana\" size=\"1\">%2</font></b></p>")
             .arg(escape(company.name), escape(company.address));
    employeeBlock(h, *e);
    // Month names come from the C locale, so the title reads "April-2024" whatever the language of
    // the machine.
    h += QStringLiteral("<table border=\"0\" width=\"100%\" height=\"20\" cellspacing=\"0\" cellpadding=\"0\"><tr><td></td>")
        + c("center", "100%",
            QStringLiteral("<font size=\"2\">Salary Slip For The Month Of %1</font>")
                .arg(QLocale::c().toString(ctx.monthStart, QStringLiteral("MMMM-yyyy"))),
            20)
        + QStringLiteral("</tr></table>");
    salaryTable(h, ctx, empId);
    // The net is the stored figure of the month and is not derived from the table above. A null
    // reads as 0. The number is printed in whole rupees, while the words are made from the value
    // before that rounding.
    const double net = e->value(QStringLiteral("NET_EARNING")).toDouble();
    h += QStringLiteral("<table border=\"0\" width=\"100%\" height=\"20\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
        + c("left", "30%", QStringLiteral("Net Payable")) + c("left", "70%", money0(net)) + QStringLiteral("</tr></table>");
    // The table is deliberately left open after this row: taxSection adds the title row of the
    // computation sheet and then closes it. Closing it here would leave that row outside any
    // table.
    h += QStringLiteral("<table border=\"0\" width=\"100%\" height=\"20\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
        + c("", "100%", escape(money::inWords(net))) + QStringLiteral("</tr>");
    taxSection(h, ctx, empId, e->value(QStringLiteral("CITY_TYPE")).toString(), workstation);
    h += QStringLiteral("</body></html>");
    return h;
}

} // namespace zorv::reports::html
