/*
 * Turns the text of a small settings file into connection settings, then uses them to total one
 * month's leave, holidays and weekly offs per pay code. The text is split into items whose
 * position alone gives them their meaning, so the splitter keeps empty items in place. The reader
 * takes the settings as an argument, checks them, opens a connection of its own, runs one grouped
 * query and drops the connection again. Failures come back as a status with an error text, from
 * which the password has been masked before it leaves the reader.
 */
#include "payroll/leave/timeoffice.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace zorv::leave {

namespace {

QString masked(QString text, const QString& password)
{
    // Replacing an empty string would match at every position and scatter the stars through the
    // whole text.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("****"));
    return text;
}

// Leave takes precedence over the day's status: a row with LEAVETYPE 'L', STATUS 'WO' and
// LEAVEAMOUNT 0.5 adds 0.5 under its LEAVECODE and nothing under WO. The CASE in GROUP BY must
// stay the same as the selected one, or the code and its sum no longer belong together.
const char* const kCountSql =
    "SELECT PAYCODE, CASE WHEN LEAVETYPE = 'L' THEN LEAVECODE WHEN STATUS = 'POH' THEN 'HLD' WHEN STATUS = 'POW' THEN 'WO' ELSE STATUS END, "
    "SUM(CASE WHEN LEAVETYPE = 'L' THEN LEAVEAMOUNT ELSE 1 END) FROM TBLTIMEREGISTER "
    "WHERE (LEAVETYPE = 'L' OR STATUS IN ('HLD', 'WO', 'POH', 'POW')) AND DATEOFFICE >= ? AND DATEOFFICE < ? "
    "GROUP BY PAYCODE, CASE WHEN LEAVETYPE = 'L' THEN LEAVECODE WHEN STATUS = 'POH' THEN 'HLD' WHEN STATUS = 'POW' THEN 'WO' ELSE STATUS END";

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

QStringList timeOfficeItems(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Each pass adds one item, even an empty one: ",a" gives an empty item and then "a". A
    // separator at the very end adds none, so "a,b," gives two items.
    while (i < n) {
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
        QString item;
        if (i < n && text[i] == QLatin1Char('"')) {
            // A quoted item runs to its closing quote, commas and all; what follows it up to the
            // separator is not part of it.
            ++i;
            // Spaces inside the quotes are kept, since only unquoted items are trimmed.
            while (i < n && text[i] != QLatin1Char('"'))
                item += text[i++];
            while (i < n && text[i] != QLatin1Char(',') && !isLineBreak(text[i]))
                ++i;
        } else {
            while (i < n && text[i] != QLatin1Char(',') && !isLineBreak(text[i]))
                item += text[i++];
            item = item.trimmed();
        }
        items << item;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
        } else if (i < n && isLineBreak(text[i])) {
            // CR LF counts as one break; taken as two, it would add an empty item and shift the
            // later ones out of place.
            if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++i;
        }
    }
    return items;
}

QString timeOfficeFile()
{
    return paths::resolve(QStringLiteral("OTHERDB.TXT"));
}

bool timeOfficeConfigured()
{
    return QFileInfo(timeOfficeFile()).isFile();
}

std::optional<TimeOfficeSettings> readTimeOfficeSettings()
{
    const QString file = timeOfficeFile();
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    // The file holds a password: a file left open to others is made its owner's before it is read.
    if (QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        paths::restrictToOwner(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList items = timeOfficeItems(QString::fromUtf8(f.readAll()));
    // The padding makes the four fixed indexes below valid for a short or empty file.
    while (items.size() < 4)
        items << QString();
    TimeOfficeSettings t;
    t.server = items[0];
    t.database = items[1];
    t.user = items[2].isEmpty() ? QStringLiteral("SA") : items[2];
    t.password = items[3];
    return t;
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
    case S::ConnectFailed:
    case S::QueryFailed:
        return r.error;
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
    if (t.server.isEmpty())
        return fail(S::NoServer);
    if (t.database.isEmpty())
        return fail(S::NoDatabase);
    // Both conditions are needed: a plain database name goes to the server even if a file of that
    // name lies in the working directory.
    const bool sqlite = QDir::isAbsolutePath(t.database) && QFileInfo(t.database).isFile();

    // A fresh name for each call keeps addDatabase from replacing a connection already registered
    // under the same name.
    const QString name = QStringLiteral("timeoffice-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase con = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
        if (sqlite) {
            con.setDatabaseName(t.database);
            con.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else {
            QString host = t.server;
            const int colon = int(host.lastIndexOf(QLatin1Char(':')));
            // "pay:5433" gives host "pay" and port 5433. The port is cut off before the comparison
            // below, so "Local:5433" also becomes localhost.
            if (colon > 0) {
                con.setPort(host.mid(colon + 1).toInt());
                host = host.left(colon);
            }
            if (host.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0)
                host = QStringLiteral("localhost");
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
            // Any day in December gives 1 December up to, but not including, 1 January, so entries
            // with a time on the last day still count.
            const QDate first(month.year(), month.month(), 1);
            q.addBindValue(first);
            q.addBindValue(first.addMonths(1));
            if (!q.exec()) {
                result = fail(S::QueryFailed, masked(q.lastError().text(), t.password));
            } else {
                // Codes that differ only in case or outer spaces come as separate groups and are
                // added together here.
                while (q.next())
                    result.counts[q.value(0).toString().trimmed().toUpper()][q.value(1).toString().trimmed().toUpper()] += q.value(2).toDouble();
            }
            q.finish();
            con.close();
        }
    }
    // The connection and query objects must be gone before this call, which is why they live in
    // the inner block; Qt otherwise warns that the connection is still in use.
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace zorv::leave
