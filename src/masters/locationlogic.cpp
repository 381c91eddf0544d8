/*
 * Loads, checks and saves LOCATION rows together with what hangs on them: the professional-tax
 * slabs in PTAX, the welfare fund figures and the default salary amounts in LOC_SAL. The state
 * lives in the database, so the functions pass a handle, an id and plain field structs between
 * them. An import runs from readLocationWorkbook through Read_Location_Rows to importLocations,
 * which calls saveLocation for a row just as for fields filled in otherwise. saveLocation must
 * have the location's id before it can fill empty slabs through Copy_State_PTax. The functions
 * that write do so inside a db::Transaction and commit as their last step, so an exception on the
 * way skips the commit.
 */
#include "masters/locationlogic.h"
#include "foundation/context/typednumber.h"
#include "foundation/context/settingvalues.h"
#include "foundation/common/commonfunctions.h"
#include "foundation/context/menurights.h"
#include "foundation/checks/entrychecks.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "foundation/entry/entryvalues.h"
#include "platform/workbook/workbookreader.h"

#include <QSet>
#include <algorithm>
#include <QSqlRecord>
#include <stdexcept>

namespace zorv {

namespace {

// A text for a NOT NULL column: a null text binds as NULL.
QVariant textValue(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Up to 15 significant digits without trailing zeros: 1500.0 gives "1500" and 0.1 gives "0.1". A
// NULL column converts to 0 and so reads "0", not blank.
QString numberText(const QVariant& v)
{
    return QString::number(v.toDouble(), 'g', 15);
}


// Expects a row with the PTAX columns named here, so the queries that feed it select the whole
// row. NULL amounts read as 0, and a PTAXYN other than 0 sets byGender.
PtaxSlab slabOf(const QSqlRecord& r)
{
    PtaxSlab s;
    s.id = r.value(QStringLiteral("ID")).toLongLong();
    s.from = r.value(QStringLiteral("FAMOUNT")).toDouble();
    s.to = r.value(QStringLiteral("TAMOUNT")).toDouble();
    s.amount = r.value(QStringLiteral("PTAMOUNT")).toDouble();
    s.amount2 = r.value(QStringLiteral("PTAMOUNT2")).toDouble();
    s.byGender = r.value(QStringLiteral("PTAXYN")).toInt() != 0;
    return s;
}

} // namespace

// ---- rights ----------------------------------------------------------------------------------

MasterUsage locationUsage()
{
    MasterUsage usage;
    usage.uses = masterReferences(QStringLiteral("LOCATION"));
    return usage;
}

// ---- the location row ------------------------------------------------------------------------

QString cityTypeCode(const QString& boxText)
{
    // The match is exact: "metro" or a blank text also gives "N". Callers therefore settle the
    // spelling first, as importLocations does with its pick from the list of city types.
    return boxText == QLatin1String("Metro") ? QStringLiteral("M") : QStringLiteral("N");
}

QString cityTypeText(const QString& code)
{
    // A NULL or unknown code reads as "Non-Metro", so a loaded location has a city type even where
    // the column is empty.
    return code == QLatin1String("M") ? QStringLiteral("Metro") : QStringLiteral("Non-Metro");
}

// Turns a stored row into the texts that saveLocation takes back, so a location can be loaded,
// changed in part and saved. Gives nullopt when the id is not stored.
std::optional<LocationFields> Load_Location(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT * FROM LOCATION WHERE ID = ?"), {id});
    if (!r)
        return std::nullopt;
    // Both readers take a column by name; a NULL comes out as an empty text from the first and as
    // "0" from the second.
    auto text = [&](const char* column) { return r->value(QLatin1String(column)).toString(); };
    auto number = [&](const char* column) { return numberText(r->value(QLatin1String(column))); };
    LocationFields f;
    f.id = QString::number(r->value(QStringLiteral("ID")).toLongLong());
    f.name = text("LOCATION");
    f.code = text("LOC_CODE");
    f.address = text("ADDRESS");
    // The row holds the ids of the city and the state, while the fields hold their names.
    // saveLocation looks the ids up again from the names.
    f.city = CommonFunctions::Master_Name_Of_Id(db, r->value(QStringLiteral("CITY")).toLongLong());
    f.state = CommonFunctions::Field_Value_Of_Id(db, QStringLiteral("STATE"), QStringLiteral("STATE"), QStringLiteral("ID"),
                                                 r->value(QStringLiteral("STATE")).toLongLong());
    f.cityType = cityTypeText(text("CITY_TYPE"));
    f.pan = text("PAN_NO");
    f.tan = text("TAN_NO");
    f.tdsWard = text("TDS_WARD");
    f.pin = text("PIN_NO");
    // LOCATION_CODE is the abbreviation, whereas LOC_CODE above is the code. The two columns are
    // easily swapped, and saveLocation must keep the same pairing.
    f.abbreviation = text("LOCATION_CODE");
    f.phone = text("PHONE");
    f.fax = text("FAX");
    f.pfNo = text("LOCATION_PF_NO");
    f.esiNo = text("LOCATION_ESI_NO");
    f.esic = r->value(QStringLiteral("ESICYN")).toInt() != 0;
    f.bonusLimit = number("BONUS_LIMIT");
    f.ptaxByGender = r->value(QStringLiteral("PTAXYN")).toInt() != 0;
    f.febExtra = number("FEB_EXTRA");
    f.febExtraOn = number("FEB_EXTRA_ON");
    f.marchExtra = number("MARCH_EXTRA");
    f.marchExtraOn = number("MARCH_EXTRA_ON");
    f.wfType = text("WF_TYPE");
    f.wfMonth1 = text("WF_MONTH1");
    f.wfMonth2 = text("WF_MONTH2");
    f.wfAmount1 = number("WF_AMOUNT1");
    f.wfAmount2 = number("WF_AMOUNT2");
    f.wfEmplAmount1 = number("WF_EMPL_AMOUNT1");
    f.wfEmplAmount2 = number("WF_EMPL_AMOUNT2");
    return f;
}

// ---- professional-tax slabs ------------------------------------------------------------------

std::vector<PtaxSlab> Location_Slabs(const db::Database& db, qint64 locationId)
{
    std::vector<PtaxSlab> slabs;
    // Slabs come in rising order of their lower bound; the ID settles the order of two slabs that
    // start at the same amount.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT * FROM PTAX WHERE LOCATION_ID = ? ORDER BY FAMOUNT, ID"), {locationId}))
        slabs.push_back(slabOf(r));
    return slabs;
}

// saveLocation asks this before it copies the state's slabs, because Copy_State_PTax adds rows
// without removing those already there.
bool Location_Has_Slabs(const db::Database& db, qint64 locationId)
{
    return db.row(QStringLiteral("SELECT ID FROM PTAX WHERE LOCATION_ID = ?"), {locationId}).has_value();
}

// Proposes where the next slab starts: one above the highest upper bound. With slabs 1 to 5000 and
// 5001 to 10000 the result is 10001; without slabs it is 1, since Save_Slab takes 0 for a blank.
double Next_Slab_From(const db::Database& db, qint64 locationId)
{
    const QVariant top = db.scalar(QStringLiteral("SELECT MAX(TAMOUNT) FROM PTAX WHERE LOCATION_ID = ?"), {locationId});
    // MAX over no rows still returns one row holding NULL, so the null test is what catches a
    // location without slabs.
    if (!top.isValid() || top.isNull())
        return 1;
    return top.toDouble() + 1;
}

// Appends the state's slabs to the location and returns the February and March extras for the
// LOCATION row, which the caller must store itself. A state without slabs gives nullopt and writes
// nothing.
std::optional<PtaxExtras> Copy_State_PTax(const db::Database& db, qint64 locationId, qint64 stateId)
{
    const auto slabs = db.rows(QStringLiteral("SELECT * FROM STATE_PTAX WHERE STATE_ID = ? ORDER BY FAMOUNT, ID"), {stateId});
    if (slabs.empty())
        return std::nullopt;
    PtaxExtras extras;
    // One transaction for the whole set: a location left with half its slabs would count as having
    // slabs, and saveLocation would not fill in the rest later.
    db::Transaction t(db);
    for (const QSqlRecord& s : slabs) {
        // The slab whole: a gender-based slab keeps its second tax and its flag, or a woman of the
        // location would pay the men's tax until the state master next updates every location.
        db.insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, FEB_EXTRA_ON, "
                                 "MARCH_EXTRA, MARCH_EXTRA_ON) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {locationId, s.value(QStringLiteral("FAMOUNT")).toDouble(), s.value(QStringLiteral("TAMOUNT")).toDouble(),
                   s.value(QStringLiteral("PTAMOUNT")).toDouble(), s.value(QStringLiteral("PTAMOUNT2")).toDouble(),
                   s.value(QStringLiteral("PTAXYN")).toInt() == 1 ? 1 : 0, s.value(QStringLiteral("FEB_EXTRA")).toDouble(),
                   s.value(QStringLiteral("FEB_EXTRA_ON")).toDouble(), s.value(QStringLiteral("MARCH_EXTRA")).toDouble(),
                   s.value(QStringLiteral("MARCH_EXTRA_ON")).toDouble()});
        // Overwritten on each pass, so the slab with the highest FAMOUNT decides. Slabs with a
        // FEB_EXTRA of 0, 0 and 100 in that order return 100.
        extras.febExtra = s.value(QStringLiteral("FEB_EXTRA")).toDouble();
        extras.febExtraOn = s.value(QStringLiteral("FEB_EXTRA_ON")).toDouble();
        extras.marchExtra = s.value(QStringLiteral("MARCH_EXTRA")).toDouble();
        extras.marchExtraOn = s.value(QStringLiteral("MARCH_EXTRA_ON")).toDouble();
    }
    t.commit();
    return extras;
}

