#pragma once
#include "foundation/context/menurights.h"

class QAbstractButton;

namespace zorv {

// Enables the add, edit and delete buttons of a form from the user's rights on the menu item, in
// that order (a button given twice ends with the later right). Null buttons are skipped.
void Apply_User_Rights(const RightsSource& source, const QString& menuName, QAbstractButton* add,
                       QAbstractButton* edit, QAbstractButton* del);

} // namespace zorv
