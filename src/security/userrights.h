#pragma once
#include "core/menurights.h"

#include <QString>
#include <vector>

namespace zorv {
class MAINF;
struct MenuEntry;
namespace db {
class Database;
}
} // namespace zorv

// Menu rights: the menu master MENUMST, a user's rights (USERPER) and allotted locations
// (USERLOCATION), the templates by user type (PERMST), and the checks of the logged-on user.
namespace zorv::security {

// The administrator is the user named "ADMIN" in any letter case, or the administrator user that
// the schema upgrade seeds (schema::adminUserName()).
bool isAdministrator(const QString& userName);

enum class Right { Add, Edit, Delete, Print, View };

// The logged-on user's rights (gUserName, gUserId) read from the company database on each call:
// the administrator holds every right, another user what its USERPER row for the item grants.
class UserRights : public RightsSource {
public:
    MenuRights rights(const QString& menuName) const override;
    bool has(const QString& menuName, Right right) const;
};
// The one instance the main window and the forms consult.
const UserRights& userRights();

// The check an action makes before it runs (save, delete): true when the logged-on user holds the
// right on the menu item; otherwise shows "You do not have the right to do this..." and gives false.
bool checkRight(const QString& menuName, Right right);
QString rightRefusedText();

// Synchronises MENUMST with the menu entries in walk order (Create_Menu_Master): one row per item
// and separator whose caption does not end in "***", captions without "&", the module of the
// nearest module caption at or before it, VISIBLE 1. Rows keep their ids; none is deleted.
void Create_Menu_Master(const db::Database& db, const std::vector<MenuEntry>& entries);
// The module a caption names (without its "&" marks), or blank.
QString moduleOfCaption(const QString& captionWithoutAmpersands);

// Enables the main window's menu items and toolbar buttons by the logged-on user's view rights
// (prcLoadUserMenu): separators untouched, every item for the administrator. Log Off and Exit
// are enabled for everybody, and the menus holding an enabled item are enabled with it.
void prcLoadUserMenu(MAINF& main);
// The menu items every logged-on user may use, whatever his rights.
QStringList userMenuItemsForEveryone();

// gUserLocationFilter / gUserLocationList from the user's USERLOCATION rows (Load_User_Locations).
void Load_User_Locations();

// One line of a rights grid: a listed menu item and the five rights of its owner.
struct RightsRow {
    int menuId = 0;
    QString caption;
    bool add = false, edit = false, del = false, print = false, view = false;
    int perId = 0; // 0 when the owner has no row for the item
};

// The owner of a set of rights: a user (USERPER) or a user type's template (PERMST).
struct RightsOwner {
    enum class Kind { User, Type } kind = Kind::User;
    int userId = 0;
    QString userType;
    static RightsOwner user(int id) { return {Kind::User, id, {}}; }
    static RightsOwner type(const QString& t) { return {Kind::Type, 0, t}; }
};

// The listed items (visible, no separators) of a module ("ALL": every module) with the owner's
// rights, in MENUMST order (prcDisplay).
std::vector<RightsRow> loadRights(const db::Database& db, const RightsOwner& owner, const QString& module);
// Stores the grid as the owner's rights within the module's scope ("ALL": all items; blank: the
// items without a module): updates the
// rows that exist, adds the missing ones, deletes the owner's other rows in scope. One transaction.
void saveRights(const db::Database& db, const RightsOwner& owner, const QString& module, const std::vector<RightsRow>& rows);

// The modules the rights windows offer, "ALL" first.
QStringList rightsModules();

// Allotted locations of a user: (USERLOCATION.ID, LOCATION name), in the order read.
struct LocationAllotment {
    qint64 id = 0;
    qint64 locationId = 0;
    QString location;
};
std::vector<LocationAllotment> userLocations(const db::Database& db, int userId);
// Adds a location by name: "Invalid Location..." or "Already Exists..." (critical) refuse; true
// when added.
bool addUserLocation(const db::Database& db, int userId, const QString& locationName);
void deleteUserLocation(const db::Database& db, qint64 allotmentId);

} // namespace zorv::security
