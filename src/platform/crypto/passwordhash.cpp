#include "platform/crypto/passwordhash.h"
#include "platform/paths/paths.h"

#include <QSettings>

#include <atomic>
#include <sodium.h>
#include <stdexcept>

namespace zorv::crypto {

namespace {

// -1: follow the setting; otherwise a HashStrength.
std::atomic<int> g_strength{-1};

void ensureSodium()
{
    static const int rc = sodium_init();
    if (rc < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

} // namespace

HashStrength passwordHashStrength()
{
    const int set = g_strength.load();
    if (set >= 0)
        return static_cast<HashStrength>(set);
    const QSettings settings(paths::resolve(QStringLiteral("zorv.ini")), QSettings::IniFormat);
    const QString value = settings.value(QStringLiteral("Security/PasswordHashStrength")).toString().trimmed();
    return value.compare(QLatin1String("minimum"), Qt::CaseInsensitive) == 0 ? HashStrength::Minimum
                                                                               : HashStrength::Interactive;
}

void setPasswordHashStrength(std::optional<HashStrength> strength)
{
    g_strength.store(strength ? static_cast<int>(*strength) : -1);
}

QString hashPassword(const QString& password)
{
    ensureSodium();
    const bool minimum = passwordHashStrength() == HashStrength::Minimum;
    const QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, clear.constData(), static_cast<unsigned long long>(clear.size()),
                          minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password)
{
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES || !isPasswordHash(hash))
        return false;
    const QByteArray clear = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), clear.constData(), static_cast<unsigned long long>(clear.size())) == 0;
}

QString hashUnknownPassword()
{
    ensureSodium();
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, reinterpret_cast<const char*>(secret), sizeof secret, crypto_pwhash_OPSLIMIT_MIN,
                                     crypto_pwhash_MEMLIMIT_MIN);
    sodium_memzero(secret, sizeof secret);
    if (rc != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& text)
{
    return text.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

} // namespace zorv::crypto
