#include "core/connections.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/settings.h"
#include "platform/crypto/secretbox.h"
#include "platform/paths/paths.h"
#include "foundation/portaldb/portalconnection.h"
#include "foundation/context/settingvalues.h"

#include <QFileInfo>

namespace zorv {

db::CompanyLocation companyLocation(const QString& catalogue, const QString& server, const QString& user,
                               const QString& password)
{
    if (!db::isSafeIdentifier(catalogue))
        throw db::DbError(QStringLiteral("Invalid company database name"), catalogue);
    if (isLocalServer(server))
        return db::CompanyLocation::forCompany(catalogue);
    // The password as COMPANY.DB_PWD keeps it (sealed), or as typed: opened only here, where
    // the connection is made.
    const QString clear = crypto::openSecret(password);
    // "host[:port]", optionally followed by "/database" when the database is not the default one.
    const QString s = server.trimmed();
    const int slash = s.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return db::CompanyLocation::forCompany(catalogue, s, user, clear);
    db::CompanyLocation loc;
    loc.code = catalogue;
    loc.pg = db::PgServer::fromServerName(s.left(slash), user, clear, s.mid(slash + 1));
    return loc;
}

bool Open_Main_Database()
{
    LoginContext& c = ctx();
    c.gMainDb.close();
    c.gMainDb = db::Database();
    try {
        paths::ensureHome();
        c.gMainDb = db::Database::openSqlite(paths::mainDatabaseFile());
        return true;
    } catch (const std::exception& e) {
        Messages::plain(failureText(e));
        c.gMainDb = db::Database();
        return false;
    }
}

bool isLocalServer(const QString& server)
{
    const QString s = server.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0;
}

void Open_Company_Connection(const QString& catalogue, const QString& server, const QString& user,
                             const QString& password)
{
    LoginContext& c = ctx();
    c.gCompanyDb.close();
    c.gCompanyDb = db::Database();
    c.gCompanyDb = db::Database::openCompany(companyLocation(catalogue, server, user, password));
}

void Open_Web_Connection()
{
    LoginContext& c = ctx();
    if (c.gWebDb.isOpen())
        return;
    payroll::SettingValues values;
    for (int n = 0; n < LoginContext::kSettingCount; ++n)
        values.setText(n, c.setting(n));
    try {
        c.gWebDb = portal::openPortalDatabase(portal::PortalSettings::fromSettings(values), c.gCompanyCode);
    } catch (const portal::PortalError& e) {
        throw db::DbError(e.text(), QStringLiteral("Open_Web_Connection"));
    }
}

} // namespace zorv
