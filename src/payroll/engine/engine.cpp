#include "payroll/engine/engine.h"
#include "payroll/engine/pfesicompute.h"
#include "foundation/statutory/esishares.h"
#include "foundation/statutory/pfceilings.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"

#include <QLocale>
#include <algorithm>
#include <functional>
#include <limits>
#include <cmath>
#include <map>
#include <tuple>

namespace zorv::payroll::engine {

namespace {

// Ends the employee's calculation with a reason; the caller keeps the month as it was.
struct Refusal {
    QString reason;
};

[[noreturn]] void refuse(const QString& reason)
{
    throw Refusal{reason};
}

QString upper(const QString& s)
{
    return s.trimmed().toUpper();
}

double divide(double a, double b, const char* what)
{
    if (b == 0)
        refuse(QStringLiteral("%1 is 0; the amount cannot be divided by it").arg(QLatin1String(what)));
    return a / b;
}

} // namespace

double codeWagesExcess(double remuneration, double excluded, double limit)
{
    return std::max(0.0, money::twoDecimals(excluded - remuneration * limit / 100));
}

int previousMonthJoiningDays(const PayrollContext& ctx, const QDate& doj, bool previousMonthProcessed)
{
    if (!doj.isValid() || !ctx.monthStart.isValid())
        return 0;
    const CycleRow& prev = ctx.cycles[size_t(ctx.monthStart.addMonths(-1).month())];
    if (!(ctx.fyStart <= doj && prev.start <= doj && doj <= prev.end))
        return 0;
    if (previousMonthProcessed)
        return 0;
    return int(doj.daysTo(prev.end)) + 1;
}

PfCeiling pfCeiling(const RunConstants& run, const QDate& lawMonth)
{
    const PayrollContext& ctx = run.ctx;
    PfCeiling c;
    const double before = ctx.settings.number(Setting::PFOnMaximumSalaryBeforeSEP2014);
    const double current = ctx.settings.number(Setting::PFOnMaximumSalary);
    if (lawMonth < QDate(2014, 9, 1) && before > 0) {
        c.value = before;
        c.fromSetting30 = true;
    } else if (current > 0) {
        c.value = current;
    }
    c.table = &run.pf;
    return c;
}

namespace {

// The company's PF ceiling `value` over the days first..last under the law of each day
// (PfWageCap): none without a dated table for every day.
std::optional<statutory::PfWageCap> capOver(const statutory::Table* table, double value, const QDate& first, const QDate& last)
{
    if (!table)
        return std::nullopt;
    statutory::CompanyPfCeilings company;
    company.epf = company.epfBefore2014 = value;
    return statutory::PfWageCap::over(*table, company, statutory::PfWage::Epf, first, first, last);
}

} // namespace

double PfCeiling::capped(double wage, const QDate& first, const QDate& last) const
{
    if (!value)
        return wage;
    const std::optional<statutory::PfWageCap> cap = capOver(table, *value, first, last);
    if (!cap)
        return std::min(wage, *value);
    // Within every day's ceiling: the wage as it is, to the paisa.
    const double c = cap->capped(wage);
    return c == money::twoDecimals(wage) ? wage : c;
}

double PfCeiling::over(const QDate& first, const QDate& last) const
{
    if (!value)
        return 0;
    const std::optional<statutory::PfWageCap> cap = capOver(table, *value, first, last);
    return cap ? cap->weighted() : *value;
}

double employerEsi(const statutory::Table& esi, const QDate& month, double wages, double rate)
{
    const auto rule = esi.roundingOn(QStringLiteral("contribution_rounding"), month);
    return money::round(wages * rate / 100, 0, rule.value_or(money::Rule::Up));
}

QDate esiContributionPeriodStart(const QDate& month)
{
    if (month.month() >= 4 && month.month() <= 9)
        return QDate(month.year(), 4, 1);
    return QDate(month.month() >= 10 ? month.year() : month.year() - 1, 10, 1);
}

EsiCoverage esiCoverage(const QDate& month, double wages, double ceiling, bool earlierMonthInPeriod,
                        const std::vector<QDate>& removals)
{
    const QDate first(month.year(), month.month(), 1);
    const QDate periodStart = esiContributionPeriodStart(first);
    // Removed in an earlier month of this period (a mark without a date holds whatever the month),
    // removed for this month (by the ESI removal screen, or by an earlier run of the month), or
    // removed in an earlier period.
    bool removedEarlier = false, markedNow = false, stale = false;
    for (const QDate& d : removals) {
        if (!d.isValid() || (d >= periodStart && d < first))
            removedEarlier = true;
        else if (d >= first && d < first.addMonths(1))
            markedNow = true;
        else if (d < periodStart)
            stale = true;
    }
    EsiCoverage c;
    if (earlierMonthInPeriod && !removedEarlier) {
        c.covered = !markedNow;   // covered earlier in the period: to its end, unless removed on review
        return c;
    }
    if (money::twoDecimals(wages) > ceiling) {
        c.covered = false;
        c.mark = removedEarlier || markedNow ? EsiMark::Keep : EsiMark::Set;
        return c;
    }
    if (markedNow) {
        c.covered = false;        // the review's removal for this month stands
        return c;
    }
    c.covered = true;
    c.mark = removedEarlier || stale ? EsiMark::Clear : EsiMark::Keep;
    return c;
}

namespace {

// Where an operator finds a ceiling setting: the module of Utility > Controls that lists it
// (the window's rows follow each company's own order, so no row number is named).
QString controlsPlace(int setting)
{
    switch (setting) {
    case Setting::MaximumPensionableAmountBeforeSEP2014:
    case Setting::MaximumPensionableAmount:
        return QStringLiteral("Utility > Controls, PF Module");
    case Setting::ESICOnMaximumSalary:
        return QStringLiteral("Utility > Controls, ESIC Module");
    default:
        return QStringLiteral("Utility > Controls");
    }
}

} // namespace

std::optional<QString> ceilingSettingNote(const statutory::Table& table, const QString& key, const QDate& first, const QDate& last,
                                          int setting, const QString& caption, double value)
{
    if (!(value > 0) || !first.isValid() || !last.isValid())
        return std::nullopt;
    // The highest statutory ceiling in force on some day of the period, and the day it began.
    std::optional<statutory::DatedValue> highest;
    for (QDate d = first; d <= last; d = d.addDays(1))
        if (const auto e = table.entryOn(key, d); e && (!highest || e->value > highest->value))
            highest = e;
    if (!highest || !(value < highest->value))
        return std::nullopt;
    const QLocale english(QLocale::English);
    const QString since = highest->from > first ? QStringLiteral(" from %1").arg(english.toString(highest->from, QStringLiteral("d MMMM yyyy")))
                                                : QString();
    return QStringLiteral("The setting \"%1\" (%2) holds %3, below the statutory ceiling in force for %4 (%5%6): the statutory ceiling "
                          "is used for the days it is in force. Change the setting to the statutory ceiling.")
        .arg(caption, controlsPlace(setting), QString::number(value, 'f', 0), english.toString(first, QStringLiteral("MMMM yyyy")),
             QString::number(highest->value, 'f', 0), since);
}

std::optional<QString> pensionSettingNote(const statutory::Table& pf, const QDate& first, const QDate& last, const SettingValues& settings)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return std::nullopt;
    const bool before = first < QDate(2014, 9, 1);
    const int setting = before ? Setting::MaximumPensionableAmountBeforeSEP2014 : Setting::MaximumPensionableAmount;
    const double value = settings.number(setting);
    if (!(value > 0))
        return std::nullopt;
    // The statutory ceilings of the period, each with the first day it holds in it.
    std::vector<std::pair<double, QDate>> parts;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const std::optional<double> law = pf.valueOn(QStringLiteral("eps_wage_ceiling"), d);
        if (!law)
            return std::nullopt;
        if (parts.empty() || parts.back().first != *law)
            parts.emplace_back(*law, d);
    }
    if (std::any_of(parts.cbegin(), parts.cend(), [&](const auto& p) { return money::twoDecimals(p.first) == money::twoDecimals(value); }))
        return std::nullopt;
    const QLocale english(QLocale::English);
    const auto day = [&](const QDate& d) { return english.toString(d, QStringLiteral("d MMMM yyyy")); };
    QStringList law;
    for (size_t i = 0; i < parts.size(); ++i) {
        QString part = QString::number(parts[i].first, 'f', 0);
        if (parts.size() > 1)
            part += i + 1 < parts.size() ? QStringLiteral(" to %1").arg(day(parts[i + 1].second.addDays(-1)))
                                         : QStringLiteral(" from %1").arg(day(parts[i].second));
        law << part;
    }
    return QStringLiteral("The setting \"%1\" (%2) holds %3 and is not applied: the pension wages of %4 are capped at the statutory "
                          "ceiling (%5).")
        .arg(before ? QStringLiteral("Maximum Pensionable Amount Before SEP/2014") : QStringLiteral("Maximum Pensionable Amount"),
             controlsPlace(setting), QString::number(value, 'f', 0), english.toString(first, QStringLiteral("MMMM yyyy")), law.join(QStringLiteral(", ")));
}

