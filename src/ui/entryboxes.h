#pragma once
#include "foundation/entry/entryvalues.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QLineEdit;
class QWidget;

// Entry boxes read through the strict value rules: a box that does not hold a valid value of its
// kind is refused with a message naming it, and the focus goes to it (its tab page shown).
namespace zorv {

// Shows the widget's tab pages and puts the focus on it.
void focusOnPage(QWidget* widget);

// The box's value; nothing (after the message, with the focus on the box) when it is refused.
std::optional<entry::Value> readBox(QLineEdit* box, const entry::Field& field);

// A box whose screen takes the number its text begins with (0 for blank or for a text that begins
// with none; a figure grouped by commas whole), read through payroll::typedNumber. Only a figure
// beyond the amount limit is refused: nothing, after the message naming the box by `caption`
// (the focus on the box, its tab page shown).
std::optional<double> readTypedNumber(QLineEdit* box, const QString& caption);

// Checks the boxes in order and stops at the first refused one; true when every box is valid.
bool checkBoxes(const std::vector<std::pair<QLineEdit*, entry::Field>>& boxes);

// The number of a box already checked (0 for blank).
double boxNumber(const QLineEdit* box, entry::Kind kind);
// The number of a box already checked against `field` (0 for blank).
double boxNumber(const QLineEdit* box, const entry::Field& field);

// Date boxes. A date box has the "99/99/9999" mask (a mask of that shape it has already stays) and
// the caption that names it in a refusal; its text is acceptable (hasAcceptableInput) only for a
// date of the payroll's days, 01/01/1901 to 31/12/2099, so that "01/01/0001" or "31/12/9999" is
// never taken for a date. Every date a form hands on from a date box is read here, through the
// shared reader (entry::read of a Date field under the box's caption).
QLineEdit* makeDateBox(QLineEdit* box, const QString& caption);
// A new date box of that object name.
QLineEdit* newDateBox(QWidget* parent, const QString& objectName, const QString& caption);
// True for a box made by makeDateBox.
bool isDateBox(const QLineEdit* box);
// The caption a date box was made with (blank for any other box).
QString dateBoxCaption(const QLineEdit* box);

// What the shared reader makes of a date box's text under its caption: a date of the payroll's
// days, blank (refused when `required`: "<caption> Can't Be Blank..."), or refused with the
// message that names the box.
struct BoxDate {
    bool ok = false;
    bool blank = false;
    QDate date;          // when ok and not blank
    QString error;       // when !ok
};
BoxDate checkDateBox(const QLineEdit* box, bool required = false);
// The box's date: an invalid date for a blank box that may be blank; nothing, after the refusal's
// message (the focus on the box, its tab page shown), for anything else that is no date of the
// payroll's days.
std::optional<QDate> readDateBox(QLineEdit* box, bool required = false);
// The date of a box whose form refuses a missing date with a message of its own: an invalid date
// for a blank box, a partly typed date or a day no calendar has (31/02/2026), which the caller
// refuses with that message; nothing, after the refusal by the box's name (the focus on the box),
// for a day of a year no payroll holds (01/01/0001).
std::optional<QDate> readDateBoxOrMissing(QLineEdit* box);
// The box's date when it holds one of the payroll's days, else an invalid date; no message. For a
// box read as it is typed, or one already checked.
QDate boxDate(const QLineEdit* box);
// Shows a date in a date box (blank for an invalid date).
void setBoxDate(QLineEdit* box, const QDate& date);

} // namespace zorv
