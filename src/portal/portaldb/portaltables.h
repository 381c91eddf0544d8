#pragma once
#include "platform/db/database.h"
#include "schema/tables.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zorv::payroll {
struct PayrollContext;
}

// The portal database: every table that the payroll reads or writes there, declared once, and
// the upgrade that brings a portal database (new or older) to that shape.
namespace zorv::portal {

// Every portal table in creation order.
const std::vector<schema::TableDef>& portalTables();
// A portal table by name (any letter case); nullptr when unknown.
const schema::TableDef* findPortalTable(const QString& name);

struct PortalUpgradeResult {
    QStringList createdTables;   // tables that did not exist
    QStringList addedColumns;    // "TABLE.COLUMN" added to a table that existed
    QStringList failures;        // statements that failed and were passed over, with the reason
};

// Creates each missing portal table with all its columns and adds each missing column to a table
// that exists; what exists already is left as it is, so running it again changes nothing. A
// statement that fails is passed over and listed. Log-in names (USER_NAME of USERMAN and of
// USER_MAN) each get a unique key across the portal, letter case aside. One transaction.
PortalUpgradeResult upgradePortalDatabase(const db::Database& portal);

// The company's printed name: setting 21 "Print Company Name" when it is not blank, else the
// company's name.
QString printedCompanyName(const payroll::PayrollContext& ctx);

// Writes the company's COMPANY row under the portal company code: added when missing, its
// COMPANY_NAME set to `companyName`, every other column kept. Throws db::DbError.
void writeCompanyRow(const db::Database& portal, const QString& portalCompanyCode, const QString& companyName);

// The first step of every upload: brings the portal's tables up to date, then writes the
// company's row (portal company code from setting 12, the printed company name). Throws
// db::DbError when the company row cannot be written; upgrade failures are returned.
PortalUpgradeResult UploadCompanyName(const db::Database& portal, const payroll::PayrollContext& ctx);

} // namespace zorv::portal
