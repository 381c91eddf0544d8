/*
 * Provides the plumbing the upload routines share: a locked table that finds a routine by option
 * name, the SQL that picks the employees of a run, and the delivery of one document with the
 * portal row that points at it. The employee query and its bound values are built side by side, so
 * the order in which parts are appended matters. A document is either copied into a local folder
 * or sent by FTP, and the outcome tells the caller whether the operator has already heard of a
 * failure. Putting a document does not touch the portal database; recording its path is a separate
 * call.
 */
#include "portal/upload/uploadcontext.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "platform/ftp/ftpsettings.h"
#include "platform/ftp/ftpupload.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlRecord>

namespace zorv::portal {


namespace {

// The functions below hold `lock` for each access to `routines`.
struct RoutineTable {
    QMutex lock;
    QMap<QString, UploadRoutine> routines;
};

RoutineTable& routineTable()
{
    // Built on first use, so a registration made during static initialisation elsewhere still
    // finds a constructed table.
    static RoutineTable table;
    return table;
}

// " AND <column> IN (?,..)" for a non-empty list of names.
QString namesIn(const QString& column, const QStringList& names, db::Params& params)
{
    if (names.isEmpty())
        return {};
    // Values are bound in the order of their placeholders: two departments give two marks and
    // append two values. `column` goes into the SQL as text, so it must stay a fixed name and
    // never be operator input.
    for (const QString& n : names)
        params << n;
    return QStringLiteral(" AND %1 IN (%2)").arg(column, payroll::placeholders(names.size()));
}

} // namespace

void registerUploadRoutine(const QString& option, UploadRoutine routine)
{
    RoutineTable& t = routineTable();
    QMutexLocker guard(&t.lock);
    t.routines.insert(option, std::move(routine));
}

UploadRoutine uploadRoutine(const QString& option)
{
    RoutineTable& t = routineTable();
    QMutexLocker guard(&t.lock);
    // Hands back a copy, so the routine runs after the lock is released and may use the table
    // itself. An unknown option yields an empty function, which the caller must test before
    // calling.
    return t.routines.value(option);
}

QStringList registeredUploadOptions()
{
    RoutineTable& t = routineTable();
    QMutexLocker guard(&t.lock);
    return t.routines.keys();
}

// `params` may already hold values for earlier marks in the caller's query, so the returned text
// must follow those marks.
QString uploadEmployeeCondition(const UploadContext& ctx, db::Params& params)
{
    QString sql;
    sql += namesIn(QStringLiteral("VEMP.LOCATION_NAME"), ctx.filter.locations, params);
    sql += namesIn(QStringLiteral("VEMP.DEPT_NAME"), ctx.filter.departments, params);
    sql += namesIn(QStringLiteral("VEMP.COST_CENTER"), ctx.filter.costCentres, params);
    sql += namesIn(QStringLiteral("EMP.EMP_NAME"), ctx.filter.employees, params);
    sql += payroll::userLocationFilter(ctx.payroll, params);
    return sql;
}

QList<int> uploadEmployees(const UploadContext& ctx, bool monthOnly)
{
    db::Params params;
    QString sql = QStringLiteral("SELECT EMP.EMP_ID FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID WHERE EMP.EMP_ID > 0");
    if (monthOnly) {
        // EXISTS keeps an employee to one row however many ATT rows fall in the month. Its two
        // dates are bound before the filter's names because their marks come first.
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM ATT WHERE ATT.EMP_ID = EMP.EMP_ID AND ATT.MONTH >= ? AND ATT.MONTH <= ?)");
        params << ctx.payroll.monthStart << ctx.payroll.monthEnd;
    }
    sql += uploadEmployeeCondition(ctx, params);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    QList<int> ids;
    for (const QSqlRecord& r : ctx.payroll.db.rows(sql, params))
        ids << r.value(0).toInt();
    return ids;
}

