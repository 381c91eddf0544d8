#include "statutory/ptax/ptaxstatement.h"
#include "platform/db/database.h"

#include <QHash>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>

namespace zorv::ptax {

using payroll::PayrollContext;

QString ptaxLinesFrom()
{
    return QStringLiteral(" FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID INNER JOIN VEMP ON VEMP.EMP_ID = EMP.EMP_ID "
                          "INNER JOIN EDPS ON EDPS.ID = ATTS.EDPS_ID LEFT JOIN LOCATION ON LOCATION.ID = EMP.LOCATION "
                          "LEFT JOIN STATE ON STATE.ID = LOCATION.STATE "
                          "LEFT JOIN ATT ON ATT.EMP_ID = ATTS.EMP_ID AND ATT.MONTH = ATTS.MONTH ");
}

SqlFragment ptaxLinesOf(const PayrollContext& ctx, const QDate& month)
{
    SqlFragment f;
    QStringList marks;
    for (const QString& head : ctx.ptaxHeads) {
        marks << QStringLiteral("?");
        f.params << head;
    }
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        f.params << ctx.headPTax;
    }
    const QDate first(month.year(), month.month(), 1);
    f.sql = QStringLiteral(" AND EDPS.EDPS IN (%1) AND ATTS.PAMOUNT > 0 AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?")
                .arg(marks.join(QLatin1Char(',')));
    f.params << db::dateParam(first) << db::dateParam(first.addMonths(1).addDays(-1));
    return f;
}

SlabStatement ptaxSlabCounts(const PayrollContext& ctx, const QDate& month, const SqlFragment& criteria, const QList<int>& pickedLocations)
{
    SlabStatement out;
    const auto shown = [&](int locationId) {
        return ctx.locationAllowed(locationId) && (pickedLocations.isEmpty() || pickedLocations.contains(locationId));
    };

    // Every location's slabs in From order.
    QHash<int, std::vector<size_t>> slabsOf;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral(
             "SELECT PTAX.ID, PTAX.LOCATION_ID, PTAX.FAMOUNT, PTAX.TAMOUNT, PTAX.PTAMOUNT, PTAX.PTAMOUNT2, PTAX.PTAXYN, "
             "LOCATION.LOCATION, STATE.STATE FROM PTAX INNER JOIN LOCATION ON LOCATION.ID = PTAX.LOCATION_ID "
             "LEFT JOIN STATE ON STATE.ID = LOCATION.STATE ORDER BY LOCATION.LOCATION, PTAX.LOCATION_ID, PTAX.FAMOUNT, PTAX.ID"))) {
        const int location = r.value(1).toInt();
        if (!shown(location))
            continue;
        SlabCount c;
        c.slabId = r.value(0).toLongLong();
        c.locationId = location;
        c.location = r.value(7).toString();
        c.state = r.value(8).toString();
        c.slab.from = r.value(2).toDouble();
        c.slab.to = r.value(3).toDouble();
        c.slab.amount = r.value(4).toDouble();
        c.slab.amount2 = r.value(5).toDouble();
        c.slab.byGender = r.value(6).toInt() == 1;
        slabsOf[location].push_back(out.rows.size());
        out.rows.push_back(c);
    }
    if (out.rows.empty())
        return out;

    // The month's professional-tax lines, read once.
    QString sql = QStringLiteral("SELECT EMP.LOCATION, ATTS.ON_AMT, ATTS.PAMOUNT") + ptaxLinesFrom() + QStringLiteral("WHERE ATTS.ID > 0");
    db::Params params;
    ptaxLinesOf(ctx, month).appendTo(sql, params);
    criteria.appendTo(sql, params);
    const auto lines = ctx.db.rows(sql, params);
    std::vector<statutory::PtaxSlab> slabs;
    for (const QSqlRecord& l : lines) {
        const int location = l.value(0).toInt();
        if (!shown(location))
            continue;
        ++out.lines;
        const auto it = slabsOf.constFind(location);
        if (it == slabsOf.constEnd()) {
            ++out.uncounted;
            continue;
        }
        slabs.clear();
        for (size_t i : *it)
            slabs.push_back(out.rows[i].slab);
        const auto at = statutory::ptaxSlabOf(slabs, l.value(1).toDouble());
        if (!at) {
            ++out.uncounted;
            continue;
        }
        SlabCount& c = out.rows[(*it)[*at]];
        ++c.employees;
        c.amount += l.value(2).toDouble();
    }
    out.status = out.lines == 0 ? SlabStatement::Status::NoLines : SlabStatement::Status::Counted;
    return out;
}

QString statementText(const SlabStatement& statement)
{
    switch (statement.status) {
    case SlabStatement::Status::NoSlabs:
        return QStringLiteral("Professional Tax Not Define in Master File...");
    case SlabStatement::Status::NoLines:
        return QStringLiteral("Record Not Found...");
    case SlabStatement::Status::Counted:
        break;
    }
    return {};
}

} // namespace zorv::ptax
