#include "platform/mail/smtpmailer.h"

#include "platform/mail/hostcheck.h"
#include "platform/mail/socketerror.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <memory>
#include <mutex>

namespace zorv::mail {

namespace {

std::mutex exchangerMutex;
ExchangerLookup& exchangerLookup()
{
    static ExchangerLookup lookup;
    return lookup;
}

// The local domain's mail exchanger, for an account without a server (blank: none).
QString localExchanger(const std::function<void(const QString&)>& status)
{
    ExchangerLookup lookup;
    {
        const std::lock_guard<std::mutex> lock(exchangerMutex);
        lookup = exchangerLookup();
    }
    if (status)
        status(QStringLiteral("Performing MX Query"));
    if (!lookup)
        return {};
    const ExchangerAnswer answer = lookup(QString());
    if (!answer.error.isEmpty() && status)
        status(answer.error);
    return answer.error.isEmpty() ? answer.host.trimmed() : QString();
}

void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
    const QByteArray* data = nullptr;
    qsizetype offset = 0;
    // The attached files' parts, told as the message reaches each of them.
    const QList<ComposedMail::Part>* parts = nullptr;
    qsizetype nextPart = 0;
    std::function<void(const QString&)> tell;
};

size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const qsizetype room = static_cast<qsizetype>(size * count);
    const qsizetype n = std::min(room, up->data->size() - up->offset);
    if (n > 0) {
        std::memcpy(buffer, up->data->constData() + up->offset, static_cast<size_t>(n));
        up->offset += n;
    }
    while (up->parts && up->nextPart < up->parts->size() && up->parts->at(up->nextPart).offset < up->offset) {
        if (up->tell)
            up->tell(up->parts->at(up->nextPart).status);
        ++up->nextPart;
    }
    return static_cast<size_t>(n);
}

// The server's replies, kept only in memory: the last refusal (4xx or 5xx) becomes part of the
// error text; the "221" to the closing QUIT must not hide it. Of what the client sends only the
// verb of the envelope commands is looked at, to report the step; nothing of it is kept (the
// log-in never reaches this far: its lines start otherwise).
struct Replies {
    QString current;
    QString lastRefusal;
    const SendObserver* observer = nullptr;
    QString lastStatus;
    int lastPercent = -1;
    bool heard = false;       // the server has said something on this connection
    bool loginWanted = false; // the account has a user name to log in with
    bool authSent = false;    // the log-in was asked for on this connection
    bool dataSent = false;    // the message itself is under way on this connection

    void status(const QString& text)
    {
        if (observer && observer->status && text != lastStatus)
            observer->status(text);
        lastStatus = text;
    }
    bool stopRequested() const { return observer && observer->stop && observer->stop(); }
    void percent(int value)
    {
        if (observer && observer->progress && value != lastPercent)
            observer->progress(value);
        lastPercent = value;
    }
};

bool startsWithVerb(const char* data, size_t size, const char* verb)
{
    const size_t n = std::strlen(verb);
    return size >= n && strncasecmp(data, verb, n) == 0;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto* r = static_cast<Replies*>(user);
    if (r->stopRequested())
        return 1; // ends the transfer with CURLE_ABORTED_BY_CALLBACK
    // 100 only once the server accepted the message.
    if (uploadTotal > 0 && r->dataSent)
        r->percent(static_cast<int>(std::min<curl_off_t>(99, uploaded * 100 / uploadTotal)));
    return 0;
}

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* r = static_cast<Replies*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        if (startsWithVerb(data, size, "EHLO") || startsWithVerb(data, size, "HELO")) {
            r->status(QStringLiteral("Initializing Communications..."));
        } else if (startsWithVerb(data, size, "AUTH ")) {
            r->authSent = true;
            r->status(QStringLiteral("Sending Login Authentication..."));
        } else if (startsWithVerb(data, size, "MAIL FROM:")) {
            // A server that offers no log-in is sent the mail without one.
            if (r->loginWanted && !r->authSent)
                r->status(QStringLiteral("Login Not Supported by Host, Continuing..."));
            r->status(QStringLiteral("Sending Sender Information..."));
        } else if (startsWithVerb(data, size, "RCPT TO:")) {
            r->status(QStringLiteral("Sending Recipient Information..."));
        } else if (startsWithVerb(data, size, "DATA")) {
            r->dataSent = true;
            r->status(QStringLiteral("Sending Message..."));
        }
        return 0;
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    r->heard = true;
    const QString line = QString::fromUtf8(data, static_cast<qsizetype>(size)).trimmed();
    if (line.isEmpty())
        return 0;
    if (!r->current.isEmpty())
        r->current += QLatin1Char(' ');
    r->current += line;
    // "250-..." continues a reply, "250 ..." (or a bare code) ends it.
    if (line.size() < 4 || line.at(3) != QLatin1Char('-')) {
        if (r->current.startsWith(QLatin1Char('4')) || r->current.startsWith(QLatin1Char('5')) || r->current.startsWith(QLatin1String("-ERR")))
            r->lastRefusal = r->current;
        if (r->authSent && r->current.startsWith(QLatin1String("235")))
            r->status(QStringLiteral("Host Login OK!"));
        r->current.clear();
    }
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