QStringList prepareRun(RunConstants& run)
{
    QStringList notes;
    const PayrollContext& ctx = run.ctx;
    // A PF ceiling setting below the law of a day yields to it on that day (PfCeiling): nothing to
    // say, nor to change when the law rises.
    if (const auto note = ceilingSettingNote(run.esi, QStringLiteral("wage_ceiling"), ctx.monthStart, ctx.monthEnd, Setting::ESICOnMaximumSalary,
                                             QStringLiteral("ESIC On Maximum Salary"), ctx.settings.number(Setting::ESICOnMaximumSalary)))
        notes << *note;
    run.headKeys.clear();
    for (const Head& h : run.heads)
        run.headKeys.insert(h.id, upper(h.name));
    run.anyFormulaHead = std::any_of(run.heads.cbegin(), run.heads.cend(), [](const Head& h) { return h.hasFormula(); });
    const auto dated = run.esi.valueOn(QStringLiteral("employee_rate"), run.ctx.monthStart);
    if (dated && !run.ctx.settings.isBlank(Setting::ESIPercent)
        && money::round(*dated, 4, money::Rule::HalfEven) != money::round(run.ctx.esiPercent, 4, money::Rule::HalfEven))
        notes << QStringLiteral("The ESI employee rate of the settings (%1%) differs from the rate in force for %2 (%3%); "
                                "the rate of the settings is used.")
                     .arg(QString::number(run.ctx.esiPercent), run.ctx.monthStart.toString(QStringLiteral("MMMM yyyy")),
                          QString::number(*dated));
    return notes;
}

QDate settlementMonthOf(const PayrollContext& ctx, const EmployeeInputs& in)
{
    const Month& m = in.month;
    if (!m.exists)
        return {};
    if (m.oldMonth.isValid())
        return QDate(m.oldMonth.year(), m.oldMonth.month(), 1);
    const QDate dor = in.employee.dor;
    if (!m.startDate.isValid() || !dor.isValid())
        return {};
    return dor <= ctx.monthEnd ? QDate(dor.year(), dor.month(), 1) : ctx.monthStart;
}

DayCounts dayCounts(const RunConstants& run, const EmployeeInputs& in)
{
    const PayrollContext& ctx = run.ctx;
    const Employee& emp = in.employee;
    DayCounts dc;
    dc.arrearDivisor = cycleDays(ctx.cycles, QDate(ctx.monthStart.year(), ctx.monthStart.month(), 1).addMonths(-1));

    // The month whose days are counted: the salary month, or the month of relieving that a
    // settlement row pays, with its own cycle and divisor. Its first day in service is the date
    // of joining, or the settlement's first day paid when later.
    QDate month = ctx.monthStart;
    CycleRow cycle = ctx.monthCycle();
    double divisor = ctx.monthDays;
    QDate firstDay = emp.doj;
    if (const QDate own = settlementMonthOf(ctx, in); own.isValid()) {
        if (own != ctx.monthStart) {
            const CycleTable& table = own < ctx.fyStart ? ctx.cyclesPrev : ctx.cycles;
            month = own;
            const double average = ctx.settings.number(Setting::AverageWorkingDay);
            cycle = table[size_t(own.month())];
            divisor = monthDivisor(table, own, average);
            // A month outside the two years' tables counts its calendar days.
            if (!cycle.start.isValid() || !cycle.end.isValid() || cycle.end.year() != own.year() || cycle.end.month() != own.month()) {
                cycle = {own, own.addMonths(1).addDays(-1)};
                divisor = average != 0 ? average : own.daysInMonth();
            }
        }
        const QDate start = in.month.startDate.isValid() ? in.month.startDate : own;
        if (start > firstDay)
            firstDay = start;
    }
    const QDate monthEnd = month.addMonths(1).addDays(-1);
    dc.month = month;
    dc.cycle = cycle;
    dc.monthDivisor = divisor;
    dc.serviceDays = divisor;
    dc.periodDays = double(cycle.start.daysTo(cycle.end) + 1);

    if (in.employeeFound && ctx.settings.isY(Setting::WeeklyOffShouldEffectInSalaryCalculation)) {
        for (QDate d = month; d <= monthEnd; d = d.addDays(1)) {
            if (run.holidays.contains(d) || emp.gradeOff[size_t(d.dayOfWeek())]) {
                dc.monthDivisor -= 1;
                if (firstDay < d)
                    dc.serviceDays -= 1;
            }
        }
        if (in.arrearDays != 0) {
            const int back = ctx.settings.date(Setting::SalaryCycleStartDateDDMMYYYY).isValid() ? 2 : 1;
            const QDate first = QDate(ctx.monthStart.year(), ctx.monthStart.month(), 1).addMonths(-back);
            const QLocale english(QLocale::English);
            for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
                if (english.dayName(d.dayOfWeek(), QLocale::ShortFormat).compare(emp.weeklyOff.trimmed(), Qt::CaseInsensitive) == 0)
                    dc.arrearDivisor -= 1;
        }
    }

    if (emp.dor.isValid() && emp.dor < cycle.start) {
        // Relieved before the month: no day of it is his.
        dc.periodDays = dc.serviceDays = 0;
    } else {
        const int before = (cycle.start <= firstDay && firstDay <= cycle.end) ? int(cycle.start.daysTo(firstDay)) : 0;
        const int after = (emp.dor.isValid() && cycle.start <= emp.dor && emp.dor <= cycle.end) ? int(emp.dor.daysTo(cycle.end)) : 0;
        dc.periodDays -= before + after;
        const int outside = before + after;
        if (outside > 0 && dc.serviceDays - outside < 0)
            dc.serviceDays = month.daysInMonth() - outside;
        else
            dc.serviceDays -= outside;
    }

    if (ctx.settings.isY(Setting::ArrearCalculationAutomaticYN))
        dc.previousJoiningDays = previousMonthJoiningDays(ctx, emp.doj, in.previousMonthProcessed);
    return dc;
}

namespace {

// One pass of the engine over an employee's month.
class Pass {
public:
    Pass(const RunConstants& run, const EmployeeInputs& in, std::vector<Line> lines, std::vector<HistoryLine> history,
         EmployeeResult& out)
        : run(run), ctx(run.ctx), in(in), lines(std::move(lines)), history(std::move(history)), out(out),
          lawStart(lawMonthOf(ctx.monthStart, in.month.oldMonth)), lawEnd(lawStart.addMonths(1).addDays(-1)), pfKey(upper(ctx.headPF)), npsKey(upper(ctx.headEmployerNPS)), gsliKey(upper(ctx.headGSLI)), esicKey(upper(ctx.headESIC)),
          ptaxKey(upper(ctx.headPTax)), elEncashKey(upper(ctx.headELEncash))
    {
    }

    void run_();

