#include "portal/forms/portalloginforms.h"

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "foundation/portaldb/portalconnection.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"
#include "portal/portaldb/portallogins.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QDesktopServices>
#include <QLineEdit>

#include <optional>

namespace zorv {

namespace {

const char* const kFindItem = "FindUserNamePasswordm";
const char* const kLoginItem = "LoginWebSitem";
const char* const kListItem = "UserNamePasswordPrintm";

// The session when a company is open and the user holds the view right on the item.
SessionPtr allowedSession(UiServices& services, const char* item)
{
    const SessionPtr session = services.session();
    if (!session || !session->companyOpen())
        return nullptr;
    if (!security::hasRight(*session, QString::fromLatin1(item), security::Right::View)) {
        Messages::info(security::rightRefusedText());
        return nullptr;
    }
    return session;
}

// The portal database of the session's settings; a refusal is shown and gives a closed one.
db::Database openPortal(const Session& session)
{
    const portal::PortalSettings settings = portal::PortalSettings::fromSettings(session.payroll.settings);
    const portal::PortalRefusal refusal = settings.check(session.companyCode());
    if (refusal != portal::PortalRefusal::None) {
        Messages::info(portal::refusalText(refusal));
        return db::Database();
    }
    return portal::openPortalDatabase(settings, session.companyCode());
}

// Picks one employee; 0 when the lookup is cancelled.
int pickEmployee()
{
    QLineEdit name;
    QLineEdit id;
    Show_Employee_Help(&name, &id, QString(), SqlFragment());
    return name.text().trimmed().isEmpty() ? 0 : id.text().toInt();
}

// The employee's log-in, or nothing after the message that says why.
std::optional<portal::LoginLookup> lookUp(const Session& session, const db::Database& portalDb, int empId)
{
    const portal::LoginLookup r = portal::findPortalLogin(session.companyDb(), portalDb, session.payroll.settings, empId,
                                                          session.payroll.userLocations);
    if (r.outcome != portal::LoginLookupOutcome::Found) {
        Messages::info(portal::lookupMessage(r.outcome));
        return std::nullopt;
    }
    return r;
}

} // namespace

void Show_Portal_Login(UiServices& services, int empId)
{
    try {
        const SessionPtr session = allowedSession(services, kFindItem);
        if (!session || empId <= 0)
            return;
        db::Database portalDb = openPortal(*session);
        if (!portalDb.isOpen())
            return;
        if (const auto r = lookUp(*session, portalDb, empId))
            Messages::info(QStringLiteral("USER_NAME : ") + r->userName + QStringLiteral("\r\n") + QStringLiteral("COMPANY_CODE : ")
                           + r->companyCode);
        portalDb.close();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("MAINF"), QStringLiteral("FindUserNamePasswordm_Click"));
    }
}

void Open_Portal_Login_Page(UiServices& services, int empId)
{
    try {
        const SessionPtr session = allowedSession(services, kLoginItem);
        if (!session || empId <= 0)
            return;
        db::Database portalDb = openPortal(*session);
        if (!portalDb.isOpen())
            return;
        if (const auto r = lookUp(*session, portalDb, empId)) {
            const QUrl page = portal::portalLoginPage(portalDb, r->companyCode, r->userName);
            if (!page.isValid())
                Messages::info(QStringLiteral("The portal's web address is not set."));
            else
                QDesktopServices::openUrl(page);
        }
        portalDb.close();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("MAINF"), QStringLiteral("LoginWebSitem_Click"));
    }
}

void List_Portal_Logins(UiServices& services)
{
    try {
        const SessionPtr session = allowedSession(services, kListItem);
        if (!session)
            return;
        db::Database portalDb = openPortal(*session);
        if (!portalDb.isOpen())
            return;
        portal::PortalLoginsModel model;
        model.load(session->companyDb(), portalDb,
                   portal::PortalSettings::fromSettings(session->payroll.settings).companyCode, session->payroll.userLocations);
        portalDb.close();
        if (model.rowCount() == 0) {
            Messages::info(QStringLiteral("Source Record Not Found..."));
            return;
        }
        // A new workbook, shown by the desktop's spreadsheet program; the operator saves or
        // prints it. The passwords are sealed in the portal: no column carries one.
        workbook::WorkbookWriter book;
        workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
        workbook::CellStyle heading;
        heading.bold = true;
        heading.border = true;
        heading.hAlign = workbook::HAlign::Left;
        workbook::CellStyle cell = heading;
        cell.bold = false;
        sheet.setText(1, 1, QStringLiteral("User ID & Password"));
        sheet.merge(QStringLiteral("A1:C1"));
        sheet.setStyle(QStringLiteral("A1:C1"), heading);
        const int columns = model.columnCount();
        for (int c = 0; c < columns; ++c) {
            sheet.setText(2, c + 1, model.headerData(c, Qt::Horizontal).toString());
            sheet.setStyle(2, c + 1, heading);
        }
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                sheet.setText(r + 3, c + 1, model.index(r, c).data().toString());
                sheet.setStyle(r + 3, c + 1, cell);
            }
        sheet.autoFitColumns();
        const QString file = paths::freshFileName(paths::userOutputFolder(session->userName()), QStringLiteral("UserIdPassword"),
                                                  QStringLiteral(".xlsx"));
        book.save(file);
        services.openFile(file);
    } catch (const std::exception& e) {
        showPlainFailure(e);
    }
}

void registerPortalLoginHandlers()
{
    FormRegistry::addAction(QString::fromLatin1(kFindItem), [](MAINF&) {
        UiServices& services = UiServices::current();
        if (allowedSession(services, kFindItem))
            Show_Portal_Login(services, pickEmployee());
    });
    FormRegistry::addAction(QString::fromLatin1(kLoginItem), [](MAINF&) {
        UiServices& services = UiServices::current();
        if (allowedSession(services, kLoginItem))
            Open_Portal_Login_Page(services, pickEmployee());
    });
    FormRegistry::addAction(QString::fromLatin1(kListItem), [](MAINF&) { List_Portal_Logins(UiServices::current()); });
}

} // namespace zorv
