/*
 * Builds the monthly salary slip as one HTML string and defines the helpers that the computation
 * sheet shares with it. The slip starts from employeeMonth, which checks the user's locations and
 * joins the attendance and employee data; without a row the result is an empty string. Pay lines
 * come from salaryLines and leave figures from the leave ledger, and the net pay is the stored
 * value of the month. Formatting goes through a few small functions that fix how zero, null and
 * rounding look. Text is escaped once, on its way from the record into the page, because the
 * functions that build cells do not escape.
 */
#include "outputs/html/htmlslip.h"
#include "outputs/html/htmlsupport_p.h"

#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"
#include "foundation/money/moneytext.h"

#include <QLocale>

namespace zorv::reports::html {

// Works through the input one character at a time, so the ampersands it writes are not escaped
// again. A second call on the result would escape them, which is why text already returned by the
// detail functions must be used as it is.
QString escape(const QString& text)
{
    QString out;
    // The 8 extra places only save reallocations when a few characters need replacing; the string
    // still grows as required.
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// Months are numbered from 1. A number outside 1 to 12 is not rejected and gives 31.
int GreturnMonthDays(int month, int year)
{
    // February has 29 days in every year divisible by 4, centuries included.
    if (month == 2)
        return year % 4 == 0 ? 29 : 28;
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

namespace detail {

// An empty result has two possible causes: the employee is outside the user's locations, or the
// joined tables hold no row for the month. Callers cannot tell them apart and return an empty
// document for both.
std::optional<QSqlRecord> employeeMonth(const payroll::PayrollContext& ctx, int empId)
{
    if (!payroll::employeeOfUserLocations(ctx, empId))
        return std::nullopt;
    // The inner joins demand a match in EMP and VEMP too, so an attendance row alone is not
    // enough. Should the month have several rows, the order by ATT.ID puts the lowest ID first.
    return ctx.db.row(QStringLiteral("SELECT EMP.EMP_CODE, EMP.EMP_NAME, EMP.FATHER, EMP.DOJ, EMP.DOB, EMP.PF_NO, EMP.UAN_NO, "
                                     "EMP.BANK_AC_NO, EMP.ESI_NO, EMP.PAN_NO, EMP.UDF1, EMP.CITY_TYPE, VEMP.GRADE_NAME, "
                                     "VEMP.DEPT_NAME, VEMP.DESIG_NAME, VEMP.BANK_NAME_NAME, VEMP.LOCATION_NAME, VEMP.COST_CENTER, "
                                     "ATT.LOP, ATT.PRINT_DAYS, ATT.NET_EARNING FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
                                     "INNER JOIN VEMP ON ATT.EMP_ID = VEMP.EMP_ID "
                                     "WHERE ATT.EMP_ID = ? AND ATT.MONTH >= ? AND ATT.MONTH <= ? ORDER BY ATT.ID"),
                      {empId, ctx.monthStart, ctx.monthEnd});
}

// Makes no location check of its own, so employeeMonth has to succeed before this is called. Lines
// with a zero amount are included; the computation sheet filters them out in paidLines, the slip
// prints them.
std::vector<SalaryLine> salaryLines(const payroll::PayrollContext& ctx, int empId, bool earnings)
{
    std::vector<SalaryLine> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EDPS.EDPS, ATTS.AMOUNT, ATTS.PAMOUNT, ATTS.PAMOUNT_PRV "
                                                          "FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                                          "WHERE ATTS.EMP_ID = ? AND EDPS.E_D = ? "
                                                          "AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? ORDER BY EDPS.SRNO, EDPS.ID"),
                                           {empId, earnings ? QStringLiteral("E") : QStringLiteral("D"), ctx.monthStart,
                                            ctx.monthEnd})) {
        // Values are read by position and must follow the select list: AMOUNT becomes `full`,
        // PAMOUNT `paid` and PAMOUNT_PRV `arrear`. `paid` includes the arrears, which is why the
        // tables subtract them. A null amount reads as 0.
        SalaryLine l;
        l.head = r.value(0).toString();
        l.earning = earnings;
        l.full = r.value(1).toDouble();
        l.paid = r.value(2).toDouble();
        l.arrear = r.value(3).toDouble();
        out.push_back(l);
    }
    return out;
}

QString money2(double amount)
{
    const double v = money::twoDecimals(amount);
    // Rounding a tiny negative amount can leave negative zero. It compares equal to 0 and is
    // replaced here, so that "-0.00" does not appear on a slip.
    return QString::number(v == 0 ? 0.0 : v, 'f', 2);
}

QString money0(double amount)
{
    const double v = money::rupees(amount);
    // The same guard against negative zero as in money2, here for amounts without decimals.
    return QString::number(v == 0 ? 0.0 : v, 'f', 0);
}

QString plain(double value)
{
    // Fifteen significant digits drop trailing zeros and hide binary noise from additions: 1250.50
    // prints as "1250.5", and 0.1 + 0.2 as "0.3".
    return QString::number(value == 0 ? 0.0 : value, 'g', 15);
}

QString dmy(const QVariant& date)
{
    // Null or unreadable dates turn into an invalid QDate and then into a blank, so callers need
    // no check. 5 March 2024 gives "05/03/2024".
    const QDate d = db::toDate(date);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The result is escaped and goes straight into a cell. Null gives an empty string, and so does a
// column the record does not have, as QSqlRecord returns an invalid value for it.
QString text(const QSqlRecord& r, const char* column)
{
    const QVariant v = r.value(QLatin1String(column));
    return v.isNull() ? QString() : escape(v.toString());
}

QString cell(const QString& content, const char* attributes)
{
    // `attributes` follows the tag name directly, so a value that is not empty must begin with a
    // space. The content is inserted unescaped.
    return QStringLiteral("<td%1>%2</td>").arg(QLatin1String(attributes), content);
}

} // namespace detail

using namespace detail;

namespace {

// Leave taken in the month and the balance on its first day, for one leave head by name; null
// when the employee has no ledger row of that kind.
QVariant leaveFigure(const payroll::PayrollContext& ctx, int empId, const char* head, bool availed)
{
    // The two sums differ in more than dates. Leave taken adds QTY of the TAKEN entries from the
    // first to the last day of the month; the balance adds AQTY of all entry types up to and
    // including the first day, so later entries of the month do not change it.
    const QString sql = availed
        ? QStringLiteral("SELECT SUM(LEAVETRAN.QTY) FROM LEAVETRAN INNER JOIN LEAVEMST ON LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID "
                         "WHERE LEAVETRAN.EMP_ID = ? AND LEAVEMST.LEAVE_HEAD = ? AND LEAVETRAN.DOC_TYPE = 'TAKEN' "
                         "AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ?")
        : QStringLiteral("SELECT SUM(LEAVETRAN.AQTY) FROM LEAVETRAN INNER JOIN LEAVEMST ON LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID "
                         "WHERE LEAVETRAN.EMP_ID = ? AND LEAVEMST.LEAVE_HEAD = ? AND LEAVETRAN.DOC_DATE <= ?");
    // Parameters are bound by position. The balance query ends with the first day of the month,
    // and only the query for leave taken has a fourth placeholder for the last day.
    db::Params p{empId, QString::fromLatin1(head), ctx.monthStart};
    if (availed)
        p << ctx.monthEnd;
    return ctx.db.scalar(sql, p);
}

QString figure(const QVariant& v)
{
    // Keeps "no data" apart from zero: a SUM over no rows is null and leaves the cell blank, while
    // a sum of 0 prints as "0".
    return v.isNull() || !v.isValid() ? QString() : plain(v.toDouble());
}

// Opens a font element that the using format strings must close, as label, value and the cell
// lambdas below do.
const char* kFont = "<font face=\"Verdana\" size=\"2\">";

QString label(const QString& caption)
{
    return QStringLiteral("<td width=\"13%\" height=\"16\">%1<b>%2</b></font></td>").arg(QLatin1String(kFont), caption);
}

// Expects content that is already escaped. Three pairs of label and value fill a row with 3 x (13
// + 20) = 99 percent of the width.
QString value(const QString& content)
{
    return QStringLiteral("<td width=\"20%\" height=\"16\">%1%2</font></td>").arg(QLatin1String(kFont), content);
}

} // namespace

QString GenerateSalarySlipHTML(const payroll::PayrollContext& ctx, const HtmlCompany& company, int empId)
{
    const std::optional<QSqlRecord> e = employeeMonth(ctx, empId);
    if (!e)
        return {};
    const std::vector<SalaryLine> earnings = salaryLines(ctx, empId, true);
    // Both lists are used unfiltered, so a head that pays nothing this month still has its line
    // and shows its full amount in the "Actual Amount" column.
    const std::vector<SalaryLine> deductions = salaryLines(ctx, empId, false);
    const QString month = QLocale::c().toString(ctx.monthStart, QStringLiteral("MMMM-yyyy"));

    QString h;
    h += QStringLiteral("<html><head><title></title><style type=\"text/css\">"
                        "table { font-size: 100%; margin-left: 0px; } td { font-family: Arial; font-size: 11px; "
                        "text-decoration: none; }</style></head><body>");
    // The logo has a relative path, so it is looked up relative to wherever the finished page is
    // loaded from.
    h += QStringLiteral("<table border=\"0\" width=\"100%\"><tr><td width=\"80%\" align=\"left\">"
                        "<p align=\"left\"><b><font face=\"Verdana\" size=\"3\">%1</font><br>"
                        "<font face=\"Verdana\">%2</font><br>"
                        "<font face=\"Verdana\" size=\"3\">Salary Slip For The Month Of %3</font><br></b></p></td>"
                        "<td width=\"20%\" valign=\"top\"><img src=\"Images/Logo.png\"></td></tr></table>")
             .arg(escape(company.name), escape(company.address), escape(month));

    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"100\" cellspacing=\"0\" cellpadding=\"0\">");
    const auto row = [&](const char* a, const QString& av, const char* b, const QString& bv, const char* c, const QString& cv) {
        h += QStringLiteral("<tr>") + label(QLatin1String(a)) + value(av) + label(QLatin1String(b)) + value(bv)
            + label(QLatin1String(c)) + value(cv) + QStringLiteral("</tr>");
    };
    row("Employee Code", text(*e, "EMP_CODE"), "Grade", text(*e, "GRADE_NAME"), "DOJ", dmy(e->value(QStringLiteral("DOJ"))));
    row("Employee Name", text(*e, "EMP_NAME"), "Department", text(*e, "DEPT_NAME"), "PF A/C No.", text(*e, "PF_NO"));
    row("Father/Husband", text(*e, "FATHER"), "Designation", text(*e, "DESIG_NAME"), "UAN", text(*e, "UAN_NO"));
    row("Bank A/C No", text(*e, "BANK_AC_NO"), "Bank Name", text(*e, "BANK_NAME_NAME"), "ESIC No.", text(*e, "ESI_NO"));
    // Month Days is the calendar length of the month, whereas LOP and Paid Days are stored
    // attendance figures and stay blank when null.
    row("Month Days", QString::number(GreturnMonthDays(ctx.monthStart.month(), ctx.monthStart.year())), "LOP",
        figure(e->value(QStringLiteral("LOP"))), "Paid Days", figure(e->value(QStringLiteral("PRINT_DAYS"))));
    h += QStringLiteral("</table>");