Security securityFor(bool useSsl, int port)
{
    if (!useSsl)
        return Security::StartTlsIfOffered;
    return port == 465 ? Security::Ssl : Security::StartTls;
}

bool isValidHost(const QString& host)
{
    if (isHostName(host))
        return true;
    // An IPv4 address in plain decimal: a leading zero would read as octal in the URL.
    if (isIPAddress(host)) {
        for (const QString& part : host.split(QLatin1Char('.')))
            if (part.size() > 1 && part.startsWith(QLatin1Char('0')))
                return false;
        return true;
    }
    if (host.size() < 3 || host.size() > 47 || !host.startsWith(QLatin1Char('[')) || !host.endsWith(QLatin1Char(']')))
        return false;
    const QString inner = host.mid(1, host.size() - 2);
    static const QRegularExpression ipv6(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f:.]+")));
    in6_addr address{};
    return ipv6.match(inner).hasMatch() && ::inet_pton(AF_INET6, inner.toLatin1().constData(), &address) == 1;
}

namespace {

// The system error of the socket call that failed (0 when none was recorded).
long osErrorOf(CURL* c)
{
    long error = 0;
    if (curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &error) != CURLE_OK)
        return 0;
    return error;
}

// The error of a failed transfer: the server's own text when it refused; the socket's text when
// the socket failed ("Connection refused.", "Host not found."); else curl's.
QString transferError(CURLcode rc, const char* errorBuffer, const Replies& replies, long osError)
{
    if (!replies.lastRefusal.isEmpty())
        return replies.lastRefusal;
    if (const int code = socketErrorCode(rc, osError))
        return WinsockErrorText(code);
    QString error = QString::fromUtf8(errorBuffer).trimmed();
    if (error.isEmpty())
        error = QString::fromUtf8(curl_easy_strerror(rc));
    return error;
}

// After a time-out or a stop the connection is cut instead of closed: closing the handle would
// send QUIT and wait for its reply a second time over, so the time-out bounds the send.
void cutOnTimeout(CURL* c, CURLcode rc)
{
    if (rc != CURLE_OPERATION_TIMEDOUT && rc != CURLE_ABORTED_BY_CALLBACK)
        return;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

// Each wait is bounded on its own: the connection by its time-out, every reply of the server (the
// one to the message's final dot included) by the reply time-out. No bound is set on the whole
// exchange, so a slow server that keeps answering is waited for.
void setTimeouts(CURL* c, const SmtpAccount& account)
{
    const long reply = account.timeoutSeconds > 0 ? account.timeoutSeconds : 30;
    const long connect = account.connectTimeoutSeconds > 0 ? account.connectTimeoutSeconds : reply;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, reply);
}

SendResult stoppedResult()
{
    SendResult r;
    r.stopped = true;
    r.error = QStringLiteral("Stopped at your request before the server accepted the message");
    return r;
}

// A failure before the server said anything: the connection was cut or left silent. Such an
// attempt is made again; one the server answered is not, nor one the socket reported as failed
// (a host not found, a connection refused or unreachable).
bool worthRetrying(CURLcode rc, const Replies& replies, long osError)
{
    if ((rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST) && socketErrorCode(rc, osError) != 0)
        return false;
    return rc != CURLE_OK && !replies.heard;
}

int attemptsOf(const SmtpAccount& account)
{
    return account.connectRetry >= 1 && account.connectRetry <= 20 ? account.connectRetry : 4;
}

// Logs in to the POP3 server and out again (USER, PASS, NOOP, QUIT).
SendResult popLogin(const SmtpAccount& account, Replies& replies)
{
    const QString host = account.pop3Server.trimmed();
    replies.status(QStringLiteral("Connecting to POP3 Server (%1)...").arg(host));
    const bool ssl = account.security == Security::Ssl;
    const int port = account.pop3Port > 0 ? account.pop3Port : (ssl ? 995 : 110);
    const QByteArray url = QStringLiteral("%1://%2:%3/").arg(ssl ? QStringLiteral("pop3s") : QStringLiteral("pop3"), host).arg(port).toUtf8();
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    CURLcode rc = CURLE_OK;
    long osError = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    for (int attempt = 1; attempt <= attemptsOf(account); ++attempt) {
        std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
        if (!curl)
            return {false, QStringLiteral("Cannot start the mail connection")};
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "pop3,pop3s");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        if (account.security == Security::StartTls)
            curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        else if (account.security == Security::StartTlsIfOffered)
            curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        setTimeouts(c, account);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &onDebug);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &replies);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        errorBuffer[0] = '\0';
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
        replies.heard = false;
        replies.lastRefusal.clear();
        if (replies.stopRequested())
            return stoppedResult();
        rc = curl_easy_perform(c);
        osError = osErrorOf(c);
        cutOnTimeout(c, rc);
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            return stoppedResult();
        if (!worthRetrying(rc, replies, osError))
            break;
    }
    if (rc != CURLE_OK) {
        // A refusal is the server's own text; a connection that failed says which one.
        const QString error = transferError(rc, errorBuffer, replies, osError);
        return {false, replies.lastRefusal.isEmpty() ? QStringLiteral("POP3 log-in failed: ") + error : error};
    }
    replies.status(QStringLiteral("POP3 Authentication Successful..."));
    return {true, {}};
}

} // namespace

