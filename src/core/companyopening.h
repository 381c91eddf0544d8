#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// Opening and closing a company-year, the log-on date and the salary month.
namespace zorv {

// What the main window shows of the open company; installed by the main window, unset in tests.
struct CompanyWindowHooks {
    std::function<void(const QString& caption)> setCaption;
    // Status bar panel 3: the last processed month.
    std::function<void(const QString& text)> setLastMonthText;
    // The company opened: show the working menus and decide the menus that follow settings.
    std::function<void()> companyOpened;
};
CompanyWindowHooks& companyWindowHooks();

// Compares a typed password with the stored USERMAN.PASSWORD, without regard to case. The default
// checks an argon2id hash against the typed text upper-cased (and as typed), and compares a
// clear-text password of an older database upper-cased. Null restores the default.
using PasswordVerifier = std::function<bool(const QString& typed, const QString& stored)>;
void setPasswordVerifier(PasswordVerifier verifier);

// The standard salary-head names of a log-on ("PF", "VPF", "ESIC", ...).
void Set_Standard_Head_Names();

// Sets gLoginDate to the text and gMonthStart / gMonthEnd to the first and last day of its
// month. Accepts d/M/yyyy; returns false and changes nothing for a text that is not a date.
bool Set_Login_Date(const QString& dateText);

// Opens the company named in the main settings database (gMainDb, opened when closed): fills the
// company values of the login context, opens its database, checks the user when checkUser is 1,
// loads the settings, the head lists (the employer's NPS head too) and the month's holidays. Returns true when the company is
// open. On any failure the company database is closed and every value of the context is as it
// was before the call, except gLoginResult ("USER" or "PWD" for a refused user); the reason has
// been shown.
bool Open_Company(const QString& companyName, const QString& userName, const QString& password, int checkUser);

// Closes the company database; every other value keeps its contents. Caption "Zorv"; the status
// bar's last processed month is cleared.
void Close_Company();

// gBasicHeads, gHRAHeads, gPTaxHeads from the company's heads of those natures, in ID order; the
// last head of nature Basic (HRA) whose name is not "Basic" ("HRA") and holds no "ARREAR"
// becomes gHeadBasic (gHeadHRA).
void Build_EDPS_Name_Lists();

// gHeadEmployerNPS: the first head of nature '80 CCD2', unchanged when there is none.
void Load_Employer_NPS_Head();

// "Last Month Process Salary : " and the latest ATT month as "MMM-yy"; blank when none or no
// company is open. Also handed to the main window's status bar when there is a month. The log-on
// shows it, and the salary sheet again after processing and after deleting employee-months.
QString Show_Last_Processed_Month();
// The same for the company database `company` (the open company's, as a screen's session holds it).
QString Show_Last_Processed_Month(const db::Database& company);

// gComputerName: this computer's name, at most 15 characters.
void Get_Computer_Name();

// Main window caption of the open company: name, " For The Month of " and the month "MMMM-yy".
QString companyCaption();

// Refuses a change of company or log-on while other windows are open: shows "Please Close
// Following Forms : " with their captions and returns true; false when the list is empty.
bool Check_Forms_Open(const QStringList& openCaptions);

// Change Date: a new log-on date inside the open company, as typed in its input box (d/m/yyyy,
// leading zeros or none). Blank text does nothing; a text that is not a date ("Invalid Date
// Format.."), a date outside the financial year or after today is refused with its message and
// changes nothing. Returns true when the company was reopened for the new month; a company that
// could not be reopened, or whose average days could not be kept, is left closed with the
// previous log-on date (the reason has been shown).
bool Change_Login_Date(const QString& dateText, const QDate& today = QDate::currentDate());

// The description a box gives of a failed step: the failure's own words; where it has none,
// that the connection to the database server was lost when `connection` (PostgreSQL) was cut,
// else `step`, the sentence that names what failed.
QString failureDescription(const std::exception& e, const db::Database& connection, const QString& step);

// Reads the open company's settings, head names and salary cycles again from its tables, as the
// log-on reads them, after a run that replaced them wholesale (the year-end carry-over of the
// masters): nothing runs on the settings of before. False when the settings could not be read.
bool Reload_Company_Settings();

// The program's revision: the third number of its version.
int programRevision();

enum class RevisionCheck { Current, Upgrade, Newer };
// The revision check of a log-on on the open company: a stored revision newer than the program's
// shows "Please work on latest Version " and that revision and returns Newer (the caller ends the
// program); Upgrade when the stored text differs (a missing row counts as different), else
// Current. Nothing is stored: the caller stores the revision once the upgrade has finished, so
// an upgrade cut short is run again at the next log-on.
RevisionCheck Check_Company_Revision(int revision = programRevision());
// Stores the revision in the VERSION row of the open company (added when missing).
void Store_Company_Revision(int revision = programRevision());

} // namespace zorv
