#include "masters/locationlogic.h"
#include "foundation/context/settingvalues.h"
#include "core/commonfunctions.h"
#include "core/logincontext.h"
#include "core/menurights.h"
#include "core/messages.h"
#include "platform/db/database.h"
#include "foundation/entry/entryvalues.h"
#include "platform/workbook/workbookreader.h"

#include <QSet>
#include <QSqlRecord>
#include <stdexcept>

namespace zorv {

namespace {

// A text for a NOT NULL column: a null text binds as NULL.
QVariant textValue(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QString numberText(const QVariant& v)
{
    return QString::number(v.toDouble(), 'g', 15);
}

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
    return boxText == QLatin1String("Metro") ? QStringLiteral("M") : QStringLiteral("N");
}

QString cityTypeText(const QString& code)
{
    return code == QLatin1String("M") ? QStringLiteral("Metro") : QStringLiteral("Non-Metro");
}

std::optional<LocationFields> Load_Location(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT * FROM LOCATION WHERE ID = ?"), {id});
    if (!r)
        return std::nullopt;
    auto text = [&](const char* column) { return r->value(QLatin1String(column)).toString(); };
    auto number = [&](const char* column) { return numberText(r->value(QLatin1String(column))); };
    LocationFields f;
    f.id = QString::number(r->value(QStringLiteral("ID")).toLongLong());
    f.name = text("LOCATION");
    f.code = text("LOC_CODE");
    f.address = text("ADDRESS");
    f.city = CommonFunctions::Master_Name_Of_Id(db, r->value(QStringLiteral("CITY")).toLongLong());
    f.state = CommonFunctions::Field_Value_Of_Id(db, QStringLiteral("STATE"), QStringLiteral("STATE"), QStringLiteral("ID"),
                                                 r->value(QStringLiteral("STATE")).toLongLong());
    f.cityType = cityTypeText(text("CITY_TYPE"));
    f.pan = text("PAN_NO");
    f.tan = text("TAN_NO");
    f.tdsWard = text("TDS_WARD");
    f.pin = text("PIN_NO");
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
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT * FROM PTAX WHERE LOCATION_ID = ? ORDER BY FAMOUNT, ID"), {locationId}))
        slabs.push_back(slabOf(r));
    return slabs;
}

bool Location_Has_Slabs(const db::Database& db, qint64 locationId)
{
    return db.row(QStringLiteral("SELECT ID FROM PTAX WHERE LOCATION_ID = ?"), {locationId}).has_value();
}

double Next_Slab_From(const db::Database& db, qint64 locationId)
{
    const QVariant top = db.scalar(QStringLiteral("SELECT MAX(TAMOUNT) FROM PTAX WHERE LOCATION_ID = ?"), {locationId});
    if (!top.isValid() || top.isNull())
        return 1;
    return top.toDouble() + 1;
}

std::optional<PtaxExtras> Copy_State_PTax(const db::Database& db, qint64 locationId, qint64 stateId)
{
    const auto slabs = db.rows(QStringLiteral("SELECT * FROM STATE_PTAX WHERE STATE_ID = ? ORDER BY FAMOUNT, ID"), {stateId});
    if (slabs.empty())
        return std::nullopt;
    PtaxExtras extras;
    db::Transaction t(db);
    for (const QSqlRecord& s : slabs) {
        db.insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, FEB_EXTRA, FEB_EXTRA_ON, MARCH_EXTRA, "
                                 "MARCH_EXTRA_ON) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {locationId, s.value(QStringLiteral("FAMOUNT")).toDouble(), s.value(QStringLiteral("TAMOUNT")).toDouble(),
                   s.value(QStringLiteral("PTAMOUNT")).toDouble(), s.value(QStringLiteral("FEB_EXTRA")).toDouble(),
                   s.value(QStringLiteral("FEB_EXTRA_ON")).toDouble(), s.value(QStringLiteral("MARCH_EXTRA")).toDouble(),
                   s.value(QStringLiteral("MARCH_EXTRA_ON")).toDouble()});
        extras.febExtra = s.value(QStringLiteral("FEB_EXTRA")).toDouble();
        extras.febExtraOn = s.value(QStringLiteral("FEB_EXTRA_ON")).toDouble();
        extras.marchExtra = s.value(QStringLiteral("MARCH_EXTRA")).toDouble();
        extras.marchExtraOn = s.value(QStringLiteral("MARCH_EXTRA_ON")).toDouble();
    }
    t.commit();
    return extras;
}

