#include "payroll/engine/pfesicompute.h"
#include "foundation/money/money.h"
#include "foundation/statutory/pfceilings.h"
#include "payroll/engine/engine.h"

#include <algorithm>
#include <cmath>

namespace zorv::payroll::engine {

namespace {

// The months of one employee in `parts`, in month order.
std::pair<PfMonthParts::const_iterator, PfMonthParts::const_iterator> partsOf(const PfMonthParts& parts, int emp)
{
    return {parts.lower_bound({emp, QDate()}), parts.lower_bound({emp + 1, QDate()})};
}

// The share of the days first..last on which `key` holds a value other than 0 (0 for an unknown
// key or an empty period).
double dayShareInForce(const statutory::Table& table, const QString& key, const QDate& first, const QDate& last)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return 0;
    const QList<statutory::DatedValue> series = table.series(key);
    double days = 0;
    for (qsizetype i = 0; i < series.size(); ++i) {
        const statutory::DatedValue& e = series[i];
        if (e.value == 0)
            continue;
        QDate end = i + 1 < series.size() ? series[i + 1].from.addDays(-1) : last;
        if (e.until.isValid())
            end = std::min(end, e.until);
        const QDate from = std::max(e.from, first), to = std::min(end, last);
        if (from <= to)
            days += double(from.daysTo(to) + 1);
    }
    return days / double(first.daysTo(last) + 1);
}

// A stored row that already holds these values; a NULL column never does.
bool sameValues(const PfEsiValues& stored, const PfEsiValues& now)
{
    for (size_t i = 0; i < now.size(); ++i)
        if (!stored[i] || *stored[i] != *now[i])
            return false;
    return true;
}

} // namespace

QDate lawMonthOf(const QDate& month, const QDate& oldMonth)
{
    const QDate& of = oldMonth.isValid() ? oldMonth : month;
    return of.isValid() ? QDate(of.year(), of.month(), 1) : QDate();
}

PensionCeiling pensionCeiling(const PfEsiRules& rules, const QDate& month)
{
    PensionCeiling c;
    const int m = month.month();
    c.cycleStart = QDate(month.year(), m, 1);
    c.cycleEnd = c.cycleStart.addMonths(1).addDays(-1);
    if (month >= rules.fyStart && month <= rules.fyEnd && rules.cycles[size_t(m)].start.isValid()) {
        c.cycleStart = rules.cycles[size_t(m)].start;
        c.cycleEnd = rules.cycles[size_t(m)].end;
    }
    c.value = rules.pf.weightedOver(QStringLiteral("eps_wage_ceiling"), c.cycleStart, c.cycleEnd);
    return c;
}

bool readsPreviousYearCopies(int month)
{
    return month > 3 && month < 11;
}

double cappedPart(double own, double part, double ceiling)
{
    if (own + part > ceiling)
        return ceiling > own ? ceiling - own : 0;
    return part;
}

double pensionArrearPart(const PfEsiRules& rules, const QDate& month, double own, double part, double fallback, const QDate& joined,
                         const QDate& relieved)
{
    const PensionCeiling c = pensionCeiling(rules, month);
    const double C = c.value.value_or(fallback);
    const auto [first, last] = statutory::daysServed(c.cycleStart, c.cycleEnd, joined, relieved);
    const auto capped = [&, first = first, last = last](double wage) {
        return rules.pf.cappedOver(QStringLiteral("eps_wage_ceiling"), first, last, wage).value_or(std::min(wage, C));
    };
    const double with = capped(own + part);
    if (part >= 0)
        return std::max(0.0, with - capped(own));
    return with >= own + part ? part : 0;
}

