#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zorv::db {
class Database;
}

// The password rules, the password history (USER_PWD) and the expiry check of a log-on.
// Passwords are kept only as argon2id hashes; the history compares by verifying against them.
namespace zorv::security {

// The first rule a new password breaks, as its message; blank when it passes. `recentHashes` are
// the hashes of the user's most recent passwords (the caller gives at most three). Order: length,
// history, upper case, lower case, special character, digit.
QString passwordRuleMessage(const QString& password, const QStringList& recentHashes);

// Hashes of the user's `count` most recent passwords, newest first.
QStringList recentPasswordHashes(const db::Database& db, int userId, int count = 3);

// The database server's clock, to the second.
QDateTime serverTime(const db::Database& db);

// Records a password set at `when`: deletes the user's oldest history row while more than three
// are kept, then adds the new one; the user keeps at most four. Runs inside the caller's
// transaction when there is one.
void recordPasswordHistory(const db::Database& db, int userId, const QString& passwordHash, const QDateTime& when);

enum class ExpiryState {
    NoHistory,      // no history rows: the log-on is complete
    WrongPassword,  // the typed password is not the current one
    Stands,         // the password is valid
    Expired         // older than the password life: a new one is needed
};

// The password check at the end of a log-on, on the user's latest history row and PWD_LIFE.
// A missing history table counts as no history.
ExpiryState passwordExpiryState(const db::Database& db, int userId, const QString& typedPassword, const QDateTime& now);

// The change of password at log-on. `password` and `confirmation` are the two boxes; returns the
// refusal message, or blank after the new password was stored (USERMAN and the history, one
// transaction, stamped with the server's time).
QString changeOwnPassword(const db::Database& db, int userId, const QString& password, const QString& confirmation);

} // namespace zorv::security
