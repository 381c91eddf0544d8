#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/engine/engineinputs.h"
#include "foundation/statutory/statutorytables.h"

#include <QMap>
#include <QStringList>
#include <functional>

// The salary calculation engine: one employee's month from its lines, as a pure function of the
// inputs (engineinputs.h) and the run's constants. Reading and writing are enginestore.h.
namespace zorv::payroll::engine {

struct FormulaOutcome {
    std::optional<double> value;
    QString error;
};

// The employee-month's days as the formulas name them ("LWP DAYS", "WORK DAYS", "PRINT DAYS"),
// worked out by the pass that evaluates them: what the employee-month holds once the pass has
// written its totals, not what it held before, so a month computed for the first time reads its
// own days.
struct FormulaDays {
    double lossOfPay = 0;   // ATT.LOP
    double workDays = 0;    // ATT.WORK_DAYS: the days counted against the divisor
    double printDays = 0;   // ATT.PRINT_DAYS: the days of the cycle in service less the loss of pay
    // An earlier month worked again for the arrears paid now: its first day, the days of its
    // salary cycle (@MONTH_DAYS) and the cycle's last day. Invalid for the month of the run.
    QDate month{};
    int monthDays = 0;
    QDate monthEnd{};
};

// What is the same for every employee of one run.
struct RunConstants {
    PayrollContext ctx;
    QHash<int, Head> heads;
    bool anyFormulaHead = false;
    QHash<int, QString> headKeys;            // head names trimmed and upper-cased (prepareRun)
    QSet<QDate> holidays;                    // holidays of the calendar month (and of the year before it)
    QHash<int, std::vector<PtSlab>> ptSlabs; // by location, ascending FAMOUNT
    // The slabs in force in each other month whose law a row of the run is worked under (a
    // settlement row moved in from its month of relieving), by the month's first day.
    QMap<QDate, QHash<int, std::vector<PtSlab>>> ptSlabsOfMonth;
    // The slabs in force in `month`: the run month's, or those of a month a moved row is worked under.
    const QHash<int, std::vector<PtSlab>>& ptSlabsIn(const QDate& month) const
    {
        const auto it = ptSlabsOfMonth.constFind(month);
        return it != ptSlabsOfMonth.constEnd() ? *it : ptSlabs;
    }
    statutory::Table pf;
    statutory::Table esi;
    bool previousYearCopies = false;         // ATTS_PRV and ATT_PRV may be read for this month

    // Formula evaluation of a head for the employee over the lines as they now stand and the
    // month's days of the pass. A value that cannot be had (the reason in `error`) refuses the
    // employee with that reason.
    std::function<FormulaOutcome(const Head&, const EmployeeInputs&, const std::vector<Line>&, const FormulaDays&)> evaluateFormula;
};

// Builds what does not depend on the employee: heads must be filled by the caller (or the store).
// Returns the notes of the run (statutory tables refused, a setting that disagrees with the law).
QStringList prepareRun(RunConstants& run);

enum class Outcome { Computed, Refused };

struct Totals {
    double workDays = 0, periodDays = 0;
    double totalEarnings = 0, totalDeductions = 0, net = 0, nonPayslipNet = 0;
};

struct SavingWrite {
    qint64 id = 0;      // 0: a new row
    int investId = 0;
    double amount = 0;
};

// What the month's run does with the employee's ESI removal marks.
enum class EsiMark {
    Keep,    // nothing changes
    Set,     // removed from the salary month on: ESIYN = 1 and ESI_END_DATE on the ESIC head's row
    Clear,   // covered: the employee's marks from before the salary month are taken off
};

struct EmployeeResult {
    int employeeId = 0;
    Outcome outcome = Outcome::Refused;
    QString reason;                       // why it was refused
    std::vector<Line> lines;              // the month's lines with their new amounts
    Totals totals;
    bool writeTotals = false;             // an employee-month row exists
    qint64 monthId = 0;                   // its ATT.ID
    bool negativeNet = false;
    std::optional<double> settlementPrintDays;
    bool clearArrearColumn = false;       // arrear days 0 or fewer and some line holds the month's column: cleared everywhere
    std::vector<HistoryLine> historyWrites; // earlier lines whose month column changed or that were added
    std::optional<SavingWrite> saving;
    QString ptSlabMissing;                // a wage figure outside the location's slabs
    double codeWagesAdded = 0;            // PF wages added by the Code's definition of wages
    QString codeWagesNote;                // the employee and what was added, for the run's attention list
    int passes = 0;
    // ESI coverage: whether the employee is covered this month (false also without an ESI line),
    // and the mark of the ESIC head `esiHeadId` to write.
    bool esiCovered = false;
    EsiMark esiMark = EsiMark::Keep;
    int esiHeadId = 0;
};

// Day counts of the month for one employee.
struct DayCounts {
    double periodDays = 0, monthDivisor = 0, serviceDays = 0;
    int arrearDivisor = 0;
    int previousJoiningDays = 0;
    QDate month;          // the first day of the month whose days are counted
    CycleRow cycle;       // its salary cycle
};

// The first day of the month whose days a settlement row pays: the month a moved row came from,
// else the month of relieving (the salary month when he leaves after it). Invalid for a row that
// is neither.
QDate settlementMonthOf(const PayrollContext& ctx, const EmployeeInputs& in);
DayCounts dayCounts(const RunConstants& run, const EmployeeInputs& in);
// Days from joining to the end of the previous salary cycle for a joiner of that cycle.
int previousMonthJoiningDays(const PayrollContext& ctx, const QDate& doj, bool previousMonthProcessed);

// The PF wage ceiling of the PF line: setting 30 for a month before September 2014 when it holds
// an amount, else setting 71 when it holds an amount, else none (PF on full wages, without
// proration by days). Which setting supplied it decides how arrears are capped. A setting below
// the statutory EPF ceiling of a day yields to the law on that day; a higher one is the company's
// own (contributions on higher wages) and stands. Each month, the salary month or an earlier month
// that arrears are paid for, is capped at its own ceilings, day by day where the law changes
// within it.
struct PfCeiling {
    std::optional<double> value;   // the setting
    bool fromSetting30 = false;
    const statutory::Table* table = nullptr;