std::optional<double> arrearPensionWage(const PfEsiRules& rules, const PfEsiInputs& in, const PfEsiSource& s, double ceiling)
{
    const int m = s.month.month();
    double arrears = 0;
    bool anyPart = false;
    // The previous year's parts count only in the months the engine pays them in, so that this
    // record and the PF line's arrear base agree.
    const bool previousYear = readsPreviousYearCopies(m);
    const auto [first, last] = partsOf(in.parts, s.emp);
    for (auto it = first; it != last; ++it) {
        const PfMonthPart& mp = it->second;
        if (mp.next[size_t(m)] == 0 || (mp.previousYear && !previousYear))
            continue;
        anyPart = true;
        // Under the ceiling of the month the part was earned in (6,500 before September 2014),
        // day by day where the law changed within that month.
        arrears += pensionArrearPart(rules, it->first.second, mp.own, mp.next[size_t(m)], ceiling, s.doj, s.dor);
    }
    if (anyPart)
        return arrears;
    const auto back = in.givenBack.constFind({s.emp, m});
    if (back == in.givenBack.constEnd()) {
        if (s.pfBasicPrv <= 0)
            return std::nullopt;
        // Arrears paid for arrear days and not traced to a month: each month the days reach
        // back over takes its share of the arrear wage, up to that month's ceiling.
        const std::vector<std::pair<QDate, double>> months = arrearDayMonths(rules, s.month, s.arrearDays);
        double days = 0;
        for (const auto& [key, d] : months)
            days += d;
        double sum = 0, given = 0;
        for (size_t i = 0; i < months.size(); ++i) {
            const auto& [key, d] = months[i];
            const double share = i + 1 == months.size() ? s.pfBasicPrv - given : money::twoDecimals(s.pfBasicPrv * d / days);
            given += share;
            const auto own = in.parts.find({s.emp, key});
            sum += pensionArrearPart(rules, key, own == in.parts.end() ? 0 : own->second.own, share, ceiling, s.doj, s.dor);
        }
        return sum;
    }
    const std::array<double, 13>& days = *back;
    double sum = 0;
    for (int n = 1; n <= 12; ++n) {
        if (days[size_t(n)] >= 0)
            continue;
        double vamount = 0, aamount = 0;
        bool any = false;
        for (auto it = first; it != last; ++it)
            if (const auto& [key, mp] = *it; key.second.month() == n && key.second >= rules.fyStart && key.second <= rules.fyEnd) {
                vamount += mp.paid;
                aamount += mp.amount;
                any = true;
            }
        if (!any)
            continue;
        const double divisor = rules.averageDays != 0 ? rules.averageDays : cycleDays(rules.cycles, QDate(s.month.year(), n, 1));
        if (divisor == 0)
            continue;
        const double refund = money::twoDecimals(-days[size_t(n)] * aamount / divisor);
        sum += cappedPart(vamount, refund, ceiling);
    }
    return sum;
}

std::vector<std::pair<QDate, double>> arrearDayMonths(const PfEsiRules& rules, const QDate& month, double days)
{
    // The cycle of a salary month: this year's or last year's table, else the calendar month.
    const auto cycleOf = [&](const QDate& key) -> std::pair<QDate, QDate> {
        const size_t m = size_t(key.month());
        if (key >= rules.fyStart && key <= rules.fyEnd && rules.cycles[m].start.isValid())
            return {rules.cycles[m].start, rules.cycles[m].end};
        if (key >= rules.fyStart.addYears(-1) && key < rules.fyStart && rules.cyclesPrev[m].start.isValid())
            return {rules.cyclesPrev[m].start, rules.cyclesPrev[m].end};
        return {key, key.addMonths(1).addDays(-1)};
    };
    std::vector<std::pair<QDate, double>> out;
    QDate key = QDate(month.year(), month.month(), 1).addMonths(-1);
    double left = std::floor(days);
    if (left < 1) {
        const auto [start, end] = cycleOf(key);
        out.emplace_back(key, double(start.daysTo(end) + 1));
        return out;
    }
    for (int guard = 0; left > 0 && guard < 36; ++guard, key = key.addMonths(-1)) {
        const auto [start, end] = cycleOf(key);
        const double taken = std::min(left, double(start.daysTo(end) + 1));
        out.emplace_back(key, taken);
        left -= taken;
    }
    return out;
}

PfEsiValues PfEsiRow::values() const
{
    return {fpf + fpfPrv, epf + epfPrv, fpfPrv, epfPrv, employerEsi, pfWage, pfWagePrv, pension, pension1, pensionPrv, pension1Prv, double(left)};
}

