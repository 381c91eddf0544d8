/*
 * Turns a month's professional-tax lines into counts and amounts by slab. One count fills rows for
 * printing, from the slabs in force in the month and split by gender where a slab asks for it; the
 * other goes into the stored PTAX rows as NO_EMP and EMP_AMT. Both select their lines with the
 * same FROM clause, the same month condition and the caller's criteria, added in that order so
 * that the bound values line up with their question marks. Lines of locations the user may not see
 * are dropped after reading, not in the SQL.
 */
#include "statutory/ptax/ptaxstatement.h"
#include "foundation/context/wagesmonth.h"
#include "foundation/statutory/locationslabs.h"
#include "platform/db/database.h"

#include <QHash>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>

namespace zorv::ptax {

using payroll::PayrollContext;

QString ptaxLinesFrom()
{
    // The text starts and ends with a space because callers put a SELECT list before it and a
    // WHERE straight after it. LOCATION, STATE and ATT are left joins, so a line is kept when its
    // employee has no location, state or attendance row; a missing EMP, VEMP or EDPS row drops it.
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
    // With no heads listed, the single head headPTax takes their place, since an empty IN () is
    // not valid SQL.
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        f.params << ctx.headPTax;
    }
    // The lines of the month's wages: a line moved into a later month with a settlement row is of
    // the month it came from.
    f.sql = QStringLiteral(" AND EDPS.EDPS IN (%1) AND (ATTS.PAMOUNT > 0 OR (ATTS.ON_AMT > 0 AND EMP.LOCATION IN "
                           "(SELECT LOCATION_ID FROM PTAX)))")
                .arg(marks.join(QLatin1Char(',')))
        + payroll::wagesMonthFilter(QStringLiteral("ATTS"), month, month, f.params);
    return f;
}

QString ptaxClassText(PtaxClass klass)
{
    switch (klass) {
    case PtaxClass::Men:
        return QStringLiteral("Men");
    case PtaxClass::Women:
        return QStringLiteral("Women");
    case PtaxClass::All:
        // A row for everyone carries no class text, so it leaves the switch and returns blank.
        break;
    }
    return QString();
}

SlabStatement ptaxSlabCounts(const PayrollContext& ctx, const QDate& month, const SqlFragment& criteria, const QList<int>& pickedLocations)
{
    // The status starts as NoSlabs, which the early return below relies on.
    SlabStatement out;
    const auto shown = [&](int locationId) {
        return ctx.locationAllowed(locationId) && (pickedLocations.isEmpty() || pickedLocations.contains(locationId));
    };

    // Every location's slabs in From order, a gender-based slab as two rows (men, then the rest);
    // each row's rate is the class's tax in the month, as processing charged it.
    struct Slab {
        statutory::PtaxSlab slab;
        // An index and not a pointer, because out.rows still grows while the slabs are listed and
        // may move its elements.
        size_t first = 0;          // its first row in out.rows
        bool byGender = false;
    };
    QHash<int, std::vector<Slab>> slabsOf;
    // The slabs the month applies (a table copied from the law follows it), by location name.
    const QHash<int, statutory::LocationSlabs> applied = statutory::locationSlabsIn(ctx.db, QDate(month.year(), month.month(), 1));
    // These pointers lead into `applied`, which must stay alive and unchanged until the listing is
    // done.
    std::vector<const statutory::LocationSlabs*> locations;
    for (const statutory::LocationSlabs& l : applied)
        if (shown(l.locationId))
            locations.push_back(&l);
    // A QHash has no fixed order; sorting by name, then by id for equal names, makes the printed
    // order repeatable.
    std::sort(locations.begin(), locations.end(), [](const statutory::LocationSlabs* a, const statutory::LocationSlabs* b) {
        return a->location != b->location ? a->location < b->location : a->locationId < b->locationId;
    });
    for (const statutory::LocationSlabs* l : locations) {
        std::vector<statutory::PtaxSlab> slabs = l->inForce.slabs;
        std::stable_sort(slabs.begin(), slabs.end(), [](const statutory::PtaxSlab& a, const statutory::PtaxSlab& b) { return a.from < b.from; });
        for (const statutory::PtaxSlab& slab : slabs) {
            // The row index is taken before addRow appends anything, so it names the slab's first
            // row.
            Slab s{slab, out.rows.size(), slab.byGender};
            const auto addRow = [&](PtaxClass klass, const char* gender) {
                SlabCount c;
                c.locationId = l->locationId;
                c.location = l->location;
                c.state = l->state;
                c.slab = slab;
                c.klass = klass;
                c.rate = statutory::ptaxOfSlab(slab, QLatin1String(gender), month.month(), l->extras);
                out.rows.push_back(c);
            };
            if (slab.byGender) {
                addRow(PtaxClass::Men, "M");
                addRow(PtaxClass::Women, "F");
            } else {
                // ptaxOfSlab needs a gender even for a slab without a gender test; "M" is passed
                // for it.
                addRow(PtaxClass::All, "M");
            }
            slabsOf[l->locationId].push_back(s);
        }
    }
    if (out.rows.empty())
        return out;

    // The month's professional-tax lines, read once.
    QString sql = QStringLiteral("SELECT EMP.LOCATION, ATTS.ON_AMT, ATTS.PAMOUNT, EMP.GENDER") + ptaxLinesFrom()
        + QStringLiteral("WHERE ATTS.ID > 0");
    db::Params params;
    ptaxLinesOf(ctx, month).appendTo(sql, params);
    criteria.appendTo(sql, params);
    const auto lines = ctx.db.rows(sql, params);
    std::vector<statutory::PtaxSlab> slabs;
    for (const QSqlRecord& l : lines) {
        const int location = l.value(0).toInt();
        if (!shown(location))
            continue;
        // Counted before the slab lookup, so `lines` includes those that end up in `uncounted`.
        ++out.lines;
        const auto it = slabsOf.constFind(location);
        if (it == slabsOf.constEnd()) {
            ++out.uncounted;
            continue;
        }
        slabs.clear();
        for (const Slab& s : *it)
            slabs.push_back(s.slab);
        // The result is a position in `slabs`, which was filled in the order of *it, so the same
        // position finds the Slab with its row index.
        const auto at = statutory::ptaxSlabOf(slabs, l.value(1).toDouble());
        if (!at) {
            ++out.uncounted;
            continue;
        }
        // The slab rule's gender test: "M" is a man, anything else is not.
        const Slab& s = (*it)[*at];
        const bool man = l.value(3).toString().trimmed().toUpper() == QLatin1String("M");
        // For a gender-based slab whose first row is 4, a man is counted in row 4 and anyone else,
        // a blank gender included, in row 5. Other slabs have one row and add nothing to the
        // index.
        SlabCount& c = out.rows[s.first + (s.byGender && !man ? 1 : 0)];
        ++c.employees;
        c.amount += l.value(2).toDouble();
    }
    // Lines that fit no slab still make the statement Counted; NoLines means that nothing was
    // selected.
    out.status = out.lines == 0 ? SlabStatement::Status::NoLines : SlabStatement::Status::Counted;
    return out;
}

