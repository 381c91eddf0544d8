#pragma once
#include "foundation/statutory/statutorytables.h"

#include <QDate>
#include <optional>
#include <utility>
#include <vector>

namespace zorv::payroll {
class SettingValues;
}

// The PF wage ceilings as a company applies them to the days of a salary month. Each day's
// ceiling is the statutory one in force that day ("epf_wage_ceiling", "eps_wage_ceiling",
// "edli_wage_ceiling" of pf.json). The PF wages alone may go above it: a company's own higher
// "PF On Maximum Salary" is contribution on higher wages at the joint request of employer and
// member, and stands on the days it is above the law, while one below the law yields to it on
// that day (15,000 typed years ago caps at 25,000 from 17 September 2026). Without a company
// ceiling the PF wages are not capped at all. The pension and insurance wages take the statutory
// ceiling alone, whatever the settings hold: no company setting raises them.
namespace zorv::statutory {

enum class PfWage {
    Epf,    // PF wages: setting 71 "PF On Maximum Salary" (30 before September 2014)
    Eps,    // pension wages: the statutory ceiling alone
    Edli,   // insurance wages: the statutory ceiling alone
};

// The company's own PF ceiling as its settings hold it, 0 where blank.
struct CompanyPfCeilings {
    double epf = 0, epfBefore2014 = 0;   // settings 71 and 30

    static CompanyPfCeilings of(const payroll::SettingValues& settings);
    // The company's own ceiling of `wage` in the salary month of `month` (0: none; always none for
    // the pension and insurance wages). Before September 2014 the PF wages take setting 30 when it
    // holds an amount, else setting 71.
    double ceilingOf(PfWage wage, const QDate& month) const;
};

// One wage's ceiling over the days of a period: the statutory ceiling of each day, for the PF
// wages raised to the company's own where that is higher.
class PfWageCap {
public:
    // No cap: the wage stands as it is.
    PfWageCap() = default;
    // One ceiling on every day of the period.
    static PfWageCap flat(double ceiling);
    // The cap of `wage` over the days first..last of the salary month of `month` (first and last
    // invalid: the calendar month). None when the wage is capped and some day of the period has no
    // statutory ceiling.
    static std::optional<PfWageCap> over(const Table& pf, const CompanyPfCeilings& company, PfWage wage, const QDate& month,
                                         const QDate& first = {}, const QDate& last = {});

    bool caps() const { return !m_parts.empty(); }
    // A month's wage spread evenly over the days, each day's part capped at that day's ceiling, to
    // two decimals: 22,000 over September 2026 (15,000 for 16 days, 25,000 for 14) is 8,000 +
    // 10,266.67 = 18,266.67. The wage itself without a cap.
    double capped(double wage) const;
    // The ceiling weighted by its days, to two decimals (September 2026: 19,666.67); 0 without a cap.
    double weighted() const;
    // The least month's wage that `capped` takes to `stored`: what a wage stored after this cap
    // was before it (22,000 for 18,266.67 in September 2026; the highest day's ceiling for a wage
    // stored at the full ceiling). Capping a capped figure a second time would cut it again
    // wherever the ceiling changes within the period; take it back through this first.
    double uncapped(double stored) const;

private:
    struct Part {
        double ceiling = 0;
        double days = 0;
    };
    std::vector<Part> m_parts;   // in date order; empty: no cap
    double m_days = 0;
};

// The days of the period first..last that an employee served: from the day he joined (`joined`)
// to the day he was relieved (`relieved`), either invalid for none. A month's wage is spread over
// these days alone, so that each part of a month whose ceiling changes takes the wages of the days
// served in it, capped at its ceiling shared by the same days: relieved on 20 September 2026 with
// 20,000 for 20 days, 16 days under 15,000 and 4 under 25,000 give 12,000 + 4,000. The whole
// period when he served no day of it.
std::pair<QDate, QDate> daysServed(const QDate& first, const QDate& last, const QDate& joined, const QDate& relieved);

// The three caps of a salary month.
struct PfMonthCeilings {
    PfWageCap epf, eps, edli;

    // None when some day of the period has no statutory ceiling for a wage that is capped.
    static std::optional<PfMonthCeilings> of(const Table& pf, const CompanyPfCeilings& company, const QDate& month,
                                             const QDate& first = {}, const QDate& last = {});
    // The insurance wages of a stored month from its pension wages as the month was charged (the
    // PF and ESI record's pension wages before the pension-age and pension-scheme rules): those
    // wages before the statutory pension cap, under each day's insurance ceiling. They read no
    // setting, so a PF ceiling setting changed after the month leaves them as they were.
    double edliWagesOf(double storedPensionWages) const { return edli.capped(eps.uncapped(storedPensionWages)); }
};

} // namespace zorv::statutory
