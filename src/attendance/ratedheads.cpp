/*
 * Pays overtime and other rated heads as quantity times rate. Rates live in EMPRATE and come from
 * Auto_Update_OT_Rate, from single entries or from a rate sheet; quantities are typed or imported
 * into a QuantityGrid, which touches no table until saveQuantities. That call runs the whole chain
 * in one transaction: refresh the rates, write quantities and amounts to TMSOT, post them to ATTS,
 * then recompute the salaries. Each step reads what the one before it wrote, so the order matters.
 * Arrears are kept on the same TMSOT records and are added in when the grid is saved.
 */
#include "attendance/ratedheads.h"
#include "platform/workbook/markedcopy.h"
#include "platform/workbook/workbookwriter.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"
#include "payroll/heads/formulainputs.h"
#include "foundation/money/money.h"

#include <QHash>
#include <QSet>
#include <map>

namespace zorv::attendance {

namespace {

using Pair = QPair<qint64, qint64>;

// Gives the month's start and then its end, matching "MONTH >= ? AND MONTH <= ?". Where a location
// filter follows, its values are appended behind these two.
db::Params monthParams(const PayrollContext& ctx)
{
    return {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
}

// " AND EMP_ID IN (SELECT EMP_ID FROM EMP WHERE EMP_ID > 0 <locations>)" for the user's employees.
QString allowedEmployees(const PayrollContext& ctx, db::Params& p, const QString& column)
{
    // The clause's values are appended to p, so the returned text has to stand after the
    // placeholders p already serves. An empty clause adds neither text nor values, which leaves
    // the statement unrestricted.
    const QString loc = leave::locationClause(ctx, p);
    if (loc.isEmpty())
        return {};
    return QStringLiteral(" AND ") + column + QStringLiteral(" IN (SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0") + loc + QLatin1Char(')');
}

// A quantity cell of the grid: the number its text begins with, 0 when it begins with none; a
// figure beyond the amount limit is refused by its row, code and head.
payroll::TypedNumber quantityOf(const QuantityGrid& grid, size_t row, size_t head)
{
    const QuantityRow& r = grid.rows[row];
    // Rows are numbered from 1 for the user, so grid row 0 is named "Row 1". A row with fewer
    // cells than the grid has heads reads as blank in the missing ones.
    const QString caption = QStringLiteral("Row %1 (%2), %3").arg(row + 1).arg(r.code.trimmed(), grid.heads[head].name.trimmed());
    return payroll::typedNumber(head < r.cells.size() ? r.cells[head] : QString(), caption);
}

// A number cell's value as plain digits, the text a grid cell holds for it ("12", "0.00001"; no
// exponent, which the grid would read as its leading digits alone).
QString plainDigits(double v)
{
    // Fixed notation with ten decimals always contains a point, so cutting zeros cannot eat into
    // the whole part: 100 becomes "100.0000000000", then "100.", then "100". A tiny negative such
    // as -1e-12 ends as "-0" and is turned into "0".
    QString t = QString::number(v, 'f', 10);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// A workbook's number cell, checked as a typed figure is: finite and within the amount limit,
// refused by the cell's caption otherwise.
payroll::TypedNumber numberCell(double v, const QString& caption)
{
    // A refused value is returned as 0 along with its error, so callers must look at ok before
    // using the number.
    const entry::Value checked = entry::read(v, entry::field(caption, entry::Kind::SignedAmount));
    payroll::TypedNumber n;
    n.ok = checked.ok;
    n.number = checked.ok ? checked.number : 0;
    n.error = checked.error;
    return n;
}

// Trimmed and upper-cased, because the callers compare it with upper-case literals; a new
// comparison has to be written in capitals as well.
QString clientName(const PayrollContext& ctx)
{
    return ctx.settings.text(Setting::ReportsFolderName).trimmed().toUpper();
}

} // namespace

// Gives the position that also indexes each row's cells, or -1 for a head without a column.
// Callers must test for -1 before converting it to an unsigned index.
int QuantityGrid::headIndex(qint64 headId) const
{
    for (int i = 0; i < int(heads.size()); ++i)
        if (heads[size_t(i)].id == headId)
            return i;
    return -1;
}

int QuantityGrid::rowOfEmployee(qint64 empId) const
{
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].empId == empId)
            return i;
    return -1;
}

// Blanks at the ends and letter case are ignored; if two rows share a caption, the first is
// returned.
int QuantityGrid::rowOfCaption(const QString& caption) const
{
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].caption().trimmed().compare(caption.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Builds the grid from VEMPRATE: heads and employees appear if that view has a rate for them, and
// employees are also held to the user's locations. The month's stored quantities are then laid
// over blank cells.
QuantityGrid loadQuantityGrid(const PayrollContext& ctx)
{
    const db::Database& db = ctx.db;
    QuantityGrid grid;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT EDPS.ID, EDPS.EDPS FROM EDPS, VEMPRATE WHERE VEMPRATE.EDPS_ID = EDPS.ID "
                                                      "ORDER BY EDPS.EDPS, EDPS.ID")))
        grid.heads.push_back({r.value(0).toLongLong(), r.value(1).toString()});
    db::Params p;
    const QString loc = leave::locationClause(ctx, p);
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE FROM EMP, VEMPRATE "
                                                      "WHERE EMP.EMP_ID = VEMPRATE.EMP_ID")
                                           + loc + QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID"),
                                       p)) {
        QuantityRow row;
        row.empId = r.value(0).toLongLong();
        row.name = r.value(1).toString();
        row.code = r.value(2).toString();
        // Gives the row one cell per head, in the order of grid.heads. The indexing below and in
        // importQuantities relies on this.
        row.cells.assign(grid.heads.size(), QString());
        grid.rows.push_back(row);
    }
    QHash<qint64, int> rowOf;
    for (int i = 0; i < int(grid.rows.size()); ++i)
        rowOf.insert(grid.rows[size_t(i)].empId, i);
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, QTY FROM TMSOT WHERE MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                                       monthParams(ctx))) {
        // Stored quantities of employees or heads that are not in the grid are passed over, as
        // there is no cell for them.
        const int row = rowOf.value(r.value(0).toLongLong(), -1);
        const int head = grid.headIndex(r.value(1).toLongLong());
        if (row >= 0 && head >= 0)
            grid.rows[size_t(row)].cells[size_t(head)] = leave::numberText(r.value(2).toDouble());
    }
    return grid;
}

