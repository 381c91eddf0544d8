/*
 * Works out one employee's income tax and the tax still to be deducted for a year, and fills the
 * rows to be written for that employee. computeEmployee sets the order: regime and projection,
 * income lines, month totals, declared deductions, rent and HRA, tax deducted so far, and last the
 * tax itself, which needs figures from all of them. Income, deductions and monthly TDS are
 * separate columns of one shared list of sheet lines, so the parts of a row need not belong
 * together. Month arrays are indexed by calendar month, 1 to 12, and carry no year, so they can
 * hold a single tax year.
 */
#include "tax/taxcompute.h"
#include "foundation/money/money.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zorv::tax {

namespace {



// The employee's declaration against an investment head, if any.
const Declared* declared(const std::vector<Declared>& savings, int invest)
{
    // Where a head is declared twice, the first entry counts. The pointer aims into the caller's
    // vector and is good only while that vector stays unchanged.
    for (const Declared& d : savings)
        if (d.invest == invest)
            return &d;
    return nullptr;
}

// The exemption declared against the investment heads linked to a salary head, each within its
// limit.
double declaredExemption(const TaxYear& y, const std::vector<Declared>& savings, int headId)
{
    if (savings.empty())
        return 0;
    double sum = 0;
    size_t i = 0;
    // The sum covers the first unbroken run of heads linked to this salary head, so the year's
    // investment heads must stand grouped by edpsId.
    while (i < y.invests.size() && y.invests[i].edpsId != headId)
        ++i;
    for (; i < y.invests.size() && y.invests[i].edpsId == headId; ++i) {
        const Declared* s = declared(savings, y.invests[i].id);
        if (!s)
            continue;
        // A limit of 0 means no limit: 9000 declared counts as 5000 under a limit of 5000, and as
        // 9000 under a limit of 0.
        sum += y.invests[i].maxLimit == 0 ? s->amount : std::min(s->amount, y.invests[i].maxLimit);
    }
    return sum;
}

} // namespace

const TaxHead& TaxYear::head(int id) const
{
    // An unknown id gives this shared blank head instead of failing, so callers can read it
    // freely; they test its id to tell it from a real one.
    static const TaxHead none;
    const auto it = heads.constFind(id);
    return it == heads.constEnd() ? none : *it;
}

RegimeChoice chooseRegime(const TaxYear& y, const std::optional<TaxRecord>& record)
{
    RegimeChoice c;
    // Only a year with a table of each regime offers a choice; a year with one has that one.
    if (y.oldTable && y.newTable)
        c.regime = regimeFromText(record ? record->regime : QString(), y.defaultRegime);
    else
        c.regime = y.newTable ? Regime::New : Regime::Old;
    // The table pointer aims into the year, which must therefore outlive the choice. It is null
    // only when the year has neither table.
    const std::optional<YearTable>& t = c.regime == Regime::New ? y.newTable : y.oldTable;
    c.table = t ? &*t : nullptr;
    return c;
}

Projection projectionOf(const TaxYear& y, const TaxEmployee& e)
{
    Projection p;
    p.end = projectionEnd(e.dor, y.fyEnd);
    // An end of projection before the report month counts as no months left, so an estimate is
    // never multiplied by a negative number.
    p.monthsLeft = std::max(0, monthsBetween(y.month, p.end));
    return p;
}

