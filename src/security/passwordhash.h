#pragma once
#include <QString>

// Stored user passwords: argon2id hashes in libsodium's self-describing string form.
namespace zorv::security {

// A new hash of `password` (a fresh salt each time), with the work that zorv.ini's
// Security/PasswordHashStrength names: "interactive" (the default) or "minimum". Throws
// std::runtime_error when out of memory.
QString hashPassword(const QString& password);
// True when `password` matches `hash`; false for a wrong password or a text that is no hash.
bool verifyPassword(const QString& hash, const QString& password);
// True when `text` has the form of a stored hash (not a clear-text password).
bool isPasswordHash(const QString& text);

} // namespace zorv::security
