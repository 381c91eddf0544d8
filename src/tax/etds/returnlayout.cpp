#include "tax/etds/returnlayout.h"

#include "platform/paths/paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace zorv::tax::etds {

namespace {

int lineOf(const QByteArray& text, int offset)
{
    return int(text.left(offset).count('\n')) + 1;
}

} // namespace

std::optional<LayoutSet> parseLayouts(const QByteArray& json, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineOf(json, pe.offset)).arg(pe.errorString());
        return std::nullopt;
    }
    const QJsonArray layouts = doc.object().value(QStringLiteral("layouts")).toArray();
    if (layouts.isEmpty()) {
        if (error)
            *error = QStringLiteral("line 1: no layouts");
        return std::nullopt;
    }
    LayoutSet set;
    const QJsonObject stateCodes = doc.object().value(QStringLiteral("state_codes")).toObject();
    set.statesSource = stateCodes.value(QStringLiteral("source")).toString();
    for (const QJsonValue& v : stateCodes.value(QStringLiteral("states")).toArray()) {
        const QJsonObject o = v.toObject();
        StateCode s;
        s.code = o.value(QStringLiteral("code")).toInt();
        s.name = o.value(QStringLiteral("name")).toString().trimmed();
        s.from = QDate::fromString(o.value(QStringLiteral("from")).toString(), Qt::ISODate);
        s.until = QDate::fromString(o.value(QStringLiteral("until")).toString(), Qt::ISODate);
        if (s.code < 1 || s.code > 99 || s.name.isEmpty()) {
            if (error)
                *error = QStringLiteral("line 1: a state code lacks its number (1 to 99) or its name");
            return std::nullopt;
        }
        set.states.append(s);
    }
    for (const QJsonValue& v : layouts) {
        const QJsonObject o = v.toObject();
        ReturnLayout l;
        l.form = o.value(QStringLiteral("form")).toString();
        for (const QJsonValue& q : o.value(QStringLiteral("quarters")).toArray())
            l.quarters.append(q.toInt());
        l.from = QDate::fromString(o.value(QStringLiteral("from")).toString(), Qt::ISODate);
        l.until = QDate::fromString(o.value(QStringLiteral("until")).toString(), Qt::ISODate);
        l.version = o.value(QStringLiteral("version")).toString();
        l.source = o.value(QStringLiteral("source")).toString();
        l.published = o.value(QStringLiteral("published")).toBool();
        if (l.form.isEmpty() || l.quarters.isEmpty() || !l.from.isValid()) {
            if (error)
                *error = QStringLiteral("line 1: a layout lacks its form, quarters or start date");
            return std::nullopt;
        }
        const QJsonObject records = o.value(QStringLiteral("records")).toObject();
        for (auto it = records.begin(); it != records.end(); ++it) {
            QList<FieldSpec> fields;
            for (const QJsonValue& f : it.value().toArray()) {
                const QStringList parts = f.toString().split(QLatin1Char('|'));
                FieldSpec s;
                s.source = parts.value(0);
                s.form = parts.value(1, QStringLiteral("text"));
                s.length = parts.value(2).toInt();
                fields.append(s);
            }
            l.records.insert(it.key(), fields);
        }
        set.layouts.append(l);
    }
    return set;
}

LayoutSet loadLayouts()
{
    const QString builtIn = QStringLiteral(":/statutory/etds/returnlayouts.json");
    const QString override = paths::resolve(QStringLiteral("STATUTORY/etds/returnlayouts.json"));
    QString message;
    if (QFile::exists(override)) {
        QFile f(override);
        QString error;
        if (f.open(QIODevice::ReadOnly)) {
            if (auto set = parseLayouts(f.readAll(), &error)) {
                set->file = override;
                // An override that brings no state codes keeps the built-in ones.
                if (set->states.isEmpty()) {
                    QFile b(builtIn);
                    b.open(QIODevice::ReadOnly);
                    if (const auto builtInSet = parseLayouts(b.readAll(), nullptr)) {
                        set->states = builtInSet->states;
                        set->statesSource = builtInSet->statesSource;
                    }
                }
                return *set;
            }
        } else {
            error = f.errorString();
        }
        message = QStringLiteral("%1 %2: the built-in return layouts are used.").arg(override, error);
    }
    QFile f(builtIn);
    f.open(QIODevice::ReadOnly);
    QString error;
    LayoutSet set = parseLayouts(f.readAll(), &error).value_or(LayoutSet{});
    set.file = builtIn;
    set.message = message;
    return set;
}

QList<StateCode> statesOn(const LayoutSet& set, const QDate& day)
{
    QList<StateCode> out;
    for (const StateCode& s : set.states)
        if (s.inForceOn(day))
            out.append(s);
    std::stable_sort(out.begin(), out.end(), [](const StateCode& a, const StateCode& b) { return a.name < b.name; });
    return out;
}

std::optional<ReturnLayout> layoutFor(const LayoutSet& set, const QDate& fyStart, int quarter)
{
    for (const ReturnLayout& l : set.layouts)
        if (l.quarters.contains(quarter) && fyStart >= l.from && (!l.until.isValid() || fyStart <= l.until))
            return l;
    return std::nullopt;
}

} // namespace zorv::tax::etds
