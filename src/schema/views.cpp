// Placeholder bodies until the view builders land; each is replaced in full.
#include "schema/views.h"

namespace zorv::schema {

void Create_VGROSS_SALARY_Views(const db::Database&, const UpgradeContext&) {}
void Create_PF_Location_Emp_Views(const db::Database&, const UpgradeContext&) {}
void Create_Remb_Bonus_PFTrust_Views(const db::Database&, const UpgradeContext&) {}
void Create_Commission_Views(const db::Database&, const UpgradeContext&) {}
void Create_VATTS_View(const db::Database&, const UpgradeContext&) {}
void Create_VUDF_View(const db::Database&, const UpgradeContext&) {}
void Create_VAWARD_View(const db::Database&, const UpgradeContext&) {}
void Create_Leave_Views(const db::Database&, const UpgradeContext&) {}
void Create_VEMPRATE_View(const db::Database&, const UpgradeContext&) {}
void Create_History_Tables(const db::Database&) {}
void Create_History_Triggers(const db::Database&) {}

} // namespace zorv::schema
