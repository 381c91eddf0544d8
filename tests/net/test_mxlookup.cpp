#include "net/mxlookup.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

using namespace zorv::net;

namespace {

// The loopback name server of dns_server.py on an address of its own.
class DnsServer {
public:
    DnsServer()
    {
        const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/net/dns_server.py");
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"),
                     {script, QStringLiteral("--address"), address.toString(), QStringLiteral("--log"), m_dir.filePath(QStringLiteral("q.log"))});
        while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
        }
        ready = m_proc.readLine().trimmed() == "ready";
    }
    ~DnsServer()
    {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    QStringList questions() const
    {
        QFile f(m_dir.filePath(QStringLiteral("q.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        // The resolver may ask again straight away.
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        return lines;
    }
    MxLookupOptions options() const
    {
        MxLookupOptions o;
        o.localDomain = QStringLiteral("corp.zorv-test.in");
        o.nameserver = address;
        o.timeoutMs = 3000;
        return o;
    }
    const QHostAddress address{QStringLiteral("127.0.0.77")};
    bool ready = false;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

} // namespace

TEST(MxLookup, TheLowestPreferenceWinsTheFirstAmongEquals)
{
    struct Case {
        QList<MxRecord> records;
        QString best;
    } cases[] = {
        {{{QStringLiteral("a"), 20}, {QStringLiteral("b"), 10}, {QStringLiteral("c"), 10}}, QStringLiteral("b")},
        {{{QStringLiteral("a"), 0}, {QStringLiteral("b"), 65535}}, QStringLiteral("a")},
        {{{QStringLiteral("a"), 65535}, {QStringLiteral("b"), 32768}}, QStringLiteral("b")}, // no sign games
        {{{QString(), 1}, {QStringLiteral("b"), 5}}, QStringLiteral("b")},
        {{{QStringLiteral(" "), 1}}, QString()},
        {{}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bestExchanger(c.records), c.best) << c.best.toStdString();
}

TEST(MxLookup, ParentDomainsAreAskedOnlyInsideTheLocalOne)
{
    QStringList asked;
    MxLookupOptions o;
    o.localDomain = QStringLiteral("corp.example.com");
    o.query = [&](const QString& d) {
        asked << d;
        MxAnswer a;
        if (d == QStringLiteral("example.com") && asked.size() < 10)
            a.records = {{QStringLiteral("mx.example.com"), 10}};
        return a;
    };
    EXPECT_EQ(lookupMailExchanger(QStringLiteral("mail.corp.example.com"), o).host, QStringLiteral("mx.example.com"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("mail.corp.example.com"), QStringLiteral("corp.example.com"),
                                  QStringLiteral("example.com")}));

    asked.clear();
    const MxLookupResult outside = lookupMailExchanger(QStringLiteral("mail.other.org"), o);
    EXPECT_TRUE(outside.host.isEmpty());
    EXPECT_TRUE(outside.error.isEmpty());
    EXPECT_EQ(asked, QStringList{QStringLiteral("mail.other.org")});

    // The base domain found anywhere after the first character leads to the parent, at its end
    // or not; found at the start it does not.
    struct Walk {
        const char* domain;
        QStringList asked;
    } const walks[] = {
        {"myexample.com", {QStringLiteral("myexample.com"), QStringLiteral("com")}},
        {"mail.example.com.other.org", {QStringLiteral("mail.example.com.other.org"), QStringLiteral("example.com.other.org")}},
        {"example.com.other.org", {QStringLiteral("example.com.other.org")}},
    };
    for (const Walk& w : walks) {
        asked.clear();
        EXPECT_TRUE(lookupMailExchanger(QString::fromLatin1(w.domain), o).host.isEmpty()) << w.domain;
        EXPECT_EQ(asked, w.asked) << w.domain;
    }

    // A blank domain asks for the local one.
    asked.clear();
    lookupMailExchanger(QString(), o);
    EXPECT_EQ(asked.value(0), QStringLiteral("corp.example.com"));

    // Only a domain under five characters is refused before any query, and not one that is a
    // host name of two labels; every other text is asked for and, without answers, gives nothing.
    struct Short {
        const char* domain;
        bool refused;
    } const texts[] = {
        {"abc", true}, {"a.b", true}, {"x.y.", true}, {"a b", true}, {"[1]", true},
        {"a.in", false}, {"mx.io", false}, {"localhost", false}, {"exa mple.com", false}, {"-x.in", false}, {"[192.0.2.1]", false},
    };
    for (const Short& t : texts) {
        asked.clear();
        const MxLookupResult r = lookupMailExchanger(QString::fromLatin1(t.domain), o);
        EXPECT_TRUE(r.host.isEmpty()) << t.domain;
        if (t.refused) {
            EXPECT_EQ(r.error, QStringLiteral("No Valid Domain Specified")) << t.domain;
            EXPECT_TRUE(asked.isEmpty()) << t.domain;
        } else {
            EXPECT_TRUE(r.error.isEmpty()) << t.domain << " " << r.error.toStdString();
            EXPECT_EQ(asked, QStringList{QString::fromLatin1(t.domain)}) << t.domain;
        }
    }
    // A blank domain and a short local one: refused as well.
    MxLookupOptions shortLocal = o;
    shortLocal.localDomain = QStringLiteral("lan");
    asked.clear();
    EXPECT_EQ(lookupMailExchanger(QString(), shortLocal).error, QStringLiteral("No Valid Domain Specified"));
    EXPECT_TRUE(asked.isEmpty());
}

// A name the system's resolver will not put into a query has no exchanger, and no error: the
// resolver refuses it before anything is sent, so the loopback address given is never reached.
TEST(MxLookup, ANameTheResolverCannotAskForHasNoExchanger)
{
    for (const char* name : {"exa mple.com", "-x.in", "a..b.in"}) {
        const MxAnswer a = queryMailExchangers(QString::fromLatin1(name), 3000, QHostAddress(QStringLiteral("127.0.0.1")));
        EXPECT_TRUE(a.records.isEmpty()) << name;
        EXPECT_TRUE(a.error.isEmpty()) << name << " " << a.error.toStdString();
    }
}

TEST(MxLookup, AnswersOfARealNameServer)
{
    DnsServer dns;
    if (!dns.ready)
        GTEST_SKIP() << "cannot bind port 53 on " << dns.address.toString().toStdString();

    const MxLookupOptions o = dns.options();
    // The resolver orders exchangers of equal preference at random (RFC 5321, 5.1).
    const QString best = lookupMailExchanger(QStringLiteral("pref.zorv-test.in"), o).host;
    EXPECT_TRUE(best == QStringLiteral("first.zorv-test.in") || best == QStringLiteral("second.zorv-test.in")) << best.toStdString();

    // Outside the local domain nothing walks up: only a CNAME, a domain that does not exist and
    // replies that cannot be read give no exchanger, neither hanging nor crashing.
    MxLookupOptions elsewhere = o;
    elsewhere.localDomain = QStringLiteral("corp.example.org");
    for (const char* none : {"cname.zorv-test.in", "gone.zorv-test.in", "loop.zorv-test.in", "short.zorv-test.in"}) {
        QElapsedTimer t;
        t.start();
        const MxLookupResult r = lookupMailExchanger(QString::fromLatin1(none), elsewhere);
        EXPECT_TRUE(r.host.isEmpty()) << none << " " << r.host.toStdString();
        EXPECT_TRUE(r.error.isEmpty()) << none << " " << r.error.toStdString();
        EXPECT_LT(t.elapsed(), 3000) << none;
    }

    // Inside the local domain the parents are asked in turn.
    const MxLookupResult walked = lookupMailExchanger(QStringLiteral("mail.corp.zorv-test.in"), o);
    EXPECT_EQ(walked.host, QStringLiteral("mx.zorv-test.in")) << walked.error.toStdString();
    const QStringList asked = dns.questions();
    const qsizetype at = asked.lastIndexOf(QStringLiteral("mail.corp.zorv-test.in"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(asked.mid(at, 3), (QStringList{QStringLiteral("mail.corp.zorv-test.in"), QStringLiteral("corp.zorv-test.in"),
                                             QStringLiteral("zorv-test.in")}));

    // Inside it, the missing domain's parent answers.
    EXPECT_EQ(lookupMailExchanger(QStringLiteral("gone.corp.zorv-test.in"), o).host, QStringLiteral("mx.zorv-test.in"));

    // A server that never answers: the wait ends on its time-out.
    MxLookupOptions quick = o;
    quick.timeoutMs = 400;
    QElapsedTimer t;
    t.start();
    const MxLookupResult silent = lookupMailExchanger(QStringLiteral("silent.zorv-test.in"), quick);
    EXPECT_EQ(silent.error, QStringLiteral("Problem receiving MX query"));
    EXPECT_TRUE(silent.host.isEmpty());
    EXPECT_LT(t.elapsed(), 2000);
}
