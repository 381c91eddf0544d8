#pragma once
#include "foundation/context/session.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The user manager's logic (USER1F): the list of users, one user's record, its save under the
// password rules, deletion and the workbook of password changes.
namespace zorv::security {

// The menu item that opens the user manager; its rights guard the window and its actions.
inline constexpr const char* kUserManagerMenu = "mnuUserMan";

// True when the session's user may open the user manager (the administrator, or the view right).
bool canOpenUserManager(const Session& session);
// True when the session's user may change other users, their rights and the company-wide
// password life and idle time (the administrator, or the edit right on the user manager).
bool canManageUsers(const Session& session);

struct UserListRow {
    qint64 id = 0;
    QString userName;
    QString fullName;
};
// The administrator sees every user, another user only its own row; by name.
std::vector<UserListRow> userList(const db::Database& db, const QString& loggedOnUser);

// One user as the edit panel holds it. The password is never read back: it stays blank when a
// user is loaded and must be typed at every save.
struct UserRecord {
    qint64 id = 0; // 0 for a new user
    QString userName;
    QString password;
    QString fullName;
    QString desig;
    QString userType; // "Public" or "Private"; blank when none is chosen
    QString hodName;  // the "Link HOD" name
    bool viewEmpOnly = false;
    QString pwdLife;
    QString idleTime;
};

// True when the head-of-department link names an ALLMST "HOD" entry (setting "Reports Folder
// Name" is QUILLET), otherwise an employee.
bool hodIsMasterList(const Session& session);
// The name of a HOD_ID in the session's company, and the check of a typed name ("Invalid
// Name..." when it fails).
QString hodName(const Session& session, qint64 hodId);
bool hodNameValid(const Session& session, const QString& name);

// A user of the session's company.
std::optional<UserRecord> loadUser(const Session& session, qint64 id);
// Another user (not `id`) has that name, compared as the database compares text.
bool duplicateUserName(const db::Database& db, qint64 id, const QString& name);

// Where a refused save puts the focus.
enum class UserField { None, UserName, Password, FullName, UserType, HodName, PwdLife, IdleTime };
struct SaveUserResult {
    QString message; // blank when saved
    UserField focus = UserField::None;
    qint64 id = 0;   // the stored user's ID
};
// The refusal of a user name that only the administrator may carry ("ADMIN", the seeded name).
QString reservedUserNameText(const QString& name);

// Save_Record in the session's company, by the session's user: the checks in order (a user
// without the edit right on the user manager changes only his own row, and neither its type, its
// employee-view limit nor its HOD link; nobody but the administrator's row takes an
// administrator's name), then the user row, the company-wide password life and idle time (only
// for a user who may manage users) and the password history, in one transaction.
SaveUserResult saveUser(const Session& session, const UserRecord& user);

// Deletes a user of the session's company: "Record Not found...", "Can't Delete System
// Administrator..." and a missing right refuse with their text; then `confirm` is asked "Are You
// Sure to Delete...yes/no" and may decline. A user id of 0 is refused without a text.
enum class UserDeletion { Deleted, Refused, Declined };
struct DeleteUserResult {
    UserDeletion outcome = UserDeletion::Refused;
    QString message; // the refusal
};
DeleteUserResult deleteUser(const Session& session, qint64 id, const std::function<bool(const QString& question)>& confirm);

// The workbook of password changes of the session's company: user names and change dates, never
// passwords, under the company's print name and address and the salary month. Returns the file
// written, or blank when no user has history (noPasswordHistoryText()).
QString exportPasswordHistory(const Session& session);
QString noPasswordHistoryText();

} // namespace zorv::security
