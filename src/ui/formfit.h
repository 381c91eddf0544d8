#pragma once

class QWidget;

namespace zorv::security {

// Grows the window that holds a form (its MDI window, or the form itself when it is a window of
// its own) until the form has the room its layout asks for, within the MDI area or the screen,
// and keeps the window inside that room. Called when a form shows a panel or page that needs
// more room than the one it opened with.
void growToFit(QWidget* form);

} // namespace zorv::security
