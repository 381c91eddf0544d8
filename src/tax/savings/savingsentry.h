#pragma once
#include "tax/taxtables.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// How declared amounts, PANs and landlords are read and checked, the same on the entry form and
// in the workbook import.
namespace zorv::tax::savings {

struct Amount {
    bool ok = false;
    double value = 0;         // 0 for a blank entry
    QString error;            // names the field when refused
};

// A declared amount: the number the text begins with, sign and fraction kept ("12abc" is 12, a
// loss typed "-10000" is -10000, "abc" and blank are 0); "1,50,000" is read whole. Only a figure
// beyond the amount limit is refused, with a message naming the field.
Amount readAmount(const QString& text, const QString& caption);

// A PAN: five letters, four digits, a letter ("ABCPE1234F"); letter case is ignored.
bool isValidPan(const QString& pan);

// The employee's choice of regime as a workbook or the portal gives it: "Old" or "New", alone or
// followed by "Regime", letter case ignored; none for anything else.
std::optional<Regime> readRegime(const QString& text);
// The regime as the savings workbook writes it: "Old" or "New".
QString regimeWord(Regime regime);

// One month of rent as typed.
struct RentEntry {
    double amount = 0;
    QString cityType;         // "M" metro, "N" or anything else non-metro
    QString landlordName;
    QString landlordPan;
    QDate month{};            // first day; names the month in the messages (else its row number)
};

// Checks the rent of a year: at most four landlords and four PANs, each PAN well formed, and,
// where the year's rent exceeds `panRentLimit` (the law's yearly rent above which the landlord's
// PAN is required; none when no limit applies), a PAN for every month with rent. The city type is
// not checked: any type but M counts as non-metro in the tax. Returns the messages, empty when the
// rent may be saved.
QStringList checkRent(const QList<RentEntry>& months, std::optional<double> panRentLimit);

// Checks the lenders of house property: a PAN given must be well formed.
QStringList checkLenderPans(const QStringList& pans);

} // namespace zorv::tax::savings
