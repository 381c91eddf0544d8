#pragma once

namespace zorv {

class MAINF;

// Registers the forms, menu handlers and report builders of every subsystem, and gives the mail
// layer the mail exchanger lookup. Called once, before the main window is built.
void registerProgramForms();

// Gives the main window its hooks into the parts of the program it calls (the company upgrade,
// log-on, rights and the company screens) and marks which of its items can be opened.
void connectMainWindow(MAINF& window);

} // namespace zorv
