#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqlfragment.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/upload/uploadcontext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The upload form's model: its options, the settings it checks, the run that hands one option to
// its routine, and the company's mail account on the portal.
namespace zorv::portal {

// One option of the upload form, in the order the run tests them.
struct UploadOption {
    QString name;      // "OEMP_MASTER"
    QString caption;   // "Employee Master"
};

// The twenty options. For the portal company code "MORVA" OCTC reads "Annual Sheet"; with setting
// 28 blank OATTENDANCE is left out.
std::vector<UploadOption> uploadOptions(const payroll::SettingValues& settings);

// The quoted, comma-separated list a picker writes into a filter box, as names.
QStringList pickedNames(const QString& quotedList);

// The four filter boxes' pickers. Each lists only employees of the user's allotted locations; the
// employee list (every employee's name, namesakes included) follows the locations and departments
// already chosen; the others list the distinct names of their column.
enum class UploadPicker { Employees, Departments, Locations, CostCentres };
SqlFragment uploadPickerQuery(const payroll::PayrollContext& ctx, UploadPicker picker, const UploadFilter& chosen);

// The names of the PDF files in a folder (any letter case of ".pdf"), by name.
QStringList pdfFilesIn(const QString& folder);

// The portal's address for employees as the company keeps it (RCPNO.ESS_LINK); blank when none.
QString companyEssLink(const db::Database& company);

// What the operator asked for.
struct UploadRequest {
    QString option;                 // blank: none chosen
    UploadFilter filter;
    UploadChoices choices;
    QDate fromDate, toDate;         // the declaration window boxes (invalid: not a date)
    QString form16Folder;
    QStringList form16Files;
    QDate attendanceStart;          // the attendance statements' first day (attendance only)
    std::function<QDate()> askAttendanceStart; // asked for that day when the attendance routine starts
    std::function<QString()> askReimbursementType; // the reimbursement statement's type, asked per employee
    QString essLink;                // the "ESS Link" box (log-in mail only)
    bool mailJoinersOnly = false;   // log-in mail: only those who joined in the salary month
    ftp::HostKeyQuestion askNewHostKey; // SFTP: asked about a server key not seen before
    std::function<void(const QString& text, bool stopIcon)> tellTransferFailure; // a failed transfer, box by box, as it happens
    std::function<void(const std::exception& e, const QString& procedure)> tellProcedureError; // a page that failed, as it happens
};

// What the run needs of the session.
struct UploadSessionFacts {
    payroll::PayrollContext payroll;
    QString companyEmail;
    QDate loginDate;
};

enum class UploadStop {
    None,
    Setting,           // a portal setting is blank (refusal holds the message)
    NoOption,          // "Please Select Atleast One Option...."
    NotAvailable,      // the option's routine is not part of this program
};

// The first refusal before the question, in the run's order: the four settings (unless "Save
// Local"), then the option.
struct UploadCheck {
    UploadStop stop = UploadStop::None;
    QString refusal;
    bool ok() const { return stop == UploadStop::None; }
};
UploadCheck checkUpload(const payroll::SettingValues& settings, const UploadRequest& request);
// The refusal of a portal setting left blank (Setting::CompanyCodeToPrintWithEmployeeCode,
// WebSiteServerName, WebSiteDatabaseName, WebSiteDatabaseUserName). Blank for another.
QString portalSettingRefusal(int setting);

struct UploadRunResult {
    UploadOutcome outcome;
    bool form16Panel = false;       // OFORM16 chosen: the panel is to be shown; nothing ran yet
    QString ftpNotice;              // documents went by plain FTP: the warning to show once
};

// The run after the operator's Yes: opens the portal (unless "Save Local"), brings its tables up
// to date and writes the company's row, records the salary month as the company's processing
// date, then runs the option's routine (for OFORM16 only the steps before it). Throws PortalError
// or db::DbError; what the routine reports comes back in the outcome.
UploadRunResult runUpload(const UploadSessionFacts& facts, const UploadRequest& request,
                          const std::function<void(int done, int total)>& progress = {});

// Runs the Form 16 routine over the panel's folder and files, with the portal open.
UploadRunResult runForm16Upload(const UploadSessionFacts& facts, const UploadRequest& request,
                                const std::function<void(int done, int total)>& progress = {});

// The company's SMTP account on the portal (its COMPANY row). The password is kept sealed and
// never handed back: `passwordStored` says whether one is kept.
struct PortalMailAccount {
    QString server, user, email;
    bool passwordStored = false;
};
enum class MailAccountOutcome { Done, MasterNotUploaded };
// "Master Not UPloaded...Please Upload First Then Try To Configure..." ("" for Done).
QString mailAccountMessage(MailAccountOutcome outcome);

// Reads the account; MasterNotUploaded when the company has no portal row.
MailAccountOutcome readMailAccount(const db::Database& portal, const QString& portalCode, PortalMailAccount& account);
// Saves the account as typed; a blank `password` keeps the stored one, `clearPassword` removes it.
MailAccountOutcome saveMailAccount(const db::Database& portal, const QString& portalCode, const PortalMailAccount& account,
                                   const QString& password, bool clearPassword = false);

} // namespace zorv::portal
