#include "outputs/mis/employercost.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"
#include "foundation/statutory/pfceilings.h"
#include "foundation/statutory/ptaxslabs.h"
#include "foundation/statutory/statutorytables.h"
#include "platform/db/rowreader.h"
#include "statutory/form12a.h"
#include "statutory/pfmembers.h"

#include <QLocale>
#include <QSet>
#include <cmath>
#include <optional>
#include <vector>

namespace zorv::reports::mis {

namespace {

struct Member {
    int emp = 0;
    double adminWage = 0, edliWage = 0;
};

// Shares `amount` out over the members by `weight`, to two decimals; the last member with a
// weight takes what rounding left.
void shareOut(std::vector<Member>& members, QHash<int, EmployerCost>& costs, double amount,
              double Member::*weight, double EmployerCost::*into)
{
    double total = 0;
    int last = -1;
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].*weight > 0) {
            total += members[i].*weight;
            last = int(i);
        }
    if (total <= 0 || amount == 0)
        return;
    double given = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        if (m.*weight <= 0)
            continue;
        const double share = int(i) == last ? money::twoDecimals(amount - given)
                                            : money::twoDecimals(amount * (m.*weight) / total);
        given += share;
        costs[m.emp].*into += share;
    }
}

} // namespace

QHash<int, EmployerCost> employerCosts(const payroll::PayrollContext& ctx, const QDate& anyDay)
{
    const QDate month(anyDay.year(), anyDay.month(), 1);
    const QDate last(month.year(), month.month(), month.daysInMonth());
    QHash<int, EmployerCost> costs;

    // The shares and ESI of the contribution record.
    {
        QString sql = QStringLiteral("SELECT ATT.EMP_ID, PF_ESI.EPF_AMT, PF_ESI.FPF_AMT, PF_ESI.EESI_AMT FROM ATT INNER JOIN EMP "
                                     "ON EMP.EMP_ID = ATT.EMP_ID INNER JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
                                     "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ?");
        db::Params params{month, last};
        sql += payroll::userLocationFilter(ctx, params);
        db::RowReader r(ctx.db, sql, params);
        while (r.next()) {
            EmployerCost& c = costs[r.value(0).toInt()];
            c.pf += r.value(1).toDouble();
            c.pension += r.value(2).toDouble();
            c.esi += r.value(3).toDouble();
        }
    }
    // The establishment's charges of the month and each member's part of the wages they are
    // worked on: Form 12A's administration wages of a contributing member, and for EDLI his
    // insurance wages of the month and of its arrears as Form 12A takes them, unless he is insured
    // elsewhere. The members are those with a PF line in this month, not
    // in the month the user logged on to.
    payroll::PayrollContext monthCtx = ctx;
    monthCtx.monthStart = month;
    monthCtx.monthEnd = last;
    returns::Form12ARequest request;
    request.reportMonth = month;
    request.refreshPfEsi = false;
    const returns::Form12AAmounts charges = returns::form12AAmounts(monthCtx, request);
    const statutory::Loaded pf = statutory::load(QStringLiteral("pf"));
    const std::optional<statutory::PfMonthCeilings> ceilings = statutory::PfMonthCeilings::of(pf.table, statutory::CompanyPfCeilings(), month);
    std::vector<Member> members;
    {
        QString sql = QStringLiteral(
            "SELECT EMP.EMP_ID, P.PF_BASIC, P.PF, EMP.EDLIYN, "
            "COALESCE(PF_ESI.PENSION_BASIC_EMPLOYER1, 0), COALESCE(PF_ESI.PENSION_BASIC_EMPLOYER_PRV1, 0), ")
            + returns::adminWagesSql() + QStringLiteral(", COALESCE(PF_ESI.PF_BASIC_EMPLOYER, 0), COALESCE(PF_ESI.PF_BASIC_EMPLOYER_PRV, 0), "
            "P.PF_BASIC_PRV "
            "FROM EMP INNER JOIN ATT ON ATT.EMP_ID = EMP.EMP_ID INNER JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
            "INNER JOIN (SELECT ATTS.EMP_ID, ATTS.MONTH, "
            "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.ON_AMT ELSE 0 END) AS PF_BASIC, "
            "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.ON_AMT_PRV ELSE 0 END) AS PF_BASIC_PRV, "
            "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.PAMOUNT ELSE 0 END) AS PF "
            "FROM ATTS WHERE ATTS.MONTH >= ? AND ATTS.MONTH <= ? AND ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) "
            "GROUP BY ATTS.EMP_ID, ATTS.MONTH) P "
            "ON P.EMP_ID = ATT.EMP_ID AND P.MONTH = ATT.MONTH WHERE ATT.MONTH >= ? AND ATT.MONTH <= ?");
        // Only the PF lines are read: a member without a PF share takes no part of the charges.
        db::Params params{ctx.headPF, ctx.headPF, ctx.headPF, month, last, ctx.headPF, month, last};
        returns::ReturnPFApplicableQuery(monthCtx, QStringLiteral("EMP")).appendTo(sql, params);
        sql += payroll::userLocationFilter(ctx, params);
        sql += QStringLiteral(" ORDER BY EMP.EMP_ID");
        db::RowReader r(ctx.db, sql, params);
        while (r.next()) {
            const double share = r.value(2).toDouble();
            if (share <= 0)
                continue;
            Member m;
            m.emp = r.value(0).toInt();
            m.adminWage = r.value(6).toDouble();
            if (r.value(3).toInt() == 0 && ceilings)
                m.edliWage = returns::memberEdliWages(*ceilings, r.value(7).toDouble(), r.value(4).toDouble(), r.value(5).toDouble(),
                                                      r.value(8).toDouble(), r.value(9).toDouble())
                                 .total();
            members.push_back(m);
        }
    }
    shareOut(members, costs, charges.admin, &Member::adminWage, &EmployerCost::admin);
    shareOut(members, costs, charges.edliAdmin, &Member::edliWage, &EmployerCost::admin);
    shareOut(members, costs, charges.edli, &Member::edliWage, &EmployerCost::edli);

    // The welfare fund of an employee with a welfare-fund line: the employer's share the month's
    // run stored on the line. A line stored without one (a run of an earlier version) takes the
    // share the same rule gives from the location's present settings.
    const QString welfareHead = ctx.settings.text(Setting::WelFareFundEDPSName).trimmed();
    if (!welfareHead.isEmpty()) {
        std::optional<statutory::Loaded> lwf;
        QString sql = QStringLiteral("SELECT ATTS.EMP_ID, ATTS.PAMOUNT, ATTS.EMPLOYER_AMOUNT, STATE.STATE, LOCATION.WF_TYPE, LOCATION.WF_MONTH1, "
                                     "LOCATION.WF_MONTH2, LOCATION.WF_AMOUNT1, LOCATION.WF_AMOUNT2, LOCATION.WF_EMPL_AMOUNT1, "
                                     "LOCATION.WF_EMPL_AMOUNT2 FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                                     "INNER JOIN LOCATION ON LOCATION.ID = EMP.LOCATION LEFT JOIN STATE ON STATE.ID = LOCATION.STATE "
                                     "WHERE ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?");
        db::Params params{welfareHead, month, last};
        sql += payroll::userLocationFilter(ctx, params);
        sql += QStringLiteral(" ORDER BY ATTS.EMP_ID, ATTS.ID");
        QSet<int> seen;
        db::RowReader r(ctx.db, sql, params);
        while (r.next()) {
            // One share a month: the first welfare line of the employee.
            const int emp = r.value(0).toInt();
            if (seen.contains(emp))
                continue;
            seen.insert(emp);
            double share = r.value(2).toDouble();
            if (share == 0 && r.value(1).toDouble() != 0) {
                if (!lwf)
                    lwf = statutory::load(QStringLiteral("lwf"));
                const statutory::WelfareFund fund{r.value(4).toString(), r.value(5).toString(), r.value(6).toString(), r.value(7).toDouble(),
                                                  r.value(8).toDouble(), r.value(9).toDouble(), r.value(10).toDouble()};
                share = statutory::employerWelfareShare(lwf->table, r.value(3).toString(), month, fund, r.value(1).toDouble());
            }
            costs[emp].lwf += share;
        }
    }
    return costs;
}

