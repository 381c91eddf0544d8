#pragma once
#include "foundation/context/payrollcontext.h"
#include "mail/documentrun.h"
#include "platform/ftp/ftpupload.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

// The employees' folders on the FTP server of the settings "FTP IP", "FTP PORT", "FTP User Name"
// and "FTP Password": one folder per employee code directly in the FTP log-in folder, where the
// saved documents of the mail window are copied. And the texts of the FTP state line.
namespace zorv::mailing {

// The text the state line shows for a state of the FTP session: "Resolving Host", "Connected",
// ..., "Error: " and four blanks, the reply code, a line break, four blanks and the reply text
// for an error; the server's answer for a completed request.
QString ftpStateText(const ftp::StateReport& report);
// The same for a state number; numbers outside the table give "State = " and the number.
QString ftpStateText(int state, int responseCode = 0, const QString& responseText = {});

// The employee's folder on the server: his code, trimmed. Blank (no folder, no copy) when the
// code is blank, "." or "..", or holds "/", "\" or a control character, so that no code leads
// outside the log-in folder or into the folder of another code.
QString employeeFolderName(const QString& empCode);

// Makes one folder (ftp::makeFolder, or the window's off-thread wrapper of it).
using FolderMaker = std::function<ftp::FolderResult(const ftp::FtpAccount&, const QString&, const ftp::StateListener&)>;

struct FolderRunRequest {
    QList<int> pickedEmployees;           // empty: every employee with a salary month
    std::function<bool()> stopRequested;  // asked before each employee
    FolderMaker make;                     // blank: ftp::makeFolder
    ftp::StateListener onState;           // hears each folder's session
    std::function<void(const QString&)> warnPlainFtp; // told ftpNotice before the first request
};

struct FolderRunResult {
    QString refusal;        // the run did not start: the message to show
    int total = 0;          // employees taken
    int made = 0;           // folders made now
    int present = 0;        // folders that were there already
    std::vector<Failure> failures;
    bool cancelled = false;
    QString ftpNotice;      // the server is reached over plain FTP (the warning, once)
};

// The "Create Folder" run: every employee with a salary month (ATT row) in the company, or the
// picked ones, within the user's allotted locations, by code; one folder each on the FTP server.
// Refused with "FTP details not filled..." when the server is blank, and with "Source Record Not
// Found..." when nobody is taken; an SFTP server is refused (its copies make their folders). A
// code that cannot name a folder, or a folder the server would not make, is told to `onState`
// as an error report, listed with the reason, and the run goes on. `progress`
// is called with the position and the count before each employee. Throws only db::DbError.
FolderRunResult createEmployeeFolders(const payroll::PayrollContext& ctx, const FolderRunRequest& request,
                                      const std::function<void(int, int)>& progress = {});

} // namespace zorv::mailing
