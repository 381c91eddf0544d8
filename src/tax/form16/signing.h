#pragma once
#include "platform/process/outsideprograms.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// The hand-off of certificates to the digital-signing program: each employee's PDF is copied into
// the program folder's DigitalSign/UnSigned/ under its own name, the signing list FORM16.TXT names
// them, and only when every copy succeeded is the signing program started, its arguments a list.
namespace zorv::tax::form16 {

using ProgramStarter = std::function<process::RunResult(const QString& program, const QStringList& arguments)>;

// A PDF made for signing, the name its copy takes (Form 16: PAN_name) and what happens to a file
// of that name already in the folder: replaced (a rerun of the same certificate), or kept, the
// copy then taking the name with "-2", "-3"... Two copies of one hand-off never replace each other.
struct SigningPdf {
    QString pdf;
    QString name;
    bool replaceEarlier = false;
};

struct SigningRequest {
    QList<SigningPdf> pdfs;
    QString program;                           // inside the program folder; blank: DigitalSign/DigitalSign.exe
    bool clearFirst = false;                   // empty the folder of earlier PDFs and lists first
    bool startProgram = true;                  // false inside a batch, which starts the program once at its end
    ProgramStarter start;                      // empty: the program registry's start
};

// Handed: the PDFs are in the unsigned folder and the program is left to the batch to start.
enum class SigningStatus { Started, Handed, NothingToSign, CopyFailed, ProgramMissing, StartFailed };

struct SigningResult {
    SigningStatus status = SigningStatus::Started;
    QString message;           // for every status but Started
    QStringList files;         // the PDFs in the unsigned folder
    QString program;           // the program's full path
    QStringList arguments;     // what it was started with
};

// The unsigned folder (owner-only), ending in '/'.
QString unsignedFolder();
// Removes the PDFs and lists of the unsigned folder; a file that cannot be removed is passed over.
void clearUnsignedFolder();
// "<name>.pdf" for an employee: apostrophes dropped, characters a file name cannot hold made blanks.
QString signingFileName(const QString& employeeName);
// " Not Found..." after the program's path.
QString programMissingMessage(const QString& fullPath);

SigningResult handOffForSigning(const SigningRequest& request);
// Starts the signing program on what the unsigned folder holds (at the end of a batch whose runs
// left their PDFs there): Started, ProgramMissing or StartFailed with its message.
SigningResult startSigningProgram(const QString& program = {}, const ProgramStarter& start = {});

} // namespace zorv::tax::form16