    const RunConstants& run;
    const PayrollContext& ctx;
    const EmployeeInputs& in;
    std::vector<Line> lines;
    std::vector<HistoryLine> history;
    std::vector<bool> historyChanged;
    EmployeeResult& out;
    // The month whose law (rates, ceilings, limits, tables) the pass works under, first and last
    // day: the month of the wages, which for a settlement row moved into a later month is the
    // month it was moved from.
    const QDate lawStart, lawEnd;

private:
    // The head's name trimmed and upper-cased.
    QString keyOf(const Head& h) const
    {
        const auto it = run.headKeys.constFind(h.id);
        return it != run.headKeys.constEnd() ? *it : upper(h.name);
    }

    // The named heads of the settings, trimmed and upper-cased.
    const QString pfKey, npsKey, gsliKey, esicKey, ptaxKey, elEncashKey;
    DayCounts dc;
    double lop = 0, arrearDays = 0;
    bool pfFound = false, npsFound = false, gsliFound = false, esiFound = false, ptFound = false;
    int pfHead = 0, npsHead = 0, gsliHead = 0, esiHead = 0, ptHead = 0;
    double pfRoundedBase = 0;
    double pfWages = 0, pfArrearWages = 0, pfArrearUnprorated = 0, pfFullWages = 0, elEncashPFBasic = 0;
    double gsliWages = 0, gsliFullWages = 0, esiWages = 0, esiFullWagesAll = 0;
    double esiCoverageWages = 0;   // full-month ESI wages without overtime, for the coverage rule
    double ptWages = 0, ptFullWages = 0, basicPaid = 0, basicFull = 0;
    // Remuneration of the month (paid and full month) and the part of it the Code on Social
    // Security excludes from wages.
    double codePaid = 0, codeExcludedPaid = 0, codeFull = 0, codeExcludedFull = 0;
    // For the ESI line: the excluded allowances the ESI heads already hold (paid and full month),
    // and the remuneration and exclusions without overtime that the coverage rule looks at.
    double esiExcludedPaid = 0, esiExcludedFull = 0;
    double codeCoverage = 0, codeExcludedCoverage = 0, esiExcludedCoverage = 0;
    double totalEarnings = 0, totalDeductions = 0, nonPayslipNet = 0;

    // An earlier month worked again for the arrears paid now.
    struct EarnedMonth {
        QDate key;                                 // its first day, under which its lines are kept
        bool previousYear = false;
        double divisor = 0;                        // the days the arrear of the month is divided by
        const HistoryMonth* attendance = nullptr;  // its employee-month, when there is one
    };
    enum class Structure { Before, After };
    // An earned month's lines worked again at a structure, in the order of the month's lines, and
    // each formula head's figure (its formula's value, not cut for the days paid).
    struct EarnedLines {
        std::vector<Line> lines;
        std::vector<double> figure;
    };
    std::map<std::tuple<QDate, bool, bool>, EarnedLines> earned;

    const Head& headOf(const Line& l, int index) const;
    double paidDays() const { return dc.serviceDays - lop; }
    void ordinaryLine(Line& l, const Head& h);
    void addToSums(const Line& l, const Head& h, bool rateBased);
    static void exemptionColumns(Line& l, const Head& h);
    double arrearPart(Line& l, const Head& h);
    double differenceArrear(const Line& l, const Head& h, const std::function<double(const EarnedMonth&)>& differenceOf);
    void recordShare(HistoryLine& earlier, double share);
    FormulaDays monthDays() const;
    FormulaDays earnedDays(const EarnedMonth& m) const;
    std::optional<double> formulaValue(const Head& h);
    std::optional<double> formulaValueOn(const Head& h, const std::vector<Line>& on);
    std::optional<double> formulaValueOn(const Head& h, const std::vector<Line>& on, const FormulaDays& days);
    std::vector<Line> ownAmounts() const;
    bool structureLine(const Line& l, const Head& h) const;
    const HistoryLine* historyLine(const QDate& key, int headId, bool previousYear) const;
    const EarnedLines& earnedLines(const EarnedMonth& m, Structure s);
    double formulaDifference(const EarnedMonth& m, int index);
    int firstLineOf(int headId) const;
    void writeBack(int index, const Head& h, double full, double amount, double onAmt, bool pfLine, double pfArrearAmount,
                   double pfArrearBase);
    void providentFund();
    void gsli();
    void esi();
    void employerNps();
    void professionalTax();
    HistoryLine& earlierLine(const QDate& key, int headId, bool previousYear);
    const HistoryMonth* earlierMonth(const QDate& key, bool previousYear) const;
};

const Head& Pass::headOf(const Line& l, int index) const
{
    const auto it = run.heads.constFind(l.headId);
    if (it == run.heads.constEnd())
        refuse(QStringLiteral("line %1 is of salary head %2, which no longer exists").arg(index + 1).arg(l.headId));
    return *it;
}

int Pass::firstLineOf(int headId) const
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].headId == headId)
            return int(i);
    return -1;
}

std::optional<double> Pass::formulaValue(const Head& h)
{
    return formulaValueOn(h, lines);
}

// The days the pass writes to the employee-month: PRINT_DAYS less the row's own loss of pay.
FormulaDays Pass::monthDays() const
{
    FormulaDays d{in.month.lop, dc.serviceDays, dc.periodDays - in.month.lop};
    // A settlement row moved in from the month of its wages reads that month's variables, as its
    // days and its law are that month's.
    if (in.month.oldMonth.isValid() && lawStart != QDate(ctx.monthStart.year(), ctx.monthStart.month(), 1) && dc.month == lawStart
        && dc.cycle.start.isValid() && dc.cycle.end.isValid()) {
        d.month = lawStart;
        d.monthDays = int(dc.cycle.start.daysTo(dc.cycle.end)) + 1;
        d.monthEnd = dc.cycle.end;
    }
    return d;
}

// An earned month's days as its employee-month holds them (the whole cycle without one), and its
// month for the month variables.
FormulaDays Pass::earnedDays(const EarnedMonth& m) const
{
    const CycleTable& table = m.previousYear ? ctx.cyclesPrev : ctx.cycles;
    const int cycle = cycleDays(table, m.key);
    FormulaDays d;
    if (m.attendance) {
        d.lossOfPay = m.attendance->lop;
        d.workDays = m.attendance->workDays;
        d.printDays = m.attendance->printDays;
    } else {
        d.workDays = d.printDays = cycle;
    }
    d.month = m.key;
    d.monthDays = cycle;
    const CycleRow& row = table[size_t(m.key.month())];
    d.monthEnd = row.end.isValid() ? row.end : m.key.addMonths(1).addDays(-1);
    return d;
}

std::optional<double> Pass::formulaValueOn(const Head& h, const std::vector<Line>& on)
{
    return formulaValueOn(h, on, monthDays());
}

std::optional<double> Pass::formulaValueOn(const Head& h, const std::vector<Line>& on, const FormulaDays& days)
{
    if (!run.evaluateFormula)
        refuse(QStringLiteral("the formula of salary head %1 cannot be evaluated: no formula evaluator is available").arg(h.name));
    const FormulaOutcome v = run.evaluateFormula(h, in, on, days);
    if (!v.value)
        refuse(v.error.isEmpty() ? QStringLiteral("the formula of salary head %1 cannot be evaluated").arg(h.name)
                                 : QStringLiteral("the formula of salary head %1 cannot be evaluated: %2").arg(h.name, v.error));
    return v.value;
}

void Pass::exemptionColumns(Line& l, const Head& h)
{
    l.exemption = 0;
    l.pexemption = 0;
    if (h.exemption && h.exemptionAmount > 0) {
        l.pexemption = std::min(l.pamount, h.exemptionAmount);
        l.exemption = std::min(l.baseAmount, h.exemptionAmount);
    }
}

