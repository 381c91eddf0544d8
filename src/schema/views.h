#pragma once
#include "schema/upgradecontext.h"

// Reporting views, pivot views and history tables of the company database. Each builder drops
// its views and creates them again; a builder handles its own failures (a view that cannot be
// made stays absent until a later run).
namespace zorv::schema {

void Create_VGROSS_SALARY_Views(const db::Database& db, const UpgradeContext& ctx);   // VGROSS_SALARY, VGROSS_SALARY_FNF
void Create_PF_Location_Emp_Views(const db::Database& db, const UpgradeContext& ctx); // VPF_ESI, VLOCATION, VEMP
void Create_Remb_Bonus_PFTrust_Views(const db::Database& db, const UpgradeContext& ctx); // VSALARYREMB, VBONUS, VPFTRUST
void Create_Commission_Views(const db::Database& db, const UpgradeContext& ctx);      // VATTS_COMM, VATTS_COMM_EMPL
void Create_VATTS_View(const db::Database& db, const UpgradeContext& ctx);
void Create_VUDF_View(const db::Database& db, const UpgradeContext& ctx);
void Create_VAWARD_View(const db::Database& db, const UpgradeContext& ctx);
void Create_Leave_Views(const db::Database& db, const UpgradeContext& ctx);           // VLEAVETRAN, VLEAVEBAL, VLEAVEASON
void Create_VEMPRATE_View(const db::Database& db, const UpgradeContext& ctx);
void Create_History_Tables(const db::Database& db);
void Create_History_Triggers(const db::Database& db);

} // namespace zorv::schema
