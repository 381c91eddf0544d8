#include "platform/paths/paths.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>

using namespace zorv;

TEST(Paths, HomeFollowsEnvironmentAndEndsInSlash)
{
    qputenv("ZORV_HOME", "/tmp/zorv-home-test");
    EXPECT_EQ(paths::home(), QStringLiteral("/tmp/zorv-home-test/"));
    qunsetenv("ZORV_HOME");
    EXPECT_EQ(paths::home(), QDir::homePath() + QStringLiteral("/.local/share/zorv/"));
}

TEST(Paths, WindowsPathsMapIntoTheProgramFolder)
{
    test::TempHome home;
    const QString h = home.path();
    EXPECT_EQ(paths::fromWindows(QStringLiteral("C:\\PrintReport\\a1.txt")), h + QStringLiteral("PrintReport/a1.txt"));
    EXPECT_EQ(paths::fromWindows(QStringLiteral("C:\\ZorvAutoLogin.txt")), h + QStringLiteral("ZorvAutoLogin.txt"));
    EXPECT_EQ(paths::fromWindows(QStringLiteral("d:/ZORVFILES/")), h + QStringLiteral("ZORVFILES/"));
    EXPECT_EQ(paths::resolve(QStringLiteral("ADDON\\ADDON.EXE")), h + QStringLiteral("ADDON/ADDON.EXE"));
}

TEST(Paths, ExistingNamesMatchWithoutCase)
{
    test::TempHome home;
    const QString work = paths::workFolder();
    EXPECT_EQ(work, home.path() + QStringLiteral("PrintReport/"));
    QFile f(work + QStringLiteral("a1.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // One folder whatever the spelling: "C:\PRINTREPORT\" is "C:\PrintReport\".
    EXPECT_EQ(paths::fromWindows(QStringLiteral("C:\\PRINTREPORT\\A1.TXT")), work + QStringLiteral("a1.txt"));
    EXPECT_EQ(paths::fromWindows(QStringLiteral("C:\\PRINTREPORT\\ETDSCON.TXT")), work + QStringLiteral("ETDSCON.TXT"));
    EXPECT_TRUE(paths::samePath(QStringLiteral("C:\\PrintReport\\"), QStringLiteral("c:/PRINTREPORT")));
    EXPECT_EQ(paths::companyDatabaseFile(QStringLiteral("AB12")), home.path() + QStringLiteral("DATA/AB12.db"));
}
