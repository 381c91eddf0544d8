#include "platform/ftp/ftpupload.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace zorv::ftp {

namespace {

void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isValidHost(const QString& host)
{
    static const QRegularExpression name(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]([A-Za-z0-9_\\-.]*[A-Za-z0-9_])?")));
    static const QRegularExpression ipv6(QRegularExpression::anchoredPattern(QStringLiteral("\\[[0-9A-Fa-f:.]+\\]")));
    return name.match(host).hasMatch() || ipv6.match(host).hasMatch();
}

bool hasControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// What goes up: the file itself (binary), or its text in memory (ASCII).
struct Source {
    QFile* file = nullptr;
    QByteArray text;
    qsizetype offset = 0;
};

size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* src = static_cast<Source*>(user);
    const qint64 room = static_cast<qint64>(size * count);
    if (src->file) {
        const qint64 n = src->file->read(buffer, room);
        return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
    }
    const qsizetype n = std::min<qsizetype>(room, src->text.size() - src->offset);
    std::memcpy(buffer, src->text.constData() + src->offset, static_cast<size_t>(n));
    src->offset += n;
    return static_cast<size_t>(n);
}

// Follows the conversation: the server's replies in memory, whether the store command was
// accepted, and the session's states for a listener. Of what the client sends only the command
// word is looked at, never the log-in.
struct Conversation {
    QString current;
    QString last;
    bool storeSent = false;
    bool storeAccepted = false;
    // The request whose sending and answer are reported ("STOR " or "MKD "), and its answer.
    QByteArray request;
    bool requestSent = false;
    bool requestAnswered = false;
    QString requestReply;
    const StateListener* listener = nullptr;
    SessionState state = SessionState::None;

    void report(SessionState s, int code = 0, const QString& text = {})
    {
        state = s;
        if (listener && *listener)
            (*listener)(StateReport{s, code, text});
    }
    // Reports every state after the last one reported up to `s`, in order.
    void reach(SessionState s)
    {
        while (int(state) < int(s) && int(state) < int(SessionState::Disconnected))
            report(SessionState(int(state) + 1));
    }
};

// "550 Folder exists." gives 550 and "Folder exists."; a reply without a code gives 0 and itself.
std::pair<int, QString> splitReply(const QString& reply)
{
    bool ok = false;
    const int code = reply.left(3).toInt(&ok);
    if (!ok || reply.size() < 3 || (reply.size() > 3 && reply.at(3) != QLatin1Char(' ') && reply.at(3) != QLatin1Char('-')))
        return {0, reply};
    return {code, reply.mid(4).trimmed()};
}

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* conv = static_cast<Conversation*>(user);
    if (type == CURLINFO_TEXT) {
        const QByteArray text = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
        if (text.startsWith("Trying "))
            conv->reach(SessionState::Connecting);
        else if (text.startsWith("Connected to "))
            conv->reach(SessionState::Connected);
        return 0;
    }
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray command = QByteArray(data, static_cast<qsizetype>(size)).left(5).toUpper();
        conv->storeSent = command == "STOR ";
        if (!conv->request.isEmpty() && !conv->requestSent && command.startsWith(conv->request)) {
            conv->requestSent = true;
            conv->reach(SessionState::RequestSent);
        }
        return 0;
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    conv->reach(SessionState::Connected);
    const QString line = QString::fromUtf8(data, static_cast<qsizetype>(size)).trimmed();
    if (line.isEmpty())
        return 0;
    if (!conv->current.isEmpty())
        conv->current += QLatin1Char(' ');
    conv->current += line;
    // "220-..." continues a reply; "220 ..." ends it.
    if (line.size() < 4 || line.at(3) != QLatin1Char('-')) {
        conv->last = conv->current;
        conv->current.clear();
        if (conv->storeSent && conv->last.startsWith(QLatin1Char('1')))
            conv->storeAccepted = true;
        if (conv->requestSent && !conv->requestAnswered) {
            conv->requestAnswered = true;
            conv->requestReply = conv->last;
            conv->reach(SessionState::ResponseReceived);
        }
    }
    return 0;
}

