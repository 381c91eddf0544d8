#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"
#include "platform/ftp/ftpupload.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

namespace zorv::ftp {
struct FtpAccount;
}

// What every routine of the portal upload shares: the run's context (company database, portal
// database, salary month, the operator's choices and employee filter), the outcome it reports,
// the employees it may cover and the way a document reaches the portal document folder.
//
// A routine is a plain function of the context; the upload form finds it by its option name
// ("OEMP_MASTER", "OSALARY_SLIP", ...) in the routine table that the program fills at start-up.
namespace zorv::portal {

// The upload form's employee filter: the names picked in its four boxes (empty: no narrowing).
// Choices in different boxes narrow each other; several names in one box widen the choice.
struct UploadFilter {
    QStringList locations;    // VEMP.LOCATION_NAME
    QStringList departments;  // VEMP.DEPT_NAME
    QStringList costCentres;  // VEMP.COST_CENTER
    QStringList employees;    // EMP.EMP_NAME
    bool isEmpty() const { return locations.isEmpty() && departments.isEmpty() && costCentres.isEmpty() && employees.isEmpty(); }
};

// The operator's ticks on the upload form.
struct UploadChoices {
    bool skipErrors = false;      // "Skip Upload Errors": a failing employee is listed and passed over
    bool saveLocal = false;       // "Save Local": documents only written locally, the portal left alone
    bool overwriteSlips = false;  // "Overwrite existing salary slips"
};

struct UploadContext {
    payroll::PayrollContext payroll;  // company database, salary month, settings, user and locations
    db::Database portal;              // the portal database (not open with "Save Local")
    QString portalCode;               // setting 12: COMPANY_CODE of every portal row
    UploadFilter filter;
    UploadChoices choices;
    QDate fromDate, toDate;           // the declaration window boxes (declaration locking only)
    QString companyEmail;             // the company's e-mail address of the main settings database
    QDate loginDate;                  // the log-on date: the creation date of new master rows
    QString form16Folder;             // the Form 16 panel's folder (Form 16 only)
    QStringList form16Files;          // the panel's list of PDF file names in that folder
    QDate attendanceStart;            // the attendance statements' first day (attendance only)
    std::function<QDate()> askAttendanceStart;  // when set, asked for that day as the attendance routine
                                                // starts (an invalid date: no date was entered)
    std::function<QString()> askReimbursementType;  // the reimbursement statement's type, asked per employee ("R"
                                                    // proposed; blank: none, no statement); may be empty ("R")
    QString essLink;                  // the "ESS Link" box (log-in mail only)
    bool mailJoinersOnly = false;     // log-in mail: only those who joined in the salary month
    std::function<void(int done, int total)> progress;  // the progress frame; may be empty
    std::function<bool()> cancelled;                    // true once the operator stops the run; may be empty
    ftp::HostKeyQuestion askNewHostKey;                 // SFTP: a server key not seen before; may be empty (refused)
    mutable QString ftpNotice;                          // the run's one warning about plain FTP, once a document went that way
    // A transfer to the portal folder that failed, told as it happens, one box at a time (the
    // server's last reply with the stop icon, the others without one); may be empty (the failure
    // is then listed with the run's failures).
    std::function<void(const QString& text, bool stopIcon)> tellTransferFailure;
    // A page of the portal (the HTML salary slip, the computation sheet) that could not be made,
    // told as it happens in the error box of its procedure ("GenerateSalarySlipHTML",
    // "GenerateComputationHTML"); the employee gets no row and the run goes on. May be empty (the
    // failure is then listed with the run's failures).
    std::function<void(const std::exception& e, const QString& procedure)> tellProcedureError;