// Works in one of two modes. If any head has the nature TMSOT, those heads are rated, by formula
// or by amount; otherwise the single head named in the settings is. It opens no transaction of its
// own, so its deletes and updates belong to the caller's.
AutoRateResult Auto_Update_OT_Rate(const PayrollContext& ctx)
{
    const db::Database& db = ctx.db;
    AutoRateResult result;
    struct Head {
        qint64 id = 0;
        QString formula;
    };
    std::vector<Head> heads;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, FORMULA1 FROM EDPS WHERE EDPS_NATURE = 'TMSOT' ORDER BY ID")))
        heads.push_back({r.value(0).toLongLong(), r.value(1).toString().trimmed()});
    const bool natureMode = !heads.empty();
    // Having neither a TMSOT head nor a configured name is reported through done, before any rate
    // is touched. A name that matches no head ends the call just below without a message.
    if (!natureMode && ctx.settings.isBlank(Setting::OverTimePayableHead)) {
        result.done = false;
        result.message = QStringLiteral("Enter the OT Name in Control Setting");
        return result;
    }
    if (!natureMode) {
        const qint64 ot = headIdByName(db, ctx.settings.text(Setting::OverTimePayableHead));
        if (ot == 0)
            return result;
        heads.push_back({ot, QString()});
    }
    const QString client = clientName(ctx);
    // Chooses where the overtime amount comes from: the month's own lines in ATTS, or the
    // employee's standing lines in EMPS, which are summed without regard to a month.
    const bool monthSum = natureMode || client == QLatin1String("VESKAR") || client == QLatin1String("MORVENT")
                          || client == QLatin1String("GREEN OTTER");
    // The day of the month's last date is its length, for example 30 in April.
    const double days = ctx.monthEnd.day();
    const double factor = ctx.settings.number(Setting::TMSOTDaysDivisionFactor);

    if (natureMode) {
        // Heads of nature TMSOT are the only rated heads: the rates of every other head go, for
        // the employees of the user's locations.
        QStringList ids;
        db::Params p;
        // One placeholder per head, with the ids in p ahead of the location values. This mode
        // implies at least one head, so the NOT IN list is never empty.
        for (const Head& head : heads) {
            ids << QStringLiteral("?");
            p << head.id;
        }
        db.execute(QStringLiteral("DELETE FROM EMPRATE WHERE EDPS_ID NOT IN (%1)").arg(ids.join(QLatin1Char(',')))
                       + allowedEmployees(ctx, p, QStringLiteral("EMP_ID")),
                   p);
    }
    for (const Head& head : heads) {
        // Every employee of the user's locations gets a rate row for the head.
        db::Params p{head.id};
        const QString loc = leave::locationClause(ctx, p);
        // The new rows carry no rate yet. They are created so that the update loop below finds a
        // record to write for each of these employees.
        for (const QSqlRecord& e : db.rows(QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID NOT IN "
                                                          "(SELECT EMPRATE.EMP_ID FROM EMPRATE WHERE EMPRATE.EDPS_ID = ?)")
                                               + loc,
                                           p))
            db.insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID) VALUES (?, ?)"), {e.value(0), head.id});

        // The overtime amount A of each employee, without the rated head's own lines.
        QHash<qint64, double> amounts;
        // Leaving out the rated head matters because Update_TMSOT_Into_ATTS posts its amount into
        // ATTS. If it counted here, the overtime of one save would raise the rate of the next.
        const auto sums = monthSum
                              ? db.rows(QStringLiteral("SELECT ATTS.EMP_ID, SUM(ATTS.AMOUNT) FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID "
                                                       "AND EDPS.OT = 1 AND ATTS.EDPS_ID <> ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                                                       "GROUP BY ATTS.EMP_ID"),
                                        {head.id, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})
                              : db.rows(QStringLiteral("SELECT EMPS.EMP_ID, SUM(EMPS.AMOUNT) FROM EMPS, EDPS WHERE EMPS.EDPS_ID = EDPS.ID "
                                                       "AND EDPS.OT = 1 AND EMPS.EDPS_ID <> ? GROUP BY EMPS.EMP_ID"),
                                        {head.id});
        for (const QSqlRecord& r : sums)
            amounts.insert(r.value(0).toLongLong(), r.value(1).toDouble());

        db::Params q{head.id};
        const QString loc2 = leave::locationClause(ctx, q);
        QSqlQuery write = db.prepare(QStringLiteral("UPDATE EMPRATE SET RATE = ?, RATE1 = ? WHERE ID = ?"));
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMPRATE.ID, EMPRATE.EMP_ID FROM EMPRATE, EMP WHERE EMPRATE.EMP_ID = EMP.EMP_ID "
                                                          "AND EMPRATE.EDPS_ID = ?")
                                               + loc2 + QStringLiteral(" ORDER BY EMPRATE.ID"),
                                           q)) {
            const qint64 emp = r.value(1).toLongLong();
            double rate = 0, rate1 = 0;
            // A formula result goes into both rate columns, and a formula that fails writes 0 to
            // them. That differs from the branch below, where an employee without an amount keeps
            // the rates already stored.
            if (natureMode && !head.formula.isEmpty()) {
                const payroll::heads::FormulaResult v = payroll::heads::evaluateEmployeeFormula(ctx, emp, head.formula);
                rate = rate1 = v.ok ? money::twoDecimals(v.amount) : 0;
            } else {
                const auto a = amounts.constFind(emp);
                if (a == amounts.constEnd())
                    continue;
                if (natureMode) {
                    // The configured factor replaces the calendar days unless it is 0. With an
                    // amount of 12000, factor 0 and a 30-day month, RATE is 12000 / 30 / 8 = 50
                    // and RATE1 is 400, left unrounded.
                    const double divisor = factor != 0 ? factor : days;
                    rate = money::twoDecimals(*a / divisor / 8);
                    rate1 = *a / divisor;
                } else if (client == QLatin1String("VESKAR") || client == QLatin1String("MORVENT")) {
                    rate = money::twoDecimals(*a / days / 8);
                    rate1 = *a / days;
                } else if (client == QLatin1String("GREEN OTTER")) {
                    // RATE uses a fixed divisor of 26 while RATE1 follows the calendar: an amount
                    // of 10400 gives 10400 / 26 / 8 = 50, and in a 30-day month a RATE1 of about
                    // 346.67.
                    rate = money::twoDecimals(*a / 26 / 8);
                    rate1 = *a / days;
                } else {
                    // For the remaining clients neither rate depends on the month's length: 12000
                    // gives a RATE of 50, and a RATE1 of 12000 * 24 / 2080, rounded to 138.46.
                    rate = money::twoDecimals(*a / 30 / 8);
                    rate1 = money::twoDecimals(*a * 24 / 2080);
                }
            }
            db.run(write, {rate, rate1, r.value(0)});
            ++result.rated;
        }
    }
    return result;
}

