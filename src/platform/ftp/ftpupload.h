#pragma once
#include <QString>

// Putting one file onto an FTP server.
namespace zorv::ftp {

enum class TransferMode { Binary, Ascii };

struct FtpAccount {
    QString host;            // host name or address
    int port = 21;           // 0 or less: 21
    QString user;
    QString password;        // never logged or put into an error text
    int timeoutSeconds = 30; // for the connection and for each reply of the server
};

struct FtpResult {
    bool ok = false;          // the remote file was created and the server took every byte
    bool fileOpened = false;  // the server accepted the store command: the remote file exists
    qint64 bytesSent = 0;
    QString error;            // blank on success
    QString lastResponse;     // the server's last reply, "226 Transfer complete." and the like
    explicit operator bool() const { return ok; }
};

// Logs on in passive mode, changes into `remoteFolder` (when not blank; a folder that cannot be
// entered is passed over and the file goes into the log-in folder), stores the local file there
// as `remoteName` and closes the connection. Each call has its own connection. Never throws.
// Line breaks in the folder or name, or a local file that cannot be read, are refused before
// anything is sent.
FtpResult uploadFile(const FtpAccount& account, const QString& localPath, const QString& remoteFolder,
                     const QString& remoteName, TransferMode mode = TransferMode::Binary);

} // namespace zorv::ftp
