/*
 * Writes processed salary months to ATT (the employee's row with totals) and ATTS (its lines), and
 * changes ESI marks on EMPS. New rows go out either one statement at a time or through bulk
 * writers that may hold them until flush(), while updates and deletes run at once in both modes.
 * ESI marks are collected in either mode and reach the database only in flush(), so a caller has
 * to flush before committing. If flush() fails, it drops the pending work and counts and passes
 * the exception on.
 */
#include "payroll/processing/monthwriter.h"

#include "foundation/context/sqllists.h"
#include "platform/db/bulkwriter.h"

#include <QHash>
#include <QSqlQuery>
#include <iterator>
#include <utility>

namespace zorv::payroll::processing {

namespace {

// Text columns are NOT NULL: a null text goes in as the empty text.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The value forms the upper half of the key under which updateColumns() keeps its prepared
// statements, so the two tables need different numbers.
enum Table { Att = 1, Atts = 2 };

// The employee-month columns processing may change, each written only when the run changed it,
// then the totals, always written.
const QStringList& rowColumns()
{
    // A column's position here is its bit in the update mask, so the order must match the value
    // list in updateRow().
    static const QStringList columns{QStringLiteral("MONTH"),       QStringLiteral("LOCATION_ID"), QStringLiteral("LOP"),
                                     QStringLiteral("AREAR"),       QStringLiteral("UPDATEYN"),    QStringLiteral("HOLDYN"),
                                     QStringLiteral("STOPYN"),      QStringLiteral("SHEET_NO"),    QStringLiteral("HOLD_REMARK"),
                                     QStringLiteral("STOP_REMARK"), QStringLiteral("NEW_JOINYN"),  QStringLiteral("WORK_DAYS"),
                                     QStringLiteral("PRINT_DAYS"),  QStringLiteral("TOT_EARNING"), QStringLiteral("TOT_DEDUCTION"),
                                     QStringLiteral("NET_EARNING"), QStringLiteral("NP_AMOUNT")};
    return columns;
}
// Positions 0 to 10 are compared with the old row and 11 to 16 are the totals. The `changed` array
// in updateRow() needs one entry for each of the first 11, in the same order.
constexpr int kRowChoices = 11;   // the columns before the totals

const QStringList& amountColumns()
{
    // The order is shared with both the values and the comparisons in updateAmounts(); moving a
    // column in one place only would write an amount into the wrong column.
    static const QStringList columns{QStringLiteral("AMOUNT"),          QStringLiteral("PAMOUNT"), QStringLiteral("PAMOUNT_PRV"),
                                     QStringLiteral("EMPLOYER_AMOUNT"), QStringLiteral("ON_AMT"),  QStringLiteral("ON_AMT_PRV"),
                                     QStringLiteral("ESI_BASE_EMPLR"),  QStringLiteral("EXEMPTION"), QStringLiteral("PEXEMPTION")};
    return columns;
}

} // namespace

// ESIYN = 1 together with an end date is the removed state; the clearing statement in flush()
// turns it back to 0 and NULL. The update is limited to one head, which is why flush() calls this
// once per head.
void markRemovedFromEsi(const db::Database& db, int headId, const QList<int>& employees, const QDate& from)
{
    executeIdChunks(db, QStringLiteral("UPDATE EMPS SET ESIYN = 1, ESI_END_DATE = ? WHERE EDPS_ID = ? AND EMP_ID IN (%1)"), employees,
                    {db::dateParam(from), headId});
}

struct MonthWriter::Statements {
    QSqlQuery insertRow, insertLine, updateStructure;
    QHash<quint64, QSqlQuery> updates;   // by table and columns
};

MonthWriter::MonthWriter(const db::Database& db, bool bulk) : m_db(db), m_bulk(bulk), m_st(std::make_unique<Statements>())
{
    // These three are prepared in bulk mode too, where updateStructure is still used, since only
    // inserts go through the bulk writers.
    Statements& s = *m_st;
    s.insertRow = db.prepare(QStringLiteral(
        "INSERT INTO ATT (MONTH,EMP_ID,LOCATION_ID,LOP,AREAR,UPDATEYN,HOLDYN,STOPYN,SHEET_NO,HOLD_REMARK,STOP_REMARK,NEW_JOINYN,"
        "WORK_DAYS,PRINT_DAYS,TOT_EARNING,TOT_DEDUCTION,NET_EARNING,NP_AMOUNT) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    s.insertLine = db.prepare(QStringLiteral(
        "INSERT INTO ATTS (MONTH,EMP_ID,EDPS_ID,GROUP_NO,AMOUNT,BASE_AMOUNT,AMOUNT_PRV,MINUS_AMOUNT,HEAD_REMARK,UPDATEYN,PAMOUNT,"
        "PAMOUNT_PRV,EMPLOYER_AMOUNT,ON_AMT,ON_AMT_PRV,ESI_BASE_EMPLR,EXEMPTION,PEXEMPTION) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Employee, head and group are not in the SET list: an existing line keeps them, and only its
    // month, structure values and amounts are rewritten.
    s.updateStructure = db.prepare(QStringLiteral(
        "UPDATE ATTS SET MONTH = ?,AMOUNT = ?,BASE_AMOUNT = ?,AMOUNT_PRV = ?,MINUS_AMOUNT = ?,HEAD_REMARK = ?,UPDATEYN = ?,PAMOUNT = ?,"
        "PAMOUNT_PRV = ?,EMPLOYER_AMOUNT = ?,ON_AMT = ?,ON_AMT_PRV = ?,ESI_BASE_EMPLR = ?,EXEMPTION = ?,PEXEMPTION = ? WHERE ID = ?"));
}

MonthWriter::~MonthWriter() = default;

void MonthWriter::insertRow(int employeeId, const MonthRow& r, const engine::Totals& t)
{
    // Counts the row when it is handed over, which in bulk mode can be before it reaches the
    // table; discard() resets the count.
    ++m_added.rows;
    // One value list serves both the prepared statement and the bulk writer, so both column lists
    // must keep this order. PRINT_DAYS is the period less the loss of pay: 30 days with an lop of
    // 2 gives 28.
    const db::Params values{db::dateParam(r.month), employeeId, r.location, r.lop, r.arrear, r.updated, r.hold, r.stop, r.sheet,
                            text(r.holdRemark), text(r.stopRemark), r.newJoin, t.workDays, t.periodDays - r.lop, t.totalEarnings,
                            t.totalDeductions, t.net, t.nonPayslipNet};
    if (!m_bulk) {
        m_db.run(m_st->insertRow, values);
        return;
    }
    // Created on the first insert and kept after a successful flush(), so later transactions reuse
    // it.
    if (!m_rows)
        m_rows = std::make_unique<db::BulkWriter>(
            m_db, QStringLiteral("ATT"),
            QStringList{QStringLiteral("MONTH"), QStringLiteral("EMP_ID"), QStringLiteral("LOCATION_ID"), QStringLiteral("LOP"),
                        QStringLiteral("AREAR"), QStringLiteral("UPDATEYN"), QStringLiteral("HOLDYN"), QStringLiteral("STOPYN"),
                        QStringLiteral("SHEET_NO"), QStringLiteral("HOLD_REMARK"), QStringLiteral("STOP_REMARK"),
                        QStringLiteral("NEW_JOINYN"), QStringLiteral("WORK_DAYS"), QStringLiteral("PRINT_DAYS"),
                        QStringLiteral("TOT_EARNING"), QStringLiteral("TOT_DEDUCTION"), QStringLiteral("NET_EARNING"),
                        QStringLiteral("NP_AMOUNT")});
    m_rows->addRow(values);
}

void MonthWriter::updateColumns(int table, const QStringList& columns, quint32 mask, const db::Params& values, qint64 id)
{
    // Table and column choice together identify the statement text. For ATT with only the totals
    // chosen the mask is 0x1F800 and the key 0x10001F800; the shift keeps the table number clear
    // of the mask bits.
    const quint64 key = (quint64(table) << 32) | mask;
    auto it = m_st->updates.find(key);
    if (it == m_st->updates.end()) {
        QStringList set;
        for (int i = 0; i < columns.size(); ++i)
            if (mask & (1u << i))
                set << columns[i] + QStringLiteral(" = ?");
        const QString name = table == Att ? QStringLiteral("ATT") : QStringLiteral("ATTS");
        it = m_st->updates.insert(key, m_db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(name, set.join(QLatin1Char(',')))));
    }
    // Values are bound in the same ascending bit order in which the SET list was built, with the
    // id last for the WHERE clause.
    db::Params bound;
    for (int i = 0; i < columns.size(); ++i)
        if (mask & (1u << i))
            bound << values[i];
    bound << id;
    m_db.run(*it, bound);
}

void MonthWriter::updateRow(const MonthRow& was, const MonthRow& r, const engine::Totals& t)
{
    const db::Params values{db::dateParam(r.month), r.location, r.lop, r.arrear, r.updated, r.hold, r.stop, r.sheet, text(r.holdRemark),
                            text(r.stopRemark), r.newJoin, t.workDays, t.periodDays - r.lop, t.totalEarnings, t.totalDeductions, t.net,
                            t.nonPayslipNet};
    // QString treats null and empty as equal, so a remark going from one to the other does not
    // count as changed.
    const bool changed[kRowChoices] = {r.month != was.month,   r.location != was.location, r.lop != was.lop,
                                       r.arrear != was.arrear, r.updated != was.updated,   r.hold != was.hold,
                                       r.stop != was.stop,     r.sheet != was.sheet,       r.holdRemark != was.holdRemark,
                                       r.stopRemark != was.stopRemark, r.newJoin != was.newJoin};
    // The totals' bits are always set, so the mask is never zero and the SET list never empty. If
    // only lop changed, bit 2 joins them and the mask is 0x1F804; PRINT_DAYS, which depends on
    // lop, is among the totals and follows it.
    quint32 mask = 0;
    for (int i = 0; i < int(rowColumns().size()); ++i)
        if (i >= kRowChoices || changed[i])
            mask |= 1u << i;
    updateColumns(Att, rowColumns(), mask, values, r.id);
}

void MonthWriter::insertLines(int employeeId, int group, const std::vector<LineWrite>& lines)
{
    // Leaves before a bulk writer is created for nothing.
    if (lines.empty())
        return;
    m_added.lines += qint64(lines.size());
    if (m_bulk) {
        if (!m_lines)
            m_lines = std::make_unique<db::BulkWriter>(
                m_db, QStringLiteral("ATTS"),
                QStringList{QStringLiteral("MONTH"), QStringLiteral("EMP_ID"), QStringLiteral("EDPS_ID"), QStringLiteral("GROUP_NO"),
                            QStringLiteral("AMOUNT"), QStringLiteral("BASE_AMOUNT"), QStringLiteral("AMOUNT_PRV"),
                            QStringLiteral("MINUS_AMOUNT"), QStringLiteral("HEAD_REMARK"), QStringLiteral("UPDATEYN"),
                            QStringLiteral("PAMOUNT"), QStringLiteral("PAMOUNT_PRV"), QStringLiteral("EMPLOYER_AMOUNT"),
                            QStringLiteral("ON_AMT"), QStringLiteral("ON_AMT_PRV"), QStringLiteral("ESI_BASE_EMPLR"),
                            QStringLiteral("EXEMPTION"), QStringLiteral("PEXEMPTION")});
        db::BulkWriter& bulk = *m_lines;
        for (const LineWrite& w : lines) {
            const StructureLine& s = w.structure;
            const engine::Line& a = w.amounts;
            // The add() calls fill the columns by position, so their order must follow the column
            // list above. Month, head, base and remark come from the structure, the calculated
            // figures from the amounts.
            bulk.add(s.month).add(employeeId).add(s.headId).add(group).add(a.amount).add(s.base).add(s.amountPrv).add(s.minus);
            bulk.add(text(s.remark)).add(s.updated).add(a.pamount).add(a.pamountPrv).add(a.employerAmount).add(a.onAmt);
            bulk.add(a.onAmtPrv).add(a.esiBaseEmplr).add(a.exemption).add(a.pexemption);
            bulk.endRow();
        }
        return;
    }
    for (const LineWrite& w : lines) {
        const StructureLine& s = w.structure;
        const engine::Line& a = w.amounts;
        m_db.run(m_st->insertLine, {db::dateParam(s.month), employeeId, s.headId, group, a.amount, s.base, s.amountPrv, s.minus,
                                    text(s.remark), s.updated, a.pamount, a.pamountPrv, a.employerAmount, a.onAmt, a.onAmtPrv,
                                    a.esiBaseEmplr, a.exemption, a.pexemption});
    }
}

// Rewrites the line's columns without comparing them to the stored ones, for lines whose structure
// values have to be stored along with the amounts. The row is found by the structure's id, whereas
// updateAmounts() uses the id of the amounts.
void MonthWriter::updateStructureLine(const LineWrite& w)
{
    const StructureLine& s = w.structure;
    const engine::Line& a = w.amounts;
    m_db.run(m_st->updateStructure, {db::dateParam(s.month), a.amount, s.base, s.amountPrv, s.minus, text(s.remark), s.updated, a.pamount,
                                     a.pamountPrv, a.employerAmount, a.onAmt, a.onAmtPrv, a.esiBaseEmplr, a.exemption, a.pexemption,
                                     s.id});
}

void MonthWriter::updateAmounts(const engine::Line* was, const engine::Line& a)
{
    const db::Params values{a.amount, a.pamount, a.pamountPrv, a.employerAmount, a.onAmt, a.onAmtPrv, a.esiBaseEmplr, a.exemption, a.pexemption};
    // Without an earlier line to compare with, all nine columns are written: (1 << 9) - 1 = 511
    // sets bits 0 to 8.
    quint32 mask = (1u << amountColumns().size()) - 1;
    if (was) {
        const bool changed[] = {a.amount != was->amount,       a.pamount != was->pamount, a.pamountPrv != was->pamountPrv,
                                a.employerAmount != was->employerAmount, a.onAmt != was->onAmt, a.onAmtPrv != was->onAmtPrv,
                                a.esiBaseEmplr != was->esiBaseEmplr, a.exemption != was->exemption, a.pexemption != was->pexemption};
        mask = 0;
        for (int i = 0; i < int(std::size(changed)); ++i)
            if (changed[i])
                mask |= 1u << i;
        // An unchanged line costs no statement; going on with a zero mask would also build an
        // UPDATE with an empty SET list.
        if (!mask)
            return;
    }
    updateColumns(Atts, amountColumns(), mask, values, a.id);
}

void MonthWriter::markEsi(int employeeId, int headId, engine::EsiMark mark, const QDate& month)
{
    if (mark == engine::EsiMark::Keep)
        return;
    // One date serves every mark collected until the next flush, and the last call decides it, so
    // marks of different months must not be mixed between two flushes.
    m_esiMonth = QDate(month.year(), month.month(), 1);
    // Marks to set are grouped by head because their update names one; marks to clear are applied
    // by employee alone.
    if (mark == engine::EsiMark::Set)
        m_esiSet[headId] << employeeId;
    else
        m_esiClear << employeeId;
}

void MonthWriter::flush()
{
    // The writers stay for the next transaction, their statements prepared; a failure drops them.
    try {
        if (m_rows)
            m_rows->flush();
        if (m_lines)
            m_lines->flush();
        // Marks set here carry the first of the salary month, and the clearing below takes only
        // earlier or missing dates, so it leaves them alone. For April, a mark dated 1 March is
        // cleared and one dated 1 April stays.
        for (auto it = m_esiSet.cbegin(); it != m_esiSet.cend(); ++it)
            markRemovedFromEsi(m_db, it.key(), it.value(), m_esiMonth);
        // Only marks from before the salary month are taken off.
        executeIdChunks(m_db, QStringLiteral("UPDATE EMPS SET ESIYN = 0, ESI_END_DATE = NULL WHERE ESIYN = 1 "
                                             "AND (ESI_END_DATE IS NULL OR ESI_END_DATE < ?) AND EMP_ID IN (%1)"),
                        m_esiClear, {db::dateParam(m_esiMonth)});
    } catch (...) {
        // Rows and marks of the failed run must not slip into the next transaction; the exception
        // goes on so that the caller learns of the failure.
        discard();
        throw;
    }
    // Emptied only after success, so the same marks are not applied again by the next flush. The
    // counts stay until takeAdded() collects them.
    m_esiSet.clear();
    m_esiClear.clear();
}

void MonthWriter::discard()
{
    // The next bulk insert builds new writers, while the statements prepared in the constructor
    // and the cached updates remain usable.
    m_rows.reset();
    m_lines.reset();
    m_esiSet.clear();
    m_esiClear.clear();
    m_added = {};
}

MonthWriter::Added MonthWriter::takeAdded()
{
    // Reading also resets, so each call reports only what was added since the previous one or
    // since a discard().
    return std::exchange(m_added, {});
}

void MonthWriter::deleteLines(const QList<qint64>& ids)
{
    // Deletes in portions of 500 to limit the parameters per statement: 1200 ids make statements
    // of 500, 500 and 200, as mid() returns just what is left. An empty list runs nothing. The
    // counts of added lines are not reduced.
    for (qsizetype at = 0; at < ids.size(); at += 500) {
        const QList<qint64> part = ids.mid(at, 500);
        db::Params p;
        for (qint64 id : part)
            p << id;
        m_db.execute(QStringLiteral("DELETE FROM ATTS WHERE ID IN (%1)").arg(placeholders(part.size())), p);
    }
}

} // namespace zorv::payroll::processing