// Brings the ATTS lines of group 3 into step with TMSOT by marking and sweeping: existing lines
// are flagged 0, those rewritten from TMSOT are flagged 1, and what is still 0 is deleted. Returns
// each affected employee once, for the recomputation.
QList<qint64> Update_TMSOT_Into_ATTS(const PayrollContext& ctx, bool* noSource, int* linesLeft)
{
    const db::Database& db = ctx.db;
    *noSource = false;
    *linesLeft = 0;
    const QString notAsset = QStringLiteral(" AND EDPS_ID NOT IN (SELECT ID FROM EDPS WHERE EDPS_NATURE = 'ASSET')");
    db::Params p = monthParams(ctx);
    const QString mine = allowedEmployees(ctx, p, QStringLiteral("EMP_ID"));
    // This condition and p are shared by the five filtered statements below. The text put before
    // it must hold no placeholder of its own, and the two dates must stay ahead of the location
    // values, or values would be bound to the wrong places.
    const QString cond = QStringLiteral(" AND MONTH >= ? AND MONTH <= ?") + notAsset + mine;
    const auto source = db.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, QTY, RATE, AMOUNT, AREAR_AMOUNT FROM TMSOT WHERE ID > 0") + cond
                                    + QStringLiteral(" ORDER BY EMP_ID, ID"),
                                p);
    // Returning before the flags are cleared leaves the lines posted earlier untouched. The caller
    // has to read noSource to tell this from a posting that affected nobody.
    if (source.empty()) {
        *noSource = true;
        return {};
    }
    QList<qint64> employees;
    db.execute(QStringLiteral("UPDATE ATTS SET UPDATEYN = 0 WHERE GROUP_NO = 3") + cond, p);
    QHash<Pair, qint64> lines;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, ID FROM ATTS WHERE GROUP_NO = 3") + cond
                                           + QStringLiteral(" ORDER BY EMP_ID, EDPS_ID, ID"),
                                       p)) {
        const Pair key{r.value(0).toLongLong(), r.value(1).toLongLong()};
        // The line with the lowest id is the one reused for an employee and head. Further lines of
        // the same pair keep their 0 flag and are removed by the sweep.
        if (!lines.contains(key))
            lines.insert(key, r.value(2).toLongLong());
        // Employees who have only old lines are listed too, since losing those lines also changes
        // their salary.
        if (!employees.contains(key.first))
            employees << key.first;
    }
    for (const QSqlRecord& r : source) {
        const Pair key{r.value(0).toLongLong(), r.value(1).toLongLong()};
        const double qty = r.value(2).toDouble();
        const double arrear = r.value(5).toDouble();
        const double amount = r.value(4).toDouble();
        // TMSOT.AMOUNT includes the arrear, so it is split here: an amount of 550 with an arrear
        // of 50 posts AMOUNT and BASE_AMOUNT as 500, PAMOUNT as 550 and PAMOUNT_PRV as 50. The
        // order follows the columns of both statements below.
        const db::Params values{db::dateParam(ctx.monthStart), key.first, key.second, amount - arrear, amount - arrear, amount, arrear, qty,
                                r.value(3).toDouble()};
        qint64 id = lines.value(key, 0);
        if (id == 0) {
            id = db.insert(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, AMOUNT, BASE_AMOUNT, PAMOUNT, PAMOUNT_PRV, OT_QTY, OT_RATE, "
                                          "GROUP_NO, UPDATEYN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 3, 1)"),
                           values);
            // Remembering the new id makes a further TMSOT record of the same pair update this
            // line instead of inserting a second one.
            lines.insert(key, id);
        } else {
            db.execute(QStringLiteral("UPDATE ATTS SET MONTH = ?, EMP_ID = ?, EDPS_ID = ?, AMOUNT = ?, BASE_AMOUNT = ?, PAMOUNT = ?, "
                                      "PAMOUNT_PRV = ?, OT_QTY = ?, OT_RATE = ?, GROUP_NO = 3, UPDATEYN = 1 WHERE ID = ?"),
                       db::Params(values) << id);
        }
        // A record with neither quantity nor arrear leaves no line behind, but its employee is
        // still returned for recomputation.
        if (qty == 0 && arrear == 0)
            db.execute(QStringLiteral("DELETE FROM ATTS WHERE ID = ?"), {id});
        if (!employees.contains(key.first))
            employees << key.first;
    }
    // The sweep: lines still flagged 0 had no TMSOT record this time. It must come after the loop,
    // which sets the flag on the lines to keep.
    db.execute(QStringLiteral("DELETE FROM ATTS WHERE UPDATEYN = 0 AND GROUP_NO = 3") + cond, p);
    *linesLeft = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE GROUP_NO = 3") + cond, p).toInt();
    return employees;
}