// Picks the taxable rows, sorts them so that rows of one key stand together, and turns each run of
// equal keys into one line: the amounts paid plus an estimate for the months left. The sheet's
// totals are added up from the same lines.
IncomeSheet incomeLines(const TaxYear& y, const EmployeeTaxInputs& in, const YearTable& t, const Projection& projection)
{
    IncomeSheet sheet;
    const TaxEmployee& e = in.employee;
    const bool noSalaryExemptions = t.withdraws("section_10");
    struct Item {
        const IncomeRow* row;
        int srno;
        QString name;
        QString key;
    };
    std::vector<Item> items;
    for (const IncomeRow& r : in.rows) {
        const TaxHead& h = y.head(r.head);
        static const QString commission = QStringLiteral("Incentive/Commission");
        static const QString commissionKey = nameKey(commission);
        // Commissions are taken even without a known head, under a fixed name. Serial 99 places
        // them just before the reimbursements, whose serial 100 is tested again below as their
        // mark, so the two places must keep the same number.
        if (r.kind == IncomeRow::Commission) {
            items.push_back({&r, 99, h.id ? h.name : commission, h.id ? h.key : commissionKey});
        } else if (r.kind == IncomeRow::Reimbursement) {
            items.push_back({&r, 100, h.name, h.key});
        } else {
            // An employee with taxYN set loses the ordinary salary rows here, while commissions
            // and reimbursements have already been taken above.
            if (e.taxYN != 0 || !h.id)
                continue;
            // With this setting on, ordinary rows of a reimbursement head are passed over; rows of
            // the Reimbursement kind are taken above whatever the setting.
            if (y.reimbursementInEstimation && h.rem)
                continue;
            if (!h.income())
                continue;
            items.push_back({&r, h.srno, h.name, h.key});
        }
    }
    // Sorting a key's rows by month puts its latest month last, which the estimate below relies on
    // when it reads the last row. The sort is stable, so rows of the same month keep their
    // incoming order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.srno != b.srno)
            return a.srno < b.srno;
        return a.key != b.key ? a.key < b.key : a.row->month < b.row->month;
    });
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        // A run is told by the key alone, not by the serial number. Rows of one key with different
        // serials share a line only if no other key sorts between them.
        while (j < items.size() && items[j].key == items[i].key)
            ++j;
        const IncomeRow& first = *items[i].row;
        const TaxHead& h = y.head(first.head);
        const int srno = items[i].srno;
        const bool comm = first.kind == IncomeRow::Commission;
        double paid = 0, exempt = 0, estimate = 0, estExempt = 0;
        int quarterGap = 0;
        for (size_t n = i; n < j; ++n) {
            const IncomeRow& r = *items[n].row;
            // Under the arrear rule a row's prv is taken out and its next put in: 1000 paid with a
            // prv of 200 and a next of 50 counts as 850.
            paid += y.arrearRule ? r.pamount - r.prv + r.next : r.pamount;
            exempt += r.pexemption;
            // A commission is never estimated and a reimbursement row always is. An ordinary head
            // is estimated unless its festimate is 1, or unless its estimateYN is not 1 while it
            // is of type OA or the row is in group 2.
            const int festimate = comm ? 1 : (r.kind == IncomeRow::Reimbursement ? 0 : h.festimate);
            const int estimateYN = comm ? 0 : h.estimateYN;
            const bool estimated = festimate != 1
                && !(estimateYN != 1 && srno != 100 && (h.salaryType == QLatin1String("OA") || r.group == 2));
            if (!estimated)
                continue;
            // A quarterly head is estimated at a third of its amount per month. The figures are
            // assigned, not added, so the last estimated row of the run stands, and the gap counts
            // the months since that payment.
            if (!comm && h.calFreq == QLatin1String("QUARTERLY")) {
                estimate = money::rupees(r.amount / 3);
                estExempt = money::rupees(r.exemption / 3);
                quarterGap = monthsBetween(r.month, y.month);
            } else if (r.month.month() == y.month.month()) {
                estimate += r.amount;
                estExempt += r.exemption;
            }
        }
        // A structure reimbursement carries the head's reimbursement amount as its month's
        // exemption, which the year's estimate takes twelve times; it is not added once more.
        if (!h.isNps && !comm)
            exempt += (first.kind == IncomeRow::Reimbursement ? 0 : h.remAmt) + declaredExemption(y, in.savings, h.id);
        // The latest row decides for the whole head: if it is in group 2 and estimateYN is not 1,
        // the monthly estimate is not carried over the months left.
        const IncomeRow& last = *items[j - 1].row;
        const int estimateYN = comm ? 0 : h.estimateYN;
        if (last.group != 2 || estimateYN == 1) {
            if (srno == 100) {
                // The amount of a reimbursement is taken as it stands and only its exemption is
                // multiplied: 500 a month becomes 6000, which the cap below then holds to the
                // line's income.
                estExempt *= 12;
            } else {
                // A quarterly 3000 gives 1000 a month; with a gap of 2 and 7 months left that is
                // 9000. For a head that is not quarterly the gap is 0, so with no months left the
                // estimate falls to nothing and the line shows what was paid.
                estimate *= quarterGap + projection.monthsLeft;
                estExempt *= quarterGap + projection.monthsLeft;
            }
        } else if (srno == 100) {
            estExempt *= 12;
        }
        double yearIncome = estimate + paid;
        exempt += estExempt;
        // A regime that withdraws the salary exemptions (leave travel, children's education and
        // hostel, reimbursements, the declared section-10 heads) taxes the line in full; the
        // exemption of leave encashment stands in every regime.
        if (noSalaryExemptions && h.nature != QLatin1String("EL ENCASHMENT"))
            exempt = 0;
        // Basic pay is collected before the Form 16 netting below, because employerNpsAllowed
        // takes its percentage of the full yearly amount.
        if (!comm && (h.nature == QLatin1String("BASIC") || h.nature == QLatin1String("DA")))
            sheet.basicYear += yearIncome;
        // An exemption cannot exceed the line's income: 12000 against 10000 becomes 10000. A line
        // below zero is left out of the cap, which would otherwise turn its exemption negative.
        if (exempt > yearIncome && yearIncome >= 0)
            exempt = yearIncome;
        // For these heads the exemption is netted off the income instead of shown beside it: 50000
        // with 10000 exempt becomes 40000 with none. The taxable amount is the same, but the gross
        // total is lower. It must follow the cap so that no more than the income is taken off.
        if (y.form16 && !comm && h.notIncomeExemption == 1) {
            yearIncome -= exempt;
            exempt = 0;
        }
        if (h.isNps)
            sheet.npsYear += yearIncome;
        SheetLine l;
        l.income = true;
        l.ahead = items[i].name;
        l.a = paid;
        l.g = yearIncome;
        l.e = exempt;
        // The year's income is the paid amount plus the estimate, so the taxable part covers the
        // projected months too.
        l.t = yearIncome - exempt;
        sheet.lines.push_back(l);
        sheet.paid += paid;
        sheet.year += yearIncome;
        sheet.exempt += exempt;
        i = j;
    }
    return sheet;
}

double employerNpsAllowed(const IncomeSheet& sheet, const YearTable& t)
{
    // The contribution counts up to a percentage of the year's basic pay: 60000 against basic pay
    // of 500000 at 10 percent gives 50000.
    return std::min(sheet.npsYear, sheet.basicYear * t.percent80CCD2 / 100);
}

std::optional<double> SalaryMonths::linkedTotal(int headId) const
{
    for (const LinkedTotal& s : linked)
        if (s.head == headId)
            return s.total;
    // No value means that the head had no row at all, which callers can tell from a total of 0.
    return std::nullopt;
}

