#pragma once
#include "foundation/context/salarycalendar.h"
#include "foundation/statutory/pfceilings.h"
#include "foundation/statutory/ptaxslabs.h"
#include "tax/taxengine.h"
#include "tax/taxinputs.h"
#include "tax/taxtables.h"
#include "tax/taxrows.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// The tax computation of one employee's year as pure functions of the inputs (taxinputs.h) and
// the run's year: the income lines of the computation sheet, the salary month by month, the
// declared deductions, the TDS deposits, the rent and HRA exemption, the tax deducted so far, and
// the tax of the year with the monthly TDS. Reading is taxstore.h, writing worktables.h.
namespace zorv::tax {

// What is the same for every employee of one run.
struct TaxYear {
    QDate fyStart, fyEnd;
    QDate month;                           // first day of the report month
    payroll::CycleTable cycles{};
    QHash<int, TaxHead> heads;
    QSet<int> linkedHeads;                 // heads an investment head of any year is linked to
    std::vector<Invest> invests;           // the investment heads of the year, in list order
    QHash<qint64, Challan> challans;       // the TDS deposits of the year, by id
    int pfHeadId = 0, gsliHeadId = 0, npsHeadId = 0;
    QStringList hraHeads;
    // The professional-tax slabs each location applied in the report month and the February and
    // March extras it holds of its own; where the law changes a location's table in a later month
    // of the year, that month's slabs by location and month (1-12).
    QHash<int, std::vector<statutory::PtaxSlab>> ptaxSlabs;
    QHash<int, QHash<int, std::vector<statutory::PtaxSlab>>> ptaxSlabsLater;
    QHash<int, statutory::PtaxExtras> ptaxExtras;
    Regime defaultRegime = Regime::Old;
    std::optional<YearTable> oldTable, newTable;
    bool arrearRule = false;               // arrears count for the month they were paid for
    bool reimbursementInEstimation = false;
    bool form16 = false;                   // the run is for Form 16
    bool exIncomeNotRequired = false;      // the previous employer's figures are left out
    double settingCess = 0;                // the cess settings, for years whose table has none
    // The PF table and the company's own PF ceilings: the months to come pay PF on the wage
    // ceilings of their own days.
    statutory::Table pf;
    statutory::CompanyPfCeilings companyPf;
    std::function<QString(double)> amountInWords;

