#pragma once

namespace zorv {
class MAINF;
}

namespace zorv::security {

// Registers the log-on form, the user manager and the password check of the log-on.
void registerSecurityForms();
// The main window takes the logged-on user's rights from the user tables.
void connectSecurity(MAINF& main);

} // namespace zorv::security
