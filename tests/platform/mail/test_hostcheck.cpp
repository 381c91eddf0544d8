#include "platform/mail/hostcheck.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpServer>

using namespace zorv;
using namespace zorv::mail;

TEST(HostCheck, AddressesAndDomainsByTheirForm)
{
    struct Case {
        const char* text;
        bool address, domain;
    } const cases[] = {
        {"192.0.2.1", true, true},
        {"239.255.255.255", true, true},
        {"240.0.0.1", false, false},  // above 239 in the first number
        {"10.0.256.1", false, false},
        {"1.2.3", false, false},
        {"1.2.3.4.5", false, false},
        {"1.2.3.x", false, false},
        {" smtp.zorv.in ", false, true},
        {"mail.example.photography", false, true},
        {"xn--h2brj9c.xn--h2brj9c", false, true},
        {"localhost", false, false},   // one label
        {"mail.example.1", false, false},
        {"mail.example.c", false, false},
        {"mail..zorv.in", false, false},
        {"-mail.zorv.in", false, false},
        {"mail.zorv.in\r\nRCPT TO:<x@y.in>", false, false},
        {"mail zorv.in", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isIPAddress(QString::fromUtf8(c.text)), c.address) << c.text;
        EXPECT_EQ(isValidDomain(QString::fromUtf8(c.text)), c.domain) << c.text;
    }
}

TEST(HostCheck, NamesResolveThroughTheSystemAndNothingElseReachesIt)
{
    EXPECT_EQ(GetIPHost(), QSysInfo::machineHostName());
    EXPECT_FALSE(GetIPHost().isEmpty());
    struct Case {
        const char *name, *address;
    } const cases[] = {
        {"localhost", "127.0.0.1"},
        {"  localhost ", "127.0.0.1"},
        {"127.0.0.1", "127.0.0.1"},
        {"no-such-host.invalid", ""},
        {"local host", ""},
        {"localhost\r\n", "127.0.0.1"},  // blanks and line ends around a name are no part of it
        {"localhost\nevil", ""},
        {"$(touch pwned)", ""},
        {"[::1]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetIPAddress(QString::fromUtf8(c.name)), QString::fromUtf8(c.address)) << c.name;
    // A blank name is the computer's own.
    EXPECT_EQ(GetIPAddress(QString()), GetIPAddress(GetIPHost()));
    EXPECT_FALSE(GetIPAddress(QString()).isEmpty());
}

TEST(HostCheck, PingAnswersForAHostThatAnswersOnly)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    for (const int port : {int(listening.serverPort()), 7}) {
        // Open or closed, the port of a host that answers counts; so does its echo.
        const PingResult r = ping(QStringLiteral(" 127.0.0.1 "), port);
        EXPECT_TRUE(r.ok) << port;
        EXPECT_EQ(r.address, QStringLiteral("127.0.0.1"));
        EXPECT_GE(r.roundTripMs, 0);
        EXPECT_LT(r.roundTripMs, 255);
        ASSERT_NE(r.method, PingMethod::None);
        if (r.method == PingMethod::IcmpEcho) {
            EXPECT_EQ(r.dataSize, 32);
            EXPECT_TRUE(r.dataMatch);
        } else {
            EXPECT_EQ(r.dataSize, 0);
            EXPECT_FALSE(r.dataMatch);
        }
    }
    // A name is written back as the address that answered; leading zeros go.
    EXPECT_EQ(ping(QStringLiteral("localhost")).address, QStringLiteral("127.0.0.1"));
    const PingResult zeros = ping(QStringLiteral("127.000.000.001"));
    EXPECT_TRUE(zeros.ok);
    EXPECT_EQ(zeros.address, QStringLiteral("127.0.0.1"));

    // Nothing is sent for a name without an address or a text that is no name.
    for (const char* bad : {"no-such-host.invalid", "127.0.0.1; touch pwned", "240.0.0.1", "10.1"}) {
        const PingResult r = ping(QString::fromUtf8(bad));
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.method, PingMethod::None) << bad;
        EXPECT_EQ(r.roundTripMs, -1) << bad;
    }
}

