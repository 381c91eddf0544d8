#include "foundation/statutory/ptaxslabs.h"
#include "foundation/money/money.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace zorv::statutory {

namespace {

// The order of the slabs by From, ties in their given order.
std::vector<size_t> fromOrder(const std::vector<PtaxSlab>& slabs)
{
    std::vector<size_t> order(slabs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return slabs[a].from < slabs[b].from; });
    return order;
}

} // namespace

std::optional<size_t> ptaxSlabOf(const std::vector<PtaxSlab>& slabs, double wage)
{
    const std::vector<size_t> order = fromOrder(slabs);
    // Of the slabs holding the wage, the one with the highest From (the last in order) decides.
    std::optional<size_t> found;
    for (size_t i : order)
        if (wage >= slabs[i].from && wage <= slabs[i].to)
            found = i;
    if (found) {
        // A bound two slabs share ("up to 7,500" / "from 7,500") stays with the lower slab.
        if (wage == slabs[*found].from)
            for (size_t i : order)
                if (i != *found && slabs[i].to == wage && slabs[i].from <= wage)
                    return i;
        return found;
    }
    // Slabs written in whole rupees ("up to 7,500", "7,501 to 10,000") stand for the Acts' "exceeding
    // 7,500": a wage in a gap of at most one rupee between one slab's To and the next slab's From
    // belongs to the next. A wider gap, or a wage below the first slab or above the last, is in none.
    std::optional<double> below;   // the highest To of the slabs before
    for (size_t i : order) {
        if (wage <= slabs[i].to)
            return below && slabs[i].from - *below <= 1 ? std::optional<size_t>(i) : std::nullopt;
        below = below ? std::max(*below, slabs[i].to) : slabs[i].to;
    }
    return std::nullopt;
}

double ptaxOfSlab(const PtaxSlab& slab, const QString& gender, int month, const PtaxExtras& locationExtras)
{
    const bool man = gender.trimmed().toUpper() == QLatin1String("M");
    double tax = slab.byGender && !man ? slab.amount2 : slab.amount;
    PtaxExtras extras = locationExtras;
    if (slab.hasOwnExtras())
        extras = {slab.febExtra, slab.febExtraOn, slab.marchExtra, slab.marchExtraOn};
    const double on = money::twoDecimals(tax);
    if (month == 2 && on == money::twoDecimals(extras.febExtraOn))
        tax += extras.febExtra;
    else if (month == 3 && on == money::twoDecimals(extras.marchExtraOn))
        tax += extras.marchExtra;
    return tax;
}

bool sameSlabs(const std::vector<PtaxSlab>& a, const std::vector<PtaxSlab>& b)
{
    if (a.size() != b.size())
        return false;
    const auto same = [](double x, double y) { return money::twoDecimals(x) == money::twoDecimals(y); };
    const std::vector<size_t> oa = fromOrder(a), ob = fromOrder(b);
    for (size_t i = 0; i < a.size(); ++i) {
        const PtaxSlab& x = a[oa[i]];
        const PtaxSlab& y = b[ob[i]];
        if (!same(x.from, y.from) || !same(x.to, y.to) || !same(x.amount, y.amount) || x.byGender != y.byGender
            || (x.byGender && !same(x.amount2, y.amount2)) || !same(x.febExtra, y.febExtra) || !same(x.febExtraOn, y.febExtraOn)
            || !same(x.marchExtra, y.marchExtra) || !same(x.marchExtraOn, y.marchExtraOn))
            return false;
    }
    return true;
}

