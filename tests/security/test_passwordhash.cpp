/*
 * Checks that a setting in zorv.ini decides the Argon2id work recorded in new password hashes,
 * while old hashes still verify after it changes. Each test edits the ini of its temporary home
 * first and hashes afterwards.
 */
#include "platform/paths/paths.h"
#include "security/passwordhash.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QSettings>

using namespace zorv;

namespace {

struct StrengthCase {
    const char* setting; // nullptr: no such key in zorv.ini
    const char* params;  // the work recorded in the hash
};

class PasswordHashStrength : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(PasswordHashStrength, NewHashesUseTheWorkOfTheSetting)
{
    test::TempHome home;
    const QString ini = paths::resolve(QStringLiteral("zorv.ini"));
    // Without this, settings already in the home's ini would reach the nullptr case, which needs
    // the key absent.
    QFile::remove(ini);
    if (GetParam().setting) {
        // The inner scope matters: QSettings writes the file at the latest when destroyed, so the
        // value is on disk before hashPassword runs.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Security/PasswordHashStrength"), QString::fromLatin1(GetParam().setting));
    }
    const QString hash = security::hashPassword(QStringLiteral("Good#Pass1"));
    // The closing $ ends the parameters, so p=1 can't match p=10.
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$v=19$%1$").arg(QLatin1String(GetParam().params)))) << hash.toStdString();
    EXPECT_TRUE(security::verifyPassword(hash, QStringLiteral("Good#Pass1")));
    EXPECT_FALSE(security::verifyPassword(hash, QStringLiteral("good#pass1")));
}

// " Minimum " shows that case and outer spaces are ignored; the unknown "fast" gets the same work
// as no setting.
INSTANTIATE_TEST_SUITE_P(Settings, PasswordHashStrength,
                         ::testing::Values(StrengthCase{nullptr, "m=65536,t=2,p=1"},
                                           StrengthCase{"interactive", "m=65536,t=2,p=1"},
                                           StrengthCase{"minimum", "m=8,t=1,p=1"},
                                           StrengthCase{" Minimum ", "m=8,t=1,p=1"},
                                           StrengthCase{"fast", "m=65536,t=2,p=1"}));

TEST(PasswordHashStrength, AHashOfEitherStrengthVerifiesUnderTheOther)
{
    test::TempHome home;
    const QString ini = paths::resolve(QStringLiteral("zorv.ini"));
    const QString cheap = security::hashPassword(QStringLiteral("Good#Pass1"));
    QFile::remove(ini);
    const QString strong = security::hashPassword(QStringLiteral("Good#Pass1"));
    // Field 3 between the $ signs is the work, such as m=8,t=1,p=1; field 0 is empty because the
    // hash starts with $.
    EXPECT_NE(cheap.section(QLatin1Char('$'), 3, 3), strong.section(QLatin1Char('$'), 3, 3));
    EXPECT_TRUE(security::verifyPassword(cheap, QStringLiteral("Good#Pass1")));
    EXPECT_TRUE(security::verifyPassword(strong, QStringLiteral("Good#Pass1")));
}

} // namespace
