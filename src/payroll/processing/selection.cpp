#include "payroll/processing/selection.h"

#include "foundation/context/sqllists.h"
#include "platform/db/rowreader.h"

#include <QSqlRecord>

namespace zorv::payroll::processing {

namespace {

QString inList(const QStringList& values, db::Params& params)
{
    for (const QString& v : values)
        params << v;
    return placeholders(values.size());
}

// The employee of a row whose first columns are EMP_ID, EMP_CODE and EMP_NAME (a record or a reader).
template <class Row>
Picked pickedOf(const Row& r)
{
    return {r.value(0).toInt(), r.value(1).toString(), r.value(2).toString()};
}

} // namespace

std::vector<Picked> selectByCriteria(const PayrollContext& ctx, const Criteria& c)
{
    db::Params p{db::dateParam(ctx.monthStart.addMonths(1)), db::dateParam(ctx.monthStart)};
    QString sql = QStringLiteral("SELECT EMP.EMP_ID,EMP.EMP_CODE,EMP.EMP_NAME FROM EMP WHERE EMP.DOJ < ? AND EMP.ACSET_DATE IS NULL "
                                 "AND (EMP.DOR IS NULL OR EMP.DOR >= ?)");
    if (!c.locations.isEmpty())
        sql += QStringLiteral(" AND EMP.LOCATION IN (SELECT ID FROM LOCATION WHERE LOCATION IN (%1))").arg(inList(c.locations, p));
    if (!c.costCentres.isEmpty())
        sql += QStringLiteral(" AND EMP.CC_ID IN (SELECT ID FROM ALLMST WHERE TABLE_NAME = 'COST_CENTER' AND FIELD_NAME IN (%1))")
                   .arg(inList(c.costCentres, p));
    for (const UdfChoice& u : c.udf) {
        if (u.values.isEmpty())
            continue;
        p << u.udfId;
        sql += QStringLiteral(" AND EMP.EMP_ID IN (SELECT EMP_ID FROM EMP_UDF WHERE EMP_UDF.ID > 0 AND UDF_ID = ? AND UDF_VALUE IN (%1))")
                   .arg(inList(u.values, p));
    }
    sql += userLocationFilter(ctx, p);
    const db::Params range{db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    const QString notInSheet = QStringLiteral(" AND EMP.EMP_ID NOT IN (SELECT EMP_ID FROM ATT WHERE SHEET_NO <> 0 AND MONTH >= ? AND MONTH <= ?)");
    switch (c.pick) {
    case Pick::HoldOnly:
    case Pick::StopOnly:
        sql += QStringLiteral(" AND EMP.EMP_ID IN (SELECT EMP_ID FROM ATT WHERE %1 = 1 AND MONTH >= ? AND MONTH <= ?)")
                   .arg(c.pick == Pick::HoldOnly ? QStringLiteral("HOLDYN") : QStringLiteral("STOPYN"))
               + notInSheet;
        p << range << range;
        break;
    case Pick::Pending:
        sql += QStringLiteral(" AND EMP.EMP_ID NOT IN (SELECT EMP_ID FROM ATT WHERE EMP_ID > 0 AND MONTH >= ? AND MONTH <= ?)");
        p << range;
        break;
    case Pick::All:
        sql += notInSheet;
        p << range;
        break;
    }
    sql += QStringLiteral(" ORDER BY EMP.EMP_NAME,EMP.EMP_ID");
    // Read by position: a large company's selection makes no record of each row.
    std::vector<Picked> out;
    db::RowReader r(ctx.db, sql, p);
    while (r.next())
        out.push_back(pickedOf(r));
    return out;
}

std::vector<Picked> selectPicked(const PayrollContext& ctx, const QList<int>& ids, bool settlementMode)
{
    std::vector<Picked> out;
    db::Params p;
    const QString locations = userLocationFilter(ctx, p);
    const QString settled = settlementMode ? QString() : QStringLiteral(" AND EMP.ACSET_DATE IS NULL");
    forIdChunks(ctx.db,
                QStringLiteral("SELECT EMP.EMP_ID,EMP.EMP_CODE,EMP.EMP_NAME FROM EMP WHERE EMP.EMP_ID > 0%1%2 AND EMP.EMP_ID IN (%3)")
                    .arg(settled, locations, QStringLiteral("%1")),
                ids, p, [&](const QSqlRecord& r) { out.push_back(pickedOf(r)); });
    std::sort(out.begin(), out.end(), [](const Picked& a, const Picked& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    return out;
}

} // namespace zorv::payroll::processing