// Does its checking before the transaction starts: month, then the locations of the grid's
// employees, then the quantities. One bad row or cell refuses the entire grid, so nothing is saved
// in part.
QuantitySaveResult saveQuantities(const PayrollContext& ctx, const QuantityGrid& grid)
{
    QuantitySaveResult result;
    const db::Database& db = ctx.db;
    // The sheet decides when the grid may be saved (later months processed included); the save
    // keeps off only a month being processed or locked.
    const WriteCheck check = checkMonth(ctx, ctx.monthStart, true);
    if (!check.ok) {
        result.status = QuantitySaveResult::Status::MonthRefused;
        result.message = check.message;
        return result;
    }
    for (const QuantityRow& row : grid.rows)
        if (!leave::employeeAllowed(ctx, row.empId)) {
            result.status = QuantitySaveResult::Status::LocationRefused;
            result.message = QStringLiteral("You are not allowed to work on this employee's location...");
            return result;
        }
    // Every quantity is read before anything is written.
    std::vector<std::vector<double>> quantities(grid.rows.size(), std::vector<double>(grid.heads.size(), 0.0));
    for (size_t r = 0; r < grid.rows.size(); ++r)
        for (size_t h = 0; h < grid.heads.size(); ++h) {
            const payroll::TypedNumber v = quantityOf(grid, r, h);
            if (!v.ok) {
                result.status = QuantitySaveResult::Status::QuantityRefused;
                result.message = v.error;
                return result;
            }
            quantities[r][h] = v.number;
        }
    db::Transaction tx(db);
    // Has to run before the rates are read below, because it rewrites EMPRATE. When it cannot work
    // out rates, the save goes on with the stored ones and adds a note.
    const AutoRateResult autoRate = Auto_Update_OT_Rate(ctx);
    if (!autoRate.done)
        result.notes << autoRate.message;

    // A blank or unknown name gives 0, which then matches no head of the grid.
    const qint64 otHead = headIdByName(db, ctx.settings.text(Setting::OverTimePayableHead));
    const qint64 esic = headIdByName(db, ctx.headESIC);
    // Amounts count towards OT_ESI_AMT only if the employee has a standing line for this head and
    // the paid head is flagged ESI; the two sets hold these halves of the test.
    QSet<qint64> esicEmployees;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID FROM EMPS WHERE EDPS_ID = ?"), {esic}))
        esicEmployees.insert(r.value(0).toLongLong());
    QSet<qint64> esiHeads;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID FROM EDPS WHERE ESI = 1")))
        esiHeads.insert(r.value(0).toLongLong());
    QHash<Pair, double> rates;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, RATE FROM EMPRATE")))
        rates.insert({r.value(0).toLongLong(), r.value(1).toLongLong()}, r.value(2).toDouble());
    // A head's own rate stands in for an employee without a rate of his own only for the client
    // VESKAR, whose rate view carries it; every other employee without a rate has rate 0.
    QHash<qint64, double> defaults;
    if (clientName(ctx) == QLatin1String("VESKAR"))
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS_RATE FROM EDPS WHERE EDPS_RATE > 0")))
            defaults.insert(r.value(0).toLongLong(), r.value(1).toDouble());
    struct Stored {
        qint64 id = 0;
        double arrear = 0;
    };
    QHash<Pair, Stored> stored;
    // Descending order with overwriting inserts leaves the record with the lowest id for each
    // pair. arrearOf and saveArrear pick by ascending id as well, so the arrear entered there is
    // the one used here.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, ID, AREAR_AMOUNT FROM TMSOT WHERE EMP_ID > 0 AND MONTH >= ? "
                                                      "AND MONTH <= ? ORDER BY ID DESC"),
                                       monthParams(ctx)))
        stored.insert({r.value(0).toLongLong(), r.value(1).toLongLong()}, {r.value(2).toLongLong(), r.value(3).toDouble()});

    db::Params p = monthParams(ctx);
    // The loop below adds to this column head by head. Without clearing it first, each new save
    // would pile its share on top of the last one.
    db.execute(QStringLiteral("UPDATE ATT SET OT_ESI_AMT = 0 WHERE EMP_ID > 0 AND MONTH >= ? AND MONTH <= ?")
                   + allowedEmployees(ctx, p, QStringLiteral("EMP_ID")),
               p);
    const QString client = clientName(ctx);
    const double factor = ctx.settings.number(Setting::TMSOTRateMultiplicationFactor);
    // The percentage in the context takes precedence; the setting steps in when that is not above
    // 0.
    const double esiPercent = ctx.esiPercent > 0 ? ctx.esiPercent : ctx.settings.number(Setting::ESIPercent);
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        const QuantityRow& row = grid.rows[r];
        for (size_t h = 0; h < grid.heads.size() && h < row.cells.size(); ++h) {
            const qint64 head = grid.heads[h].id;
            const Pair key{row.empId, head};
            const double qty = quantities[r][h];
            // A stored rate of 0 counts as a rate and is kept; the head's default is used only
            // where the employee has no rate record. With neither, the rate is 0.
            double rate = rates.contains(key) ? rates.value(key) : defaults.value(head);
            // Doubling and the configured factor exclude each other. With a factor of 1.5 a rate
            // of 50 becomes 75, and a factor of 0 leaves it at 50.
            if (client == QLatin1String("VESKAR") && head == otHead)
                rate *= 2;
            else if (factor > 0)
                rate *= factor;
            const auto it = stored.constFind(key);
            double amount = 0;
            qint64 id = 0;
            if (it == stored.constEnd()) {
                // Blank cells create no record, so the table is not filled with zeros for each
                // employee and head of the grid.
                if (qty == 0 || rate <= 0)
                    continue;
                amount = money::twoDecimals(qty * rate);
                id = db.insert(QStringLiteral("INSERT INTO TMSOT (MONTH, EMP_ID, EDPS_ID, QTY, RATE, AMOUNT, OT_ESI_AMT) VALUES (?, ?, ?, ?, ?, ?, 0)"),
                               {db::dateParam(ctx.monthStart), row.empId, head, qty, rate, amount});
            } else if (qty == 0 || rate == 0) {
                // The record is kept rather than deleted because it may carry an arrear, which
                // then makes up the whole amount. RATE keeps its former value.
                id = it->id;
                amount = money::twoDecimals(it->arrear);
                db.execute(QStringLiteral("UPDATE TMSOT SET OT_ESI_AMT = 0, QTY = 0, AMOUNT = ? WHERE ID = ?"), {amount, id});
            } else {
                id = it->id;
                // The arrear is part of the stored amount: 10 hours at 75 with an arrear of 50
                // give 800. The posting step subtracts it again to get the month's own share.
                amount = money::twoDecimals(it->arrear + qty * rate);
                db.execute(QStringLiteral("UPDATE TMSOT SET OT_ESI_AMT = 0, QTY = ?, RATE = ?, AMOUNT = ? WHERE ID = ?"), {qty, rate, amount, id});
            }
            // Counts the TMSOT records written, one per employee and head, not the rows of the
            // grid.
            ++result.rowsWritten;
            if (esiHeads.contains(head) && esicEmployees.contains(row.empId)) {
                // Taken on the amount including any arrear, so 800 at 0.75 percent is 6.00. Each
                // head is rounded before it is added to ATT, which keeps that total equal to the
                // sum of the TMSOT figures.
                const double esi = money::twoDecimals(amount * esiPercent / 100);
                db.execute(QStringLiteral("UPDATE TMSOT SET OT_ESI_AMT = ? WHERE ID = ?"), {esi, id});
                db.execute(QStringLiteral("UPDATE ATT SET OT_ESI_AMT = OT_ESI_AMT + ? WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                           {esi, row.empId, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)});
            }
        }
    }
    bool noSource = false;
    // Reads back the TMSOT records just written, so it must follow the loop and stay inside the
    // same transaction.
    const QList<qint64> posted = Update_TMSOT_Into_ATTS(ctx, &noSource, &result.linesPosted);
    if (noSource)
        result.notes << QStringLiteral("Source Record Not Found...");
    QList<qint64> recompute;
    if (noSource) {
        // Nothing to post: every employee of the month within the user's locations is recomputed.
        db::Params m = monthParams(ctx);
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT EMP_ID FROM ATT WHERE EMP_ID > 0 AND MONTH >= ? AND MONTH <= ?")
                                               + allowedEmployees(ctx, m, QStringLiteral("EMP_ID")) + QStringLiteral(" ORDER BY EMP_ID"),
                                           m))
            recompute << r.value(0).toLongLong();
    }
    // Posted employees without an ATT record for the month are skipped here. When there was no
    // source this list is empty, and the employees gathered above stand alone.
    for (qint64 e : posted)
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                      {e, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})
                .toInt()
            > 0)
            recompute << e;
    // Recomputed before the commit, so the quantities, the posted lines and the salaries become
    // visible together.
    result.problems = recomputeEmployees(ctx, recompute);
    tx.commit();
    return result;
}

