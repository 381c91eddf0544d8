/*
 * Joins the separate subsystems into one program at start. registerProgramForms calls the
 * registration routine of each subsystem and passes some of them callbacks, through which they
 * reach mail lookup, report rendering, the report catalogue or the session. connectMainWindow then
 * fills a hook of the finished main window and connects security to it. The order matters: main
 * registers first, builds the window next and connects it last, and report builders are registered
 * ahead of the report forms.
 */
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
#include "statutory/esi/esiregisters.h"
#include "statutory/esi/forms/esidf.h"
#include "statutory/registers/pfregisters.h"
#include "tax/forms/taxforms.h"
#include "tax/form16/form12b.h"
#include "tax/form16/form12ba.h"
#include "tax/form16/form16workbook.h"
#include "tax/form16/itr1.h"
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
#include "net/mxlookup.h"
#include "platform/mail/smtpmailer.h"

#include <stdexcept>


namespace zorv {

// The forms and menu handlers of the subsystems, registered before the main window is built.
void registerProgramForms()
{
    // A send without a mail server goes to the local domain's mail exchanger.
    mail::setExchangerLookup([](const QString& domain) {
        // Runs at each lookup, not at registration. Host and error are both copied into the mail
        // module's own answer type, so a failed lookup reaches the sender with its error text and
        // the mail code needs no knowledge of the net types.
        const net::MxLookupResult found = net::MXQuery(domain);
        return mail::ExchangerAnswer{found.host, found.error};
    });
    zorv::security::registerCompanyForms();
    zorv::security::registerSecurityForms();
    zorv::registerMasterLookupsAndCalendars();
    // Passes an address and not a copy, so the object that userRights() refers to must live as
    // long as anything that keeps the pointer.
    zorv::registerLocationForms(&zorv::security::userRights());
    zorv::registerMastersForms();
    zorv::registerHeadForms();
    zorv::registerEmployeeForms();
    zorv::registerLeaveForms();
    zorv::registerLoanForms();
    zorv::registerTrustLoanForms();
    zorv::registerProcessingForms();
    zorv::registerInputForms();
    zorv::registerAttendanceForms();
    zorv::registerTaxForms();
    zorv::registerSavingsForms();
    zorv::registerPortalDeclarationForms();
    zorv::registerPortalForms();
    // The callback reports by text: blank means the file was written, anything else is the error.
    // A failed render that gives no reason therefore gets a fixed sentence, since passing on its
    // blank error would read as success.
    zorv::portal::registerMoreUploadRoutines([](const zorv::payroll::PayrollContext& pc, const zorv::reports::ReportJob& job, const QString& file) {
        const zorv::reports::RenderResult r = zorv::reports::renderJobPdf(pc, job, file);
        return r.ok ? QString() : (r.error.isEmpty() ? QStringLiteral("The statement was not written") : r.error);
    });
    zorv::portal::registerDocumentUploadRoutines();
    zorv::registerUploadForm();
    zorv::portal::registerTableUploadRoutines();
    zorv::registerLeaveApprovalForm();
    zorv::registerClaimForms();
    zorv::registerDepositForms();
    // The workbook layouts of Form 16, Form 12BA, Form 12B and ITR-1, which the reports form makes.
    zorv::tax::form16::registerForm16Templates();
    zorv::tax::form16::registerForm12BATemplate();
    zorv::tax::form16::registerForm12BTemplate();
    zorv::tax::form16::registerItr1Template();
    zorv::registerEtdsForms();
    zorv::registerIncentiveForms();
    zorv::registerPfTrustForms();
    // Entered directly under its option name, without the callback that the report groups further
    // down are given.
    zorv::reports::registerReportBuilder(QStringLiteral("OPF_TRUST_SOA"), zorv::pftrust::PF_SOA);
    zorv::registerIncrementForms();
    zorv::registerOlderForms();
    zorv::registerEarlierBuilderForms();
    zorv::registerImportForms();
    zorv::registerBuilderForms();
    zorv::registerMailForms();
    zorv::registerAccountingForms();
    zorv::registerContractForms();
    // Report builders of other subsystems register before the report menus are wired.
    zorv::reports::registerRegisterReports([](const QString& option, zorv::reports::ReportBuilder builder) {
        // The builder arrives by value, so it can be moved on into the catalogue. The callback
        // lets the subsystem register under its own option names without calling the catalogue
        // itself; the three groups below use the same arrangement.
        zorv::reports::registerReportBuilder(option, std::move(builder));
    });
    zorv::reports::mis::registerMisReports([](const QString& option, zorv::reports::ReportBuilder builder) {
        zorv::reports::registerReportBuilder(option, std::move(builder));
    });
    zorv::ptax::registerPtaxReports([](const QString& option, zorv::reports::ReportBuilder builder) {
        zorv::reports::registerReportBuilder(option, std::move(builder));
    });
    zorv::registerPtaxForms();
    zorv::statutory::esi::registerEsiReports([](const QString& option, zorv::reports::ReportBuilder builder) {
        zorv::reports::registerReportBuilder(option, std::move(builder));
    });
    zorv::registerEsiForms();
    zorv::statutory::pf::registerPfRegisters(
        [](const QString& option, zorv::reports::ReportBuilder builder) {
            zorv::reports::registerReportBuilder(option, std::move(builder));
        },
        [](const zorv::payroll::PayrollContext& pc) {
            // The session is looked up when the callback runs, because at registration the main
            // window does not exist yet. Without a session there is no main database to ask, and
            // an empty PreviousYear is returned.
            const zorv::SessionPtr session = zorv::UiServices::current().session();
            return session ? zorv::statutory::pf::namedPreviousYear(pc, session->mainDb) : zorv::returns::PreviousYear{};
        });
    // Stays last: a report builder added to this function belongs above this call.
    zorv::reports::registerReportForms();
}

// Needs a window that is already built, and works on that one window only.
void connectMainWindow(MAINF& window)
{
    // Captures nothing and reads the login context on every call, so it upgrades the company open
    // at that moment, not the one open when the window was connected.
    window.hooks().upgradeCompanyDatabase = [] {
        const LoginContext& c = ctx();
        // Stops before the upgrade is given a database that is not open; whoever calls the hook
        // has to be ready for the exception.
        if (!c.companyOpen())
            throw std::runtime_error("No company is open.");
        schema::Upgrade_Company_Database(c.gCompanyDb, security::upgradeContext());
    };
    security::connectSecurity(window);
    // Comes after the hook and the security connections, so the refresh meets a window that is
    // fully connected.
    window.refreshAvailability();
}

} // namespace zorv
