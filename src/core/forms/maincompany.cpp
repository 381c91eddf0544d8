// The main window's company items (open, change, close, log off, change of date) and the items
// that start the companion programs or work on the open company's database.
#include "core/forms/mainf.h"
#include "core/forms/mainmenus.h"

#include "core/addonhandoff.h"
#include "core/companyopening.h"
#include "core/logincontext.h"
#include "core/menutable.h"
#include "foundation/context/menurights.h"
#include "foundation/common/messages.h"
#include "core/odbcsource.h"
#include "core/payrollcontextbuilder.h"
#include "core/settings.h"
#include "core/utilitymenus.h"
#include "platform/paths/paths.h"
#include "platform/process/outsideprograms.h"
#include "portal/datafile/portaldatafile.h"
#include "ui/formregistry.h"
#include "ui/menuform.h"
#include "ui/uiservices.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QToolBar>

namespace zorv {

// Reads ctx() at the moment of the call, so a caller changes the log-on context first and
// publishes afterwards.
void MAINF::publishSession()
{
    m_services->sessions().publish(sessionFrom(ctx()));
}

// The hook runs before publishing, so the published session describes the state after the closing.
// Without a hook the current context is still published.
void MAINF::closeCompany()
{
    if (m_hooks.closeCompany)
        m_hooks.closeCompany();
    publishSession();
}

// Reached through companyWindowHooks().companyOpened, which the constructor sets. The general menu
// switch comes first because the adjustments to single items below would otherwise be overwritten
// by it.
void MAINF::companyOpened()
{
    Set_Menu_Visibility(true);
    for (const char* name : {"mnuCompNew", "mnuCompUse"})
        if (QAction* a = menuItem(QLatin1String(name)))
            a->setVisible(false);
    const LoginContext& c = ctx();
    // This item and Othersm are used without a null test, so both names must stay in the menu
    // table.
    menuItem(QStringLiteral("ExportDataToTALVINm"))->setVisible(c.settingY(Setting::TalvinIntegrationRequiredYN));
    QAction* others = menuItem(QStringLiteral("Othersm"));
    const QString caption = c.setting(Setting::OtherModuleLinkedMenuCaption);
    // A blank setting leaves the caption the item already has.
    if (!caption.trimmed().isEmpty())
        others->setText(caption);
    // The item shows only when a program name is set; a caption alone does not bring it up.
    others->setVisible(!c.setting(Setting::OtherModuleLinkedMenuExeName).trimmed().isEmpty());
    // Items named by the open company's year (the tax forms under the law of that year).
    const SessionPtr session = sessionFrom(c);
    for (const MenuEntry& e : mainMenuEntries()) {
        // The item name is trimmed and upper-cased before the lookup, so captionItems() has to
        // hold its names in upper case.
        if (!FormRegistry::captionItems().contains(e.name.trimmed().toUpper()))
            continue;
        const QString caption = FormRegistry::caption(e.name, *session);
        // An empty registry caption falls back to the table's own. An item renamed for one
        // company's year thus gets its usual name back when the next company has none for it.
        if (QAction* a = menuItem(e.name))
            a->setText(caption.isEmpty() ? e.caption : caption);
    }
}

void MAINF::mnuCompDel_Click()
{
    Messages::info(QStringLiteral("Please Contact Your Administrator..."));
}

// Opens COMPANYF modally in mode "A". The mode is set before the form's own routines run, and the
// empty name passed to Form_Load_Event stands for no existing company.
void MAINF::mnuCompNew_Click()
{
    if (Func_Check_Forms_Visibile())
        return;
    MenuForm* form = formInstance(QStringLiteral("COMPANYF"));
    auto* company = dynamic_cast<CompanyFormApi*>(form);
    // Thrown when the registered form lacks the CompanyFormApi interface; builtInHandler catches
    // it and shows the error box.
    if (!company)
        throw std::logic_error("COMPANYF does not offer the company form's routines");
    form->MMODE = QStringLiteral("A");
    company->Visible_Invisible_Frame();
    form->setWindowTitle(QStringLiteral("New Company..."));
    company->Form_Load_Event(QString());
    showForm(form, true);
}

// Same path as mnuCompNew_Click, but in mode "M" and with the open company's name in both the
// title and the load.
void MAINF::mnuCompMod_Click()
{
    if (Func_Check_Forms_Visibile())
        return;
    MenuForm* form = formInstance(QStringLiteral("COMPANYF"));
    auto* company = dynamic_cast<CompanyFormApi*>(form);
    if (!company)
        throw std::logic_error("COMPANYF does not offer the company form's routines");
    form->MMODE = QStringLiteral("M");
    company->Visible_Invisible_Frame();
    form->setWindowTitle(QStringLiteral("Modify Company : ") + ctx().gCompanyName);
    // Code, year and server of an existing company cannot be changed.
    for (const char* n : {"MCOMPANY_CODE", "MFDATE", "MTDATE", "MSERVER_NAME"})
        if (auto* w = form->findChild<QWidget*>(QLatin1String(n)))
            w->setEnabled(false);
    company->Form_Load_Event(ctx().gCompanyName);
    showForm(form, true);
}

// Menus and toolbar go before the company is closed, so listeners to the published session already
// find the window in its logged-off state.
void MAINF::mnuLogOff_Click()
{
    if (Func_Check_Forms_Visibile())
        return;
    Set_Menu_Visibility(false);
    m_toolbar->setVisible(false);
    closeCompany();
}

void MAINF::mnuCompClose_Click()
{
    if (Func_Check_Forms_Visibile())
        return;
    Set_Menu_Visibility(false);
    m_toolbar->setVisible(false);
    if (m_hooks.closeCompany)
        m_hooks.closeCompany();
    // Runs after Set_Menu_Visibility(false), which sets the menu as a whole; these four items then
    // get the state wanted with no company open.
    for (const auto& [name, on] : {std::pair{"mnuLogOn", false}, {"mnuLogOff", true}, {"mnuCompNew", true},
                                   {"mnuCompUse", true}})
        if (QAction* a = menuItem(QLatin1String(name)))
            a->setVisible(on);
    closeCompany();
}

// The lock belongs to the handler's scope, so it covers the early returns and the error box as
// well as the normal way out.
void MAINF::ChangeDatem_Click()
{
    // No guard: the salary month moves inside the open company.
    ToolbarLock lock(*m_menus);
    try {
        if (!m_hooks.askText)
            return;
        const std::optional<QString> answer =
            m_hooks.askText(QStringLiteral("Change Login Date..."), QStringLiteral("Enter Login Date..."), ctx().gLoginDate);
        // Cancel arrives as no value and a blank entry as empty text; both leave the date as it
        // is.
        if (!answer || answer->trimmed().isEmpty())
            return;
        // Open forms hear of the new month, and of a company that could not be opened again.
        if (Change_Login_Date(*answer) || !ctx().companyOpen())
            publishSession();
    } catch (const std::exception& e) {
        Messages::error(0, failureDescription(e, ctx().gCompanyDb, QStringLiteral("The log-on date could not be changed.")),
                        QStringLiteral("MAINF"), QStringLiteral("ChangeDatem_Click"));
    }
}

// Returns true only when the program was really started. The order matters: the hand-off file must
// be there before the program runs, and addonProgramStarted, which by default arranges the file's
// later removal, follows a successful start.
bool MAINF::startCompanion(const QString& program, const QStringList& arguments, bool handOff)
{
    if (handOff && m_hooks.writeAddonConnectionFile)
        m_hooks.writeAddonConnectionFile();
    const QString path = programPath(program);
    // Tested before starting so that the user is told the full path that was looked for.
    if (!QFileInfo(path).isFile()) {
        Messages::info(notFoundText(path));
        return false;
    }
    const process::RunResult started = process::OutsidePrograms::instance().start(program, arguments);
    if (!started) {
        Messages::info(started.error);
        return false;
    }
    if (handOff && m_hooks.addonProgramStarted)
        m_hooks.addonProgramStarted();
    return true;
}

void MAINF::mnuAddon_rep_Click()
{
    // Written here too: the copy of the last log-on is removed after each start.
    startCompanion(QLatin1String(kAddonProgram), {}, true);
}

void MAINF::mnuAssetManagement_Click()
{
    startCompanion(QLatin1String(kAssetProgram), {}, true);
}

// otherModuleProgram gives an empty name when the setting cannot be used as a program name. The
// hand-off file is then still written here, since startCompanion is not reached, and the message
// quotes the setting as entered.
void MAINF::Othersm_Click()
{
    const QString program = otherModuleProgram(ctx());
    if (program.isEmpty()) {
        if (m_hooks.writeAddonConnectionFile)
            m_hooks.writeAddonConnectionFile();
        const QString name = ctx().setting(Setting::OtherModuleLinkedMenuExeName).trimmed();
        Messages::info(QStringLiteral("\"%1\" is not a program name of the program folder.").arg(name));
        return;
    }
    startCompanion(program, {otherModuleArgument(ctx())}, true);
}

// Stops quietly without a session and with a message when the company code setting is blank; the
// user must then confirm before anything is built.
void MAINF::createdataforwebsite_Click()
{
    const SessionPtr s = m_services->session();
    if (!s)
        return;
    if (s->setting(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed().isEmpty()) {
        Messages::info(portal::kNoPortalCompanyCodeMessage);
        return;
    }
    if (!Messages::question(portal::kCreateDataQuestion))
        return;
    portal::DataFileRequest request;
    request.workstation = s->computerName;
    request.personName = s->personName;
    // Either the add or the edit right is enough. With no rights source, a default MenuRights
    // decides.
    const MenuRights rights = m_hooks.rights ? m_hooks.rights->rights(QStringLiteral("createdataforwebsite")) : MenuRights{};
    request.mayRun = rights.add || rights.edit;
    request.ctcLineFailed = [](const std::exception& e) { Messages::error(e, QStringLiteral("MAINF"), QStringLiteral("Comit_Record")); };
    request.tell = [](const QString& note) { Messages::info(note); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Handles pending events once, so the wait cursor and the closed question box are drawn before
    // the long build blocks the window.
    QEventLoop().processEvents();
    portal::DataFileResult result;
    try {
        result = portal::buildPortalDataFile(s->payroll, request);
    } catch (...) {
        // Qt stacks override cursors, so the one set above needs one restore on this path too. The
        // exception then goes on to builtInHandler for its message.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The company's own responsible person stands for the log-on's until the company is next opened.
    if (result.companyPerson) {
        ctx().gPersonName = *result.companyPerson;
        publishSession();
    }
    // The notes come first and the outcome last, so the final box tells whether the file was made.
    for (const QString& note : result.notes)
        Messages::info(note);
    if (result.status == portal::DataFileStatus::Failed)
        Messages::error(0, result.message, QStringLiteral("MAINF"), QStringLiteral("createdataforwebsite_Click"));
    else
        Messages::info(result.message);
}

void MAINF::mnuConnetToVendor_Click()
{
    startCompanion(QLatin1String(kVendorProgram), {}, false);
}

// Calls the hook without a test: builtInHandler offers this item only while upgradeCompanyDatabase
// is set.
void MAINF::UpdateDatabasem_Click()
{
    try {
        m_hooks.upgradeCompanyDatabase();
    } catch (const std::exception& e) {
        Messages::error(0, failureText(e), QStringLiteral("MAINF"), QStringLiteral("UpdateDatabasem_Click"));
        return;
    }
    Messages::info(QStringLiteral("Database Updated"));
}

void MAINF::UPDATEODBCM_Click()
{
    // The company's data source for ODBC tools, in the user's ~/.odbc.ini. There are no control
    // libraries to register on this system, and the reports need no data source of their own.
    const LoginContext& c = ctx();
    OdbcWriteResult written;
    OdbcDataSource source;
    // Filled in before the attempt, so the advice on manual creation can name the file even when
    // an exception keeps writeOdbcDataSource from returning a result.
    written.file = userOdbcIniFile();
    try {
        // The password is not needed: it is never written.
        source = companyOdbcSource(companyLocation(c.gCompanyCode, c.gServerName, c.gDbUser, QString()), c.gCompanyName);
        written = writeOdbcDataSource(source);
    } catch (const std::exception& e) {
        // The failure is kept rather than shown at once; it is added to the manual instructions if
        // the user asks for them.
        written.message = failureText(e);
    }
    const QString file = QDir::toNativeSeparators(written.file);
    if (written.ok) {
        Messages::info(QStringLiteral("ODBC Successfully Updated...."));
        return;
    }
    // Yes shows the file to edit, with the error text below it if there is one; No shows the short
    // failure message.
    if (Messages::question(QStringLiteral("Do you wamt to create ODBC manually..."))) {
        Messages::info(QStringLiteral("Add the company's data source to ") + file
                       + (written.message.isEmpty() ? QString() : QStringLiteral("\n\n") + written.message));
        return;
    }
    Messages::info(QStringLiteral("ODBC Creation Failed.\nPlease Create It Manually."));
}

} // namespace zorv
