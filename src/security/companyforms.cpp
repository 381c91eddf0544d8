#include "security/companyforms.h"
#include "security/backupforms.h"
#include "security/companyform.h"
#include "security/companyswitch.h"

#include "ui/formregistry.h"
#include "core/forms/mainf.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QProcess>

namespace zorv::security {

CompanyFormHooks& companyFormHooks()
{
    static CompanyFormHooks hooks{
        [](QWidget* parent, const QString& filter, const QString& directory) {
            return QFileDialog::getOpenFileName(parent, QString(), directory, filter);
        },
        // "Software Will Be Restart...": the program starts itself again with the same arguments.
        [] {
            QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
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
