/*
 * Stores and reads the professional-tax slabs and the welfare-fund row of each state, and fills
 * both from a workbook. The public functions check the state, figures and rights first and open a
 * transaction only when nothing is refused. A single save and the import end in the same two
 * writers, writeSlab and writeWelfare, which look for the stored row and then update it or insert
 * one. Refusals travel back as an Outcome or ImportResult, which outcomeText and importText turn
 * into words for the user.
 */
#include "statutory/ptax/ptaxmaster.h"
#include "masters/locationlogic.h"
#include "platform/db/database.h"
#include "platform/workbook/cellref.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "security/userrights.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/context/typednumber.h"
#include "foundation/context/settingvalues.h"
#include "statutory/ptax/ptaxmodels.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace zorv::ptax {

using payroll::PayrollContext;

namespace {

// Add or Edit lets a new row in, while a change to a stored row takes Edit: with `adding` false
// both tests ask for the same right.
bool mayWrite(const PayrollContext& ctx, bool adding)
{
    using security::Right;
    return security::hasRight(ctx.db, ctx.userId, ctx.userName, masterMenuName(), adding ? Right::Add : Right::Edit)
        || security::hasRight(ctx.db, ctx.userId, ctx.userName, masterMenuName(), Right::Edit);
}

double number(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column)).toDouble();
}

// Columns are read by name, so the order in the table does not matter. A NULL amount reads as 0,
// and only a PTAXYN of 1 turns the gender rule on.
StateSlab slabOf(const QSqlRecord& r)
{
    StateSlab s;
    s.id = r.value(QStringLiteral("ID")).toLongLong();
    s.from = number(r, "FAMOUNT");
    s.to = number(r, "TAMOUNT");
    s.amount = number(r, "PTAMOUNT");
    s.amount2 = number(r, "PTAMOUNT2");
    s.byGender = r.value(QStringLiteral("PTAXYN")).toInt() == 1;
    s.febExtra = number(r, "FEB_EXTRA");
    s.febExtraOn = number(r, "FEB_EXTRA_ON");
    s.marchExtra = number(r, "MARCH_EXTRA");
    s.marchExtraOn = number(r, "MARCH_EXTRA_ON");
    return s;
}

// Both bounds must match exactly, as they are the slab's identity: with 1 to 5000 stored, a search
// for 1 to 6000 finds nothing and a save adds a second row. Should a range be stored twice, the
// lowest ID is taken.
std::optional<qint64> slabId(const db::Database& db, qint64 stateId, double from, double to)
{
    const auto r = db.row(QStringLiteral("SELECT ID FROM STATE_PTAX WHERE STATE_ID = ? AND FAMOUNT = ? AND TAMOUNT = ? ORDER BY ID"),
                          {stateId, from, to});
    if (!r)
        return std::nullopt;
    return r->value(0).toLongLong();
}