    void step(int done, int total) const
    {
        if (progress)
            progress(done, total);
    }
    bool stopRequested() const { return cancelled && cancelled(); }
};

// What a routine reports. The form shows the notices and "Successfully Uploaded...." when `ok`
// holds and nothing failed, otherwise `message`, the failures and the notices. The counts are
// what the run did, for its callers; no box shows them.
struct UploadOutcome {
    bool ok = true;
    QString message;          // a refusal or notice the form shows ("Record Not Found in Transaction File..."); blank when none
    int written = 0;          // portal rows added or updated
    int removed = 0;          // portal rows deleted or marked deleted
    int skipped = 0;          // rows passed over on purpose (already there, nothing to send)
    QStringList failures;     // one line per failed employee or row: who, and why
    int toldFailures = 0;     // transfers and pages that failed and were told as they happened (not in `failures`)
    QStringList notices;      // what the operator must see however the run ended (names to fill
                              // in, files passed over, a log-in made)
    QStringList files;        // documents sent (or written locally with "Save Local")
};

using UploadRoutine = std::function<UploadOutcome(UploadContext&)>;

// A failure inside one named procedure of the upload form (LEAVE_MASTER, EDPSHead, ...): its
// error box names that procedure rather than the upload command.
class UploadProcedureError : public std::runtime_error {
public:
    UploadProcedureError(const std::exception& cause, QString procedure)
        : std::runtime_error(cause.what()), m_procedure(std::move(procedure))
    {
    }
    const QString& procedure() const { return m_procedure; }

private:
    QString m_procedure;
};

// The routine table, filled at start-up by each library that provides routines; looked up by
// the option name. A later registration under the same name replaces the earlier one.
void registerUploadRoutine(const QString& option, UploadRoutine routine);
UploadRoutine uploadRoutine(const QString& option);   // empty when none is registered
QStringList registeredUploadOptions();

// The condition of the upload filter together with the user's allotted locations, for a query
// that joins EMP and VEMP on EMP_ID: " AND ..." parts with every name bound (blank when there is
// nothing to narrow); the values are appended to `params`.
QString uploadEmployeeCondition(const UploadContext& ctx, db::Params& params);

// The employees an employee-driven routine covers, in employee-code order: with `monthOnly`
// those with an employee-month (ATT) in the salary month, otherwise every employee; narrowed by
// the filter and the user's allotted locations.
QList<int> uploadEmployees(const UploadContext& ctx, bool monthOnly);

// The month text of the portal's month-bound rows: the month's first day as "DD/MM/YYYY".
QString uploadMonthText(const QDate& anyDayOfMonth);

// The portal document folder: where a document goes and the path the portal's pages store.
struct PortalDocumentTarget {
    QString remoteFolder;  // relative to the FTP log-in folder, forward slashes, trailing slash ("myzorv/zorv/")
    QString pagePath;      // the portal pages' path of the folder ("../zorv/")
    bool ftpOnly = false;  // by FTP for every client, MORVA's own folder not used
};

// The portal FTP account of settings 53-55 and 66; std::nullopt when setting 53 is blank (there
// is no built-in account).
std::optional<ftp::FtpAccount> portalFtpAccount(const payroll::SettingValues& settings);

// What became of one document put into the portal document folder.
struct PutOutcome {
    QString why;        // blank on success, otherwise why it failed
    bool told = false;  // a failed transfer already told to the operator as it happened
    bool ok() const { return why.isEmpty(); }
};

// Puts one local document into the portal document folder under `remoteName` (blank: the local
// file's own name). Fails with why (a blank FTP setting, a missing file, the server's refusal); a
// refused transfer is told through `tellTransferFailure` when the context has it. For the portal
// company code "MORVA" the file is copied into the local folder named by setting 53 instead of
// being sent.
PutOutcome putPortalDocument(const UploadContext& ctx, const QString& localPath, const PortalDocumentTarget& target,
                             const QString& remoteName = {});

// Points the employee's document row of the month in `table` (a portal table of COMPANY_CODE,
// MONTH, EMP_ID, FILE_PATH) at `pagePath`: the row `rowId` when it is not 0, otherwise a new row.
void recordPortalDocument(const UploadContext& ctx, const QString& table, qint64 rowId, const QDate& month, qint64 empId,
                          const QString& pagePath);

// A fresh, random document file name: `kind` ("SLP", "CMP", "LST", ...), 16 random hex
// characters and the suffix (".PDF"). Never derived from the employee's code or birth date.
QString randomDocumentName(const QString& kind, const QString& suffix = QStringLiteral(".PDF"));

} // namespace zorv::portal
