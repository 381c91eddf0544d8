#pragma once
// Internal to the PDF layer: writing a finished PDF as a file its owner alone may read.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zorv::pdf {

// Writes `data` to `file`, owner-only (0600) from its first byte and whatever the mode of a file
// it replaces: written to a temporary file beside it and renamed over it only when whole.
// Returns blank, or the reason it failed.
inline QString writeOwnerOnlyFile(const QString& file, const char* data, qint64 size)
{
    const QFileInfo info(file);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return temp.errorString();
    if (temp.write(data, size) != size || !temp.flush())
        return temp.errorString();
    if (!temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("its permissions cannot be set");
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    temp.setAutoRemove(false);
    return {};
}

} // namespace zorv::pdf