    // The head; an empty head (id 0) when there is none of that id.
    const TaxHead& head(int id) const;
};

// A line of the computation sheet (WKCOMPUTE): an income head, a deduction of 80D to 80U and a
// month's tax deducted may share one line.
struct SheetLine {
    QString ahead;
    double a = 0, g = 0, e = 0, t = 0;
    bool income = false;
    QString dhead;
    double d = 0;
    bool deduction = false;
    QDate tdsMonth;
    double tdsAmount = 0;
};

// The regime of the employee's year and its table: in a year that offers a choice the one chosen
// on the tax record, else the year's default; a year with one regime has that one. `table` is
// null when the year has no table of that regime.
struct RegimeChoice {
    Regime regime = Regime::Old;
    const YearTable* table = nullptr;
};
RegimeChoice chooseRegime(const TaxYear& year, const std::optional<TaxRecord>& record);

// The last day of the projection and the whole months after the report month up to it.
struct Projection {
    QDate end;
    int monthsLeft = 0;
};
Projection projectionOf(const TaxYear& year, const TaxEmployee& employee);

// The income lines, one per head: paid to date, projected for the year, exempt and taxable.
struct IncomeSheet {
    std::vector<SheetLine> lines;
    double paid = 0, year = 0, exempt = 0;
    double basicYear = 0;                  // basic pay and DA of the year
    double npsYear = 0;                    // the employer's pension contribution of the year
};
IncomeSheet incomeLines(const TaxYear& year, const EmployeeTaxInputs& in, const YearTable& table, const Projection& projection);

// The employer's pension contribution that counts: up to its share of basic pay and DA.
double employerNpsAllowed(const IncomeSheet& sheet, const YearTable& table);

// A head linked to an investment head: its total of the year, paid and projected.
struct LinkedTotal {
    int head = 0;
    double total = 0, amount = 0;
    int group = 0, month = 0;
};

// The salary of the year month by month (index 1 to 12 by calendar month), paid and projected.
struct SalaryMonths {
    std::array<double, 13> basic{}, hra{}, tds{}, pf{}, gsli{}, ptax{};
    std::vector<LinkedTotal> linked;
    double oneTimeIncome = 0;              // one-time income of the report month
    double commissionTds = 0;              // tax deducted from commissions of the report month
    std::optional<double> linkedTotal(int head) const;
};
SalaryMonths salaryByMonth(const TaxYear& year, const EmployeeTaxInputs& in, const Projection& projection);

// The employee's PF of a month still to come (any day of it): the report month's full-month PF
// `pfFull`, moved with the PF wage ceiling where the company caps the PF wages and the ceiling of
// that month's days differs from the report month's (15,000 to 25,000 from 17 September 2026):
// `pfFull` times the full-month PF wage `wage` capped in that month over it capped in the report
// month, to whole rupees, and at most the PF line's structure amount `pfBase` when it holds one.
// A fixed PF, a month without PF wages and a month whose ceiling is not known keep `pfFull`.
double projectedPf(const TaxYear& year, const TaxEmployee& employee, double pfFull, double pfBase, double wage, const QDate& month);

// The professional tax of a month still to come (1-12), for an employee whose report month's
// full-month tax is `fullTax`, worked on `wage`: the tax of the slab of the employee's location
// that gives that full-month tax (the slab of the wage when it does), with the month's extra
// (February's 300 in Maharashtra); `fullTax` itself where the location has no such slab. Where
// the wage's slab gives that tax and the law gives the location another table in the month
// (ptaxSlabsLater), the wage's slab of that table.
double projectedPtax(const TaxYear& year, const TaxEmployee& employee, double fullTax, double wage, int month);

// The declarations of 80C to 80TTB and 80D to 80U (linked heads and the year's PF and GSLI in
// place of what was declared), and the perquisites of Form 12BA. The 80D lines go on the sheet.
struct DeclaredDeductions {
    std::vector<WorkSlot> slots80C, slots80D, slots12BA;
    DeductionInput sums;                   // all but the employer's pension and the age
    double perkGross = 0, perkExempt = 0, perkTaxable = 0;
    bool previousEmployerHeadMissing = false;
};
DeclaredDeductions declaredDeductions(const TaxYear& year, const EmployeeTaxInputs& in, const SalaryMonths& months,
                                      double employerNps, double previousEmployerPf, std::vector<SheetLine>& lines);

// The TDS deposits of the year, by quarter of the salary month (index 1 to 4 from April).
struct DepositsOfYear {
    std::vector<WorkSlot> slots;
    std::array<double, 5> tds{}, salary{};
};
DepositsOfYear depositsOfYear(const TaxYear& year, const EmployeeTaxInputs& in);

// The rent paid and the HRA exemption month by month.
struct RentWorking {
    double perMonth = 0, months = 0, days = 0, total = 0;
    double basicSalary = 0, rentLessBasic = 0, basicShare = 0, hraReceived = 0, hraExemption = 0;
    std::vector<std::pair<qint64, std::array<double, 4>>> updates;   // RENT id: RENT_10, BASIC_50, HRA, EXEMPT, of the rows whose workings change
};
RentWorking rentAndHra(const TaxYear& year, const EmployeeTaxInputs& in, const SalaryMonths& months, bool hraWithdrawn);

// The HRA lines of the sheet take the year's exemption.
void applyHraExemption(std::vector<SheetLine>& lines, const QStringList& hraHeads, double exemption);

// The tax deducted month by month, April to the report month; each month on a line of the sheet
// when `lines` is given.
struct TdsToDate {
    double deducted = 0;
    double currentMonthSalary = 0;         // of the report month's salary (commissions not counted)
    std::array<double, 5> byQuarter{};
};
TdsToDate tdsToDate(const TaxYear& year, const SalaryMonths& months, std::vector<SheetLine>* lines);

// The gross salary, the income, the tax of the year and the monthly TDS.
struct YearTaxInput {
    double salaryYear = 0, salaryExempt = 0, hraExemption = 0;
    double perkGross = 0, perkExempt = 0, perkTaxable = 0;
    double ptaxYear = 0;
    DeductionInput deductions;
    double oneTimeIncome = 0;
    double tdsDeducted = 0, currentMonthSalaryTds = 0;
};
struct YearTax {
    Deductions deductions;
    double eamount = 0, tamount = 0, ggross = 0, egross = 0, tgross = 0, ptax = 0, salaryIncome = 0, gti = 0;
    double standardDeduction = 0;          // the lesser of the year's amount and the salary
    double otherIncome = 0, houseIncome = 0; // as they count in the gross total income
    double noPanTds = 0;                   // the year's deduction from a deductee without a PAN; 0: none
    double priorTax = 0;                   // the previous employer's tax counted
    TaxResult tax;
    MonthlyResult monthly;
    bool taxable = false;
};
YearTax yearTax(const TaxYear& year, const EmployeeTaxInputs& in, const YearTable& table, const Projection& projection,
                const YearTaxInput& figures);

// The months of the year before the employee's first processed month in which he was in
// service, when no previous income on the savings form stands for them: the computation counts
// no salary for them. Nothing when there are none.
struct UncountedMonths {
    QDate from, to;                        // first days of the first and the last month
};
std::optional<UncountedMonths> uncountedMonths(const TaxYear& year, const EmployeeTaxInputs& in);
// The run's attention line that names the employees and their months (code, name, months), at
// most `shown` of them.
QString uncountedMonthsMessage(const std::vector<std::pair<TaxEmployee, UncountedMonths>>& employees, int shown = 30);

// Computes the employee's tax of the year and the rows to store; false when the employee has no
// line or entry the computation reads. What the operator should be told goes to `warnings`.
bool computeEmployee(const TaxYear& year, const EmployeeTaxInputs& in, EmployeeRows& out, QStringList& warnings);

} // namespace zorv::tax
