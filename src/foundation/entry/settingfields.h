#pragma once
#include "foundation/entry/entryvalues.h"

// The kind of value each numbered company setting holds, as its readers take it.
namespace zorv::entry {

// The field of setting `number` (0 to 94) captioned `name`; a text field for any other number.
Field settingField(int number, const QString& name);

} // namespace zorv::entry
