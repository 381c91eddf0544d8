#pragma once
#include "masters/masterusage.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The location master's rules without its window: the LOCATION row as the form's boxes, the
// professional-tax slabs (PTAX) seeded from the state's slabs, the welfare-fund rule, the default
// salary of a location (LOC_SAL), the rows of the import workbook and the update of all
// locations from their states. Saving a location and the import, which talk to the operator,
// are in masters/forms/locationsave.h.
namespace zorv {

namespace db {
class Database;
}
namespace workbook {
class Sheet;
}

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
};

// "M" for "Metro", "N" for anything else.
QString cityTypeCode(const QString& boxText);
// "Metro" for "M", "Non-Metro" for anything else.
QString cityTypeText(const QString& code);

// The stored location as the form's boxes show it; nothing when there is no such row.
std::optional<LocationFields> Load_Location(const db::Database& db, qint64 id);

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

// Copies the state's slabs (From, To, tax) to the location, in From order. Nothing when the state
// has none; otherwise the extras of the state's slab with the highest From.
std::optional<PtaxExtras> Copy_State_PTax(const db::Database& db, qint64 locationId, qint64 stateId);

// Stores one slab identified by (location, From, To): updates that row or adds one. Refuses a
// From or To of 0, a To below the From, and a range that overlaps another slab of the location
// (whose slab is then written into `overlapping`). Tells the user nothing: slabCheckText() is the
// message of a refusal.
enum class SlabCheck { Saved, FromBlank, ToBlank, ToBelowFrom, Overlaps };
SlabCheck Save_Slab(const db::Database& db, qint64 locationId, const PtaxSlab& slab, PtaxSlab* overlapping = nullptr);
QString slabCheckText(SlabCheck check, const PtaxSlab& slab, const PtaxSlab& overlapping = {});
// The first other slab of the location whose range meets From..To; the slab of exactly that range
// is not another.
std::optional<PtaxSlab> Overlapping_Slab(const db::Database& db, qint64 locationId, double from, double to);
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
    int refused = 0;    // rows the location's checks refused (their message shown)
    QString lastName;   // the location saved last
};

} // namespace zorv
