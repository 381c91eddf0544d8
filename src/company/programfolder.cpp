#include "company/programfolder.h"
#include "company/companywizard.h"

#include "platform/db/database.h"
#include "platform/paths/paths.h"

#include <QFileInfo>

namespace zorv::security {

QStringList secureProgramFolder(const QString& mainDatabaseFile)
{
    QStringList problems;
    for (const QString& path : paths::restrictProgramFolder())
        problems << QStringLiteral("%1 cannot be made readable by its owner only.").arg(path);
    const QString file = mainDatabaseFile.isEmpty() ? paths::mainDatabaseFile() : mainDatabaseFile;
    if (!QFileInfo(file).isFile())
        return problems;
    try {
        db::Database main = db::Database::openSqlite(file);
        sealStoredPasswords(main);
        main.close();
    } catch (const std::exception& e) {
        problems << QStringLiteral("The database passwords of %1 could not be sealed: %2").arg(file, QString::fromUtf8(e.what()));
    }
    return problems;
}

} // namespace zorv::security