// Spreads the processed rows over the calendar months by the type of their head, then fills the
// months after the report month from the report month's full amounts. The totals of heads linked
// to investments are projected last.
SalaryMonths salaryByMonth(const TaxYear& y, const EmployeeTaxInputs& in, const Projection& projection)
{
    SalaryMonths s;
    std::array<double, 13> pfFull{}, gsliFull{};
    double ptaxFull = 0, ptaxWage = 0, pfBase = 0, pfWageFull = 0;
    const QDate& month = y.month;
    const std::vector<IncomeRow>& rows = in.rows;
    // Rows are taken in runs of one month number, so they must arrive grouped by month. A second
    // run of the same month would reset its basic pay and HRA to zero.
    for (size_t i = 0; i < rows.size();) {
        const int m = rows[i].month.month();
        s.basic[size_t(m)] = s.hra[size_t(m)] = 0;
        double basicFull = 0, hraFull = 0;
        size_t j = i;
        for (; j < rows.size() && rows[j].month.month() == m; ++j) {
            const IncomeRow& r = rows[j];
            if (r.kind == IncomeRow::Reimbursement)
                continue;
            if (r.kind == IncomeRow::Commission) {
                // Tax borne by commissions counts in the month's TDS, and the report month's share
                // is also kept apart so that tdsToDate can take it out of the salary TDS.
                s.tds[size_t(m)] += r.commTds;
                if (m == month.month())
                    s.commissionTds += r.commTds;
                continue;
            }
            // Salary not yet processed adds neither to the month nor to the full amounts used for
            // projection. Commissions are handled before this test and count regardless.
            if (!r.processed)
                continue;
            const TaxHead& h = y.head(r.head);
            if (!h.id)
                continue;
            // The arrear rule leaves PF heads alone; they count as paid.
            const double amount = y.arrearRule && !h.isPf ? r.pamount - r.prv + r.next : r.pamount;
            // This stands ahead of the branches below because a head can count towards the PF wage
            // and also be basic pay or HRA.
            if (m == month.month() && h.pfWage && h.ed == QLatin1String("E"))
                pfWageFull += r.amount;
            if (h.isBasic) {
                s.basic[size_t(m)] += amount;
                basicFull += r.amount;
            } else if (h.isHra) {
                s.hra[size_t(m)] += amount;
                hraFull += r.amount;
            } else if (h.isTds) {
                s.tds[size_t(m)] += amount;
            } else if (h.isNps) {
            } else if (h.isPf) {
                // PF and GSLI are assigned, so the last row of the month stands, whereas basic
                // pay, HRA, TDS and professional tax are added up over the month's rows.
                s.pf[size_t(m)] = amount;
                pfFull[size_t(m)] = r.amount;
                if (m == month.month())
                    pfBase = r.baseAmount;
            } else if (h.isGsli) {
                s.gsli[size_t(m)] = amount;
                gsliFull[size_t(m)] = r.amount;
            } else if (h.isPtax) {
                s.ptax[size_t(m)] += amount;
                // A row of type OD counts in the month's tax but does not set the full tax and
                // wage from which later months are projected.
                if (h.salaryType != QLatin1String("OD")) {
                    ptaxFull = r.amount;
                    ptaxWage = r.onAmount;
                }
            } else if (h.tax1) {
                // One-time income is taken from the report month alone, and not at all when that
                // is the last month of the tax year.
                if (r.month.year() == month.year() && m == month.month() && month.month() != y.fyEnd.month())
                    s.oneTimeIncome += amount;
            } else if (h.taxable || y.linkedHeads.contains(h.id)) {
                // Only heads that none of the branches above has claimed get here, so an NPS, PF
                // or GSLI head has no linked total even if it is listed among the linked heads.
                auto it = std::find_if(s.linked.begin(), s.linked.end(), [&](const LinkedTotal& l) { return l.head == h.id; });
                if (it == s.linked.end())
                    it = s.linked.insert(s.linked.end(), LinkedTotal{h.id});
                // The total grows with each row, while group, amount and month follow the latest
                // one. The projection after the loop uses them to see whether the head was still
                // paid in the report month.
                it->total += amount;
                it->group = r.group;
                it->amount = r.amount;
                it->month = m;
            }
        }
        // The months after the report month to the projection's end are paid as the report
        // month's full amounts; the professional tax of each month at its own rate, the PF on the
        // wage ceilings of each month's own days.
        if (m == month.month()) {
            // The end must lie strictly after the date being tried: with a report month held as
            // its first day, an end on 1 March leaves March out and an end on 2 March takes it in.
            for (QDate next = month.addMonths(1); projection.end > next; next = next.addMonths(1)) {
                const size_t n = size_t(next.month());
                s.basic[n] = basicFull;
                s.hra[n] = hraFull;
                s.pf[n] = projectedPf(y, in.employee, pfFull[size_t(m)], pfBase, pfWageFull, next);
                s.gsli[n] = gsliFull[size_t(m)];
                s.ptax[n] = projectedPtax(y, in.employee, ptaxFull, ptaxWage, next.month());
            }
        }
        i = j;
    }
    // A linked head paid in the report month and not in group 2 goes on at its full amount: 2000
    // with three months to come adds 6000 to its total.
    for (QDate next = month.addMonths(1); projection.end > next; next = next.addMonths(1))
        for (LinkedTotal& l : s.linked)
            if (l.month == month.month() && l.group != 2)
                l.total += l.amount;
    // The previous employer's professional tax is put into April so that it enters the sum
    // computeEmployee takes over the twelve months. It is added after the projection, which
    // assigns its months and could overwrite it.
    if (in.record && in.record->prvEmpYN == 1)
        s.ptax[4] += in.record->exPtax;
    return s;
}