QString uploadMonthText(const QDate& anyDayOfMonth)
{
    if (!anyDayOfMonth.isValid())
        return {};
    // 17 March 2024 becomes "01/03/2024".
    return QDate(anyDayOfMonth.year(), anyDayOfMonth.month(), 1).toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<ftp::FtpAccount> portalFtpAccount(const payroll::SettingValues& settings)
{
    return ftp::accountFromSettings(settings.text(Setting::FTPIP), settings.text(Setting::FTPPORT),
                                    settings.text(Setting::FTPUserName), settings.text(Setting::FTPPassword));
}

PutOutcome putPortalDocument(const UploadContext& ctx, const QString& localPath, const PortalDocumentTarget& target,
                             const QString& remoteName)
{
    const QFileInfo local(localPath);
    if (!local.isFile())
        return {QStringLiteral("The document %1 was not written").arg(local.fileName())};
    const QString name = remoteName.isEmpty() ? local.fileName() : remoteName;
    // The name is joined to a folder below, so one such as "../x.pdf" would land outside it.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        return {QStringLiteral("The document name %1 is not a plain file name").arg(name)};

    // On this branch `remoteFolder` plays no part: the document goes directly into the configured
    // folder.
    if (!target.ftpOnly && ctx.portalCode == QLatin1String("MORVA")) {
        // This client keeps its portal documents in a folder of its own network, named by "FTP IP"
        // (a path of this computer, or a Windows path taken inside the program folder).
        const QString folder = ctx.payroll.settings.text(Setting::FTPIP).trimmed();
        if (folder.isEmpty())
            return {QStringLiteral("Please Configure FTP IP in Controls...")};
        const QString dir = folder.startsWith(QLatin1Char('/')) ? folder : paths::fromWindows(folder);
        if (!QDir().mkpath(dir))
            return {QStringLiteral("Cannot make the folder %1").arg(dir)};
        const QString to = QDir(dir).filePath(name);
        // QFile::copy refuses to overwrite, so an earlier document of the same name has to go
        // first.
        QFile::remove(to);
        if (!QFile::copy(localPath, to))
            return {QStringLiteral("Cannot copy %1 into %2").arg(local.fileName(), dir)};
        return {};
    }

    std::optional<ftp::FtpAccount> account;
    try {
        account = portalFtpAccount(ctx.payroll.settings);
    } catch (const ftp::FtpSettingError& e) {
        // A port that is no number fails the transfer as it is tried, in a box of its own.
        const QString why = QStringLiteral("Error in FTPFile : ") + QString::fromStdString(e.what());
        if (!ctx.tellTransferFailure)
            return {why, false};
        ctx.tellTransferFailure(why, false);
        // `told` is true so that the caller need not list the same failure again.
        return {why, true};
    }
    if (!account)
        return {QStringLiteral("Please Configure FTP IP in Controls...")};
    account->askNewHostKey = ctx.askNewHostKey;
    // Filled only while blank, so a run with many documents keeps one warning. It is set before
    // the transfer and stays even if that fails.
    if (ctx.ftpNotice.isEmpty())
        ctx.ftpNotice = ftp::plainFtpWarning(*account);
    const ftp::FtpResult r = ftp::uploadFile(*account, localPath, target.remoteFolder, name, ftp::TransferMode::Binary,
                                             ftp::FolderUse::CreateAndRequire);
    if (r.ok)
        return {};
    const QString why = ftp::failureText(r);
    if (!ctx.tellTransferFailure)
        return {why, false};
    // Box by box: what failed, then the server's last reply with the stop icon.
    const qsizetype reply = why.indexOf(QLatin1String("\nLast Server Response : "));
    if (reply < 0) {
        ctx.tellTransferFailure(why, false);
    } else {
        // "Cannot store\nLast Server Response : 550" splits at index 12: the first box shows
        // "Cannot store", and the + 1 drops the line break from the second.
        ctx.tellTransferFailure(why.left(reply), false);
        ctx.tellTransferFailure(why.mid(reply + 1), true);
    }
    return {why, true};
}

void recordPortalDocument(const UploadContext& ctx, const QString& table, qint64 rowId, const QDate& month, qint64 empId,
                          const QString& pagePath)
{
    // The company code in the condition keeps a row id of another company from being changed.
    // `table` is inserted as text, so it must be a fixed name.
    if (rowId != 0)
        ctx.portal.execute(QStringLiteral("UPDATE %1 SET FILE_PATH = ? WHERE ID = ? AND COMPANY_CODE = ?").arg(table),
                           {pagePath, rowId, ctx.portalCode});
    else
        ctx.portal.execute(QStringLiteral("INSERT INTO %1 (COMPANY_CODE, MONTH, EMP_ID, FILE_PATH) VALUES (?, ?, ?, ?)").arg(table),
                           {ctx.portalCode, month, empId, pagePath});
}

QString randomDocumentName(const QString& kind, const QString& suffix)
{
    QString hex;
    // Each round pads a 64-bit number to 16 hex digits and keeps the first 8, so two rounds always
    // give 16 characters. Without the zero padding a small number could come out shorter.
    for (int i = 0; i < 2; ++i)
        hex += QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')).left(8);
    return kind + QLatin1Char('_') + hex.toUpper() + suffix;
}

} // namespace zorv::portal
