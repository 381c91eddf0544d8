#pragma once
#include <QString>

// Host names and addresses as the SMTP client checks them: the form of a name, its address
// through the system's resolver, the computer's own name, and whether a host answers.
namespace zorv::mail {

// A dotted IPv4 address of four numbers, the first at most 239 and the others at most 255
// ("192.0.2.1"; "240.0.0.1" and "1.2.3" are not).
bool isIPAddress(const QString& text);

// A host name of at least two labels (letters, digits and inner hyphens, at most 63 characters
// each, 253 in all) whose last label is no number and has two characters at least.
bool isDomainName(const QString& text);

// A host name as the system's resolver is handed one: one label or more (letters, digits, "_"
// and inner hyphens, at most 63 characters each, 253 in all) whose last label is no number,
// decimal or hexadecimal ("0x7f"), so that nothing the resolver would read as an address in
// another notation ("0x7f.0.0.1", "127.1", "2130706433") passes as a name. "localhost" and
// "mail_01" are host names; "a..b.in" and "mail.zorv.in." are not.
bool isHostName(const QString& text);

// A domain as a mail host can be named (blanks around it aside): an IPv4 address or a domain
// name as above, so any top-level domain of today or tomorrow passes ("zorv.in",
// "mail.example.photography"), while "localhost" and "mail.example.1" do not.
bool isValidDomain(const QString& text);

// `GetIPHost`: the computer's own host name; blank when it has none.
QString localHostName();
inline QString GetIPHost() { return localHostName(); }

// `GetIPAddress`: the first IPv4 address of the host (blanks around the name aside) in dotted
// decimal, through the system's resolver, which may take as long as it takes; blank when it has
// none or the text is no host name as isHostName says (nothing else is ever handed to the
// resolver). An address as isIPAddress says is its own answer, written without leading zeros
// ("010.0.0.1" is 10.0.0.1, never the octal 8.0.0.1). A blank name asks for the computer's own
// address.
QString ipAddressOf(const QString& hostName);
inline QString GetIPAddress(const QString& sHostName) { return ipAddressOf(sHostName); }

// How `ping` found its answer.
enum class PingMethod {
    None,     // nothing was sent: no address, or no socket to send it
    IcmpEcho, // one ICMP echo request of 32 random bytes, and its reply
    TcpProbe, // the system lets this user send no ICMP echo: one TCP connection attempt to the
              // probe port instead, which a host answers whether the port is open or refused
};

struct PingResult {
    bool ok = false;       // the target itself answered within the time-out
    QString address;       // the target in dotted decimal (IPv4); the answering address once answered
    int roundTripMs = -1;  // from the request to the answer; -1 without one
    int dataSize = 0;      // the bytes the echo reply carried (0 for a TCP probe)
    bool dataMatch = false; // the echo reply carried back the request's bytes
    PingMethod method = PingMethod::None;
};

// `Ping`: whether the host (an IPv4 address or a name resolved as ipAddressOf does) answers
// within `timeoutMs`. An ICMP echo where the system allows this user one (on Linux the group
// range net.ipv4.ping_group_range, open on most desktops); otherwise a TCP connection attempt to
// `probePort`, answered by an accepted or a refused connection alike. Nothing is run, no
// privilege is needed, and nothing but the socket calls sees the text.
PingResult ping(const QString& host, int probePort = 7, int timeoutMs = 255);

} // namespace zorv::mail
