#include "payroll/leave/timeoffice.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace zorv::leave {

namespace {

const QString kGroup = QStringLiteral("TimeOffice/");

QString settingsFile()
{
    return paths::settingsFile();
}

QString masked(QString text, const QString& password)
{
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("****"));
    return text;
}

const char* const kCountSql =
    "SELECT PAYCODE, CASE WHEN LEAVETYPE = 'L' THEN LEAVECODE WHEN STATUS = 'POH' THEN 'HLD' WHEN STATUS = 'POW' THEN 'WO' ELSE STATUS END, "
    "SUM(CASE WHEN LEAVETYPE = 'L' THEN LEAVEAMOUNT ELSE 1 END) FROM TBLTIMEREGISTER "
    "WHERE (LEAVETYPE = 'L' OR STATUS IN ('HLD', 'WO', 'POH', 'POW')) AND DATEOFFICE >= ? AND DATEOFFICE < ? "
    "GROUP BY PAYCODE, CASE WHEN LEAVETYPE = 'L' THEN LEAVECODE WHEN STATUS = 'POH' THEN 'HLD' WHEN STATUS = 'POW' THEN 'WO' ELSE STATUS END";

} // namespace

bool timeOfficeConfigured()
{
    const auto s = readTimeOfficeSettings();
    return s && !s->database.trimmed().isEmpty();
}

std::optional<TimeOfficeSettings> readTimeOfficeSettings()
{
    if (!QFile::exists(settingsFile()))
        return std::nullopt;
    const QSettings s(settingsFile(), QSettings::IniFormat);
    if (!s.contains(kGroup + QStringLiteral("Database")))
        return std::nullopt;
    TimeOfficeSettings t;
    t.driver = s.value(kGroup + QStringLiteral("Driver"), t.driver).toString().trimmed().toUpper();
    t.server = s.value(kGroup + QStringLiteral("Server")).toString().trimmed();
    t.database = s.value(kGroup + QStringLiteral("Database")).toString().trimmed();
    t.user = s.value(kGroup + QStringLiteral("User")).toString().trimmed();
    t.password = s.value(kGroup + QStringLiteral("Password")).toString();
    // A file edited by hand may have been left readable by others: it holds a password.
    if (!t.password.isEmpty())
        paths::restrictToOwner(settingsFile());
    return t;
}

bool writeTimeOfficeSettings(const TimeOfficeSettings& t)
{
    paths::ensureHome();
    // The file holds a password: it is owner-only before anything is written into it. QSettings
    // writes a temporary file that takes the permissions of the file it replaces.
    if (!paths::ensureOwnerOnlyFile(settingsFile()))
        return false;
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue(kGroup + QStringLiteral("Driver"), t.driver);
        s.setValue(kGroup + QStringLiteral("Server"), t.server);
        s.setValue(kGroup + QStringLiteral("Database"), t.database);
        s.setValue(kGroup + QStringLiteral("User"), t.user);
        s.setValue(kGroup + QStringLiteral("Password"), t.password);
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    return paths::restrictToOwner(settingsFile());
}

QString timeOfficeMessage(const TimeOfficeResult& r)
{
    using S = TimeOfficeResult::Status;
    switch (r.status) {
    case S::Read:
        return {};
    case S::NoServer:
        return QStringLiteral("Server name can't be empty.");
    case S::NoDatabase:
        return QStringLiteral("Database name can't be empty.");
    case S::NoUser:
        return QStringLiteral("User name can't be empty.");
    case S::BadDriver:
        return QStringLiteral("Unknown database driver in the time office settings.");
    case S::ConnectFailed:
        return QStringLiteral("Can't connect to the time office database.\n") + r.error;
    case S::QueryFailed:
        return QStringLiteral("Can't read the time office register.\n") + r.error;
    }
    return {};
}

TimeOfficeResult readTimeOffice(const TimeOfficeSettings& t, const QDate& month)
{
    using S = TimeOfficeResult::Status;
    TimeOfficeResult result;
    const auto fail = [](S status, const QString& error = {}) {
        TimeOfficeResult r;
        r.status = status;
        r.error = error;
        return r;
    };
    const bool sqlite = t.driver == QLatin1String("QSQLITE");
    if (!sqlite && t.driver != QLatin1String("QPSQL"))
        return fail(S::BadDriver);
    if (!sqlite && t.server.isEmpty())
        return fail(S::NoServer);
    if (t.database.isEmpty())
        return fail(S::NoDatabase);
    if (!sqlite && t.user.isEmpty())
        return fail(S::NoUser);

    const QString name = QStringLiteral("timeoffice-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase con = QSqlDatabase::addDatabase(t.driver, name);
        if (sqlite) {
            con.setDatabaseName(t.database);
            con.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else {
            QString host = t.server;
            const int colon = host.lastIndexOf(QLatin1Char(':'));
            if (colon > 0) {
                con.setPort(host.mid(colon + 1).toInt());
                host = host.left(colon);
            }
            con.setHostName(host);
            con.setDatabaseName(t.database);
            con.setUserName(t.user);
            con.setPassword(t.password);
        }
        if (!con.open()) {
            result = fail(S::ConnectFailed, masked(con.lastError().text(), t.password));
        } else {
            QSqlQuery q(con);
            q.prepare(QString::fromLatin1(kCountSql));
            const QDate first(month.year(), month.month(), 1);
            q.addBindValue(first);
            q.addBindValue(first.addMonths(1));
            if (!q.exec()) {
                result = fail(S::QueryFailed, masked(q.lastError().text(), t.password));
            } else {
                while (q.next())
                    result.counts[q.value(0).toString().trimmed().toUpper()][q.value(1).toString().trimmed().toUpper()] += q.value(2).toDouble();
            }
            q.finish();
            con.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace zorv::leave
