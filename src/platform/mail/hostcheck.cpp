#include "platform/mail/hostcheck.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zorv::mail {

namespace {

// A socket closed when it goes out of scope.
struct Socket {
    int fd = -1;
    explicit Socket(int f) : fd(f) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

// Waits for `events` on the socket until the deadline; false when it passed first.
bool waitFor(int fd, short events, const QElapsedTimer& clock, int timeoutMs)
{
    while (true) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

QString dotted(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

// One ICMP echo over the datagram socket the system offers ordinary users where it allows them
// (the kernel fills in the identifier and drops replies meant for others). Returns false when
// no such socket can be made, so that the caller probes otherwise.
bool icmpEcho(const sockaddr_in& target, int timeoutMs, PingResult& result)
{
    Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (s.fd < 0)
        return false;
    result.method = PingMethod::IcmpEcho;

    constexpr int kData = 32;
    unsigned char packet[sizeof(icmphdr) + kData] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.sequence = htons(static_cast<quint16>(QRandomGenerator::global()->bounded(1, 65536)));
    std::memcpy(packet, &header, sizeof header);
    unsigned char* data = packet + sizeof header;
    for (int i = 0; i < kData; ++i)
        data[i] = static_cast<unsigned char>(QRandomGenerator::global()->bounded(1, 256));

    QElapsedTimer clock;
    clock.start();
    if (::sendto(s.fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0)
        return true;
    unsigned char reply[1500];
    while (waitFor(s.fd, POLLIN, clock, timeoutMs)) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(s.fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < static_cast<ssize_t>(sizeof(icmphdr)))
            continue;
        icmphdr answer{};
        std::memcpy(&answer, reply, sizeof answer);
        if (answer.type != ICMP_ECHOREPLY || answer.un.echo.sequence != header.un.echo.sequence)
            continue;
        result.roundTripMs = static_cast<int>(clock.elapsed());
        result.address = dotted(from.sin_addr);
        result.dataSize = static_cast<int>(n - static_cast<ssize_t>(sizeof answer));
        result.dataMatch = result.dataSize == kData && std::memcmp(reply + sizeof answer, data, kData) == 0;
        result.ok = from.sin_addr.s_addr == target.sin_addr.s_addr;
        return true;
    }
    return true;
}

// One TCP connection attempt: an accepted or a refused connection both mean the host answered.
void tcpProbe(const sockaddr_in& target, int timeoutMs, PingResult& result)
{
    result.method = PingMethod::TcpProbe;
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.fd < 0) {
        result.method = PingMethod::None;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    int error = 0;
    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
        error = errno;
        if (error == EINPROGRESS) {
            if (!waitFor(s.fd, POLLOUT, clock, timeoutMs))
                return;
            socklen_t size = sizeof error;
            if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
                return;
        }
    }
    if (error != 0 && error != ECONNREFUSED)
        return;
    result.roundTripMs = static_cast<int>(clock.elapsed());
    result.ok = true;
}

} // namespace

bool isIPAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}")));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!number.match(parts.at(i)).hasMatch() || parts.at(i).toInt() > (i == 0 ? 239 : 255))
            return false;
    }
    return true;
}

bool isDomainName(const QString& text)
{
    static const QRegularExpression label(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]([A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?")));
    if (text.size() > 253)
        return false;
    const QStringList labels = text.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    for (const QString& l : labels)
        if (!label.match(l).hasMatch())
            return false;
    // Every top-level domain has two characters at least, and none is a number.
    bool numeric = false;
    labels.last().toLongLong(&numeric);
    return !numeric && labels.last().size() >= 2;
}

bool isHostName(const QString& text)
{
    static const QRegularExpression label(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]([A-Za-z0-9_\\-]{0,61}[A-Za-z0-9_])?")));
    // A number in any notation the resolver reads in an address: decimal, octal or "0x" hexadecimal.
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+|0[xX][0-9A-Fa-f]*")));
    if (text.isEmpty() || text.size() > 253)
        return false;
    const QStringList labels = text.split(QLatin1Char('.'));
    for (const QString& l : labels)
        if (!label.match(l).hasMatch())
            return false;
    return !number.match(labels.last()).hasMatch();
}

bool isValidDomain(const QString& text)
{
    const QString s = text.trimmed();
    return isIPAddress(s) || isDomainName(s);
}

QString localHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

namespace {

// A dotted address as isIPAddress takes it, written without leading zeros.
QString plainAddress(const QString& address)
{
    QStringList parts;
    for (const QString& part : address.split(QLatin1Char('.')))
        parts << QString::number(part.toInt());
    return parts.join(QLatin1Char('.'));
}

} // namespace

QString ipAddressOf(const QString& hostName)
{
    QString name = hostName.trimmed();
    if (name.isEmpty())
        name = localHostName();
    if (isIPAddress(name))
        return plainAddress(name);
    // Only a host name goes to the resolver.
    if (!isHostName(name))
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.toLatin1().constData(), nullptr, &hints, &found) != 0 || !found)
        return {};
    const QString address = dotted(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
    ::freeaddrinfo(found);
    return address;
}

PingResult ping(const QString& host, int probePort, int timeoutMs)
{
    PingResult result;
    const QString trimmed = host.trimmed();
    // An address is written out again without leading zeros, as the socket calls read it.
    result.address = ipAddressOf(trimmed);
    if (result.address.isEmpty() || probePort < 1 || probePort > 65535)
        return result;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (::inet_pton(AF_INET, result.address.toLatin1().constData(), &target.sin_addr) != 1)
        return result;
    target.sin_port = htons(static_cast<quint16>(probePort));
    if (!icmpEcho(target, timeoutMs, result))
        tcpProbe(target, timeoutMs, result);
    return result;
}

} // namespace zorv::mail
