#pragma once
#include "core/menurights.h"
#include "masters/locationlogic.h"

#include <QString>
#include <optional>
#include <vector>

// The location master's actions that talk to the operator: the rights check, the save with its
// refusals, and the workbook import with its question and its answer.
namespace zorv {

namespace db {
class Database;
}

// ---- rights ----------------------------------------------------------------------------------

// The menu item whose rights govern the location forms.
inline constexpr const char* kLocationMenu = "locationm";

// Where the location forms read the logged-on user's rights when an action runs. Without a
// source only the administrator (user "ADMIN", any case) may act.
void setLocationRightsSource(const RightsSource* source);
enum class LocationRight { Add, Edit, Delete };
// True when the user (by name) holds the right; otherwise tells the user and gives false.
bool checkLocationRight(LocationRight right, const QString& userName);
// The user's rights on the location menu item, from the same source.
MenuRights locationRights(const QString& userName);
QString locationRightRefusedText();

// ---- the location row ------------------------------------------------------------------------

// Checks and saves the location in one transaction: blank name, city, state or city type and a
// February extra without its slab amount are refused (the user is told), as is the name of
// another location ("Duplicate Location..."). Adds the row when fields.id names none, otherwise
// updates it; writes the new key into fields.id. A location without slabs gets its state's slabs
// (Copy_State_PTax) and the state's February and March extras, which are written into `fields`
// and the row.
LocationSaveResult Save_Location(const db::Database& db, LocationFields& fields);

// True, after "Duplicate Location...", when another location than `id` has that name.
bool Location_Name_Taken(const db::Database& db, qint64 id, const QString& name);

// ---- workbook import -------------------------------------------------------------------------

// Saves each row through Save_Location, all in one transaction: a row naming a stored location
// updates it (its other columns stay), another adds one. A new city asks to be created. A state
// or city type that is not one of the form's entries fails the whole import: it throws naming the
// row and nothing is written.
LocationImportResult Import_Locations(const db::Database& db, const std::vector<LocationImportRow>& rows);

// The import command on a chosen file: a blank name does nothing; a name not ending in ".XLS"
// (any case) is refused; then the workbook is read, the user confirms "Are You Sure To
// Location...", the rows are imported and "Successfully Imported..." is shown. Failures throw.
// Nothing when the import did not run for want of a file or a Yes.
std::optional<LocationImportResult> Import_Location_File(const db::Database& db, const QString& file);

} // namespace zorv
