#include "platform/paths/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zorv::paths {

namespace {

QString& overrideHome()
{
    static QString h;
    return h;
}

QString withSlash(QString p)
{
    p = QDir::cleanPath(p);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

} // namespace

QString home()
{
    if (!overrideHome().isEmpty())
        return overrideHome();
    const QString env = qEnvironmentVariable("ZORV_HOME");
    if (!env.isEmpty())
        return withSlash(QDir(env).absolutePath());
    return withSlash(QDir::homePath() + QStringLiteral("/.local/share/zorv"));
}

void setHome(const QString& folder)
{
    overrideHome() = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}

QString ensureHome()
{
    const QString h = home();
    QDir().mkpath(h);
    return h;
}

QString resolve(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = home();
    current.chop(1);
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QString chosen = part;
        if (part != QLatin1String(".") && part != QLatin1String("..")) {
            const QDir dir(current);
            if (!QFileInfo::exists(current + QLatin1Char('/') + part) && dir.exists()) {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                for (const QString& e : entries)
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        chosen = e;
                        break;
                    }
            }
        }
        current += QLatin1Char('/') + chosen;
    }
    if (rel.endsWith(QLatin1Char('/')) || parts.isEmpty())
        current += QLatin1Char('/');
    return current;
}

QString fromWindows(const QString& windowsPath)
{
    QString p = windowsPath.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter())
        p = p.mid(2);
    while (p.startsWith(QLatin1Char('/')))
        p = p.mid(1);
    return resolve(p);
}

QString folder(const QString& relative)
{
    QString f = resolve(relative);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    QDir().mkpath(f);
    return f;
}

QString mainDatabaseFile() { return resolve(QStringLiteral("MAINDB.db")); }
QString dataFolder() { return folder(QStringLiteral("DATA")); }
QString companyDatabaseFile(const QString& code) { return resolve(QStringLiteral("DATA/") + code + QStringLiteral(".db")); }
QString workFolder() { return folder(QStringLiteral("PrintReport")); }
QString reportsFolder() { return folder(QStringLiteral("REPORTS")); }
QString backupFolder() { return folder(QStringLiteral("BACKUP")); }

bool samePath(const QString& a, const QString& b)
{
    QString x = QDir::cleanPath(QString(a).replace(QLatin1Char('\\'), QLatin1Char('/')));
    QString y = QDir::cleanPath(QString(b).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return x.compare(y, Qt::CaseInsensitive) == 0;
}

} // namespace zorv::paths
