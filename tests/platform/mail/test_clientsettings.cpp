#include "platform/mail/clientsettings.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace zorv;
using namespace zorv::mail;

namespace clientsettings {

class ClientSettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<QSettings> store() const
    {
        return std::make_unique<QSettings>(dir.filePath(QStringLiteral("Postrider.ini")), QSettings::IniFormat);
    }
    QByteArray fileText() const
    {
        QFile f(dir.filePath(QStringLiteral("Postrider.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ClientSettingsTest, ANewUserStartsWithTheDefaults)
{
    const auto s = store();
    const SmtpClientSettings c(s.get());
    const ClientSettings& v = c.values();
    EXPECT_FALSE(v.persistent);
    EXPECT_EQ(v.port, 25);
    EXPECT_EQ(v.hostValidation, 3);
    EXPECT_EQ(v.emailValidation, 1);
    EXPECT_EQ(v.connectTimeout, 30);
    EXPECT_EQ(v.messageTimeout, 60);
    EXPECT_EQ(v.connectRetry, 4);
    EXPECT_EQ(v.encodeType, 0);
    EXPECT_TRUE(c.faults().isEmpty());
}

TEST_F(ClientSettingsTest, PersistentValuesAreRecordedAsGivenAndLoadedUnchecked)
{
    {
        const auto s = store();
        SmtpClientSettings c(s.get());
        c.setConnectRetry(7);   // not recorded: the settings are not persistent yet
        c.setPersistent(true);
        c.setConnectRetry(50);  // out of range: the count stays, the 50 is recorded
        EXPECT_EQ(c.values().connectRetry, 7);
        c.setConnectTimeout(200);
        EXPECT_EQ(c.values().connectTimeout, 30);
        c.setMessageTimeout(-90);
        EXPECT_EQ(c.values().messageTimeout, 90);
        c.setFrom(QStringLiteral("  payroll@zorv.in "));
        EXPECT_EQ(c.values().from, QStringLiteral("payroll@zorv.in"));
        c.setSmtpHost(QStringLiteral("smtp.zorv.in"));
        c.setUsePopAuthentication(true);
        c.setUserName(QStringLiteral("payroll"));
    }
    const auto s = store();
    const SmtpClientSettings again(s.get());
    const ClientSettings& v = again.values();
    EXPECT_TRUE(v.persistent);
    EXPECT_EQ(v.connectRetry, 50);
    EXPECT_EQ(v.connectTimeout, 200);
    EXPECT_EQ(v.messageTimeout, -90);
    EXPECT_EQ(v.from, QStringLiteral("  payroll@zorv.in "));
    EXPECT_EQ(v.smtpHost, QStringLiteral("smtp.zorv.in"));
    EXPECT_TRUE(v.usePopAuthentication);
    EXPECT_EQ(v.userName, QStringLiteral("payroll"));
    EXPECT_TRUE(fileText().contains("UsePopAuthentication=-1")) << fileText().toStdString();
    // The account carries what was loaded; the send itself counts a number out of range as four.
    SmtpAccount a;
    again.applyTo(a);
    EXPECT_EQ(a.connectRetry, 50);
    EXPECT_EQ(a.timeoutSeconds, 200);
}

TEST_F(ClientSettingsTest, SwitchingPersistenceOffRecordsItAndTheNextStartHasTheDefaults)
{
    {
        const auto s = store();
        SmtpClientSettings c(s.get());
        c.setPersistent(true);
        c.setPort(587);
        c.setPersistent(false);
        c.setPort(2525);   // no longer recorded
    }
    EXPECT_TRUE(fileText().contains("PersistentSettings=0")) << fileText().toStdString();
    EXPECT_TRUE(fileText().contains("RemotePort=587"));
    const auto s = store();
    EXPECT_EQ(SmtpClientSettings(s.get()).values().port, 25);
}

TEST_F(ClientSettingsTest, AnInvalidPortIsAFaultUntilAValidOneIsWritten)
{
    const auto s = store();
    SmtpClientSettings c(s.get());
    c.setPersistent(true);
    for (int bad : {0, 65536, -1}) {
        c.setPort(bad);
        EXPECT_EQ(c.faults(), QStringList{QStringLiteral("Invalid Remote Port")}) << bad;
        EXPECT_EQ(c.values().port, 25) << bad;
    }
    EXPECT_FALSE(fileText().contains("RemotePort"));
    c.setPort(587);
    EXPECT_TRUE(c.faults().isEmpty());
    EXPECT_EQ(c.values().port, 587);
    EXPECT_TRUE(fileText().contains("RemotePort=587"));
}

TEST_F(ClientSettingsTest, NoPasswordIsEverWritten)
{
    const auto s = store();
    SmtpClientSettings c(s.get());
    c.setPersistent(true);
    c.setUserName(QStringLiteral("payroll"));
    SmtpAccount a;
    a.password = QStringLiteral("s3cr3t-Pa55");
    c.applyTo(a);
    EXPECT_EQ(a.password, QStringLiteral("s3cr3t-Pa55"));
    EXPECT_EQ(a.timeoutSeconds, 60);   // the longer of 30 and 60
    EXPECT_FALSE(fileText().contains("s3cr3t"));
    EXPECT_FALSE(fileText().toLower().contains("password"));
}

} // namespace clientsettings
