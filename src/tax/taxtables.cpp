/*
 * Turns the dated income-tax entries into one YearTable per regime and year, and computes slab
 * tax, rebate and surcharge from it. TaxTables::year picks the entry in force on the first day of
 * the financial year, parses its JSON and adds the dated values kept beside it; the choice of
 * regime rests on which of these lookups succeed. The tax functions keep no state and work from
 * the YearTable passed in. The surcharge runs the slab tax a second time at its threshold, so a
 * change to slabs, rounding or rebate also moves the marginal relief.
 */
#include "tax/taxtables.h"
#include "foundation/money/money.h"

#include <QJsonArray>
#include <algorithm>
#include <stdexcept>

namespace zorv::tax {

namespace {

const char* regimeKey(Regime r)
{
    return r == Regime::New ? "new_regime" : "old_regime";
}

// A value that is not a JSON number, such as one written in quotes, counts as missing and gives
// the fallback.
double num(const QJsonObject& o, const char* key, double fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

YearTable readYear(Regime regime, const statutory::DatedValue& e)
{
    const QJsonObject& o = e.detail;
    YearTable t;
    t.regime = regime;
    t.from = e.from;
    t.until = e.until;
    t.source = e.source;
    t.fy = o.value(QLatin1String("fy")).toString();
    t.isDefault = o.value(QLatin1String("default")).toBool();
    t.halfEven = o.value(QLatin1String("rounding")).toString() == QLatin1String("half_even");
    const QJsonObject limits = o.value(QLatin1String("limits")).toObject();
    // Missing limits fall back along a chain: woman and senior to man, very senior to senior. An
    // entry with a single general limit thus needs "man" alone.
    t.limitMan = num(limits, "man");
    t.limitWoman = num(limits, "woman", t.limitMan);
    t.limitSenior = num(limits, "senior", t.limitMan);
    t.limitVerySenior = num(limits, "very_senior", t.limitSenior);
    t.seniorAge = int(num(o, "senior_age", 60));
    // Without a very-senior limit the age stays 0, which switches the test off in slabTax, so such
    // a person keeps the senior limit.
    t.verySeniorAge = limits.contains(QLatin1String("very_senior")) ? int(num(o, "very_senior_age", 80)) : 0;
    for (const QJsonValue& b : o.value(QLatin1String("bands")).toArray()) {
        const QJsonArray a = b.toArray();
        // An upper end that is not a number, such as null, becomes 0, the mark of the open band.
        t.bands.push_back({a.at(0).isDouble() ? a.at(0).toDouble() : 0.0, a.at(1).toDouble()});
    }
    const QJsonObject rebate = o.value(QLatin1String("rebate")).toObject();
    t.rebateMax = num(rebate, "max");
    t.rebateUpTo = num(rebate, "income_upto");
    t.rebateMarginalRelief = rebate.value(QLatin1String("marginal_relief")).toBool();
    t.standardDeduction = num(o, "standard_deduction");
    // Set only when the table gives a number: a stated 0 is a cess of nil, while an unset value
    // leaves the cess settings in force.
    if (o.value(QLatin1String("cess")).isDouble())
        t.cess = o.value(QLatin1String("cess")).toDouble();
    // An empty array still counts as given; this tells a year without surcharge from a table that
    // omits the bands.
    t.surchargeGiven = o.value(QLatin1String("surcharge")).isArray();
    for (const QJsonValue& b : o.value(QLatin1String("surcharge")).toArray())
        t.surcharge.push_back({b.toArray().at(0).toDouble(), b.toArray().at(1).toDouble()});
    const QJsonObject hra = o.value(QLatin1String("hra")).toObject();
    t.hraGiven = !hra.isEmpty();
    t.hraHigherShare = num(hra, "higher_share");
    t.hraOtherShare = num(hra, "other_share");
    for (const QJsonValue& v : hra.value(QLatin1String("higher_city_types")).toArray())
        t.hraHigherCityTypes << v.toString().trimmed().toUpper();
    for (const QJsonValue& v : hra.value(QLatin1String("higher_cities")).toArray())
        t.hraHigherCities << v.toString().simplified();
    for (const QJsonValue& w : o.value(QLatin1String("withdrawn")).toArray())
        t.withdrawn << w.toString();
    const QJsonObject d = o.value(QLatin1String("deductions")).toObject();
    t.limit80C = num(d, "80C");
    t.limit80CCF = num(d, "80CCF");
    t.limit80CCG = num(d, "80CCG");
    t.limit80CCD1B = num(d, "80CCD1B");
    t.limit80TTA = num(d, "80TTA");
    t.limit80TTB = num(d, "80TTB");
    t.percent80CCD2 = num(d, "80CCD2_percent", 10);
    return t;
}

// The person's exemption limit cuts into the bands from below, and bands wholly under it add
// nothing. With bands to 250000 at 0%, to 500000 at 5% and to 1000000 at 20%, a limit of 300000
// and an income of 600000 give 200000 at 5% plus 100000 at 20%, so 30000. Bands must be in
// ascending order with the open one last, as the loop stops there.
double bandTax(const YearTable& t, double limit, double income)
{
    double tax = 0;
    double lower = 0;
    for (const Band& b : t.bands) {
        const double from = std::max(lower, limit);
        const double to = b.upTo > 0 ? std::min(b.upTo, income) : income;
        if (to > from)
            tax += (to - from) * b.rate / 100;
        if (b.upTo <= 0)
            break;
        lower = b.upTo;
    }
    return tax;
}

} // namespace

// A birthday on the last day of the year still counts. An invalid date or an age of 0 gives false,
// so a person without a birth date gets no age limit.
bool reachesAge(const QDate& dob, int age, const QDate& fyEnd)
{
    return dob.isValid() && fyEnd.isValid() && age > 0 && dob.addYears(age) <= fyEnd;
}

SlabResult slabTax(const YearTable& t, const QDate& dob, const QString& gender, double income, const QDate& fyEnd)
{
    double limit = t.limitMan;
    if (gender == QLatin1String("F"))
        limit = t.limitWoman;
    // An age limit replaces the one chosen by gender. The higher age is tested first, because
    // whoever reaches it has reached the senior age too.
    if (t.verySeniorAge > 0 && reachesAge(dob, t.verySeniorAge, fyEnd))
        limit = t.limitVerySenior;
    else if (reachesAge(dob, t.seniorAge, fyEnd))
        limit = t.limitSenior;

    const double raw = bandTax(t, limit, income);
    SlabResult r;
    // The rebate works on the rounded tax, so this rounding must come before it.
    r.tax = t.halfEven ? money::round(raw, 0, money::Rule::HalfEven) : money::rupees(raw);
    if (t.rebateMax <= 0)
        return r;
    // Example with a rebate of at most 25000 up to an income of 700000: at 710000 a tax of 26000
    // drops to the 10000 above the limit, and the rebate reported is 16000.
    const double before = r.tax;
    if (income <= t.rebateUpTo) {
        r.tax = std::max(0.0, r.tax - t.rebateMax);
    } else if (t.rebateMarginalRelief) {
        // Above the limit the tax is not more than the income above it.
        r.tax = std::min(r.tax, money::rupees(income - t.rebateUpTo));
    }
    r.rebate = before - r.tax;
    return r;
}

QString tableProblem(const YearTable& t)
{
    if (!t.surchargeGiven)
        return QStringLiteral("The income-tax table for the financial year %1 (%2 regime) has no surcharge bands. Add them to the year's table "
                              "in STATUTORY/incometax.json in the program folder, or install an update that has them; nothing was computed.")
            .arg(t.fy, t.regime == Regime::New ? QStringLiteral("new") : QStringLiteral("old"));
    if (!t.hraGiven && !t.withdraws("hra"))
        return QStringLiteral("The income-tax table for the financial year %1 (%2 regime) has no HRA rule. Add it to the year's table "
                              "in STATUTORY/incometax.json in the program folder, or install an update that has it; nothing was computed.")
            .arg(t.fy, t.regime == Regime::New ? QStringLiteral("new") : QStringLiteral("old"));
    return {};
}

namespace {

// The band the income falls in: the last whose threshold it exceeds; -1 for none.
int bandOf(const YearTable& t, double ti)
{
    // Refused here because an empty list alone would read as a year without surcharge. Callers can
    // test tableProblem first to avoid the exception.
    if (!t.surchargeGiven)
        throw std::invalid_argument(tableProblem(t).toStdString());
    int k = -1;
    // The last match wins, so the bands must be in ascending order. An income exactly at a
    // threshold stays in the band below.
    for (int i = 0; i < int(t.surcharge.size()); ++i)
        if (ti > t.surcharge[size_t(i)].above)
            k = i;
    return k;
}

} // namespace

double surchargeRate(const YearTable& t, double ti)
{
    const int k = bandOf(t, ti);
    return k < 0 ? 0 : t.surcharge[size_t(k)].rate;
}

double surcharge(const YearTable& t, double ti, double tax, const QDate& dob, const QString& gender, const QDate& fyEnd)
{
    const int k = bandOf(t, ti);
    if (k < 0)
        return 0;
    const SurchargeBand& band = t.surcharge[size_t(k)];
    const double sc = money::twoDecimals(tax * band.rate / 100);
    // Marginal relief: tax and surcharge together exceed what is due at the threshold by no
    // more than the income above the threshold.
    const double atThreshold = slabTax(t, dob, gender, band.above, fyEnd).tax;
    // An income exactly at the threshold still bears the rate of the band below, or none under the
    // first band.
    const double previousRate = k > 0 ? t.surcharge[size_t(k - 1)].rate : 0;
    const double dueAtThreshold = atThreshold + money::twoDecimals(atThreshold * previousRate / 100);
    // Example with a first band of 10% above 5000000: tax is 1312500 at the threshold and 1342500
    // at 5100000. The full surcharge would be 134250, but the cap is 1312500 + 100000 - 1342500 =
    // 70000, which is charged.
    const double cap = dueAtThreshold + (ti - band.above) - tax;
    return std::max(0.0, std::min(sc, money::twoDecimals(cap)));
}

TaxTables TaxTables::load()
{
    const statutory::Loaded l = statutory::load(QStringLiteral("incometax"));
    return TaxTables(l.table, l.message);
}

TaxTables::TaxTables(const statutory::Table& table, QString loadMessage) : m_table(table), m_message(std::move(loadMessage)) {}

std::optional<YearTable> TaxTables::year(Regime regime, const QDate& fyStart) const
{
    const std::optional<statutory::DatedValue> e = m_table.entryOn(QLatin1String(regimeKey(regime)), fyStart);
    // An entry without detail counts as no table, so the regime is neither offered nor taken as
    // default.
    if (!e || e->detail.isEmpty())
        return std::nullopt;
    YearTable t = readYear(regime, *e);
    t.payableMultiple = m_table.valueOn(QStringLiteral("tax_payable_rounding"), fyStart).value_or(0);
    t.noPanRate = m_table.valueOn(QStringLiteral("no_pan_rate"), fyStart).value_or(0);
    // Kept optional, unlike the two values above: none means no limit, which 0 could not express.
    t.houseLossSetOff = m_table.valueOn(QStringLiteral("house_property_loss_setoff"), fyStart);
    return t;
}

std::optional<Regime> TaxTables::defaultRegime(const QDate& fyStart) const
{
    const auto n = year(Regime::New, fyStart);
    const auto o = year(Regime::Old, fyStart);
    // The new regime applies when marked as default or when it stands alone. With both present and
    // no mark on the new one, the old applies; its own mark is not consulted.
    if (n && (n->isDefault || !o))
        return Regime::New;
    if (o)
        return Regime::Old;
    return std::nullopt;
}

bool TaxTables::offersChoice(const QDate& fyStart) const
{
    return year(Regime::New, fyStart).has_value() && year(Regime::Old, fyStart).has_value();
}

RegimeRule TaxTables::regimeRule(const QDate& fyStart) const
{
    return {defaultRegime(fyStart), offersChoice(fyStart)};
}

QString fyText(const QDate& fyStart)
{
    // The second year is padded to two digits, so 2099 gives "2099-00".
    return QStringLiteral("%1-%2").arg(fyStart.year()).arg((fyStart.year() + 1) % 100, 2, 10, QLatin1Char('0'));
}

// Case and surrounding spaces are ignored; blank or unknown text gives the fallback.
Regime regimeFromText(const QString& text, Regime fallback)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("NEW"))
        return Regime::New;
    if (t == QLatin1String("OLD"))
        return Regime::Old;
    return fallback;
}

QString regimeText(Regime r)
{
    return r == Regime::New ? QStringLiteral("NEW") : QStringLiteral("OLD");
}

QString standardDeductionNote(const QDate& fyStart)
{
    const TaxTables tables = TaxTables::load();
    const QString year = fyText(fyStart);
    QStringList figures;
    for (const Regime r : {Regime::New, Regime::Old})
        if (const auto t = tables.year(r, fyStart))
            figures << QStringLiteral("%1 (%2 regime)").arg(QString::number(t->standardDeduction, 'f', 0), regimeText(r).toLower());
    if (figures.isEmpty())
        return QStringLiteral("The income-tax table has no year %1: the tax computation has no standard deduction to take.").arg(year);
    return QStringLiteral("Standard deduction of %1 by the income-tax table: %2. The tax computation takes the table's figure, "
                          "not this setting.").arg(year, figures.join(QStringLiteral(", ")));
}

} // namespace zorv::tax
