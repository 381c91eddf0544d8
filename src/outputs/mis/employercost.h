#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QHash>

namespace zorv::statutory {
class Table;
class PfWageCap;
}

// What an employee of a salary month costs the employer beyond his pay: the employer's PF and
// pension shares and ESI as the month's contribution record (PF_ESI) holds them, the month's EDLI
// contribution and administration charges shared out over the members by their wages, and the
// employer's labour welfare fund of the month as the month's run stored it on the employee's
// welfare-fund line (statutory::employerWelfareShare).
namespace zorv::reports::mis {

struct EmployerCost {
    double pf = 0;        // employer's PF share (A/c 1)
    double pension = 0;   // employer's pension share (A/c 10)
    double edli = 0;      // EDLI contribution (A/c 21)
    double admin = 0;     // administration charges (A/c 2 and A/c 22)
    double esi = 0;       // employer's ESI
    double lwf = 0;       // employer's labour welfare fund
    double total() const { return pf + pension + edli + admin + esi + lwf; }
};

// The costs of every employee of the month (any day of it) whom the user's locations allow, by
// EMP_ID. The EDLI contribution and the administration charges are the month's charges of the
// establishment (its dated rates, ceilings, minimums and rounding, as the PF statement of
// contributions works them) shared out in proportion to each member's EDLI and administration
// wages, each share to two decimals with the last member taking the paise left, so that the
// shares add up to the charges. Throws returns::ReturnsError for a month without the rates it
// needs. Reads only.
QHash<int, EmployerCost> employerCosts(const payroll::PayrollContext& ctx, const QDate& month);

// The employer's PF charge of one salary register row, to whole rupees (a half to the even
// neighbour), at the dated rates of the month (data/statutory/pf.json). Before June 2018: the
// employee's PF grossed up by the employer's share, administration and EDLI rates over the
// employee's rate. From June 2018: the employer's share and administration charges on the PF
// wages and EDLI on `edliWages` (registerEmployerPfs works them out). Throws returns::ReturnsError
// for a month without rates.
double registerEmployerPf(const statutory::Table& pf, const QDate& month, double pfWages, double employeePf, double edliWages);
// What an arrear earned in a month adds to the EDLI wages: the part of it that fits under that
// month's ceiling of each day beside the month's own wages `paid`.
double arrearEdliPart(const statutory::PfWageCap& cap, double paid, double arrear);

// The employer's PF charge of every employee of the month (any day of it) whom the user's
// locations allow and who has a PF and ESI record that month, by EMP_ID. The EDLI wages are the
// month's own PF wages (capped by the company's rule, foundation/statutory/pfceilings.h) under
// the insurance ceiling of each day of the month, and the arrear EDLI wages of an employee paid
// arrears this month, each under the ceilings of the month it was earned in. Those come from the
// earlier months' pay paid in this month (PAMOUNT_NEXT of the month's number, this year's lines and, when
// a previous year's database is named, its copied lines from November on) or, failing those, from
// loss-of-pay days given back (PRV_LWP) at the month's full amount over the average working days
// or the month's days. Throws returns::ReturnsError for a month without rates or ceilings.
QHash<int, double> registerEmployerPfs(const payroll::PayrollContext& ctx, const QDate& month);

} // namespace zorv::reports::mis
