#include "core/mainf.h"
#include "core/messages.h"
#include "platform/db/database.h"
#include "platform/paths/paths.h"

#include <QApplication>
#include <memory>

namespace {

// The forms and menu handlers of the subsystems, registered before the main window is built.
void registerForms()
{
}

// The hooks of the main window into the parts of the program it calls.
void connectMainWindow(zorv::MAINF& window)
{
    window.refreshAvailability();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorv"));
    QApplication::setApplicationVersion(QStringLiteral(ZORV_VERSION));

    try {
        zorv::paths::ensureHome();
        zorv::paths::workFolder();
        // The main settings database is created on first start.
        zorv::db::Database mainDb = zorv::db::Database::openSqlite(zorv::paths::mainDatabaseFile());
        mainDb.close();
    } catch (const std::exception& e) {
        zorv::Messages::error(e, QStringLiteral("main"), QStringLiteral("main"));
        return 1;
    }

    registerForms();
    std::unique_ptr<zorv::MAINF> window(zorv::Main());
    connectMainWindow(*window);
    if (qEnvironmentVariableIsSet("ZORV_EXIT_AFTER_START"))
        return 0;
    return app.exec();
}
