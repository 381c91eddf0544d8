/*
 * Feeds the log-on form with years, companies and dates from the main database, and carries one
 * log-on from the typed date to an open company with a known user. DefaultLogin passes its
 * arguments to runLogin, which opens the company, checks its revision, reads the user and applies
 * the rights before it judges the age of the password. The steps share the LoginContext of ctx(),
 * so their order matters: a step may read what an earlier one stored there. The result is a
 * LoginOutcome, and refused() clears the user when a name, password or company is turned down.
 */
#include "security/forms/loginsequence.h"
#include "platform/crypto/passwordhash.h"
#include "security/passwordpolicy.h"
#include "security/userrights.h"

#include "core/companyopening.h"
#include "core/connections.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "foundation/common/messages.h"

#include <algorithm>
#include "core/payrollcontextbuilder.h"
#include "core/salarycycle.h"
#include "core/settings.h"
#include "platform/db/database.h"
#include "platform/paths/paths.h"
#include "schema/seeds.h"
#include "schema/upgrade.h"

#include <QAction>
#include <QFile>
#include <QSqlRecord>
#include <QToolBar>

namespace zorv::security {

namespace {

// Opens the main database on first need, so the lists work before a log-on has run. It may still
// be closed afterwards, so callers test isOpen() before they query.
const db::Database& mainDb()
{
    LoginContext& c = ctx();
    if (!c.gMainDb.isOpen())
        Open_Main_Database();
    return c.gMainDb;
}

QDate parseDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

void setVisible(MAINF* main, const char* name, bool visible)
{
    if (!main)
        return;
    if (QAction* a = main->menuItem(QLatin1String(name)))
        a->setVisible(visible);
}


// Steps 14, 15 and 17: the status bar and the menu items that follow settings and the user.
void settingMenus(MAINF* main, const QString& userName)
{
    // Three items follow their setting both ways. mnuATTENDANCE is only switched on here, and
    // mnuCompClose only off, for a user who is not the administrator; otherwise both keep the
    // state they came with.
    const LoginContext& c = ctx();
    Show_Last_Processed_Month();
    setVisible(main, "HODMasterm", c.setting(Setting::ReportsFolderName).toUpper() == QLatin1String("QUILLET"));
    setVisible(main, "MnuAccountConfiguration", c.settingYes(Setting::MailSendThroughSMTPOption));
    if (!c.setting(Setting::OtherModuleLinkedMenuCaption).trimmed().isEmpty())
        setVisible(main, "mnuATTENDANCE", true);
    if (!isAdministrator(userName))
        setVisible(main, "mnuCompClose", false);
    setVisible(main, "mnuEDPS_ACCOUNT_MAPPING", c.settingY(Setting::ShowEDPSAccountMappingYN));
}

// A refused log-on leaves no company open: nobody is logged on and the working menus go.
LoginOutcome refused(MAINF* main, LoginOutcome outcome)
{
    // Does not close the company: a caller that has one open calls Close_Company first. The
    // outcome passes through unchanged, so callers can clear the state and return in one
    // statement.
    LoginContext& c = ctx();
    c.gUserId = 0;
    c.gUserName.clear();
    c.gUserLocationFilter = SqlFragment();
    c.gUserLocationList.clear();
    if (main)
        main->Set_Menu_Visibility(false);
    return outcome;
}

} // namespace

// Takes the values as they stand in the context at the time of the call, so runLogin builds it
// only after Open_Company has succeeded.
schema::UpgradeContext upgradeContext()
{
    const LoginContext& c = ctx();
    schema::UpgradeContext u;
    u.companyCode = c.gCompanyCode;
    u.companyName = c.gCompanyName;
    u.fyStart = c.gFYStart;
    u.fyEnd = c.gFYEnd;
    u.monthStart = c.gMonthStart;
    u.headPF = c.gHeadPF;
    u.headVPF = c.gHeadVPF;
    u.headESIC = c.gHeadESIC;
    u.headTDS = c.gHeadTDS;
    u.headGSLI = c.gHeadGSLI;
    if (!c.gBasicHeads.isEmpty())
        u.basicHeads = c.gBasicHeads;
    u.previousYearDatabase = c.setting(Setting::PreviousYearDatabaseShortName);
    u.reportsFolderName = c.setting(Setting::ReportsFolderName);
    u.overtimePayableHead = c.setting(Setting::OverTimePayableHead);
    u.averageWorkingDays = c.settingNumber(Setting::AverageWorkingDay);
    u.notice = [](const QString& text) { Messages::plain(text); };
    return u;
}

// The name is compared without regard to case, and the && stops there for other users, so the hash
// is checked only for the seeded administrator. A missing row gives false.
bool initialPasswordInUse(const db::Database& company, int userId)
{
    const auto user = company.row(QStringLiteral("SELECT USER_NAME, PASSWORD FROM USERMAN WHERE ID = ?"), {userId});
    return user && user->value(0).toString().compare(schema::adminUserName(), Qt::CaseInsensitive) == 0
        && crypto::verifyPassword(user->value(1).toString(), schema::initialAdminPassword());
}

void installPasswordVerifier()
{
    // The argument orders differ: the verifier receives the typed password first, while
    // crypto::verifyPassword wants the stored hash first.
    setPasswordVerifier([](const QString& typed, const QString& stored) { return crypto::verifyPassword(stored, typed); });
}

QStringList financialYears()
{
    QStringList out;
    const db::Database& m = mainDb();
    if (!m.isOpen())
        return out;
    // Years are padded to four digits, so the other functions can cut an entry with left(4) and
    // right(4). A year from 01/04/2024 to 31/03/2025 becomes "2024-2025".
    for (const QSqlRecord& r :
         m.rows(QStringLiteral("SELECT DISTINCT FDATE, TDATE FROM COMPANY WHERE COMPANY_NAME <> '' ORDER BY FDATE DESC")))
        out << QStringLiteral("%1-%2").arg(db::toDate(r.value(0)).year(), 4, 10, QLatin1Char('0')).arg(db::toDate(r.value(1)).year(), 4, 10, QLatin1Char('0'));
    return out;
}

QStringList companiesOfYear(const QString& yearEntry)
{
    QStringList out;
    const db::Database& m = mainDb();
    if (!m.isOpen())
        return out;
    for (const QSqlRecord& r : m.rows(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE YEAR(FDATE) = ?"),
                                      {yearEntry.left(4).toInt()}))
        out << r.value(0).toString();
    return out;
}

QString dateForYear(const QString& yearEntry, const QDate& today)
{
    // The year is taken to run from 1 April to 31 March, both included, whatever dates the company
    // has stored. For "2024-2025", 10/07/2024 comes back as it is, while 05/05/2025 lies past the
    // end and gives 31/03/2025.
    const QString endYear = yearEntry.right(4);
    const QDate start(yearEntry.left(4).toInt(), 4, 1);
    const QDate end(endYear.toInt(), 3, 31);
    if (start <= today && end >= today)
        return today.toString(QStringLiteral("dd/MM/yyyy"));
    return QStringLiteral("31/03/") + endYear;
}

int currentYearIndex(const QStringList& years, const QDate& today)
{
    // The year that starts in today's calendar year; none preselected without one.
    const QString y = QString::number(today.year());
    for (int i = 0; i < years.size(); ++i)
        if (years.at(i).left(4) == y)
            return i;
    return -1;
}

QString yearOfCompany(const QString& companyName)
{
    const db::Database& m = mainDb();
    if (!m.isOpen())
        return {};
    // The latest year of a company that keeps its name from year to year.
    const auto row = m.row(QStringLiteral("SELECT FDATE, TDATE FROM COMPANY WHERE COMPANY_NAME = ? ORDER BY FDATE DESC"), {companyName});
    if (!row)
        return {};
    return QStringLiteral("%1-%2").arg(db::toDate(row->value(0)).year()).arg(db::toDate(row->value(1)).year());
}

// Blank means no objection. That covers a blank company, an unreadable date, a closed main
// database and a company without rows as well, since there is nothing to compare with.
QString dateRangeMessage(const QString& companyName, const QString& dateText, const QDate& today)
{
    const QDate d = parseDate(dateText);
    if (companyName.isEmpty() || !d.isValid())
        return {};
    const db::Database& m = mainDb();
    if (!m.isOpen())
        return {};
    // Any year of the company may hold the date: the log-on opens that year.
    const auto years = m.rows(QStringLiteral("SELECT FDATE, TDATE FROM COMPANY WHERE COMPANY_NAME = ?"), {companyName});
    if (years.empty())
        return {};
    // One fitting year is enough, and the range is tested before the system date. With
    // April-to-March years 2023-2024 and 2024-2025 and today 10/07/2024, 15/06/2023 passes,
    // 01/05/2022 gets the range message, and 01/01/2025 fits the second year but is refused as
    // later than today.
    if (std::none_of(years.begin(), years.end(),
                     [&](const QSqlRecord& r) { return db::toDate(r.value(0)) <= d && db::toDate(r.value(1)) >= d; }))
        return QStringLiteral("Date Should be in Financial Year Range");
    if (d > today)
        return QStringLiteral("Login Date Can't Be Greater Than System Date");
    return {};
}

// Reads one character at a time: current gathers the item, and any records that one has begun, so
// a quoted empty item at the end still counts. The text "Alpha, Beta",5 gives two items, Alpha,
// Beta and 5, with or without a final line end.
QStringList sequentialItems(const QString& text)
{
    QStringList items;
    QString current;
    bool quoted = false;
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"'))
                quoted = false;
            else
                current += ch;
            continue;
        }
        // A quote opens a quoted item only when nothing but blanks stands before it, and those are
        // dropped. Later in an item it is an ordinary character, so 5" stays 5".
        if (ch == QLatin1Char('"') && current.trimmed().isEmpty()) {
            current.clear();
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',') || ch == QLatin1Char('\n')) {
            items << current.trimmed();
            current.clear();
            // Nothing is pending after a separator: a comma at the very end adds no empty item,
            // while two commas in a row give one between them.
            any = false;
        } else if (ch != QLatin1Char('\r')) {
            current += ch;
            any = true;
        }
    }
    if (any || !current.isEmpty())
        items << current.trimmed();
    return items;
}

