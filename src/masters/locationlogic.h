#pragma once
#include "masters/masterusage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The location master's rules without its window: the LOCATION row as the form's boxes, the
// professional-tax slabs (PTAX) seeded from the state's slabs, the welfare-fund rule, the default
// salary of a location (LOC_SAL), saving a location, the rights on it, the import workbook and
// the update of all locations from their states. Nothing here talks to the operator: refusals
// come back as the message to show and questions as a function the caller answers.
namespace zorv {

namespace db {
class Database;
}
namespace workbook {
class Sheet;
}
struct MenuRights;

// Where a location is in use: every table that refers to it. A used location is not deleted.
MasterUsage locationUsage();

// ---- the location row ------------------------------------------------------------------------

// The boxes of the location form as texts, the way the form holds them.
struct LocationFields {
    QString id;             // MLOCATION_ID; blank for a new location
    QString name;           // MLOCATION
    QString code;           // MLOC_CODE
    QString address;        // MADDRESS
    QString city;           // MCITY (a city name)
    QString state;          // MSTATE (a state name)
    QString cityType;       // MCITY_TYPE: "Metro", "Non-Metro" or blank
    QString pan, tan, tdsWard, pin, abbreviation, phone, fax, pfNo, esiNo;
    bool esic = false;      // CESICYN (hidden)
    QString bonusLimit;     // MBONUS_LIMIT (hidden)
    bool ptaxByGender = false; // CPTAXYN
    QString febExtra, febExtraOn, marchExtra, marchExtraOn;
    QString wfType, wfMonth1, wfMonth2;
    QString wfAmount1, wfAmount2, wfEmplAmount1, wfEmplAmount2;
};

// Which box a refused save puts the focus on.
enum class LocationBox { None, Name, City, State, CityType, FebExtraOn };

struct LocationSaveResult {
    bool saved = false;
    LocationBox focus = LocationBox::None;
    QString message;   // the refusal's text, to be shown before the focus moves
};

// ---- rights ----------------------------------------------------------------------------------

// The menu item whose rights govern the location forms.
inline constexpr const char* kLocationMenu = "locationm";
enum class LocationRight { Add, Edit, Delete };
bool locationRightGranted(const MenuRights& rights, LocationRight right);
QString locationRightRefusedText();

// "M" for "Metro", "N" for anything else.
QString cityTypeCode(const QString& boxText);
// "Metro" for "M", "Non-Metro" for anything else.
QString cityTypeText(const QString& code);

// The stored location as the form's boxes show it; nothing when there is no such row.
std::optional<LocationFields> Load_Location(const db::Database& db, qint64 id);

// True when another location than `id` has that name.
bool locationNameTaken(const db::Database& db, qint64 id, const QString& name);

// Checks and saves the location in one transaction: blank name, city, state or city type, an
// amount beyond the amount limit (named by its box's caption) and a February extra without its
// slab amount are refused, as is the name of another location
// ("Duplicate Location..."); a refusal stores nothing and names its text and box. Adds the row
// when fields.id names none, otherwise updates it; writes the new key into fields.id. A location
// without slabs gets its state's slabs as the state master holds them (Copy_State_PTax) and the
// state's February and March extras, which are written into `fields` and the row; one without a
// welfare fund (a blank type) gets the state master's fund (STATE_LWF) likewise, and stays
// without one where the master holds none.
LocationSaveResult saveLocation(const db::Database& db, LocationFields& fields);

// ---- professional-tax slabs ------------------------------------------------------------------

struct PtaxSlab {
    qint64 id = 0;
    double from = 0, to = 0, amount = 0, amount2 = 0;
    bool byGender = false;
};

// The February and March extras of the slab copied last.
struct PtaxExtras {
    double febExtra = 0, febExtraOn = 0, marchExtra = 0, marchExtraOn = 0;
};

// The location's slabs in From order.
std::vector<PtaxSlab> Location_Slabs(const db::Database& db, qint64 locationId);
bool Location_Has_Slabs(const db::Database& db, qint64 locationId);
// The default of the From box: 1 without slabs, else the highest To plus 1.
double Next_Slab_From(const db::Database& db, qint64 locationId);

// Copies the state's slabs to the location, in From order, each whole: From, To, both taxes, the
// gender flag and its own February and March extras. Nothing when the state has none; otherwise
// the extras of the state's slab with the highest From.
std::optional<PtaxExtras> Copy_State_PTax(const db::Database& db, qint64 locationId, qint64 stateId);

// Stores one slab identified by (location, From, To): updates that row or adds one, and no other.
// Refuses a From or To of 0; ranges may overlap or leave gaps. Tells the user nothing:
// slabCheckText() is the message of a refusal.
enum class SlabCheck { Saved, FromBlank, ToBlank };
SlabCheck Save_Slab(const db::Database& db, qint64 locationId, const PtaxSlab& slab);
QString slabCheckText(SlabCheck check);
// The slab of that From and To, if any.
std::optional<PtaxSlab> Find_Slab(const db::Database& db, qint64 locationId, double from, double to);
void Delete_Slab(const db::Database& db, qint64 slabId);

// For every location whose state has slabs: its slabs become the state's (tax, second tax, gender
// flag and each slab's February and March extras included) and its own February extras those of
// the state's last slab. For every location whose state has a STATE_LWF row: its welfare-fund
// columns become that row's. One transaction: a failure leaves every location as it was.
// Returns the locations updated.
int Update_Locations_From_States(const db::Database& db);

// ---- welfare fund ----------------------------------------------------------------------------

// What the deduction type does to the welfare page's boxes.
struct WelfareBoxes {
    bool month1Enabled = true;
    bool month2Enabled = true;
    bool secondSharesEnabled = true;   // MWF_AMOUNT2, MWF_EMPL_AMOUNT2
    bool clearMonth1 = false;
    bool clearMonth2 = false;
    bool clearSecondShares = false;
};
WelfareBoxes Welfare_Type_Rule(const QString& type);

inline QStringList welfareTypes()
{
    return {QStringLiteral("NA"), QStringLiteral("YEARLY"), QStringLiteral("HALF YEARLY"), QStringLiteral("MONTHLY")};
}
QStringList monthNames();

// ---- default salary of a location ------------------------------------------------------------

struct LocationSalaryRow {
    qint64 headId = 0;
    QString head;
    QString amount;   // as the grid holds it
};

// Every salary head with the location's amount (0 when it has none).
std::vector<LocationSalaryRow> Location_Salary(const db::Database& db, qint64 locationId);
// Stores the non-zero amounts as the location's rows and deletes its others, in one transaction.
// False (nothing stored) for a location without a key. An amount that is not a number throws and
// leaves the rows as they were.
bool Save_Location_Salary(const db::Database& db, qint64 locationId, const std::vector<LocationSalaryRow>& rows);

// ---- workbook import -------------------------------------------------------------------------

// One data row of the import workbook: its sheet row and the texts of columns A to N.
struct LocationImportRow {
    int row = 0;
    QStringList cells;   // 14 texts, trimmed
};

// The data rows of the sheet: from row 2 up to the first blank column A, at most row 65534.
std::vector<LocationImportRow> Read_Location_Rows(const workbook::Sheet& sheet);

struct LocationImportResult {
    int saved = 0;      // rows saved
    int refused = 0;    // rows the location's checks refused
    QStringList refusals; // the refusals' messages, in row order
    QString lastName;   // the location saved last
};

// Answers a yes/no question (default No); true is Yes.
using LocationQuestion = std::function<bool(const QString& question)>;
// Hears a row's refusal as the import meets it.
using LocationRefusalNote = std::function<void(const QString& message)>;

// The question asked when an imported row names a city that is not in the list.
QString newCityQuestion(const QString& city);

// Saves each row through saveLocation, each in a transaction of its own: a row naming a stored location
// updates it (its other columns stay), another adds one. A city not in the list is created when
// `createCity` says Yes to newCityQuestion. A row the location's checks refuse is counted, its
// message kept and passed to `refused` (when given) in its turn among the questions. A state or
// city type that is not one of the form's entries ends the import: it throws naming the row,
// which is not written; the rows before it stay written.
LocationImportResult importLocations(const db::Database& db, const std::vector<LocationImportRow>& rows,
                                     const LocationQuestion& createCity, const LocationRefusalNote& refused = {});

// Why a chosen import file is refused ("File Should Contains .XLS Extension...."); blank when
// it may be read.
QString locationFileRefusal(const QString& file);
// The data rows of the workbook's first sheet; a file that cannot be read throws.
std::vector<LocationImportRow> readLocationWorkbook(const QString& file);

} // namespace zorv
