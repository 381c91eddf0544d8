/*
 * Works out the ceilings for a financial year, regime and date of birth, then answers from them
 * which sections apply, how they are labelled and what the regime ignores. The income-tax table
 * supplies most ceilings and the withdrawn list; the savings table supplies the 80D ceilings, the
 * landlord PAN threshold and the section numbers of the new Act. Most of the free functions take
 * the SectionLimits that limits() returns, so it runs first; declarationRegimeRule works from the
 * tax tables directly.
 */
#include "tax/savings/savingslimits.h"

#include "tax/savings/savingsheads.h"

#include <QJsonObject>

namespace zorv::tax::savings {

SavingsRules SavingsRules::load()
{
    return SavingsRules(TaxTables::load(), statutory::load(QStringLiteral("savings")).table);
}

SavingsRules::SavingsRules(TaxTables tax, statutory::Table savings)
    : m_tax(std::move(tax)), m_savings(std::move(savings))
{
}

std::optional<SectionLimits> SavingsRules::limits(const QDate& fyStart, Regime regime, const QDate& dob) const
{
    const std::optional<YearTable> t = m_tax.year(regime, fyStart);
    if (!t)
        return std::nullopt;
    const QDate fyEnd = fyStart.addYears(1).addDays(-1);
    SectionLimits l;
    l.fy = t->fy;
    l.regime = regime;
    // Age is tested on the last day of the year, so a birthday within it counts for the whole
    // year: for a year starting 1 April 2026 that day is 31 March 2027, and someone born on 15
    // January 1967 is senior. An invalid date of birth means not senior.
    l.senior = dob.isValid() && reachesAge(dob, 60, fyEnd);
    l.group80C = t->limit80C;
    l.limit80CCD1B = t->limit80CCD1B;
    l.limit80CCF = t->limit80CCF;
    l.limit80CCG = t->limit80CCG;
    // A senior loses 80TTA only where the table gives 80TTB a ceiling; in a year without one the
    // 80TTA ceiling still applies.
    l.limit80TTA = l.senior && t->limit80TTB > 0 ? 0 : t->limit80TTA;
    l.limit80TTB = l.senior ? t->limit80TTB : 0;
    // Whether a section is law in the year is read from the old regime's table, whose ceilings
    // a regime that withdraws the deductions sets to 0.
    const std::optional<YearTable> law = m_tax.year(Regime::Old, fyStart);
    const YearTable& lt = law ? *law : *t;
    l.has80TTB = lt.limit80TTB > 0;
    l.has80CCF = lt.limit80CCF > 0;
    l.has80CCG = lt.limit80CCG > 0;
    l.limit80DSelf = m_savings.valueOn(l.senior ? QStringLiteral("80D_self_senior") : QStringLiteral("80D_self"), fyStart).value_or(0);
    l.limit80DParents = m_savings.valueOn(QStringLiteral("80D_parents"), fyStart).value_or(0);
    l.limit80DParentsSenior = m_savings.valueOn(QStringLiteral("80D_parents_senior"), fyStart).value_or(0);
    l.landlordPanRent = m_savings.valueOn(QStringLiteral("landlord_pan_rent"), fyStart);
    if (const auto e = m_savings.entryOn(QStringLiteral("act_sections"), fyStart))
        for (auto it = e->detail.begin(); it != e->detail.end(); ++it)
            l.actSections.insert(it.key(), it.value().toString());
    l.withdrawn = t->withdrawn;
    // This must follow the assignments above, or they would put the ceilings back. The has flags
    // stay as set, so the sections remain in force and are listed with a ceiling of 0.
    if (t->withdraws("chapter_via")) {
        // The regime's table keeps only the employer's pension contribution.
        l.group80C = l.limit80CCD1B = l.limit80CCF = l.limit80CCG = l.limit80TTA = l.limit80TTB = 0;
        l.limit80DSelf = l.limit80DParents = l.limit80DParentsSenior = 0;
    }
    return l;
}

bool sectionInForce(const SectionLimits& l, const QString& section)
{
    const QString c = sectionCode(section);
    if (c == QLatin1String("80CCF"))
        return l.has80CCF;
    if (c == QLatin1String("80CCG"))
        return l.has80CCG;
    if (c == QLatin1String("80TTB"))
        return l.has80TTB;
    return !c.isEmpty();
}

QString sectionLabel(const SectionLimits& l, const QString& section)
{
    const QString c = sectionCode(section);
    const QString n = l.actSections.value(c);
    return n.isEmpty() ? c : QStringLiteral("%1 / %2").arg(c, n);
}

bool regimeIgnoresSection(const SectionLimits& l, const QString& section)
{
    const QString c = sectionCode(section);
    if (c == QLatin1String("Section-10"))
        return l.withdrawn.contains(QLatin1String("section_10"));
    if (c == QLatin1String("80CCD2"))
        return false;
    return l.withdrawn.contains(QLatin1String("chapter_via"));
}

RegimeRule declarationRegimeRule(const TaxTables& tables, const QDate& fyStart)
{
    const RegimeRule own = tables.regimeRule(fyStart);
    if (own.defaultRegime || !fyStart.isValid())
        return own;
    // The nearest earlier year wins: if the latest tables are two years back, the first step finds
    // nothing and the second returns that rule. After five misses the year's own rule stands.
    for (int back = 1; back <= 5; ++back)
        if (const RegimeRule earlier = tables.regimeRule(fyStart.addYears(-back)); earlier.defaultRegime)
            return earlier;
    return own;
}

bool regimeIgnoresRent(const SectionLimits& l)
{
    return l.withdrawn.contains(QLatin1String("hra"));
}

QString ignoredNote(const SectionLimits& l)
{
    QStringList parts;
    if (l.withdrawn.contains(QLatin1String("chapter_via")))
        parts << QStringLiteral("Chapter VI-A deductions other than 80CCD2");
    if (l.withdrawn.contains(QLatin1String("section_10")))
        parts << QStringLiteral("Section-10 exemptions");
    if (regimeIgnoresRent(l))
        parts << QStringLiteral("rent paid (HRA exemption)");
    if (parts.isEmpty())
        return {};
    return QStringLiteral("The %1 regime of %2 ignores: %3.").arg(regimeText(l.regime), l.fy, parts.join(QStringLiteral(", ")));
}

} // namespace zorv::tax::savings