double projectedPf(const TaxYear& y, const TaxEmployee& e, double pfFull, double pfBase, double wage, const QDate& month)
{
    // A fixed PF, or one with no wage or amount to scale from, is carried on unchanged.
    if (e.fixPf || wage <= 0 || pfFull <= 0)
        return pfFull;
    // The PF wages' cap of a month over its salary cycle (the calendar month outside the year).
    const auto capOf = [&](const QDate& day) {
        const QDate first(day.year(), day.month(), 1);
        // The cycles are stored by month number without a year, so they are used only for dates
        // within the tax year.
        const payroll::CycleRow& c = y.cycles[size_t(first.month())];
        const bool inYear = first >= y.fyStart && first <= y.fyEnd && c.start.isValid() && c.end.isValid();
        return statutory::PfWageCap::over(y.pf, y.companyPf, statutory::PfWage::Epf, first, inYear ? c.start : QDate(),
                                          inYear ? c.end : QDate());
    };
    // The scaling needs the cap of both months; if either is not to be had, the report month's PF
    // is repeated.
    const std::optional<statutory::PfWageCap> now = capOf(y.month), then = capOf(month);
    if (!now || !then)
        return pfFull;
    const double before = now->capped(wage), after = then->capped(wage);
    // A capped wage of zero could not be divided by, and a difference under half a hundredth
    // counts as no change.
    if (before <= 0 || std::abs(after - before) < 0.005)
        return pfFull;
    // PF moves with the capped wage. For a wage of 20000, a cap going from 15000 to 25000 lifts
    // the capped wage from 15000 to 20000, so a PF of 1800 becomes 2400. The base amount, where
    // there is one, is the upper bound.
    double pf = money::rupees(pfFull * after / before);
    if (pfBase > 0)
        pf = std::min(pf, money::round(pfBase, 1, money::Rule::HalfEven));
    return pf;
}

double projectedPtax(const TaxYear& y, const TaxEmployee& e, double fullTax, double wage, int month)
{
    // Looks for the slab that explains the tax charged in the report month and applies it to the
    // later month. Where the location has no slabs, or none gives that tax, the report month's tax
    // is repeated.
    const auto slabs = y.ptaxSlabs.constFind(e.location);
    if (slabs == y.ptaxSlabs.constEnd() || slabs->empty())
        return fullTax;
    const auto gives = [&](const statutory::PtaxSlab& slab) { return std::abs(statutory::ptaxOfSlab(slab, e.gender, 0) - fullTax) < 0.005; };
    const statutory::PtaxSlab* slab = nullptr;
    // The wage's own slab is trusted only if it gives the tax actually charged, within half a
    // hundredth.
    if (const auto at = statutory::ptaxSlabOf(*slabs, wage); at && gives((*slabs)[*at])) {
        slab = &(*slabs)[*at];
        // A month whose law gives the location another table charges the wage by that table.
        const auto location = y.ptaxSlabsLater.constFind(e.location);
        if (location != y.ptaxSlabsLater.constEnd() && location->contains(month)) {
            const std::vector<statutory::PtaxSlab>& later = *location->constFind(month);
            // If the later table has no slab for the wage, the month is charged nothing.
            const auto then = statutory::ptaxSlabOf(later, wage);
            return then ? statutory::ptaxOfSlab(later[*then], e.gender, month, y.ptaxExtras.value(e.location)) : 0;
        }
    }
    // Runs only when the wage's slab did not explain the tax; the first slab that gives the same
    // amount is then used, whatever its wage range.
    for (size_t i = 0; !slab && i < slabs->size(); ++i)
        if (gives((*slabs)[i]))
            slab = &(*slabs)[i];
    if (!slab)
        return fullTax;
    return statutory::ptaxOfSlab(*slab, e.gender, month, y.ptaxExtras.value(e.location));
}