SlabStatement::Status writeSlabCounts(const PayrollContext& ctx, const QDate& month, const SqlFragment& criteria)
{
    const auto rows = ctx.db.rows(QStringLiteral("SELECT ID, LOCATION_ID, FAMOUNT, TAMOUNT FROM PTAX ORDER BY LOCATION_ID, ID"));
    if (rows.empty())
        return SlabStatement::Status::NoSlabs;
    QString sql = QStringLiteral("SELECT EMP.LOCATION, ATTS.ON_AMT, ATTS.PAMOUNT") + ptaxLinesFrom() + QStringLiteral("WHERE ATTS.ID > 0");
    db::Params params;
    ptaxLinesOf(ctx, month).appendTo(sql, params);
    criteria.appendTo(sql, params);
    std::vector<QSqlRecord> lines;
    for (const QSqlRecord& l : ctx.db.rows(sql, params))
        if (ctx.locationAllowed(l.value(0).toInt()))
            lines.push_back(l);
    // Leaving here, before any update, keeps the counts already stored in PTAX.
    if (lines.empty())
        return SlabStatement::Status::NoLines;

    // Each location's rows, in the order read, with their counts.
    struct Count {
        qint64 id = 0;
        int employees = 0;
        double amount = 0;
    };
    QHash<int, std::vector<statutory::PtaxSlab>> slabsOf;
    QHash<int, std::vector<Count>> countsOf;
    std::vector<std::pair<int, size_t>> order;
    for (const QSqlRecord& r : rows) {
        const int location = r.value(1).toInt();
        statutory::PtaxSlab slab;
        slab.from = r.value(2).toDouble();
        slab.to = r.value(3).toDouble();
        // The size before the push is the index the row is about to get: three rows of location 7
        // give (7,0), (7,1) and (7,2). slabsOf and countsOf grow together, so one index serves
        // both.
        order.emplace_back(location, countsOf[location].size());
        slabsOf[location].push_back(slab);
        countsOf[location].push_back(Count{r.value(0).toLongLong()});
    }
    for (const QSqlRecord& l : lines) {
        const int location = l.value(0).toInt();
        const auto it = slabsOf.constFind(location);
        if (it == slabsOf.constEnd())
            continue;
        // A line whose wage fits no stored slab is passed over and leaves no trace in the counts.
        if (const auto at = statutory::ptaxSlabOf(*it, l.value(1).toDouble())) {
            Count& c = countsOf[location][*at];
            ++c.employees;
            c.amount += l.value(2).toDouble();
        }
    }
    for (const auto& [location, index] : order) {
        const Count& c = countsOf[location][index];
        // Rows that received no line are written too, with 0 and 0, so figures of an earlier run
        // do not remain.
        ctx.db.execute(QStringLiteral("UPDATE PTAX SET NO_EMP = ?, EMP_AMT = ? WHERE ID = ?"), {c.employees, c.amount, c.id});
    }
    return SlabStatement::Status::Counted;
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
