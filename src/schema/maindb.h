#pragma once
#include "schema/upgradecontext.h"

#include <QString>
#include <vector>

// The main settings database (MAINDB.db in the program folder): companies, the base-table
// statements of a new company database, the template salary heads and the list of states.
namespace zorv::schema {

struct StateRow {
    const char* name;
    int code;
};
struct TemplateHead {
    const char* edps;
    const char* salaryType;
    const char* calFreq;
    int workDay, roundOff, payslip, taxable, pf, esi, lop, ptax, srno;
    const char* nature;
    int attColNo = 0;   // the head's column in the month's column-wise input grid; 0 for none
};

// India's states and union territories with their codes of the TDS statement.
const std::vector<StateRow>& indianStates();
// The salary heads a new company starts with.
const std::vector<TemplateHead>& templateHeads();

// Creates the main settings database when missing and completes it: missing tables and columns,
// the base-table statements of QUERY_STRING (rewritten when they differ from this revision's),
// the template heads when there are none, and the states it lacks. Running it again changes
// nothing. Blank `file`: paths::mainDatabaseFile().
void ensureMainDatabase(const QString& file = {});

// Adds COMPANY.DB_USER, COMPANY.DB_PWD and EDPS.EDPS_NATURE when missing; any other failure
// (the file missing, a table missing) goes to the notice and the next column is tried.
void Upgrade_Main_Database(const QString& file = {}, const Notice& notice = {});

// A new company database: creates it (file or schema), runs the QUERY_STRING statements of the
// main settings database in ID order, runs the upgrade, then copies the template heads.
void createCompanyDatabase(const db::CompanyLocation& loc, const UpgradeContext& ctx);

// Copies every template head of the main settings database into the company's EDPS.
void copyTemplateHeads(const db::Database& main, const db::Database& company);

} // namespace zorv::schema
