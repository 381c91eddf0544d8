#pragma once
#include "security/userrights.h"

#include <QString>

namespace zorv::security {

// The rights of the user logged on in the desktop's current session, read on each call; the
// main window and the forms consult this one instance.
const UserRights& userRights();

// The check an action makes before it runs (save, delete): true when the logged-on user holds the
// right on the menu item; otherwise shows "You do not have the right to do this..." and gives false.
bool checkRight(const QString& menuName, Right right);

} // namespace zorv::security
