#include "app/programforms.h"
#include "attendance/forms/attendanceformsupport.h"
#include "builder/forms/frmrep_build2.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "foundation/common/messages.h"
#include "ui/messageboxes.h"
#include "ui/uiservices.h"
#include "employee/forms/employeeforms.h"
#include "masters/forms/calendarforms.h"
#include "masters/forms/locationform.h"
#include "payroll/leave/forms/cfleavef.h"
#include "loans/forms/loansforms.h"
#include "pftrust/forms/loanf.h"
#include "masters/forms/mastersforms.h"
#include "payroll/heads/forms/headforms.h"
#include "payroll/processing/forms/att1f.h"
#include "payroll/inputs/forms/inputforms.h"
#include "outputs/forms/reportrequests.h"
#include "pftrust/forms/pftrustforms.h"
#include "pftrust/pftruststatement.h"
#include "outputs/mis/statements.h"
#include "reports/registers/registers.h"
#include "reports/reportcatalogue.h"
#include "reports/render/reportrender.h"
#include "schema/maindb.h"
#include "schema/upgrade.h"
#include "security/forms/companyforms.h"
#include "security/forms/loginform.h"
#include "security/forms/loginsequence.h"
#include "company/programfolder.h"
#include "security/forms/securityforms.h"
#include "security/forms/currentrights.h"
#include "statutory/ptax/forms/ptaxf.h"
#include "statutory/ptax/ptaxreports.h"
#include "statutory/forms/returnforms.h"
#include "statutory/esi/esiregisters.h"
#include "statutory/esi/forms/esidf.h"
#include "statutory/registers/pfregisters.h"
#include "tax/forms/taxforms.h"
#include "tax/form16/forms/form16f.h"
#include "portal/declarations/forms/declforms.h"
#include "tax/savings/forms/savingsforms.h"
#include "portal/forms/frmnews.h"
#include "portal/moreuploads/moreuploads.h"
#include "portal/documents/writers/documentwriters.h"
#include "portal/upload/forms/uploadf.h"
#include "portal/upload/tableuploads.h"
#include "portal/leaveapproval/forms/leaveaprdf.h"
#include "portal/claims/forms/claimaprdf.h"
#include "tax/deposits/forms/depositforms.h"
#include "tax/etds/forms/etdsforms.h"
#include "revisions/incentives/forms/commf.h"
#include "revisions/increments/forms/incrf.h"
#include "older/forms/olderforms.h"
#include "builder/older/forms/frmrep_build.h"
#include "imports/forms/importforms.h"
#include "mail/forms/mailforms.h"
#include "accounting/forms/accountingforms.h"
#include "contract/forms/contractforms.h"
#include "platform/paths/paths.h"

#include <QApplication>
#include <QTimer>
#include <memory>
#include "zorv_version.h"

namespace {

// The hooks of the main window into the parts of the program it calls.
void connectMainWindow(zorv::MAINF& window)
{
    window.hooks().upgradeCompanyDatabase = [] {
        const zorv::LoginContext& c = zorv::ctx();
        if (!c.companyOpen())
            throw std::runtime_error("No company is open.");
        zorv::schema::Upgrade_Company_Database(c.gCompanyDb, zorv::security::upgradeContext());
    };
    zorv::security::connectSecurity(window);
    window.refreshAvailability();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
    } catch (const std::exception& e) {
        zorv::Messages::error(e, QStringLiteral("main"), QStringLiteral("main"));
        return 1;
    }

    zorv::registerProgramForms();
    std::unique_ptr<zorv::MAINF> window(zorv::Main());
    connectMainWindow(*window);
    if (qEnvironmentVariableIsSet("ZORV_EXIT_AFTER_START"))
        return 0;
    // A first start has no company to log on to: lead the user to the company wizard.
    if (!zorv::security::anyCompany())
        QTimer::singleShot(0, window.get(), [&window] { zorv::security::leadToCompanyWizard(*window); });
    return app.exec();
}
