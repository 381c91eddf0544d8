#include "foundation/statutory/ptaxslabs.h"
#include "foundation/money/money.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace zorv::statutory {

std::optional<size_t> ptaxSlabOf(const std::vector<PtaxSlab>& slabs, double wage)
{
    std::vector<size_t> order(slabs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return slabs[a].from < slabs[b].from; });
    bool first = true;
    for (size_t i : order) {
        const PtaxSlab& s = slabs[i];
        if (wage <= s.to) {
            if (wage >= s.from || !first)
                return i;
            return std::nullopt;
        }
        first = false;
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

namespace {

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
    return statesOn<PublishedPtax>(table, date, [](const QJsonObject& detail, PublishedPtax& p) {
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
            p.slabs.push_back(s);
        }
    });
}

std::vector<PublishedWelfare> welfareOn(const Table& table, const QDate& date)
{
    return statesOn<PublishedWelfare>(table, date, [](const QJsonObject& o, PublishedWelfare& p) {
        p.fund.type = o.value(QStringLiteral("type")).toString();
        p.fund.month1 = o.value(QStringLiteral("month1")).toString();
        p.fund.month2 = o.value(QStringLiteral("month2")).toString();
        p.fund.amount1 = o.value(QStringLiteral("employee1")).toDouble();
        p.fund.amount2 = o.value(QStringLiteral("employee2")).toDouble();
        p.fund.emplAmount1 = o.value(QStringLiteral("employer1")).toDouble();
        p.fund.emplAmount2 = o.value(QStringLiteral("employer2")).toDouble();
        p.employerTimesEmployee = o.value(QStringLiteral("employer_times_employee")).toDouble();
    });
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

double employerWelfareShare(const Table& table, const QString& state, const QDate& date, const WelfareFund& fund, double employeeShare)
{
    const std::optional<WelfareShares> due = welfareSharesIn(fund, date.month());
    return employerWelfareShare(table, state, date, employeeShare, due ? due->employer : fund.emplAmount1);
}

double employerWelfareShare(const Table& table, const QString& state, const QDate& date, double employeeShare, double locationShare)
{
    const QString name = state.trimmed();
    for (const QString& key : table.keys()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const auto e = table.entryOn(key, date);
        const double times = e ? e->detail.value(QStringLiteral("employer_times_employee")).toDouble() : 0;
        if (times > 0)
            return money::twoDecimals(employeeShare * times);
    }
    return locationShare;
}

} // namespace zorv::statutory