std::optional<PtaxSlab> Find_Slab(const db::Database& db, qint64 locationId, double from, double to)
{
    const auto r = db.row(QStringLiteral("SELECT * FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = ? AND TAMOUNT = ? ORDER BY ID"),
                          {locationId, from, to});
    if (!r)
        return std::nullopt;
    return slabOf(*r);
}

std::optional<PtaxSlab> Overlapping_Slab(const db::Database& db, qint64 locationId, double from, double to)
{
    const auto r = db.row(QStringLiteral("SELECT * FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT <= ? AND TAMOUNT >= ? "
                                         "AND NOT (FAMOUNT = ? AND TAMOUNT = ?) ORDER BY FAMOUNT, ID"),
                          {locationId, to, from, from, to});
    if (!r)
        return std::nullopt;
    return slabOf(*r);
}

SlabCheck Save_Slab(const db::Database& db, qint64 locationId, const PtaxSlab& slab, PtaxSlab* overlapping)
{
    if (slab.from == 0)
        return SlabCheck::FromBlank;
    if (slab.to == 0)
        return SlabCheck::ToBlank;
    if (slab.to < slab.from)
        return SlabCheck::ToBelowFrom;
    db::Transaction t(db);
    // Two slabs that share an amount would both apply to it: the tax would depend on their order.
    if (const auto other = Overlapping_Slab(db, locationId, slab.from, slab.to)) {
        if (overlapping)
            *overlapping = *other;
        return SlabCheck::Overlaps;
    }
    const auto existing = Find_Slab(db, locationId, slab.from, slab.to);
    if (existing) {
        db.execute(QStringLiteral("UPDATE PTAX SET PTAMOUNT = ?, PTAMOUNT2 = ?, PTAXYN = ? WHERE ID = ?"),
                   {slab.amount, slab.amount2, slab.byGender ? 1 : 0, existing->id});
    } else {
        db.insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN) VALUES (?, ?, ?, ?, ?, ?)"),
                  {locationId, slab.from, slab.to, slab.amount, slab.amount2, slab.byGender ? 1 : 0});
    }
    t.commit();
    return SlabCheck::Saved;
}

QString slabCheckText(SlabCheck check, const PtaxSlab& slab, const PtaxSlab& overlapping)
{
    const auto range = [](const PtaxSlab& s) { return numberText(s.from) + QStringLiteral(" - ") + numberText(s.to); };
    switch (check) {
    case SlabCheck::Saved: return {};
    case SlabCheck::FromBlank: return QStringLiteral("From Amount Can't Be Blank..");
    case SlabCheck::ToBlank: return QStringLiteral("To Amount  Can't Be blank...");
    case SlabCheck::ToBelowFrom: return QStringLiteral("To Amount can't be below From Amount...");
    case SlabCheck::Overlaps:
        return QStringLiteral("The slab %1 overlaps the slab %2 of this location...").arg(range(slab), range(overlapping));
    }
    return {};
}

void Delete_Slab(const db::Database& db, qint64 slabId)
{
    db::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM PTAX WHERE ID = ?"), {slabId});
    t.commit();
}

int Update_Locations_From_States(const db::Database& db)
{
    int updated = 0;
    db::Transaction t(db);
    for (const QSqlRecord& loc : db.rows(QStringLiteral("SELECT ID, STATE FROM LOCATION ORDER BY ID"))) {
        const qint64 id = loc.value(0).toLongLong();
        const qint64 stateId = loc.value(1).toLongLong();
        bool changed = false;
        const auto slabs = db.rows(QStringLiteral("SELECT * FROM STATE_PTAX WHERE STATE_ID = ? ORDER BY FAMOUNT, ID"), {stateId});
        if (!slabs.empty()) {
            const auto own = db.rows(QStringLiteral("SELECT ID FROM PTAX WHERE LOCATION_ID = ? ORDER BY FAMOUNT, ID"), {id});
            double febExtra = 0, febExtraOn = 0;
            for (size_t i = 0; i < slabs.size(); ++i) {
                const QSqlRecord& s = slabs[i];
                const auto number = [&](const char* column) { return s.value(QLatin1String(column)).toDouble(); };
                // Each slab keeps its own February and March extras.
                const db::Params values{number("FAMOUNT"), number("TAMOUNT"), number("PTAMOUNT"), number("PTAMOUNT2"),
                                        s.value(QStringLiteral("PTAXYN")).toInt(), number("FEB_EXTRA"), number("FEB_EXTRA_ON"),
                                        number("MARCH_EXTRA"), number("MARCH_EXTRA_ON")};
                if (i < own.size()) {
                    db::Params p = values;
                    p << own[i].value(0).toLongLong();
                    db.execute(QStringLiteral("UPDATE PTAX SET FAMOUNT = ?, TAMOUNT = ?, PTAMOUNT = ?, PTAMOUNT2 = ?, PTAXYN = ?, "
                                              "FEB_EXTRA = ?, FEB_EXTRA_ON = ?, MARCH_EXTRA = ?, MARCH_EXTRA_ON = ? WHERE ID = ?"), p);
                } else {
                    db::Params p{id};
                    p << values;
                    db.insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, "
                                             "FEB_EXTRA_ON, MARCH_EXTRA, MARCH_EXTRA_ON) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), p);
                }
                febExtra = number("FEB_EXTRA");
                febExtraOn = number("FEB_EXTRA_ON");
            }
            for (size_t i = slabs.size(); i < own.size(); ++i)
                db.execute(QStringLiteral("DELETE FROM PTAX WHERE ID = ?"), {own[i].value(0).toLongLong()});
            db.execute(QStringLiteral("UPDATE LOCATION SET FEB_EXTRA = ?, FEB_EXTRA_ON = ? WHERE ID = ?"), {febExtra, febExtraOn, id});
            changed = true;
        }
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
        if (changed)
            ++updated;
    }
    t.commit();
    return updated;
}