// Both bounds must match exactly: a stored slab 1 to 5000 is not found when asked for 1 to 6000.
// This is what tells Save_Slab whether to update or insert.
std::optional<PtaxSlab> Find_Slab(const db::Database& db, qint64 locationId, double from, double to)
{
    const auto r = db.row(QStringLiteral("SELECT * FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = ? AND TAMOUNT = ? ORDER BY ID"),
                          {locationId, from, to});
    if (!r)
        return std::nullopt;
    return slabOf(*r);
}

// The location and the two bounds identify the slab, and slab.id is not read. Saving 1 to 5000
// again changes its tax, while saving 1 to 6000 adds a row beside it.
SlabCheck Save_Slab(const db::Database& db, qint64 locationId, const PtaxSlab& slab)
{
    // An amount of 0 stands for an empty box, so a slab cannot start at 0.
    if (slab.from == 0)
        return SlabCheck::FromBlank;
    if (slab.to == 0)
        return SlabCheck::ToBlank;
    db::Transaction t(db);
    const auto existing = Find_Slab(db, locationId, slab.from, slab.to);
    if (existing) {
        // Just the tax amounts and the gender flag change; the head count, EMP_AMT and the extras
        // of the stored row stay as they are.
        db.execute(QStringLiteral("UPDATE PTAX SET PTAMOUNT = ?, PTAMOUNT2 = ?, PTAXYN = ? WHERE ID = ?"),
                   {slab.amount, slab.amount2, slab.byGender ? 1 : 0, existing->id});
    } else {
        db.insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN) VALUES (?, ?, ?, ?, ?, ?)"),
                  {locationId, slab.from, slab.to, slab.amount, slab.amount2, slab.byGender ? 1 : 0});
    }
    t.commit();
    return SlabCheck::Saved;
}

