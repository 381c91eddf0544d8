/*
 * Decides whether a new password is acceptable, keeps the history of password hashes and tells at
 * log-on whether the current password has expired. A change of one's own password runs through all
 * of it: the recent hashes are read, the rules are checked, the new hash is made, then the user
 * row and the history row are written in one transaction. Dates may reach the code as date values
 * or as text, so they pass through one converter before they are compared.
 */
#include "security/passwordpolicy.h"
#include "platform/crypto/passwordhash.h"

#include "platform/db/database.h"

#include <QSqlRecord>

namespace zorv::security {

namespace {

bool isSpecial(QChar c)
{
    // The doubled backslash is one character, so eleven characters count as special; a "!" or "%"
    // does not.
    static const QString specials = QStringLiteral("\\?_/-*^&@$#");
    return specials.contains(c);
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // Text is tried from the most exact form to the loosest. The last try keeps the first ten
    // characters, so a text that only begins with 2024-03-05 becomes midnight of that day; if that
    // fails too, the result is invalid and callers must test it.
    const QString t = v.toString().trimmed();
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10), Qt::ISODate).startOfDay();
    return d;
}

} // namespace

QString passwordRuleMessage(const QString& password, const QStringList& recentHashes)
{
    if (password.size() < 5)
        return QStringLiteral("Password should be of minimum 5 characters.");
    // Hashes are salted, so equal passwords have different hashes and each one needs a full
    // verification. The cheap length test stands first to spare that work.
    for (const QString& hash : recentHashes)
        if (crypto::verifyPassword(hash, password))
            return QStringLiteral("Password should be different from the last 3 passwords.");
    bool upper = false, lower = false, special = false, digit = false;
    // Only the plain letters A-Z and a-z count. An accented letter is accepted but meets none of
    // the four demands; "Ab1#x" meets them all.
    for (const QChar c : password) {
        const ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            upper = true;
        else if (u >= 'a' && u <= 'z')
            lower = true;
        else if (u >= '0' && u <= '9')
            digit = true;
        else if (isSpecial(c))
            special = true;
    }
    if (!upper)
        return QStringLiteral("Password should have atleast 1 upper case character.");
    if (!lower)
        return QStringLiteral("Password should have atleast 1 lower case character.");
    if (!special)
        return QStringLiteral("Password should have atleast 1 special case character.");
    if (!digit)
        return QStringLiteral("Password should have atleast 1 numeric character.");
    return {};
}

QStringList recentPasswordHashes(const db::Database& db, int userId, int count)
{
    QStringList out;
    const auto rows = db.rows(QStringLiteral("SELECT PWD FROM USER_PWD WHERE USER_ID = ? ORDER BY CHANGE_DATE DESC"), {userId});
    for (const QSqlRecord& r : rows) {
        if (out.size() >= count)
            break;
        out << r.value(0).toString();
    }
    return out;
}

QDateTime serverTime(const db::Database& db)
{
    // An SQLite company database is a file of this computer, whose clock is the server's.
    QDateTime t = db.isPostgres() ? toDateTime(db.scalar(QStringLiteral("SELECT LOCALTIMESTAMP"))) : QDateTime();
    // Reached for SQLite, and also when the PostgreSQL answer could not be read as a time.
    if (!t.isValid())
        t = QDateTime::currentDateTime();
    // The fraction of a second is cut, not rounded: 10:15:42.900 becomes 10:15:42.
    const QTime time = t.time();
    t.setTime(QTime(time.hour(), time.minute(), time.second()));
    return t;
}

void recordPasswordHistory(const db::Database& db, int userId, const QString& passwordHash, const QDateTime& when)
{
    db::Transaction tx(db);
    // The table has no key: rows are told apart by their change time and hash.
    const auto rows = db.rows(QStringLiteral("SELECT CHANGE_DATE, PWD FROM USER_PWD WHERE USER_ID = ? ORDER BY CHANGE_DATE"), {userId});
    // The count is taken before the insert: three rows become four, and four lose the oldest and
    // are four again.
    if (rows.size() > 3) {
        const QSqlRecord& oldest = rows.front();
        // In SQL "= NULL" matches nothing, so a row without a change date needs its own statement.
        if (oldest.isNull(0))
            db.execute(QStringLiteral("DELETE FROM USER_PWD WHERE USER_ID = ? AND CHANGE_DATE IS NULL AND PWD = ?"),
                       {userId, oldest.value(1)});
        else
            db.execute(QStringLiteral("DELETE FROM USER_PWD WHERE USER_ID = ? AND CHANGE_DATE = ? AND PWD = ?"),
                       {userId, oldest.value(0), oldest.value(1)});
    }
    db.execute(QStringLiteral("INSERT INTO USER_PWD (USER_ID, PWD, CHANGE_DATE) VALUES (?, ?, ?)"),
               {userId, passwordHash, when});
    tx.commit();
}

ExpiryState passwordExpiryState(const db::Database& db, int userId, const QString& typedPassword, const QDateTime& now)
{
    if (!db.tableExists(QStringLiteral("USER_PWD")))
        return ExpiryState::NoHistory;
    const auto row = db.row(QStringLiteral("SELECT USERMAN.PWD_LIFE, USERMAN.PASSWORD, USER_PWD.CHANGE_DATE "
                                           "FROM USER_PWD, USERMAN WHERE USERMAN.ID = USER_PWD.USER_ID AND USERMAN.ID = ? "
                                           "ORDER BY USER_PWD.CHANGE_DATE DESC"),
                            {userId});
    if (!row)
        return ExpiryState::NoHistory;
    // The typed password is checked against USERMAN, not the history row, and before the expiry,
    // so that only somebody who knows the password is told that it has expired.
    if (!crypto::verifyPassword(row->value(1).toString(), typedPassword))
        return ExpiryState::WrongPassword;
    const int life = row->value(0).toInt();
    // A life of 0 means that the password does not expire.
    if (life == 0)
        return ExpiryState::Stands;
    const QDateTime changed = toDateTime(row->value(2));
    if (!changed.isValid())
        return ExpiryState::Stands;
    // The limit itself still counts: changed on 1 March at 09:00 with a life of 30, the password
    // stands up to 31 March 09:00 and is expired one second later.
    return changed.addDays(life) >= now ? ExpiryState::Stands : ExpiryState::Expired;
}

QString changeOwnPassword(const db::Database& db, int userId, const QString& password, const QString& confirmation)
{
    if (confirmation.isEmpty())
        return QStringLiteral("Password Can't Be Blank...");
    if (confirmation != password)
        return QStringLiteral("Password Does Not Match...");
    const QString refusal = passwordRuleMessage(confirmation, recentPasswordHashes(db, userId));
    if (!refusal.isEmpty())
        return refusal;
    const QDateTime now = serverTime(db);
    // Hashing is slow by design, so it is done before the transaction opens.
    const QString hash = crypto::hashPassword(confirmation);
    db::Transaction tx(db);
    db.execute(QStringLiteral("UPDATE USERMAN SET PASSWORD = ? WHERE ID = ?"), {hash, userId});
    recordPasswordHistory(db, userId, hash, now);
    tx.commit();
    return {};
}

} // namespace zorv::security
