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
        c.setHostValidation(1); // the form of the name alone: no look-up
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
    // Each wait by its own setting: the connection by ConnectTimeout, each reply by MessageTimeout.
    EXPECT_EQ(a.connectTimeoutSeconds, 200);
    EXPECT_EQ(a.timeoutSeconds, 1);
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

TEST_F(ClientSettingsTest, ASenderThatIsNoAddressIsAFaultWhileAddressesAreChecked)
{
    const auto s = store();
    SmtpClientSettings c(s.get());
    const QString fault = QStringLiteral("Missing or Invalid Sender E-mail Address");
    const struct {
        const char* from;
        bool faulty;
    } cases[] = {{"payroll@zorv.in", false}, {"", true},           {"payroll", true},
                 {"a@zorv.in;b@zorv.in", false}, {"a@zorv.in;", true}, {" hr@zorv.in ", false}};
    for (const auto& k : cases) {
        c.setFrom(QString::fromUtf8(k.from));
        EXPECT_EQ(c.faults(), k.faulty ? QStringList{fault} : QStringList{}) << k.from;
        EXPECT_EQ(c.values().from, QString::fromUtf8(k.from).trimmed()) << k.from;
    }
    // Unchecked addresses take any sender.
    c.setEmailValidation(0);
    c.setFrom(QStringLiteral("payroll"));
    EXPECT_TRUE(c.faults().isEmpty());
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
    EXPECT_EQ(a.connectTimeoutSeconds, 30);
    EXPECT_EQ(a.timeoutSeconds, 60);
    EXPECT_FALSE(fileText().contains("s3cr3t"));
    EXPECT_FALSE(fileText().toLower().contains("password"));
}

TEST_F(ClientSettingsTest, MailHostsAreCheckedByTheModeOfValidation)
{
    const QString smtpFault = QStringLiteral("Invalid or Missing SMTP Host Name");
    struct Case {
        int mode;
        const char* host;
        bool valid;
        const char* kept; // the host kept when valid
    } const cases[] = {
        // 1: the form of a domain, nothing asked of the network.
        {1, "smtp.zorv.in", true, "smtp.zorv.in"},
        {1, " 192.0.2.1 ", true, "192.0.2.1"},
        {1, "localhost", false, ""},
        {1, "smtp.zorv.in\r\nRCPT TO:<x@y.in>", false, ""},
        // 2: the host answers, and is kept as the address that answered.
        {2, "localhost", true, "127.0.0.1"},
        {2, "no-such-host.invalid", false, ""},
        // 3 (the default): the host has an address; kept as written.
        {3, " localhost ", true, "localhost"},
        {3, "no-such-host.invalid", false, ""},
        {3, "localhost; rm -rf /", false, ""},
        // Any other mode takes any host.
        {0, "no-such-host.invalid", true, "no-such-host.invalid"},
        {7, "localhost", true, "localhost"},
        // A blank host clears it in every mode (the session then asks for the mail exchanger).
        {1, "", true, ""},
        {3, "  ", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.host);
        const auto s = store();
        SmtpClientSettings settings(s.get());
        settings.setPersistent(true);
        settings.setSmtpHost(QStringLiteral("127.0.0.1")); // passes every mode
        settings.setHostValidation(c.mode);
        ASSERT_TRUE(settings.faults().isEmpty());
        settings.setSmtpHost(QString::fromUtf8(c.host));
        EXPECT_EQ(settings.faults().contains(smtpFault), !c.valid);
        const QString kept = c.valid ? QString::fromUtf8(c.kept) : QStringLiteral("127.0.0.1");
        EXPECT_EQ(settings.values().smtpHost, kept);
        s->sync();
        EXPECT_EQ(s->value(QStringLiteral("Settings/RemoteHost")).toString(), kept);
    }

    // NUL characters are dropped before the check; the POP3 host has a fault of its own.
    const auto s = store();
    SmtpClientSettings settings(s.get());
    settings.setSmtpHost(QStringLiteral("local") + QChar(0) + QStringLiteral("host"));
    EXPECT_EQ(settings.values().smtpHost, QStringLiteral("localhost"));
    settings.setPop3Host(QStringLiteral("no-such-host.invalid"));
    EXPECT_EQ(settings.faults(), QStringList{QStringLiteral("Invalid or Missing POP3 Host Name")});
    EXPECT_TRUE(settings.values().pop3Host.isEmpty());
    settings.setPop3Host(QStringLiteral("localhost"));
    EXPECT_TRUE(settings.faults().isEmpty());
    EXPECT_EQ(settings.values().pop3Host, QStringLiteral("localhost"));
}

TEST_F(ClientSettingsTest, AChangeOfModeChecksTheSmtpHostAgain)
{
    const auto s = store();
    SmtpClientSettings settings(s.get());
    settings.setSmtpHost(QStringLiteral("localhost"));
    settings.setPop3Host(QStringLiteral("localhost"));
    ASSERT_TRUE(settings.faults().isEmpty());
    // One label is no domain: the SMTP host fails the new mode and stays as it was; the POP3
    // host is not looked at again.
    settings.setHostValidation(1);
    EXPECT_EQ(settings.faults(), QStringList{QStringLiteral("Invalid or Missing SMTP Host Name")});
    EXPECT_EQ(settings.values().smtpHost, QStringLiteral("localhost"));
    settings.setHostValidation(2);
    EXPECT_TRUE(settings.faults().isEmpty());
    EXPECT_EQ(settings.values().smtpHost, QStringLiteral("127.0.0.1"));
}

} // namespace clientsettings