QString slabCheckText(SlabCheck check)
{
    switch (check) {
    case SlabCheck::Saved: return {};
    case SlabCheck::FromBlank: return QStringLiteral("From Amount Can't Be Blank..");
    case SlabCheck::ToBlank: return QStringLiteral("To Amount  Can't Be blank...");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new enumerator lacks its text.
    return {};
}

void Delete_Slab(const db::Database& db, qint64 slabId)
{
    db::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM PTAX WHERE ID = ?"), {slabId});
    t.commit();
}

// Brings the locations in line with their state masters and returns how many were written to. The
// whole run is one transaction, so an error at a late location also leaves the earlier ones as
// they were.
int Update_Locations_From_States(const db::Database& db)
{
    int updated = 0;
    db::Transaction t(db);
    for (const QSqlRecord& loc : db.rows(QStringLiteral("SELECT ID, STATE FROM LOCATION ORDER BY ID"))) {
        const qint64 id = loc.value(0).toLongLong();
        const qint64 stateId = loc.value(1).toLongLong();
        bool changed = false;
        // A state without slabs leaves the location's own slabs alone; they are not treated as
        // surplus and deleted.
        const auto slabs = db.rows(QStringLiteral("SELECT * FROM STATE_PTAX WHERE STATE_ID = ? ORDER BY FAMOUNT, ID"), {stateId});
        if (!slabs.empty()) {
            // The location's own rows in their stored order: the first keep their key and count.
            const auto own = db.rows(QStringLiteral("SELECT ID, NO_EMP FROM PTAX WHERE LOCATION_ID = ? ORDER BY ID"), {id});
            double febExtra = 0, febExtraOn = 0;
            // Rows are paired by position, not by their bounds. With three state slabs and two own
            // rows, the first two are updated and the third is inserted; with four own rows, the
            // fourth is deleted after the loop.
            for (size_t i = 0; i < slabs.size(); ++i) {
                const QSqlRecord& s = slabs[i];
                const auto number = [&](const char* column) { return s.value(QLatin1String(column)).toDouble(); };
                // The slab's extras stay the state's: the location's own March extras and its one
                // February pair govern its months.
                const db::Params values{number("FAMOUNT"), number("TAMOUNT"), number("PTAMOUNT"), number("PTAMOUNT2"),
                                        s.value(QStringLiteral("PTAXYN")).toInt()};
                if (i < own.size()) {
                    db::Params p = values;
                    // EMP_AMT is kept equal to the tax times the row's employee count: a PTAMOUNT
                    // of 200 with a NO_EMP of 12 gives 2400. The amount goes before the ID because
                    // the parameters fill the question marks in order.
                    p << number("PTAMOUNT") * own[i].value(1).toDouble() << own[i].value(0).toLongLong();
                    db.execute(QStringLiteral("UPDATE PTAX SET FAMOUNT = ?, TAMOUNT = ?, PTAMOUNT = ?, PTAMOUNT2 = ?, PTAXYN = ?, EMP_AMT = ? "
                                              "WHERE ID = ?"), p);
                } else {
                    // The location's id goes in first, then the five slab values one by one,
                    // matching the column list of the INSERT.
                    db::Params p{id};
                    p << values;
                    db.insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"), p);
                }
                // The last slab's pair remains after the loop, the same choice that
                // Copy_State_PTax makes.
                febExtra = number("FEB_EXTRA");
                febExtraOn = number("FEB_EXTRA_ON");
            }
            for (size_t i = slabs.size(); i < own.size(); ++i)
                db.execute(QStringLiteral("DELETE FROM PTAX WHERE ID = ?"), {own[i].value(0).toLongLong()});
            db.execute(QStringLiteral("UPDATE LOCATION SET FEB_EXTRA = ?, FEB_EXTRA_ON = ? WHERE ID = ?"), {febExtra, febExtraOn, id});
            changed = true;
        }
        // The state's fund replaces whatever the location holds, even a type set by hand, whereas
        // saveLocation takes it only when the type is blank. A state without a STATE_LWF row
        // changes nothing here.
        if (const auto lwf = db.row(QStringLiteral("SELECT * FROM STATE_LWF WHERE STATE_ID = ? ORDER BY ID"), {stateId})) {
            db.execute(QStringLiteral("UPDATE LOCATION SET WF_TYPE = ?, WF_MONTH1 = ?, WF_MONTH2 = ?, WF_AMOUNT1 = ?, WF_AMOUNT2 = ?, "
                                      "WF_EMPL_AMOUNT1 = ?, WF_EMPL_AMOUNT2 = ? WHERE ID = ?"),
                       {textValue(lwf->value(QStringLiteral("WF_TYPE")).toString()),
                        textValue(lwf->value(QStringLiteral("WF_MONTH1")).toString()),
                        textValue(lwf->value(QStringLiteral("WF_MONTH2")).toString()), lwf->value(QStringLiteral("WF_AMOUNT1")).toDouble(),
                        lwf->value(QStringLiteral("WF_AMOUNT2")).toDouble(), lwf->value(QStringLiteral("WF_EMPL_AMOUNT1")).toDouble(),
                        lwf->value(QStringLiteral("WF_EMPL_AMOUNT2")).toDouble(), id});
            changed = true;
        }
        // A location that received both slabs and a fund still counts once.
        if (changed)
            ++updated;
    }
    t.commit();
    return updated;
}

// ---- welfare fund ----------------------------------------------------------------------------

WelfareBoxes Welfare_Type_Rule(const QString& type)
{
    // Decides only which boxes are open and which are emptied; applying it is left to the caller.
    // The type must match in capitals, and any other text returns the struct with its initial
    // settings.
    WelfareBoxes b;
    if (type == QLatin1String("MONTHLY")) {
        b.month1Enabled = false;
        b.month2Enabled = false;
        b.secondSharesEnabled = false;
        b.clearMonth1 = true;
        b.clearMonth2 = true;
    } else if (type == QLatin1String("YEARLY")) {
        // A yearly fund keeps its first month and first shares; the second month and second shares
        // are closed and emptied so that no stale figures remain in them.
        b.month2Enabled = false;
        b.secondSharesEnabled = false;
        b.clearMonth2 = true;
        b.clearSecondShares = true;
    }
    return b;
}

// Calendar order, so an entry's index plus one is the month number. The names are fixed English
// texts, not those of the system's language.
QStringList monthNames()
{
    return {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),     QStringLiteral("April"),
            QStringLiteral("May"),     QStringLiteral("June"),     QStringLiteral("July"),      QStringLiteral("August"),
            QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
}

// ---- default salary of a location ------------------------------------------------------------

std::vector<LocationSalaryRow> Location_Salary(const db::Database& db, qint64 locationId)
{
    std::vector<LocationSalaryRow> rows;
    // The left join lists each head of EDPS even when the location has no amount for it, with 0 in
    // its place. The LOC_ID condition has to stay in the ON part: in a WHERE it would drop the
    // heads without a row.
    const auto records = db.rows(QStringLiteral("SELECT EDPS.ID, EDPS.EDPS, LOC_SAL.LOC_ID, ISNULL(LOC_SAL.AMOUNT, 0) AS AMOUNT "
                                                "FROM EDPS LEFT JOIN LOC_SAL ON EDPS.ID = LOC_SAL.EDPS_ID AND LOC_SAL.LOC_ID = ? "
                                                "ORDER BY EDPS.ID, LOC_SAL.ID"),
                                 {locationId});
    for (const QSqlRecord& r : records)
        rows.push_back({r.value(0).toLongLong(), r.value(1).toString(), numberText(r.value(3))});
    return rows;
}

// Takes the rows as the complete set: a stored head that is absent from them loses its row.
// Returns false and writes nothing for location 0, and throws with the reader's message when an
// amount cannot be read.
bool Save_Location_Salary(const db::Database& db, qint64 locationId, const std::vector<LocationSalaryRow>& rows)
{
    if (locationId == 0)
        return false;
    db::Transaction t(db);
    const auto existing = db.rows(QStringLiteral("SELECT ID, EDPS_ID FROM LOC_SAL WHERE LOC_ID = ? ORDER BY ID"), {locationId});
    QSet<qint64> kept;
    for (const LocationSalaryRow& row : rows) {
        // Blank, 0 or a text that begins with no number: the head keeps no row. Any other text
        // must be a number.
        const payroll::TypedNumber leading = payroll::typedNumber(row.amount, row.head);
        if (!leading.ok)
            throw std::runtime_error(leading.error.toStdString());
        if (leading.number == 0)
            continue;
        // The first reading looks at the number a text starts with, this one at the whole text.
        // "500x" passes the first as 500 and is refused here, and the exception leaves before the
        // commit.
        const entry::Value number = entry::read(row.amount, entry::unboundedNumber(row.head, entry::Kind::SignedAmount));
        if (!number.ok)
            throw std::runtime_error(number.error.toStdString());
        const double amount = number.number;
        qint64 id = 0;
        for (const QSqlRecord& e : existing) {
            // Takes the stored row with the lowest ID for the head. Should rows 7 and 9 both hold
            // the head, 7 is updated and 9, missing from kept, is deleted below.
            if (e.value(1).toLongLong() == row.headId) {
                id = e.value(0).toLongLong();
                break;
            }
        }
        if (id != 0)
            db.execute(QStringLiteral("UPDATE LOC_SAL SET LOC_ID = ?, EDPS_ID = ?, AMOUNT = ? WHERE ID = ?"), {locationId, row.headId, amount, id});
        else
            id = db.insert(QStringLiteral("INSERT INTO LOC_SAL (LOC_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {locationId, row.headId, amount});
        // Holds updated and newly inserted ids alike; without the new ones the clean-up that
        // follows would delete the rows just added.
        kept.insert(id);
    }
    // Removes what the loop did not keep: heads now blank or 0, heads no longer in the list, and
    // second rows for the same head.
    for (const QSqlRecord& e : db.rows(QStringLiteral("SELECT ID FROM LOC_SAL WHERE LOC_ID = ?"), {locationId}))
        if (!kept.contains(e.value(0).toLongLong()))
            db.execute(QStringLiteral("DELETE FROM LOC_SAL WHERE ID = ?"), {e.value(0).toLongLong()});
    t.commit();
    return true;
}

// ---- workbook import -------------------------------------------------------------------------

std::vector<LocationImportRow> Read_Location_Rows(const workbook::Sheet& sheet)
{
    constexpr int kLastRow = 65534;
    // importLocations reads cells 0 to 13, so this count and its cell numbers must change
    // together.
    constexpr int kColumns = 14;
    std::vector<LocationImportRow> rows;
    // Reading starts at the second row of the sheet, leaving the first out.
    for (int r = 2; r <= kLastRow; ++r) {
        const QString name = sheet.text(r, 1).trimmed();
        // The first row without a name ends the list, so rows below a gap are not read.
        if (name.isEmpty())
            break;
        LocationImportRow row;
        // The sheet's own row number is kept because the error messages of the import name it.
        row.row = r;
        // Sheet column c becomes cell c - 1: the city in column 4 is found at cells[3].
        for (int c = 1; c <= kColumns; ++c)
            row.cells << sheet.text(r, c).trimmed();
        rows.push_back(std::move(row));
    }
    return rows;
}
// ---- rights ----------------------------------------------------------------------------------

bool locationRightGranted(const MenuRights& rights, LocationRight right)
{
    // A value other than Add or Edit is answered with the delete right.
    return right == LocationRight::Add ? rights.add : right == LocationRight::Edit ? rights.edit : rights.del;
}

QString locationRightRefusedText()
{
    return QStringLiteral("You do not have the right to do this...");
}

// ---- saving a location -----------------------------------------------------------------------

bool locationNameTaken(const db::Database& db, qint64 id, const QString& name)
{
    // The row's own id is left out so that a location can be saved again under its unchanged name.
    // A new location passes 0. Whether case matters follows the database's collation.
    const QVariant other = db.scalar(QStringLiteral("SELECT ID FROM LOCATION WHERE ID <> ? AND LOCATION = ?"), {id, name});
    return other.isValid() && !other.isNull();
}

// Checks, then stores, and writes back into f what was really stored: the trimmed name, the id,
// and any extras or fund taken from the state. A refusal returns before the transaction opens,
// with the message and the box to go to; a database failure leaves as an exception.
LocationSaveResult saveLocation(const db::Database& db, LocationFields& f)
{
    LocationSaveResult result;
    auto refuse = [&result](LocationBox box, const QString& message) {
        result.focus = box;
        result.message = message;
        return result;
    };
    // Trimmed before the checks, so a name of spaces counts as blank and the duplicate test sees
    // the same text that will be stored.
    f.name = f.name.trimmed();
    // The order of the entries decides which blank box is reported when several are. The entries
    // refer to the fields themselves and hold no copies.
    const struct {
        const QString& text;
        const char* caption;
        LocationBox box;
    } required[] = {{f.name, "Location", LocationBox::Name},
                    {f.city, "City", LocationBox::City},
                    {f.state, "State", LocationBox::State},
                    {f.cityType, "City Type", LocationBox::CityType}};
    for (const auto& r : required)
        if (const auto blank = payroll::checkNotBlank(r.text, QLatin1String(r.caption)))
            return refuse(r.box, *blank);
    // Each amount is the number its text begins with, a figure grouped by commas ("1,50,000")
    // whole, 0 for none; a figure beyond the amount limit is refused naming its box (the import
    // brings the stored figures of a location it updates).
    enum { BonusLimit, FebExtra, FebExtraOn, MarchExtra, MarchExtraOn, WfAmount1, WfAmount2, WfEmplAmount1, WfEmplAmount2, Amounts };
    // The entries stand in the order of the enumerators above, since one index serves both. A new
    // amount needs its place in both lists, or figures land under the wrong name.
    const struct {
        const QString& text;
        const char* caption;
    } amountBoxes[Amounts] = {{f.bonusLimit, "Bonus Limit"},
                              {f.febExtra, "Extra Professional Tax in Feb"},
                              {f.febExtraOn, "On Slab Amount (Feb)"},
                              {f.marchExtra, "Extra Professional Tax in March"},
                              {f.marchExtraOn, "On Slab Amount (March)"},
                              {f.wfAmount1, "Welfare Fund Employee Share"},
                              {f.wfAmount2, "Welfare Fund Employee Share (second month)"},
                              {f.wfEmplAmount1, "Welfare Fund Employer Share"},
                              {f.wfEmplAmount2, "Welfare Fund Employer Share (second month)"}};
    double amount[Amounts] = {};
    for (int i = 0; i < Amounts; ++i) {
        const payroll::TypedNumber n = payroll::typedNumber(amountBoxes[i].text, QLatin1String(amountBoxes[i].caption));
        // No box is given the focus here; the caption inside the message tells the operator which
        // figure is meant.
        if (!n.ok)
            return refuse(LocationBox::None, n.error);
        amount[i] = n.number;
    }
    // An extra of 100 with the slab amount blank or 0 is refused; an extra of 0 needs no slab
    // amount.
    if (amount[FebExtra] > 0 && amount[FebExtraOn] == 0)
        return refuse(LocationBox::FebExtraOn, QStringLiteral("Please Slab Amount on Which Feb Extra Amount will Calculated..."));
    // The name is the key by which reports and the import find a location: never stored twice.
    if (locationNameTaken(db, qint64(payroll::leadingNumber(f.id)), f.name))
        return refuse(LocationBox::Name, QStringLiteral("Duplicate Location..."));

    // Opened only once the checks have passed. The location row, its slabs and its welfare fund
    // are then stored together or not at all.
    db::Transaction t(db);
    const qint64 cityId = CommonFunctions::Master_Id_Of_Name(db, QStringLiteral("CITY"), f.city);
    const qint64 stateId = CommonFunctions::Id_Of_Name(db, QStringLiteral("STATE"), QStringLiteral("ID"), QStringLiteral("STATE"), f.state);
    // These values pair with the column names below purely by position, in the INSERT and the
    // UPDATE alike. Adding, removing or moving one means doing the same in the other list.
    const db::Params values{textValue(f.name),
                            textValue(f.code),
                            textValue(f.address),
                            cityId,
                            stateId,
                            cityTypeCode(f.cityType),
                            textValue(f.pan),
                            textValue(f.tan),
                            textValue(f.tdsWard),
                            textValue(f.pin),
                            textValue(f.abbreviation),
                            textValue(f.phone),
                            textValue(f.fax),
                            textValue(f.pfNo),
                            textValue(f.esiNo),
                            f.esic ? 1 : 0,
                            amount[BonusLimit],
                            f.ptaxByGender ? 1 : 0,
                            amount[FebExtra],
                            amount[FebExtraOn],
                            amount[MarchExtra],
                            amount[MarchExtraOn],
                            textValue(f.wfType),
                            textValue(f.wfMonth1),
                            textValue(f.wfMonth2),
                            amount[WfAmount1],
                            amount[WfAmount2],
                            amount[WfEmplAmount1],
                            amount[WfEmplAmount2]};
    static const QStringList columns = {
        QStringLiteral("LOCATION"),       QStringLiteral("LOC_CODE"),        QStringLiteral("ADDRESS"),
        QStringLiteral("CITY"),           QStringLiteral("STATE"),           QStringLiteral("CITY_TYPE"),
        QStringLiteral("PAN_NO"),         QStringLiteral("TAN_NO"),          QStringLiteral("TDS_WARD"),
        QStringLiteral("PIN_NO"),         QStringLiteral("LOCATION_CODE"),   QStringLiteral("PHONE"),
        QStringLiteral("FAX"),            QStringLiteral("LOCATION_PF_NO"),  QStringLiteral("LOCATION_ESI_NO"),
        QStringLiteral("ESICYN"),         QStringLiteral("BONUS_LIMIT"),     QStringLiteral("PTAXYN"),
        QStringLiteral("FEB_EXTRA"),      QStringLiteral("FEB_EXTRA_ON"),    QStringLiteral("MARCH_EXTRA"),
        QStringLiteral("MARCH_EXTRA_ON"), QStringLiteral("WF_TYPE"),         QStringLiteral("WF_MONTH1"),
        QStringLiteral("WF_MONTH2"),      QStringLiteral("WF_AMOUNT1"),      QStringLiteral("WF_AMOUNT2"),
        QStringLiteral("WF_EMPL_AMOUNT1"), QStringLiteral("WF_EMPL_AMOUNT2")};

    // A blank id reads as 0 and means a new location. An id that is not stored also leads to an
    // INSERT, and the location then gets a new id.
    qint64 id = qint64(payroll::leadingNumber(f.id));
    const bool exists = id != 0 && db.row(QStringLiteral("SELECT ID FROM LOCATION WHERE ID = ?"), {id}).has_value();
    if (exists) {
        db::Params params = values;
        params << id;
        // The separator carries the marks: columns A and B become "A = ?, B = ? WHERE ID = ?". The
        // last name gets its mark from the closing text, and the id is appended as the last
        // parameter.
        db.execute(QStringLiteral("UPDATE LOCATION SET ") + columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ID = ?"),
                   params);
    } else {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        id = db.insert(QStringLiteral("INSERT INTO LOCATION (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                           + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       values);
    }
    // The caller gets the id of a new location back here, so that saving the same fields again
    // updates the row.
    f.id = QString::number(id);

    // Runs after the row is stored, because the slabs need its id. It applies to an existing
    // location without slabs as well as to a new one.
    if (!Location_Has_Slabs(db, id)) {
        if (const auto extras = Copy_State_PTax(db, id, stateId)) {
            // The state's extras replace the typed ones, in the texts for the caller and in the
            // numbers for the UPDATE below. When the state has no slabs, the typed figures stay
            // and are simply written again.
            f.febExtra = QString::number(extras->febExtra, 'g', 15);
            f.febExtraOn = QString::number(extras->febExtraOn, 'g', 15);
            f.marchExtra = QString::number(extras->marchExtra, 'g', 15);
            f.marchExtraOn = QString::number(extras->marchExtraOn, 'g', 15);
            amount[FebExtra] = extras->febExtra;
            amount[FebExtraOn] = extras->febExtraOn;
            amount[MarchExtra] = extras->marchExtra;
            amount[MarchExtraOn] = extras->marchExtraOn;
        }
        db.execute(QStringLiteral("UPDATE LOCATION SET FEB_EXTRA = ?, FEB_EXTRA_ON = ?, MARCH_EXTRA = ?, MARCH_EXTRA_ON = ? WHERE ID = ?"),
                   {amount[FebExtra], amount[FebExtraOn], amount[MarchExtra], amount[MarchExtraOn], id});
    }
    // A location without a welfare fund of its own takes its state master's, as it takes the
    // slabs; where the master holds none it stays without one. A blank type is none, while "NA" is
    // the operator's word that no fund applies.
    if (f.wfType.trimmed().isEmpty()) {
        // A state row with a blank type counts as no fund, so the location's own figures are not
        // overwritten from it.
        if (const auto lwf = db.row(QStringLiteral("SELECT * FROM STATE_LWF WHERE STATE_ID = ? ORDER BY ID"), {stateId});
            lwf && !lwf->value(QStringLiteral("WF_TYPE")).toString().trimmed().isEmpty()) {
            const auto text = [&](const char* column) { return lwf->value(QLatin1String(column)).toString().trimmed(); };
            // Inside this block the name hides the array of amounts declared earlier.
            const auto amount = [&](const char* column) { return numberText(lwf->value(QLatin1String(column))); };
            f.wfType = text("WF_TYPE");
            f.wfMonth1 = text("WF_MONTH1");
            f.wfMonth2 = text("WF_MONTH2");
            f.wfAmount1 = amount("WF_AMOUNT1");
            f.wfAmount2 = amount("WF_AMOUNT2");
            f.wfEmplAmount1 = amount("WF_EMPL_AMOUNT1");
            f.wfEmplAmount2 = amount("WF_EMPL_AMOUNT2");
            db.execute(QStringLiteral("UPDATE LOCATION SET WF_TYPE = ?, WF_MONTH1 = ?, WF_MONTH2 = ?, WF_AMOUNT1 = ?, WF_AMOUNT2 = ?, "
                                      "WF_EMPL_AMOUNT1 = ?, WF_EMPL_AMOUNT2 = ? WHERE ID = ?"),
                       {textValue(f.wfType), textValue(f.wfMonth1), textValue(f.wfMonth2),
                        lwf->value(QStringLiteral("WF_AMOUNT1")).toDouble(), lwf->value(QStringLiteral("WF_AMOUNT2")).toDouble(),
                        lwf->value(QStringLiteral("WF_EMPL_AMOUNT1")).toDouble(), lwf->value(QStringLiteral("WF_EMPL_AMOUNT2")).toDouble(), id});
        }
    }
    t.commit();
    // Set only after the commit, so a failure in storing cannot be reported as saved.
    result.saved = true;
    return result;
}

// ---- workbook import -------------------------------------------------------------------------

namespace {

// A failed import row: the message names the workbook row.
struct ImportRowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws its own type so that importLocations can tell a message that already names its row from
// other errors. Being noreturn, it lets the code after a call rely on the check that led to it.
[[noreturn]] void rowError(int row, const QString& text)
{
    throw ImportRowError(QStringLiteral("Row %1: %2").arg(row).arg(text).toStdString());
}

// A database failure by the database's own text, without the statement.
QString exceptionText(const std::exception& e)
{
    if (const auto* dbe = dynamic_cast<const db::DbError*>(&e))
        return dbe->dbText();
    // The messages were made with toStdString, which writes UTF-8, so they are read back the same
    // way.
    return QString::fromUtf8(e.what());
}

} // namespace

QString newCityQuestion(const QString& city)
{
    return QStringLiteral("City Not Found in Master File....") + QLatin1Char('\n')
        + QStringLiteral("Are You Sure To Create New Record As...") + QLatin1Char('\n') + city;
}

// Works through the rows in order. A refusal by saveLocation is counted and noted and the import
// goes on; an unknown state or city type, or a database error, ends it with an exception and no
// result is returned. Both callbacks may be empty.
LocationImportResult importLocations(const db::Database& db, const std::vector<LocationImportRow>& rows,
                                     const LocationQuestion& createCity, const LocationRefusalNote& refused)
{
    LocationImportResult result;
    QStringList states;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT STATE FROM STATE WHERE STATE IS NOT NULL ORDER BY STATE")))
        if (!r.value(0).toString().trimmed().isEmpty())
            states << r.value(0).toString();
    // Ignores case and outer spaces but returns the list's own spelling: " metro" gives "Metro",
    // which cityTypeCode then recognises. No match gives an empty text.
    auto pick = [](const QStringList& entries, const QString& text) -> QString {
        for (const QString& e : entries)
            if (e.trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
                return e;
        return QString();
    };
    const QStringList cityTypes{QStringLiteral("Metro"), QStringLiteral("Non-Metro")};

    for (const LocationImportRow& row : rows) {
        const QStringList& c = row.cells;
        // A city the operator agreed to add stays in the city list whatever becomes of its row.
        try {
            const QString city = c.value(3);
            // The question is put only for a city that is filled in and missing from the master.
            // If the operator declines, or there is no callback, the row goes on with the city as
            // written.
            if (!city.trimmed().isEmpty() && !CommonFunctions::Master_Name_Exists(db, QStringLiteral("CITY"), city) && createCity
                && createCity(newCityQuestion(city)))
                db.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {QStringLiteral("CITY"), city});
        } catch (const std::exception& e) {
            rowError(row.row, exceptionText(e));
        }
        // Each row is stored whole or not at all; rows stored before a failing row stay stored.
        db::Transaction t(db);
        try {
            // A row that names a stored location (one added by an earlier row included) updates it.
            const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM LOCATION WHERE LOCATION = ? ORDER BY ID"), {c.value(0)});
            LocationFields f;
            if (id.isValid() && !id.isNull()) {
                // Starting from the stored fields keeps what the workbook has no column for, such
                // as the bonus limit, the extras and the welfare fund. It also brings the id,
                // which makes saveLocation update instead of insert.
                if (auto stored = Load_Location(db, id.toLongLong()))
                    f = *stored;
            }
            // From here the workbook's cells win: a blank cell clears the stored text. A cell
            // beyond the end of a short row reads as empty.
            f.name = c.value(0);
            f.code = c.value(1);
            f.address = c.value(2);
            f.city = c.value(3);
            f.state = pick(states, c.value(4));
            if (f.state.isEmpty())
                rowError(row.row, QStringLiteral("the state \"%1\" is not in the list of states.").arg(c.value(4)));
            f.cityType = pick(cityTypes, c.value(5));
            if (f.cityType.isEmpty())
                rowError(row.row, QStringLiteral("the city type \"%1\" is neither Metro nor Non-Metro.").arg(c.value(5)));
            f.pan = c.value(6);
            f.tan = c.value(7);
            f.tdsWard = c.value(8);
            f.pin = c.value(9);
            f.phone = c.value(10);
            f.fax = c.value(11);
            f.pfNo = c.value(12);
            f.esiNo = c.value(13);
            const LocationSaveResult saved = saveLocation(db, f);
            if (saved.saved) {
                ++result.saved;
                result.lastName = f.name;
            } else {
                ++result.refused;
                result.refusals << saved.message;
                if (refused)
                    refused(saved.message);
            }
        } catch (const ImportRowError&) {
            // Passed on untouched; the handler below would put the row number in front a second
            // time, as in "Row 7: Row 7: ...".
            throw;
        } catch (const std::exception& e) {
            rowError(row.row, exceptionText(e));
        }
        // Reached for a refused row too, for which saveLocation has written nothing.
        t.commit();
    }
    return result;
}

QString locationFileRefusal(const QString& file)
{
    // Compares the last four characters without regard to case: "list.xls" passes, while
    // "list.xlsx" ends in "XLSX" and is refused.
    if (file.right(4).toUpper() != QLatin1String(".XLS"))
        return QStringLiteral("File Should Contains .XLS Extension....");
    return QString();
}

std::vector<LocationImportRow> readLocationWorkbook(const QString& file)
{
    const workbook::Workbook book = workbook::Workbook::open(file);
    // A workbook without sheets gives an empty list, which also guards the front() below. Sheets
    // after the first are not read.
    if (book.sheets().empty())
        return {};
    return Read_Location_Rows(book.sheets().front());
}

} // namespace zorv