void Pass::addToSums(const Line& l, const Head& h, bool rateBased)
{
    if (!rateBased && h.nature == QLatin1String("BASIC")) {
        basicPaid += l.pamount;
        basicFull += l.baseAmount;
    }
    const bool full = !h.plainVariableAddition();
    if (h.pf) {
        if (rateBased) {
            pfWages += l.pamount;
            pfArrearWages += l.pamountPrv;
        } else {
            pfWages += l.pamount - l.pamountPrv + l.prvMinus;
            pfArrearWages += l.pamountPrv - l.prvMinus;
        }
        if (!h.workDay)
            pfArrearUnprorated += l.pamountPrv;
        if (full)
            pfFullWages += l.baseAmount;
    }
    if (h.gsli) {
        gsliWages += l.pamount;
        if (full)
            gsliFullWages += l.baseAmount;
    }
    if (h.esi) {
        esiWages += l.pamount;
        esiFullWagesAll += l.baseAmount;
        if (!h.overtime)
            esiCoverageWages += l.baseAmount;
    }
    if (h.ptax) {
        ptWages += l.pamount;
        if (full)
            ptFullWages += l.baseAmount;
    }
    if (h.ed == QLatin1String("E") && !h.notional) {
        const double own = rateBased ? l.pamount : l.pamount - l.pamountPrv;
        codePaid += own;
        if (h.codeExclusion)
            codeExcludedPaid += own;
        if (full) {
            codeFull += l.baseAmount;
            if (h.codeExclusion)
                codeExcludedFull += l.baseAmount;
        }
        if (h.codeExclusion && h.esi) {
            esiExcludedPaid += own;
            if (full)
                esiExcludedFull += l.baseAmount;
        }
        if (!h.overtime) {
            codeCoverage += l.baseAmount;
            if (h.codeExclusion) {
                codeExcludedCoverage += l.baseAmount;
                if (h.esi)
                    esiExcludedCoverage += l.baseAmount;
            }
        }
    }
    if (keyOf(h) == elEncashKey)
        elEncashPFBasic = l.pfBasic;
    if (h.ed == QLatin1String("E")) {
        if (!h.notional)
            totalEarnings += l.pamount;
    } else {
        totalDeductions += l.pamount;
    }
    if (!h.notional && !h.payslip)
        nonPayslipNet += h.ed == QLatin1String("E") ? l.pamount : -l.pamount;
}

HistoryLine& Pass::earlierLine(const QDate& key, int headId, bool previousYear)
{
    for (size_t i = 0; i < history.size(); ++i) {
        HistoryLine& h = history[i];
        if (h.previousYear == previousYear && h.headId == headId && h.month == key)
            return h;
    }
    HistoryLine added;
    added.month = key;
    added.headId = headId;
    added.previousYear = previousYear;
    history.push_back(added);
    historyChanged.push_back(true);
    return history.back();
}

const HistoryMonth* Pass::earlierMonth(const QDate& key, bool previousYear) const
{
    for (const HistoryMonth& m : in.historyMonths)
        if (m.previousYear == previousYear && m.month == key)
            return &m;
    return nullptr;
}

void Pass::recordShare(HistoryLine& earlier, double share)
{
    earlier.next[size_t(ctx.monthStart.month())] = share;
    for (size_t i = 0; i < history.size(); ++i)
        if (&history[i] == &earlier)
            historyChanged[i] = true;
}

// The month's lines with each structure amount as paid less the arrear paid with it: what a
// formula reads for the month's own figure while the arrears of earlier months are worked apart.
// Inputs, postings and statutory lines pay what they pay, arrears included.
std::vector<Line> Pass::ownAmounts() const
{
    std::vector<Line> own = lines;
    for (size_t i = 0; i < own.size(); ++i)
        if (structureLine(own[i], headOf(own[i], int(i))))
            own[i].pamount -= own[i].pamountPrv;
    return own;
}

// A line the month's structure pays and an earned month works again: a line of group 1 not set by
// hand, of a head that is not statutory nor a rate-based posting.
bool Pass::structureLine(const Line& l, const Head& h) const
{
    if (l.group != 1 || l.manual || h.nature == QLatin1String("TMSOT"))
        return false;
    const QString name = keyOf(h);
    return !(name == pfKey || name == gsliKey || name == esicKey || name == ptaxKey
             || (!ctx.headEmployerNPS.trimmed().isEmpty() && name == npsKey));
}

const HistoryLine* Pass::historyLine(const QDate& key, int headId, bool previousYear) const
{
    for (const HistoryLine& h : history)
        if (h.previousYear == previousYear && h.headId == headId && h.month == key)
            return &h;
    return nullptr;
}

// The earned month worked again at the structure before the increment or after it, as the
// month's run works a month: each structure amount paid for the share of the month paid (its days
// less its loss of pay over its divisor) when it is paid by the days worked, then the formula
// heads in the order of the lines, twice, each on the month's days and variables. Inputs, hand-set
// and statutory lines stand as the month paid them, on either structure; so does what the month
// paid as arrears of months before it.
const Pass::EarnedLines& Pass::earnedLines(const EarnedMonth& m, Structure s)
{
    const auto key = std::make_tuple(m.key, m.previousYear, s == Structure::After);
    if (const auto it = earned.find(key); it != earned.end())
        return it->second;
    const double paid = m.attendance && m.divisor > 0
                            ? std::clamp((m.attendance->workDays - m.attendance->lop) / m.divisor, 0.0, 1.0)
                            : 1.0;
    EarnedLines e;
    e.lines.reserve(lines.size());
    e.figure.assign(lines.size(), 0);
    std::vector<size_t> formulas;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& c = lines[i];
        const Head& x = headOf(c, int(i));
        const HistoryLine* was = historyLine(m.key, c.headId, m.previousYear);
        Line w;
        w.id = c.id;
        w.headId = c.headId;
        w.group = c.group;
        w.manual = c.manual;
        w.pamountPrv = was ? was->pamountPrv : 0;
        if (structureLine(c, x)) {
            w.baseAmount = s == Structure::After ? c.baseAmount : c.amountPrv;
            if (x.hasFormula())
                formulas.push_back(i);
            else
                w.pamount = x.workDay ? w.baseAmount * paid : w.baseAmount;
        } else {
            w.baseAmount = was ? was->baseAmount : 0;
            w.pamount = was ? was->pamount - was->pamountPrv : 0;
        }
        e.lines.push_back(w);
    }
    const FormulaDays days = earnedDays(m);
    for (int round = 0; round < 2 && !formulas.empty(); ++round) {
        for (size_t i : formulas) {
            const Head& x = headOf(lines[i], int(i));
            double figure = 0;
            if (!(x.workDay && paid == 0))
                figure = formulaValueOn(x, e.lines, days).value_or(0);
            // A rate formula paid by the days worked is paid for the month's share; a formula that
            // reads amounts as paid or the month's days already holds it.
            double own = x.workDay && !x.formulaYieldsMonth ? figure * paid : figure;
            if (x.roundOff) {
                figure = money::round(figure, 0, money::Rule::HalfEven);
                own = money::round(own, 0, money::Rule::HalfEven);
            }
            e.figure[i] = figure;
            e.lines[i].pamount = own;
        }
    }
    return earned.emplace(key, std::move(e)).first->second;
}

// A formula head's figure in the earned month on the new structure less its figure there on the
// structure before the increment: the month's difference that its arrear pays, whatever the
// formula reads (rates, amounts as paid, the month's days, fields).
double Pass::formulaDifference(const EarnedMonth& m, int index)
{
    const double after = earnedLines(m, Structure::After).figure[size_t(index)];
    return after - earnedLines(m, Structure::Before).figure[size_t(index)];
}