// An empty result means there is no rate record, which callers can tell apart from a stored rate
// of 0.
std::optional<double> rateOf(const db::Database& db, qint64 empId, qint64 headId)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT RATE FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {empId, headId});
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// Both names are tested for blanks before either is looked up. The ids are written as they are
// found, so after an invalid head *empId is already set; use the two only when the result is ok.
EntryResult resolveNames(const db::Database& db, const QString& employee, const QString& head, qint64* empId, qint64* headId)
{
    if (employee.trimmed().isEmpty())
        return {false, QStringLiteral("Emp Name Can't Be Blank..."), QStringLiteral("employee")};
    if (head.trimmed().isEmpty())
        return {false, QStringLiteral("EDPS Can't Be Blank..."), QStringLiteral("head")};
    *empId = employeeIdByName(db, employee);
    if (*empId == 0)
        return {false, QStringLiteral("Invalid Employee..."), QStringLiteral("employee")};
    *headId = headIdByName(db, head);
    if (*headId == 0)
        return {false, QStringLiteral("Invalid Head..."), QStringLiteral("head")};
    return {};
}

namespace {
// Names resolved and the employee within the user's locations; for an entry of the salary month
// (`held` given) the month writable too, the allowed entry leaving the month's write lock in
// `held` for the write. A rate serves every month and takes no month rule.
EntryResult mayWriteEntry(const PayrollContext& ctx, const QString& employee, const QString& head, qint64* empId, qint64* headId,
                          WriteCheck* held = nullptr)
{
    EntryResult r = resolveNames(ctx.db, employee, head, empId, headId);
    if (!r.ok)
        return r;
    if (!leave::employeeAllowed(ctx, *empId))
        return {false, QStringLiteral("You are not allowed to work on this employee's location..."), QStringLiteral("employee")};
    // Without a place to keep the lock the entry is taken to be a rate, and the month is not
    // examined.
    if (!held)
        return {};
    *held = checkMonth(ctx, ctx.monthStart, true);
    if (!held->ok)
        return {false, held->message, QString()};
    return {};
}
} // namespace