std::optional<AutoLogin> readAutoLoginFile()
{
    QFile f(paths::fromWindows(QStringLiteral("C:\\ZorvAutoLogin.txt")));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList items = sequentialItems(QString::fromUtf8(f.readAll()));
    AutoLogin a;
    // The first two items are not used. value() gives an empty string past the end of the list, so
    // a short file still returns an AutoLogin with blanks; only a missing or unreadable file
    // returns nothing.
    a.company = items.value(2);
    a.date = items.value(3);
    return a;
}

void Enable_Main_Menus(MAINF* main, bool enabled)
{
    if (!main)
        return;
    for (const char* name : {"mnuCompany", "mnuSetup", "mnuActivity", "mnuReports", "mnuutility", "MnuPFTrust"}) {
        QAction* a = main->menuItem(QLatin1String(name));
        if (!a)
            continue;
        // Switching on goes by the zorvAllowed property, so a top menu marked as not allowed stays
        // off, and an item without the property reads as false. Switching off changes the enabled
        // state directly and does not write the property here.
        if (enabled)
            main->setMenuItemAllowed(QLatin1String(name), a->property("zorvAllowed").toBool());
        else
            a->setEnabled(false);
    }
    if (main->Toolbar1())
        main->Toolbar1()->setEnabled(enabled);
}