// Writes one slab: rewrites the state's slab of that range or adds one.
void writeSlab(const db::Database& db, qint64 stateId, const statutory::PtaxSlab& s)
{
    // The placeholders are positional, so this order must stay the same as the SET list of the
    // UPDATE and the last seven columns of the INSERT.
    const db::Params values{s.amount, s.amount2, s.febExtra, s.febExtraOn, s.marchExtra, s.marchExtraOn, s.byGender ? 1 : 0};
    if (const auto id = slabId(db, stateId, s.from, s.to)) {
        // The ID goes last because the WHERE placeholder follows the SET list. From and To are not
        // rewritten, since the row was found by them.
        db::Params p = values;
        p << *id;
        db.execute(QStringLiteral("UPDATE STATE_PTAX SET PTAMOUNT = ?, PTAMOUNT2 = ?, FEB_EXTRA = ?, FEB_EXTRA_ON = ?, MARCH_EXTRA = ?, "
                                  "MARCH_EXTRA_ON = ?, PTAXYN = ? WHERE ID = ?"), p);
    } else {
        db::Params p{stateId, s.from, s.to};
        p << values;
        db.insert(QStringLiteral("INSERT INTO STATE_PTAX (STATE_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, FEB_EXTRA, FEB_EXTRA_ON, "
                                 "MARCH_EXTRA, MARCH_EXTRA_ON, PTAXYN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), p);
    }
}

// A text column is NOT NULL: a blank text is stored empty, never null.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The row is looked up by state alone, so a second save replaces the first whatever its type or
// months. As in writeSlab, the order of `values` must fit both statements.
void writeWelfare(const db::Database& db, qint64 stateId, const statutory::WelfareFund& f)
{
    const db::Params values{text(f.type), text(f.month1), text(f.month2), f.amount1, f.amount2, f.emplAmount1, f.emplAmount2};
    const auto r = db.row(QStringLiteral("SELECT ID FROM STATE_LWF WHERE STATE_ID = ? ORDER BY ID"), {stateId});
    if (r) {
        db::Params p = values;
        p << r->value(0).toLongLong();
        db.execute(QStringLiteral("UPDATE STATE_LWF SET WF_TYPE = ?, WF_MONTH1 = ?, WF_MONTH2 = ?, WF_AMOUNT1 = ?, WF_AMOUNT2 = ?, "
                                  "WF_EMPL_AMOUNT1 = ?, WF_EMPL_AMOUNT2 = ? WHERE ID = ?"), p);
    } else {
        db::Params p{stateId};
        p << values;
        db.insert(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_AMOUNT2, "
                                 "WF_EMPL_AMOUNT1, WF_EMPL_AMOUNT2) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), p);
    }
}

} // namespace

// `refusal` is written only when the number is refused, so a caller's earlier text survives a good
// box. A blank box is not a refusal; it comes back as 0 and the caller decides whether 0 will do.
std::optional<double> boxAmount(const QString& text, const QString& caption, QString* refusal)
{
    const payroll::TypedNumber v = payroll::typedNumber(text, caption);
    if (!v.ok) {
        if (refusal)
            *refusal = v.error;
        return std::nullopt;
    }
    return v.number;
}

// Done and NoState give an empty text, so a caller has nothing to show for them. The NotNumber
// text is the general one, for a caller that has no refusal naming the box.
QString outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::FromBlank:
        return QStringLiteral("From Amount Can't Be Blank..");
    case Outcome::ToBlank:
        return QStringLiteral("To Amount  Can't Be blank...");
    case Outcome::NotNumber:
        // One arg() call fills both %1 marks, so the two bounds are the same limit with opposite
        // signs.
        return QStringLiteral("Amounts must be numbers from -%1 to %1.").arg(amountText(entry::kAmountLimit));
    case Outcome::NotFound:
        return QStringLiteral("Record Not Found...");
    case Outcome::NoRight:
        return QStringLiteral("You are not authorised to change the Professional Tax / LWF Master.");
    case Outcome::Done:
    case Outcome::NoState:
        break;
    }
    return {};
}

