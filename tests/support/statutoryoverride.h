#pragma once
#include "foundation/statutory/statutorytables.h"
#include "platform/paths/paths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

// Statutory tables for tests of rules that the shipped tables do not exercise today, written as
// the program folder's STATUTORY/ override so that every reader of the table (the engine, the
// returns, the company wizard) sees them. Header-only: the test program links the statutory
// library.
namespace zorv::test {

// The built-in provident-fund table with the EPF, EPS and EDLI wage ceilings set to `ceiling` from
// `from` on (entries of the built-in table from that date dropped), written to
// <program folder>/STATUTORY/pf.json. Call it after the TempHome is made.
inline void overridePfWageCeilings(const QDate& from, double ceiling)
{
    (void)statutory::load(QStringLiteral("pf")); // makes the built-in tables readable
    QFile builtIn(QStringLiteral(":/statutory/pf.json"));
    if (!builtIn.open(QIODevice::ReadOnly))
        throw std::runtime_error("the built-in pf.json cannot be read");
    QJsonObject root = QJsonDocument::fromJson(builtIn.readAll()).object();
    QJsonObject values = root.value(QStringLiteral("values")).toObject();
    for (const char* key : {"epf_wage_ceiling", "eps_wage_ceiling", "edli_wage_ceiling"}) {
        QJsonArray series;
        for (const QJsonValue& entry : values.value(QLatin1String(key)).toArray())
            if (QDate::fromString(entry.toObject().value(QStringLiteral("from")).toString(), Qt::ISODate) < from)
                series.append(entry);
        series.append(QJsonObject{{QStringLiteral("from"), from.toString(Qt::ISODate)},
                                  {QStringLiteral("value"), ceiling},
                                  {QStringLiteral("source"), QStringLiteral("test fixture")}});
        values.insert(QLatin1String(key), series);
    }
    root.insert(QStringLiteral("values"), values);

    const QString folder = paths::home() + QStringLiteral("STATUTORY");
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the STATUTORY folder");
    QFile out(folder + QStringLiteral("/pf.json"));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(root).toJson()) < 0)
        throw std::runtime_error("cannot write the STATUTORY/pf.json override");
    out.close();

    // The override must be the table in force, not refused in favour of the built-in one.
    const statutory::Loaded check = statutory::load(QStringLiteral("pf"));
    if (!check.message.isEmpty() || check.table.valueOn(QStringLiteral("epf_wage_ceiling"), from) != ceiling)
        throw std::runtime_error("the STATUTORY/pf.json override was not taken");
}

// The 15,000 wage ceiling raised to 25,000 on 17 September 2026: a month (September 2026) whose
// ceiling changes on its 17th day, 16 days under the old and 14 under the new.
inline void overridePfCeilingChangeInSeptember2026()
{
    overridePfWageCeilings(QDate(2026, 9, 17), 25000);
}

} // namespace zorv::test