// Inside a network of its own (a user and network namespace where only the loopback is up), once
// with ICMP echoes open to this user and once without: the loopback answers either way, an
// address without a route does not.
TEST(HostCheck, InANetworkOfItsOwnTheLoopbackAnswersAndNoRouteIsNoAnswer)
{
    const QByteArray inside = qgetenv("ZORV_OWN_NETWORK");
    if (inside.isEmpty()) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                                               QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (unshare.isEmpty() || ip.isEmpty())
            GTEST_SKIP() << "unshare or ip is not installed";
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        for (const char* method : {"icmp", "tcp"}) {
            SCOPED_TRACE(method);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZORV_OWN_NETWORK"), QString::fromLatin1(method));
            const QString openEcho = qstrcmp(method, "icmp") == 0 ? QStringLiteral("echo '0 0' > /proc/sys/net/ipv4/ping_group_range && ")
                                                                    : QString();
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(unshare, {QStringLiteral("-Urn"), QStringLiteral("sh"), QStringLiteral("-c"),
                                  openEcho + QStringLiteral("\"$1\" link set lo up && exec \"$0\" --gtest_filter=HostCheck.InANetworkOfItsOwn*"),
                                  self, ip});
            ASSERT_TRUE(child.waitForFinished(30000));
            const QByteArray out = child.readAll();
            if (!out.contains("[ RUN "))
                GTEST_SKIP() << "no network namespace can be made here: " << out.toStdString();
            EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        }
        return;
    }
    const PingMethod method = inside == "icmp" ? PingMethod::IcmpEcho : PingMethod::TcpProbe;
    const PingResult loopback = ping(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(loopback.ok);
    EXPECT_EQ(loopback.method, method);
    EXPECT_EQ(loopback.address, QStringLiteral("127.0.0.1"));
    EXPECT_GE(loopback.roundTripMs, 0);
    EXPECT_EQ(loopback.dataSize, method == PingMethod::IcmpEcho ? 32 : 0);
    EXPECT_EQ(loopback.dataMatch, method == PingMethod::IcmpEcho);
    const PingResult unrouted = ping(QStringLiteral("192.0.2.1"));
    EXPECT_FALSE(unrouted.ok);
    EXPECT_EQ(unrouted.method, method);
    EXPECT_EQ(unrouted.address, QStringLiteral("192.0.2.1"));
    EXPECT_EQ(unrouted.roundTripMs, -1);
}

// The resolver reads "0x7f.0.0.1", "0x7f000001" and "127.1" as 127.0.0.1 and "010.0.0.1" as
// 8.0.0.1: no such text is a host name, and an address is answered as written in decimal.
TEST(HostCheck, NoTextTheResolverReadsAsAnAddressPassesAsAName)
{
    struct Case {
        const char* text;
        bool hostName;
        const char* address; // what GetIPAddress answers
    } const cases[] = {
        {"localhost", true, "127.0.0.1"},
        {"mail_01", true, nullptr},
        {"mail.zorv.in", true, nullptr},
        {"0x7f.0.0.1", false, ""},
        {"0x7f000001", false, ""},
        {"0X7F.1", false, ""},
        {"127.1", false, ""},
        {"2130706433", false, ""},
        {"127.0.0.0x1", false, ""},
        {"999.1.1.1", false, ""},
        {"1.2.3.4.5", false, ""},
        {"a..b.in", false, ""},
        {"mail.zorv.in.", false, ""},
        {"-mail.zorv.in", false, ""},
        {"mail-.zorv.in", false, ""},
        {"010.0.0.1", false, "10.0.0.1"},   // an address, in decimal: never octal 8.0.0.1
        {"127.000.000.001", false, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isHostName(QString::fromUtf8(c.text)), c.hostName);
        if (c.address) {
            EXPECT_EQ(GetIPAddress(QString::fromUtf8(c.text)), QString::fromUtf8(c.address));
        }
    }
    // 253 characters in labels of 63 at most is a name; one more character is not, nor a label of 64.
    const QString label63(63, QLatin1Char('a'));
    const QString longest = QStringList{label63, label63, label63, QString(61, QLatin1Char('b'))}.join(QLatin1Char('.'));
    ASSERT_EQ(longest.size(), 253);
    EXPECT_TRUE(isHostName(longest));
    EXPECT_FALSE(isHostName(longest + QLatin1Char('c')));
    EXPECT_FALSE(isHostName(QString(64, QLatin1Char('a')) + QStringLiteral(".in")));
    EXPECT_FALSE(isHostName(QString(10003, QLatin1Char('a'))));
    EXPECT_EQ(GetIPAddress(QString(10003, QLatin1Char('a'))), QString());
}
