/*
 * Names and writes the text files of a salary month. monthTag turns the month into a folder name,
 * monthFilesFolder makes that folder, and returnFilePath builds a full path inside it. The folder
 * has to be made first, because returnFilePath throws when it is missing. textFileContent turns
 * lines into bytes, and writeFilesTogether puts finished contents in place through temporary
 * files.
 */
#include "statutory/returnfiles.h"
#include "platform/paths/paths.h"
#include "statutory/pfmembers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <cstdio>
#include <memory>

namespace zorv::returns {

QString monthTag(const QDate& month)
{
    return QLocale().toString(month, QStringLiteral("MMMyy"));
}

QString monthFilesFolder(const payroll::PayrollContext& ctx)
{
    if (!ctx.monthStart.isValid())
        throw ReturnsError(QStringLiteral("No salary month is open."));
    // The parent gets a call of its own, so that it goes through ownerOnlyFolder as well as the
    // month folder inside it.
    paths::ownerOnlyFolder(QStringLiteral("ZORVFILES"));
    return paths::ownerOnlyFolder(QStringLiteral("ZORVFILES/") + monthTag(ctx.monthStart));
}

QString companyFileCode(const QString& companyCode)
{
    QString out;
    // Other characters are dropped, not replaced: "AB/12-x" gives "AB12-x", and a code with no
    // allowed character gives an empty part.
    for (QChar c : companyCode)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') || c == QLatin1Char('-'))
            out += c;
    return out;
}

QString returnFilePath(const payroll::PayrollContext& ctx, const QString& prefix, const QString& codePart, const QDate& runDate,
                       const QString& suffix)
{
    if (!ctx.monthStart.isValid())
        throw ReturnsError(QStringLiteral("No salary month is open."));
    QString folder = paths::resolve(QStringLiteral("ZORVFILES/") + monthTag(ctx.monthStart));
    if (!QFileInfo(folder).isDir())
        throw ReturnFileError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // An invalid run date falls back to today; 5 March 2024 is written as "050324".
    const QDate day = runDate.isValid() ? runDate : QDate::currentDate();
    return folder + prefix + codePart + QLatin1Char('_') + day.toString(QStringLiteral("ddMMyy")) + suffix;
}

QByteArray textFileContent(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toLatin1();
        out += "\r\n";
    }
    return out;
}

void writeFilesTogether(const std::vector<PendingFile>& files)
{
    std::vector<std::unique_ptr<QTemporaryFile>> temps;
    for (const PendingFile& f : files) {
        // The temporary file sits in the target's own folder, so the later rename does not have to
        // move data between file systems.
        const QFileInfo target(f.path);
        auto temp = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                                     QStringLiteral(".XXXXXX"));
        // QTemporaryFile creates the file readable and writable by its owner only.
        if (!temp->open() || temp->write(f.content) != f.content.size() || !temp->flush())
            throw ReturnFileError(QStringLiteral("The file %1 could not be written: %2").arg(f.path, temp->errorString()));
        temp->close();
        temps.push_back(std::move(temp));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const QByteArray from = QFile::encodeName(temps[i]->fileName());
        const QByteArray to = QFile::encodeName(files[i].path);
        if (std::rename(from.constData(), to.constData()) != 0)
            throw ReturnFileError(QStringLiteral("The file %1 could not be written.").arg(files[i].path));
        // The temporary name is gone after the rename, so the object must no longer try to remove
        // it when it is destroyed.
        temps[i]->setAutoRemove(false);
    }
}

QString successText(const QString& path)
{
    return QStringLiteral("Successfully Generated File : ") + QDir::toNativeSeparators(path);
}

} // namespace zorv::returns
