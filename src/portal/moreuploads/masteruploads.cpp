// The leave openings and the grade and shift masters on the portal, and the routine table entries.
#include "portal/moreuploads/moreuploads.h"

#include "foundation/context/sqllists.h"
#include "platform/db/dberror.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

#include <map>
#include <stdexcept>
#include <utility>

namespace zorv::portal {

namespace {

// Brings portal tables into line with the company's payroll database: grades and shifts through
// one shared table-driven routine, leave openings through a routine of their own. Each reads the
// payroll rows and the company's present portal rows first, then within one portal transaction
// updates or inserts row by row, notes what it wrote, and deletes leftovers before committing.
// UploadContext carries both databases, the portal company code that limits each portal statement,
// and the progress step. Standard exceptions raised during the work are turned into an error that
// carries the procedure's name. The last function enters these routines, the statements and the
// log-in mail under their option names.
const QString kPortalClosed = QStringLiteral("The portal database is not open.");

// A failure of a master upload ends it with the error box of its procedure.
[[noreturn]] void failIn(const char* procedure, const QString& text)
{
    throw UploadProcedureError(std::runtime_error(text.toStdString()), QString::fromLatin1(procedure));
}

// Employees of the company that the user may not see (outside the allotted locations): their
// portal rows are left as they are by a run that deletes what it did not write.
QSet<int> employeesOutsideUserLocations(const payroll::PayrollContext& ctx)
{
    QSet<int> hidden;
    // An empty location list means no restriction, so nobody counts as hidden.
    if (ctx.userLocations.isEmpty())
        return hidden;
    // Works by subtraction: start with every positive EMP_ID, then take out those the location
    // filter admits. With employees 1, 2 and 3 and a filter admitting 1 and 3, {2} remains.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID > 0")))
        hidden.insert(r.value(0).toInt());
    db::Params p;
    const QString sql = QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0") + payroll::userLocationFilter(ctx, p);
    for (const QSqlRecord& r : ctx.db.rows(sql, p))
        hidden.remove(r.value(0).toInt());
    return hidden;
}

// A column of a mirrored master: its name and whether it holds text.
struct MirrorColumn {
    // Spliced into the SQL text for both databases, since identifiers cannot be bound; it must
    // therefore be a fixed name that exists on both sides.
    const char* name;
    // Picks the conversion when copying: a string if true, a double if false.
    bool text;
};

struct MirrorTable {
    const char* table;  // the same name in the company and in the portal database
    std::vector<MirrorColumn> columns;  // copied after ID
};

// The order of the entries sets the column order of the SELECT, the UPDATE and the INSERT alike,
// so a column is added here and nowhere else.
const MirrorTable kGradeMirror{"GRADE",
                               {{"GRADE", true},     {"HRA_PERCENT", false},        {"BONUS_PERCENT", false},
                                {"SUBSIDY", false},  {"ITAX_BONUS_PERCENT", false}, {"EX_GRATIA_PERCENT", false},
                                {"SA_PERCENT", false}, {"SAT1YN", false},           {"SAT2YN", false},
                                {"SAT3YN", false},   {"SAT4YN", false},             {"SAT5YN", false},
                                {"SUNYN", false},    {"MONYN", false},              {"TUEYN", false},
                                {"WEDYN", false},    {"THIYN", false},              {"FRIYN", false},
                                {"SATYN", false}}};

const MirrorTable kShiftMirror{"SHIFT",
                               {{"SHIFT_NAME", true},
                                {"IN_TIME", false},
                                {"OUT_TIME", false},
                                {"PRESENT_HOUR", false},
                                {"HD_HOUR", false}}};

// Builds its SQL from the table description, then matches rows by ID: a known ID is updated, a new
// one inserted, and one missing from the master deleted.
UploadOutcome mirrorMaster(UploadContext& ctx, const MirrorTable& m, const char* procedure)
{
    if (!ctx.portal.isOpen())
        failIn(procedure, kPortalClosed);
    const QString table = QLatin1String(m.table);
    QStringList names;
    for (const MirrorColumn& c : m.columns)
        names << QLatin1String(c.name);

    UploadOutcome out;
    try {
        // ID is selected first, which puts column i of the description at field i + 1 of each
        // record.
        const std::vector<QSqlRecord> master =
            ctx.payroll.db.rows(QStringLiteral("SELECT ID, ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table
                                + QStringLiteral(" ORDER BY ID"));
        // Serves twice: it decides between update and insert, and afterwards supplies the
        // candidates for deletion.
        QSet<int> existing;
        for (const QSqlRecord& r : ctx.portal.rows(QStringLiteral("SELECT ID FROM ") + table + QStringLiteral(" WHERE COMPANY_CODE = ?"),
                                                   {ctx.portalCode}))
            existing.insert(r.value(0).toInt());

        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral(" = ?");
        // The two statements bind in different orders: the update takes the column values and then
        // company code and ID, the insert takes company code and ID first.
        QSqlQuery update = ctx.portal.prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                                              + QStringLiteral(" WHERE COMPANY_CODE = ? AND ID = ?"));
        QSqlQuery insert = ctx.portal.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (COMPANY_CODE, ID, ")
                                              + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?, ?, ")
                                              + payroll::placeholders(names.size()) + QLatin1Char(')'));

        // Opened after the reads and prepares, so it spans just the writes and deletes; an
        // exception on the way skips the commit.
        db::Transaction tx(ctx.portal);
        QSet<int> written;
        const int total = int(master.size());
        int done = 0;
        for (const QSqlRecord& r : master) {
            // The frame names the row before it is written.
            ctx.step(++done, total);
            const int id = r.value(0).toInt();
            db::Params values;
            // For GRADE, i = 1 is HRA_PERCENT, read from field 2. A null number is sent as 0.
            for (int i = 0; i < int(m.columns.size()); ++i) {
                const QVariant v = r.value(i + 1);
                if (m.columns[size_t(i)].text)
                    values << (v.isNull() ? QString() : v.toString());
                else
                    values << (v.isNull() ? 0.0 : v.toDouble());
            }
            if (existing.contains(id)) {
                ctx.portal.run(update, values + db::Params{ctx.portalCode, id});
            } else {
                ctx.portal.run(insert, db::Params{ctx.portalCode, id} + values);
                // Should the same ID come again in the master, the second row then updates the
                // first instead of being inserted beside it.
                existing.insert(id);
            }
            written.insert(id);
            ++out.written;
        }
        // With portal IDs 1, 2, 5 and master IDs 1, 2, 3, the loop above updates 1 and 2 and
        // inserts 3, and this one deletes 5. An empty master leaves nothing written, so the
        // company's rows are all deleted.
        for (int id : std::as_const(existing)) {
            if (written.contains(id))
                continue;
            out.removed += ctx.portal.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE COMPANY_CODE = ? AND ID = ?"),
                                              {ctx.portalCode, id});
        }
        tx.commit();
    } catch (const std::exception& e) {
        failIn(procedure, QString::fromStdString(e.what()));
    }
    return out;
}

} // namespace