DeclaredDeductions declaredDeductions(const TaxYear& y, const EmployeeTaxInputs& in, const SalaryMonths& months, double employerNps,
                                      double exPf, std::vector<SheetLine>& lines)
{
    DeclaredDeductions d;
    DeductionInput& sums = d.sums;
    // Deductions fill the sheet from its top row, beside the income lines and unrelated to them.
    // Rows are added once there are more deductions than lines.
    size_t dline = 0;
    for (const Invest& h : y.invests) {
        if (h.section != QLatin1String("80D TO 80U"))
            continue;
        const Declared* s = declared(in.savings, h.id);
        double amount = s ? s->amount : 0;
        double gross = s ? s->gamount : 0;
        double qual = s ? s->damount : 0;
        // With nothing declared, the linked salary head supplies the figures: a total of 30000
        // under a limit of 25000 gives a gross of 30000 and an amount and qualifying amount of
        // 25000.
        if (amount == 0 && h.edpsId > 0) {
            if (const auto total = months.linkedTotal(h.edpsId)) {
                gross = *total;
                amount = h.maxLimit < gross ? h.maxLimit : gross;
                qual = amount;
            }
        }
        if (dline == lines.size())
            lines.push_back({});
        lines[dline].deduction = true;
        lines[dline].dhead = h.name;
        lines[dline].d = amount;
        ++dline;
        d.slots80D.push_back({h.name, {amount, gross, qual}, {}});
        sums.d80DToU += amount;
    }
    double pfYear = 0, gsliYear = 0;
    for (int m = 1; m <= 12; ++m) {
        // These sums include the projected months, so PF and GSLI are counted for the whole year.
        pfYear += months.pf[size_t(m)];
        gsliYear += months.gsli[size_t(m)];
    }
    // Starts as seen when there is no previous employer PF, so the missing head is reported only
    // when there is an amount that found no place.
    bool prevSeen = exPf <= 0;
    // The order of this list is the order of the slots handed on, and a head whose section is not
    // in it is left out of them.
    static const char* const kSections[] = {"80C", "80CCC", "80CCD2", "80CCF", "80CCD(1B)", "80CCG", "80TTA", "80TTB"};
    for (const char* section : kSections) {
        const QString sec = QLatin1String(section);
        for (const Invest& h : y.invests) {
            if (h.section != sec)
                continue;
            const Declared* s = declared(in.savings, h.id);
            double amount = s ? s->amount : 0;
            if (sec == QLatin1String("80C")) {
                // The names are compared by key. The previous employer's PF replaces whatever was
                // declared on this head.
                if (nameKey(h.name) == nameKey(previousEmployerHead())) {
                    prevSeen = true;
                    amount = exPf;
                } else if (amount == 0 && h.edpsId > 0) {
                    amount = months.linkedTotal(h.edpsId).value_or(0);
                }
                // Comes after the declared and linked amounts on purpose: for the PF and GSLI
                // heads the year's salary figures win over both.
                if (h.edpsId > 0 && h.edpsId == y.pfHeadId)
                    amount = pfYear;
                else if (h.edpsId > 0 && h.edpsId == y.gsliHeadId)
                    amount = gsliYear;
            } else if (sec == QLatin1String("80CCD2")) {
                // The allowed employer contribution is used only if the employee has a declaration
                // on this head; without one the amount stays 0.
                if (s && y.npsHeadId > 0 && h.edpsId == y.npsHeadId)
                    amount = employerNps;
            }
            d.slots80C.push_back({h.name, {amount}, {}});
            if (sec == QLatin1String("80C") || sec == QLatin1String("80CCC") || sec == QLatin1String("80CCD2"))
                sums.group80C += amount;
            // Section 80CCD2 is counted twice by design of the sums: once within the 80C group
            // above and once by itself here.
            if (sec == QLatin1String("80CCD2"))
                sums.section80CCD2 += amount;
            else if (sec == QLatin1String("80CCF"))
                sums.sum80CCF += amount;
            else if (sec == QLatin1String("80CCD(1B)"))
                sums.sum80CCD1B += amount;
            else if (sec == QLatin1String("80CCG"))
                sums.sum80CCG += amount;
            else if (sec == QLatin1String("80TTA"))
                sums.sum80TTA += amount;
            else if (sec == QLatin1String("80TTB"))
                sums.sum80TTB += amount;
        }
    }
    d.previousEmployerHeadMissing = !prevSeen;
    for (const Perk& p : in.perks) {
        d.slots12BA.push_back({p.head, {p.gross, p.exempt, p.taxable}, {}});
        d.perkGross += p.gross;
        d.perkExempt += p.exempt;
        d.perkTaxable += p.taxable;
    }
    return d;
}

DepositsOfYear depositsOfYear(const TaxYear& y, const EmployeeTaxInputs& in)
{
    static const Challan none;
    DepositsOfYear d;
    for (const DepositShare& p : in.deposits) {
        const int m = p.salaryMonth.month();
        // Quarters run from April: June falls in 1, July in 2, December in 3, and February, which
        // meets none of the tests, in 4. Slot 0 stays unused.
        const int q = m >= 4 && m <= 6 ? 1 : m >= 7 && m <= 9 ? 2 : m >= 10 ? 3 : 4;
        d.tds[size_t(q)] += p.tds + p.sc + p.cess;
        d.salary[size_t(q)] += p.salary;
        // A share whose challan is not found still counts in the quarter's totals; only its bank
        // and challan details are blank.
        const auto ch = y.challans.constFind(p.challan);
        const Challan& c = ch == y.challans.constEnd() ? none : *ch;
        d.slots.push_back({c.bsr, {p.tds, p.sc, p.cess}, {c.date, c.number, c.cheque}});
    }
    return d;
}

// The first pass counts the months, days and total of rent within the employment; the second works
// out the HRA exemption month by month from the rents it leaves behind. The year's old table must
// be present under either regime, since the share of basic pay is read from it.
RentWorking rentAndHra(const TaxYear& y, const EmployeeTaxInputs& in, const SalaryMonths& months, bool hraWithdrawn)
{
    RentWorking w;
    const TaxEmployee& e = in.employee;
    std::array<double, 13> rent{};
    std::array<QString, 13> cityType;
    cityType.fill(e.cityType);
    double joinCycleDays = 0;
    for (const RentMonth& r : in.rents) {
        const size_t m = size_t(r.month.month());
        rent[m] = r.amount;
        // A month's own city type, a blank one included (it is no metro).
        if (!r.cityType.isEmpty())
            cityType[m] = r.cityType;
        if (r.amount <= 0)
            continue;
        // Ends up as the last rent above zero in the list, not as an average.
        w.perMonth = r.amount;
        const QDate first(r.month.year(), r.month.month(), 1);
        if (e.doj.isValid() && e.doj >= first.addMonths(1))
            continue;
        // The month of joining counts in days up to its end: joining on 11 June gives 20 days. The
        // full month's rent still goes into the total.
        if (e.doj.isValid() && e.doj.year() == first.year() && e.doj.month() == first.month() && e.doj.day() != 1) {
            w.days += e.doj.daysTo(first.addMonths(1));
            joinCycleDays = payroll::cycleDays(y.cycles, first);
            w.total += r.amount;
        } else if (!e.dor.isValid()) {
            w.months += 1;
            w.total += r.amount;
        } else if (e.acset.isValid() && e.acset.year() == first.year() && e.acset.month() == first.month()) {
            if (e.dor.day() == 1)
                continue;
            w.days += e.dor.day();
            // Days of the joining and leaving months are joined into a full month where they
            // exceed the joining month's cycle: 20 and 15 days with a cycle of 30 become one month
            // and 5 days.
            if (joinCycleDays > 0 && w.days > joinCycleDays) {
                w.months += 1;
                w.days -= joinCycleDays;
            }
            const QDate cycleEnd = y.cycles[m].end.isValid() ? y.cycles[m].end : first.addMonths(1).addDays(-1);
            // The leaving month's rent is cut to the days served: 9000 over 30 days, leaving on
            // the 15th, gives 4500. It is stored back because the HRA working below reads the same
            // slot.
            rent[m] = money::rupees(r.amount / cycleEnd.day() * e.dor.day());
            w.total += rent[m];
        } else if (r.month < e.dor) {
            w.months += 1;
            w.total += r.amount;
        }
    }
    for (int n = 1; n <= 12; ++n) {
        const size_t m = size_t(n);
        // The share of basic pay follows the old regime's rule of the year.
        HraMonth h = hraMonth(rent[m], months.basic[m], months.hra[m], hraShare(*y.oldTable, cityType[m], e.city));
        // Only the exemption falls away under such a regime; the other workings are still summed
        // and stored.
        if (hraWithdrawn)
            h.exempt = 0;
        w.rentLessBasic += h.rent10;
        w.basicShare += h.basic50;
        // A row already holding these workings is not written again.
        const std::array<double, 4> workings{h.rent10, h.basic50, months.hra[m], h.exempt};
        for (const RentMonth& r : in.rents)
            if (r.month.month() == n && r.stored != workings)
                w.updates.push_back({r.id, workings});
        if (h.exempt > 0)
            w.hraExemption += h.exempt;
        w.basicSalary += months.basic[m];
        w.hraReceived += months.hra[m];
    }
    return w;
}