void prcLoadUserMenu(MAINF& main, const db::Database& company, int userId, const QString& userName)
{
    const QList<QAction*> items = main.menuItems();
    auto isSeparator = [](const QAction* a) { return a->isSeparator() || a->text() == QLatin1String("-"); };
    const bool administrator = isAdministrator(userName);
    // Every item except the separators is first set to one value, allowed for the administrator
    // and refused for others. This overwrites the rights of an earlier user, and an item without
    // an entry in view stays refused.
    for (QAction* a : items) {
        if (isSeparator(a))
            continue;
        main.setMenuItemAllowed(a->objectName(), administrator);
        main.subEnable_Toolbar(administrator, a->objectName());
    }
    if (administrator)
        return;
    const QHash<QString, bool> view = menuViewRights(company, userId);
    for (QAction* a : items) {
        if (isSeparator(a))
            continue;
        const auto it = view.constFind(a->objectName().toUpper());
        if (it == view.constEnd())
            continue;
        main.setMenuItemAllowed(a->objectName(), *it);
        main.subEnable_Toolbar(*it, a->objectName());
    }
}

void Load_User_Locations()
{
    LoginContext& c = ctx();
    c.gUserLocationFilter = SqlFragment();
    c.gUserLocationList.clear();
    try {
        const LocationScope scope = userLocationScope(c.gCompanyDb, c.gUserId);
        c.gUserLocationFilter = scope.filter;
        c.gUserLocationList = scope.list;
    } catch (const std::exception&) {
        // A user whose locations cannot be read is not limited by them.
    }
}

