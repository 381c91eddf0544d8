#pragma once
#include "foundation/statutory/statutorytables.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The income-tax table of one financial year and regime, read from the dated statutory table
// "incometax" (one entry per year and regime), and the slab tax, rebate and surcharge it gives.
namespace zorv::tax {

enum class Regime { Old, New };

Regime regimeFromText(const QString& text, Regime fallback);

struct Band {
    double upTo = 0;     // 0 for the last, open band
    double rate = 0;     // percent
};

struct SurchargeBand {
    double above = 0;    // applies when the income is above this
    double rate = 0;
};

struct YearTable {
    Regime regime = Regime::Old;
    QString fy;                          // "2024-25"
    QDate from;
    QDate until;
    bool isDefault = false;              // the regime that applies unless the employee chose
    bool halfEven = false;               // rounding of the slab tax (else half up)
    double limitMan = 0, limitWoman = 0, limitSenior = 0, limitVerySenior = 0;
    int seniorAge = 60;
    int verySeniorAge = 0;               // 0: no very-senior limit
    std::vector<Band> bands;
    double rebateMax = 0, rebateUpTo = 0;
    bool rebateMarginalRelief = false;
    double standardDeduction = 0;
    std::optional<double> cess;          // percent; none: the cess settings apply
    std::vector<SurchargeBand> surcharge; // empty: no surcharge in the year
    bool surchargeGiven = false;         // the table states its bands (an empty list included)
    // HRA exemption: the share of salary in the cities named (or of the city types named), and elsewhere.
    bool hraGiven = false;
    double hraHigherShare = 0, hraOtherShare = 0;
    QStringList hraHigherCityTypes, hraHigherCities;
    QStringList withdrawn;               // "hra", "section_10" (salary exemptions), "chapter_via", "ptax"
    double limit80C = 0, limit80CCF = 0, limit80CCG = 0, limit80CCD1B = 0, limit80TTA = 0, limit80TTB = 0;
    double percent80CCD2 = 10;
    // Dated rules of the law that stand beside the year's slabs.
    double payableMultiple = 0;          // the tax payable is rounded to this multiple, paise ignored; 0: to the rupee
    double noPanRate = 0;                // percent deducted from a deductee without a PAN; 0: no such rule
    std::optional<double> houseLossSetOff; // the most of a house-property loss set off against other income; none: no limit
    QString source;

    bool withdraws(const char* what) const { return withdrawn.contains(QLatin1String(what)); }
};

struct SlabResult {
    double tax = 0;      // after the rebate
    double rebate = 0;   // rebate (and marginal relief) granted
};

// The person's age facts for a year: an age counts when it is reached on any day of the year.
bool reachesAge(const QDate& dob, int age, const QDate& fyEnd);

// Tax on `income` at the table's slabs for the person, rounded as the table says, less the
// rebate of section 87A (with marginal relief where the table grants it).
SlabResult slabTax(const YearTable& t, const QDate& dob, const QString& gender, double income, const QDate& fyEnd);

// Surcharge on `tax` for the taxable income at the table's bands, with marginal relief: tax and
// surcharge together exceed what is due at the band's threshold by no more than the income above
// it. A table that does not state its bands is refused with std::invalid_argument.
double surcharge(const YearTable& t, double taxableIncome, double tax, const QDate& dob, const QString& gender, const QDate& fyEnd);
// The rate that applies to the one-time tax: the band's rate.
double surchargeRate(const YearTable& t, double taxableIncome);
// Why the year's table cannot be used (blank when it can): a table without its surcharge bands,
// an old-regime table without its HRA rule.
QString tableProblem(const YearTable& t);

// What a year makes of the choice of regime kept on an employee's tax record (TAX_REGIME: "OLD",
// "NEW", or blank when the employee made none), read once for many employees.
struct RegimeRule {
    std::optional<Regime> defaultRegime;   // none when the year has no table
    bool choice = false;                   // the year has a table of each regime
    // In a year that offers a choice the one kept, else the year's default; a year with one
    // regime has that one whatever is kept.
    std::optional<Regime> of(const QString& kept) const
    {
        return choice && defaultRegime ? regimeFromText(kept, *defaultRegime) : defaultRegime;
    }
};

class TaxTables {
public:
    // Reads the built-in table or the program folder's STATUTORY/incometax.json override.
    static TaxTables load();
    explicit TaxTables(const statutory::Table& table, QString loadMessage = {});
    TaxTables() = default;

    // The table of the regime for the year that starts on `fyStart`; none when the year has none.
    std::optional<YearTable> year(Regime regime, const QDate& fyStart) const;
    // The regime that applies when the employee made no choice.
    std::optional<Regime> defaultRegime(const QDate& fyStart) const;
    // The year lets the employee choose: it has a table of each regime.
    bool offersChoice(const QDate& fyStart) const;
    RegimeRule regimeRule(const QDate& fyStart) const;
    // The regime of an employee's year from the choice kept on the tax record (RegimeRule::of).
    std::optional<Regime> regimeOf(const QDate& fyStart, const QString& choice) const { return regimeRule(fyStart).of(choice); }
    const QString& loadMessage() const { return m_message; }

private:
    statutory::Table m_table;
    QString m_message;
};

// "2027-28"
QString fyText(const QDate& fyStart);
QString regimeText(Regime r);

// What the settings editor shows beside "Standard Deduction As Per Income Tax": the standard
// deduction of the financial year that starts on `fyStart` from the dated income-tax table, each
// regime the year has, and that the tax computation takes that figure, not the setting.
QString standardDeductionNote(const QDate& fyStart);

} // namespace zorv::tax