std::vector<StateRow> stateList(const PayrollContext& ctx)
{
    std::vector<StateRow> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, CODE, STATE FROM STATE ORDER BY STATE")))
        out.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

std::optional<StateRow> stateOf(const PayrollContext& ctx, qint64 stateId)
{
    const auto r = ctx.db.row(QStringLiteral("SELECT ID, CODE, STATE FROM STATE WHERE ID = ?"), {stateId});
    if (!r)
        return std::nullopt;
    return StateRow{r->value(0).toLongLong(), r->value(1).toString(), r->value(2).toString()};
}

// The ID settles the order of slabs that share a From, so the grid rows do not change places
// between loads.
std::vector<StateSlab> stateSlabs(const PayrollContext& ctx, qint64 stateId)
{
    std::vector<StateSlab> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT * FROM STATE_PTAX WHERE STATE_ID = ? ORDER BY FAMOUNT, ID"), {stateId}))
        out.push_back(slabOf(r));
    return out;
}

double nextFromAmount(const PayrollContext& ctx, qint64 stateId)
{
    // MAX over no rows still returns one row, holding NULL, so the null test is what catches a
    // state without slabs. With slabs 1 to 5000 and 5001 to 10000 the result is 10001.
    const QVariant top = ctx.db.scalar(QStringLiteral("SELECT MAX(TAMOUNT) FROM STATE_PTAX WHERE STATE_ID = ?"), {stateId});
    if (!top.isValid() || top.isNull())
        return 1;
    return top.toDouble() + 1;
}

Outcome saveStateSlab(const PayrollContext& ctx, qint64 stateId, const SlabEntry& e, QString* refusal)
{
    if (stateId == 0 || !stateOf(ctx, stateId))
        return Outcome::NoState;
    statutory::PtaxSlab s;
    // Ties each box's text to its caption and to the field of `s` it fills. The order of the
    // entries decides which refusal wins: a blank From together with an oversized To gives
    // FromBlank, because the loop returns before it reads To.
    const struct {
        const QString& text;
        const char* caption;
        double* value;
    } boxes[] = {{e.from, "Total Salary From", &s.from},
                 {e.to, "Total Salary To", &s.to},
                 {e.amount, "P. Tax Amount", &s.amount},
                 {e.amount2, "P. Tax Amount2", &s.amount2},
                 {e.febExtra, "Extra Professional Tax in Feb", &s.febExtra},
                 {e.febExtraOn, "On Slab Amount (Feb)", &s.febExtraOn},
                 {e.marchExtra, "Extra Professional Tax in March", &s.marchExtra},
                 {e.marchExtraOn, "On Slab Amount (March)", &s.marchExtraOn}};
    for (const auto& box : boxes) {
        // A From or To that reads 0 (blank or no number included) has the slab's own refusal; a
        // figure beyond the amount limit names its box.
        const auto v = boxAmount(box.text, QLatin1String(box.caption), refusal);
        if (!v)
            return Outcome::NotNumber;
        // The target's address tells which box this is. Only From and To must differ from 0; the
        // other six amounts may be blank and are then stored as 0.
        if (box.value == &s.from && *v == 0)
            return Outcome::FromBlank;
        if (box.value == &s.to && *v == 0)
            return Outcome::ToBlank;
        *box.value = *v;
    }
    s.byGender = e.byGender;
    // The right can be checked only now, because whether this adds or rewrites depends on the From
    // and To just read.
    if (!mayWrite(ctx, !slabId(ctx.db, stateId, s.from, s.to)))
        return Outcome::NoRight;
    db::Transaction t(ctx.db);
    writeSlab(ctx.db, stateId, s);
    t.commit();
    return Outcome::Done;
}

// The slab is looked up before the right, so a user without the right still gets NotFound for a
// range that is not stored. Only the Delete right counts here; Edit is not enough.
Outcome deleteStateSlab(const PayrollContext& ctx, qint64 stateId, double from, double to)
{
    const auto id = slabId(ctx.db, stateId, from, to);
    if (!id)
        return Outcome::NotFound;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, masterMenuName(), security::Right::Delete))
        return Outcome::NoRight;
    db::Transaction t(ctx.db);
    ctx.db.execute(QStringLiteral("DELETE FROM STATE_PTAX WHERE ID = ?"), {*id});
    t.commit();
    return Outcome::Done;
}