namespace {

// The key under which `table` holds the state of that name (compared without regard to case and
// surrounding blanks); blank when it holds none.
QString stateKey(const Table& table, const QString& state)
{
    const QString name = state.trimmed();
    if (name.isEmpty())
        return {};
    for (const QString& key : table.keys())
        if (key.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return key;
    return {};
}

std::vector<PtaxSlab> slabsOf(const QJsonObject& detail)
{
    std::vector<PtaxSlab> slabs;
    for (const QJsonValue& v : detail.value(QStringLiteral("slabs")).toArray()) {
        const QJsonObject o = v.toObject();
        PtaxSlab s;
        s.from = o.value(QStringLiteral("from")).toDouble();
        s.to = o.value(QStringLiteral("to")).toDouble();
        s.amount = o.value(QStringLiteral("amount")).toDouble();
        s.amount2 = o.value(QStringLiteral("amount2")).toDouble();
        s.byGender = o.value(QStringLiteral("by_gender")).toBool();
        s.febExtra = o.value(QStringLiteral("feb_extra")).toDouble();
        s.febExtraOn = o.value(QStringLiteral("feb_extra_on")).toDouble();
        s.marchExtra = o.value(QStringLiteral("march_extra")).toDouble();
        s.marchExtraOn = o.value(QStringLiteral("march_extra_on")).toDouble();
        slabs.push_back(s);
    }
    return slabs;
}

template <typename T, typename Read>
std::vector<T> statesOn(const Table& table, const QDate& date, Read read)
{
    std::vector<T> out;
    QStringList states = table.keys();
    states.sort();
    for (const QString& state : states) {
        const auto e = table.entryOn(state, date);
        if (!e)
            continue;
        T t;
        t.state = state;
        t.from = e->from;
        t.source = e->source;
        read(e->detail, t);
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace

std::vector<PublishedPtax> ptaxSlabsOn(const Table& table, const QDate& date)
{
    return statesOn<PublishedPtax>(table, date, [](const QJsonObject& detail, PublishedPtax& p) { p.slabs = slabsOf(detail); });
}

SlabsInForce slabsInForce(const Table& ptax, const QString& state, const std::vector<PtaxSlab>& stored, const QDate& month)
{
    SlabsInForce out;
    out.slabs = stored;
    const QString key = stateKey(ptax, state);
    const auto law = key.isEmpty() ? std::nullopt : ptax.entryOn(key, month);
    if (stored.empty() || !law)
        return out;
    out.lawFrom = law->from;
    out.origin = SlabOrigin::Own;
    // A published slab that runs up to the paisa below the next slab's first rupee ("less than
    // 8,001") is typed in a master as its whole rupee (8,000): a copy all the same.
    const auto copyOf = [&stored](const QJsonObject& detail) {
        std::vector<PtaxSlab> published = slabsOf(detail);
        if (sameSlabs(stored, published))
            return true;
        bool paise = false;
        for (PtaxSlab& s : published)
            if (const double whole = std::floor(s.to); whole != s.to) {
                s.to = whole;
                paise = true;
            }
        return paise && sameSlabs(stored, published);
    };
    // The table held is the one in force when it matches it, else the latest that it matches.
    if (copyOf(law->detail)) {
        out.origin = SlabOrigin::Published;
        out.heldFrom = law->from;
    } else {
        for (const DatedValue& e : ptax.series(key))
            if (copyOf(e.detail)) {
                out.origin = SlabOrigin::Published;
                out.heldFrom = e.from;
            }
    }
    if (out.origin == SlabOrigin::Published)
        out.slabs = slabsOf(law->detail);
    return out;
}

namespace {

void readWelfare(const QJsonObject& o, PublishedWelfare& p)
{
    p.fund.type = o.value(QStringLiteral("type")).toString();
    p.fund.month1 = o.value(QStringLiteral("month1")).toString();
    p.fund.month2 = o.value(QStringLiteral("month2")).toString();
    p.fund.amount1 = o.value(QStringLiteral("employee1")).toDouble();
    p.fund.amount2 = o.value(QStringLiteral("employee2")).toDouble();
    p.fund.emplAmount1 = o.value(QStringLiteral("employer1")).toDouble();
    p.fund.emplAmount2 = o.value(QStringLiteral("employer2")).toDouble();
    p.employerTimesEmployee = o.value(QStringLiteral("employer_times_employee")).toDouble();
    p.held = o.value(QStringLiteral("held")).toBool(true);
    // A fund levied each month as a per cent of the wages up to a limit is held as a monthly
    // fund of the limit, the employer's share the multiple of it the law sets: the shares of the
    // month the limit caps.
    const double percent = o.value(QStringLiteral("employee_percent")).toDouble();
    const double limit = o.value(QStringLiteral("employee_limit")).toDouble();
    if (p.fund.type.trimmed().isEmpty() && percent > 0 && limit > 0) {
        p.fund.type = QStringLiteral("MONTHLY");
        p.fund.amount1 = limit;
        p.fund.emplAmount1 = money::twoDecimals(limit * p.employerTimesEmployee);
    }
}

// A held fund of fixed shares: one a location can hold as its own settings.
bool fixedFund(const PublishedWelfare& p)
{
    return p.held && !p.fund.type.trimmed().isEmpty();
}

} // namespace

std::vector<PublishedWelfare> welfareOn(const Table& table, const QDate& date)
{
    return statesOn<PublishedWelfare>(table, date, readWelfare);
}

std::optional<PublishedWelfare> welfareOfStateOn(const Table& table, const QString& state, const QDate& date)
{
    const QString key = stateKey(table, state);
    const auto e = key.isEmpty() ? std::nullopt : table.entryOn(key, date);
    if (!e)
        return std::nullopt;
    PublishedWelfare p;
    p.state = key;
    p.from = e->from;
    p.source = e->source;
    readWelfare(e->detail, p);
    if (p.fund.type.trimmed().isEmpty())
        return std::nullopt;
    return p;
}

bool sameFund(const WelfareFund& a, const WelfareFund& b)
{
    const auto text = [](const QString& x, const QString& y) { return x.trimmed().compare(y.trimmed(), Qt::CaseInsensitive) == 0; };
    const auto same = [](double x, double y) { return money::twoDecimals(x) == money::twoDecimals(y); };
    if (!text(a.type, b.type))
        return false;
    const QString type = a.type.trimmed().toUpper();
    const bool firstShares = same(a.amount1, b.amount1) && same(a.emplAmount1, b.emplAmount1);
    if (type == QLatin1String("MONTHLY"))
        return firstShares;
    if (type == QLatin1String("YEARLY"))
        return firstShares && text(a.month1, b.month1);
    if (type == QLatin1String("HALF YEARLY"))
        return firstShares && text(a.month1, b.month1) && text(a.month2, b.month2) && same(a.amount2, b.amount2)
            && same(a.emplAmount2, b.emplAmount2);
    return false;
}

WelfareInForce welfareInForce(const Table& lwf, const QString& state, const WelfareFund& stored, const QDate& date)
{
    WelfareInForce out;
    out.fund = stored;
    const QString key = stateKey(lwf, state);
    if (key.isEmpty() || stored.type.trimmed().isEmpty())
        return out;
    const auto law = welfareOfStateOn(lwf, key, date);
    if (!law || !fixedFund(*law))
        return out;
    // The fund held is the one in force when it matches it, else the latest held one it matches.
    if (sameFund(stored, law->fund)) {
        out.published = true;
        out.heldFrom = law->from;
    } else {
        for (const DatedValue& e : lwf.series(key)) {
            PublishedWelfare p;
            readWelfare(e.detail, p);
            if (fixedFund(p) && sameFund(stored, p.fund)) {
                out.published = true;
                out.heldFrom = e.from;
            }
        }
    }
    if (out.published) {
        out.fund = law->fund;
        out.lawFrom = law->from;
    }
    return out;
}

double PercentWelfare::shareOf(double gross) const
{
    return std::min(money::rupees(gross * percent / 100), limit);
}

std::optional<PercentWelfare> percentWelfareOn(const Table& table, const QString& state, const QDate& date, double locationLimit)
{
    const QString key = stateKey(table, state);
    const auto e = key.isEmpty() ? std::nullopt : table.entryOn(key, date);
    if (!e)
        return std::nullopt;
    PercentWelfare p;
    p.percent = e->detail.value(QStringLiteral("employee_percent")).toDouble();
    if (!(p.percent > 0))
        return std::nullopt;
    p.lawLimit = e->detail.value(QStringLiteral("employee_limit")).toDouble();
    p.lawFrom = e->from;
    p.limit = std::max(p.lawLimit, locationLimit);
    return p;
}

std::optional<WelfareShares> welfareSharesIn(const WelfareFund& fund, int month)
{
    const QString type = fund.type.trimmed().toUpper();
    const bool monthly = type == QLatin1String("MONTHLY");
    if (!(monthly || type == QLatin1String("YEARLY") || type == QLatin1String("HALF YEARLY")) || month < 1 || month > 12)
        return std::nullopt;
    const QString name = QLocale::c().monthName(month);
    if (monthly || fund.month1.trimmed().compare(name, Qt::CaseInsensitive) == 0)
        return WelfareShares{fund.amount1, fund.emplAmount1};
    if (fund.month2.trimmed().compare(name, Qt::CaseInsensitive) == 0)
        return WelfareShares{fund.amount2, fund.emplAmount2};
    return std::nullopt;
}

double employerWelfareShare(const Table& table, const QString& state, const QDate& date, const WelfareFund& stored, double employeeShare)
{
    const WelfareFund fund = welfareInForce(table, state, stored, date).fund;
    const std::optional<WelfareShares> due = welfareSharesIn(fund, date.month());
    return employerWelfareShare(table, state, date, employeeShare, due ? due->employer : fund.emplAmount1);
}

double employerWelfareShare(const Table& table, const QString& state, const QDate& date, double employeeShare, double locationShare)
{
    const QString key = stateKey(table, state);
    const auto e = key.isEmpty() ? std::nullopt : table.entryOn(key, date);
    const double times = e ? e->detail.value(QStringLiteral("employer_times_employee")).toDouble() : 0;
    return times > 0 ? money::twoDecimals(employeeShare * times) : locationShare;
}

} // namespace zorv::statutory
