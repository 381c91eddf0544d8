/*
 * Holds the two callbacks through which the company forms reach the rest of the program, and makes
 * four forms available to the dispatch table by name. The callbacks sit in one shared object
 * handed out by reference, so replacing either one changes what later callers get.
 */
#include "security/forms/companyforms.h"
#include "security/forms/backupforms.h"
#include "security/forms/companyform.h"
#include "security/forms/companyswitch.h"

#include "ui/formregistry.h"
#include "core/forms/mainf.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>

namespace zorv::security {

CompanyFormHooks& companyFormHooks()
{
    static CompanyFormHooks hooks{
        // "Software Will Be Restart...": the program starts itself again with the same arguments.
        [] {
            // mid(1) drops the program's own path, which the new process would otherwise receive
            // as an extra argument.
            QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
            // exit(0) makes the event loop end; the calling handler still runs to its end.
            QCoreApplication::exit(0);
        },
        []() -> QWidget* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<MAINF*>(w))
                    return main->formInstance(QStringLiteral("LOGINF"));
            return nullptr;
        },
    };
    return hooks;
}

void registerCompanyForms()
{
    registerForm<COMPANYF>(QStringLiteral("COMPANYF"));
    registerForm<COMPUSEF>(QStringLiteral("COMPUSEF"));
    registerForm<frmBackUp>(QStringLiteral("frmBackUp"));
    registerForm<Restoredbf>(QStringLiteral("Restoredbf"));
}

} // namespace zorv::security
