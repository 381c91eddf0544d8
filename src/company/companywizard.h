#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The company wizard's rules without a window: the checks of its two pages and boxes, loading a
// company's row, the three writers and the creation sequence of a new or modified company.
namespace zorv::security {

// What the wizard's boxes hold.
struct CompanyDetails {
    QString name;         // MCOMPANY_NAME
    QString code;         // MCOMPANY_CODE
    QString phone, fax, email;
    QString fromDate;     // MFDATE as typed, dd/mm/yyyy
    QString toDate;       // MTDATE
    QString leavePeriod;  // MLEAVE_PERIOD
    QString server;       // MSERVER_NAME: "Local" or a PostgreSQL server "host[:port][/database]"
    QString dbUser;       // MDB_USER
    QString dbPassword;   // MDB_PWD
    // Modify mode: the password box was left untouched, so the stored password stays. A
    // loaded company never puts its database password into the box.
    bool keepPassword = false;
    QString add1, add2, add3;
    QString logoPath;     // MLOGO_PATH: icon of the forms
    QString rlogoPath;    // MRLOGO_PATH: bitmap of the reports
    QString state;        // MSTATE
    QString pin;          // MPIN as typed
};

// A refused check: the box that takes the focus and the message; blank message when passed.
struct WizardCheck {
    QString box;
    QString message;
    bool passed() const { return message.isEmpty(); }
};

// How the creation sequence speaks to the operator: a notice, a failure's description (shown
// under the program's title) and a yes/no question (true for yes). A missing function shows
// nothing, and a missing question is answered no.
struct WizardPrompts {
    std::function<void(const QString& text)> notice;
    std::function<void(const QString& text)> failure;
    std::function<bool(const QString& question)> ask;
};

// A PostgreSQL server as SERVER_NAME holds it: "host[:port][/database]". Blank parts are left
// to the defaults (port 5432, database "zorv").
struct ServerParts {
    QString host;
    QString port;
    QString database;
};
ServerParts splitServerName(const QString& server);
// The SERVER_NAME of the wizard's server, port and database boxes: the port and database boxes,
// when filled, take the place of what the server box holds of them; "Local" stays "Local".
QString joinServerName(const QString& server, const QString& port, const QString& database);

// PostgreSQL: makes sure the database that the company's schema goes into exists. A missing
// one is created after asking when the database user may create databases; otherwise the
// notice says what to do. False (the reason told) when the database is not there.
bool ensurePgDatabase(const db::PgServer& server, const WizardPrompts& prompts);

// The file that marks a company database as being created by this program; it is removed once
// the company's row is written. A company database found with its marker and without a row is
// what a creation cut short left behind, and the wizard offers to remove it.
QString creationMarkerFile(const db::CompanyLocation& loc);
// Writes the marker before anything of the company is created.
void markCreation(const db::CompanyLocation& loc);

// "N.A.", "Calender Year", "Financial Year".
QStringList leavePeriods();

// A date box's text as a date (dd/mm/yyyy, one-digit day and month accepted); invalid otherwise.
QDate parseDateBox(const QString& text);

// "&Next" on the first page: name and short name present; the e-mail address, phone number and
// PIN code, when typed, well formed (an address, digits of a phone number, six digits).
WizardCheck checkFirstPage(const CompanyDetails& d);
// "&Finish" on the second page: the financial year, the leave period, server, port, database
// name and database user.
WizardCheck checkSecondPage(const CompanyDetails& d);
// Leaving the short-name box: more than four characters, not a name the databases accept
// (a letter, then letters, digits or '_'), or a code of another row. Blank when accepted.
QString checkShortName(const db::Database& main, const QString& code);
// The company name is carried by a row of another short name; the row of the same short name
// keeps its own name.
QString checkCompanyName(const db::Database& main, const QString& name, const QString& code);
// Leaving a date box: the empty mask passes, any other text that is not a date a payroll holds
// is refused.
QString checkDateBox(const QString& text, const QString& emptyMask);

// Makes sure the main settings database's COMPANY table has every column the wizard writes.
void ensureCompanyColumns(const db::Database& main);

// The row of the company of that name (its latest year when several years carry the name); the
// database password is not loaded (keepPassword set).
std::optional<CompanyDetails> loadCompany(const db::Database& main, const QString& name);
// The row of the company-year of that short name.
std::optional<CompanyDetails> loadCompanyByCode(const db::Database& main, const QString& code);

// The main settings database's row, found by the short name (which modify mode cannot change);
// added when missing. `oldName` is the name before a change, kept for the caller's record.
// Throws db::DbError.
void Insert_Record_intomaindb(const db::Database& main, const CompanyDetails& d, bool modify,
                              const QString& oldName);
// Seals every database password that the main settings database's COMPANY rows keep in clear
// (rows saved before passwords were sealed); run at each start. Returns the rows sealed.
// Throws db::DbError or crypto::SecretError.
int sealStoredPasswords(const db::Database& main);
// COMPANY_NAME of the company database's own record (first row, added when the table is empty).
void Insert_Into_Company_Table(const db::Database& company, const QString& name);
// The report logo: a blank path removes every LOGO row; else a missing row is added with
// LOGO_LINK 0 and the file's bytes when the file exists; an existing row is left unchanged.
void Insert_Image(const db::Database& company, const QString& rlogoPath);
// Stores a chosen bitmap at once as the report logo (modify mode's browse button).
void storeReportLogo(const db::Database& company, const QString& file);

// The day whose law a company-year starts with: the day it is made (`made`), brought into its
// financial year: a year not begun yet takes its first day, a year already over its last day, so
// that a year made late does not take a later law for months it never had.
QDate statutoryStartDay(const QDate& fyStart, const QDate& fyEnd, const QDate& made);

// The PF and ESI settings of a new company: the PF and ESI rates in force on `on`, and the PF,
// pension and ESI wage ceilings in force on the first day of its year (`fyStart`, invalid: `on`),
// from the statutory tables; for a year that starts before September 2014 also the ceilings
// before September 2014, at their value on the last day before then. A setting already holding a
// value is left as it is; the clerk changes them in the settings editor. Throws db::DbError.
void fillStatutorySettings(const db::Database& company, const QDate& on, const QDate& fyStart = {});

// Writes a numbered setting (its CONTROLS row, added when missing). With `onlyWhenBlank` a value
// already there is kept. Throws db::DbError.
void writeSetting(const db::Database& company, int setting, const QString& value, bool onlyWhenBlank);

// The first salary month of a new company-year: the log-on month when it lies in the year, else
// the year's first month (the first day of the month).
QDate firstSalaryMonth(const QDate& fyStart, const QDate& fyEnd, const QDate& loginMonth);

// What a company starting in `firstMonth` gets of the law's wages: the line the wizard shows
// (blank when the statutory tables hold no marks for the month).
QString wageMarksNote(const QDate& firstMonth);
// Marks the PF, ESI and exclusion (CODE_EXCLUSIONYN) flags of the starting salary heads named
// in the statutory table in force in `firstMonth`; other heads keep theirs. Returns the heads
// marked. Throws db::DbError.
int applyWageMarks(const db::Database& company, const QDate& firstMonth);

// The name of the welfare fund's salary head a new company starts with.
QString welfareFundHeadName();
// A company whose setting 35 "WelFare Fund EDPS Name" is blank gets the welfare fund's head
// (added when missing) and the setting names it. Throws db::DbError.
void ensureWelfareFundHead(const db::Database& company);

enum class CreateOutcome { Failed, Created, Modified };

// The creation sequence run by "&Finish" once the checks passed. Add mode creates the company
// database (SQLite file or PostgreSQL schema, in a PostgreSQL database created when missing), its
// base tables, the upgrade and the template heads, then writes the data source, the main row,
// the company record and the report logo, and gives the company what it starts with: the PF and
// ESI settings, the heads' wage marks and the welfare fund's head of its first month and the
// TDS setting as asked; a failure
// removes the database it created. The rates are those in force on `today`, the day the company
// is made (statutoryStartDay), the wage ceilings those of the year's first day. The first
// salary month is `loginMonth` when it lies in the new financial year, else the year's first
// month. A database left behind by a creation cut short is removed after asking; another database
// of that code is refused. Modify mode checks the typed log-on against the company database and
// writes the same; the caller opens the modified company again. Failures are told as their
// description; Failed leaves the main settings database unchanged.
CreateOutcome runCompanyCreation(const db::Database& main, const CompanyDetails& d, bool modify, const QString& oldName,
                                 const QDate& loginMonth, const QDate& today, const WizardPrompts& prompts);

} // namespace zorv::security
