#include "tax/worktables.h"

namespace zorv::tax {

namespace {

// Text columns are NOT NULL: an unset text goes in as empty text.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

struct SlotLayout {
    const char* table;
    int perRow;
    QStringList columns; // per slot, amounts first then texts, the head column last
    int texts;   // text columns before the head
};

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

QString insertSql(const SlotLayout& l, const QStringList& extra)
{
    QStringList cols{QStringLiteral("RUN_KEY"), QStringLiteral("USER_NAME"), QStringLiteral("EMP_ID"), QStringLiteral("ROW_NO")};
    for (int n = 1; n <= l.perRow; ++n)
        for (const QString& c : l.columns)
            cols << c + QString::number(n);
    cols << extra;
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(l.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Binds the slot values of one row: amounts, then texts, then the head.
void bindRow(db::Params& p, const SlotLayout& l, const std::vector<WorkSlot>& slots, size_t first)
{
    const int texts = l.texts;
    const int amounts = int(l.columns.size()) - 1 - texts;
    for (int n = 0; n < l.perRow; ++n) {
        const size_t i = first + size_t(n);
        const WorkSlot* s = i < slots.size() ? &slots[i] : nullptr;
        for (int a = 0; a < amounts; ++a)
            p << (s && size_t(a) < s->amounts.size() ? s->amounts[size_t(a)] : 0.0);
        for (int x = 0; x < texts; ++x)
            p << text(s && x < s->texts.size() ? s->texts[x] : QString());
        p << text(s ? s->head : QString());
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

QSqlQuery& WorkTables::prepared(int n, const QString& sql)
{
    if (!m_ready[size_t(n)]) {
        m_q[size_t(n)] = m_db.prepare(sql);
        m_ready[size_t(n)] = true;
    }
    return m_q[size_t(n)];
}

void WorkTables::clearWorkstation()
{
    db::Transaction t(m_db);
    for (const char* table : {"WKCOMPUTE", "TMPCOMPUTE", "WK80C", "WK80D", "WK12BA", "WKTDSDEP"})
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE USER_NAME = ? AND RUN_KEY <> ?").arg(QLatin1String(table)), {text(m_ws), m_run});
    t.commit();
}

void WorkTables::addSheetLine(int emp, const QString& ahead, double a, double g, double e, double t, const QString& dhead, double d,
                              const QDate& tdsMonth, double tdsAmount)
{
    QSqlQuery& q = prepared(0, QStringLiteral("INSERT INTO WKCOMPUTE (RUN_KEY, USER_NAME, EMP_ID, AHEAD, AAMOUNT, GAMOUNT, EAMOUNT, TAMOUNT, "
                                              "DHEAD, DAMOUNT, TDS_MONTH, TDS_AMOUNT, UPDATEYN) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,1)"));
    m_db.run(q, {m_run, text(m_ws), emp, text(ahead), a, g, e, t, text(dhead), d, db::dateParam(tdsMonth), tdsAmount});
}

void WorkTables::writeSlots(WorkTable table, int emp, const std::vector<WorkSlot>& slots)
{
    const SlotLayout& l = layout(table);
    QSqlQuery& q = prepared(1 + int(table), insertSql(l, {}));
    size_t first = 0;
    int rowNo = 1;
    do {
        db::Params p{m_run, text(m_ws), emp, rowNo};
        bindRow(p, l, slots, first);
        m_db.run(q, p);
        first += size_t(l.perRow);
        ++rowNo;
    } while (first < slots.size());
}

void WorkTables::writeDeposits(int emp, const std::vector<WorkSlot>& slots, const std::array<double, 5>& depQ, const std::array<double, 5>& salQ)
{
    const SlotLayout& l = depositLayout();
    QStringList extra;
    for (int n = 1; n <= 4; ++n)
        extra << QStringLiteral("DEP_Q%1").arg(n) << QStringLiteral("SAL_Q%1").arg(n);
    QSqlQuery& q = prepared(5, insertSql(l, extra));
    size_t first = 0;
    int rowNo = 1;
    do {
        db::Params p{m_run, text(m_ws), emp, rowNo};
        bindRow(p, l, slots, first);
        for (size_t n = 1; n <= 4; ++n)
            p << (rowNo == 1 ? depQ[n] : 0.0) << (rowNo == 1 ? salQ[n] : 0.0);
        m_db.run(q, p);
        first += size_t(l.perRow);
        ++rowNo;
    } while (first < slots.size());
}

void WorkTables::updateRent(qint64 id, const std::array<double, 4>& v)
{
    QSqlQuery& q = prepared(6, QStringLiteral("UPDATE RENT SET RENT_10 = ?, BASIC_50 = ?, HRA = ?, EXEMPT = ? WHERE ID = ?"));
    m_db.run(q, {v[0], v[1], v[2], v[3], id});
}

void WorkTables::updateForm16(qint64 id, const Form16Figures& f)
{
    QStringList sets;
    for (const QString& c : form16Columns())
        sets << c + QStringLiteral(" = ?");
    QSqlQuery& q = prepared(7, QStringLiteral("UPDATE FORM16 SET %1, RWTDS_DED = ?, TAX_REGIME = ? WHERE ID = ?").arg(sets.join(QStringLiteral(", "))));
    db::Params p;
    for (double v : f.v)
        p << v;
    p << text(f.words) << text(f.regime) << id;
    m_db.run(q, p);
}

} // namespace zorv::tax