// The arrear of a head for the arrear days, month by month back from the month before: each
// month pays its own days at its own divisor (the arrear divisor for the month before, the days of
// the cycle for earlier ones) on its own difference between the new structure and the old (a
// structure amount less the amount before the increment; a formula head's figure there), and each
// month's part is kept on that month's line so that PF on the arrear follows its month. Where a
// month cannot be kept (the previous year's lines are not at hand) no month is. A formula head's
// arrear is not below 0: where the months come to less, each month's part is 0.
double Pass::differenceArrear(const Line& l, const Head& h, const std::function<double(const EarnedMonth&)>& differenceOf)
{
    const QDate fyKey(ctx.fyStart.year(), ctx.fyStart.month(), 1);
    QDate key = QDate(ctx.monthStart.year(), ctx.monthStart.month(), 1).addMonths(-1);
    double left = arrearDays, total = 0;
    bool keep = in.historyLoaded;
    std::vector<std::tuple<QDate, bool, double>> shares;
    for (int guard = 0; left > 0; ++guard, key = key.addMonths(-1)) {
        if (guard > 36)
            refuse(QStringLiteral("the arrear days reach back more than three years"));
        const bool previousYear = key < fyKey;
        const double D = guard == 0 ? dc.arrearDivisor : cycleDays(previousYear ? ctx.cyclesPrev : ctx.cycles, key);
        if (guard > 0 && D <= 0)
            refuse(QStringLiteral("the arrear days reach back to %1, whose salary cycle is not known")
                       .arg(key.toString(QStringLiteral("MMMM yyyy"))));
        const double taken = std::min(left, D);
        const double difference = differenceOf(EarnedMonth{key, previousYear, D, earlierMonth(key, previousYear)});
        const double share = money::rupees(divide(difference, D, "The arrear divisor") * taken);
        total += share;
        left -= taken;
        shares.emplace_back(key, previousYear, share);
        if (previousYear && !run.previousYearCopies)
            keep = false;
    }
    if (h.hasFormula() && total < 0) {
        total = 0;
        for (auto& share : shares)
            std::get<2>(share) = 0;
    }
    if (keep)
        for (const auto& [month, previousYear, share] : shares)
            recordShare(earlierLine(month, l.headId, previousYear), share);
    return total;
}

// The arrear part of a prorated earning, or of a formula head: allocated to the earlier months it
// belongs to when arrears are automatic, else the monthly difference for the days of each earlier
// month. A formula head's share of a month is its figure's difference there (formulaDifference),
// for the part of the month paid: a rate formula as a structure amount, a formula on amounts as
// paid or on the month's days, which holds the month's days already, only for a month entered
// part-way.
double Pass::arrearPart(Line& l, const Head& h)
{
    const bool formula = h.hasFormula();
    if (!(arrearDays > 0 && h.ed != QLatin1String("D") && (h.workDay || formula)))
        return 0;
    const int index = int(&l - lines.data());
    if (!ctx.settings.isY(Setting::ArrearCalculationAutomaticYN)) {
        if (formula)
            return differenceArrear(l, h, [&](const EarnedMonth& m) { return formulaDifference(m, index); });
        const double difference = l.baseAmount - l.amountPrv;
        return differenceArrear(l, h, [difference](const EarnedMonth&) { return difference; });
    }
    if (!in.historyLoaded)
        refuse(QStringLiteral("the earlier months needed for the arrears were not read"));

    const int m = ctx.monthStart.month();
    const QDate cycleStart = ctx.monthCycle().start;
    const QDate fyCycleStart = ctx.cycles[size_t(ctx.fyStart.month())].start;
    const QDate cycleSetting = ctx.settings.date(Setting::SalaryCycleStartDateDDMMYYYY);
    std::vector<IncrementLine> incr;
    for (const IncrementLine& i : in.increments)
        if (i.headId == l.headId)
            incr.push_back(i);

    double total = 0, share = 0;
    std::vector<size_t> allocated;   // the earlier lines given a share, by their place in the history
    QDate a = cycleStart.addDays(-qint64(std::floor(arrearDays)));
    for (int guard = 0; a < cycleStart; ++guard) {
        if (guard > 36)
            refuse(QStringLiteral("the arrear days reach back more than three years"));
        const bool currentYear = a >= fyCycleStart;
        const QDate key = salaryMonthOf(a, cycleSetting);
        const int e = key.month();
        double p = 100, D = 0, d = 0;
        HistoryLine* earlier = nullptr;
        const HistoryMonth* hm = nullptr;
        QDate nextDate;
        if (currentYear) {
            D = cycleDays(ctx.cycles, key);
            d = daysBetween(a, ctx.cycles[size_t(e)].end);
            const double L = in.prvLwpAllMonths[size_t(e)];
            const size_t known = history.size();
            earlier = &earlierLine(key, l.headId, false);
            const bool added = history.size() > known;
            hm = earlierMonth(key, false);
            // A month that paid the head nothing owes its days less its loss of pay; a line added
            // just now is taken as a month that paid it.
            if (!formula && !added && money::rupees(earlier->baseAmount) == 0)
                p = hm ? 100 * divide(d - hm->lop - L, D, "The days of an earlier cycle") : 100 * divide(d - L, D, "The days of an earlier cycle");
            else if (hm)
                p = d < D ? 100 * divide(d, D, "The days of an earlier cycle") : 100 * divide(d - hm->lop - L, D, "The days of an earlier cycle");
            p = std::min(p, 100.0);
            nextDate = ctx.cycles[size_t(e)].start.addMonths(1);
        } else {
            if (!run.previousYearCopies)
                refuse(QStringLiteral("the arrear days reach back before the financial year, and the previous year's salary "
                                      "lines are not available (setting %1 \"Previous Year Database Short Name\")")
                           .arg(Setting::PreviousYearDatabaseShortName));
            D = cycleDays(ctx.cyclesPrev, key);
            d = daysBetween(a, ctx.cycles[size_t(e)].end.addYears(-1));
            const size_t known = history.size();
            earlier = &earlierLine(key, l.headId, true);
            const bool added = history.size() > known;
            hm = earlierMonth(key, true);
            if (!formula && !added && money::rupees(earlier->baseAmount) == 0)
                p = hm ? 100 * divide(hm->workDays - hm->lop, D, "The days of an earlier cycle") : 100;
            else if (!hm)
                p = 100;
            else if (d < D)
                p = 100 * divide(a == in.employee.doj ? d - hm->lop : hm->workDays - hm->lop, D, "The days of an earlier cycle");
            else
                p = 100 * divide(hm->workDays - hm->lop, D, "The days of an earlier cycle");
            p = std::min(p, 100.0);
            nextDate = ctx.cycles[size_t(e)].start.addYears(-1).addMonths(1);
        }
        bool allocate = true;
        if (formula) {
            const double part = h.formulaYieldsMonth ? std::min(100.0, 100 * divide(d, D, "The days of an earlier cycle")) : p;
            share = money::rupees(formulaDifference(EarnedMonth{key, !currentYear, D, hm}, index) * part / 100);
        } else if (incr.size() == 1) {
            share = money::rupees((l.baseAmount - incr[0].oldAmount) * p / 100);
        } else if (incr.size() >= 2) {
            share = money::rupees((incr[1].oldAmount - incr[0].oldAmount) * p / 100);
        } else if (dc.previousJoiningDays > 0) {
            share = money::rupees(divide(l.baseAmount, cycleDays(ctx.cycles, a), "The days of an earlier cycle") * arrearDays);
        } else {
            allocate = false;
        }
        if (allocate) {
            total += share;
            earlier->next[size_t(m)] = share;
            const size_t at = size_t(earlier - history.data());
            historyChanged[at] = true;
            allocated.push_back(at);
        }
        a = nextDate;
    }
    if (formula && total < 0) {
        total = 0;
        for (size_t at : allocated)
            history[at].next[size_t(m)] = 0;
    }
    return money::rupees(total);
}

