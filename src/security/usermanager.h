#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace zorv::db {
class Database;
}

// The user manager's logic (USER1F): the list of users, one user's record, its save under the
// password rules, deletion and the workbook of password changes.
namespace zorv::security {

// The menu item that opens the user manager; its rights guard the window and its actions.
inline constexpr const char* kUserManagerMenu = "mnuUserMan";

// True when the logged-on user may open the user manager (the administrator, or the view right).
bool canOpenUserManager();
// True when the logged-on user may change other users, their rights and the company-wide
// password life and idle time (the administrator, or the edit right on the user manager).
bool canManageUsers();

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
bool hodIsMasterList();
// The name of a HOD_ID, and the check of a typed name ("Invalid Name..." when it fails).
QString hodName(const db::Database& db, qint64 hodId);
bool hodNameValid(const db::Database& db, const QString& name);

std::optional<UserRecord> loadUser(const db::Database& db, qint64 id);
// Another user (not `id`) has that name, compared as the database compares text.
bool duplicateUserName(const db::Database& db, qint64 id, const QString& name);

// Where a refused save puts the focus.
enum class UserField { None, UserName, Password, FullName, UserType, HodName };
struct SaveUserResult {
    QString message; // blank when saved
    UserField focus = UserField::None;
    qint64 id = 0;   // the stored user's ID
};
// The refusal of a user name that only the administrator may carry ("ADMIN", the seeded name).
QString reservedUserNameText(const QString& name);

// Save_Record: the checks in order (a user without the edit right on the user manager changes
// only his own row, and neither its type, its employee-view limit nor its HOD link; nobody but
// the administrator's row takes an administrator's name), then the user row, the company-wide password life and idle
// time (only for a user who may manage users) and the password history, in one transaction.
SaveUserResult saveUser(const db::Database& db, const UserRecord& user);

// Deletes a user after "Are You Sure to Delete...yes/no": "Record Not found..." and "Can't Delete
// System Administrator..." refuse. Returns true when the row was deleted.
bool deleteUser(const db::Database& db, qint64 id);

// The workbook of password changes: user names and change dates, never passwords. Returns the
// file written, or blank after "Data not found." when no user has history.
QString exportPasswordHistory(const db::Database& db);

} // namespace zorv::security
