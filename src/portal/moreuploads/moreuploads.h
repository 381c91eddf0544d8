#pragma once
#include "portal/upload/uploadcontext.h"
#include "reports/reportjob.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// Upload routines of the portal: the month's CTC, attendance and reimbursement statements, the
// leave openings, the grade and shift masters, and the log-in mail with a one-time set-up code.
namespace zorv::portal {

// Writes a report job to a PDF file; returns the blank text on success, else why it failed. The
// screens hand in the report engine's renderer (reports::renderJobPdf).
using StatementWriter = std::function<QString(const payroll::PayrollContext&, const reports::ReportJob&, const QString& file)>;

// Registers OCTC, OATTENDANCE, OREMB, OLEAVE_OPENING, OGRADE_MASTER, OSHIFT_MASTER and
// OMAIL_USERNAME. The three statements are written through `writer`.
void registerMoreUploadRoutines(StatementWriter writer);

// --- leave openings, grades, shifts -------------------------------------------------------

// The company's EMPLEAVE rows of the salary month on the portal made equal to the openings:
// one row per employee (within the filter and allotted locations) and leave head held, with
// OP_QTY = the ledger before the month plus the month's "O/B" and "DUE" rows, ALLOTED = the
// month's "EARN" rows. Rows of the month that the run did not write are deleted, except those
// of employees outside the user's allotted locations. One transaction.
UploadOutcome uploadLeaveOpenings(UploadContext& ctx);

// The company's portal GRADE (SHIFT) rows made equal to the company's master, by ID: updated,
// added, and the company's rows of IDs no longer in the master deleted. One transaction.
UploadOutcome uploadGradeMaster(UploadContext& ctx);
UploadOutcome uploadShiftMaster(UploadContext& ctx);

// --- the month's statements ---------------------------------------------------------------

// The statement kinds and their portal tables.
enum class StatementKind { Ctc, Attendance, Reimbursement };

// One PDF per employee with an employee-month in the salary month, leavers too, written fresh
// into a private temporary folder under a random name, put into the portal document folder, and
// only then recorded in CTC, ATTENDANCE or REIMB. CTC and reimbursement statements skip an
// employee who has a row of the month; attendance statements rewrite the row. The type of each
// reimbursement statement is asked (UploadContext::askReimbursementType): "A" adds the salary
// heads, a blank answer leaves that employee without a statement and the run goes on.
UploadOutcome uploadStatements(UploadContext& ctx, StatementKind kind, const StatementWriter& writer);

// The attendance statements' start date check: blank when `start` is taken, else the refusal.
QString attendanceStartRefusal(const QDate& start, const QDate& monthStart);

// --- log-in mail ---------------------------------------------------------------------------

// How long a mailed set-up code stays valid.
inline constexpr int kSetupCodeDays = 7;

// The answer to "Please select the employees...": "A" or blank for all in service, "M" for
// those who joined in the salary month (any case, blanks around); std::nullopt for any other.
std::optional<bool> loginMailJoinersOnly(const QString& answer);

// A new one-time set-up code: 12 characters from an alphabet without look-alike characters.
QString newSetupCode();

// The letter of one employee (CRLF line ends).
struct LoginLetter {
    QString name, empCode, userName, companyCode, link, setupCode, signature;
    QDate validUntil;
};
QString loginLetterText(const LoginLetter& letter);

// Mails each employee in service (within the filter and allotted locations; with
// `mailJoinersOnly` only those who joined in the salary month) who has a portal log-in of this
// company and a mail address his user name, the portal link and a fresh set-up code: through the
// company's mail account when the setting "mail Send through SMTP option" is YES, otherwise
// through the desktop's mail program. The log-ins are read from the company's log-in table
// (USERMAN, or USER_MAN for TOVEK and MORVA). Only the code's hash is kept (its SETUP_CODE, with
// SETUP_CODE_UNTIL and MUST_CHANGE = 1), and only for letters the server (or the mail program)
// took. The trimmed link is saved in RCPNO.ESS_LINK.
UploadOutcome mailPortalLogins(UploadContext& ctx);

} // namespace zorv::portal
