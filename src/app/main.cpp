#include "platform/db/database.h"
#include "platform/paths/paths.h"
#include "core/messages.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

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

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zorv Payroll"));
    window.setCentralWidget(new QMdiArea(&window));
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Version No  : ") + QStringLiteral(ZORV_VERSION)));
    window.resize(1024, 700);
    window.show();
    if (qEnvironmentVariableIsSet("ZORV_EXIT_AFTER_START"))
        return 0;
    return app.exec();
}
