#pragma once
#include "platform/mail/mimemessage.h"

#include <QString>

#include <functional>

// Sending mail through an SMTP server.
namespace zorv::mail {

enum class Security {
    None,          // plain SMTP
    Ssl,           // TLS from the first byte (smtps)
    StartTls,      // plain connection upgraded with STARTTLS; fails when the server does not offer it
    StartTlsIfOffered, // upgraded with STARTTLS when the server offers it, plain otherwise
};

// The security an account's "use SSL" flag means on its port: TLS from the first byte on 465,
// STARTTLS on any other port; without the flag, STARTTLS whenever the server offers it, so that
// the log-in does not cross in clear where it need not.
Security securityFor(bool useSsl, int port);

struct SmtpAccount {
    QString server;          // host name or address
    int port = 0;            // 0 or less: the protocol's default (25, or 465 for Ssl)
    Security security = Security::StartTls; // TLS unless an account says otherwise
    QString user;            // blank: no log-in
    QString password;        // never logged or put into an error text
    int timeoutSeconds = 30; // for each wait for a reply of the server (the one after the message's
                             // final dot included); a long transfer is fine while the server answers
    int connectTimeoutSeconds = 0; // for each wait for the connection; 0 or less: timeoutSeconds
    int connectRetry = 4;    // attempts at a server that does not answer (refused, cut or silent
                             // before its greeting); 1 to 20, anything else counts as 4
    // POP3 log-in before sending, for servers that take mail only from a client that has just
    // opened its mailbox: `user` and `password` log in to the POP3 server first (port 110, or
    // 995 with Ssl security), and the send stops when that log-in fails.
    bool popLoginFirst = false;
    QString pop3Server;
    int pop3Port = 0;        // 0 or less: the protocol's default
};

struct SendResult {
    bool ok = false;
    QString error; // blank on success; the server's own reply when it refused, else what failed
    bool stopped = false; // given up because the observer asked to stop; the server may not have the message
    explicit operator bool() const { return ok; }
};

// What a send reports while it runs, for a status window: the step it is at ("Connecting to POP3
// Server (host)...", "POP3 Authentication Successful...", "Connecting to SMTP Server (host)...",
// "Initializing Communications...", "Sending Login Authentication...", "Host Login OK!" or
// "Host Login Failed!", "Login Not Supported by Host, Continuing..." when the server offers no
// log-in, "Sending Sender Information...", "Sending Recipient Information...", "Sending
// Message...", "Transmission Complete...", "Closing Connection...") and the share of the message
// sent, each percentage once, rising to 100 when the server accepted the message. A server that
// does not answer in time fails the send with "Timeout occurred: The SMTP Host did not respond
// to the request".
// `stop` is asked about once a second at least while the exchange lasts (also while a server
// stays silent) and between attempts: true cuts the connection and ends the send, stopped.
struct SendObserver {
    std::function<void(const QString&)> status;
    std::function<void(int)> progress;
    std::function<bool()> stop;
};

// The mail exchanger of a domain (blank: the computer's own domain): `host`, blank when there is
// none; `error` describes a lookup that could not be made.
struct ExchangerAnswer {
    QString host;
    QString error;
};
using ExchangerLookup = std::function<ExchangerAnswer(const QString& domain)>;

// The lookup a send without a server asks for the local domain's mail exchanger; set once by the
// program as it starts (unset: no exchanger is found). Returns the lookup it replaces.
ExchangerLookup setExchangerLookup(ExchangerLookup lookup);

// Sends one message. Never throws; the result tells whether the server accepted it (ok only
// after the server's reply to the end of the message). An account without a server sends to the
// local domain's mail exchanger: the status "Performing MX Query" (then the lookup's error, if
// any) and, when none is found, the failure "Invalid or Missing SMTP Host Name".
SendResult sendMail(const SmtpAccount& account, const MailMessage& message, const SendObserver& observer = {});

// True when the text is a host name (isHostName: no text the resolver would read as an address
// in another notation), an IPv4 address in plain decimal (isIPAddress, without leading zeros) or
// a bracketed IPv6 address ("[::1]"). Nothing else goes into the server's address.
bool isValidHost(const QString& host);

} // namespace zorv::mail
