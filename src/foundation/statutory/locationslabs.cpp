#include "foundation/statutory/locationslabs.h"
#include "platform/db/database.h"

#include <QSqlRecord>

namespace zorv::statutory {

QHash<int, LocationSlabs> locationSlabsIn(const db::Database& db, const Table& ptax, const QDate& month)
{
    QHash<int, LocationSlabs> out;
    const QString sql = QStringLiteral(
        "SELECT PTAX.LOCATION_ID, PTAX.FAMOUNT, PTAX.TAMOUNT, PTAX.PTAMOUNT, PTAX.PTAMOUNT2, PTAX.PTAXYN, PTAX.FEB_EXTRA, "
        "PTAX.FEB_EXTRA_ON, PTAX.MARCH_EXTRA, PTAX.MARCH_EXTRA_ON, LOCATION.LOCATION, STATE.STATE, LOCATION.FEB_EXTRA, "
        "LOCATION.FEB_EXTRA_ON, LOCATION.MARCH_EXTRA, LOCATION.MARCH_EXTRA_ON "
        "FROM PTAX INNER JOIN LOCATION ON LOCATION.ID = PTAX.LOCATION_ID LEFT JOIN STATE ON STATE.ID = LOCATION.STATE "
        "ORDER BY PTAX.LOCATION_ID, PTAX.FAMOUNT, PTAX.ID");
    for (const QSqlRecord& r : db.rows(sql)) {
        const int id = r.value(0).toInt();
        PtaxSlab s;
        s.from = r.value(1).toDouble();
        s.to = r.value(2).toDouble();
        s.amount = r.value(3).toDouble();
        s.amount2 = r.value(4).toDouble();
        s.byGender = r.value(5).toInt() == 1;
        s.febExtra = r.value(6).toDouble();
        s.febExtraOn = r.value(7).toDouble();
        s.marchExtra = r.value(8).toDouble();
        s.marchExtraOn = r.value(9).toDouble();
        if (!out.contains(id)) {
            LocationSlabs l;
            l.locationId = id;
            l.location = r.value(10).toString().trimmed();
            l.state = r.value(11).toString().trimmed();
            l.extras = {r.value(12).toDouble(), r.value(13).toDouble(), r.value(14).toDouble(), r.value(15).toDouble()};
            out.insert(id, l);
        }
        out[id].stored.push_back(s);
    }
    for (LocationSlabs& l : out)
        l.inForce = slabsInForce(ptax, l.state, l.stored, month);
    return out;
}

QHash<int, LocationSlabs> locationSlabsIn(const db::Database& db, const QDate& month, QStringList* notes)
{
    const Loaded ptax = load(QStringLiteral("ptax"));
    if (notes && !ptax.message.isEmpty())
        *notes << ptax.message;
    return locationSlabsIn(db, ptax.table, month);
}

} // namespace zorv::statutory
