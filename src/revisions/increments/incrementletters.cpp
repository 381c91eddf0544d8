#include "revisions/increments/incrementletters.h"
#include "employee/attachments.h"

#include <QFile>
#include <QFileInfo>

namespace zorv::revisions::increments {

QString letterPath(const payroll::PayrollContext& ctx, int documentId)
{
    if (documentId <= 0)
        return {};
    return employee::attachmentFolder(ctx.companyCode, QStringLiteral("INCREMENT")) + QString::number(documentId) + QStringLiteral(".JPG");
}

bool hasLetter(const payroll::PayrollContext& ctx, int documentId)
{
    const QString path = letterPath(ctx, documentId);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

LetterResult attachLetter(const payroll::PayrollContext& ctx, int documentId, const QString& sourcePath, bool mayEdit)
{
    if (!mayEdit)
        return {LetterStatus::NoRight, QStringLiteral("You have no right to change increments...")};
    if (documentId <= 0)
        return {LetterStatus::NotSaved, QStringLiteral("Save the increment before attaching its letter...")};
    if (!employee::extensionAccepted(employee::Attachment::JpgDocument, sourcePath))
        return {LetterStatus::NotJpeg, QStringLiteral("File Extension Should Be jpg....")};
    if (!employee::makeAttachmentFolders(ctx.companyCode))
        return {LetterStatus::Failed, QStringLiteral("The attachment folder cannot be made.")};
    const QString reason = employee::copyAttachment(sourcePath, letterPath(ctx, documentId));
    if (!reason.isEmpty())
        return {LetterStatus::Failed, reason};
    return {};
}

LetterResult deleteLetter(const payroll::PayrollContext& ctx, int documentId, bool mayEdit)
{
    if (!mayEdit)
        return {LetterStatus::NoRight, QStringLiteral("You have no right to change increments...")};
    if (!hasLetter(ctx, documentId))
        return {LetterStatus::Missing, QStringLiteral("No letter is attached...")};
    if (!QFile::remove(letterPath(ctx, documentId)))
        return {LetterStatus::Failed, QStringLiteral("The letter cannot be deleted: it may be open in another program.")};
    return {};
}

void removeLetter(const payroll::PayrollContext& ctx, int documentId)
{
    if (hasLetter(ctx, documentId))
        QFile::remove(letterPath(ctx, documentId));
}

} // namespace zorv::revisions::increments
