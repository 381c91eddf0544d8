/*
 * Turns passwords into self-contained libsodium hash strings and checks typed passwords against
 * them. Hashing and checking both make sure libsodium is started first. A new hash takes its cost
 * from zorv.ini at the moment of the call, while a check takes cost and salt from the stored
 * string, so changing the setting leaves older hashes verifiable.
 */
#include "security/passwordhash.h"
#include "platform/paths/paths.h"

#include <QSettings>
#include <sodium.h>
#include <stdexcept>

namespace zorv::security {

namespace {

void ensureSodium()
{
    // The static makes sodium_init run once per process; its result is kept, so later calls throw
    // as well when it failed. It returns 1, not an error, when the library was already started.
    static const int rc = sodium_init();
    if (rc < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

struct HashLimits {
    unsigned long long ops;
    size_t mem;
};

// The work of a new hash: zorv.ini [Security] PasswordHashStrength, "interactive" (the default)
// or "minimum" (the least the algorithm allows, for test runs).
HashLimits hashLimits()
{
    const QSettings s(paths::resolve(QStringLiteral("zorv.ini")), QSettings::IniFormat);
    const QString strength = s.value(QStringLiteral("Security/PasswordHashStrength")).toString().trimmed();
    // A missing key or an unknown word falls through to the interactive limits.
    if (strength.compare(QLatin1String("minimum"), Qt::CaseInsensitive) == 0)
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

} // namespace

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray clear = password.toUtf8();
    const HashLimits limits = hashLimits();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, clear.constData(), static_cast<unsigned long long>(clear.size()), limits.ops, limits.mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password)
{
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    // STRBYTES includes the closing zero byte, so a text of that length or more cannot be a hash.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES || !isPasswordHash(hash))
        return false;
    const QByteArray clear = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), clear.constData(), static_cast<unsigned long long>(clear.size())) == 0;
}

bool isPasswordHash(const QString& text)
{
    return text.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

} // namespace zorv::security
