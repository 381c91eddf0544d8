#pragma once

namespace zorv {

// Registers the organisation master screens with the dispatch table: the short lists (ALLMST1F),
// the settings editor (CONTRLF), the bank list (BANK1F) and the location list (LOC2F).
void registerMastersForms();

} // namespace zorv