// ---- welfare fund ----------------------------------------------------------------------------

WelfareBoxes Welfare_Type_Rule(const QString& type)
{
    WelfareBoxes b;
    if (type == QLatin1String("MONTHLY")) {
        b.month1Enabled = false;
        b.month2Enabled = false;
        b.secondSharesEnabled = false;
        b.clearMonth1 = true;
        b.clearMonth2 = true;
    } else if (type == QLatin1String("YEARLY")) {
        b.month2Enabled = false;
        b.secondSharesEnabled = false;
        b.clearMonth2 = true;
        b.clearSecondShares = true;
    }
    return b;
}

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
    const auto records = db.rows(QStringLiteral("SELECT EDPS.ID, EDPS.EDPS, LOC_SAL.LOC_ID, ISNULL(LOC_SAL.AMOUNT, 0) AS AMOUNT "
                                                "FROM EDPS LEFT JOIN LOC_SAL ON EDPS.ID = LOC_SAL.EDPS_ID AND LOC_SAL.LOC_ID = ? "
                                                "ORDER BY EDPS.ID, LOC_SAL.ID"),
                                 {locationId});
    for (const QSqlRecord& r : records)
        rows.push_back({r.value(0).toLongLong(), r.value(1).toString(), numberText(r.value(3))});
    return rows;
}

bool Save_Location_Salary(const db::Database& db, qint64 locationId, const std::vector<LocationSalaryRow>& rows)
{
    if (locationId == 0)
        return false;
    db::Transaction t(db);
    const auto existing = db.rows(QStringLiteral("SELECT ID, EDPS_ID FROM LOC_SAL WHERE LOC_ID = ? ORDER BY ID"), {locationId});
    QSet<qint64> kept;
    for (const LocationSalaryRow& row : rows) {
        const std::optional<double> number = row.amount.trimmed().isEmpty() ? 0.0 : entry::plainNumber(row.amount);
        if (!number)
            throw std::runtime_error(QStringLiteral("The amount \"%1\" of %2 is not a number.").arg(row.amount, row.head).toStdString());
        const double amount = *number;
        if (amount == 0)
            continue;
        qint64 id = 0;
        for (const QSqlRecord& e : existing) {
            if (e.value(1).toLongLong() == row.headId) {
                id = e.value(0).toLongLong();
                break;
            }
        }
        if (id != 0)
            db.execute(QStringLiteral("UPDATE LOC_SAL SET LOC_ID = ?, EDPS_ID = ?, AMOUNT = ? WHERE ID = ?"), {locationId, row.headId, amount, id});
        else
            id = db.insert(QStringLiteral("INSERT INTO LOC_SAL (LOC_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {locationId, row.headId, amount});
        kept.insert(id);
    }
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
    constexpr int kColumns = 14;
    std::vector<LocationImportRow> rows;
    for (int r = 2; r <= kLastRow; ++r) {
        const QString name = sheet.text(r, 1).trimmed();
        if (name.isEmpty())
            break;
        LocationImportRow row;
        row.row = r;
        for (int c = 1; c <= kColumns; ++c)
            row.cells << sheet.text(r, c).trimmed();
        rows.push_back(std::move(row));
    }
    return rows;
}
} // namespace zorv
