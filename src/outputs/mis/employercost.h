#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QHash>

// What an employee of a salary month costs the employer beyond his pay: the employer's PF and
// pension shares and ESI as the month's contribution record (PF_ESI) holds them, the month's EDLI
// contribution and administration charges shared out over the members by their wages, and the
// employer's labour welfare fund of the month (the state's dated rule, data/statutory/lwf.json,
// where it ties the employer's share to the employee's deduction, else the location's share).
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

} // namespace zorv::reports::mis
