#pragma once

class QSize;
class QWidget;

namespace zorv::security {

// Grows the window that holds a form (its MDI window, or the form itself when it is a window of
// its own) until the form has the room its layout asks for, within the MDI area or the screen,
// and keeps the window inside that room (also when it has grown already). Called when a form
// shows a panel or page that needs more room than the one it opened with.
void growToFit(QWidget* form);

// The size a form opens at as a window of its own: the size it was given, or else its preferred
// size, never below its least size, within `room` (the screen's area less the window's title
// bar). Left to itself a window would open at no more than two thirds of the screen.
QSize ownWindowSize(const QWidget* form, const QSize& room);

// Gives a form about to be shown as a window of its own that size on its screen, centred there.
void placeOwnWindow(QWidget* form);

} // namespace zorv::security