    h += QStringLiteral("<table border=\"0\" width=\"100%\" height=\"25\"><tr><td align=\"center\" width=\"100%\" height=\"20\">"
                        "<b><font face=\"Verdana\" size=\"3\">LEAVE DETAILS</font></b></td></tr></table>");
    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>");
    const auto leaveCell = [&](const QString& content, bool bold) {
        return QStringLiteral("<td width=\"10%\" height=\"16\">%1%2%3%4</font></td>")
            .arg(QLatin1String(kFont), bold ? QStringLiteral("<b>") : QString(), content, bold ? QStringLiteral("</b>") : QString());
    };
    // One group of three headings for each leave head in the loop below; adding a head there needs
    // another round here.
    for (int i = 0; i < 3; ++i)
        h += leaveCell(QStringLiteral("Type"), true) + leaveCell(QStringLiteral("Availed"), true) + leaveCell(QStringLiteral("Balance"), true);
    h += QStringLiteral("</tr><tr>");
    // These names are compared with LEAVEMST.LEAVE_HEAD, so they must match its text. A head
    // without ledger rows gives two blank cells and not zeros.
    for (const char* head : {"CL", "SL", "EL"})
        h += leaveCell(QLatin1String(head), true) + leaveCell(figure(leaveFigure(ctx, empId, head, true)), false)
            + leaveCell(figure(leaveFigure(ctx, empId, head, false)), false);
    h += QStringLiteral("</tr></table>");

    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"100\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                        "<td align=\"center\" width=\"20%\" height=\"15\"><b>Component</b></td>"
                        "<td align=\"center\" width=\"15%\" height=\"15\"><b>Actual Amount (INR)</b></td>"
                        "<td align=\"center\" width=\"15%\" height=\"15\"><b>Earning (INR)</b></td>"
                        "<td align=\"center\" width=\"25%\" height=\"15\"><b>Deductions</b></td>"
                        "<td align=\"center\" width=\"25%\" height=\"15\"><b>Amount (INR)</b></td></tr>");
    // The totals add unrounded values and are rounded once when printed, so they can differ by a
    // small amount from the sum of the rounded lines.
    double totalEarnings = 0, totalDeductions = 0;
    const size_t rows = std::max(earnings.size(), deductions.size());
    const auto td = [&](const char* align, const char* width, const QString& content) {
        return QStringLiteral("<td align=\"%1\" width=\"%2\" height=\"16\">%3%4</font></td>")
            .arg(QLatin1String(align), QLatin1String(width), QLatin1String(kFont), content);
    };
    // A line's amount is what it pays for the month itself, its arrears of earlier months left
    // out; the net pay below is the month's stored net, arrears included.
    for (size_t i = 0; i < rows; ++i) {
        h += QStringLiteral("<tr>");
        if (i < earnings.size()) {
            const SalaryLine& l = earnings[i];
            // A line paid 1200 with 200 of arrears shows 1000 and adds 1000 to the total.
            totalEarnings += l.paid - l.arrear;
            h += td("left", "20%", escape(l.head)) + td("right", "15%", money2(l.full)) + td("right", "15%", money2(l.paid - l.arrear));
        } else {
            // Keeps the deductions in their own columns when there are more of them than earnings.
            h += td("left", "20%", {}) + td("right", "15%", {}) + td("right", "15%", {});
        }
        if (i < deductions.size()) {
            const SalaryLine& l = deductions[i];
            totalDeductions += l.paid - l.arrear;
            h += td("left", "25%", escape(l.head)) + td("right", "25%", money2(l.paid - l.arrear));
        }
        h += QStringLiteral("</tr>");
    }
    h += QStringLiteral("</table>");

    h += QStringLiteral("<table border=\"1\" width=\"100%\" height=\"20\"><tr>"
                        "<td align=\"left\" width=\"35%\" height=\"15\"><b>Total Earnings</b></td>"
                        "<td align=\"right\" width=\"15%\" height=\"15\">%1</td>"
                        "<td align=\"left\" width=\"25%\" height=\"15\"><b>Total Deductions</b></td>"
                        "<td align=\"right\" width=\"25%\" height=\"15\">%2</td></tr></table>")
             .arg(money2(totalEarnings), money2(totalDeductions));

    // Total earnings less total deductions need not equal this figure. With 1000 of earnings, 200
    // of arrears and 100 of deductions, a stored net of 1100 stands beside totals of 1000 and 100.
    const double net = e->value(QStringLiteral("NET_EARNING")).toDouble();
    // The font tag fills the first marker in all four places, since arg replaces each occurrence
    // of a number. All three values go in together, so nothing in the words can be mistaken for a
    // marker.
    h += QStringLiteral("<table border=\"0\" width=\"100%\" height=\"50\"><tr>"
                        "<td width=\"15%\" height=\"12\">%1<b>Net Salary:</b></font></td>"
                        "<td width=\"85%\" height=\"12\">%1<b>%2</b></font></td></tr><tr>"
                        "<td width=\"15%\" height=\"12\">%1<b>Amount in Words:</b></font></td>"
                        "<td width=\"85%\" height=\"12\">%1%3</font></td></tr></table>")
             .arg(QLatin1String(kFont), money2(net), escape(money::inWords(net)));
    h += QStringLiteral("<table border=\"0\" width=\"100%\" height=\"50\"><tr><td align=\"center\" width=\"100%\" height=\"12\">"
                        "%1<b>****THIS IS A SYSTEM GENERATED SALARY SLIP, HENCE DOESN'T REQUIRE ANY SEAL/SIGNATURE****</b>"
                        "</font></td></tr></table></body></html>")
             .arg(QLatin1String(kFont));
    return h;
}

} // namespace zorv::reports::html
