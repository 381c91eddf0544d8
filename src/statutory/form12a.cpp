/*
 * Adds up one month's PF_ESI and salary lines into the establishment's account totals and writes
 * them as a two-line text file. FORM12A checks the print right, fixes the path, then has
 * form12AAmounts do the sums and form12ALines lay them out. Rates, ceiling and rounding rule come
 * from the dated "pf" table, mostly as on the month's last day. A missing rate or ceiling is
 * thrown as ReturnsError, which FORM12A passes on to its caller before a file is written.
 */
#include "statutory/form12a.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/wagesmonth.h"
#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"
#include "foundation/statutory/pfceilings.h"
#include "foundation/statutory/statutorytables.h"
#include "payroll/engine/pfesirecord.h"
#include "platform/db/rowreader.h"
#include "security/userrights.h"
#include "statutory/form3a.h"
#include "statutory/returnfiles.h"

#include <QLocale>

namespace zorv::returns {

// The fragment names PF_ESI itself, so a query that uses it must join that table without an alias.
// Each part has its own COALESCE: in SQL a NULL arrear would otherwise make the whole sum NULL and
// lose the month's wages with it.
QString adminWagesSql()
{
    return QStringLiteral("COALESCE(PF_ESI.PF_BASIC_EMPLOYER, 0) + COALESCE(PF_ESI.PF_BASIC_EMPLOYER_PRV, 0)");
}

// Works in four steps: dated tables, rebuild of PF_ESI, one query read row by row into unrounded
// sums, then rounding. Ceilings are checked before the rebuild, so a month without them stops with
// the rows untouched; a missing charge rate shows up after the query.
Form12AAmounts form12AAmounts(const payroll::PayrollContext& ctx, const Form12ARequest& request, QStringList* notes)
{
    const QDate month = monthFirst(request.reportMonth.isValid() ? request.reportMonth : ctx.monthStart);
    const QDate last = monthLast(month);
    const statutory::Loaded pf = statutory::load(QStringLiteral("pf"));
    if (notes && !pf.message.isEmpty())
        *notes << pf.message;
    // Looks a rate up as on the month's last day, so a rate that changes within the month counts
    // with its later value. There is no default: a key without a value ends the run with the key
    // and month named.
    const auto rate = [&](const char* key) {
        const auto v = pf.table.valueOn(QLatin1String(key), last);
        if (!v)
            throw ReturnsError(QStringLiteral("No %1 is in force for %2.")
                                   .arg(QLatin1String(key), QLocale(QLocale::English).toString(month, QStringLiteral("MMMM yyyy"))));
        return *v;
    };
    const std::optional<statutory::PfMonthCeilings> ceilings =
        statutory::PfMonthCeilings::of(pf.table, statutory::CompanyPfCeilings(), month);
    if (!ceilings)
        throw ReturnsError(QStringLiteral("No PF wage ceiling is in force for %1.")
                               .arg(QLocale(QLocale::English).toString(month, QStringLiteral("MMMM yyyy"))));

    // Must come before the query below, which reads the PF_ESI rows this call rewrites for the one
    // month.
    if (request.refreshPfEsi) {
        tellRebuild(rebuildPfEsi(ctx, month), request.rebuildTold, notes);
    }

    // The loop below reads these columns by position, 0 to 12, so a new column belongs at the end
    // or the indexes must move with it. P is a LEFT JOIN with COALESCE around its sums: a member
    // with salary lines but no PF line is still counted, with zero wages and share.
    QString sql = QStringLiteral(
        "SELECT COALESCE(P.PF_BASIC, 0), COALESCE(P.PF, 0), PF_ESI.PENSION_BASIC_EMPLOYER, PF_ESI.EPF_AMT, PF_ESI.FPF_AMT, EMP.EDLIYN, "
        "COALESCE(P.VPF, 0), COALESCE(PF_ESI.PENSION_BASIC_EMPLOYER1, 0), COALESCE(PF_ESI.PENSION_BASIC_EMPLOYER_PRV1, 0), ")
        + adminWagesSql() + QStringLiteral(", COALESCE(PF_ESI.PF_BASIC_EMPLOYER, 0), COALESCE(PF_ESI.PF_BASIC_EMPLOYER_PRV, 0), "
        "COALESCE(P.PF_BASIC_PRV, 0) "
        "FROM EMP INNER JOIN ATT ON ATT.EMP_ID = EMP.EMP_ID INNER JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
        "LEFT JOIN (SELECT ATTS.EMP_ID, ATTS.MONTH, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.ON_AMT ELSE 0 END) AS PF_BASIC, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.ON_AMT_PRV ELSE 0 END) AS PF_BASIC_PRV, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.PAMOUNT ELSE 0 END) AS PF, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.PAMOUNT ELSE 0 END) AS VPF "
        "FROM ATTS WHERE ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ? OR EDPS = ?)%1 "
        "GROUP BY ATTS.EMP_ID, ATTS.MONTH) P "
        "ON P.EMP_ID = ATT.EMP_ID AND P.MONTH = ATT.MONTH WHERE ATT.ID > 0%2"
        // A member is an employee with a contribution record and salary lines in the month; only
        // the PF and voluntary PF lines are summed.
        " AND EXISTS (SELECT 1 FROM ATTS L WHERE L.EMP_ID = ATT.EMP_ID AND L.MONTH = ATT.MONTH)");
    // The wages of the month: a row moved into a later month with a settlement row is of the
    // month it came from.
    db::Params params{ctx.headPF, ctx.headPF, ctx.headPF, ctx.headVPF, ctx.headPF, ctx.headVPF};
    // Positional parameters must be added in the order of their question marks: the six heads, the
    // filter inside P, then the filter on ATT. This call has its own statement for that reason,
    // since C++ does not fix the order in which two arguments of one arg() call are evaluated.
    const QString linesOfMonth = payroll::wagesMonthFilter(QStringLiteral("ATTS"), month, last, params);
    sql = sql.arg(linesOfMonth, payroll::wagesMonthFilter(QStringLiteral("ATT"), month, last, params));
    ReturnPFApplicableQuery(ctx, QStringLiteral("EMP")).appendTo(sql, params);
    // An empty list adds no condition. Otherwise there is one placeholder for each id, and the ids
    // join the parameters here, before those of the user's own location filter.
    if (!request.locations.isEmpty()) {
        sql += QStringLiteral(" AND EMP.LOCATION IN (%1)").arg(payroll::placeholders(request.locations.size()));
        for (int id : request.locations)
            params << id;
    }
    sql += payroll::userLocationFilter(ctx, params);

    Form12AAmounts a;
    db::RowReader r(ctx.db, sql, params);
    while (r.next()) {
        const double wage = r.value(0).toDouble(), share = r.value(1).toDouble();
        ++a.members;
        a.pfWages += wage;
        // Account 1 takes the employee's whole contribution, the voluntary PF with it.
        a.employee += share + r.value(6).toDouble();
        a.pensionWages += r.value(2).toDouble();
        a.employer += r.value(3).toDouble();
        a.pension += r.value(4).toDouble();
        // The share tested is the PF head alone. A member with just voluntary PF adds to
        // a.employee above but is not contributing, and his wages stay out of the administration
        // charge.
        if (share > 0) {
            ++a.contributing;
            a.adminWages += r.value(9).toDouble();
        }
        // Every member's wages are insured, whether or not he contributed this month; a member
        // marked "Exempt EDLI" is insured elsewhere. The insurance takes the wages of the month
        // and of its arrears as the ECR and its arrear file give them.
        if (r.value(5).toInt() == 0)
            a.edliWages += memberEdliWages(*ceilings, r.value(10).toDouble(), r.value(7).toDouble(), r.value(8).toDouble(),
                                           r.value(11).toDouble(), r.value(12).toDouble())
                               .total();
    }
    // Contributions are whole rupees raised to the next; the charges go to the nearest rupee by the
    // dated rule of the month.
    const money::Rule charges = pf.table.roundingOn(QStringLiteral("charge_rounding"), last).value_or(money::Rule::HalfAwayFromZero);
    // Line 1 raises both shares together; line 2 raises each.
    a.shares = money::upToRupee(a.employer + a.employee);
    // These overwrite the exact sums, so a.shares has to be taken first. With 100.40 from the
    // employer and 200.40 from the employees, a.shares is 300.80 raised to 301, while the two
    // raised singly are 101 and 201, together 302. That is why total() and accountsTotal() can
    // differ by a rupee.
    a.employer = money::upToRupee(a.employer);
    a.employee = money::upToRupee(a.employee);
    a.pension = money::upToRupee(a.pension);
    // Rates are percentages, hence the division by 100. They are looked up even when nobody
    // contributed, so such a month also needs both of them in force.
    double admin = rate("admin_charge_rate") * a.adminWages / 100;
    double edliAdmin = rate("edli_admin_charge_rate") * a.edliWages / 100;
    // With no contributing member the worked charges are replaced by the no-member minimums. These
    // may be absent from the table and then count as 0, unlike the rates, which throw.
    if (a.contributing == 0) {
        admin = pf.table.valueOn(QStringLiteral("admin_charge_minimum_no_member"), last).value_or(0);
        edliAdmin = pf.table.valueOn(QStringLiteral("edli_admin_charge_minimum_no_member"), last).value_or(0);
    } else {
        // The worked charge is lifted to the minimum: 320 against a minimum of 500 gives 500, and
        // 740 stays 740. The insurance charge is lifted when it is above 0, so a month without
        // insured wages is not given a minimum.
        admin = std::max(admin, rate("admin_charge_minimum"));
        if (edliAdmin > 0)
            edliAdmin = std::max(edliAdmin, rate("edli_admin_charge_minimum"));
    }
    // Rounding follows the minimum, on the final figure, to 0 decimals.
    a.admin = money::round(admin, 0, charges);
    a.edli = money::round(rate("edli_rate") * a.edliWages / 100, 0, charges);
    a.edliAdmin = money::round(edliAdmin, 0, charges);
    return a;
}

QStringList form12ALines(const payroll::PayrollContext& ctx, const Form12ARequest& request, const Form12AAmounts& a)
{
    const QDate month = monthFirst(request.reportMonth.isValid() ? request.reportMonth : ctx.monthStart);
    // A month without PF rows has no sums: its amount fields stay empty.
    const bool none = a.members == 0;
    // Empties the amounts but not the counts, so an empty month shows 0 members beside blank
    // amounts.
    const auto n = [none](double v) { return none ? QString() : plainNumber(v); };
    const QString members = QString::number(a.members);
    // Leaves forMembers at its default of true, so a blank code throws even for a month without
    // members.
    const QString pfCode = establishmentPfCode(ctx, request.locations, QStringLiteral("Form 12A"));
    const QString line1 = QStringList{pfCode, n(a.shares), n(a.admin), n(a.pension), n(a.edli), n(a.edliAdmin), n(a.accountsTotal())}
                              .join(QStringLiteral("#~#"));
    // Thirty fields joined by "#~#", told apart by position alone. The repeated values and the
    // fixed zeros each hold a place, so dropping one would shift all that follow.
    const QString line2 = QStringList{month.toString(QStringLiteral("MMyyyy")),
                                      members, members, members,
                                      n(a.admin),
                                      n(a.pfWages), n(a.pensionWages), n(a.pensionWages),
                                      n(a.employer), n(a.employee), n(a.employer + a.employee),
                                      n(a.admin), n(a.admin),
                                      n(a.pension), QStringLiteral("0"), n(a.pension),
                                      n(a.edli), n(a.edli),
                                      n(a.edliAdmin), n(a.edliAdmin),
                                      n(a.total()),
                                      QStringLiteral("0"), members, members,
                                      ctx.settings.text(Setting::PFPercent),
                                      QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                      month.toString(QStringLiteral("yyyy"))}
                              .join(QStringLiteral("#~#"));
    return {line1, line2};
}

ReturnFileResult FORM12A(const payroll::PayrollContext& ctx, const Form12ARequest& request)
{
    ReturnFileResult res;
    // Tested before the PF_ESI rebuild, so a user without the right changes nothing; he gets the
    // refusal text in the result.
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, kEcrMenuItem, security::Right::Print)) {
        res.message = security::rightRefusedText();
        return res;
    }
    // The file's name and its month folder come first: without the folder nothing is read.
    const QString path = returnFilePath(ctx, QStringLiteral("FORM12A_"), companyFileCode(ctx.companyCode), request.runDate);
    const Form12AAmounts a = form12AAmounts(ctx, request, &res.notes);
    // Both lines are complete before the write begins, so a blank PF code found by form12ALines
    // stops the run with no file written.
    writeFilesTogether({{path, textFileContent(form12ALines(ctx, request, a))}});
    res.outcome = ReturnFileResult::Outcome::Written;
    res.files = {path};
    res.members = a.members;
    res.message = successText(path);
    return res;
}

} // namespace zorv::returns
