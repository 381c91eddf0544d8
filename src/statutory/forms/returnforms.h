#pragma once

namespace zorv {

// Registers the PF return forms with the main window's dispatch table.
void registerReturnForms();

} // namespace zorv
