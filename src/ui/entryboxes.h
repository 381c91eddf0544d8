#pragma once
#include "foundation/entry/entryvalues.h"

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

// Checks the boxes in order and stops at the first refused one; true when every box is valid.
bool checkBoxes(const std::vector<std::pair<QLineEdit*, entry::Field>>& boxes);

// The number of a box already checked (0 for blank).
double boxNumber(const QLineEdit* box, entry::Kind kind);

} // namespace zorv