double arrearEdliPart(const statutory::PfWageCap& cap, double paid, double arrear)
{
    const double with = cap.capped(paid + arrear);
    if (arrear >= 0)
        return std::max(0.0, money::twoDecimals(with - cap.capped(paid)));
    // A part taken back counts only where the month's wages fall within the ceiling.
    return with >= paid + arrear - 0.005 ? arrear : 0;
}

double registerEmployerPf(const statutory::Table& pf, const QDate& month, double pfWages, double employeePf, double edliWages)
{
    const auto rate = [&pf, &month](const char* key) {
        const std::optional<double> v = pf.valueOn(QLatin1String(key), month);
        if (!v)
            throw returns::ReturnsError(QStringLiteral("The PF table has no %1 for %2.")
                                            .arg(QLatin1String(key), QLocale::c().toString(month, QStringLiteral("MMMM yyyy"))));
        return *v;
    };
    const double share = rate("epf_rate"), admin = rate("admin_charge_rate"),
                 edli = rate("edli_rate") + pf.valueOn(QStringLiteral("edli_admin_charge_rate"), month).value_or(0);
    // Until the administration charges came down in June 2018 the register grossed the
    // employee's PF up to the employer's whole charge.
    if (month < QDate(2018, 6, 1))
        return share > 0 ? money::round(employeePf * (share + admin + edli) / share, 0, money::Rule::HalfEven) : 0;
    const double charge = pfWages * share / 100 + pfWages * admin / 100 + edliWages * edli / 100;
    return money::round(charge, 0, money::Rule::HalfEven);
}

