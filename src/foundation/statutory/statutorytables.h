#pragma once
#include <QDate>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "foundation/money/money.h"

// Dated statutory values (rates, ceilings, charges), one JSON file per subject under
// data/statutory/, built in as a resource. A file of the same name in the program folder's
// STATUTORY/ overrides the built-in one; a malformed override is refused and the built-in table
// used, with a message naming the file and the line.
//
// File layout:
//   { "subject": "...", "values": { "<key>": [ {"from": "yyyy-MM-dd", "value": n, "source": "..."}, ... ] } }
// An entry may end on a date ("until": "yyyy-MM-dd", its last day in force) and its value may be
// an object (a whole table, such as the income-tax slabs of one financial year); such an entry
// counts 0 as a number and is read whole through entryOn().
namespace zorv::statutory {

struct DatedValue {
    QDate from;
    QDate until;          // invalid: in force until the next entry
    double value = 0;
    QJsonObject detail;   // the value when it is an object
    QString source;
};

class Table {
public:
    QString subject;      // "pf", "esi"
    QString file;         // where it was read from

    bool has(const QString& key) const { return m_series.contains(key); }
    // The value in force on `date`: the latest entry whose date is on or before it; none before
    // the first entry or for an unknown key.
    std::optional<double> valueOn(const QString& key, const QDate& date) const;
    // The whole entry in force on `date` (none past its "until" date).
    std::optional<DatedValue> entryOn(const QString& key, const QDate& date) const;
    // The value in force over the days first..last, each value weighted by the days it was in
    // force, to two decimals; none when any day of the period has no value. A day's value below
    // `floor` counts as `floor` (a company's own higher ceiling).
    std::optional<double> weightedOver(const QString& key, const QDate& first, const QDate& last, double floor = 0) const;
    // A monthly wage spread evenly over the days first..last (the days of the month an employee
    // served), each part capped at the ceiling in force on its days shared by the same days, to two
    // decimals: a wage of 20,000 over a month whose ceiling moves from 15,000 to 25,000 on the 17th
    // of 30 days is 8,000 + 9,333.33; the same wage for 1-20 September alone is 12,000 + 4,000.
    // None when any day has no value.
    // A day's ceiling below `floor` counts as `floor` (a company's own higher ceiling).
    std::optional<double> cappedOver(const QString& key, const QDate& first, const QDate& last, double wage, double floor = 0) const;
    // The same for a wage that may already have been capped so (`wage`), whose amount before any
    // capping was `uncapped`: capped from the larger of the two and never above `wage`, so that a
    // wage capped across a change of ceiling is not capped a second time.
    std::optional<double> recappedOver(const QString& key, const QDate& first, const QDate& last, double wage, double uncapped,
                                       double floor = 0) const;
    // The rounding rule in force on `date` of an entry whose value is {"rule": "up"} (the next
    // whole rupee) or {"rule": "nearest"} (the nearest rupee, 50 paise up); none when unknown.
    std::optional<money::Rule> roundingOn(const QString& key, const QDate& date) const;
    QList<DatedValue> series(const QString& key) const { return m_series.value(key); }
    QStringList keys() const { return m_series.keys(); }

    void setSeries(const QString& key, QList<DatedValue> values);

private:
    QHash<QString, QList<DatedValue>> m_series; // each sorted by date
};

struct Loaded {
    Table table;
    QString message; // blank, or why an override was refused
};

// Reads one subject ("pf" reads pf.json): the program folder's STATUTORY/ override when present
// and well formed, else the built-in table.
Loaded load(const QString& subject);

// Parses a table from JSON text; on failure returns none and sets `error` to "line N: what".
std::optional<Table> parse(const QByteArray& json, QString* error);

} // namespace zorv::statutory
