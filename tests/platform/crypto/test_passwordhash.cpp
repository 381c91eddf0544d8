#include "platform/crypto/passwordhash.h"
#include "platform/paths/paths.h"
#include "tests/support/testsupport.h"

#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::crypto;

namespace {

// The memory (KiB) and passes a hash string records: "$argon2id$v=19$m=65536,t=2,p=1$...".
std::pair<int, int> limitsOf(const QString& hash)
{
    const auto m = QRegularExpression(QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d+),t=(\\d+),p=1\\$")).match(hash);
    return m.hasMatch() ? std::pair{m.captured(1).toInt(), m.captured(2).toInt()} : std::pair{-1, -1};
}

void writeStrength(const QString& value)
{
    QSettings settings(paths::resolve(QStringLiteral("zorv.ini")), QSettings::IniFormat);
    if (value.isNull())
        settings.remove(QStringLiteral("Security/PasswordHashStrength"));
    else
        settings.setValue(QStringLiteral("Security/PasswordHashStrength"), value);
    settings.sync();
}

class PasswordHashTest : public ::testing::Test {
protected:
    void TearDown() override { setPasswordHashStrength(std::nullopt); }
    test::TempHome home;
};

TEST_F(PasswordHashTest, StrengthComesFromTheSettingsFile)
{
    const struct {
        const char* value; // null: no such setting
        HashStrength strength;
    } cases[] = {
        {nullptr, HashStrength::Interactive},   {"interactive", HashStrength::Interactive},
        {"minimum", HashStrength::Minimum},     {" MINIMUM ", HashStrength::Minimum},
        {"fast", HashStrength::Interactive},    {"", HashStrength::Interactive},
    };
    for (const auto& c : cases) {
        writeStrength(c.value ? QString::fromLatin1(c.value) : QString());
        EXPECT_EQ(passwordHashStrength(), c.strength) << (c.value ? c.value : "(unset)");
    }
    // Set in code, the strength holds whatever the file says, until it is cleared.
    writeStrength(QStringLiteral("interactive"));
    setPasswordHashStrength(HashStrength::Minimum);
    EXPECT_EQ(passwordHashStrength(), HashStrength::Minimum);
    writeStrength(QStringLiteral("minimum"));
    setPasswordHashStrength(HashStrength::Interactive);
    EXPECT_EQ(passwordHashStrength(), HashStrength::Interactive);
    setPasswordHashStrength(std::nullopt);
    EXPECT_EQ(passwordHashStrength(), HashStrength::Minimum);
}

TEST_F(PasswordHashTest, HashesUseTheLimitsOfTheStrength)
{
    setPasswordHashStrength(HashStrength::Minimum);
    const QString cheap = hashPassword(QStringLiteral("Pass#001"));
    setPasswordHashStrength(HashStrength::Interactive);
    const QString strong = hashPassword(QStringLiteral("Pass#001"));
    // libsodium's MIN limits (8 KiB, one pass) and INTERACTIVE limits (64 MiB, two passes).
    EXPECT_EQ(limitsOf(cheap), (std::pair{8, 1})) << cheap.toStdString();
    EXPECT_EQ(limitsOf(strong), (std::pair{65536, 2})) << strong.toStdString();
    EXPECT_TRUE(isPasswordHash(cheap));
    EXPECT_TRUE(isPasswordHash(strong));
}

// A stored hash verifies under either strength, since it carries its own limits; so do hashes
// stored before the strength could be chosen.
TEST_F(PasswordHashTest, StoredHashesVerifyWhateverTheStrength)
{
    const QString storedEarlier = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$GtV1GyFqrmK6ygPVVBrBPA$y9SE56lDhfJuoALRJcPq+W+HzWl6X27nL479GOO7RpQ");
    setPasswordHashStrength(HashStrength::Minimum);
    const QString cheap = hashPassword(QStringLiteral("Old#Pass1"));
    setPasswordHashStrength(HashStrength::Interactive);
    const QString strong = hashPassword(QStringLiteral("Old#Pass1"));
    for (HashStrength now : {HashStrength::Minimum, HashStrength::Interactive}) {
        setPasswordHashStrength(now);
        for (const QString& hash : {storedEarlier, cheap, strong})
            EXPECT_TRUE(verifyPassword(hash, QStringLiteral("Old#Pass1"))) << hash.toStdString();
    }
    for (const QString& hash : {storedEarlier, cheap, strong})
        EXPECT_FALSE(verifyPassword(hash, QStringLiteral("old#pass1"))) << hash.toStdString();
    EXPECT_FALSE(verifyPassword(QStringLiteral("Old#Pass1"), QStringLiteral("Old#Pass1"))); // clear text is no hash
    EXPECT_FALSE(isPasswordHash(QStringLiteral("Old#Pass1")));
}

// The hash of a password nobody knows: a hash in the stored form, fresh each time, cheap whatever
// the strength, and matched by none of the passwords an outsider would try.
TEST_F(PasswordHashTest, UnknownPasswordHashIsFreshAndMatchesNothingGuessable)
{
    setPasswordHashStrength(HashStrength::Interactive);
    const QString a = hashUnknownPassword();
    const QString b = hashUnknownPassword();
    EXPECT_TRUE(isPasswordHash(a)) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(limitsOf(a), (std::pair{8, 1})) << a.toStdString();
    for (const QString& guess : {QString(), QStringLiteral("KELPO"), QStringLiteral("Ash001"), QStringLiteral("password")})
        EXPECT_FALSE(verifyPassword(a, guess)) << guess.toStdString();
}

} // namespace