entry::Field rateField()
{
    // A rate is stored as typed, a negative one too.
    return entry::field(QStringLiteral("Rate"), entry::Kind::SignedAmount);
}

entry::Field arrearField()
{
    return entry::field(QStringLiteral("Arear Amount"), entry::Kind::Number);
}

// Changes RATE and leaves RATE1 alone. For a head that Auto_Update_OT_Rate handles, a typed rate
// may last only until the next saveQuantities, which recalculates rates first and, when TMSOT
// heads exist, deletes those of other heads.
EntryResult saveRate(const PayrollContext& ctx, const QString& employee, const QString& head, double rate)
{
    qint64 emp = 0, edps = 0;
    const EntryResult r = mayWriteEntry(ctx, employee, head, &emp, &edps);
    if (!r.ok)
        return r;
    // A check of the limits only; the value written is the one passed in.
    if (const entry::Value v = entry::read(rate, rateField()); !v.ok)
        return {false, v.error, QStringLiteral("value")};
    db::Transaction tx(ctx.db);
    if (ctx.db.execute(QStringLiteral("UPDATE EMPRATE SET RATE = ? WHERE EMP_ID = ? AND EDPS_ID = ?"), {rate, emp, edps}) == 0)
        ctx.db.insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, ?)"), {emp, edps, rate});
    tx.commit();
    return {};
}

// The row count decides the answer: if nothing was deleted the user is told so, although the empty
// transaction is committed all the same.
EntryResult deleteRate(const PayrollContext& ctx, const QString& employee, const QString& head)
{
    qint64 emp = 0, edps = 0;
    const EntryResult r = mayWriteEntry(ctx, employee, head, &emp, &edps);
    if (!r.ok)
        return r;
    db::Transaction tx(ctx.db);
    const int n = ctx.db.execute(QStringLiteral("DELETE FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, edps});
    tx.commit();
    if (n == 0)
        return {false, QStringLiteral("Data Not Found"), QString()};
    return {};
}

// Looks in the context's salary month only, taking the record with the lowest id. No value means
// there is no record, as opposed to an arrear of 0.
std::optional<double> arrearOf(const PayrollContext& ctx, qint64 empId, qint64 headId)
{
    const QVariant v = ctx.db.scalar(QStringLiteral("SELECT AREAR_AMOUNT FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? "
                                                    "AND MONTH <= ? ORDER BY ID"),
                                     {empId, headId, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)});
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

EntryResult saveArrear(const PayrollContext& ctx, const QString& employee, const QString& head, double amount)
{
    qint64 emp = 0, edps = 0;
    // Receives the month's write lock and must live as long as the transaction, so declare it
    // before the write and not inside a narrower block.
    WriteCheck month;
    const EntryResult r = mayWriteEntry(ctx, employee, head, &emp, &edps, &month);
    if (!r.ok)
        return r;
    if (const entry::Value v = entry::read(amount, arrearField()); !v.ok)
        return {false, v.error, QStringLiteral("value")};
    db::Transaction tx(ctx.db);
    const QVariant id = ctx.db.scalar(QStringLiteral("SELECT ID FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                                     "ORDER BY ID"),
                                      {emp, edps, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)});
    // Only the arrear changes; AMOUNT is left as it is. It takes in the new arrear when
    // saveQuantities next handles this employee and head, and a record inserted here without a
    // quantity is then given the arrear alone as its amount.
    if (id.isValid())
        ctx.db.execute(QStringLiteral("UPDATE TMSOT SET AREAR_AMOUNT = ? WHERE ID = ?"), {amount, id});
    else
        ctx.db.insert(QStringLiteral("INSERT INTO TMSOT (MONTH, EMP_ID, EDPS_ID, AREAR_AMOUNT) VALUES (?, ?, ?, ?)"),
                      {db::dateParam(ctx.monthStart), emp, edps, amount});
    tx.commit();
    return {};
}

std::vector<ListRow> rateList(const PayrollContext& ctx, const QString& nameStart)
{
    // An empty search text becomes "%" and lists everyone within the user's locations. This value
    // precedes those of the location clause, as in the statement.
    db::Params p{nameStart.trimmed() + QLatin1Char('%')};
    const QString loc = leave::locationClause(ctx, p);
    std::vector<ListRow> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_NAME, EDPS.EDPS, EMPRATE.RATE FROM EDPS, EMPRATE, EMP "
                                                          "WHERE EMPRATE.EMP_ID = EMP.EMP_ID AND EMPRATE.EDPS_ID = EDPS.ID AND EMP.EMP_NAME LIKE ?")
                                               + loc,
                                           p))
        out.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble()});
    return out;
}