// The end of a request for the listener: its answer (or failure), then the close.
void reportEnd(Conversation& conv, bool ok, const QString& error, const QString& reply)
{
    if (!conv.listener || !*conv.listener)
        return;
    auto [code, text] = splitReply(reply);
    if (ok) {
        conv.report(SessionState::ResponseCompleted, code, text);
    } else {
        // The server's refusal when it gave one, else the reason the request failed.
        if (reply.isEmpty() || code < 400) {
            code = 0;
            text = error;
        }
        conv.report(SessionState::Error, code, text);
    }
    conv.report(SessionState::Disconnecting);
    conv.report(SessionState::Disconnected);
}

// The SFTP host key check: a known key that matches goes on; a key not in the file is asked
// about (and kept when accepted); a key that differs from the known one is refused.
struct HostKeyCheck {
    const HostKeyQuestion* ask = nullptr;
    bool refusedNew = false;
    bool mismatch = false;
};

QString keyTypeName(int type)
{
    switch (type) {
    case CURLKHTYPE_RSA:
        return QStringLiteral("ssh-rsa");
    case CURLKHTYPE_DSS:
        return QStringLiteral("ssh-dss");
    case CURLKHTYPE_ECDSA:
        return QStringLiteral("ecdsa-sha2-nistp256");
    case CURLKHTYPE_ED25519:
        return QStringLiteral("ssh-ed25519");
    default:
        return QStringLiteral("unknown");
    }
}

int onHostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match, void* user)
{
    auto* check = static_cast<HostKeyCheck*>(user);
    if (match == CURLKHMATCH_OK)
        return CURLKHSTAT_FINE;
    if (match == CURLKHMATCH_MISMATCH) {
        check->mismatch = true;
        return CURLKHSTAT_REJECT;
    }
    // Not known yet: the key as OpenSSH shows its fingerprint.
    const QByteArray raw = found->len > 0 ? QByteArray(found->key, static_cast<qsizetype>(found->len))
                                          : QByteArray::fromBase64(QByteArray(found->key));
    QByteArray digest = QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toBase64();
    while (digest.endsWith('='))
        digest.chop(1);
    const QString fingerprint = QStringLiteral("SHA256:") + QString::fromLatin1(digest);
    if (check->ask && *check->ask && (*check->ask)(keyTypeName(found->keytype), fingerprint))
        return CURLKHSTAT_FINE_ADD_TO_FILE;
    check->refusedNew = true;
    return CURLKHSTAT_REJECT;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Runs the transfer while following its conversation with the server (verbose mode only feeds
// onDebug, which prints nothing). The close at clean-up is not followed: the conversation ends
// with the transfer.
CURLcode performFollowed(CURL* c, Conversation& conv, char* errorBuffer)
{
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &conv);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    conv.report(SessionState::ResolvingHost);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, nullptr);
    return rc;
}

// What makes the account unusable before any connection (a bad host, port, user name or
// password); empty when it may be tried.
QString accountProblem(const FtpAccount& account)
{
    const QString host = account.host.trimmed();
    if (host.isEmpty() || !isValidHost(host))
        return QStringLiteral("Invalid FTP server name : %1").arg(host.simplified());
    if (account.port > 65535)
        return QStringLiteral("Invalid FTP port : %1").arg(account.port);
    if (hasControl(account.user) || hasControl(account.password))
        return QStringLiteral("Invalid FTP user name or password");
    return {};
}

// TLS for FTPS, the time limits and the log-in of every connection to the account. libcurl
// keeps its own copies of the strings.
void setSecurityAndLogin(CURL* c, const FtpAccount& account)
{
    if (account.protocol == Protocol::Ftps) {
        // TLS before the log-in, on the control and the data connection; the certificate and
        // the host name are verified (libcurl's default, kept on).
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!account.caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(account.caFile).constData());
    }
    const long timeout = account.timeoutSeconds > 0 ? account.timeoutSeconds : 30;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_USERNAME, account.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.toUtf8().constData());
}

} // namespace

QString newHostKeyQuestion(const QString& keyType, const QString& fingerprint)
{
    return QStringLiteral("The SFTP server shows a host key not seen before:\n%1 %2\n"
                          "Compare it with the key its administrator gives you. Trust this key and keep it?")
        .arg(keyType, fingerprint);
}

QString plainFtpWarning(const FtpAccount& account)
{
    if (account.protocol != Protocol::Ftp)
        return {};
    return QStringLiteral("The FTP server %1 is reached over plain FTP: the password and the files travel in clear. "
                          "Write the address as ftps://%1 or sftp://%1 in the setting \"FTP IP\" when the server offers it.")
        .arg(account.host);
}

