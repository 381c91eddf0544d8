#pragma once
#include "foundation/context/sqlfragment.h"
#include "foundation/context/salarycalendar.h"
#include "platform/db/database.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <exception>
#include <vector>

namespace zorv {

// One numbered company setting in memory: name, stored value, editor serial and module.
struct ControlSetting {
    QString name;
    QString value;
    QString serial;
    QString module;
};

using CycleRow = payroll::CycleRow;

// The process-wide login context: the open company-year, the log-on date and salary month, the
// user, the statutory head names, the numbered settings, the salary-cycle tables and the
// connections. One instance for the process; values are read by name.
class LoginContext {
public:
    static constexpr int kSettingRows = 100;   // rows of gControls
    static constexpr int kSettingCount = 95;   // rows carrying the catalogue

    static LoginContext& instance();

    // Process values
    QString gEmptyDateMask = QStringLiteral("__/__/____");
    QString gComputerName;
    QString gReportsFolder;

    // Log-on values
    QString gLoginDate;   // as entered
    QDate gMonthStart;    // first day of the salary month
    QDate gMonthEnd;      // last day of that calendar month
    int gUserId = 0;
    QString gUserName;
    int gViewEmpOnly = 0;
    SqlFragment gUserLocationFilter;  // the user's locations, appended to employee queries
    QString gUserLocationList;
    QString gLoginResult;            // "", "USER" or "PWD"

    // Company values
    QString gCompanyName;
    QString gPrintCompanyName;
    QString gCompanyCode;
    QDate gFYStart;
    QDate gFYEnd;
    int gFY_ID = 0;
    // Prefix naming the open company's tables in full: "main." on SQLite, "<code>." on PostgreSQL.
    QString gDbPrefix;
    QString gLeavePeriod;
    QString gServerName;
    QString gDbUser;
    QString gDbPassword;   // DB_PWD as stored (sealed); companyLocation() opens it
    QString gLogoPath;
    QString gCompanyAddress;
    QString gCompanyEmail;
    QString gPersonName;
    QVariant gPersonAddress;   // null when any address line is null
    QString gPersonDesig;
    std::vector<QSqlRecord> gMonthHolidays;   // HOLLYDAY rows of the salary month

    // Standard salary-head names and the SQL lists built from them
    QString gHeadPF, gHeadVPF, gHeadESIC, gHeadPTax, gHeadELEncash, gHeadGSLI;
    QString gHeadTDS, gHeadLWP, gHeadBasic, gHeadHRA, gHeadEmployerNPS;
    // Names of the heads of nature Basic, HRA and Professional Tax, the standard name first; they
    // go into SQL as bound values (sqlInList).
    QStringList gBasicHeads, gHRAHeads, gPTaxHeads;

    // Settings and the rates derived from them
    std::array<ControlSetting, kSettingRows> gControls;
    double gPFPercent = 0;
    double gESIPercent = 0;
    double gSurchargePercent = 0;
    double gEduCessPercent = 0;
    double gSecEduCessPercent = 0;
    double gHealthEduCessPercent = 0;
    double gGSLIPercent = 0;

    // Salary-cycle tables, rows 1 to 12 by calendar month (row 0 unused), and the month divisor
    std::array<CycleRow, 13> gCycleDates{};
    std::array<CycleRow, 13> gCycleDatesPrev{};
    double gMonthDays = 0;

    // Connections
    db::Database gMainDb;
    db::Database gCompanyDb;
    db::Database gWebDb;

    // ---- settings, read by number ----
    // The stored text of setting n ("" for a number outside 0..99).
    QString setting(int n) const;
    QString settingName(int n) const;
    // Leading numeric part of the value; blank or non-numeric is 0.
    double settingNumber(int n) const;
    // Value upper-cased and trimmed equals "Y".
    bool settingY(int n) const;
    // Value upper-cased and trimmed equals "YES".
    bool settingYes(int n) const;
    // Value upper-cased and trimmed equals "YES" or "Y".
    bool settingYesOrY(int n) const;
    // On unless the value trimmed and upper-cased is "N".
    bool settingNotN(int n) const;
    // A DD/MM/YYYY value as a date; invalid when not a date.
    QDate settingDate(int n) const;
    // Changes the value in memory only.
    void setSetting(int n, const QString& value);
    // Writes the value of setting n into the company's stored "CONTROLS" row (adding the row
    // when missing) and into memory. Throws DbError when no company is open.
    void storeSetting(int n, const QString& value);

    // ---- derived values ----
    bool companyOpen() const { return gCompanyDb.isOpen(); }
    QString monthEndText() const;   // gMonthEnd as dd/MM/yyyy
    QString fyEndText() const;      // gFYEnd as dd/MM/yyyy
    // "Financial Year" leave period (trimmed, any case).
    bool leavePeriodIsFinancialYear() const;

    // Back to the values of process start (tests and a fresh run).
    void reset();

private:
    LoginContext();
};

// Short hand for the one context.
inline LoginContext& ctx()
{
    return LoginContext::instance();
}

// The leading number of a text as the settings read it: "12.5%" is 12.5, "" and "abc" are 0.
double leadingNumber(const QString& text);

} // namespace zorv
