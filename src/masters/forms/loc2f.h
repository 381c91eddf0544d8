#pragma once
#include "masters/forms/listeditformpair.h"

namespace zorv {

// The location list over the view VLOCATION (a location whose city or state row is missing is not
// listed). Its edit form is LOCF, registered by the location screens with registerEditForm.
// Delete refuses a location in use (employees or employee-months) and removes the LOCATION row alone.
class LOC2F : public List_Edit_Form_Pair {
    Q_OBJECT
public:
    explicit LOC2F(QWidget* parent = nullptr);
};

} // namespace zorv