std::optional<statutory::WelfareFund> stateWelfare(const PayrollContext& ctx, qint64 stateId)
{
    // Same order as the lookup in writeWelfare, so the row shown is the row the next save
    // rewrites.
    const auto r = ctx.db.row(QStringLiteral("SELECT * FROM STATE_LWF WHERE STATE_ID = ? ORDER BY ID"), {stateId});
    if (!r)
        return std::nullopt;
    statutory::WelfareFund f;
    f.type = r->value(QStringLiteral("WF_TYPE")).toString();
    f.month1 = r->value(QStringLiteral("WF_MONTH1")).toString();
    f.month2 = r->value(QStringLiteral("WF_MONTH2")).toString();
    f.amount1 = number(*r, "WF_AMOUNT1");
    f.amount2 = number(*r, "WF_AMOUNT2");
    f.emplAmount1 = number(*r, "WF_EMPL_AMOUNT1");
    f.emplAmount2 = number(*r, "WF_EMPL_AMOUNT2");
    return f;
}

Outcome saveStateWelfare(const PayrollContext& ctx, qint64 stateId, const statutory::WelfareFund& fund)
{
    if (stateId == 0 || !stateOf(ctx, stateId))
        return Outcome::NoState;
    // The shares arrive as numbers, not as box texts, so the limit is tested here again. A NaN
    // compares false with everything and would pass the fabs test, hence isfinite.
    for (double share : {fund.amount1, fund.amount2, fund.emplAmount1, fund.emplAmount2})
        if (!std::isfinite(share) || std::fabs(share) > entry::kAmountLimit)
            return Outcome::NotNumber;
    if (!mayWrite(ctx, !stateWelfare(ctx, stateId)))
        return Outcome::NoRight;
    db::Transaction t(ctx.db);
    writeWelfare(ctx.db, stateId, fund);
    t.commit();
    return Outcome::Done;
}

Outcome deleteStateWelfare(const PayrollContext& ctx, qint64 stateId)
{
    if (!stateWelfare(ctx, stateId))
        return Outcome::NotFound;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, masterMenuName(), security::Right::Delete))
        return Outcome::NoRight;
    // Removes by state and not by ID, so no welfare row of the state is left behind.
    ctx.db.execute(QStringLiteral("DELETE FROM STATE_LWF WHERE STATE_ID = ?"), {stateId});
    return Outcome::Done;
}

// An empty result means the Edit right is missing, which a caller must keep apart from a count of
// 0. The Add right alone does not do here.
std::optional<int> updateAllLocations(const PayrollContext& ctx)
{
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, masterMenuName(), security::Right::Edit))
        return std::nullopt;
    return Update_Locations_From_States(ctx.db);
}

// ---- import ----------------------------------------------------------------------------------

