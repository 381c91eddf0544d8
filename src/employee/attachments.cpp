#include "employee/attachments.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace zorv::employee {

namespace {

bool plainFolderName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,40}$"));
    return re.match(name).hasMatch();
}

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QString attachmentFolder(const QString& companyCode, const QString& subFolder)
{
    if (!plainFolderName(companyCode))
        throw std::invalid_argument("attachment folder: the company code is not a plain name");
    QString rel = QStringLiteral("PHOTO") + companyCode + QLatin1Char('/');
    if (!subFolder.isEmpty()) {
        if (!plainFolderName(subFolder))
            throw std::invalid_argument("attachment folder: the sub-folder is not a plain name");
        rel += subFolder + QLatin1Char('/');
    }
    return withSlash(paths::resolve(rel));
}

bool makeAttachmentFolders(const QString& companyCode)
{
    bool ok = QDir().mkpath(attachmentFolder(companyCode));
    for (const char* sub : {"PDF", "JPG", "INCREMENT"})
        ok = QDir().mkpath(attachmentFolder(companyCode, QLatin1String(sub))) && ok;
    return ok;
}

QString attachmentPath(const QString& companyCode, qint64 empId, Attachment kind)
{
    const QString id = QString::number(empId);
    switch (kind) {
    case Attachment::Photo: return attachmentFolder(companyCode) + id + QStringLiteral(".JPG");
    case Attachment::JpgDocument: return attachmentFolder(companyCode, QStringLiteral("JPG")) + id + QStringLiteral(".JPG");
    case Attachment::PdfDocument: return attachmentFolder(companyCode, QStringLiteral("PDF")) + id + QStringLiteral(".PDF");
    }
    return {};
}

bool extensionAccepted(Attachment kind, const QString& sourcePath)
{
    const QString ext = sourcePath.right(3).toUpper();
    return kind == Attachment::PdfDocument ? ext == QLatin1String("PDF") : ext == QLatin1String("JPG");
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    return true;
}

std::optional<QString> pathInside(const QString& folder, const QString& fileName)
{
    if (!isPlainFileName(fileName))
        return std::nullopt;
    const QString root = withSlash(QDir::cleanPath(folder));
    const QString path = QDir::cleanPath(root + fileName);
    if (!path.startsWith(root))
        return std::nullopt;
    // A link inside the folder must not lead out of it.
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonicalRoot = withSlash(QFileInfo(root).canonicalFilePath());
        if (!info.canonicalFilePath().startsWith(canonicalRoot))
            return std::nullopt;
    }
    return path;
}

bool isInsideAttachments(const QString& companyCode, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString root = withSlash(QFileInfo(attachmentFolder(companyCode)).canonicalFilePath());
    return root.size() > 1 && info.canonicalFilePath().startsWith(root);
}

std::vector<AttachmentRow> listAttachments(const QString& companyCode, qint64 empId)
{
    std::vector<AttachmentRow> out;
    if (empId == 0)
        return out;
    const QString id = QString::number(empId);
    const QString folders[] = {attachmentFolder(companyCode, QStringLiteral("PDF")),
                               attachmentFolder(companyCode, QStringLiteral("JPG")), attachmentFolder(companyCode)};
    int srno = 0;
    for (const QString& folder : folders) {
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        for (const QString& n : files) {
            const int underscore = n.indexOf(QLatin1Char('_'));
            const int k = underscore >= 0 ? underscore : n.lastIndexOf(QLatin1Char('.'));
            if (k <= 0)
                continue;
            bool ok = false;
            const qint64 owner = n.left(k).toLongLong(&ok);
            if (!ok || owner != empId)
                continue;
            AttachmentRow row;
            row.srno = ++srno;
            if (n.startsWith(id + QLatin1Char('_'))) {
                const int dot = n.lastIndexOf(QLatin1Char('.'));
                const int from = k + 1;
                row.title = dot > from ? n.mid(from, dot - from) : QString();
            } else {
                row.title = QStringLiteral("EMP");
            }
            row.file = n;
            row.folder = folder;
            out.push_back(row);
        }
    }
    return out;
}

std::optional<QString> gridFileName(qint64 empId, const QString& title, const QString& sourcePath)
{
    const QString sourceName = QFileInfo(sourcePath).fileName();
    const int dot = sourceName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString ext = sourceName.mid(dot);
    const QString id = QString::number(empId);
    const QString name = title.trimmed().toUpper() == QLatin1String("EMP")
        ? id + QLatin1Char('_') + ext
        : id + QLatin1Char('_') + title + QLatin1Char('_') + ext;
    if (!isPlainFileName(title) && title.trimmed().toUpper() != QLatin1String("EMP"))
        return std::nullopt;
    if (!isPlainFileName(name) || name.contains(QLatin1String("..")))
        return std::nullopt;
    return name;
}

QString copyAttachment(const QString& sourcePath, const QString& targetPath)
{
    if (!QFileInfo(sourcePath).isFile())
        return QStringLiteral("The file %1 cannot be read.").arg(sourcePath);
    const QString tmp = targetPath + QStringLiteral(".part");
    QFile::remove(tmp);
    QFile source(sourcePath);
    if (!source.copy(tmp))
        return source.errorString();
    // The copy holds the employee's papers: its owner's alone, whatever the chosen file allowed.
    if (!QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QFile::remove(tmp);
        return QStringLiteral("The file %1 cannot be written.").arg(targetPath);
    }
    if (QFileInfo::exists(targetPath) && !QFile::remove(targetPath)) {
        QFile::remove(tmp);
        return QStringLiteral("The file %1 cannot be replaced.").arg(targetPath);
    }
    if (!QFile::rename(tmp, targetPath)) {
        QFile::remove(tmp);
        return QStringLiteral("The file %1 cannot be written.").arg(targetPath);
    }
    return {};
}

std::optional<FileFailure> removeAttachment(const QString& path)
{
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    std::error_code error;
    if (!std::filesystem::remove(file, error) && !error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!error)
        return std::nullopt;
    return FileFailure{error.value(), QString::fromLocal8Bit(error.message().c_str())};
}

} // namespace zorv::employee