std::optional<PfEsiRow> pfEsiRow(const PfEsiRules& rules, const PfEsiInputs& in, const PfEsiSource& s)
{
    // The law of the month of the wages; the row's own pay is kept under the month it lies in.
    const QDate month = s.lawMonth.isValid() ? s.lawMonth : s.month;
    const StoredPfEsi st = in.stored.value(s.attId);
    // The arrears of earlier months are capped at the dated ceiling weighted over the cycle;
    // the month's own wage, spread over the days served, is capped part by part (cappedOver)
    // where the ceiling changes.
    const PensionCeiling ceiling = pensionCeiling(rules, month);
    const auto [servedStart, servedEnd] = statutory::daysServed(ceiling.cycleStart, ceiling.cycleEnd, s.doj, s.dor);
    const auto epsRate = rules.pf.valueOn(QStringLiteral("eps_rate"), month);
    const auto ageLimit = rules.pf.valueOn(QStringLiteral("eps_age_limit_months"), month);
    const auto esiRate = rules.esi.valueOn(QStringLiteral("employer_rate"), month);
    // ESI is paid for a member whose line carries wages, also where his own share is waived.
    const bool esiPaid = s.esi > 0 || s.esiBasic > 0;
    if ((s.pf != 0 && (!ceiling.value || !epsRate || !ageLimit)) || (esiPaid && !esiRate))
        return std::nullopt;

    PfEsiRow r;
    r.attId = s.attId;
    r.storedId = st.id;
    double pensionWage = 0, pensionWagePrv = 0, share = 0, sharePrv = 0;
    if (s.pf != 0) {
        const double C = *ceiling.value;
        r.employeePf = s.pf;
        r.pfWage = s.pfBasic - s.pfBasicPrv;
        r.pfWagePrv = s.pfBasicPrv;
        double arrearPension = 0;
        if (const auto traced = arrearPensionWage(rules, in, s, C)) {
            arrearPension = *traced;
            r.pfWagePrv = *traced;
        }
        pensionWagePrv = arrearPension;
        // The month's PF wages may already be capped by the PF line across a change of ceiling:
        // the pension wage is capped from the PF heads' own pay of the month.
        const auto own = in.parts.find({s.emp, s.month});
        const double ownPay = own == in.parts.end() ? 0 : own->second.own;
        pensionWage = rules.pf
                          .recappedOver(QStringLiteral("eps_wage_ceiling"), servedStart, servedEnd, r.pfWage, ownPay)
                          .value_or(std::min(r.pfWage, C));
        r.pfWage = pensionWage;
        if (rules.employerUncapped) {
            r.pfWage = s.pfBasic - s.pfBasicPrv;
            r.pfWagePrv = s.pfBasicPrv;
        }
        if (st.manual) {
            pensionWage = st.pension - st.pensionPrv;
            pensionWagePrv = st.pensionPrv;
            r.pfWage = pensionWage;
            r.pfWagePrv = pensionWagePrv;
            r.fpf = st.fpf - st.fpfPrv;
            r.fpfPrv = st.fpfPrv;
        }
        r.pension1 = pensionWage;
        r.pension1Prv = pensionWagePrv;
        // The insurance is on the month's pension wages and on those of its arrears.
        r.edliWage = pensionWage + pensionWagePrv;
        if (s.fixPf || in.pfStructure.value(s.emp) > 0.01) {
            share = s.pf - s.pfPrv;
            sharePrv = s.pfPrv;
        } else {
            share = money::rupees(rules.pfRate * r.pfWage / 100);
            sharePrv = money::rupees(rules.pfRate * r.pfWagePrv / 100);
        }
        // The employer's PF wages as the ECR files them are the wages the administration charges
        // are due on: those the employer's share is paid on, within the statutory ceiling when the
        // employee alone pays on more; but on the days the law makes the employer liable for the
        // charges on the whole wage the member contributes on ("admin_charges_on_member_wages"),
        // the member's own PF wages of the month and of its arrears.
        if (const double whole = dayShareInForce(rules.pf, QStringLiteral("admin_charges_on_member_wages"), ceiling.cycleStart,
                                                 ceiling.cycleEnd);
            whole > 0) {
            const auto raised = [whole](double employer, double member) {
                return member > employer ? money::twoDecimals(employer + whole * (member - employer)) : employer;
            };
            r.pfWage = raised(r.pfWage, s.pfBasic - s.pfBasicPrv);
            r.pfWagePrv = raised(r.pfWagePrv, s.pfBasicPrv);
        }
        r.adminWage = r.pfWage + r.pfWagePrv;
        // The month in which the member reaches the pension age: pension wages for the days he
        // served before that birthday, those days' share of the month's wage capped at their
        // ceilings shared by the same days; the rest of the employer's share goes to his PF
        // account. From the next cycle on there is no pension contribution.
        const QDate pensionAge = s.dob.isValid() ? s.dob.addMonths(int(*ageLimit)) : QDate();
        const bool reachesAgeNow = pensionAge.isValid() && pensionAge >= ceiling.cycleStart && pensionAge <= ceiling.cycleEnd;
        if (reachesAgeNow && !st.manual) {
            const QDate lastBefore = std::min(servedEnd, pensionAge.addDays(-1));
            double before = 0;
            if (lastBefore >= servedStart) {
                const double days = double(servedStart.daysTo(lastBefore) + 1);
                const double served = double(servedStart.daysTo(servedEnd) + 1);
                const double wage = std::max(s.pfBasic - s.pfBasicPrv, ownPay);
                before = rules.pf.cappedOver(QStringLiteral("eps_wage_ceiling"), servedStart, lastBefore, wage).value_or(std::min(wage, C))
                         * days / served;
            }
            pensionWage = money::rupees(std::min(pensionWage, before));
        }
        if (r.fpf == 0)
            r.fpf = money::rupees(*epsRate * pensionWage / 100);
        if (r.fpfPrv == 0)
            r.fpfPrv = money::rupees(*epsRate * pensionWagePrv / 100);
        if (s.outsidePension)
            r.fpf = r.fpfPrv = 0;
        // The pension contribution ends at the pension age, for every member.
        if (reachesAgeNow) {
            r.left = 1;
        } else if (pensionAge.isValid() && pensionAge < ceiling.cycleStart) {
            r.fpf = r.fpfPrv = 0;
            pensionWage = pensionWagePrv = 0;
        }
        r.epf = share - r.fpf;
        r.epfPrv = sharePrv - r.fpfPrv;
    }
    if (esiPaid) {
        r.employeeEsi = std::max(s.esi, 0.0);
        r.employerEsi = employerEsi(rules.esi, month, s.esiBasic, *esiRate);
    }
    r.pension = pensionWage + pensionWagePrv;
    r.pensionPrv = pensionWagePrv;
    r.pension1 += r.pension1Prv;
    if (st.manual) {
        r.pension = st.pension;
        r.pensionPrv = st.pensionPrv;
        r.pension1 = st.pension;
        r.pension1Prv = st.pensionPrv;
    }
    if (s.outsidePension) {
        r.pension = r.pensionPrv = 0;
        r.left = 1;
    }
    // A stored row that already holds these values is left alone.
    r.changed = st.id == 0 || !sameValues(st.values, r.values());
    return r;
}

