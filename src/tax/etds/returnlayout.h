#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The text layouts of the quarterly TDS statement on salaries, as dated data: for each tax year
// range and quarter the form, its layout version, its source and the field list of each record
// type. A new revision is a change of data/statutory/etds/returnlayouts.json (or of the program
// folder's STATUTORY/etds/returnlayouts.json, which overrides the built-in file).
namespace zorv::tax::etds {

// One field: where its value comes from and how it is written ("company.TAN_NO|tan",
// "deductee.EMP_NAME|text|75", "'FH", "line", or empty for an empty field).
struct FieldSpec {
    QString source;   // "line", "'literal", "run.X", "company.X", "challan.X", "deductee.X", "salary.X", or empty
    QString form;     // text, tan, pan, optPan, deducteePan, bsr, challan, date, amount, digits, state, pin, std, phone, yn, deductorType, category
    int length = 0;   // text cut to this many characters (0: no limit)
};

struct ReturnLayout {
    QString form;            // "24Q", "138"
    QList<int> quarters;
    QDate from;              // tax years starting on or after
    QDate until;             // ... and on or before (invalid: open)
    QString version;
    QString source;
    bool published = false;
    QHash<QString, QList<FieldSpec>> records; // "FH", "BH", "CD", "DD", "SD"
    bool held() const { return records.contains(QStringLiteral("FH")); }
};

// A state or union territory as the statement's address fields code it, in force from `from`
// to `until` (either invalid: open).
struct StateCode {
    int code = 0;
    QString name;
    QDate from, until;
    bool inForceOn(const QDate& day) const
    {
        return (!from.isValid() || day >= from) && (!until.isValid() || day <= until);
    }
};

struct LayoutSet {
    QList<ReturnLayout> layouts;
    QList<StateCode> states;   // the published state codes
    QString statesSource;
    QString file;      // where it was read from
    QString message;   // blank, or why an override was refused
};

// Parses the layout file; none with `error` set on malformed text.
std::optional<LayoutSet> parseLayouts(const QByteArray& json, QString* error);
// The program folder's override when present and well formed, else the built-in file.
LayoutSet loadLayouts();
// The published states in force on `day`, in name order.
QList<StateCode> statesOn(const LayoutSet& set, const QDate& day);
// The layout for the quarter of the tax year that starts on fyStart; none when no entry covers it.
std::optional<ReturnLayout> layoutFor(const LayoutSet& set, const QDate& fyStart, int quarter);

} // namespace zorv::tax::etds
