#pragma once

namespace zorv {

// Registers the salary head list (EDPS1F), its edit form (EDPSF) and the formula head assignment
// (frmEMPS_Formula) with the dispatch table.
void registerHeadForms();

} // namespace zorv