void Pass::ordinaryLine(Line& l, const Head& h)
{
    const double lineDays = h.workDay ? dc.serviceDays - lop : dc.serviceDays;
    if (l.group == 1 && !l.manual) {
        double p = h.workDay ? divide(l.baseAmount, dc.monthDivisor, "The month divisor") * lineDays : l.baseAmount;
        // A formula head's arrear is its formula's (below).
        l.pamountPrv = h.hasFormula() ? 0 : arrearPart(l, h);
        p += l.pamountPrv;
        if (h.ed == QLatin1String("D") && dc.serviceDays - lop == 0)
            p = 0;
        p = p - l.minusAmount - l.prvMinus;
        if (h.hasFormula()) {
            // With arrears paid, the formula gives the month's own figure from the heads' own
            // amounts of the month, and its arrear is worked from the earned months as every
            // head's is; a head marked "Arrear Not Applicable" is paid none.
            const bool arrears = arrearDays > 0 && h.ed != QLatin1String("D") && dc.previousJoiningDays < 1;
            double value = 0, full = 0;
            if (!(h.workDay && lineDays == 0)) {
                full = value = (arrears ? formulaValueOn(h, ownAmounts()) : formulaValue(h)).value_or(0);
                // A head paid by the days worked takes a rate formula as the full month's amount
                // and pays it for the days paid, as it does its structure amount; a formula that
                // reads amounts as paid or the month's days already gives the month's amount.
                if (h.workDay && !h.formulaYieldsMonth)
                    value = divide(value, dc.monthDivisor, "The month divisor") * lineDays;
            }
            const auto rounded = [&](double v) { return h.roundOff ? money::round(v, 0, money::Rule::HalfEven) : v; };
            l.pamount = rounded(value != 0 ? value - l.minusAmount : 0);
            if (arrears && !h.arrearNotApplicable) {
                l.pamountPrv = arrearPart(l, h);
                l.pamount += l.pamountPrv;
            }
            // The line's monthly amount is the formula's month figure, as a structure line's is its
            // full-month amount: not cut for the days paid, nor for what is withheld, nor raised by
            // the arrears paid with it; slips print it as the rate and the tax projection pays it in
            // each month to come.
            const QString t = upper(h.salaryType);
            if (t == QLatin1String("E") || t == QLatin1String("P") || t == QLatin1String("D")
                || ((t == QLatin1String("OA") || t == QLatin1String("OD")) && h.estimate))
                l.amount = rounded(full);
        } else {
            l.pamount = p;
        }
    }
    if (h.roundOff)
        l.pamount = money::rupees(l.pamount);
    addToSums(l, h, false);
    exemptionColumns(l, h);
}

// The statutory line write-back shared by PF, GSLI, ESI and professional tax.
void Pass::writeBack(int index, const Head& h, double full, double amount, double onAmt, bool pfLine, double pfArrearAmount,
                     double pfArrearBase)
{
    Line& l = lines[size_t(index)];
    if (!l.manual) {
        l.amount = full;
        l.pamount = amount;
        if (pfLine)
            l.pamountPrv = pfArrearAmount;
        if (h.hasFormula()) {
            double value = 0;
            if (!(h.workDay && paidDays() == 0))
                value = formulaValue(h).value_or(0);
            l.pamount = value != 0 ? value - l.minusAmount : 0;
            if (pfLine) {
                pfWages = money::rupees(divide(l.pamount * 100, ctx.pfPercent, "The PF rate"));
                pfFullWages = pfWages;
                onAmt = pfWages + pfArrearBase + elEncashPFBasic;
            }
        }
        l.onAmt = onAmt;
        if (pfLine)
            l.onAmtPrv = pfArrearBase;
    }
    totalDeductions += l.pamount;
}

