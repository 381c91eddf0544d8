/*
 * Brings a portal database to the declared tables and columns and writes the company's own row
 * into it. The declarations are one text, parsed into a shared list that both the lookup and the
 * upgrade walk. An upload enters through UploadCompanyName, which upgrades first because the row
 * needs COMPANY and its columns to exist. A create or add statement that fails ends up in the
 * returned result, whereas a blank company code throws.
 */
#include "portal/portaldb/portaltables.h"

#include "foundation/context/payrollcontext.h"
#include "foundation/context/settingnumbers.h"

namespace zorv::portal {

namespace detail {
extern const char* const kPortalTables;
}

const std::vector<schema::TableDef>& portalTables()
{
    // Parsed on the first call and then kept until the program ends, so the pointers
    // findPortalTable returns into this list stay valid.
    static const std::vector<schema::TableDef> tables = schema::parseTableDeclarations(detail::kPortalTables);
    return tables;
}

const schema::TableDef* findPortalTable(const QString& name)
{
    for (const schema::TableDef& t : portalTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

PortalUpgradeResult upgradePortalDatabase(const db::Database& portal)
{
    PortalUpgradeResult result;
    db::Transaction tx(portal);
    for (const schema::TableDef& t : portalTables()) {
        QString error;
        if (!portal.tableExists(t.name)) {
            if (portal.tryExec(schema::createTableSql(t, portal.backend()), {}, &error))
                result.createdTables << t.name;
            else
                result.failures << QStringLiteral("%1: %2").arg(t.name, error);
            // The create statement covers the columns too, so the column pass is only for tables
            // that were there before.
            continue;
        }
        const QStringList present = portal.columns(t.name);
        for (const schema::ColumnDef& c : t.columns) {
            if (present.contains(c.name, Qt::CaseInsensitive))
                continue;
            if (portal.tryExec(schema::addColumnSql(t, c, portal.backend()), {}, &error))
                result.addedColumns << t.name + QLatin1Char('.') + c.name;
            else
                result.failures << QStringLiteral("%1.%2: %3").arg(t.name, c.name, error);
        }
    }
    // A log-in name is one person's across every company of the portal, whatever its letter case,
    // in each log-in table (the upload also keeps a name out of the other table).
    for (const QString& table : {QStringLiteral("USERMAN"), QStringLiteral("USER_MAN")})
        if (portal.tableExists(table)
            && !portal.tryExec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1_USER_NAME ON %1 (UPPER(USER_NAME))").arg(table)))
            result.failures << QStringLiteral("%1: log-in names repeat on the portal; they are kept unique once they no longer do.").arg(table);
    // Reached with failures listed as well: they do not undo the statements that worked.
    tx.commit();
    return result;
}

QString printedCompanyName(const payroll::PayrollContext& ctx)
{
    // The setting as stored, blanks included, unless it is the empty text.
    const QString printed = ctx.settings.text(Setting::PrintCompanyName);
    return printed.isEmpty() ? ctx.companyName : printed;
}

void writeCompanyRow(const db::Database& portal, const QString& portalCompanyCode, const QString& companyName)
{
    // Only the test trims: a code of blanks is refused, but " 7 " would be stored with its blanks,
    // so the caller trims it first.
    if (portalCompanyCode.trimmed().isEmpty())
        throw db::DbError(QStringLiteral("Please fill the company code in controls."), QStringLiteral("COMPANY"));
    db::Transaction tx(portal);
    const int changed = portal.execute(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = ? WHERE COMPANY_CODE = ?"),
                                       {companyName, portalCompanyCode});
    // A count of 0 is taken to mean that no row has this code yet.
    if (changed == 0)
        portal.execute(QStringLiteral("INSERT INTO COMPANY (COMPANY_CODE, COMPANY_NAME) VALUES (?, ?)"),
                       {portalCompanyCode, companyName});
    tx.commit();
}

PortalUpgradeResult UploadCompanyName(const db::Database& portal, const payroll::PayrollContext& ctx)
{
    PortalUpgradeResult result = upgradePortalDatabase(portal);
    writeCompanyRow(portal, ctx.settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed(), printedCompanyName(ctx));
    return result;
}

} // namespace zorv::portal
