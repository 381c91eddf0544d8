#pragma once
#include "net/mimeparser.h"
#include "platform/mail/smtpmailer.h"

#include <QList>
#include <QString>

#include <functional>

// Reading a mailbox from a POP3 server (RFC 1939) through libcurl: every mail is fetched,
// read into its parts (mimeparser.h) and, when asked, deleted from the server afterwards.
namespace zorv::net {

struct Pop3Account {
    QString host;       // host name or address
    int port = 0;       // 0: 110, or 995 for TLS from the first byte
    mail::Security security = mail::Security::StartTls; // TLS unless an account says otherwise
    QString user;
    QString password;   // never logged or put into an error text
    int timeoutSeconds = 30; // for the connection and for each reply of the server
};

// Progress for a status line: "Connecting to Pop3 Server...", "Authenticate User...", "Send
// Password...", "Get Number of E-Mails...", "You have not mail!", "Decode Mail...<n>", "Receive
// next mail...", "All mails received!"; an empty text clears the line (once the server answers,
// on a failure and when the session ends).
struct Pop3Observer {
    std::function<void(const QString&)> status;
};

struct Pop3Result {
    bool ok = false;
    // Blank on success; a negative reply of the server as it came, with its line end; a socket
    // failure as "Winsock Error: #10061Desc: Connection refused." (platform/mail/socketerror.h)
    QString error;
    QList<MailMessage> mails; // in the server's order
    int deleted = 0;          // mails deleted on the server
    explicit operator bool() const { return ok; }
};

// The largest mail taken; a larger one ends the session with an error.
inline constexpr qsizetype kMaxMailBytes = 100 * 1024 * 1024;

// Fetches every mail of the mailbox. With `deleteAfterReading` each mail fetched is deleted on
// the server once all were read (the server carries the deletions out when the session ends);
// a session that fails deletes nothing. Never throws.
Pop3Result readMailbox(const Pop3Account& account, bool deleteAfterReading, const Pop3Observer& observer = {});

// The reader's name for it. A port of 0 becomes, in the caller's account too, the one the
// session connects to: 110 (995 for TLS from the first byte).
inline Pop3Result GetMail(Pop3Account& account, bool DelMail, const Pop3Observer& observer = {})
{
    if (account.port == 0)
        account.port = account.security == mail::Security::Ssl ? 995 : 110;
    return readMailbox(account, DelMail, observer);
}

} // namespace zorv::net
