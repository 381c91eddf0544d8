#include "tax/worktables.h"

#include <algorithm>

namespace zorv::tax {

struct SlotLayout {
    const char* table;
    int perRow;
    QStringList columns; // per slot, amounts first then texts, the head column last
    int texts;   // text columns before the head
};

namespace {

// Text columns are NOT NULL: an unset text goes in as empty text.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}


const SlotLayout& layout(WorkTable t)
{
    static const SlotLayout tmp{"TMPCOMPUTE", 10, {"AMOUNT", "HEAD"}, 0};
    static const SlotLayout c80{"WK80C", 20, {"AMOUNT", "HEAD"}, 0};
    static const SlotLayout d80{"WK80D", 20, {"AMOUNT", "GAMOUNT", "DAMOUNT", "HEAD"}, 0};
    static const SlotLayout ba{"WK12BA", 20, {"GAMOUNT", "EAMOUNT", "TAMOUNT", "HEAD"}, 0};
    switch (t) {
    case WorkTable::TmpCompute: return tmp;
    case WorkTable::Wk80C: return c80;
    case WorkTable::Wk80D: return d80;
    case WorkTable::Wk12BA: return ba;
    }
    return tmp;
}

const SlotLayout& depositLayout()
{
    static const SlotLayout dep{"WKTDSDEP", 20, {"AMOUNT", "SC_AMT", "CESS_AMT", "DATE", "CHALLAN_NO", "CHEQUE_NO", "BANK_NAME"}, 3};
    return dep;
}

// An insert of the row's keys, its first `used` slots and the extra columns; the other slots
// keep their defaults ('' and 0).
QString insertSql(const SlotLayout& l, int used, const QStringList& extra)
{
    QStringList cols{QStringLiteral("RUN_KEY"), QStringLiteral("USER_NAME"), QStringLiteral("EMP_ID"), QStringLiteral("ROW_NO")};
    for (int n = 1; n <= used; ++n)
        for (const QString& c : l.columns)
            cols << c + QString::number(n);
    cols << extra;
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(l.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Binds the values of the row's used slots: amounts, then texts, then the head.
void bindRow(FastStatement& p, const SlotLayout& l, const std::vector<WorkSlot>& slots, size_t first, int used)
{
    const int texts = l.texts;
    const int amounts = int(l.columns.size()) - 1 - texts;
    for (int n = 0; n < used; ++n) {
        const WorkSlot& s = slots[first + size_t(n)];
        for (int a = 0; a < amounts; ++a)
            p << (size_t(a) < s.amounts.size() ? s.amounts[size_t(a)] : 0.0);
        for (int x = 0; x < texts; ++x)
            p << (x < s.texts.size() ? s.texts[x] : QString());
        p << s.head;
    }
}

} // namespace

const QStringList& form16Columns()
{
    static const QStringList cols = QStringLiteral(
        "AAMOUNT GAMOUNT EAMOUNT TAMOUNT GAMOUNT_12BA EAMOUNT_12BA TAMOUNT_12BA RENT_PER_MONTH RENT_NO_MONTH RENT_NO_DAY "
        "RENT_TOTAL_PAID RENT_BASIC_SALARY RENT_BASIC_10 RENT_BASIC_40 RENT_HRA_RECEIVED RENT_HRA_EXEMPTION TDS_DED TDS_DED_Q1 "
        "TDS_DED_Q2 TDS_DED_Q3 TDS_DED_Q4 TOT_80D QFL_80D TOT_80C QFL_80CCD2 QFL_80C QFL_80TTA QFL_80TTB QFL_80CCF QFL_80CCG "
        "QFL_80CCD_1B STANDARD_DEDUCTION GGROSS_SALARY EGROSS_SALARY TGROSS_SALARY PTAX SALARY_INCOME GTI TAXABLE_INCOME TAXABLEYN "
        "TDS SC TDS_REBATE CESS TOT_TDS TAX_PAYBLE BALANCE_TDS NEXT_TDS NEXT_TDS1 ONE_TIME_TDS")
                                        .split(QLatin1Char(' '));
    return cols;
}

WorkTables::WorkTables(const db::Database& db, const QString& runKey, const QString& workstation)
    : m_db(db), m_run(runKey), m_ws(workstation)
{
}

FastStatement& WorkTables::prepared(const QString& key, const std::function<QString()>& sql)
{
    auto it = m_q.find(key);
    if (it == m_q.end())
        it = m_q.emplace(key, std::make_unique<FastStatement>(m_db, sql())).first;
    return *it->second;
}

void WorkTables::clearWorkstation()
{
    db::Transaction t(m_db);
    for (const char* table : {"WKCOMPUTE", "TMPCOMPUTE", "WK80C", "WK80D", "WK12BA", "WKTDSDEP"})
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE USER_NAME = ? AND RUN_KEY <> ?").arg(QLatin1String(table)), {text(m_ws), m_run});
    t.commit();
}

void WorkTables::addSheetLines(int emp, const std::vector<SheetRow>& lines)
{
    // Up to twelve lines go in one statement; the database numbers them in order.
    constexpr size_t kPerInsert = 12;
    for (size_t first = 0; first < lines.size(); first += kPerInsert) {
        const size_t n = std::min(kPerInsert, lines.size() - first);
        FastStatement& q = prepared(QStringLiteral("WKCOMPUTE/%1").arg(n), [n] {
            QStringList values;
            for (size_t i = 0; i < n; ++i)
                values << QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,1)");
            return QStringLiteral("INSERT INTO WKCOMPUTE (RUN_KEY, USER_NAME, EMP_ID, AHEAD, AAMOUNT, GAMOUNT, EAMOUNT, TAMOUNT, "
                                  "DHEAD, DAMOUNT, TDS_MONTH, TDS_AMOUNT, UPDATEYN) VALUES ")
                + values.join(QLatin1Char(','));
        });
        for (size_t i = first; i < first + n; ++i) {
            const SheetRow& l = lines[i];
            q << m_run << m_ws << emp << l.ahead << l.a << l.g << l.e << l.t << l.dhead << l.d << l.tdsMonth << l.tdsAmount;
        }
        q.exec();
    }
}

void WorkTables::writeSlots(WorkTable table, int emp, const std::vector<WorkSlot>& slots)
{
    writeRows(layout(table), emp, slots, {}, {});
}

void WorkTables::writeDeposits(int emp, const std::vector<WorkSlot>& slots, const std::array<double, 5>& depQ, const std::array<double, 5>& salQ)
{
    QStringList extra;
    db::Params quarters;
    for (size_t n = 1; n <= 4; ++n) {
        extra << QStringLiteral("DEP_Q%1").arg(n) << QStringLiteral("SAL_Q%1").arg(n);
        quarters << depQ[n] << salQ[n];
    }
    writeRows(depositLayout(), emp, slots, extra, quarters);
}

// Rows of `perRow` slots, as many as the slots need (one at least); the extra columns go on the first.
void WorkTables::writeRows(const SlotLayout& l, int emp, const std::vector<WorkSlot>& slots, const QStringList& extra, const db::Params& extraValues)
{
    size_t first = 0;
    int rowNo = 1;
    do {
        const int used = int(std::min(slots.size() - first, size_t(l.perRow)));
        const QStringList& ex = rowNo == 1 ? extra : QStringList();
        FastStatement& q = prepared(QStringLiteral("%1/%2/%3").arg(QLatin1String(l.table)).arg(used).arg(ex.size()),
                                    [&] { return insertSql(l, used, ex); });
        q << m_run << m_ws << emp << rowNo;
        bindRow(q, l, slots, first, used);
        if (rowNo == 1)
            q << extraValues;
        q.exec();
        first += size_t(l.perRow);
        ++rowNo;
    } while (first < slots.size());
}

void WorkTables::updateRent(qint64 id, const std::array<double, 4>& v)
{
    FastStatement& q = prepared(QStringLiteral("RENT"), [] { return QStringLiteral("UPDATE RENT SET RENT_10 = ?, BASIC_50 = ?, HRA = ?, EXEMPT = ? WHERE ID = ?"); });
    q << v[0] << v[1] << v[2] << v[3] << id;
    q.exec();
}

void WorkTables::updateForm16(qint64 id, const Form16Figures& f)
{
    FastStatement& q = prepared(QStringLiteral("FORM16"), [] {
        QStringList sets;
        for (const QString& c : form16Columns())
            sets << c + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE FORM16 SET %1, RWTDS_DED = ?, TAX_REGIME = ? WHERE ID = ?").arg(sets.join(QStringLiteral(", ")));
    });
    for (double v : f.v)
        q << v;
    q << f.words << f.regime << id;
    q.exec();
}

} // namespace zorv::tax