void applyHraExemption(std::vector<SheetLine>& lines, const QStringList& hraHeads, double exemption)
{
    // Each matching line gets the whole exemption in place of its own. The sheet's totals were
    // taken earlier and do not change, which is why yearTax is given the HRA exemption separately.
    for (SheetLine& l : lines)
        if (l.income && namedIn(hraHeads, l.ahead)) {
            l.e = money::rupees(exemption);
            l.t = l.g - l.e;
        }
}

TdsToDate tdsToDate(const TaxYear& y, const SalaryMonths& months, std::vector<SheetLine>* lines)
{
    TdsToDate t;
    // The month's salary TDS is its TDS less what its commissions bore.
    t.currentMonthSalary = -months.commissionTds;
    size_t tline = 0;
    // Steps through the year up to and including the report month, writing the months from the top
    // row of the sheet and adding rows when it runs out.
    for (QDate m = y.fyStart; m <= y.month; m = m.addMonths(1)) {
        const double amount = months.tds[size_t(m.month())];
        if (lines) {
            if (tline == lines->size())
                lines->push_back({});
            (*lines)[tline].tdsMonth = m;
            (*lines)[tline].tdsAmount = amount;
            ++tline;
        }
        t.deducted += amount;
        if (m.month() == y.month.month())
            t.currentMonthSalary += amount;
    }
    const auto& d = months.tds;
    // Slot 0 is a filler so that quarters are numbered from 1. The quarters add up the month slots
    // in full, without stopping at the report month.
    t.byQuarter = {0, d[4] + d[5] + d[6], d[7] + d[8] + d[9], d[10] + d[11] + d[12], d[1] + d[2] + d[3]};
    return t;
}

