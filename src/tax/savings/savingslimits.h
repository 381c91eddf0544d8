#pragma once
#include "foundation/statutory/statutorytables.h"
#include "tax/taxtables.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What the law allows against the declarations of a financial year: the ceilings of the
// sections by year, regime and age, the sections in force that year, the section numbers of the
// Income-tax Act, 2025 beside the old ones, and which declarations a regime ignores. The
// ceilings of Chapter VI-A come from the income-tax table the computation itself reads, so the
// declarations and the computation cannot disagree.
namespace zorv::tax::savings {

struct SectionLimits {
    QString fy;                       // "2026-27"
    Regime regime = Regime::Old;
    double group80C = 0;              // 80C, 80CCC and 80CCD(1) together, under section 80CCE
    double limit80CCD1B = 0;
    double limit80CCF = 0;            // 0 in the years the section was not in force
    double limit80CCG = 0;
    double limit80TTA = 0;            // not for senior citizens, who take 80TTB
    double limit80TTB = 0;            // senior citizens only
    bool has80TTB = false;            // the section is law in the year (by the old regime's table)
    bool has80CCF = false, has80CCG = false;
    double limit80DSelf = 0;          // premium for self, spouse and children, by the employee's age
    double limit80DParents = 0;       // premium for parents below 60
    double limit80DParentsSenior = 0; // premium for parents of 60 or more
    bool senior = false;              // the employee reaches 60 in the year
    std::optional<double> landlordPanRent; // yearly rent above which the landlord's PAN is required
    QHash<QString, QString> actSections;   // old section code -> section of the 2025 Act; empty before it
    QStringList withdrawn;            // what the regime withdraws: "hra", "section_10", "chapter_via"
};

class SavingsRules {
public:
    // The built-in tables, or the program folder's overrides.
    static SavingsRules load();
    SavingsRules(TaxTables tax, statutory::Table savings);

    // The limits of the year that starts on `fyStart` for the regime and the employee's date of
    // birth; none when the year has no income-tax table for the regime.
    std::optional<SectionLimits> limits(const QDate& fyStart, Regime regime, const QDate& dob) const;
    const TaxTables& taxTables() const { return m_tax; }

private:
    TaxTables m_tax;
    statutory::Table m_savings;
};

// What the year makes of an employee's choice of regime on the savings screens, the savings
// workbook and the portal's declarations. A year whose income-tax tables are not yet in the
// program keeps the rule of the latest year before it that has tables: the choice stays open and
// the law's default (the new regime) applies where the employee made none.
RegimeRule declarationRegimeRule(const TaxTables& tables, const QDate& fyStart);

// A section is in force in the year: 80CCF, 80CCG and 80TTB only in the years their ceiling is
// above 0; every other section always.
bool sectionInForce(const SectionLimits& l, const QString& section);
// The section as the screens and outputs show it: the old code, and from the 2025 Act the new
// number beside it ("80C / 123").
QString sectionLabel(const SectionLimits& l, const QString& section);
// The regime takes no account of declarations under the section (the employer's contribution
// under 80CCD2 counts in every regime).
bool regimeIgnoresSection(const SectionLimits& l, const QString& section);
bool regimeIgnoresRent(const SectionLimits& l);
// What the regime ignores, as a line for the form: blank when it counts everything.
QString ignoredNote(const SectionLimits& l);

} // namespace zorv::tax::savings
