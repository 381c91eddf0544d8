#pragma once
#include <QString>

#include <optional>

// Stored user passwords: argon2id hashes in libsodium's self-describing string form. A stored
// hash carries its own limits, so hashes of either strength verify whatever the strength now is.
namespace zorv::crypto {

enum class HashStrength {
    Interactive, // libsodium's interactive limits: the strength for real passwords
    Minimum,     // libsodium's minimum limits: cheap, for test runs only
};

// The strength of new hashes: the one set with setPasswordHashStrength(), else the setting
// Security/PasswordHashStrength of the program's settings file (zorv.ini in the program folder):
// "interactive" (also when unset or unknown) or "minimum".
HashStrength passwordHashStrength();
// Sets the strength for this process; nullopt returns to the setting.
void setPasswordHashStrength(std::optional<HashStrength> strength);

// A new hash of `password` (a fresh salt each time). Throws std::runtime_error when out of memory.
QString hashPassword(const QString& password);
// True when `password` matches `hash`; false for a wrong password or a text that is no hash.
bool verifyPassword(const QString& hash, const QString& password);
// True when `text` has the form of a stored hash (not a clear-text password).
bool isPasswordHash(const QString& text);
// The hash of a fresh random password (32 random bytes) that is never returned, shown or kept:
// for a log-in that its owner first sets up by other means. The password's randomness, not the
// work factor, protects such a hash, so it is made at libsodium's minimum limits whatever the
// strength setting; it verifies like any other stored hash.
QString hashUnknownPassword();

} // namespace zorv::crypto
