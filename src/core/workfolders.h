#pragma once
#include <QDate>
#include <QString>

// The program's work folders and the names of the files kept in them.
namespace zorv {

// The program folder, ending in '/'.
QString App_Path();
// "ZORVFILES/<MMMyy of the salary month>/" in the program folder, made when missing; returns it.
QString Make_Month_Files_Folder();
// The company's attachment folder "PHOTO<code>/" (or its sub-folder), ending in '/'. Throws
// db::DbError when the company code or the sub-folder is not a plain name.
QString Photo_Folder(const QString& subFolder = QString());
// Makes the attachment folder and its "PDF", "JPG" and "INCREMENT" sub-folders where missing.
void Make_Photo_Folders();
// The attachment file of a number: the photograph "<n>.JPG" for a blank kind, "INCREMENT/<n>.JPG",
// or "<kind>/<n>.<kind>" for any other kind.
QString Photo_File_Name(qint64 number, const QString& kind);
// Deletes the file when it exists; a failure shows its description. False on failure.
bool Delete_File(const QString& path);
// The PDF folder "PDF/" of the program folder.
QString PDF_Folder();
// Deletes every *.PDF file of the PDF folder (any letter case); failures are passed over.
void Delete_PDF_Files();
// The portal's file name of a per-employee PDF. Throws std::invalid_argument for an invalid
// date of birth or joining.
QString Make_PDF_File_Name(const QString& kind, const QDate& dateOfJoining, const QDate& dateOfBirth,
                           const QString& employeeName, qint64 departmentId, qint64 designationId,
                           const QString& fatherName, qint64 employeeId);
// The setting "Company Code To Print With Employee Code" followed by the code.
QString Employee_Code_With_Company(const QString& code);
// The mail signature: "signature_ESS.txt" for kind 1, else "signature.txt", in the program
// folder; blank when the file is missing.
QString Read_Mail_Signature(int kind);

} // namespace zorv
