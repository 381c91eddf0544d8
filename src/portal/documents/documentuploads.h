#pragma once
#include "mail/documentrun.h"
#include "portal/upload/uploadcontext.h"

#include <QString>

// The portal's document uploads: each employee's salary slip, computation sheet and leave
// statement of the month, and the Form 16 certificates of the year kept in a folder.
//
// A PDF document is written fresh for each employee into a private temporary folder under the
// user's own folder, sent to the portal document folder under a random name and only then
// recorded in the portal table of its kind; the folder and everything in it is removed when the
// routine ends. A document that cannot be written is neither sent nor recorded. Every portal row
// read or written belongs to the company's portal code and is found by the month with its year.
namespace zorv::portal {

// The report engine's writers of the documents (the screens' libraries hand them in): each
// writes one PDF per named file into the folder it is given and says for each whether it did.
struct DocumentWriters {
    mailing::DocumentWriter salarySlip;        // the month's salary slip
    mailing::DocumentWriter computationSheet;  // the year's tax computation with the month's slip (computes first)
    mailing::DocumentWriter leaveStatement;    // the monthly register of paid leave
};

// What the documents print of the company, and the workstation whose tax work rows a
// computation leaves behind.
struct DocumentIdentity {
    QString companyName;    // setting 21 "Print Company Name", else the company's name
    QString address;        // the company record's address lines, the PIN after a "-"
    QString workstation;    // this computer's name
};
DocumentIdentity documentIdentity(const payroll::PayrollContext& ctx);

// "Salary Slip" with setting 46 other than "Y": the slip as a PDF into SSLIP. An employee who has
// a row for the month is passed over unless "Overwrite existing salary slips" is ticked.
UploadOutcome uploadSalarySlipPdfs(UploadContext& ctx, const DocumentWriters& writers);
// "Salary Slip" with setting 46 "Y": the HTML slip into SSLIP.REMARK (FILE_PATH emptied); every
// employee's row is written, found or added.
UploadOutcome uploadSalarySlipPages(UploadContext& ctx);
// "Computation" with setting 46 other than "Y": the computation sheet with the month's slip as a
// PDF into COMPSHEET; an employee with a row is always passed over. With "Save Local" the sheets
// go into the user's own folder and the portal is not touched.
UploadOutcome uploadComputationPdfs(UploadContext& ctx, const DocumentWriters& writers);
// "Computation" with setting 46 "Y": one tax computation of the employees, then each one's HTML
// sheet into COMPSHEET.REMARK (FILE_PATH emptied), found or added.
UploadOutcome uploadComputationPages(UploadContext& ctx);
// "Leave Statement": the monthly register of paid leave as a PDF into LEAVE_STMT, in the folder
// leave_stmt/; an employee with a row for the month is passed over. A statement that cannot be
// written or recorded ends the run by throwing, whatever "Skip Upload Errors" says; a transfer
// that fails passes the employee over.
UploadOutcome uploadLeaveStatements(UploadContext& ctx, const DocumentWriters& writers);
// "FORM16": the PDF files of the Form 16 panel's list (an empty list sends nothing) into FORM16,
// in the folder Form16/, one per employee and financial year. A file belongs to the employee
// whose EMP_NAME followed by ".PDF" is the file's name, whatever the case; an employee with a row
// for the year is passed over. Every file not sent is listed in `notices` ("Skipped <file> :
// <why>") and counted as skipped; a run that sent nothing is not `ok`.
UploadOutcome uploadForm16Files(UploadContext& ctx);

// Registers OSALARY_SLIP and OCOMPUTATION (PDF, or HTML when setting 46 is exactly "Y"),
// OLEAVE_STMT and OFORM16 with the upload's routine table.
void registerDocumentUploadRoutines(const DocumentWriters& writers);

} // namespace zorv::portal