// Builds the year's income from the salary figures, the previous employer and the other income in
// the record, taxes it, and then derives the monthly deduction from that tax and from what has
// been deducted already.
YearTax yearTax(const TaxYear& y, const EmployeeTaxInputs& in, const YearTable& t, const Projection& projection, const YearTaxInput& f)
{
    YearTax r;
    const TaxRecord rec = in.record.value_or(TaxRecord{});
    // Without a date of birth the employee is taken as born on the first day of the tax year and
    // so never as a senior; without a joining date, as employed from that day.
    const QDate dob = in.employee.dob.isValid() ? in.employee.dob : y.fyStart;
    const QDate doj = in.employee.doj.isValid() ? in.employee.doj : y.fyStart;
    DeductionInput din = f.deductions;
    din.senior = reachesAge(dob, 60, y.fyEnd);
    r.deductions = limitDeductions(t, din);

    r.eamount = f.salaryExempt + f.hraExemption;
    r.tamount = f.salaryYear - f.salaryExempt - f.hraExemption;
    // When previous income is not required, its amounts are dropped here even if the record holds
    // some, and so is the tax paid on it below.
    const double exIncome = y.exIncomeNotRequired ? 0 : rec.exIncome;
    const double exExemption = y.exIncomeNotRequired ? 0 : rec.exExemption;
    const double exTaxable = y.exIncomeNotRequired ? 0 : rec.exTaxable;
    r.ggross = f.salaryYear + exIncome + f.perkGross;
    r.egross = r.eamount + exExemption + f.perkExempt;
    r.tgross = r.tamount + exTaxable + f.perkTaxable;
    // The deductions from salary: the standard deduction is the year's amount or the salary,
    // whichever is less; the tax on employment is allowed up to what is left of the salary, so the
    // income under the head "Salaries" is never a loss.
    const double salary = std::max(0.0, r.tgross);
    r.standardDeduction = std::min(t.standardDeduction, salary);
    r.ptax = std::min(t.withdraws("ptax") ? 0 : f.ptaxYear, salary - r.standardDeduction);
    // The standard deduction is not yet taken off here but in the gross total income. With a
    // salary of 40000 and a standard deduction of 50000, the deduction becomes 40000, no
    // professional tax is allowed, and the salary adds nothing to that total.
    r.salaryIncome = salary - r.ptax;
    // Income from other sources never below nothing; a loss from house property is set off
    // against the other income only as far as the year allows (not at all where the regime
    // withdraws the set-off), and the gross total income is never below nothing.
    r.otherIncome = std::max(0.0, rec.otherIncome);
    // A loss of 300000 with a set-off limit of 200000 counts as 200000, as nothing where the
    // regime withdraws the set-off, and in full where the table names no limit.
    r.houseIncome = rec.houseIncome;
    if (t.withdraws("house_property_loss"))
        r.houseIncome = std::max(0.0, r.houseIncome);
    else if (t.houseLossSetOff)
        r.houseIncome = std::max(-*t.houseLossSetOff, r.houseIncome);
    r.gti = std::max(0.0, r.salaryIncome - r.standardDeduction + r.otherIncome + r.houseIncome);

    TaxInput tin;
    tin.salaryIncome = r.salaryIncome;
    tin.gti = r.gti;
    tin.deductions = r.deductions.qfl80C + r.deductions.qfl80D + r.deductions.qfl80TTA + r.deductions.qfl80TTB;
    tin.oneTimeIncome = f.oneTimeIncome;
    tin.dob = dob;
    tin.gender = in.employee.gender;
    tin.settingCess = y.settingCess;
    r.tax = taxOfYear(t, tin, y.fyStart, y.fyEnd);

    r.priorTax = y.exIncomeNotRequired ? 0 : rec.exTaxPaid;
    MonthlyInput min;
    min.reportMonth = y.month;
    min.fyStart = y.fyStart;
    min.fyEnd = y.fyEnd;
    min.doj = doj;
    min.projectionEnd = projection.end;
    min.tdsDeducted = f.tdsDeducted;
    min.currentMonthSalaryTds = f.currentMonthSalaryTds;
    min.totTds = r.tax.totTds;
    min.section89 = rec.section89;
    // Without a PAN the year's deduction follows the higher rate where tax is due.
    r.noPanTds = noPanDeduction(t, isValidPan(in.employee.pan), r.tax.totTds - rec.section89, r.tax.taxableIncome);
    // The relief under section 89 was already taken off the tax given to noPanDeduction, so it is
    // cleared here to keep monthlyTds from receiving it a second time.
    if (r.noPanTds > 0) {
        min.totTds = r.noPanTds;
        min.section89 = 0;
    }
    min.taxByEmployer = rec.taxEmplr;
    min.previousEmployerTax = r.priorTax;
    min.oneTimeTax = r.tax.oneTimeTax;
    r.monthly = monthlyTds(min);
    // The tax payable stays the employee's tax; what is deducted beyond it is the higher rate's.
    if (r.noPanTds > 0)
        r.monthly.taxPayable = r.tax.totTds - rec.section89;
    // An employee from whom tax has been deducted counts as taxable even when the year's tax comes
    // to nothing.
    r.taxable = r.tax.taxable || f.tdsDeducted > 0;
    return r;
}

std::optional<UncountedMonths> uncountedMonths(const TaxYear& y, const EmployeeTaxInputs& in)
{
    if (!in.firstProcessed.isValid())
        return std::nullopt;
    // Income entered as from a previous employer stands for the months before.
    if (in.record && in.record->exIncome != 0 && !y.exIncomeNotRequired)
        return std::nullopt;
    const QDate& doj = in.employee.doj;
    // Someone who joined during the year is looked at from the first day of the joining month,
    // others from the start of the year.
    const QDate from = doj.isValid() && doj > y.fyStart ? QDate(doj.year(), doj.month(), 1) : y.fyStart;
    const QDate to = QDate(in.firstProcessed.year(), in.firstProcessed.month(), 1).addMonths(-1);
    // Joining on 15 June with August as the first month processed gives June to July. If the first
    // month processed is the starting month itself, the end falls before the start and there is
    // nothing to report.
    if (from > to)
        return std::nullopt;
    return UncountedMonths{from, to};
}

QString uncountedMonthsMessage(const std::vector<std::pair<TaxEmployee, UncountedMonths>>& employees, int shown)
{
    // Month names are kept in English, like the rest of the message, whatever the system's locale.
    const QLocale english(QLocale::English);
    const auto month = [&english](const QDate& d) { return english.toString(d, QStringLiteral("MMMM yyyy")); };
    QString text = QStringLiteral("The tax of the year counts no salary for these months, which come before the employee's "
                                  "first month processed:");
    // A negative limit lists nobody, and the closing count then covers all the employees.
    const int listed = std::min<int>(int(employees.size()), std::max(0, shown));
    for (int i = 0; i < listed; ++i) {
        const auto& [e, m] = employees[size_t(i)];
        text += QStringLiteral("\n%1 %2: %3").arg(e.code, e.name, m.from == m.to ? month(m.from) : month(m.from) + QStringLiteral(" to ") + month(m.to));
    }
    if (int(employees.size()) > listed)
        text += QStringLiteral("\n... and %1 more").arg(int(employees.size()) - listed);
    text += QStringLiteral("\nBring that salary in by processing those months (Import Salary Register on the salary sheet then "
                           "takes the amounts paid), or as Income From Previous Employer on Savings / Exemption / Other Income.");
    return text;
}