QHash<int, double> registerEmployerPfs(const payroll::PayrollContext& ctx, const QDate& anyDay)
{
    const QDate month(anyDay.year(), anyDay.month(), 1);
    const QDate last(month.year(), month.month(), month.daysInMonth());
    const statutory::Loaded pf = statutory::load(QStringLiteral("pf"));
    struct Row {
        int emp = 0;
        double wages = 0, arrearWages = 0, employeePf = 0, pensionWages = 0;
    };
    std::vector<Row> rows;
    {
        QString sql = QStringLiteral(
            "SELECT ATT.EMP_ID, SUM(ATTS.ON_AMT), SUM(ATTS.ON_AMT_PRV), SUM(ATTS.PAMOUNT) FROM ATT "
            "INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID LEFT JOIN ATTS ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
            "AND ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) "
            "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND EXISTS (SELECT 1 FROM PF_ESI WHERE PF_ESI.ATT_ID = ATT.ID)");
        db::Params params{ctx.headPF, month, last};
        sql += payroll::userLocationFilter(ctx, params);
        sql += QStringLiteral(" GROUP BY ATT.EMP_ID ORDER BY ATT.EMP_ID");
        db::RowReader r(ctx.db, sql, params);
        while (r.next())
            rows.push_back({r.value(0).toInt(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()});
    }
    // The month's own pension wages as the month was charged, before the pension-age and
    // pension-scheme rules: what its insurance wages are worked from.
    {
        QHash<int, double> pension;
        db::RowReader r(ctx.db,
                        QStringLiteral("SELECT ATT.EMP_ID, SUM(COALESCE(PF_ESI.PENSION_BASIC_EMPLOYER1, 0) - "
                                       "COALESCE(PF_ESI.PENSION_BASIC_EMPLOYER_PRV1, 0)) FROM ATT INNER JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
                                       "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? GROUP BY ATT.EMP_ID"),
                        {month, last});
        while (r.next())
            pension.insert(r.value(0).toInt(), r.value(1).toDouble());
        for (Row& row : rows)
            row.pensionWages = pension.value(row.emp, 0);
    }
    QHash<int, double> out;
    if (rows.empty())
        return out;
    // The ceilings of the month and of each earlier month its arrears were earned in: an arrear
    // takes the ceilings of its own month.
    const statutory::CompanyPfCeilings company;   // the insurance wages read no setting
    QHash<QDate, statutory::PfMonthCeilings> ceilingsByMonth;
    const auto ceilingsOf = [&](const QDate& day) -> const statutory::PfMonthCeilings& {
        const QDate first(day.year(), day.month(), 1);
        auto it = ceilingsByMonth.constFind(first);
        if (it == ceilingsByMonth.constEnd()) {
            const std::optional<statutory::PfMonthCeilings> c = statutory::PfMonthCeilings::of(pf.table, company, first);
            if (!c)
                throw returns::ReturnsError(QStringLiteral("The PF table has no wage ceiling for %1.")
                                                .arg(QLocale::c().toString(first, QStringLiteral("MMMM yyyy"))));
            it = ceilingsByMonth.insert(first, *c);
        }
        return *it;
    };
    const QString next = QStringLiteral("PAMOUNT_NEXT%1").arg(month.month());
    const bool previousYear = !ctx.settings.isBlank(Setting::PreviousYearDatabaseShortName) && ctx.db.tableExists(QStringLiteral("ATTS_PRV"));
    const double averageDays = ctx.settings.number(Setting::AverageWorkingDay);

    // The arrear EDLI wages of an employee paid arrears in the month.
    const auto arrearEdliWages = [&](int emp) {
        double wages = 0;
        bool found = false;
        const auto earlier = [&](const QString& table, const QDate& from) {
            const QString sql = QStringLiteral("SELECT %1.MONTH, SUM(%1.PAMOUNT - %1.PAMOUNT_PRV), SUM(%1.%2) FROM %1 "
                                               "INNER JOIN EDPS ON EDPS.ID = %1.EDPS_ID "
                                               "WHERE EDPS.PF = 1 AND %1.EMP_ID = ? AND %1.MONTH >= ? AND %1.MONTH < ? "
                                               "GROUP BY %1.MONTH HAVING SUM(%1.%2) <> 0")
                                    .arg(table, next);
            db::RowReader r(ctx.db, sql, {emp, from, month});
            while (r.next()) {
                found = true;
                wages += arrearEdliPart(ceilingsOf(db::toDate(r.value(0))).edli, r.value(1).toDouble(), r.value(2).toDouble());
            }
        };
        earlier(QStringLiteral("ATTS"), ctx.fyStart);
        if (previousYear)
            earlier(QStringLiteral("ATTS_PRV"), QDate(ctx.fyStart.year() - 1, 11, 1));
        if (found)
            return wages;
        // Loss-of-pay days of earlier months given back in this one.
        const auto lwp = ctx.db.row(QStringLiteral("SELECT MONTH1, MONTH2, MONTH3, MONTH4, MONTH5, MONTH6, MONTH7, MONTH8, MONTH9, "
                                                   "MONTH10, MONTH11, MONTH12 FROM PRV_LWP WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                                   "ORDER BY ID"),
                                    {emp, month, last});
        if (!lwp)
            return wages;
        for (int k = 1; k <= 12; ++k) {
            const double days = lwp->value(k - 1).toDouble();
            if (days >= 0)
                continue;
            const QDate of(k >= ctx.fyStart.month() ? ctx.fyStart.year() : ctx.fyStart.year() + 1, k, 1);
            const auto paid = ctx.db.row(QStringLiteral("SELECT SUM(ATTS.PAMOUNT), SUM(ATTS.AMOUNT) FROM ATTS INNER JOIN EDPS ON EDPS.ID = ATTS.EDPS_ID "
                                                        "WHERE EDPS.PF = 1 AND ATTS.EMP_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                                                        "GROUP BY ATTS.EMP_ID"),
                                         {emp, of, QDate(of.year(), of.month(), of.daysInMonth())});
            if (!paid)
                continue;
            const double divisor = averageDays != 0 ? averageDays : of.daysInMonth();
            const double givenBack = money::twoDecimals(std::abs(days) * (paid->value(1).toDouble() / divisor));
            wages += arrearEdliPart(ceilingsOf(of).edli, paid->value(0).toDouble(), givenBack);
        }
        return wages;
    };

    for (const Row& r : rows) {
        double edliWages = 0;
        if (month >= QDate(2018, 6, 1)) {
            // The month's own pension wages as charged under each day's insurance ceiling; the
            // arrears under the ceilings of the months they were earned in.
            edliWages = r.wages - r.arrearWages > 0 ? ceilingsOf(month).edliWagesOf(r.pensionWages) : 0;
            if (r.arrearWages > 0)
                edliWages += arrearEdliWages(r.emp);
        }
        out.insert(r.emp, registerEmployerPf(pf.table, month, r.wages, r.employeePf, edliWages));
    }
    return out;
}

} // namespace zorv::reports::mis
