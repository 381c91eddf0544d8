#pragma once
#include <QString>
#include <exception>

namespace zorv {

// How a plain failure box lays out the failure: its description alone, or with its number (a
// failure of this program has none of its own: 0) before it on a line of its own, after it on a
// line of its own, directly before it, or directly after it.
enum class FailureLayout { Description, NumberThenDescription, DescriptionThenNumber, NumberJoined, DescriptionJoined };

// The text of a failure laid out as `layout` says (the description as failureText gives it).
QString failureText(const std::exception& e, FailureLayout layout);

// Shows a caught failure in a box without icon, with an OK button and the application's title.
void showPlainFailure(const std::exception& e, FailureLayout layout = FailureLayout::Description);

} // namespace zorv
