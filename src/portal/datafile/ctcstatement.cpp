/*
 * Turns an employee's ordered head rows into the lines of a cost-to-company statement and fetches
 * the statutory rates needed for it. ctcRatesOn collects the month's rates and throws when one is
 * not in force; its result can serve many employees. ctcStatement goes through the rows once,
 * adding up basic, PF and ESI wages on the way and handing the running sums to workedContribution
 * for contributions stored as 0. As the sums cover just the rows already read, earnings have to
 * come before contributions. Totals and line numbers follow after that pass.
 */
#include "portal/datafile/ctcstatement.h"

#include "foundation/money/money.h"
#include "foundation/statutory/statutorytables.h"

#include <algorithm>
#include <stdexcept>

namespace zorv::portal {

namespace {

// A figure not in force throws, so that no statement goes out worked with a rate of 0.
double valueIn(const QString& subject, const char* key, const QDate& month)
{
    const statutory::Loaded loaded = statutory::load(subject);
    const std::optional<double> v = loaded.table.valueOn(QLatin1String(key), month);
    if (!v)
        throw std::runtime_error(QStringLiteral("No value \"%1\" of %2.json is in force on %3: add it to STATUTORY/%2.json in the program folder.")
                                     .arg(QLatin1String(key), subject, month.toString(QStringLiteral("dd/MM/yyyy")))
                                     .toStdString());
    return *v;
}

// The employer's contribution that the structure leaves at 0.
double workedContribution(const CtcHeadRow& row, const CtcEmployee& e, const CtcRates& r, double pfWages, double esiWages)
{
    if (row.nature.compare(QLatin1String("PF"), Qt::CaseInsensitive) == 0) {
        // The cap applies to the summed PF wages, not head by head. Wages of 20000 capped to 15000
        // at a rate of 12 give 1800.
        return r.pfCap.capped(pfWages) * r.pfRate / 100.0;
    }
    // Above the ceiling the contribution is nil, not capped: with a ceiling of 21000 and a rate of
    // 3.25, wages of 20000 give 650 and wages of 21001 give 0.
    if (row.nature.compare(QLatin1String("ESIC"), Qt::CaseInsensitive) == 0)
        return esiWages > 0 && esiWages <= r.esiCeiling ? esiWages * r.esiRate / 100.0 : 0.0;
    if (!r.welfareHead.isEmpty() && row.name == r.welfareHead) {
        if (!e.hasLocation)
            return 0;
        // Yearly amounts are spread over twelve months: HALF YEARLY amounts of 30 and 30 give 5 a
        // month. An unknown type falls through to 0.
        const QString type = e.welfareType.trimmed().toUpper();
        if (type == QLatin1String("YEARLY"))
            return e.welfareEmployer1 / 12.0;
        if (type == QLatin1String("HALF YEARLY"))
            return (e.welfareEmployer1 + e.welfareEmployer2) / 12.0;
        if (type == QLatin1String("MONTHLY"))
            return e.welfareEmployer1;
    }
    return 0;
}

} // namespace

CtcRates ctcRatesOn(const QDate& month, const statutory::CompanyPfCeilings& company, const QString& welfareHead)
{
    CtcRates r;
    r.pfRate = valueIn(QStringLiteral("pf"), "epf_rate", month);
    const std::optional<statutory::PfWageCap> cap =
        statutory::PfWageCap::over(statutory::load(QStringLiteral("pf")).table, company, statutory::PfWage::Epf, month);
    if (!cap)
        throw std::runtime_error(QStringLiteral("No value \"epf_wage_ceiling\" of pf.json is in force in %1: add it to STATUTORY/pf.json in the "
                                                "program folder.")
                                     .arg(month.toString(QStringLiteral("MM/yyyy")))
                                     .toStdString());
    r.pfCap = *cap;
    r.esiRate = valueIn(QStringLiteral("esi"), "employer_rate", month);
    r.esiCeiling = valueIn(QStringLiteral("esi"), "wage_ceiling", month);
    r.gratuityDays = valueIn(QStringLiteral("gratuity"), "days_per_year", month);
    r.gratuityDivisor = valueIn(QStringLiteral("gratuity"), "month_divisor", month);
    r.welfareHead = welfareHead;
    return r;
}

QList<CtcLine> ctcStatement(const QList<CtcHeadRow>& rows, const CtcEmployee& employee, const CtcRates& rates)
{
    if (rows.isEmpty())
        return {};
    QList<CtcLine> earnings, contributions, yearly;
    double basic = 0, pfWages = 0, esiWages = 0;
    double grossM = 0, grossY = 0, contribM = 0, contribY = 0, yearlySum = 0;
    bool gratuity = false;
    QString gratuitySerial;
    int serial = 0;
    for (const CtcHeadRow& row : rows) {
        // Gratuity uses up a number too: Basic, Gratuity, PF get 1, 2, 3, and gratuity keeps its 2
        // although it is listed after PF.
        const QString sr = QString::number(++serial);
        const bool isGratuity = row.kind == CtcKind::Contribution && row.name == kGratuityHead;
        // The stored gratuity amount is ignored, because the figure needs the full basic, which is
        // known only after the loop.
        if (isGratuity) {
            gratuity = true;
            gratuitySerial = sr;
            continue;
        }
        // The wages run over the rows read so far: a contribution sees the earnings before it.
        if (row.nature.compare(QLatin1String("Basic"), Qt::CaseInsensitive) == 0)
            basic += row.amount;
        if (row.pfWage)
            pfWages += row.amount;
        if (row.esiWage)
            esiWages += row.amount;
        if (row.kind == CtcKind::Yearly) {
            yearly.append({row.name, 0, row.amount, sr, 0});
            yearlySum += row.amount;
            continue;
        }
        double monthly = row.amount;
        // A reimbursement amount is for the year: 12000 becomes 1000 a month.
        if (row.kind == CtcKind::Earning && row.reimbursement)
            monthly = row.amount / 12.0;
        // A stored amount other than 0 wins over the worked one, and fixedPf keeps even a stored
        // 0.
        if (row.kind == CtcKind::Contribution && !employee.fixedPf && row.amount == 0)
            monthly = workedContribution(row, employee, rates, pfWages, esiWages);
        monthly = money::rupees(monthly);
        // The year is taken from the month as shown, so the two columns agree; when the month
        // comes to 0 the stored amount is used.
        const double year = monthly != 0 ? money::rupees(12 * monthly) : money::rupees(row.amount);
        if (row.kind == CtcKind::Earning) {
            earnings.append({row.name, monthly, year, sr, 0});
            grossM += monthly;
            grossY += year;
        } else {
            contributions.append({row.name, monthly, year, sr, 0});
            contribM += monthly;
            contribY += year;
        }
    }
    if (gratuity) {
        // With 15 days, a divisor of 26 and a basic of 26000 this is 1250 a month and 15000 a
        // year.
        const double monthly = money::rupees(rates.gratuityDays / rates.gratuityDivisor * basic / 12.0);
        contributions.append({kGratuityHead, monthly, 12 * monthly, gratuitySerial, 0});
        contribM += monthly;
        contribY += 12 * monthly;
    }
    QList<CtcLine> out = earnings;
    if (!earnings.isEmpty())
        out.append({QStringLiteral("Gross Total"), grossM, grossY, QStringLiteral("A.1"), 0});
    out += contributions;
    out.append({QStringLiteral("Employers Contribution Total"), contribM, contribY, QStringLiteral("A.2"), 0});
    out.append({QStringLiteral("Sub Total A (A.1 & A.2)"), grossM + contribM, grossY + contribY, QStringLiteral("."), 0});
    out += yearly;
    // Yearly heads have no monthly figure, so the month column repeats Sub Total A and just the
    // year grows.
    if (!yearly.isEmpty())
        out.append({QStringLiteral("Cost To The Company"), grossM + contribM, grossY + contribY + yearlySum, QStringLiteral("."), 0});
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i].seq = int(i) + 1;
    return out;
}

} // namespace zorv::portal
