#include "core/reporthookup.h"
#include "core/logincontext.h"
#include "core/messages.h"
#include "core/misc.h"
#include "core/settings.h"
#include "platform/paths/paths.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFileInfo>

namespace zorv {

namespace {

const QString kExtension = QStringLiteral(".json");

using report::isPlainName;

// The file of `relative` under the reports folder, matching each existing component without
// regard to case.
QString underReports(const QString& relative)
{
    QString base = ctx().gReportsFolder.trimmed();
    if (base.isEmpty())
        base = paths::reportsFolder();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString current = base;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        QString chosen = parts.at(i);
        const QDir dir(current);
        if (!QFileInfo::exists(current + chosen) && dir.exists()) {
            for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                if (entry.compare(chosen, Qt::CaseInsensitive) == 0) {
                    chosen = entry;
                    break;
                }
        }
        current += chosen;
        if (i + 1 < parts.size())
            current += QLatin1Char('/');
    }
    return current;
}

bool isFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

} // namespace

QString Report_File_Path_Default(const QString& reportName, const QString& subFolder)
{
    const QString client = ctx().setting(Setting::ReportsFolderName);
    if (!isPlainName(client) || !isPlainName(reportName))
        return QStringLiteral("ERR");
    const QString sub = subFolder.trimmed();
    if (!sub.isEmpty() && !sub.contains(QLatin1Char(',')) && isPlainName(sub)) {
        const QString path = underReports(client + QLatin1Char('/') + sub + QLatin1Char('/') + reportName + kExtension);
        if (isFile(path))
            return path;
    }
    return underReports(client + QLatin1Char('/') + reportName + kExtension);
}

QString Report_File_Path(const QString& reportName, QString& subFolder)
{
    subFolder = FastReplace(subFolder, QStringLiteral("'"), QString());
    // The name may come from a setting: it never leads out of the reports folder.
    if (!isPlainName(reportName))
        throw report::ReportError(reportName, {}, QStringLiteral("a report name may not name a folder"));
    const QString client = Report_File_Path_Default(reportName, subFolder);
    if (client != QLatin1String("ERR") && isFile(client) && !ctx().setting(Setting::ReportsFolderName).trimmed().isEmpty())
        return client;
    return underReports(reportName + kExtension);
}

void prcConnectSubReport(report::Report& report)
{
    try {
        const db::Database& db = ctx().gCompanyDb;
        if (!db.isOpen())
            throw db::DbError(QStringLiteral("No company is open"), report.name());
        report.setDatabase(db);
    } catch (const std::exception& e) {
        Messages::error(0, failureText(e), QStringLiteral("Module1"), QStringLiteral("prcConnectSubReport"));
    }
}

} // namespace zorv
