#include "foundation/portaldb/portalconnection.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/settingvalues.h"
#include "platform/crypto/secretbox.h"
#include "platform/paths/paths.h"

namespace zorv::portal {

QString refusalText(PortalRefusal refusal)
{
    switch (refusal) {
    case PortalRefusal::None: return QString();
    case PortalRefusal::CompanyCodeBlank: return QStringLiteral("Please fill the company code in controls.");
    case PortalRefusal::DetailsBlank: return QStringLiteral("Please fill the company details in controls.");
    case PortalRefusal::InvalidDatabaseName: return QStringLiteral("Invalid portal database name");
    }
    return QString();
}

PortalSettings PortalSettings::fromSettings(const payroll::SettingValues& settings)
{
    PortalSettings s;
    s.companyCode = settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    s.server = settings.text(Setting::WebSiteServerName).trimmed();
    s.database = settings.text(Setting::WebSiteDatabaseName).trimmed();
    s.user = settings.text(Setting::WebSiteDatabaseUserName).trimmed();
    s.storedPassword = settings.text(Setting::WebSiteDatabasePassword).trimmed();
    return s;
}

bool PortalSettings::local() const
{
    return server.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0;
}

PortalRefusal PortalSettings::blankSetting(const QString& openCompanyCode) const
{
    const PortalRefusal r = check(openCompanyCode);
    return r == PortalRefusal::CompanyCodeBlank || r == PortalRefusal::DetailsBlank ? r : PortalRefusal::None;
}

PortalRefusal PortalSettings::check(const QString& openCompanyCode) const
{
    if (companyCode.isEmpty())
        return PortalRefusal::CompanyCodeBlank;
    // The portal is never the computer's default database by accident: a server must be named,
    // "Local" for an SQLite file of this computer.
    if (server.isEmpty() || database.isEmpty() || user.isEmpty())
        return PortalRefusal::DetailsBlank;
    // A server's password is refused while blank; an SQLite file of this computer takes none.
    if (!local() && storedPassword.isEmpty())
        return PortalRefusal::DetailsBlank;
    if (!db::isSafeIdentifier(database)
        || (!openCompanyCode.isEmpty() && database.compare(openCompanyCode, Qt::CaseInsensitive) == 0))
        return PortalRefusal::InvalidDatabaseName;
    return PortalRefusal::None;
}

db::CompanyLocation PortalSettings::location() const
{
    db::CompanyLocation loc;
    loc.code = database;
    if (local()) {
        loc.sqliteFile = paths::dataFolder() + database + QStringLiteral(".db");
        return loc;
    }
    QString clear;
    try {
        clear = crypto::openSecret(storedPassword);
    } catch (const crypto::SecretError&) {
        throw PortalError(QStringLiteral("The stored portal database password cannot be opened: enter it again in the settings."));
    }
    if (clear.isEmpty())
        throw PortalError(refusalText(PortalRefusal::DetailsBlank));
    // "host[:port]", followed by "/database" when the PostgreSQL database is not the default one.
    const int slash = server.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        loc.pg = db::PgServer::fromServerName(server, user, clear);
    } else {
        const QString pgDatabase = server.mid(slash + 1);
        if (!db::isSafeIdentifier(pgDatabase))
            throw PortalError(refusalText(PortalRefusal::InvalidDatabaseName));
        loc.pg = db::PgServer::fromServerName(server.left(slash), user, clear, pgDatabase);
    }
    return loc;
}

db::Database openPortalDatabase(const PortalSettings& settings, const QString& openCompanyCode)
{
    const PortalRefusal refusal = settings.check(openCompanyCode);
    if (refusal != PortalRefusal::None)
        throw PortalError(refusalText(refusal));
    const db::CompanyLocation loc = settings.location();
    try {
        if (!loc.pg)
            return db::Database::openSqlite(loc.sqliteFile, loc.code);
        if (!db::Database::companyExists(loc))
            db::Database::createCompany(loc);
        return db::Database::openPostgres(*loc.pg, loc.code);
    } catch (const db::DbError& e) {
        // The driver's text and the server's address; the password is in neither.
        throw PortalError(QStringLiteral("The portal database cannot be opened: %1").arg(e.dbText()));
    }
}

} // namespace zorv::portal