void Pass::providentFund()
{
    const int index = firstLineOf(pfHead);
    const Head& h = run.heads.value(pfHead);
    const SettingValues& s = ctx.settings;
    const int m = ctx.monthStart.month();
    const PfCeiling ceiling = pfCeiling(run, lawStart);
    const bool prop = s.text(Setting::PFContributionToBeProportionateBasedDaysWorked).trimmed().toUpper() == QLatin1String("Y");
    const QDate prevYearCut(ctx.fyStart.year() - 1, 11, 1);
    // The cycle of a month of this year or the last, else the calendar month.
    const auto cycleOf = [&](const QDate& month, bool previousYear) -> std::pair<QDate, QDate> {
        const CycleRow& row = (previousYear ? ctx.cyclesPrev : ctx.cycles)[size_t(month.month())];
        if (row.start.isValid() && row.end.isValid())
            return {row.start, row.end};
        const QDate first(month.year(), month.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    };
    const auto [cycleStart, cycleEnd] = cycleOf(lawStart, lawStart < ctx.fyStart);
    // A month's wages are spread over the days the employee served in it, each part of a month
    // whose ceiling changes capped at its ceiling shared by the same days.
    const auto [servedStart, servedEnd] = statutory::daysServed(cycleStart, cycleEnd, in.employee.doj, in.employee.dor);

    // Earlier months of which part of the pay is paid now, with their own PF wages.
    struct Group {
        double own = 0, part = 0, amount = 0;
    };
    std::map<std::pair<bool, QDate>, Group> groups;
    auto pfHeadOf = [&](int headId) {
        const auto it = run.heads.constFind(headId);
        return it != run.heads.constEnd() && it->pf;
    };
    for (const HistoryLine& hl : history) {
        if (!pfHeadOf(hl.headId) || (hl.previousYear && hl.month < prevYearCut))
            continue;
        Group& g = groups[{hl.previousYear, hl.month}];
        g.own += hl.pamount - hl.pamountPrv;
        g.part += hl.next[size_t(m)];
        g.amount += hl.amount;
    }
    for (const Line& l : lines) {
        if (!pfHeadOf(l.headId))
            continue;
        Group& g = groups[{false, ctx.monthStart}];
        g.own += l.pamount - l.pamountPrv;
        g.part += l.next[size_t(m)];
        g.amount += l.amount;
    }

    double arrearBase = 0;
    bool anyPart = false;
    for (const auto& [key, g] : groups) {
        if (g.part == 0)
            continue;
        if (!anyPart) {
            anyPart = true;
            arrearBase = pfArrearUnprorated;
        }
        // Each earned month under its own ceiling: what the part adds above the month's own wages.
        if (!ceiling.value) {
            arrearBase += g.part;
            continue;
        }
        const auto [cycleFirst, cycleLast] = cycleOf(key.second, key.first);
        const auto [first, last] = statutory::daysServed(cycleFirst, cycleLast, in.employee.doj, in.employee.dor);
        const double with = ceiling.capped(g.own + g.part, first, last);
        if (g.part >= 0)
            arrearBase += std::max(0.0, with - ceiling.capped(g.own, first, last));
        else if (with >= g.own + g.part)
            arrearBase += g.part;
    }

    // Loss of pay charged this month to earlier months.
    if (in.month.prvLop != 0 && in.prvLwp) {
        // Setting 71 whichever setting caps the month, under the earlier month's own ceiling.
        PfCeiling s71 = ceiling;
        s71.value = s.number(Setting::PFOnMaximumSalary) > 0 ? std::optional<double>(s.number(Setting::PFOnMaximumSalary)) : std::nullopt;
        for (const auto& [key, g] : groups) {
            const auto& [previousYear, month] = key;
            const bool hasMonth = (!previousYear && month == ctx.monthStart) ? in.month.exists : earlierMonth(month, previousYear) != nullptr;
            if (!hasMonth)
                continue;
            const auto [first, last] = cycleOf(month, previousYear);
            const bool has71 = s71.value.has_value();
            const double c71 = has71 ? s71.over(first, last) : 0;
            double perDay;
            if (!previousYear && month >= ctx.fyStart) {
                const double d = cycleDays(ctx.cycles, month);
                perDay = (prop && has71 && g.amount > c71) ? money::twoDecimals(divide(c71, d, "The days of an earlier cycle"))
                                                         : money::twoDecimals(divide(g.amount, d, "The days of an earlier cycle"));
            } else {
                perDay = money::twoDecimals(divide(g.amount, cycleDays(ctx.cyclesPrev, month), "The days of an earlier cycle"));
            }
            const double D = (*in.prvLwp)[size_t(month.month())];
            if (has71 && !prop && g.own - perDay * D > c71)
                continue;
            arrearBase -= perDay * D;
        }
    }

    // Arrears not traced to any month are PF wages as paid; months traced and found at the
    // ceiling already leave nothing, which the fallback must not undo.
    if (s.isBlank(Setting::ArrearCalculationAutomaticYN) && arrearBase == 0 && !anyPart)
        arrearBase = pfArrearWages;

    // Under the Code on Social Security, exclusions above the limit's share of the remuneration
    // count as wages; the limit in force by the end of the month applies.
    if (const auto limit = run.pf.valueOn(QStringLiteral("code_wages_exclusion_limit"), lawEnd)) {
        const double added = codeWagesExcess(codePaid, codeExcludedPaid, *limit);
        const double addedFull = codeWagesExcess(codeFull, codeExcludedFull, *limit);
        // Named when it can move the PF: not for wages already at the ceiling.
        if (added > 0 && (!ceiling.value || pfWages < ceiling.over(servedStart, servedEnd))) {
            out.codeWagesAdded = added;
            out.codeWagesNote = QStringLiteral("%1 %2: PF wages raised by %3, the allowances excluded from wages being above %4% "
                                               "of the remuneration (Code on Social Security, 2020).")
                                    .arg(in.employee.code, in.employee.name, QString::number(added, 'f', 2), QString::number(*limit));
        }
        if (added > 0)
            pfWages += added;
        if (addedFull > 0)
            pfFullWages += addedFull;
    }

    // Ceilings on the month; with no ceiling the wages stand as they are, unprorated.
    const double paid = paidDays();
    if (ceiling.value) {
        pfWages = ceiling.capped(pfWages, servedStart, servedEnd);
        if (ceiling.fromSetting30) {
            arrearBase = std::min(arrearBase, ceiling.over(cycleStart, cycleEnd));
        } else {
            // Arrear days of the previous month, under that month's ceiling.
            const QDate previous = QDate(ctx.monthStart.year(), ctx.monthStart.month(), 1).addMonths(-1);
            const int prevDays = cycleDays(ctx.cycles, previous);
            const auto [first, last] = cycleOf(previous, previous < ctx.fyStart);
            const double C = ceiling.over(first, last);
            if (arrearBase > C && arrearDays > 0 && arrearDays < prevDays)
                arrearBase = C;
        }
        pfFullWages = ceiling.capped(pfFullWages, servedStart, servedEnd);
        const double prorationBase = pfFullWages;
        if (prop && money::twoDecimals(dc.monthDivisor) != money::twoDecimals(paid))
            pfWages = money::rupees(divide(prorationBase, dc.monthDivisor, "The month divisor") * paid);
    }

    const double rate = ctx.pfPercent;
    double amount = (pfWages + elEncashPFBasic) * rate / 100;
    double arrearAmount = arrearBase * rate / 100;
    double fullAmount = pfFullWages * rate / 100;
    amount += arrearAmount;

    if (pfRoundedBase > 0) {
        if (in.employee.fixPf) {
            amount = fullAmount = pfRoundedBase;
        } else {
            amount = std::min(amount, pfRoundedBase);
            if (s.text(Setting::PFContributionToBeProportionateBasedDaysWorked).toUpper() == QLatin1String("Y"))
                amount = divide(pfRoundedBase, dc.monthDivisor, "The month divisor") * paid;
            fullAmount = std::min(fullAmount, pfRoundedBase);
        }
        pfWages = money::rupees(divide(amount * 100, rate, "The PF rate"));
        pfFullWages = pfWages;
    }

    if (h.roundOff) {
        const bool kolp = s.text(Setting::ReportsFolderName).toUpper() == QLatin1String("KOLP");
        auto r = [&](double v) { return kolp ? money::round(v + 0.49, 0, money::Rule::HalfEven) : money::rupees(v); };
        amount = r(amount);
        arrearAmount = r(arrearAmount);
        fullAmount = r(fullAmount);
    }
    writeBack(index, h, fullAmount, amount, pfWages + arrearBase + elEncashPFBasic, true, arrearAmount, arrearBase);
}

void Pass::gsli()
{
    const Head& h = run.heads.value(gsliHead);
    double amount = gsliWages * ctx.gsliPercent / 100;
    double full = gsliFullWages * ctx.gsliPercent / 100;
    if (h.roundOff) {
        amount = money::rupees(amount);
        full = money::rupees(full);
    }
    writeBack(firstLineOf(gsliHead), h, full, amount, gsliWages, false, 0, 0);
}

void Pass::esi()
{
    const Head& h = run.heads.value(esiHead);
    const int index = firstLineOf(esiHead);
    Line& l = lines[size_t(index)];
    // Under the Code on Social Security the excess of the excluded allowances is ESI wages as it
    // is PF wages, for the coverage rule and the contributions alike; the limit in force by the
    // end of the month applies. Excluded allowances the ESI heads already carry count once.
    if (const auto limit = run.esi.valueOn(QStringLiteral("code_wages_exclusion_limit"), lawEnd)) {
        const auto beyond = [&](double remuneration, double excluded, double alreadyIn) {
            return money::twoDecimals(std::max(0.0, codeWagesExcess(remuneration, excluded, *limit) - alreadyIn));
        };
        esiWages += beyond(codePaid, codeExcludedPaid, esiExcludedPaid);
        esiFullWagesAll += beyond(codeFull, codeExcludedFull, esiExcludedFull);
        esiCoverageWages += beyond(codeCoverage, codeExcludedCoverage, esiExcludedCoverage);
    }
    double amount = esiWages * ctx.esiPercent / 100;
    double full = esiFullWagesAll * ctx.esiPercent / 100;
    if (h.roundOff) {
        amount = money::upToRupee(amount);
        full = money::upToRupee(full);
    }
    if (l.manual) {
        totalDeductions += l.pamount;
        return;
    }
    const auto ceiling = run.esi.valueOn(QStringLiteral("wage_ceiling"), lawStart);
    if (!ceiling)
        refuse(QStringLiteral("no ESI wage ceiling is in force for %1").arg(lawStart.toString(QStringLiteral("MMMM yyyy"))));
    const EsiCoverage coverage = esiCoverage(lawStart, esiCoverageWages, *ceiling, in.esiEarlierMonthInPeriod, in.esiRemovals);
    out.esiCovered = coverage.covered;
    out.esiMark = coverage.mark;
    out.esiHeadId = esiHead;
    if (!coverage.covered) {
        l.esiBaseEmplr = l.amount = l.pamount = l.onAmt = 0;
        return;
    }
    // A low-paid employee, his average daily wage over the whole month within the limit, pays no
    // share, on the month's wages or its arrears; the employer pays his all the same.
    if (statutory::esiEmployeeShareWaived(run.esi, lawStart, esiCoverageWages))
        amount = full = 0;
    const auto employerRate = run.esi.valueOn(QStringLiteral("employer_rate"), lawStart);
    if (!employerRate)
        refuse(QStringLiteral("no ESI employer rate is in force for %1").arg(lawStart.toString(QStringLiteral("MMMM yyyy"))));
    // The employer's contribution is on the wages paid for the month, the same wages as the
    // employee's, rounded by the rule in force (the PF and ESI record keeps the same figure).
    l.esiBaseEmplr = employerEsi(run.esi, lawStart, esiWages, *employerRate);
    writeBack(index, h, full, amount, esiWages, false, 0, 0);
}

void Pass::employerNps()
{
    const Head& h = run.heads.value(npsHead);
    Line& l = lines[size_t(firstLineOf(npsHead))];
    double amount = basicPaid * 10 / 100;
    double full = basicFull * 10 / 100;
    if (h.roundOff) {
        amount = money::rupees(amount);
        full = money::rupees(full);
    }
    if (!ctx.settings.isY(Setting::Calculate80CCDEmployersContributionManually)) {
        l.amount = full;
        l.pamount = amount;
        l.onAmt = basicPaid;
    } else if (!l.manual && in.npsStructureAmount) {
        l.amount = l.pamount = l.onAmt = *in.npsStructureAmount;
    }
    double yearToDate = in.npsOtherMonths;
    for (const Line& x : lines)
        if (x.headId == npsHead)
            yearToDate += x.pamount;
    out.saving = SavingWrite{in.savingId, in.npsInvestId, yearToDate};
}

void Pass::professionalTax()
{
    const auto slabs = run.ptSlabsIn(lawStart).value(in.employee.location);
    if (slabs.empty())
        return;
    const Head& h = run.heads.value(ptHead);
    const Employee& e = in.employee;
    const statutory::PtaxExtras locationExtras{e.febExtra, e.febExtraOn, e.marchExtra, e.marchExtraOn};
    double amount = 0, full = 0;
    const auto slab = statutory::ptaxSlabOf(slabs, ptWages);
    const auto fullSlab = statutory::ptaxSlabOf(slabs, ptFullWages);
    const bool found = slab.has_value(), fullFound = fullSlab.has_value();
    // The tax of the month the wages are for: a settlement row moved in from its month of
    // relieving pays that month's (no February top-up for a January leaver settled later).
    const QDate wagesMonth = settlementMonthOf(ctx, in);
    if (slab)
        amount = statutory::ptaxOfSlab(slabs[*slab], e.gender, (wagesMonth.isValid() ? wagesMonth : ctx.monthStart).month(), locationExtras);
    if (fullSlab)
        full = statutory::ptaxOfSlab(slabs[*fullSlab], e.gender, 0);
    if ((!found && ptWages > 0) || !fullFound)
        out.ptSlabMissing = QStringLiteral("Professional Tax Slab Not Found For Employee : \n%1\n Amount : %2 or %3")
                                .arg(e.name, QString::number(ptFullWages, 'g', 15), QString::number(ptWages, 'g', 15));
    if (h.roundOff) {
        amount = money::rupees(amount);
        full = money::rupees(full);
    }
    writeBack(firstLineOf(ptHead), h, full, amount, ptWages, false, 0, 0);
}

void Pass::run_()
{
    if (!in.employeeFound)
        refuse(QStringLiteral("the employee is not in the employee master"));
    if (!in.employee.doj.isValid())
        refuse(QStringLiteral("the employee has no date of joining"));
    lop = in.lop;
    arrearDays = in.arrearDays;
    historyChanged.assign(history.size(), false);
    dc = dayCounts(run, in);

    if (in.month.exists && in.month.startDate.isValid()) {
        if (!in.employee.dor.isValid())
            refuse(QStringLiteral("the settlement month cannot be counted: the employee has no date of leaving"));
        if (in.month.startDate > in.employee.dor)
            refuse(QStringLiteral("the settlement month cannot be counted: its date of start %1 is after the date of leaving %2")
                       .arg(in.month.startDate.toString(QStringLiteral("dd/MM/yyyy")), in.employee.dor.toString(QStringLiteral("dd/MM/yyyy"))));
        const double printDays = double(in.month.startDate.daysTo(in.employee.dor) + 1);
        out.settlementPrintDays = printDays;
        dc.periodDays = printDays;
    }
    if (lop < 0)
        refuse(QStringLiteral("the loss-of-pay days (%1) are below 0").arg(lop));
    // Arrear days of 0 or fewer pay no arrears: the month is worked on its own days.
    if (arrearDays > 0) {
        // Arrear days are owed only from the date of joining, and for an increment from its
        // effective date, to the start of the month's cycle.
        QDate earliest;
        for (const IncrementLine& i : in.increments)
            if (i.effectDate.isValid() && (!earliest.isValid() || i.effectDate < earliest))
                earliest = i.effectDate;
        QDate from = in.employee.doj;
        QString since = QStringLiteral("the employee joined on %1");
        if (earliest.isValid() && earliest > from) {
            from = earliest;
            since = QStringLiteral("the increment takes effect on %1");
        }
        const double owed = double(std::max<qint64>(0, from.daysTo(ctx.monthCycle().start)));
        if (arrearDays > owed)
            refuse(QStringLiteral("the arrear days (%1) are more than the %2 days that can be owed before %3: %4")
                       .arg(arrearDays)
                       .arg(owed)
                       .arg(QLocale(QLocale::English).toString(ctx.monthStart, QStringLiteral("MMMM yyyy")),
                            since.arg(from.toString(QStringLiteral("dd/MM/yyyy")))));
    }
    if (lop > dc.serviceDays)
        refuse(QStringLiteral("the loss-of-pay days (%1) are more than the days payable in the month (%2)")
                   .arg(lop).arg(dc.serviceDays));

    // A month that pays no arrears (arrear days of 0, or fewer) keeps no arrear allocated to
    // earlier months from an earlier run of it.
    const int m = ctx.monthStart.month();
    if (arrearDays <= 0) {
        out.clearArrearColumn = in.arrearColumnHeld;
        for (Line& l : lines)
            l.next[size_t(m)] = 0;
        for (HistoryLine& hl : history)
            if (!hl.previousYear || run.previousYearCopies)
                hl.next[size_t(m)] = 0;
    }

    const bool npsManual = ctx.settings.isY(Setting::Calculate80CCDEmployersContributionManually);
    for (size_t i = 0; i < lines.size(); ++i) {
        Line& l = lines[i];
        const Head& h = headOf(l, int(i));
        if (h.nature == QLatin1String("TMSOT")) {
            addToSums(l, h, true);
            exemptionColumns(l, h);
            continue;
        }
        const QString name = keyOf(h);
        if (name == pfKey) {
            pfFound = true;
            pfHead = h.id;
            pfRoundedBase = money::round(l.baseAmount, 1, money::Rule::HalfEven);
            if (!l.manual)
                l.amount = l.employerAmount = l.onAmt = 0;
        } else if (!ctx.headEmployerNPS.trimmed().isEmpty() && name == npsKey) {
            npsFound = true;
            npsHead = h.id;
            if (!l.manual && !npsManual)
                l.amount = l.employerAmount = l.onAmt = 0;
        } else if (name == gsliKey) {
            gsliFound = true;
            gsliHead = h.id;
            if (!l.manual)
                l.amount = l.employerAmount = l.onAmt = 0;
        } else if (name == esicKey) {
            esiFound = true;
            esiHead = h.id;
            if (!l.manual)
                l.amount = l.onAmt = 0;
        } else if (name == ptaxKey) {
            ptFound = true;
            ptHead = h.id;
            if (!l.manual)
                l.amount = l.onAmt = 0;
        } else {
            ordinaryLine(l, h);
        }
    }

    if (pfFound)
        providentFund();
    if (gsliFound)
        gsli();
    if (esiFound)
        esi();
    if (npsFound)
        employerNps();
    if (ptFound)
        professionalTax();

    Totals& t = out.totals;
    t.workDays = dc.serviceDays;
    t.periodDays = dc.periodDays;
    t.totalEarnings = totalEarnings;
    t.totalDeductions = totalDeductions;
    t.net = money::twoDecimals(totalEarnings - totalDeductions);
    t.nonPayslipNet = nonPayslipNet;
}

} // namespace