namespace {

LoginOutcome runLogin(const QString& sdate, const QString& companyName, const QString& userName, const QString& password,
                      MAINF* main);

} // namespace

LoginOutcome DefaultLogin(const QString& sdate, const QString& companyName, const QString& userName, const QString& password,
                          MAINF* main)
{
    const LoginOutcome outcome = runLogin(sdate, companyName, userName, password, main);
    publishLoginSession();
    return outcome;
}

namespace {

LoginOutcome runLogin(const QString& sdate, const QString& companyName, const QString& userName, const QString& password,
                      MAINF* main)
{
    LoginContext& c = ctx();
    installPasswordVerifier();
    if (!Set_Login_Date(sdate)) {
        Messages::info(QStringLiteral("Date Can't Be Blank..."));
        return LoginOutcome::Failed;
    }
    Set_Standard_Head_Names();
    c.gReportsFolder = paths::reportsFolder();
    Get_Computer_Name();
    Init_Control_Names();
    Close_Company();

    // mnuCompNew and mnuLogOn are shown after the working menus have gone.
    // Set_Menu_Visibility(false) has to come first, as it could hide the two again.
    if (companyName.isEmpty()) {
        c.gLogoPath.clear();
        c.gCompanyName.clear();
        if (main)
            main->Set_Menu_Visibility(false);
        setVisible(main, "mnuCompNew", true);
        setVisible(main, "mnuLogOn", true);
        if (companyWindowHooks().setCaption)
            companyWindowHooks().setCaption(QStringLiteral("Zorv"));
        settingMenus(main, userName);
        return LoginOutcome::NoCompany;
    }

    if (!Open_Company(companyName, userName, password, 1)) {
        if (c.gLoginResult == QLatin1String("USER"))
            return refused(main, LoginOutcome::BadUser);
        if (c.gLoginResult == QLatin1String("PWD"))
            return refused(main, LoginOutcome::BadPassword);
        return refused(main, LoginOutcome::BadCompany);
    }

    // What the sequence is doing, for a failure that comes without words of its own.
    QString step;
    try {
        const db::Database& company = c.gCompanyDb;
        step = QStringLiteral("The salary heads of the company could not be read.");
        Load_Employer_NPS_Head();
        step = QStringLiteral("The revision of the company database could not be read.");
        const RevisionCheck revision = Check_Company_Revision();
        if (revision == RevisionCheck::Newer)
            return LoginOutcome::NewerRevision;
        // The revision is stored only once the upgrade has returned. If the upgrade throws, the
        // catch below ends the log-on and nothing is stored here.
        if (revision == RevisionCheck::Upgrade) {
            step = QStringLiteral("The company database could not be brought up to date.");
            schema::Upgrade_Company_Database(company, upgradeContext());
            Store_Company_Revision();
        }
        step = QStringLiteral("The user could not be read.");
        if (!company.columnExists(QStringLiteral("USERMAN"), QStringLiteral("PWDYN")))
            company.tryExec(QStringLiteral("ALTER TABLE USERMAN ADD PWDYN INT NOT NULL DEFAULT 0"));

        // The user again, with the password checked exactly against its hash: PWDYN admits nobody.
        const auto user = company.row(QStringLiteral("SELECT ID, USER_NAME, PASSWORD, VIEW_EMPYN FROM USERMAN WHERE USER_NAME = ?"),
                                      {userName});
        if (!user) {
            Close_Company();
            Messages::info(QStringLiteral("Invalid User Name..."));
            return refused(main, LoginOutcome::BadUser);
        }
        if (!crypto::verifyPassword(user->value(2).toString(), password)) {
            Close_Company();
            Messages::info(QStringLiteral("Invalid Password..."));
            return refused(main, LoginOutcome::BadPassword);
        }
        // The user enters the context only after the password has matched. The rights, the
        // locations and the password checks further down work from this gUserId.
        c.gUserId = user->value(0).toInt();
        c.gUserName = user->value(1).toString();
        if (!user->isNull(3))
            c.gViewEmpOnly = user->value(3).toInt();

        step = QStringLiteral("The rights of the user could not be read.");
        if (main)
            prcLoadUserMenu(*main, company, c.gUserId, c.gUserName);
        Load_User_Locations();
        if (main && main->Toolbar1())
            main->Toolbar1()->setVisible(true);
        step = QStringLiteral("The last processed month could not be read.");
        settingMenus(main, userName);
        step = QStringLiteral("The average working days of the months could not be saved.");
        Build_Salary_Cycle_Dates();
        Build_Salary_Cycle_Dates_Prev();
        Init_Average_Days();
        Set_Month_Days();
    } catch (const std::exception& e) {
        // A step that fails ends the log-on, and with it the company: nothing may run in a
        // company whose log-on did not complete, nor under the user of an earlier log-on. The
        // operator is told why; the log-on form stays open for another try.
        const QString description = failureDescription(e, c.gCompanyDb, step);
        Close_Company();
        refused(main, LoginOutcome::Failed);
        Messages::error(0, description, QStringLiteral("LOGINF"), QStringLiteral("DefaultLogin"));
        return LoginOutcome::Failed;
    }

    // The password check that ends every log-on.
    try {
        // Comes before the check of age, so an initial password must be changed even if it has not
        // expired. ChangeRequired does not go through refused(): the company and the user stay set
        // for the change.
        if (initialPasswordInUse(c.gCompanyDb, c.gUserId)) {
            Enable_Main_Menus(main, true);
            Messages::info(QStringLiteral("The administrator's initial password must be changed.\nPlease change the password"));
            Enable_Main_Menus(main, false);
            return LoginOutcome::ChangeRequired;
        }
        // The listed states all return from their case, so the code after the try is reached only
        // after an exception or for a value outside these four.
        switch (passwordExpiryState(c.gCompanyDb, c.gUserId, password, serverTime(c.gCompanyDb))) {
        case ExpiryState::NoHistory:
            return LoginOutcome::Complete;
        case ExpiryState::WrongPassword:
            Messages::info(QStringLiteral("Invalid Password"));
            Enable_Main_Menus(main, false);
            return LoginOutcome::InvalidPassword;
        case ExpiryState::Stands:
            Enable_Main_Menus(main, true);
            return LoginOutcome::Complete;
        case ExpiryState::Expired:
            Enable_Main_Menus(main, true);
            Messages::info(QStringLiteral("Your password has expired.\nPlease change the password"));
            Enable_Main_Menus(main, false);
            return LoginOutcome::ChangeRequired;
        }
    } catch (const std::exception& e) {
        Messages::error(0, failureDescription(e, c.gCompanyDb, QStringLiteral("The password of the user could not be checked.")),
                        QStringLiteral("LOGINF"), QStringLiteral("CHECK_USER_MODULE"));
    }
    // Without a verdict on the password nobody stays logged on: the company is closed and the user
    // cleared, although the earlier steps had succeeded.
    Close_Company();
    return refused(main, LoginOutcome::Failed);
}

} // namespace

} // namespace zorv::security
