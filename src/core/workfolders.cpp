#include "core/workfolders.h"
#include "core/logincontext.h"
#include "core/messages.h"
#include "core/misc.h"
#include "core/settings.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <stdexcept>

namespace zorv {

namespace {

void requirePlainName(const QString& name, const char* what)
{
    if (!db::isSafeIdentifier(name))
        throw db::DbError(QStringLiteral("Invalid %1").arg(QLatin1String(what)), name);
}

QString photoRoot()
{
    const QString code = ctx().gCompanyCode;
    requirePlainName(code, "company code");
    return QStringLiteral("PHOTO") + code;
}

} // namespace

QString App_Path()
{
    return paths::home();
}

QString Make_Month_Files_Folder()
{
    const QString month = QLocale().toString(ctx().gMonthStart, QStringLiteral("MMMyy"));
    paths::folder(QStringLiteral("ZORVFILES"));
    return paths::folder(QStringLiteral("ZORVFILES/") + month);
}

QString Photo_Folder(const QString& subFolder)
{
    QString rel = photoRoot() + QLatin1Char('/');
    if (!subFolder.isEmpty()) {
        requirePlainName(subFolder, "folder name");
        rel += subFolder + QLatin1Char('/');
    }
    QString path = paths::resolve(rel);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void Make_Photo_Folders()
{
    const QString root = photoRoot();
    paths::folder(root);
    for (const char* sub : {"PDF", "JPG", "INCREMENT"})
        paths::folder(root + QLatin1Char('/') + QLatin1String(sub));
}

QString Photo_File_Name(qint64 number, const QString& kind)
{
    const QString n = QString::number(number);
    if (kind.isEmpty())
        return Photo_Folder() + n + QStringLiteral(".JPG");
    if (kind == QLatin1String("INCREMENT"))
        return Photo_Folder(kind) + n + QStringLiteral(".JPG");
    return Photo_Folder(kind) + n + QLatin1Char('.') + kind;
}

bool Delete_File(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return true;
    if (!file.remove()) {
        Messages::info(file.errorString());
        return false;
    }
    return true;
}

QString PDF_Folder()
{
    QString path = paths::resolve(QStringLiteral("PDF/"));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void Delete_PDF_Files()
{
    QDir dir(PDF_Folder());
    if (!dir.exists())
        return;
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.endsWith(QLatin1String(".PDF"), Qt::CaseInsensitive))
            dir.remove(f);
}

QString Make_PDF_File_Name(const QString& kind, const QDate& dateOfJoining, const QDate& dateOfBirth,
                           const QString& employeeName, qint64 departmentId, qint64 designationId,
                           const QString& fatherName, qint64 employeeId)
{
    if (!dateOfJoining.isValid() || !dateOfBirth.isValid())
        throw std::invalid_argument("Make_PDF_File_Name: invalid date of birth or joining");
    const QString id = QString::number(employeeId);
    const QString dd = dateOfBirth.toString(QStringLiteral("dd"));
    const QString mm = dateOfBirth.toString(QStringLiteral("MM"));
    const QString yy = dateOfJoining.toString(QStringLiteral("yy"));
    const int months = 12 * (dateOfJoining.year() - dateOfBirth.year()) + (dateOfJoining.month() - dateOfBirth.month());
    QString name = Employee_Code_With_Company(id) + id + dd + yy + QString::number(designationId) + mm
        + fatherName.left(1) + yy + QString::number(departmentId) + mm + employeeName.mid(3, 1) + kind
        + QString::number(months) + ctx().gMonthStart.toString(QStringLiteral("yyMMdd"));
    name = FastReplace(name, QStringLiteral("."), QString());
    name = FastReplace(name, QStringLiteral(" "), QString());
    return name + QStringLiteral(".PDF");
}

QString Employee_Code_With_Company(const QString& code)
{
    return ctx().setting(Setting::CompanyCodeToPrintWithEmployeeCode) + code;
}

QString Read_Mail_Signature(int kind)
{
    const QString file = paths::resolve(kind == 1 ? QStringLiteral("signature_ESS.txt") : QStringLiteral("signature.txt"));
    QFile f(file);
    if (!QFileInfo(file).isFile())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(f.errorString().toStdString());
    return QString::fromUtf8(f.readAll());
}

} // namespace zorv