UploadOutcome uploadGradeMaster(UploadContext& ctx) { return mirrorMaster(ctx, kGradeMirror, "GRADE_MASTER"); }

UploadOutcome uploadShiftMaster(UploadContext& ctx) { return mirrorMaster(ctx, kShiftMirror, "SHIFT_MASTER"); }

// Two ledger queries give the opening and the credits per employee and leave head; the month's
// portal rows are then matched on that pair, and what was not written is removed by row ID.
UploadOutcome uploadLeaveOpenings(UploadContext& ctx)
{
    const char* procedure = "LEAVE_OPENING";
    if (!ctx.portal.isOpen())
        failIn(procedure, kPortalClosed);
    const QDate first = ctx.payroll.monthStart;
    const QDate last = ctx.payroll.monthEnd;
    // Checked before any query, because both dates bound the ledger sums as well as the portal
    // rows that may be deleted.
    if (!first.isValid() || !last.isValid())
        failIn(procedure, QStringLiteral("The salary month is not set."));

    UploadOutcome out;
    try {
        // Opening of every employee and leave head held: the ledger before the month, with the
        // month's openings ("O/B") and allotments ("DUE"); credits and leave taken in the month
        // stay out.
        db::Params p{first, first, last};
        // The ledger conditions stand in the LEFT JOIN's ON clause so that a head without matching
        // entries still yields a row, with 0 from COALESCE; in WHERE they would drop it. DISTINCT
        // keeps repeated EMPLEAVE rows from multiplying the sum: two rows for one pair would turn
        // 5 days into 10.
        QString sql = QStringLiteral(
            "SELECT EMP.EMP_ID, EL.LEAVE_HEAD_ID, COALESCE(SUM(LEAVETRAN.AQTY), 0) FROM EMP "
            "INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
            "INNER JOIN (SELECT DISTINCT EMP_ID, LEAVE_HEAD_ID FROM EMPLEAVE) EL ON EMP.EMP_ID = EL.EMP_ID "
            "LEFT JOIN LEAVETRAN ON LEAVETRAN.EMP_ID = EL.EMP_ID AND LEAVETRAN.LEAVE_HEAD_ID = EL.LEAVE_HEAD_ID "
            "AND (LEAVETRAN.DOC_DATE < ? OR (LEAVETRAN.DOC_TYPE IN ('O/B', 'DUE') AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ?)) "
            "WHERE EMP.EMP_ID > 0");
        // Has to be added before GROUP BY, as it extends the WHERE clause.
        sql += uploadEmployeeCondition(ctx, p);
        sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EL.LEAVE_HEAD_ID ORDER BY EMP.EMP_ID, EL.LEAVE_HEAD_ID");
        const std::vector<QSqlRecord> openings = ctx.payroll.db.rows(sql, p);

        // Read without the employee condition; pairs that have no opening row are simply never
        // looked up.
        std::map<std::pair<int, int>, double> credits;
        for (const QSqlRecord& r : ctx.payroll.db.rows(QStringLiteral("SELECT EMP_ID, LEAVE_HEAD_ID, SUM(AQTY) FROM LEAVETRAN "
                                                                      "WHERE DOC_TYPE = 'EARN' AND DOC_DATE >= ? AND DOC_DATE <= ? "
                                                                      "GROUP BY EMP_ID, LEAVE_HEAD_ID"),
                                                       {first, last}))
            credits[{r.value(0).toInt(), r.value(1).toInt()}] = r.value(2).toDouble();

        // The company's portal rows of the month, the first row of a pair being the one kept.
        struct PortalRow {
            qint64 id;
            int emp;
        };
        // Holds duplicates of a pair too, so that the deletion below can reach them.
        std::vector<PortalRow> portalRows;
        std::map<std::pair<int, int>, qint64> byPair;
        for (const QSqlRecord& r : ctx.portal.rows(QStringLiteral("SELECT ID, EMP_ID, LEAVE_HEAD_ID FROM EMPLEAVE WHERE COMPANY_CODE = ? "
                                                                  "AND START_DATE >= ? AND START_DATE <= ? ORDER BY ID"),
                                                   {ctx.portalCode, first, last})) {
            const qint64 id = r.value(0).toLongLong();
            portalRows.push_back({id, r.value(1).toInt()});
            // emplace leaves an existing key alone and the rows come in ID order, so the lowest ID
            // wins. If rows 10 and 14 share a pair, 10 is updated and 14 stays unwritten, to be
            // deleted unless its employee is hidden.
            byPair.emplace(std::make_pair(r.value(1).toInt(), r.value(2).toInt()), id);
        }
        const QSet<int> hidden = employeesOutsideUserLocations(ctx.payroll);

        // START_DATE is reset to the first of the month, which keeps the row inside the range the
        // next run of that month searches.
        QSqlQuery update = ctx.portal.prepare(QStringLiteral("UPDATE EMPLEAVE SET OP_QTY = ?, ALLOTED = ?, START_DATE = ? "
                                                             "WHERE ID = ? AND COMPANY_CODE = ?"));
        db::Transaction tx(ctx.portal);
        QSet<qint64> written;
        const int total = int(openings.size());
        int done = 0;
        for (const QSqlRecord& r : openings) {
            // The frame names the row before it is written.
            ctx.step(++done, total);
            const int emp = r.value(0).toInt();
            const int head = r.value(1).toInt();
            const double opening = r.value(2).toDouble();
            // No "EARN" entry in the month means an allotment of 0.
            const auto credit = credits.find({emp, head});
            const double allotted = credit == credits.end() ? 0.0 : credit->second;
            const auto found = byPair.find({emp, head});
            qint64 id = 0;
            if (found != byPair.end()) {
                id = found->second;
                ctx.portal.run(update, {opening, allotted, first, id, ctx.portalCode});
            } else {
                id = ctx.portal.insert(QStringLiteral("INSERT INTO EMPLEAVE (COMPANY_CODE, EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) "
                                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                                       {ctx.portalCode, emp, head, opening, allotted, first});
            }
            // Tracked by row ID, not by pair; otherwise a duplicate row would pass as written.
            written.insert(id);
            ++out.written;
        }
        for (const PortalRow& row : portalRows) {
            // The hidden set reflects the location limit alone, so being left out by another
            // condition does not protect a row. Neither does an employee ID that is absent from
            // EMP.
            if (written.contains(row.id) || hidden.contains(row.emp))
                continue;
            out.removed += ctx.portal.execute(QStringLiteral("DELETE FROM EMPLEAVE WHERE ID = ? AND COMPANY_CODE = ?"), {row.id, ctx.portalCode});
        }
        tx.commit();
    } catch (const std::exception& e) {
        // The counts gathered so far are lost here, since the error replaces the outcome.
        failIn(procedure, QString::fromStdString(e.what()));
    }
    return out;
}

void registerMoreUploadRoutines(StatementWriter writer)
{
    registerUploadRoutine(QStringLiteral("OLEAVE_OPENING"), uploadLeaveOpenings);
    registerUploadRoutine(QStringLiteral("OGRADE_MASTER"), uploadGradeMaster);
    registerUploadRoutine(QStringLiteral("OSHIFT_MASTER"), uploadShiftMaster);
    registerUploadRoutine(QStringLiteral("OMAIL_USERNAME"), mailPortalLogins);
    // Each statement lambda holds its own copy of the writer, so it stays usable after this
    // function returns. An empty writer is accepted here and refused by uploadStatements when the
    // routine runs.
    registerUploadRoutine(QStringLiteral("OCTC"), [writer](UploadContext& c) { return uploadStatements(c, StatementKind::Ctc, writer); });
    registerUploadRoutine(QStringLiteral("OATTENDANCE"),
                          [writer](UploadContext& c) { return uploadStatements(c, StatementKind::Attendance, writer); });
    registerUploadRoutine(QStringLiteral("OREMB"),
                          [writer](UploadContext& c) { return uploadStatements(c, StatementKind::Reimbursement, writer); });
}

} // namespace zorv::portal
