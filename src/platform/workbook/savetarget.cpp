#include "platform/workbook/savetarget_p.h"

#include "platform/workbook/workbookerror.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zorv::workbook {

SaveTarget::SaveTarget(const QString& file)
    : m_info(file)
    , m_shown(QDir::toNativeSeparators(file))
{
    if (file.isEmpty() || m_info.isDir())
        throw WorkbookError(QStringLiteral("Cannot write the workbook \"%1\": it is not a file name.").arg(m_shown));
    if (!m_info.absoluteDir().exists())
        throw WorkbookError(QStringLiteral("Cannot write the workbook \"%1\": the folder does not exist.").arg(m_shown));
    // A name the file system cannot hold is told as such: the temporary file would otherwise be
    // made without a name and fail later for another reason.
    const QByteArray folder = QFile::encodeName(m_info.absolutePath());
    const long pathMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const qsizetype nameMax = pathMax > 0 ? qsizetype(pathMax) : 255;
    const qsizetype nameBytes = QFile::encodeName(m_info.fileName()).size();
    if (nameBytes > nameMax)
        fail(QStringLiteral("the name is too long for the file system (%1 bytes, at most %2)").arg(nameBytes).arg(nameMax));
    // The temporary file is "." + the name + ".XXXXXX" beside it; a name near the limit gets a
    // short one of its own.
    const QString tempBase = nameBytes + 8 <= nameMax ? m_info.fileName() : QStringLiteral("workbook");
    m_temp.setFileTemplate(m_info.absolutePath() + QStringLiteral("/.") + tempBase + QStringLiteral(".XXXXXX"));
    if (!m_temp.open())
        fail(m_temp.errorString());
}

void SaveTarget::fail(const QString& detail) const
{
    throw WorkbookError(QStringLiteral("Cannot write the workbook \"%1\": %2.").arg(m_shown, detail));
}

void SaveTarget::commit()
{
    // A workbook holds personal data: it is its owner's alone, as new (the temporary file is
    // created so) and when it replaces a file that others could read.
    if (!QFile::setPermissions(m_temp.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(QStringLiteral("its permissions cannot be set"));
    const QByteArray target = QFile::encodeName(m_info.absoluteFilePath());
    if (std::rename(tempName().constData(), target.constData()) != 0) {
        const int error = errno;
        fail(QString::fromLocal8Bit(std::strerror(error)));
    }
    m_temp.setAutoRemove(false);
}

} // namespace zorv::workbook