// Lists the salary month's records with an arrear above 0, so records that hold quantities alone
// do not appear.
std::vector<ListRow> arrearList(const PayrollContext& ctx, const QString& nameStart)
{
    std::vector<ListRow> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_NAME, EDPS.EDPS, TMSOT.AREAR_AMOUNT FROM EDPS, TMSOT, EMP "
                                                          "WHERE TMSOT.EMP_ID = EMP.EMP_ID AND TMSOT.EDPS_ID = EDPS.ID AND TMSOT.MONTH >= ? "
                                                          "AND TMSOT.MONTH <= ? AND EMP.EMP_NAME LIKE ? AND TMSOT.AREAR_AMOUNT > 0 "
                                                          "ORDER BY EMP.EMP_NAME, EDPS.EDPS"),
                                           {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd), nameStart.trimmed() + QLatin1Char('%')}))
        out.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble()});
    return out;
}

namespace {

// Bounds the scan of both imports below when no blank code ends the sheet earlier.
constexpr int kLastImportRow = 60000;

// Employees by code for the imports.
class EmployeeCodes {
public:
    explicit EmployeeCodes(const db::Database& db)
    {
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_CODE, EMP_ID, LOCATION FROM EMP ORDER BY EMP_ID"))) {
            const QString code = r.value(0).toString().trimmed().toUpper();
            // Rows arrive in id order and the first is kept, so a code used twice belongs to the
            // lowest EMP_ID, as in the punch sheet import.
            if (!m_codes.contains(code))
                m_codes.insert(code, {r.value(1).toLongLong(), r.value(2).toLongLong()});
        }
    }
    // The employee of a row's code; 0, with the row's problem noted, for an unknown code or (with
    // a context) one outside the user's locations.
    qint64 find(const QString& code, int row, const PayrollContext* ctx, std::vector<RowProblem>& problems) const
    {
        // Case is ignored, but the text is not trimmed here; the importers trim it before they
        // call.
        const auto e = m_codes.constFind(code.toUpper());
        if (e == m_codes.constEnd()) {
            problems.push_back({row, QStringLiteral("Invalid Code ") + code});
            return 0;
        }
        // A null context skips the location test. importQuantities relies on that, because its
        // grid already holds just the employees the user may work on.
        if (ctx && !ctx->locationAllowed(int(e->second))) {
            problems.push_back({row, QStringLiteral("Employee %1 is not in your locations").arg(code)});
            return 0;
        }
        return e->first;
    }

private:
    QHash<QString, QPair<qint64, qint64>> m_codes;   // id, location
};

} // namespace

void registerRateTemplate()
{
    workbook::registerTemplate(QLatin1String(kRateTemplate), [](workbook::WorkbookWriter& book) {
        workbook::Worksheet& s = book.addSheet(QStringLiteral("Rates"));
        const int columns = int(std::size(kRateColumns));
        // The names are indexed from 0 and the sheet's columns from 1, hence c + 1.
        for (int c = 0; c < columns; ++c)
            s.setText(1, c + 1, QLatin1String(kRateColumns[c]));
        s.setBold(workbook::CellRange{1, 1, 1, kRateLastHeadColumn});
        // Keeps the header row and the columns before the first head in view while the user
        // scrolls through the rates.
        s.freezePanes(1, kRateFirstHeadColumn - 1);
        s.setColumnWidth(1, kRateLastHeadColumn, 14);
    });
}

