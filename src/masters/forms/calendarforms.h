#pragma once

namespace zorv {

// Registers the grade, holiday, shift and average-days screens with the dispatch table and
// connects the lookup routines to their dialogs.
void registerMasterLookupsAndCalendars();

} // namespace zorv