FtpResult uploadFile(const FtpAccount& account, const QString& localPath, const QString& remoteFolder,
                     const QString& remoteName, TransferMode mode, FolderUse folderUse, const StateListener& onState)
{
    FtpResult result;
    const QString host = account.host.trimmed();
    result.error = accountProblem(account);
    if (!result.error.isEmpty())
        return result;
    if (remoteName.isEmpty() || hasControl(remoteName)) {
        result.error = QStringLiteral("Invalid remote file name : %1").arg(remoteName.simplified());
        return result;
    }
    if (hasControl(remoteFolder)) {
        result.error = QStringLiteral("Invalid remote folder : %1").arg(remoteFolder.simplified());
        return result;
    }

    if (!QFileInfo(localPath).isFile()) {
        result.error = QStringLiteral("File not found : %1").arg(localPath);
        return result;
    }
    QFile local(localPath);
    if (!local.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot read the file : %1 (%2)").arg(localPath, local.errorString());
        return result;
    }

    ensureCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("Cannot start the FTP connection");
        return result;
    }
    CURL* c = curl.get();

    const bool sftp = account.protocol == Protocol::Sftp;
    if (sftp && account.knownHostsFile.isEmpty()) {
        result.error = QStringLiteral("No known-hosts file to check the SFTP server's key against");
        return result;
    }
    const int port = account.port > 0 ? account.port : (sftp ? 22 : 21);
    // The name is one path element of the URL: every '/', '%', '?' or '#' in it is escaped. SFTP
    // names the folder in the URL too (relative to the log-in folder), each level escaped.
    QByteArray path = "/";
    if (sftp) {
        path = "/~/";
        for (const QString& part : remoteFolder.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts))
            path += QUrl::toPercentEncoding(part) + "/";
    }
    const QByteArray url = (sftp ? "sftp://" : "ftp://") + host.toUtf8() + ":" + QByteArray::number(port) + path
        + QUrl::toPercentEncoding(remoteName);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, sftp ? "sftp" : "ftp");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    HostKeyCheck hostKey;
    hostKey.ask = &account.askNewHostKey;
    const QByteArray knownHosts = QFile::encodeName(account.knownHostsFile);
    if (sftp) {
        curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, knownHosts.constData());
        curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, &onHostKey);
        curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, &hostKey);
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    } else {
        curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr); // passive mode
        curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        if (mode == TransferMode::Ascii)
            curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 1L);
    }
    setSecurityAndLogin(c, account);

    // A folder that cannot be entered is passed over ('*'), as the store then goes to the log-in
    // folder; a required one is made first (a folder that exists already refuses MKD, passed
    // over) and entered, or the upload fails.
    std::unique_ptr<curl_slist, SlistDeleter> quote;
    if (!sftp && !remoteFolder.trimmed().isEmpty()) {
        curl_slist* list = nullptr;
        if (folderUse == FolderUse::CreateAndRequire) {
            // One level at a time: a server makes no folder whose parent is missing.
            const QString folder = remoteFolder.trimmed();
            QString level = folder.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
            for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                level += (level.isEmpty() || level.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
                list = curl_slist_append(list, ("*MKD " + level.toUtf8()).constData());
            }
            list = curl_slist_append(list, ("CWD " + remoteFolder.toUtf8()).constData());
        } else {
            list = curl_slist_append(list, ("*CWD " + remoteFolder.toUtf8()).constData());
        }
        quote.reset(list);
        curl_easy_setopt(c, CURLOPT_QUOTE, quote.get());
    }

    Source source;
    if (mode == TransferMode::Binary) {
        source.file = &local;
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(local.size()));
    } else {
        // libcurl turns each LF into the CRLF of an ASCII transfer: hand it LF line ends only.
        source.text = local.readAll();
        source.text.replace("\r\n", "\n");
    }
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &source);

    Conversation conv;
    conv.request = "STOR ";
    conv.listener = &onState;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    result.started = true;
    const CURLcode rc = performFollowed(c, conv, errorBuffer);
    curl_off_t sent = 0;
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent);
    result.bytesSent = static_cast<qint64>(sent);
    result.fileOpened = conv.storeAccepted;
    result.lastResponse = conv.last;
    struct EndReport {
        Conversation& conv;
        FtpResult& result;
        // The store's final reply ("226 ..."), or the one it stopped at.
        ~EndReport() { reportEnd(conv, result.ok, result.error, conv.last); }
    } endReport{conv, result};
    // An ASCII transfer changes line ends on the way, so only a binary one can be counted.
    if (rc == CURLE_OK && (mode == TransferMode::Ascii || result.bytesSent == local.size())) {
        result.ok = true;
        return result;
    }
    if (rc == CURLE_OK) {
        result.error = QStringLiteral("The server took %1 of %2 bytes").arg(result.bytesSent).arg(local.size());
    } else if (hostKey.mismatch) {
        result.error = QStringLiteral("The SFTP server's host key differs from the one known for it: refused");
    } else if (hostKey.refusedNew) {
        result.error = QStringLiteral("The SFTP server's host key was not accepted");
    } else {
        result.error = QString::fromUtf8(errorBuffer).trimmed();
        if (result.error.isEmpty())
            result.error = QString::fromUtf8(curl_easy_strerror(rc));
    }
    if (sftp && rc == CURLE_OK)
        result.fileOpened = true;
    return result;
}

