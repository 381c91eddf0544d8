#include "app/programforms.h"
#include "company/programfolder.h"
#include "core/forms/mainf.h"
#include "foundation/common/messages.h"
#include "platform/paths/paths.h"
#include "schema/maindb.h"
#include "security/backup.h"
#include "ui/guardedapplication.h"
#include "ui/messageboxes.h"

#include <QApplication>
#include <memory>
#include "zorv_version.h"

int main(int argc, char** argv)
{
    zorv::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorv"));
    QApplication::setApplicationVersion(QStringLiteral(ZORV_VERSION));
    zorv::Messages::setScreen(&zorv::ScreenMessages::instance());

    try {
        zorv::paths::ensureHome();
        zorv::paths::workFolder();
        // The main settings database is created on first start and completed on every start.
        zorv::schema::ensureMainDatabase();
        for (const QString& problem : zorv::security::secureProgramFolder())
            qWarning("%s", qPrintable(problem));
        // What a killed backup or restore left in the program folder goes before anyone works.
        for (const QString& note : zorv::security::clearInterruptedBackupsAndRestores())
            qWarning("%s", qPrintable(note));
    } catch (const std::exception& e) {
        zorv::Messages::error(e, QStringLiteral("main"), QStringLiteral("main"));
        return 1;
    }

    zorv::registerProgramForms();
    std::unique_ptr<zorv::MAINF> window(zorv::Main());
    zorv::connectMainWindow(*window);
    if (qEnvironmentVariableIsSet("ZORV_EXIT_AFTER_START"))
        return 0;
    return app.exec();
}