// Heads are settled first and codes later, with different effect: one unknown head refuses the
// sheet before anything is written, while an unknown code just leaves out its own row.
RateImportResult importRates(const PayrollContext& ctx, const workbook::Sheet& sheet)
{
    RateImportResult result;
    const db::Database& db = ctx.db;
    std::vector<std::pair<int, qint64>> heads;   // sheet column, head id
    for (int c = kRateFirstHeadColumn; c <= kRateLastHeadColumn; ++c) {
        const QString name = sheet.text(1, c).trimmed();
        // The heads must follow one another; a blank header cell ends them, and columns to its
        // right are not read.
        if (name.isEmpty())
            break;
        const qint64 id = headIdByName(db, name);
        // The loop goes on after an unknown name, so the user gets the full list of them in one
        // go. The 0 stored for such a head is never used, as the function returns before the rows
        // are read.
        if (id == 0)
            result.invalidHeads << QStringLiteral("Invalid Head ") + name;
        heads.emplace_back(c, id);
    }
    if (!result.invalidHeads.isEmpty()) {
        result.ok = false;
        return result;
    }
    const EmployeeCodes employees(db);
    std::vector<int> known;   // rows of a known code, whose column C the marked copy empties
    db::Transaction tx(db);
    for (int r = 2; r <= kLastImportRow; ++r) {
        const QString code = sheet.text(r, kRateCodeColumn).trimmed();
        if (code.isEmpty())
            break;
        const qint64 emp = employees.find(code, r, &ctx, result.invalidCodes);
        if (emp == 0)
            continue;
        known.push_back(r);
        for (const auto& [column, head] : heads) {
            // The number the cell's text begins with ("1,50,000" is 150000, "12abc" 12, a blank
            // or a text of no number 0); a rate not above 0 removes the employee's rate for the
            // head. Only a figure beyond the amount limit (or a number cell that is no finite
            // number) is named, and leaves that rate as it was.
            const workbook::Cell& cell = sheet.cell(r, column);
            const QString caption = QStringLiteral("Column ") + workbook::columnLetters(column);
            // A number cell is checked by its value and not by its text, because text in exponent
            // form would be read as its leading digits alone.
            const payroll::TypedNumber v =
                cell.kind == workbook::CellKind::Number ? numberCell(cell.value.toDouble(), caption) : payroll::typedNumber(cell.isEmpty() ? QString() : cell.toString(), caption);
            if (!v.ok) {
                result.problems.push_back({r, v.error});
                // Skips this one cell; the employee's other heads are still imported.
                continue;
            }
            if (v.number > 0) {
                if (db.execute(QStringLiteral("UPDATE EMPRATE SET RATE = ? WHERE EMP_ID = ? AND EDPS_ID = ?"), {v.number, emp, head}) == 0)
                    db.insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, ?)"), {emp, head, v.number});
            } else {
                // Removing the record is not the same as storing 0: in saveQuantities a missing
                // rate may fall back to the head's own EDPS_RATE, while a stored 0 would not.
                db.execute(QStringLiteral("DELETE FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, head});
            }
        }
    }
    tx.commit();
    if (!result.invalidCodes.empty()) {
        // Works on a copy, since the caller's sheet is constant. Rows with a known code have the
        // mark column emptied, so a sheet that was marked before and then corrected does not keep
        // an old "Invalid Code" there.
        workbook::Sheet marked = sheet;
        for (const int r : known)
            marked.setCell(r, kRateMarkColumn, {});
        result.markedFile = markInvalidCodes(marked, result.invalidCodes, kRateMarkColumn, ctx.userName, QStringLiteral("RATES-"));
    }
    return result;
}

// Takes the sheet by value, so the marks go into its own copy and the caller's sheet stays as it
// was. The text is set before saving, as the highlighted cells are the ones it has just filled.
QString markInvalidCodes(workbook::Sheet sheet, const std::vector<RowProblem>& invalidCodes, int column, const QString& userName,
                         const QString& stem)
{
    std::vector<int> rows;
    for (const RowProblem& p : invalidCodes) {
        sheet.setCell(p.row, column, workbook::Cell{workbook::CellKind::Text, QStringLiteral("Invalid Code")});
        rows.push_back(p.row);
    }
    return workbook::saveMarkedCopy(sheet, rows, {{column, 0}}, userName, stem);
}

// Fills one column of the grid in memory and writes nothing to the database. The figures take
// effect when the grid goes through saveQuantities, which checks them again.
QuantityImportResult importQuantities(QuantityGrid& grid, const db::Database& db, qint64 headId, const workbook::Sheet& sheet)
{
    QuantityImportResult result;
    const int head = grid.headIndex(headId);
    // The chosen head must be a column of the grid; without one there is nowhere to put the
    // values, and the sheet is not read.
    if (head < 0) {
        result.ok = false;
        result.message = QStringLiteral("Column Index Not Found in Grid...");
        return result;
    }
    const EmployeeCodes employees(db);
    std::vector<std::pair<int, QString>> values;
    for (int r = 2; r <= kLastImportRow; ++r) {
        const QString code = sheet.text(r, 1).trimmed();
        if (code.isEmpty())
            break;
        const qint64 emp = employees.find(code, r, nullptr, result.invalidCodes);
        if (emp == 0)
            continue;
        const int row = grid.rowOfEmployee(emp);
        // An employee without a row in the grid is passed over and not listed as a problem.
        if (row < 0)
            continue;
        // "1" for a text beginning with Y (any case); any other text goes into the cell
        // unchanged, for the save to read ("no" saves 0); a blank cell clears the cell. A number
        // cell goes in as its plain digits; one that is no finite number, or beyond the amount
        // limit, is named and leaves the cell as it was.
        const workbook::Cell& cell = sheet.cell(r, 3);
        if (cell.kind == workbook::CellKind::Number) {
            const payroll::TypedNumber v = numberCell(cell.value.toDouble(), QStringLiteral("Column C"));
            if (!v.ok) {
                result.problems.push_back({r, v.error});
                continue;
            }
            // saveQuantities reads a cell by its leading digits, so 0.00001 must arrive in this
            // form; written as "1e-05" it would count as 1.
            values.emplace_back(row, plainDigits(v.number));
            continue;
        }
        const QString text = cell.isEmpty() ? QString() : cell.toString();
        values.emplace_back(row, text.toUpper().startsWith(QLatin1Char('Y')) ? QStringLiteral("1") : text);
    }
    // Values are applied in sheet order, so the later row stands if a code appears twice. Each row
    // must already have a cell for this head, as loadQuantityGrid sets them up.
    for (const auto& [row, text] : values)
        grid.rows[size_t(row)].cells[size_t(head)] = text;
    return result;
}

} // namespace zorv::attendance