PfEsiComputation computePfEsi(const PfEsiRules& rules, const PfEsiInputs& in)
{
    PfEsiComputation c;
    int done = 0;
    for (const PfEsiSource& s : in.source) {
        ++done;
        if (!in.covered.contains(s.emp))
            continue;
        std::optional<PfEsiRow> row = pfEsiRow(rules, in, s);
        if (!row) {
            c.missingMonths.insert(s.month.toString(QStringLiteral("MMMM yyyy")));
            continue;
        }
        row->sourceIndex = done;
        PfEsiTotals& t = c.totals;
        if (s.pf != 0) {
            t.employeePf += row->employeePf;
            t.edliWages += row->edliWage;
            t.adminWages += row->adminWage;
        }
        if (s.esi > 0)
            t.employeeEsi += row->employeeEsi;
        t.employerPf += (row->fpf + row->fpfPrv) + (row->epf + row->epfPrv);
        t.employerEsi += row->employerEsi;
        c.rows.push_back(*row);
    }
    return c;
}

PfEsiChallans challanAmounts(const PfEsiRules& rules, const PfEsiTotals& t)
{
    const statutory::Table& pf = rules.pf;
    const QDate& ref = rules.chargesMonth;
    PfEsiChallans c;
    double edli = pf.valueOn(QStringLiteral("edli_rate"), ref).value_or(0) * t.edliWages / 100;
    double edliAdmin = pf.valueOn(QStringLiteral("edli_admin_charge_rate"), ref).value_or(0) * t.adminWages / 100;
    double admin = pf.valueOn(QStringLiteral("admin_charge_rate"), ref).value_or(0) * t.adminWages / 100;
    const double adminMin = pf.valueOn(QStringLiteral("admin_charge_minimum"), ref).value_or(0);
    const double edliAdminMin = pf.valueOn(QStringLiteral("edli_admin_charge_minimum"), ref).value_or(0);
    if (adminMin > 0 && admin > 0 && admin <= adminMin)
        admin = adminMin;
    if (edliAdminMin > 0 && edliAdmin > 0 && edliAdmin <= edliAdminMin)
        edliAdmin = edliAdminMin;
    // To the nearest rupee, by the dated rule of the month.
    const money::Rule charges = pf.roundingOn(QStringLiteral("charge_rounding"), ref).value_or(money::Rule::HalfAwayFromZero);
    c.edli = money::round(edli, 0, charges);
    c.admin = money::round(admin, 0, charges);
    c.edliAdmin = money::round(edliAdmin, 0, charges);
    c.pf = t.employeePf + t.employerPf + c.edli + c.admin + c.edliAdmin;
    c.esi = t.employeeEsi + t.employerEsi;
    return c;
}

} // namespace zorv::payroll::engine
