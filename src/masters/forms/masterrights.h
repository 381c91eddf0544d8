#pragma once
#include "security/userrights.h"

#include <QString>

namespace zorv {

class MenuForm;

// The menu item that opens the form with the form's present mode fields (the short lists by
// MTABLE_NAME), whose rights govern what the form writes; blank when no item opens it.
QString openingMenuItem(const MenuForm& form);

// The right a save needs: Edit in mode "M", else Add.
security::Right saveRight(const QString& mode);

// The check a master makes where it writes: true when the logged-on user holds the right on the
// item; otherwise tells the user and gives false. A blank item is the administrator's alone.
bool mayWrite(const QString& menuItem, security::Right right);

} // namespace zorv