    // A month's wage spread over the days first..last, each part capped at that day's ceiling;
    // the wage itself when there is no setting.
    double capped(double wage, const QDate& first, const QDate& last) const;
    // The ceiling over first..last weighted by days (the setting alone without a dated table).
    double over(const QDate& first, const QDate& last) const;
};
// The PF ceiling of the settings for a month whose law a pass works under.
PfCeiling pfCeiling(const RunConstants& run, const QDate& lawMonth);

// What the Code on Social Security adds to wages: the part of the excluded allowances
// (`excluded`) above `limit` percent ("code_wages_exclusion_limit") of the remuneration, to two
// decimals; nothing while they are within it. The PF and ESI lines and the lists of members by
// their wages all take it from here.
double codeWagesExcess(double remuneration, double excluded, double limit);

// The first month of the ESI contribution period that holds `month`: 1 April for April to
// September, 1 October for October to March.
QDate esiContributionPeriodStart(const QDate& month);

// ESI coverage of the salary month. An employee is covered from the first month of a contribution
// period (or his first month in it) whose wages do not exceed the ceiling, and stays covered to
// the period's end whatever his wages then; above the ceiling he is not covered, and his wages
// are looked at again each month until they come within it. A removal marked for the month on
// the ESI removal screen (the operator's review) stands.
struct EsiCoverage {
    bool covered = false;
    EsiMark mark = EsiMark::Keep;
};
// `wages`: the month's full-month ESI wages without overtime; `ceiling`: the wage limit in force;
// `earlierMonthInPeriod` and `removals` as the employee's inputs hold them.
EsiCoverage esiCoverage(const QDate& month, double wages, double ceiling, bool earlierMonthInPeriod,
                        const std::vector<QDate>& removals);

// The employer's ESI on the wages paid for the month at `rate` percent, rounded by the ESI
// table's contribution rounding in force for the month (the next whole rupee when it has none).
double employerEsi(const statutory::Table& esi, const QDate& month, double wages, double rate);

// The note for a ceiling setting (number `setting`, caption `caption`, amount `value`) below the
// highest ceiling `key` of `table` in force on a day of first..last; none when it is not below.
std::optional<QString> ceilingSettingNote(const statutory::Table& table, const QString& key, const QDate& first, const QDate& last,
                                          int setting, const QString& caption, double value);

// The note for the pension ceiling setting of the salary month (72 "Maximum Pensionable Amount",
// 6 before September 2014) holding an amount that is none of the statutory pension ceilings in
// force on the days first..last: the pension wages take the statutory ceiling of each day, so the
// setting is not applied. None for a blank setting.
std::optional<QString> pensionSettingNote(const statutory::Table& pf, const QDate& first, const QDate& last, const SettingValues& settings);

// Computes the employee's month: one pass, or two when the company has formula heads.
EmployeeResult computeEmployee(const RunConstants& run, const EmployeeInputs& in);

} // namespace zorv::payroll::engine