EmployeeResult computeEmployee(const RunConstants& run, const EmployeeInputs& in)
{
    EmployeeResult out;
    out.employeeId = in.employee.id;
    try {
        std::vector<Line> lines = in.lines;
        std::vector<HistoryLine> history = in.history;
        std::vector<bool> changed(history.size(), false);
        const int passes = run.anyFormulaHead ? 2 : 1;
        for (int p = 0; p < passes; ++p) {
            out.saving.reset();
            out.ptSlabMissing.clear();
            out.codeWagesAdded = 0;
            out.codeWagesNote.clear();
            out.settlementPrintDays.reset();
            out.esiCovered = false;
            out.esiMark = EsiMark::Keep;
            out.esiHeadId = 0;
            Pass pass(run, in, lines, history, out);
            pass.run_();
            lines = std::move(pass.lines);
            history = std::move(pass.history);
            changed.resize(history.size(), false);
            for (size_t i = 0; i < pass.historyChanged.size(); ++i)
                if (pass.historyChanged[i])
                    changed[i] = true;
            out.passes = p + 1;
        }
        out.lines = std::move(lines);
        for (size_t i = 0; i < history.size(); ++i)
            if (changed[i])
                out.historyWrites.push_back(history[i]);
        out.writeTotals = in.month.exists;
        out.monthId = in.month.id;
        out.negativeNet = out.totals.net < 0;
        out.outcome = Outcome::Computed;
    } catch (const Refusal& r) {
        out = EmployeeResult{};
        out.employeeId = in.employee.id;
        out.outcome = Outcome::Refused;
        out.reason = r.reason;
    }
    return out;
}

} // namespace zorv::payroll::engine
