#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace zorv {
class MAINF;
}
namespace zorv::schema {
struct UpgradeContext;
}
namespace zorv::db {
class Database;
}

// The log-on: the choices of the log-on form (financial years, companies, dates, the auto-login
// file) and the sequence DefaultLogin that opens the company and logs the user on.
namespace zorv::security {

// What the schema upgrade reads of the open company and the login context.
schema::UpgradeContext upgradeContext();

// True while the seeded administrator still has the initial password: the log-on then asks for
// a new one.
bool initialPasswordInUse(const db::Database& company, int userId);

// Installs the hash check of USERMAN.PASSWORD into the company opening: exact, never by PWDYN.
void installPasswordVerifier();

// ---- the log-on form's choices ----
// "yyyy-yyyy" per distinct (FDATE, TDATE) of the named companies, newest first.
QStringList financialYears();
// The companies whose FDATE falls in the entry's start year, in the order read.
QStringList companiesOfYear(const QString& yearEntry);
// Today's date when today lies in the entry's year, else "31/03/" and its end year.
QString dateForYear(const QString& yearEntry, const QDate& today = QDate::currentDate());
// The entry of a list whose first four characters are today's year; else the year that holds
// today; else the newest (the first); -1 only for an empty list.
int currentYearIndex(const QStringList& years, const QDate& today = QDate::currentDate());
// The "yyyy-yyyy" year of a company, blank when there is no such company.
QString yearOfCompany(const QString& companyName);
// The check on leaving the date box: blank when accepted, else "Date Should be in Financial Year
// Range" or "Login Date Can't Be Greater Than System Date".
QString dateRangeMessage(const QString& companyName, const QString& dateText, const QDate& today = QDate::currentDate());

// The auto-login file: company (item 3) and date text (item 4). It presets them only; the
// password is always typed.
struct AutoLogin {
    QString company;
    QString date;
};
std::optional<AutoLogin> readAutoLoginFile();
// Items of a sequential file: separated by commas or line ends; a quoted item may hold commas.
QStringList sequentialItems(const QString& text);

// ---- the sequence ----
enum class LoginOutcome {
    Complete,        // logged on; the log-on form closes
    NoCompany,       // no company given: the menus of a log-on without company
    BadCompany,      // "Invalid Company Name..."
    BadUser,         // "Invalid User Name...": focus to the user name
    BadPassword,     // "Invalid Password...": focus to the password
    NewerRevision,   // "Please work on latest Version ": the program ends
    Failed,          // a step failed, told in a box; the form stays open for another try
    InvalidPassword, // "Invalid Password" at the final check; menus off
    ChangeRequired   // the password has expired: the change-password panel
};

// DefaultLogin: the log-on of `userName` with `password` into `companyName` on the date text.
// `main` (may be null) receives the menus by rights, the visibility rules and the top menus.
// Whatever the outcome, the log-on's state is published as the desktop's session at the end.
// An outcome other than Complete and NoCompany has told the operator why in a box.
LoginOutcome DefaultLogin(const QString& sdate, const QString& companyName, const QString& userName, const QString& password,
                          MAINF* main);

// Enable_Main_Menus: the six top menus and Toolbar1 on or off.
void Enable_Main_Menus(MAINF* main, bool enabled);

// Enables the main window's menu items and toolbar buttons by the view rights of the user logging
// on (prcLoadUserMenu): separators untouched, every item for the administrator; for anyone else
// each item, menus, Log Off and Exit included, by its own right alone, and each toolbar button by
// the right of its own item.
void prcLoadUserMenu(MAINF& main, const db::Database& company, int userId, const QString& userName);

// The log-on's user locations (Load_User_Locations): gUserLocationFilter and gUserLocationList
// from the USERLOCATION rows of the user logging on.
void Load_User_Locations();

} // namespace zorv::security