ExchangerLookup setExchangerLookup(ExchangerLookup lookup)
{
    const std::lock_guard<std::mutex> lock(exchangerMutex);
    std::swap(exchangerLookup(), lookup);
    return lookup;
}

SendResult sendMail(const SmtpAccount& account, const MailMessage& message, const SendObserver& observer)
{
    QString host = account.server.trimmed();
    if (!host.isEmpty() && !isValidHost(host))
        return {false, QStringLiteral("Invalid or Missing SMTP Host Name")};
    if (account.port > 65535)
        return {false, QStringLiteral("Invalid Remote Port")};
    if (account.popLoginFirst) {
        const QString pop = account.pop3Server.trimmed();
        if (pop.isEmpty() || !isValidHost(pop))
            return {false, QStringLiteral("Invalid or Missing POP3 Host Name")};
        if (account.pop3Port > 65535)
            return {false, QStringLiteral("Invalid POP3 port : %1").arg(account.pop3Port)};
        if (account.user.isEmpty())
            return {false, QStringLiteral("The POP3 log-in before sending needs the account's user name")};
    }

    const ComposedMail mail = composeMessage(message);
    if (!mail.error.isEmpty())
        return {false, mail.error};

    if (host.isEmpty()) {
        host = localExchanger(observer.status);
        if (host.isEmpty() || !isValidHost(host))
            return {false, QStringLiteral("Invalid or Missing SMTP Host Name")};
    }

    ensureCurl();
    Replies replies;
    replies.observer = &observer;
    if (account.popLoginFirst) {
        const SendResult pop = popLogin(account, replies);
        if (!pop)
            return pop;
    }

    const bool ssl = account.security == Security::Ssl;
    const int port = account.port > 0 ? account.port : (ssl ? 465 : 25);
    const QByteArray url = QStringLiteral("%1://%2:%3/").arg(ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"), host).arg(port).toUtf8();
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray sender = "<" + mail.sender.toLatin1() + ">";

    CURLcode rc = CURLE_OK;
    long osError = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    for (int attempt = 1; attempt <= attemptsOf(account); ++attempt) {
        std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
        if (!curl)
            return {false, QStringLiteral("Cannot start the mail connection")};
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        if (account.security == Security::StartTls)
            curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        else if (account.security == Security::StartTlsIfOffered)
            curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        setTimeouts(c, account);
        if (!account.user.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        }

        curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.constData());
        curl_slist* rcpt = nullptr;
        for (const QString& r : mail.recipients)
            rcpt = curl_slist_append(rcpt, ("<" + r.toLatin1() + ">").constData());
        std::unique_ptr<curl_slist, SlistDeleter> recipients(rcpt);
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);

        Upload upload{&mail.data, 0, &mail.parts, 0, [&replies](const QString& text) { replies.status(text); }};
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &readChunk);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mail.data.size()));

        // Verbose mode only feeds onDebug, which keeps the server's replies and prints nothing.
        replies.heard = false;
        replies.lastRefusal.clear();
        replies.current.clear();
        replies.loginWanted = !account.user.isEmpty();
        replies.authSent = false;
        replies.dataSent = false;
        replies.status(QStringLiteral("Connecting to SMTP Server (%1)...").arg(host));
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &replies);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &onDebug);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        errorBuffer[0] = '\0';
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

        if (replies.stopRequested())
            return stoppedResult();
        rc = curl_easy_perform(c);
        osError = osErrorOf(c);
        cutOnTimeout(c, rc);
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            return stoppedResult();
        // A connection the server spoke on is closed with the handle, right after this.
        const auto closing = [&replies] {
            if (replies.heard)
                replies.status(QStringLiteral("Closing Connection..."));
        };
        if (rc == CURLE_OK) {
            replies.percent(100);
            replies.status(QStringLiteral("Transmission Complete..."));
            closing();
            return {true, {}};
        }
        if (rc == CURLE_LOGIN_DENIED)
            replies.status(QStringLiteral("Host Login Failed!"));
        if (rc != CURLE_OPERATION_TIMEDOUT)
            closing();
        if (!worthRetrying(rc, replies, osError))
            break;
    }
    if (rc == CURLE_OPERATION_TIMEDOUT)
        return {false, QStringLiteral("Timeout occurred: The SMTP Host did not respond to the request")};
    return {false, transferError(rc, errorBuffer, replies, osError)};
}

} // namespace zorv::mail
