#include "tax/form16/signing.h"
#include "platform/paths/paths.h"
#include "tax/taxoutput.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace zorv::tax::form16 {

namespace {

const QString kList = QStringLiteral("FORM16.TXT");

// The name a copy takes in the folder: its own unless a file holds it that may not be replaced
// (or another copy of the same hand-off took it), else the first free "-2", "-3"...
QString copyName(const QString& folder, const QString& fileName, bool replaceEarlier, const QStringList& taken)
{
    const auto free = [&](const QString& n) { return !taken.contains(n) && (replaceEarlier || !QFile::exists(folder + n)); };
    QString base = fileName;
    base.chop(4);
    QString name = fileName;
    for (int n = 2; !free(name); ++n)
        name = base + QStringLiteral("-%1.pdf").arg(n);
    return name;
}

} // namespace

QString unsignedFolder()
{
    return tax::signingFolder();
}

void clearUnsignedFolder()
{
    const QDir dir(unsignedFolder());
    for (const QString& f : dir.entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF"), QStringLiteral("*.txt"), QStringLiteral("*.TXT")}, QDir::Files))
        QFile::remove(dir.filePath(f));
}

QString signingFileName(const QString& employeeName)
{
    QString name = employeeName;
    name.remove(QLatin1Char('\''));
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral(" "));
    name = name.simplified();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("Form16"));
    return name + QStringLiteral(".pdf");
}

QString programMissingMessage(const QString& fullPath)
{
    return fullPath + QStringLiteral(" Not Found...");
}

SigningResult handOffForSigning(const SigningRequest& request)
{
    SigningResult result;
    const QString program = request.program.trimmed().isEmpty() ? tax::signingProgram() : request.program.trimmed();
    result.program = process::OutsidePrograms::locate(program);
    if (request.pdfs.isEmpty()) {
        result.status = SigningStatus::NothingToSign;
        result.message = QStringLiteral("Record Not Found...");
        return result;
    }
    const QString folder = unsignedFolder();
    if (request.clearFirst)
        clearUnsignedFolder();
    // Every copy first: the program sees the folder only once all of them are in place.
    QStringList copied;
    QStringList names;
    for (const auto& [pdf, employee, replaceEarlier] : request.pdfs) {
        const QString name = copyName(folder, signingFileName(employee), replaceEarlier, names);
        const QString target = folder + name;
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        // A file the copy replaces goes only once the copy is whole.
        const bool ok = QFile::exists(pdf) && QFile::copy(pdf, partial) && (!QFile::exists(target) || QFile::remove(target))
            && QFile::rename(partial, target);
        if (!ok) {
            QFile::remove(partial);
            for (const QString& f : copied)
                QFile::remove(f);
            result.status = SigningStatus::CopyFailed;
            result.message = QStringLiteral("The certificate of %1 could not be copied to %2; the signing program was not started.")
                                 .arg(employee, QDir::toNativeSeparators(folder));
            return result;
        }
        paths::restrictToOwner(target);
        copied << target;
        names << name;
    }
    QSaveFile list(folder + kList);
    if (list.open(QIODevice::WriteOnly)) {
        for (const QString& n : names)
            list.write(n.toLocal8Bit() + "\r\n");
        if (list.commit())
            paths::restrictToOwner(folder + kList);
    }
    result.files = copied;
    if (!request.startProgram) {
        result.status = SigningStatus::Handed;
        return result;
    }
    if (!process::OutsidePrograms::exists(program)) {
        result.status = SigningStatus::ProgramMissing;
        result.message = programMissingMessage(result.program);
        return result;
    }
    result.arguments = QStringList{folder} + copied;
    const process::RunResult started = request.start ? request.start(program, result.arguments)
                                                     : process::OutsidePrograms::instance().start(program, result.arguments);
    if (!started) {
        result.status = SigningStatus::StartFailed;
        result.message = started.error;
    }
    return result;
}

SigningResult startSigningProgram(const QString& requested, const ProgramStarter& start)
{
    SigningResult result;
    const QString program = requested.trimmed().isEmpty() ? tax::signingProgram() : requested.trimmed();
    result.program = process::OutsidePrograms::locate(program);
    if (!process::OutsidePrograms::exists(program)) {
        result.status = SigningStatus::ProgramMissing;
        result.message = programMissingMessage(result.program);
        return result;
    }
    const QString folder = unsignedFolder();
    const QDir dir(folder);
    for (const QString& f : dir.entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files, QDir::Name))
        result.files << dir.filePath(f);
    result.arguments = QStringList{folder} + result.files;
    const process::RunResult started = start ? start(program, result.arguments) : process::OutsidePrograms::instance().start(program, result.arguments);
    if (!started) {
        result.status = SigningStatus::StartFailed;
        result.message = started.error;
    }
    return result;
}

} // namespace zorv::tax::form16
