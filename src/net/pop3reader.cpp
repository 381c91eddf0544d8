#include "net/pop3reader.h"

#include "platform/mail/socketerror.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

#include <strings.h>

namespace zorv::net {

namespace {

void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Sink {
    QByteArray data;
    bool tooLarge = false;
};

size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const auto n = static_cast<qsizetype>(size * count);
    if (sink->data.size() + n > kMaxMailBytes) {
        sink->tooLarge = true;
        return 0; // ends the transfer
    }
    sink->data.append(data, n);
    return size * count;
}

void report(const Pop3Observer& observer, const QString& text);

// What the exchange tells: the server's last negative reply ("-ERR ..."), kept only in memory,
// and the steps of the log-in and the count. Of what the client sends only the verb is looked
// at; the user name and the password that follow it are never read.
struct Exchange {
    QString refusal;
    const Pop3Observer* observer = nullptr;
    bool connected = false;
};

bool startsWithVerb(const char* data, size_t size, const char* verb)
{
    const size_t n = std::strlen(verb);
    return size >= n && strncasecmp(data, verb, n) == 0;
}

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* x = static_cast<Exchange*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        if (startsWithVerb(data, size, "USER ") || startsWithVerb(data, size, "AUTH "))
            report(*x->observer, QStringLiteral("Authenticate User..."));
        else if (startsWithVerb(data, size, "PASS "))
            report(*x->observer, QStringLiteral("Send Password..."));
        else if (startsWithVerb(data, size, "LIST") || startsWithVerb(data, size, "STAT"))
            report(*x->observer, QStringLiteral("Get Number of E-Mails..."));
        return 0;
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    // The server's first words: the connection is made, the status line is cleared.
    if (!x->connected) {
        x->connected = true;
        report(*x->observer, QString());
    }
    const QString line = QString::fromUtf8(data, static_cast<qsizetype>(size)).trimmed();
    if (line.startsWith(QLatin1Char('-')))
        x->refusal = line;
    return 0;
}

long osErrno(CURL* c)
{
    long error = 0;
    if (curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &error) != CURLE_OK)
        return 0;
    return error;
}

void report(const Pop3Observer& observer, const QString& text)
{
    if (observer.status)
        observer.status(text);
}

} // namespace

Pop3Result readMailbox(const Pop3Account& account, bool deleteAfterReading, const Pop3Observer& observer)
{
    Pop3Result result;
    report(observer, QStringLiteral("Connecting to Pop3 Server..."));
    // Only a host name or an address goes into the server's address: any other text names no
    // host that can be found. A port outside 0 to 65535 gives no connection.
    const QString host = account.host.trimmed();
    if (host.isEmpty() || !mail::isValidHost(host)) {
        report(observer, QString());
        result.error = QStringLiteral("Winsock Error: #%1Desc: %2").arg(11001).arg(mail::WinsockErrorText(11001));
        return result;
    }
    if (account.port < 0 || account.port > 65535) {
        report(observer, QString());
        result.error = QStringLiteral("Can't connect to the server!");
        return result;
    }

    ensureCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("Can't connect to the server!");
        return result;
    }
    CURL* c = curl.get();
    const bool ssl = account.security == mail::Security::Ssl;
    const int port = account.port != 0 ? account.port : (ssl ? 995 : 110);
    const QString base = QStringLiteral("%1://%2:%3/").arg(ssl ? QStringLiteral("pop3s") : QStringLiteral("pop3"), host).arg(port);

    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "pop3,pop3s");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (account.security == mail::Security::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    const long timeout = account.timeoutSeconds > 0 ? account.timeoutSeconds : 30;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());

    Exchange exchange;
    exchange.observer = &observer;
    const QString& refusal = exchange.refusal;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    Sink sink;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

    // A failure clears the status line. A negative reply of the server is told as the server
    // sent it, with its line end; a failure of the socket (a host not found, a connection
    // refused or broken) by its socket error code and text; a connection not made in time as
    // "Can't connect to the server!".
    auto failure = [&](CURLcode rc) {
        report(observer, QString());
        Pop3Result failed;
        if (sink.tooLarge) {
            failed.error = QStringLiteral("A mail on the server is larger than %1 MB").arg(kMaxMailBytes / (1024 * 1024));
        } else if (!refusal.isEmpty()) {
            failed.error = refusal + QStringLiteral("\r\n");
        } else if (const int code = mail::socketErrorCode(rc, osErrno(c))) {
            failed.error = QStringLiteral("Winsock Error: #%1Desc: %2").arg(code).arg(mail::WinsockErrorText(code));
        } else if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_OPERATION_TIMEDOUT) {
            failed.error = QStringLiteral("Can't connect to the server!");
        } else {
            failed.error = QString::fromUtf8(errorBuffer).trimmed();
            if (failed.error.isEmpty())
                failed.error = QString::fromUtf8(curl_easy_strerror(rc));
        }
        return failed;
    };

    // LIST: one line "<number> <size>" for every mail.
    const QByteArray listUrl = base.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, listUrl.constData());
    CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK)
        return failure(rc);
    QList<qint64> numbers;
    for (const QByteArray& line : sink.data.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        bool ok = false;
        const qint64 n = fields.value(0).toLongLong(&ok);
        if (ok && n > 0)
            numbers << n;
    }
    if (numbers.isEmpty()) {
        report(observer, QStringLiteral("You have not mail!"));
        report(observer, QString());
        result.ok = true;
        return result;
    }

    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            report(observer, QStringLiteral("Receive next mail..."));
        sink.data.clear();
        const QByteArray url = (base + QString::number(numbers.at(i))).toUtf8();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        rc = curl_easy_perform(c);
        if (rc != CURLE_OK)
            return failure(rc);
        report(observer, QStringLiteral("Decode Mail...%1").arg(i + 1));
        result.mails << parseMail(sink.data);
    }
    report(observer, QStringLiteral("All mails received!"));

    if (deleteAfterReading) {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELE");
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        for (const qint64 n : numbers) {
            const QByteArray url = (base + QString::number(n)).toUtf8();
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            rc = curl_easy_perform(c);
            if (rc != CURLE_OK) {
                Pop3Result failed = failure(rc);
                failed.mails = result.mails;
                // Undo the deletions marked so far: the session deletes all or nothing.
                curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "RSET");
                curl_easy_setopt(c, CURLOPT_URL, listUrl.constData());
                curl_easy_perform(c);
                return failed;
            }
            ++result.deleted;
        }
    }
    report(observer, QString());
    result.ok = true;
    return result; // the handle's end sends QUIT, which makes the deletions final
}

} // namespace zorv::net
