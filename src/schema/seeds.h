#pragma once
#include "schema/upgradecontext.h"

#include <QDate>
#include <QString>

// Rows every company database holds after an upgrade run. Each seed looks for its row first and
// adds it only when it is missing; a failure throws db::DbError (the run skips the step).
namespace zorv::schema {

// Adds the LEAVEMST row when no head has that name; an existing head keeps its settings.
void Ensure_Leave_Head(const db::Database& db, const QString& head, const QString& payType, const QString& dueType);
// TELANGANA 36, UTTARAKHAND 34 (one row, the lowest ID kept), no UTTARANCHAL, TAMIL NADU-C and
// TAMIL NADU-M 29. Each correction is its own guarded step.
void Correct_States(const db::Database& db);
// One AVERAGE_DAYS row per calendar month; a 0 MONTH_DAYS takes `averageWorkingDays`.
void Init_Average_Days(const db::Database& db, double averageWorkingDays);
// Twelve MONTH_LOCK rows with their capital month names; LOCKYN is never touched.
void Ensure_Month_Locks(const db::Database& db);
// INVESTH "Deduction From Previous Employer" (80C) for the open year, unless one exists in any year.
void Ensure_Previous_Employer_Head(const db::Database& db, const QDate& fyStart, const QDate& fyEnd);
// Client W9 only: the user-defined field "UP_US".
void Ensure_Client_Field(const db::Database& db, const QString& reportsFolderName);
// The 19 Form 12BA perquisite names, added or re-numbered.
void Ensure_Perk12BA_Heads(const db::Database& db);
// The GSLI salary head when EDPS has no head of that name.
void Ensure_GSLI_Head(const db::Database& db, const QString& headGSLI);
// Copies the states of the main settings database; the first failure goes to the notice.
void Sync_States(const db::Database& db, const QString& mainDatabaseFile, const Notice& notice = {});
// An empty state master takes the professional-tax slabs and welfare-fund settings shipped for
// the states that have them (data/statutory/ptax.json and lwf.json), as in force on `date`:
// STATE_PTAX when it holds no row at all, STATE_LWF likewise (every held fund, one levied as a
// per cent of the wages as a monthly fund of its limit). States are matched by name; a master that
// holds anything is left as the operator keeps it.
void Seed_State_PTax(const db::Database& db, const QDate& date);
// The funds levied as a per cent of the wages (Haryana's), as in force on `date`, for each such
// state whose master holds no welfare fund: a state master filled before these funds were seeded
// gets them, and nothing else changes.
void Seed_Percent_Welfare_Funds(const db::Database& db, const QDate& date);
// The administrator user with the initial password, stored as a hash, when missing.
void Ensure_Admin_User(const db::Database& db);
// The single RCPNO row: DOC_DATE the given month, ACTIVE_COMPANY the open company.
void Save_Processing_Date(const db::Database& db, const QDate& date, const QString& companyName);

// The administrator's user name.
QString adminUserName();
// The administrator's initial password: the setting Security/InitialAdminPassword of the
// program's settings file (zorv.ini in the program folder), "KELPO" when unset.
QString initialAdminPassword();

// The 19 perquisite names in their order.
QStringList perk12BANames();

} // namespace zorv::schema
