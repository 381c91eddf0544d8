#include "foundation/statutory/pfceilings.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/settingvalues.h"
#include "foundation/money/money.h"

#include <algorithm>

namespace zorv::statutory {

namespace {

const QDate kSeptember2014(2014, 9, 1);

QString keyOf(PfWage wage)
{
    switch (wage) {
    case PfWage::Epf:
        return QStringLiteral("epf_wage_ceiling");
    case PfWage::Eps:
        return QStringLiteral("eps_wage_ceiling");
    case PfWage::Edli:
        break;
    }
    return QStringLiteral("edli_wage_ceiling");
}

} // namespace

CompanyPfCeilings CompanyPfCeilings::of(const payroll::SettingValues& s)
{
    CompanyPfCeilings c;
    c.epf = s.number(Setting::PFOnMaximumSalary);
    c.epfBefore2014 = s.number(Setting::PFOnMaximumSalaryBeforeSEP2014);
    return c;
}

double CompanyPfCeilings::ceilingOf(PfWage wage, const QDate& month) const
{
    const bool before = month.isValid() && month < kSeptember2014;
    if (wage != PfWage::Epf)
        return 0;
    const double v = before && epfBefore2014 > 0 ? epfBefore2014 : epf;
    return v > 0 ? v : 0;
}

PfWageCap PfWageCap::flat(double ceiling)
{
    PfWageCap c;
    c.m_parts.push_back({ceiling, 1});
    c.m_days = 1;
    return c;
}

std::optional<PfWageCap> PfWageCap::over(const Table& pf, const CompanyPfCeilings& company, PfWage wage, const QDate& month,
                                         const QDate& firstDay, const QDate& lastDay)
{
    const double own = company.ceilingOf(wage, month);
    PfWageCap c;
    if (wage == PfWage::Epf && own <= 0)
        return c;   // PF on the whole wage
    QDate first = firstDay, last = lastDay;
    if (!first.isValid() || !last.isValid()) {
        first = QDate(month.year(), month.month(), 1);
        last = first.addMonths(1).addDays(-1);
    }
    if (!first.isValid() || last < first)
        return std::nullopt;
    const QString key = keyOf(wage);
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const std::optional<double> law = pf.valueOn(key, d);
        if (!law)
            return std::nullopt;
        const double ceiling = std::max(*law, own);
        if (!c.m_parts.empty() && c.m_parts.back().ceiling == ceiling)
            c.m_parts.back().days += 1;
        else
            c.m_parts.push_back({ceiling, 1});
        c.m_days += 1;
    }
    return c;
}

double PfWageCap::capped(double wage) const
{
    if (m_parts.empty())
        return wage;
    double sum = 0;
    for (const Part& p : m_parts)
        sum += std::min(wage, p.ceiling) * (p.days / m_days);
    return money::twoDecimals(sum);
}

double PfWageCap::weighted() const
{
    if (m_parts.empty())
        return 0;
    double sum = 0;
    for (const Part& p : m_parts)
        sum += p.ceiling * p.days;
    return money::twoDecimals(sum / m_days);
}

double PfWageCap::uncapped(double stored) const
{
    if (m_parts.empty() || stored <= 0)
        return stored;
    std::vector<Part> parts = m_parts;
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.ceiling < b.ceiling; });
    // Below the lowest ceiling nothing was cut; at the full ceiling the least wage is the highest
    // day's ceiling.
    if (stored <= parts.front().ceiling)
        return stored;
    if (stored >= weighted() - 0.005)
        return parts.back().ceiling;
    // Between two ceilings c[k-1] and c[k] the capped wage is what the parts below c[k] hold
    // in full plus the wage on the days of the others.
    double below = 0, daysBelow = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const double rest = m_days - daysBelow;
        const double atCeiling = (below + parts[k].ceiling * rest) / m_days;
        if (stored <= atCeiling + 0.005)
            return (stored * m_days - below) / rest;
        below += parts[k].ceiling * parts[k].days;
        daysBelow += parts[k].days;
    }
    return parts.back().ceiling;
}

std::pair<QDate, QDate> daysServed(const QDate& first, const QDate& last, const QDate& joined, const QDate& relieved)
{
    const QDate from = joined.isValid() && joined > first ? joined : first;
    const QDate to = relieved.isValid() && relieved < last ? relieved : last;
    if (!from.isValid() || !to.isValid() || to < from)
        return {first, last};
    return {from, to};
}

std::optional<PfMonthCeilings> PfMonthCeilings::of(const Table& pf, const CompanyPfCeilings& company, const QDate& month,
                                                   const QDate& first, const QDate& last)
{
    const auto epf = PfWageCap::over(pf, company, PfWage::Epf, month, first, last);
    const auto eps = PfWageCap::over(pf, company, PfWage::Eps, month, first, last);
    const auto edli = PfWageCap::over(pf, company, PfWage::Edli, month, first, last);
    if (!epf || !eps || !edli)
        return std::nullopt;
    return PfMonthCeilings{*epf, *eps, *edli};
}

} // namespace zorv::statutory
