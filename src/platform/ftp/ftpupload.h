#pragma once
#include <QString>

// Putting one file onto an FTP server.
namespace zorv::ftp {

enum class TransferMode { Binary, Ascii };

// What happens when the remote folder cannot be entered.
enum class FolderUse {
    EnterIfPossible,  // the file goes into the log-in folder instead
    CreateAndRequire, // the folder is made when missing; the file goes there or not at all
};

struct FtpAccount {
    QString host;            // host name or address
    int port = 21;           // 0 or less: 21
    QString user;
    QString password;        // never logged or put into an error text
    int timeoutSeconds = 30; // for the connection and for each reply of the server
};

struct FtpResult {
    bool ok = false;          // the remote file was created and the server took every byte
    bool started = false;     // the server was contacted (false: refused before anything was sent)
    bool fileOpened = false;  // the server accepted the store command: the remote file exists
    qint64 bytesSent = 0;
    QString error;            // blank on success
    QString lastResponse;     // the server's last reply, "226 Transfer complete." and the like
    explicit operator bool() const { return ok; }
};

// Logs on in passive mode, changes into `remoteFolder` (when not blank; with EnterIfPossible a
// folder that cannot be entered is passed over and the file goes into the log-in folder; with
// CreateAndRequire the folder is made when missing and the upload fails when it cannot be
// entered), stores the local file there
// as `remoteName` and closes the connection. Each call has its own connection. Never throws.
// Line breaks in the folder or name, or a local file that cannot be read, are refused before
// anything is sent.
FtpResult uploadFile(const FtpAccount& account, const QString& localPath, const QString& remoteFolder,
                     const QString& remoteName, TransferMode mode = TransferMode::Binary,
                     FolderUse folderUse = FolderUse::EnterIfPossible);

// What the operator is told of a failed transfer, in the system's words: "Internet - Failed!" when
// the remote file could not be created (no connection, log-in refused, no right to write) and
// "Upload - Failed!" when the server did not take the whole file, each followed on a new line by
// "Last Server Response : " and the server's last reply (what failed, when the server said
// nothing); "Error in FTPFile : " and the reason when the transfer could not start (a local file
// missing or unreadable, a bad name). Blank for a success.
QString failureText(const FtpResult& result);

} // namespace zorv::ftp
