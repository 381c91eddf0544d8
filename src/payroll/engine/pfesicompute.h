#pragma once
#include "foundation/context/salarycalendar.h"
#include "foundation/statutory/statutorytables.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

// The PF and ESI contribution record of employee-months (PF_ESI) as pure functions: what the
// rebuild reads (pfesistore.h reads it for many employees at once) and the rules that make each
// row and the challan amounts of it. The rebuild itself is pfesirecord.h.
namespace zorv::payroll::engine {

// One employee-month that has lines, with its PF and ESIC lines' sums.
struct PfEsiSource {
    qint64 attId = 0;
    QDate month;
    int emp = 0;
    bool outsidePension = false;   // PENSION_SCHEME: the member is outside the pension scheme
    QDate dob;
    bool fixPf = false;
    double pfBasic = 0, pfBasicPrv = 0, pf = 0, pfPrv = 0, esi = 0, esiBasic = 0;
    double arrearDays = 0;         // ATT.AREAR: the days of earlier months paid with this one
    QDate lawMonth;                // the month whose law the row is worked under (lawMonthOf)
    QDate doj, dor;                // joined and relieved: the days of a month he served
};

// The month whose law a row is worked under, its first day: the month of its wages, which for a
// settlement row moved into a later month (OLD_MONTH) is the month it was moved from.
QDate lawMonthOf(const QDate& month, const QDate& oldMonth);

// The pay of PF heads of an employee-month, with the parts of it paid later as arrears
// (PAMOUNT_NEXT1..12, index by calendar month).
struct PfMonthPart {
    bool previousYear = false;   // read from the previous year's copies (ATTS_PRV)
    double own = 0;       // sum of PAMOUNT - PAMOUNT_PRV
    double paid = 0;      // sum of PAMOUNT
    double amount = 0;    // sum of AMOUNT
    std::array<double, 13> next{};
};
using PfMonthParts = std::map<std::pair<int, QDate>, PfMonthPart>;   // by employee and month

// The columns the rebuild writes, in the order of PfEsiRow::values(); none where the stored
// column is NULL.
using PfEsiValues = std::array<std::optional<double>, 12>;

// A row already stored for the employee-month.
struct StoredPfEsi {
    qint64 id = 0;
    bool manual = false;   // MANUALYN: the pension wages and pension shares were set by hand
    double pension = 0, pensionPrv = 0, fpf = 0, fpfPrv = 0;
    PfEsiValues values;
};

// Everything the rebuild reads.
struct PfEsiInputs {
    std::vector<PfEsiSource> source;                      // in employee and month order
    QSet<int> covered;                                    // employees whose structure holds the PF or ESIC head
    QHash<int, double> pfStructure;                       // their PF structure amount
    PfMonthParts parts;
    QHash<QPair<int, int>, std::array<double, 13>> givenBack;   // loss-of-pay days given back, by employee and calendar month
    QHash<qint64, StoredPfEsi> stored;                    // by ATT_ID
};

// The rules of the rebuild: the dated tables and the settings it reads.
struct PfEsiRules {
    statutory::Table pf, esi;
    QDate fyStart, fyEnd;
    CycleTable cycles{};
    CycleTable cyclesPrev{};            // the salary cycles of the year before
    QDate chargesMonth;                 // the month whose rates the challan's charges take
    double pfRate = 0;                  // the employer's PF percent
    bool employerUncapped = false;      // the employer pays PF on the whole wage, as the employee
    double averageDays = 0;             // the month divisor of a refund of loss of pay; 0: the cycle's days
};

// The pension ceiling of an employee-month: the statutory ceiling of each day ("eps_wage_ceiling")
// weighted over the month's salary cycle, whatever the company's settings hold (the pension scheme
// takes no contribution on wages above it); none where no dated ceiling is in force.
struct PensionCeiling {
    std::optional<double> value;
    QDate cycleStart, cycleEnd;
};
PensionCeiling pensionCeiling(const PfEsiRules& rules, const QDate& month);

// Whether a salary month whose calendar month is `month` reads the previous year's copies of the
// lines (ATTS_PRV, ATT_PRV): April to October only. From November to March those copies hold the
// previous year's own allocations to these calendar months, paid in the previous year.
bool readsPreviousYearCopies(int month);

// The part of `part` that fits under the ceiling after `own`.
double cappedPart(double own, double part, double ceiling);
// The same under the pension ceiling of each day of the earned month `month` that the employee
// served, from `joined` to `relieved` (`fallback` where no ceiling is in force for it).
double pensionArrearPart(const PfEsiRules& rules, const QDate& month, double own, double part, double fallback,
                         const QDate& joined = {}, const QDate& relieved = {});

// The pension wage of earlier months paid with this month: the arrears traced to the months they
// were for, each capped with its month's own wage under that month's ceiling; else the loss of
// pay given back for earlier months, valued at their pay; else the month's arrear wage
// (PF_BASIC_PRV) paid for its arrear days, shared over the salary months those days reach back
// over (the month before when it has none) and each share capped with that month's own wage under
// that month's ceiling. None when the month pays no arrears at all.
std::optional<double> arrearPensionWage(const PfEsiRules& rules, const PfEsiInputs& in, const PfEsiSource& s, double ceiling);

// The salary months that `days` arrear days of the salary month `month` reach back over, latest
// first, with the days of each; the month before alone (with its days) when `days` is below 1.
std::vector<std::pair<QDate, double>> arrearDayMonths(const PfEsiRules& rules, const QDate& month, double days);

// The figures of one row.
struct PfEsiRow {
    qint64 attId = 0;
    qint64 storedId = 0;                // 0: a new row
    bool changed = true;                // a stored row whose values differ from these
    double fpf = 0, epf = 0, fpfPrv = 0, epfPrv = 0, employerEsi = 0, pfWage = 0, pfWagePrv = 0;
    double pension = 0, pension1 = 0, pensionPrv = 0, pension1Prv = 0;
    int left = 0;                       // PENSION_BASIC_EMPLOYER_LEFT
    // FPF_AMT, EPF_AMT, FPF_AMT_PRV, EPF_AMT_PRV, EESI_AMT, PF_BASIC_EMPLOYER, PF_BASIC_EMPLOYER_PRV,
    // PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER1, PENSION_BASIC_EMPLOYER_PRV,
    // PENSION_BASIC_EMPLOYER_PRV1, PENSION_BASIC_EMPLOYER_LEFT
    PfEsiValues values() const;
    // What the row adds to the run's totals; the administration wage is the employer's PF wages
    // of the month and of its arrears (PF_BASIC_EMPLOYER and its arrear part): the wages his share
    // is paid on, but the member's own PF wages on the days of the dated rule
    // "admin_charges_on_member_wages" (the EPF Scheme 2026 charges the employer on them); the
    // insurance wage is the pension wages of the month and of its arrears.
    double employeePf = 0, edliWage = 0, adminWage = 0, employeeEsi = 0;
    int sourceIndex = 0;                // the employee-month's place in the source, from 1
};

// The row of an employee-month; none when a rate it needs is not in force for the month.
std::optional<PfEsiRow> pfEsiRow(const PfEsiRules& rules, const PfEsiInputs& in, const PfEsiSource& s);

struct PfEsiTotals {
    double employeePf = 0, employerPf = 0, edliWages = 0, adminWages = 0, employeeEsi = 0, employerEsi = 0;
};

// The rows of the employee-months of covered employees, the run's totals, and the months left as
// they were for want of a rate ("MMMM yyyy").
struct PfEsiComputation {
    std::vector<PfEsiRow> rows;
    PfEsiTotals totals;
    QSet<QString> missingMonths;
};
PfEsiComputation computePfEsi(const PfEsiRules& rules, const PfEsiInputs& in);

// The challan amounts: the contributions with the EDLI contribution and the administrative
// charges (each at least its minimum, rounded by the scheme's rule in force).
struct PfEsiChallans {
    double pf = 0, esi = 0;
    double edli = 0, admin = 0, edliAdmin = 0;
};
PfEsiChallans challanAmounts(const PfEsiRules& rules, const PfEsiTotals& totals);

} // namespace zorv::payroll::engine
