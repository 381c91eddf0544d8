#pragma once
#include "foundation/context/payrollcontext.h"
#include "mail/mailaccount.h"
#include "platform/ftp/ftpupload.h"
#include "platform/mail/smtpmailer.h"
#include "tax/taxformnames.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The document mailing runs of the mail window (salary slip, slip with computation, computation
// sheet, Form 16): each chosen employee's document is written as a PDF into a private temporary
// folder, given its open password in-process, and mailed by SMTP (or saved into the document
// folder). The temporary folder is removed when the run ends, so no file of an earlier run is
// ever sent. The sent flag of the employee-month is set
// only after the server accepted the mail. Within a run no two employees share a file name: a
// name a rule gives twice (KOBARA's mailed names of codes 7 and 007, codes that differ only in
// case) is told apart by "~" and the employee's id before ".pdf".
namespace zorv::mailing {

enum class Output {
    Mail,    // "Send Mail": by SMTP, or through the desktop's mail program (see mailsThroughSmtp),
             // which attaches the protected copy kept in the document's own folder under EMail/
             // (EMail/SSLIP/, EMail/COMP/, EMail/COMPUTE/, EMail/FORM16/); either way the file
             // attached carries the mailed name (mailedDocumentName)
    SavePdf, // "Save as PDF": the protected copy goes to the document folder EMail/ (salary slips
             // into the folder of the setting "PDF Folder Name" when it names one, as written,
             // without a password, unless the client's own names keep them in EMail/; see
             // savedDocumentFiles) and, when the
             // setting "FTP IP" names a server, into the employee's folder there (named by the
             // employee code); the sent flag is set once that copy is whole
};

// The FTP server of the settings "FTP IP", "FTP User Name" and "FTP Password", on port 21 (an
// "sftp://" host on 22): the setting "FTP PORT" plays no part. std::nullopt when "FTP IP" is
// blank. Throws crypto::SecretError when the stored password does not open.
std::optional<ftp::FtpAccount> ftpAccountOf(const payroll::PayrollContext& ctx);
// Replaces the port of the mail window's FTP requests (21; 0 or less: 21) and returns the one it
// replaced; a test points it at its own loopback server.
int setMailFtpPort(int port);

// True when mail goes out by SMTP with the company's account (the setting "mail Send through SMTP
// option" YES, in any case); any other value, "Y" among them, opens each mail in the desktop's
// mail program (xdg-email), one per employee, for the user to send.
bool mailsThroughSmtp(const payroll::PayrollContext& ctx);

// The clock of the pause after a mail: milliseconds of a clock that never goes back.
using PauseClock = std::function<qint64()>;
// Waits until `clock` (blank: the default clock) has gone `seconds` on, asking `stop` all the
// while (the window keeps its events flowing in it); false when `stop` ended the wait.
bool waitSeconds(int seconds, const PauseClock& clock, const std::function<bool()>& stop);
// Replaces the default clock of waitSeconds (blank: the system's steady clock) and returns the
// one it replaced; a test's stand-in clock makes every pause end at once.
PauseClock setDefaultPauseClock(PauseClock clock);

// The pause after each delivery file is written, in seconds: the setting "Time Duration For Each
// Mail (sec)" as a number rounded to a whole one, a half to the even neighbour; 10 when that is
// less than 10 or the setting is blank or not a number.
int deliveryPauseSeconds(const QString& setting);

// The documents the mail window sends, each with the sent flag of the employee-month in ATT.
enum class Document {
    SalarySlip,                // "Salary Slip": flag MAILYN_SLIP
    SalarySlipWithComputation, // "Salary Slip With Computation": the computation sheet of the year to the
                               // month with the month's salary slip; flag MAILYN_COMP
    ComputationSheet,          // "Computation": the income-tax computation sheet of the year to the month; flag MAILYN_COMPUTE
    Form16,                    // "Form16": the year's Form 16 as computed to the month; flag MAILYN_FORM16
};

// The two documents of the salary month: they take the employees with a salary month, and
// without a pick only those whose flag is still 0. The other two take every employee of the year.
bool isSalaryMonthDocument(Document document);
// The pause after each mail sent by SMTP: 60 seconds for the salary slip with computation, the
// computation sheet and Form 16; none for the salary slip.
int pauseAfterSmtpMail(Document document);
// The document's sent flag column of ATT.
QString sentFlagColumn(Document document);

// Sends one message (mail::sendMail, or the window's off-thread wrapper of it).
using MailSender = std::function<mail::SendResult(const mail::SmtpAccount&, const mail::MailMessage&)>;

struct RunRequest {
    Document document = Document::SalarySlip;
    Output output = Output::SavePdf;
    QList<int> pickedEmployees; // empty: every employee of the month not yet sent
    QList<int> pickedLocations; // empty: every location (within the user's own)
    // Asked before each employee: true stops the run there, the message under way finished. Asked
    // too while the desktop's mail program is waited for (see mail::composeInMailClient): true
    // stops that wait and the run, the mail not counted as handed over.
    std::function<bool()> stopRequested;
    // Sends one message; blank: mail::sendMail. The window hands in one that sends off its own
    // thread and keeps its events flowing meanwhile.
    MailSender send;
    // Save mode over SFTP: asked about a server key not seen before; blank: refused.
    std::function<bool(const QString& keyType, const QString& fingerprint)> askNewHostKey;
    // Save mode: hears the states of each copy to the FTP server.
    std::function<void(const ftp::StateReport&)> ftpState;
    // Save mode: told as each copy to the FTP server starts, before its first state.
    std::function<void()> ftpCopyStarts;
    // Save mode: told the plain-FTP warning (ftpNotice) before anything is sent to the server.
    std::function<void(const QString&)> warnPlainFtp;
    // Mail by SMTP: a mail that did not go, told as it happens with the sender's own text
    // (kSendErrorMessage when it could not be attempted, else the server's reply); counted as
    // failed, not listed in `failures`. Blank: listed in `failures`.
    std::function<void(const QString& text)> tellSendFailure;
    // The clock of the pauses of the run (after each delivery file, deliveryPauseSeconds, and
    // after each mail sent by SMTP, pauseAfterSmtpMail); blank: the default clock. A pause asks
    // stopRequested all the while: true ends it and the run.
    PauseClock clock;
    // Waits the given seconds for a pause of the run; false when it was ended by a stop request.
    // Blank: waitSeconds on `clock`, asking stopRequested.
    std::function<bool(int seconds)> pause;
};

// One employee the run takes.
struct Recipient {
    int empId = 0;
    QString code, name, printName, email, pan;
    QDate dob;
};

// The employees the run of the request's document takes, ordered by code, within the user's
// allotted locations and the picked locations:
// - the salary month's documents: those with a salary month (ATT row) in the context's month;
//   without picked employees only those whose flag of the document is still 0;
// - the computation sheet and Form 16: every employee of the master, whatever the month, his
//   service and the document's flag.
std::vector<Recipient> documentRecipients(const payroll::PayrollContext& ctx, const RunRequest& request);

// Writes one PDF per employee into `folder` (a private folder the run owns), named as given
// (plain file names). The screens hand in the report engine's writer of the document.
struct DocumentFile {
    int empId = 0;
    QString fileName;
};
struct WrittenFile {
    bool ok = false;
    QString path;
    QString error;
};
using DocumentWriter = std::function<std::vector<WrittenFile>(const payroll::PayrollContext&, const std::vector<DocumentFile>&,
                                                              const QString& folder)>;

struct Failure {
    int empId = 0;
    QString code, name, reason;
};

struct RunResult {
    QString refusal;          // the run did not start: the message to show
    int total = 0;            // employees taken
    int sent = 0;             // mails the server accepted (mail) or files saved (save)
    int failed = 0;
    std::vector<Failure> failures; // by employee, with the reason
    QStringList savedFiles;   // save mode: the files written into the document folder
    bool cancelled = false;   // stopped at the operator's request: the message under way was cut
                              // (not flagged) and the rest were not attempted
    QString ftpNotice;        // save mode: the copies go by plain FTP (the warning, once; told to
                              // warnPlainFtp before the first copy)
    QString endedBy;          // the description of the failure that ended the run: in the slip
                              // with computation, computation sheet and Form 16 runs, a mail the
                              // desktop's mail program did not take (the employees before it keep
                              // their mails and flags, the rest were not attempted)
};

// The run's own procedure, as its error box names it: "SalarySlipExport",
// "SalarySlipWithCompExport", "ComputationExport", "FORM16_Export".
QString runProcedure(Document document);

// The certificate as the Form 16 mails name it: `ownName`, the mails' own short name ("Form16",
// "Form 16"), while the law of the year calls it Form No. 16; from the year the law names
// another form, that form's name ("Form No. 130" from the tax year 2026-27).
QString form16MailName(const tax::TaxFormNames& names, const QString& ownName);

// The subject: "Salary Slip For The Month Of Jun-24", "Computation With Salary Slip For The Month
// Of Jun-24", "Computation sheet For The Month Of Jun-24", "Form16 For The Month Of Jun-24" (from
// the tax year 2026-27 "Form No. 130 For The Month Of Jul-26").
QString documentSubject(Document document, const QDate& month);
// The body (CRLF line breaks): the salary slip's "Dear <name>,", a blank line, the announcement,
// a blank line and the signature; the other documents' "Dear <name>", the announcement, a blank
// line and the signature. Form 16's announcement names the certificate as the law in force for
// the month's year does.
QString documentBody(Document document, const QString& printName, const QDate& month, const QString& signature);
// The text of signature.txt in the program folder; blank when there is none.
QString mailSignature();
// The files of one employee's document saved as PDF (not mailed). The client word is the setting
// "Reports Folder Name" (trimmed, any case); "KOBARA" and "VEDRA" name their files their own way,
// any other word the general way. The first rule that applies names them:
// - KOBARA: the export <export stem><code to three digits>_<MMM-YY>.pdf, the delivery
//   <KOBARA stem><code>_<MMM-YYYY>.pdf ("SCOMP_007_Apr-20.pdf", "COMP7_Apr-2020.pdf");
// - VEDRA: both <code>.pdf;
// - a salary slip while the setting "PDF Folder Name" names a folder: both
//   <code>_<YYYY>_<month name>_Payslip.pdf, into that folder;
// - otherwise the export <export stem><company>_<code>_<MMM-YY>.pdf and the delivery
//   <stem><company>_<code>_<MMM-YYYY>.pdf ("SCOMP_AB12_7_Apr-20.pdf", "COMP_AB12_7_Apr-2020.pdf").
// Stems by document (export, delivery, KOBARA delivery): salary slip SSLIP_, SSLIP_, SSLIP_; slip
// with computation SCOMP_, COMP_, COMP; computation sheet SCOMPUTE_, COMPUTE_, COMPUTE; Form 16
// SFORM16_, FORM16_, FORM16. The code to three digits pads a numeric code of one or two digits
// with zeros (7 gives 007) and leaves any other as it is. A code of letters, digits, ".", "_" and
// "-" not beginning with "." stands as it is; any other character, a leading "." and "~" become
// "~" and the hex digits of their UTF-8 bytes ("a/b" gives "a~2Fb", "a b" "a~20b", ".5" "~2E5"),
// a blank code "~": two codes never give one name, and no name is hidden or blank.
struct SavedDocumentFiles {
    QString exportName;       // the unprotected document as written: it lives only in the run's private folder
    QString deliveryName;     // the protected copy that is kept
    bool inPdfFolder = false; // kept in the folder of "PDF Folder Name"; else in the document folder EMail/
};
SavedDocumentFiles savedDocumentFiles(Document document, const QString& client, bool pdfFolderNamed, const QString& companyCode,
                                      const QString& empCode, const QDate& month);
// The general delivery name: <stem>_<company>_<code>_<MMM-YYYY>.pdf.
QString savedDocumentName(Document document, const QString& companyCode, const QString& empCode, const QDate& month);

// The name a document is mailed under: <key>_<MMM-YY>_1.pdf, the key being the company code, "_"
// and the employee code; for the client KOBARA (setting "Reports Folder Name", any case) the
// employee code alone, a numeric one of fewer than three digits with leading zeros (7 gives
// 007); for VEDRA the employee code alone. The code stands as in savedDocumentFiles; any other
// character of the company code is replaced by "_". ("AB12_7_Apr-20_1.pdf", KOBARA "007_Apr-20_1.pdf".)
QString mailedDocumentName(const QString& client, const QString& companyCode, const QString& empCode, const QDate& month);

// The name of a salary slip saved into the folder of the setting "PDF Folder Name":
// <code>_<YYYY>_<month name>_Payslip.pdf ("E001_2024_June_Payslip.pdf"), the code standing as in
// savedDocumentFiles.
QString payslipFileName(const QString& empCode, const QDate& month);

// The message a run without the right to mail or save shows.
QString noRightText();

// Runs the mailing of the request's document: checks the user's right, the account (mail mode)
// and the recipients, then has `writer` write each employee's document, protects it and mails
// (or saves) it. A document the writer could not write sends nothing: the employee stays
// unflagged and is listed with the reason. `progress` is called with the position and the count
// after each employee. Throws only db::DbError.
RunResult runDocumentMailing(const payroll::PayrollContext& ctx, const RunRequest& request, const DocumentWriter& writer,
                             const std::function<void(int, int)>& progress = {});
// The same for the salary slip, whatever the request names.
RunResult runSalarySlipMailing(const payroll::PayrollContext& ctx, const RunRequest& request, const DocumentWriter& writer,
                               const std::function<void(int, int)>& progress = {});

} // namespace zorv::mailing