bool computeEmployee(const TaxYear& y, const EmployeeTaxInputs& in, EmployeeRows& out, QStringList& warnings)
{
    // Without salary rows nothing is worked out and the output is left untouched. Otherwise the
    // sheet and the exempt lines are appended to, so the caller must pass an empty output.
    if (in.rows.empty())
        return false;
    const TaxRecord rec = in.record.value_or(TaxRecord{});
    const RegimeChoice choice = chooseRegime(y, in.record);
    // A regime whose table the year lacks is refused before the run; the old table stands in.
    const YearTable& t = choice.table ? *choice.table : *y.oldTable;
    const Projection projection = projectionOf(y, in.employee);

    IncomeSheet sheet = incomeLines(y, in, t, projection);
    std::vector<SheetLine>& lines = sheet.lines;
    // Needs the finished sheet, since both the contribution and the basic pay it is limited by are
    // collected while the income lines are built.
    const double employerNps = employerNpsAllowed(sheet, t);
    const SalaryMonths months = salaryByMonth(y, in, projection);

    // Deductions and perquisites are listed for an employee with income lines.
    const bool hasLines = !lines.empty();
    DeclaredDeductions declarations;
    if (hasLines) {
        declarations = declaredDeductions(y, in, months, employerNps, y.exIncomeNotRequired ? 0 : rec.exPf, lines);
        if (declarations.previousEmployerHeadMissing)
            warnings << QStringLiteral("Please Create Investment Head With Name [Deduction Previous Employer] Because Previous Employer pf Amount > 0");
    }
    DepositsOfYear deposits = depositsOfYear(y, in);
    RentWorking rent = rentAndHra(y, in, months, t.withdraws("hra"));
    // The exempt-line summary holds the first ten income lines that carry an exemption of their
    // own, before the HRA exemption is put on the HRA lines.
    for (const SheetLine& l : lines)
        if (l.income && l.e != 0 && out.exempted.size() < 10)
            out.exempted.push_back({l.ahead, {l.e}, {}});
    // Must follow the summary above and the deductions, and touches the sheet's income lines only.
    if (hasLines)
        applyHraExemption(lines, y.hraHeads, rent.hraExemption);
    // Without income lines no monthly TDS is listed either, but the totals are still worked out
    // for the tax.
    const TdsToDate tds = tdsToDate(y, months, hasLines ? &lines : nullptr);

    YearTaxInput figures;
    figures.salaryYear = sheet.year;
    figures.salaryExempt = sheet.exempt;
    figures.hraExemption = rent.hraExemption;
    figures.perkGross = declarations.perkGross;
    figures.perkExempt = declarations.perkExempt;
    figures.perkTaxable = declarations.perkTaxable;
    for (int m = 1; m <= 12; ++m)
        figures.ptaxYear += months.ptax[size_t(m)];
    figures.deductions = declarations.sums;
    // Set after the declared sums are copied in, as that assignment would overwrite it.
    figures.deductions.employerNps = employerNps;
    figures.oneTimeIncome = months.oneTimeIncome;
    figures.tdsDeducted = tds.deducted;
    figures.currentMonthSalaryTds = tds.currentMonthSalary;
    const YearTax tax = yearTax(y, in, t, projection, figures);
    // The words cover all tax paid for the year: what was deducted, what the employer bore and
    // what the previous employer took. With no converter set they stay empty.
    const QString words = y.amountInWords ? y.amountInWords(tds.deducted + rec.taxEmplr + tax.priorTax) : QString();

    // ---- What the run writes for the employee ----
    out.emp = in.employee.id;
    out.form16Id = in.record ? rec.id : 0;
    out.sheet.reserve(lines.size());
    for (const SheetLine& l : lines)
        out.sheet.push_back({l.ahead, l.a, l.g, l.e, l.t, l.dhead, l.d, l.tdsMonth, l.tdsAmount});
    // The slot lists are moved out, which leaves the plain perquisite sums in the same object
    // intact for the Form 16 figures below.
    out.slots80C = std::move(declarations.slots80C);
    out.slots80D = std::move(declarations.slots80D);
    out.with12BA = hasLines;
    if (hasLines)
        out.slots12BA = std::move(declarations.slots12BA);
    out.deposits = std::move(deposits.slots);
    out.depQ = deposits.tds;
    out.salQ = deposits.salary;
    out.rents = std::move(rent.updates);
    const Deductions& ded = tax.deductions;
    const TaxResult& tr = tax.tax;
    const MonthlyResult& mt = tax.monthly;
    Form16Figures& f = out.form16;
    // The figures are told apart by position alone, so a value added, removed or moved here shifts
    // the meaning of those after it for whatever reads the list.
    f.v = {sheet.paid, sheet.year, tax.eamount, tax.tamount, hasLines ? declarations.perkGross : 0, hasLines ? declarations.perkExempt : 0,
           hasLines ? declarations.perkTaxable : 0, rent.perMonth, rent.months, rent.days, rent.total, rent.basicSalary, rent.rentLessBasic,
           rent.basicShare, rent.hraReceived, money::twoDecimals(rent.hraExemption), tds.deducted, tds.byQuarter[1], tds.byQuarter[2],
           tds.byQuarter[3], tds.byQuarter[4], ded.tot80D, ded.qfl80D, ded.tot80C, ded.qfl80CCD2, ded.qfl80C, ded.qfl80TTA, ded.qfl80TTB,
           ded.qfl80CCF, ded.qfl80CCG, ded.qfl80CCD1B, tax.standardDeduction, tax.ggross, tax.egross, tax.tgross, tax.ptax,
           tax.salaryIncome, tax.gti, tr.taxableIncome, tax.taxable ? 1.0 : 0.0, tr.tds, tr.sc, tr.rebate, tr.cess, tr.totTds,
           mt.taxPayable, mt.balance, mt.nextTds, mt.nextTds1, mt.oneTimeTds, tax.noPanTds};
    f.words = words;
    return true;
}

} // namespace zorv::tax