ImportResult importStatePtax(const PayrollContext& ctx, const workbook::Sheet& sheet)
{
    ImportResult result;
    if (!mayWrite(ctx, true)) {
        result.status = ImportResult::Status::NoRight;
        return result;
    }
    // Names are matched without regard to case or outer blanks. If two states share such a key,
    // the later one in the list replaces the earlier.
    QHash<QString, qint64> states; // by upper-case name
    for (const StateRow& s : stateList(ctx))
        states.insert(s.name.trimmed().toUpper(), s.id);

    struct Row {
        qint64 stateId = 0;
        statutory::PtaxSlab slab;
        std::optional<statutory::WelfareFund> fund;
    };
    // The sheet is read to its end before the first write, so a refusal in a late row leaves the
    // database as it was.
    std::vector<Row> rows;
    // A blank name ends the reading and is not stepped over: with names in rows 3, 4 and 6, row 6
    // is never reached.
    for (int r = 3; r <= 65534; ++r) {
        const QString state = sheet.text(r, 1).trimmed();
        if (state.isEmpty())
            break;
        // A row of a state that is not in the list is skipped.
        const auto it = states.constFind(state.toUpper());
        // The cells of a skipped row are not read, so an oversized figure there does not refuse
        // the import.
        if (it == states.constEnd())
            continue;
        Row row;
        row.stateId = it.value();
        // A number cell as it stands; a text by the number it starts with, 0 when none. A figure
        // beyond the amount limit is refused, naming its cell.
        const auto num = [&](int column) {
            // Keeps the first refusal and carries on, so the row is read through and tested once
            // at its end. If B5 and D5 are both beyond the limit, the message names B5.
            const workbook::Cell& c = sheet.cell(r, column);
            const QString caption = QStringLiteral("Cell %1%2").arg(workbook::columnLetters(column)).arg(r);
            if (c.kind == workbook::CellKind::Number) {
                const entry::Value v = entry::read(c.value.toDouble(), entry::unboundedNumber(caption, entry::Kind::Number));
                if (!v.ok && result.refusal.isEmpty())
                    result.refusal = v.error;
                return v.ok ? v.number : 0.0;
            }
            const payroll::TypedNumber v = payroll::typedNumber(c.toString(), caption);
            if (!v.ok && result.refusal.isEmpty())
                result.refusal = v.error;
            return v.number;
        };
        statutory::PtaxSlab& s = row.slab;
        s.from = num(2);
        s.to = num(3);
        s.amount = num(4);
        s.amount2 = num(5);
        s.febExtra = num(6);
        s.febExtraOn = num(7);
        // Only a cell that reads as 1 sets the flag; a text such as "Y" reads as 0 and leaves it
        // off.
        s.byGender = num(8) == 1;
        s.marchExtra = num(9);
        s.marchExtraOn = num(10);
        // Without a type in column K the row carries no fund, and the state's stored welfare row
        // stays untouched. Each month is followed by its two shares: columns 12 to 14, then 15 to
        // 17.
        if (!sheet.text(r, 11).trimmed().isEmpty()) {
            statutory::WelfareFund f;
            f.type = sheet.text(r, 11).trimmed();
            f.month1 = sheet.text(r, 12).trimmed();
            f.amount1 = num(13);
            f.emplAmount1 = num(14);
            f.month2 = sheet.text(r, 15).trimmed();
            f.amount2 = num(16);
            f.emplAmount2 = num(17);
            row.fund = f;
        }
        if (!result.refusal.isEmpty()) {
            result.status = ImportResult::Status::CellRefused;
            return result;
        }
        rows.push_back(row);
    }
    // Rows are applied in sheet order and only add or rewrite; slabs the sheet does not name stay.
    // Two rows with the same state, From and To leave one stored slab with the later figures, yet
    // count as 2 in `slabs`.
    db::Transaction t(ctx.db);
    for (const Row& row : rows) {
        writeSlab(ctx.db, row.stateId, row.slab);
        ++result.slabs;
        if (row.fund) {
            writeWelfare(ctx.db, row.stateId, *row.fund);
            ++result.funds;
        }
    }
    t.commit();
    result.status = ImportResult::Status::Imported;
    return result;
}

ImportResult Import_State_PTax(const PayrollContext& ctx, const QString& fileName)
{
    ImportResult result;
    // Tests the last four characters of the name only: "pay.xls" passes, while "pay.xlsx" leaves
    // "XLSX" and is refused before the file is opened.
    if (!fileName.right(4).toUpper().endsWith(QLatin1String(".XLS"))) {
        result.status = ImportResult::Status::NotXls;
        return result;
    }
    const workbook::Workbook book = workbook::Workbook::open(fileName);
    // A workbook without sheets is imported as an empty Sheet, because front() must not be called
    // on an empty list.
    return importStatePtax(ctx, book.sheets().empty() ? workbook::Sheet() : book.sheets().front());
}

// The success text carries no counts, so it is the same when every row was skipped; `slabs` and
// `funds` tell the difference.
QString importText(const ImportResult& result)
{
    switch (result.status) {
    case ImportResult::Status::Imported:
        return QStringLiteral("Successfully Imported...");
    case ImportResult::Status::NotXls:
        return QStringLiteral("File Should Contains .XLS Extension....");
    case ImportResult::Status::NoRight:
        return outcomeText(Outcome::NoRight);
    case ImportResult::Status::CellRefused:
        return result.refusal;
    }
    return {};
}

} // namespace zorv::ptax
