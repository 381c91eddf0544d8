#pragma once
#include <QString>
#include <optional>
#include <vector>

// The employee attachment folder "PHOTO<company code>/" in the program folder, with the
// sub-folders "PDF", "JPG" and "INCREMENT". Files are named by the employee's id; no table
// records them. Every path handed out lies inside that folder: a title or file name never
// leads outside it.
namespace zorv::employee {

// The folder (or its sub-folder "PDF", "JPG", "INCREMENT"), ending in '/'. Throws
// std::invalid_argument for a company code or sub-folder that is not a plain name.
QString attachmentFolder(const QString& companyCode, const QString& subFolder = {});
// Creates the folder and its three sub-folders where missing; false when one could not be made.
bool makeAttachmentFolders(const QString& companyCode);

enum class Attachment { Photo, JpgDocument, PdfDocument };
// <folder>/<id>.JPG, <folder>/JPG/<id>.JPG, <folder>/PDF/<id>.PDF
QString attachmentPath(const QString& companyCode, qint64 empId, Attachment kind);
// True when the chosen file's name ends in the kind's extension (JPG or PDF, any case).
bool extensionAccepted(Attachment kind, const QString& sourcePath);

// A file name that may be joined to a folder: not empty, no '/', '\\' or ':' (drive letters),
// not "." or "..", no control characters.
bool isPlainFileName(const QString& name);
// The path of a plain file name inside the folder; nothing for any other name, or when the
// path resolves (through links) outside the folder.
std::optional<QString> pathInside(const QString& folder, const QString& fileName);
// True when the path is a file inside the company's attachment folder.
bool isInsideAttachments(const QString& companyCode, const QString& path);

// One row of the attachments grid.
struct AttachmentRow {
    int srno = 0;
    QString title;     // "EMP" for a file named by the id alone
    QString file;      // the name without folder
    QString folder;    // the folder it was listed from, ending in '/'
};
// The employee's files: the PDF sub-folder, the JPG sub-folder, then the folder itself, each by
// name. A file belongs to the employee when the part of its name before the first '_' (or,
// without '_', before the last '.') is the id as a number; other files are passed over.
std::vector<AttachmentRow> listAttachments(const QString& companyCode, qint64 empId);

// The name a document added in the grid gets: "<id>_<title>_<ext>" (ext with its dot, from the
// source's last '.'), "<id>_<ext>" for the title "EMP". Nothing when the title would not make a
// plain file name or the source has no extension.
std::optional<QString> gridFileName(qint64 empId, const QString& title, const QString& sourcePath);

// Copies the source over the target (replacing it). The reason on failure, blank on success.
QString copyAttachment(const QString& sourcePath, const QString& targetPath);

// A file operation that failed: the system's error number (0 where it gives none) and the
// error's description.
struct FileFailure {
    int number = 0;
    QString description;
};
// Deletes the file; the failure when it could not (a file that is not there is one).
std::optional<FileFailure> removeAttachment(const QString& path);

} // namespace zorv::employee
