#pragma once
#include <QString>

#include <functional>

// Putting one file onto an FTP server.
namespace zorv::ftp {

enum class TransferMode { Binary, Ascii };

// What happens when the remote folder cannot be entered.
enum class FolderUse {
    EnterIfPossible,  // the file goes into the log-in folder instead
    CreateAndRequire, // the folder is made when missing; the file goes there or not at all
};

// How the server is reached.
enum class Protocol {
    Ftp,  // plain FTP: the log-in and the files travel in clear
    Ftps, // FTP upgraded to TLS before the log-in (explicit); the server's certificate is verified
    Sftp, // SSH file transfer; the server's host key is checked against the known-hosts file
};

// A server host key not yet in the known-hosts file: its type ("ssh-ed25519"...) and its
// fingerprint ("SHA256:..." as OpenSSH shows it). True keeps it in the file and goes on.
using HostKeyQuestion = std::function<bool(const QString& keyType, const QString& fingerprint)>;
// The question the screens put for such a key.
QString newHostKeyQuestion(const QString& keyType, const QString& fingerprint);

struct FtpAccount {
    QString host;            // host name or address
    int port = 21;           // 0 or less: 21 (22 for SFTP)
    QString user;
    QString password;        // never logged or put into an error text
    int timeoutSeconds = 30; // for the connection and for each reply of the server
    Protocol protocol = Protocol::Ftp;
    QString caFile;          // FTPS: the authorities trusted (PEM); blank: the system's
    QString knownHostsFile;  // SFTP: the known-hosts file; required
    HostKeyQuestion askNewHostKey; // SFTP: asked for a host key not in the file; blank: refused
};

// The warning a run gives once when its account uses plain FTP; blank for FTPS and SFTP.
QString plainFtpWarning(const FtpAccount& account);

struct FtpResult {
    bool ok = false;          // the remote file was created and the server took every byte
    bool started = false;     // the server was contacted (false: refused before anything was sent)
    bool fileOpened = false;  // the server accepted the store command: the remote file exists
    qint64 bytesSent = 0;
    QString error;            // blank on success
    QString lastResponse;     // the server's last reply, "226 Transfer complete." and the like
    explicit operator bool() const { return ok; }
};

// The states one request passes through, reported as they come: the host is looked up and
// connected, the request (the folder or store command) sent and answered, then the connection
// closed. Error and ResponseCompleted come once per request, after its answer, before the close.
enum class SessionState {
    None = 0,
    ResolvingHost = 1,
    HostResolved = 2,
    Connecting = 3,
    Connected = 4,
    Requesting = 5,
    RequestSent = 6,
    ReceivingResponse = 7,
    ResponseReceived = 8,
    Disconnecting = 9,
    Disconnected = 10,
    Error = 11,             // the request failed: the server's reply code and text, or the reason
    ResponseCompleted = 12, // the request was answered: the server's reply
};

struct StateReport {
    SessionState state = SessionState::None;
    int responseCode = 0;  // the server's reply code (550...); 0 when the server gave none
    QString responseText;  // the server's reply without its code, or the reason; never the log-in
};
using StateListener = std::function<void(const StateReport&)>;

// FTP and FTPS: logs on in passive mode, changes into `remoteFolder` (when not blank; with EnterIfPossible a
// folder that cannot be entered is passed over and the file goes into the log-in folder; with
// CreateAndRequire the folder is made when missing and the upload fails when it cannot be
// entered), stores the local file there
// as `remoteName` and closes the connection. Each call has its own connection. Never throws.
// Line breaks in the folder or name, or a local file that cannot be read, are refused before
// anything is sent. SFTP: the folders of `remoteFolder` are made when missing (either folder use)
// and the file stored there; a host key that differs from the known one is always refused.
FtpResult uploadFile(const FtpAccount& account, const QString& localPath, const QString& remoteFolder,
                     const QString& remoteName, TransferMode mode = TransferMode::Binary,
                     FolderUse folderUse = FolderUse::EnterIfPossible, const StateListener& onState = {});

struct FolderResult {
    bool ok = false;       // the folder is there: made now, or there already
    bool made = false;     // the server made it now
    bool started = false;  // the server was contacted (false: refused before anything was sent)
    int responseCode = 0;  // the server's reply to the folder command; 0 when there was none
    QString error;         // blank when ok
    QString lastResponse;  // the server's reply to the folder command, "257 ..." or "550 ..."
    explicit operator bool() const { return ok; }
};

// FTP and FTPS: logs on, makes the folder `folder` (one level, relative to the log-in folder)
// and checks that it can be entered; a folder already there refuses to be made but counts as
// there. Each call has its own connection; `onState` hears the session's states. Never throws.
// A name that is blank, "." or "..", or holds "/", "\" or a control character, is refused before
// anything is sent. SFTP is refused: its copies make the folders they need.
FolderResult makeFolder(const FtpAccount& account, const QString& folder, const StateListener& onState = {});

// What the operator is told of a failed transfer, in the system's words: "Internet - Failed!" when
// the remote file could not be created (no connection, log-in refused, no right to write) and
// "Upload - Failed!" when the server did not take the whole file, each followed on a new line by
// "Last Server Response : " and the server's last reply (what failed, when the server said
// nothing); "Error in FTPFile : " and the reason when the transfer could not start (a local file
// missing or unreadable, a bad name). Blank for a success.
QString failureText(const FtpResult& result);

} // namespace zorv::ftp