FolderResult makeFolder(const FtpAccount& account, const QString& folder, const StateListener& onState)
{
    FolderResult result;
    const QString host = account.host.trimmed();
    result.error = accountProblem(account);
    if (!result.error.isEmpty())
        return result;
    const QString name = folder.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || hasControl(name)) {
        result.error = QStringLiteral("Invalid remote folder : %1").arg(name.simplified());
        return result;
    }
    if (account.protocol == Protocol::Sftp) {
        result.error = QStringLiteral("Folders are not made ahead on an SFTP server: each copy makes the folder it needs");
        return result;
    }

    ensureCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("Cannot start the FTP connection");
        return result;
    }
    CURL* c = curl.get();
    const int port = account.port > 0 ? account.port : 21;
    // The folder is made in the log-in folder (a refusal, as for a folder already there, is passed
    // over) and then entered: the entering tells whether it is there.
    const QByteArray url = "ftp://" + host.toUtf8() + ":" + QByteArray::number(port) + "/" + QUrl::toPercentEncoding(name) + "/";
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    setSecurityAndLogin(c, account);
    std::unique_ptr<curl_slist, SlistDeleter> quote(curl_slist_append(nullptr, ("*MKD " + name.toUtf8()).constData()));
    curl_easy_setopt(c, CURLOPT_QUOTE, quote.get());

    Conversation conv;
    conv.request = "MKD ";
    conv.listener = &onState;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    result.started = true;
    const CURLcode rc = performFollowed(c, conv, errorBuffer);
    curl.reset(); // the connection closes here
    result.lastResponse = conv.requestAnswered ? conv.requestReply : conv.last;
    result.responseCode = conv.requestAnswered ? splitReply(conv.requestReply).first : 0;
    result.made = conv.requestAnswered && result.responseCode >= 200 && result.responseCode < 300;
    result.ok = rc == CURLE_OK;
    if (!result.ok) {
        result.error = QString::fromUtf8(errorBuffer).trimmed();
        if (result.error.isEmpty())
            result.error = QString::fromUtf8(curl_easy_strerror(rc));
        if (rc == CURLE_REMOTE_ACCESS_DENIED && conv.requestAnswered)
            result.error = QStringLiteral("The folder could not be made: ") + conv.requestReply;
    }
    // The state line follows the folder command: made, or refused (a folder already there too).
    if (conv.listener && *conv.listener) {
        if (conv.requestAnswered)
            reportEnd(conv, result.made, result.made ? QString() : conv.requestReply, conv.requestReply);
        else
            reportEnd(conv, false, result.error, conv.last);
    }
    return result;
}

QString failureText(const FtpResult& result)
{
    if (result.ok)
        return {};
    if (!result.started)
        return QStringLiteral("Error in FTPFile : ") + result.error;
    const QString response = result.lastResponse.isEmpty() ? result.error : result.lastResponse;
    return (result.fileOpened ? QStringLiteral("Upload - Failed!") : QStringLiteral("Internet - Failed!"))
        + QStringLiteral("\nLast Server Response : ") + response;
}

} // namespace zorv::ftp
