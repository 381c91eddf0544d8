/*
 * Reads dated statutory values from JSON and answers which value applies on a day or over a span
 * of days. Loading tries a file in the program folder first and falls back to the built-in
 * resource; either text passes through the same parser, which checks each entry and hands the list
 * of each key to the table. The table keeps those lists sorted by start date, and the lookups rely
 * on that order. Period calculations split the span where entries change, then add up the parts.
 * Unanswerable lookups return none rather than zero.
 */
#include "foundation/statutory/statutorytables.h"
#include "foundation/money/money.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function, which inside
// a namespace would get the wrong linkage name.
static void initStatutoryResource()
{
    Q_INIT_RESOURCE(statutory);
}

namespace zorv::statutory {

namespace {

int lineAt(const QByteArray& text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    return int(text.left(offset).count('\n')) + 1;
}

// The line of the first occurrence of a quoted key, for messages about a well-formed file.
int lineOfKey(const QByteArray& text, const QString& key)
{
    const qsizetype at = text.indexOf(QByteArray("\"") + key.toUtf8() + QByteArray("\""));
    return at < 0 ? 1 : lineAt(text, at);
}

} // namespace

// Replaces whatever series the key had. The ascending sort is what lets entryOn and walkPeriods
// stop at the first entry that starts too late.
void Table::setSeries(const QString& key, QList<DatedValue> values)
{
    std::sort(values.begin(), values.end(), [](const DatedValue& a, const DatedValue& b) { return a.from < b.from; });
    m_series.insert(key, values);
}

std::optional<DatedValue> Table::entryOn(const QString& key, const QDate& date) const
{
    const auto it = m_series.constFind(key);
    if (it == m_series.constEnd() || !date.isValid())
        return std::nullopt;
    const DatedValue* found = nullptr;
    for (const DatedValue& v : *it) {
        if (v.from > date)
            break;
        found = &v;
    }
    // The end date is tested only on the latest started entry, so an ended entry leaves a gap and
    // does not revive the one before it. With entries from 1 January and from 1 April until 30
    // June, 1 July gives none.
    if (!found || (found->until.isValid() && found->until < date))
        return std::nullopt;
    return *found;
}

std::optional<double> Table::valueOn(const QString& key, const QDate& date) const
{
    const std::optional<DatedValue> e = entryOn(key, date);
    return e ? std::optional<double>(e->value) : std::nullopt;
}

namespace {

// Walks the days first..last in the parts over which one entry of a series stays in force,
// handing each part's value and its number of days to `part`; false when a day has no entry.
template <typename Part>
bool walkPeriods(const QList<DatedValue>& s, const QDate& first, const QDate& last, Part part)
{
    for (QDate day = first; day <= last;) {
        // The entry in force on `day` and the day the next one starts.
        qsizetype i = -1;
        for (qsizetype k = 0; k < s.size() && s[k].from <= day; ++k)
            i = k;
        // Only the first day can fail here, before any part is handed out: every later round
        // begins on the start date of an entry.
        if (i < 0)
            return false;
        // `next` is the first day no longer in the part, so daysTo counts both ends of it. For 1
        // to 30 September with a change on the 17th, the parts are 16 and 14 days.
        QDate next = last.addDays(1);
        if (i + 1 < s.size() && s[i + 1].from < next)
            next = s[i + 1].from;
        part(s[i].value, double(day.daysTo(next)));
        day = next;
    }
    return true;
}

} // namespace

std::optional<double> Table::weightedOver(const QString& key, const QDate& first, const QDate& last, double floor) const
{
    if (!first.isValid() || !last.isValid() || last < first)
        return std::nullopt;
    const auto it = m_series.constFind(key);
    if (it == m_series.constEnd())
        return std::nullopt;
    double sum = 0;
    // The floor is applied to each part before weighting, so it lifts only the days whose value is
    // below it.
    if (!walkPeriods(*it, first, last, [&](double value, double days) { sum += std::max(value, floor) * days; }))
        return std::nullopt;
    // The 1 is added because daysTo leaves out the last day. 15,000 for 16 days and 25,000 for 14
    // give 590,000 / 30 = 19,666.67.
    return money::twoDecimals(sum / double(first.daysTo(last) + 1));
}

std::optional<double> Table::cappedOver(const QString& key, const QDate& first, const QDate& last, double wage, double floor) const
{
    if (!first.isValid() || !last.isValid() || last < first)
        return std::nullopt;
    const auto it = m_series.constFind(key);
    if (it == m_series.constEnd())
        return std::nullopt;
    const double days = double(first.daysTo(last) + 1);
    double sum = 0;
    // Capping each part differs from capping once at the weighted ceiling: a wage of 20,000 in
    // that month gives 8,000 + 9,333.33 = 17,333.33, not 19,666.67. Rounding waits for the full
    // sum, so the parts add no rounding error of their own.
    if (!walkPeriods(*it, first, last, [&](double value, double partDays) { sum += std::min(wage, std::max(value, floor)) * (partDays / days); }))
        return std::nullopt;
    return money::twoDecimals(sum);
}

std::optional<double> Table::recappedOver(const QString& key, const QDate& first, const QDate& last, double wage, double uncapped,
                                          double floor) const
{
    // Starting from the uncapped amount reproduces the first result: 17,333.33 with 20,000
    // uncapped stays 17,333.33, while capping 17,333.33 again would give 8,000 + 8,088.89 =
    // 16,088.89. An `uncapped` of 0 simply leaves the wage as the base.
    const std::optional<double> capped = cappedOver(key, first, last, std::max(wage, uncapped), floor);
    if (!capped)
        return std::nullopt;
    return std::min(wage, *capped);
}

std::optional<money::Rule> Table::roundingOn(const QString& key, const QDate& date) const
{
    const std::optional<DatedValue> e = entryOn(key, date);
    if (!e)
        return std::nullopt;
    // A plain number has an empty detail object, so its rule reads as blank and the result is
    // none, as for an unknown rule name.
    const QString rule = e->detail.value(QLatin1String("rule")).toString();
    if (rule == QLatin1String("up"))
        return money::Rule::Up;
    if (rule == QLatin1String("nearest"))
        return money::Rule::HalfAwayFromZero;
    return std::nullopt;
}

// All or nothing: the first fault ends the parse, and no partly filled table is returned. `error`
// may be null.
std::optional<Table> parse(const QByteArray& json, QString* error)
{
    auto fail = [&](int line, const QString& what) -> std::optional<Table> {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(what);
        return std::nullopt;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError)
        return fail(lineAt(json, pe.offset), pe.errorString());
    if (!doc.isObject() || !doc.object().value(QLatin1String("values")).isObject())
        return fail(1, QStringLiteral("an object with \"values\" is expected"));
    Table t;
    const QJsonObject values = doc.object().value(QLatin1String("values")).toObject();
    for (auto k = values.begin(); k != values.end(); ++k) {
        // Parsed JSON values carry no text position, so faults in an entry are reported at the
        // line of its key.
        const int line = lineOfKey(json, k.key());
        if (!k.value().isArray())
            return fail(line, QStringLiteral("\"%1\" must be a list of dated values").arg(k.key()));
        QList<DatedValue> series;
        for (const QJsonValue& e : k.value().toArray()) {
            // An entry that is not an object becomes an empty one here and is refused by the date
            // check below.
            const QJsonObject o = e.toObject();
            const QDate from = QDate::fromString(o.value(QLatin1String("from")).toString(), Qt::ISODate);
            const QJsonValue v = o.value(QLatin1String("value"));
            if (!from.isValid())
                return fail(line, QStringLiteral("\"%1\": an entry without a valid \"from\" date (yyyy-MM-dd)").arg(k.key()));
            if (!v.isDouble() && !v.isObject())
                return fail(line, QStringLiteral("\"%1\": the entry from %2 has no numeric \"value\"")
                                      .arg(k.key(), from.toString(Qt::ISODate)));
            QDate until;
            if (o.contains(QLatin1String("until"))) {
                until = QDate::fromString(o.value(QLatin1String("until")).toString(), Qt::ISODate);
                if (!until.isValid() || until < from)
                    return fail(line, QStringLiteral("\"%1\": the entry from %2 has no valid \"until\" date on or after it")
                                          .arg(k.key(), from.toString(Qt::ISODate)));
            }
            // Two entries with one start date would have no defined order after sorting, so the
            // one in force would be arbitrary.
            for (const DatedValue& d : series)
                if (d.from == from)
                    return fail(line, QStringLiteral("\"%1\": two entries from %2").arg(k.key(), from.toString(Qt::ISODate)));
            // Exactly one of the two forms is filled: a number leaves `detail` empty, an object
            // leaves `value` at 0.
            series.append({from, until, v.isDouble() ? v.toDouble() : 0.0, v.toObject(), o.value(QLatin1String("source")).toString()});
        }
        if (series.isEmpty())
            return fail(line, QStringLiteral("\"%1\" has no entries").arg(k.key()));
        t.setSeries(k.key(), series);
    }
    return t;
}

Loaded load(const QString& subject)
{
    // Must run before the ":/statutory/" path is opened, so that the resource is registered.
    initStatutoryResource();
    const QString name = subject + QStringLiteral(".json");
    Loaded out;

    const QString overridePath = paths::resolve(QStringLiteral("STATUTORY/") + name);
    if (QFileInfo::exists(overridePath)) {
        QFile f(overridePath);
        QString error;
        if (!f.open(QIODevice::ReadOnly))
            error = f.errorString();
        else if (auto t = parse(f.readAll(), &error)) {
            out.table = *t;
            out.table.subject = subject;
            out.table.file = overridePath;
            return out;
        }
        // The message is kept while the built-in table loads, so the caller gets both a table and
        // the reason for the refusal.
        out.message = QStringLiteral("The statutory table %1 was not used (%2); the built-in table applies.")
                          .arg(QDir::toNativeSeparators(overridePath), error);
    }

    QFile builtIn(QStringLiteral(":/statutory/") + name);
    QString error;
    std::optional<Table> t;
    if (builtIn.open(QIODevice::ReadOnly))
        t = parse(builtIn.readAll(), &error);
    else
        error = QStringLiteral("no built-in table");
    if (t)
        out.table = *t;
    else if (out.message.isEmpty())
        out.message = QStringLiteral("The statutory table %1 cannot be read (%2).").arg(name, error);
    // Set after the table is assigned, since that assignment would overwrite them. They are filled
    // even when nothing could be read; the table then has no keys and its lookups return none.
    out.table.subject = subject;
    out.table.file = builtIn.fileName();
    return out;
}

} // namespace zorv::statutory
