#include "company/companydatasource.h"

#include "core/connections.h"
#include "platform/db/database.h"
#include "platform/paths/paths.h"

#include <QSettings>

namespace zorv::security {

namespace {

QString settingsFile()
{
    return paths::settingsFile();
}

QString sourceGroup(const QString& code)
{
    return QStringLiteral("ODBC.INI/") + code;
}

const QString kSourceList = QStringLiteral("ODBC Data Sources");

} // namespace

QString dataSourceServer(const QString& server)
{
    return server.trimmed().toUpper() == QLatin1String("LOCAL") ? QStringLiteral("(local)") : server;
}

bool writeDataSource(const QString& code, const QString& server, const QString& user)
{
    if (!db::isSafeIdentifier(code))
        return false;
    const bool local = isLocalServer(server);
    const QString driver = local ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    const QString driverName = local ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");

    paths::ensureHome();
    if (!paths::ensureOwnerOnlyFile(settingsFile()))
        return false;
    QSettings s(settingsFile(), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    s.beginGroup(sourceGroup(code));
    s.setValue(QStringLiteral("Database"), code);
    s.setValue(QStringLiteral("Description"), code);
    s.setValue(QStringLiteral("Driver"), driver);
    s.setValue(QStringLiteral("LastUser"), user);
    s.setValue(QStringLiteral("Server"), dataSourceServer(server));
    s.endGroup();
    s.beginGroup(kSourceList);
    s.setValue(code, driverName);
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

DataSource readDataSource(const QString& code)
{
    DataSource d;
    if (!db::isSafeIdentifier(code))
        return d;
    const QSettings s(settingsFile(), QSettings::IniFormat);
    const QString g = sourceGroup(code) + QLatin1Char('/');
    d.database = s.value(g + QStringLiteral("Database")).toString();
    d.description = s.value(g + QStringLiteral("Description")).toString();
    d.driver = s.value(g + QStringLiteral("Driver")).toString();
    d.lastUser = s.value(g + QStringLiteral("LastUser")).toString();
    d.server = s.value(g + QStringLiteral("Server")).toString();
    d.driverName = s.value(kSourceList + QLatin1Char('/') + code).toString();
    return d;
}

bool fnCreate_DSN(const QString& server, const QString& database, const QString& user, const QString& password)
{
    Open_Company_Connection(database, server, user, password);
    return writeDataSource(database, server, user);
}

} // namespace zorv::security
