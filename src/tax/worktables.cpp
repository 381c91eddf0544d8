#include "tax/worktables.h"
#include "platform/db/bulkwriter.h"
#include "platform/db/rowreader.h"
#include "platform/db/faststatement.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <span>

namespace zorv::tax {

namespace {

struct SlotLayout {
    const char* table;
    int perRow;
    QStringList columns; // per slot, amounts first then texts, the head column last
    int texts;   // text columns before the head
};

// Text columns are NOT NULL: an unset text goes in as empty text.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

const SlotLayout& tmpLayout()
{
    static const SlotLayout l{"TMPCOMPUTE", 10, {"AMOUNT", "HEAD"}, 0};
    return l;
}
const SlotLayout& c80Layout()
{
    static const SlotLayout l{"WK80C", 20, {"AMOUNT", "HEAD"}, 0};
    return l;
}
const SlotLayout& d80Layout()
{
    static const SlotLayout l{"WK80D", 20, {"AMOUNT", "GAMOUNT", "DAMOUNT", "HEAD"}, 0};
    return l;
}
const SlotLayout& baLayout()
{
    static const SlotLayout l{"WK12BA", 20, {"GAMOUNT", "EAMOUNT", "TAMOUNT", "HEAD"}, 0};
    return l;
}
const SlotLayout& depositLayout()
{
    static const SlotLayout l{"WKTDSDEP", 20, {"AMOUNT", "SC_AMT", "CESS_AMT", "DATE", "CHALLAN_NO", "CHEQUE_NO", "BANK_NAME"}, 3};
    return l;
}

// The columns of a slot table's row: its keys, its first `used` slots, then the extra columns;
// the other slots keep their defaults ('' and 0).
QStringList slotColumns(const SlotLayout& l, int used, const QStringList& extra)
{
    QStringList cols{QStringLiteral("RUN_KEY"), QStringLiteral("USER_NAME"), QStringLiteral("EMP_ID"), QStringLiteral("ROW_NO")};
    for (int n = 1; n <= used; ++n)
        for (const QString& c : l.columns)
            cols << c + QString::number(n);
    return cols + extra;
}

// Runs one write statement with bound values. On PostgreSQL the row reader sends it as one
// extended-protocol statement, a single round trip where a prepared statement through the Qt
// driver takes three (prepare, execute, deallocate).
void runStatement(const db::Database& db, const QString& sql, const db::Params& params)
{
    db::RowReader r(db, sql, params);
    while (r.next()) {
    }
}

// An element of an array literal: quoted, its quotes and backslashes escaped.
QByteArray arrayElement(const QString& text)
{
    QByteArray out("\"");
    for (const char ch : text.toUtf8()) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out + '"';
}

// UPDATE <table> SET <column> = <value>, ... WHERE ID = <key> for many rows: each row is the key
// followed by the values of `columns`; `real` says which columns are amounts.
void updateRows(const db::Database& db, const QString& table, const QStringList& columns, const std::vector<bool>& real,
                const std::vector<db::Params>& rows, std::unique_ptr<db::FastStatement>& perRow)
{
    if (rows.empty())
        return;
    if (!db.isPostgres()) {
        // SQLite has no round trip to save: one statement prepared once, run per row, is cheaper.
        if (!perRow) {
            QStringList sets;
            for (const QString& c : columns)
                sets << c + QStringLiteral(" = ?");
            perRow = std::make_unique<db::FastStatement>(
                db, QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, sets.join(QStringLiteral(", "))));
        }
        for (const db::Params& r : rows) {
            *perRow << r.mid(1) << r.first().toLongLong();
            perRow->exec();
        }
        return;
    }
    // One statement for all the rows: each column's values go as one array parameter, unnested
    // beside the keys. The statement stays a few hundred characters long whatever the number of
    // rows, where a VALUES list of bound tuples took the server longer to parse than to run.
    QStringList sets, arrays;
    arrays << QStringLiteral("CAST(? AS BIGINT[])");
    for (int i = 0; i < columns.size(); ++i) {
        sets << QStringLiteral("%1 = v.c%2").arg(columns[i]).arg(i + 1);
        arrays << (real[size_t(i)] ? QStringLiteral("CAST(? AS DOUBLE PRECISION[])") : QStringLiteral("CAST(? AS TEXT[])"));
    }
    QStringList names{QStringLiteral("id")};
    for (int i = 0; i < columns.size(); ++i)
        names << QStringLiteral("c%1").arg(i + 1);
    db::Params params;
    for (qsizetype c = 0; c <= columns.size(); ++c) {
        const bool isText = c > 0 && !real[size_t(c - 1)];
        QByteArray a("{");
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r)
                a += ',';
            const QVariant& v = rows[r].at(c);
            if (c == 0)
                a += QByteArray::number(v.toLongLong());
            else if (isText)
                a += arrayElement(v.toString());
            else
                a += db::pgNumberText(v.toDouble());
        }
        a += '}';
        params << QString::fromUtf8(a);
    }
    // The keys once more on their own, so that the planner reads the rows by the key's index
    // instead of hashing the whole table for the batch's rows.
    params << params.first();
    runStatement(db,
                 QStringLiteral("UPDATE %1 SET %2 FROM unnest(%3) AS v(%4) WHERE %1.ID = v.id AND %1.ID = ANY (CAST(? AS BIGINT[]))")
                     .arg(table, sets.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", "))),
                 params);
}

// The rows of one slot table for the batch: per employee as many rows of `perRow` slots as
// its slots need (one at least), the extra columns on the first row. Rows with the same
// columns go through one bulk writer: one COPY each on PostgreSQL.
template <typename Slots>
void writeSlotRows(const db::Database& db, const QString& run, const QString& ws, const SlotLayout& l, const QStringList& extra,
                   std::span<const EmployeeRows> batch, Slots slotsOf,
                   const std::function<std::vector<double>(const EmployeeRows&)>& extraOf = {})
{
    std::map<std::pair<int, bool>, std::unique_ptr<db::BulkWriter>> writers;   // by slots used and the extra columns
    const int texts = l.texts;
    const int amounts = int(l.columns.size()) - 1 - texts;
    const QString empty = QStringLiteral("");
    for (const EmployeeRows& e : batch) {
        const std::vector<WorkSlot>* slots = slotsOf(e);
        if (!slots)
            continue;
        size_t first = 0;
        int rowNo = 1;
        do {
            const int used = int(std::min(slots->size() - first, size_t(l.perRow)));
            const bool withExtra = rowNo == 1 && !extra.isEmpty();
            std::unique_ptr<db::BulkWriter>& w = writers[{used, withExtra}];
            if (!w)
                w = std::make_unique<db::BulkWriter>(db, QLatin1String(l.table), slotColumns(l, used, withExtra ? extra : QStringList()));
            w->add(run).add(ws).add(e.emp).add(rowNo);
            for (int n = 0; n < used; ++n) {
                const WorkSlot& s = (*slots)[first + size_t(n)];
                for (int a = 0; a < amounts; ++a)
                    w->add(size_t(a) < s.amounts.size() ? s.amounts[size_t(a)] : 0.0);
                for (int x = 0; x < texts; ++x)
                    w->add(x < s.texts.size() ? text(s.texts[x]) : empty);
                w->add(text(s.head));
            }
            if (withExtra)
                for (double v : extraOf(e))
                    w->add(v);
            w->endRow();
            first += size_t(l.perRow);
            ++rowNo;
        } while (first < slots->size());
    }
    for (auto& [columns, w] : writers)
        w->flush();
}

} // namespace

const QStringList& form16Columns()
{
    static const QStringList cols = QStringLiteral(
        "AAMOUNT GAMOUNT EAMOUNT TAMOUNT GAMOUNT_12BA EAMOUNT_12BA TAMOUNT_12BA RENT_PER_MONTH RENT_NO_MONTH RENT_NO_DAY "
        "RENT_TOTAL_PAID RENT_BASIC_SALARY RENT_BASIC_10 RENT_BASIC_40 RENT_HRA_RECEIVED RENT_HRA_EXEMPTION TDS_DED TDS_DED_Q1 "
        "TDS_DED_Q2 TDS_DED_Q3 TDS_DED_Q4 TOT_80D QFL_80D TOT_80C QFL_80CCD2 QFL_80C QFL_80TTA QFL_80TTB QFL_80CCF QFL_80CCG "
        "QFL_80CCD_1B STANDARD_DEDUCTION GGROSS_SALARY EGROSS_SALARY TGROSS_SALARY PTAX SALARY_INCOME GTI TAXABLE_INCOME TAXABLEYN "
        "TDS SC TDS_REBATE CESS TOT_TDS TAX_PAYBLE BALANCE_TDS NEXT_TDS NEXT_TDS1 ONE_TIME_TDS TDS_HIGHER_RATE")
                                        .split(QLatin1Char(' '));
    return cols;
}

WorkTables::WorkTables(const db::Database& db, const QString& runKey, const QString& workstation, int fyId)
    : m_db(db), m_run(runKey), m_ws(text(workstation)), m_fy(fyId)
{
}

WorkTables::~WorkTables() = default;

void WorkTables::clearWorkstation()
{
    db::Transaction t(m_db);
    for (const char* table : {"WKCOMPUTE", "TMPCOMPUTE", "WK80C", "WK80D", "WK12BA", "WKTDSDEP"})
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE USER_NAME = ? AND RUN_KEY <> ?").arg(QLatin1String(table)), {m_ws, m_run});
    t.commit();
}

void WorkTables::writeBatch(std::span<const EmployeeRows> batch)
{
    if (batch.empty())
        return;
    const QStringList& figures = form16Columns();

    // The computation sheet; the database numbers the lines in the order written.
    {
        db::BulkWriter w(m_db, QStringLiteral("WKCOMPUTE"),
                         QStringLiteral("RUN_KEY USER_NAME EMP_ID AHEAD AAMOUNT GAMOUNT EAMOUNT TAMOUNT DHEAD DAMOUNT TDS_MONTH TDS_AMOUNT UPDATEYN")
                             .split(QLatin1Char(' ')));
        for (const EmployeeRows& e : batch)
            for (const SheetRow& l : e.sheet) {
                w.add(m_run).add(m_ws).add(e.emp).add(text(l.ahead)).add(l.a).add(l.g).add(l.e).add(l.t).add(text(l.dhead)).add(l.d)
                    .add(l.tdsMonth).add(l.tdsAmount).add(1);
                w.endRow();
            }
        w.flush();
    }

    writeSlotRows(m_db, m_run, m_ws, tmpLayout(), {}, batch, [](const EmployeeRows& e) { return &e.exempted; });
    writeSlotRows(m_db, m_run, m_ws, c80Layout(), {}, batch, [](const EmployeeRows& e) { return &e.slots80C; });
    writeSlotRows(m_db, m_run, m_ws, d80Layout(), {}, batch, [](const EmployeeRows& e) { return &e.slots80D; });
    writeSlotRows(m_db, m_run, m_ws, baLayout(), {}, batch,
                  [](const EmployeeRows& e) { return e.with12BA ? &e.slots12BA : nullptr; });
    {
        QStringList quarters;
        for (int n = 1; n <= 4; ++n)
            quarters << QStringLiteral("DEP_Q%1").arg(n) << QStringLiteral("SAL_Q%1").arg(n);
        writeSlotRows(m_db, m_run, m_ws, depositLayout(), quarters, batch, [](const EmployeeRows& e) { return &e.deposits; },
                      [](const EmployeeRows& e) {
                          std::vector<double> v(8);
                          for (size_t n = 1; n <= 4; ++n) {
                              v[2 * n - 2] = e.depQ[n];
                              v[2 * n - 1] = e.salQ[n];
                          }
                          return v;
                      });
    }

    // The rent workings of the months.
    {
        std::vector<db::Params> rows;
        for (const EmployeeRows& e : batch)
            for (const auto& [id, v] : e.rents)
                rows.push_back({id, v[0], v[1], v[2], v[3]});
        updateRows(m_db, QStringLiteral("RENT"),
                   {QStringLiteral("RENT_10"), QStringLiteral("BASIC_50"), QStringLiteral("HRA"), QStringLiteral("EXEMPT")},
                   {true, true, true, true}, rows, m_rentUpdate);
    }

    // The tax records: an employee without one of the year keeps his work rows and gets no figures.
    // The employee's choice of regime (TAX_REGIME) is declared, never computed: the run only reads it.
    {
        std::vector<db::Params> rows;
        for (const EmployeeRows& e : batch) {
            if (e.form16Id == 0)
                continue;
            db::Params r;
            r.reserve(qsizetype(e.form16.v.size()) + 2);
            r << e.form16Id;
            for (double v : e.form16.v)
                r << v;
            r << text(e.form16.words);
            rows.push_back(std::move(r));
        }
        std::vector<bool> real(size_t(figures.size()), true);
        real.push_back(false);
        updateRows(m_db, QStringLiteral("FORM16"), figures + QStringList{QStringLiteral("RWTDS_DED")}, real, rows, m_form16Update);
    }
}

void clearUnprocessedRecords(const db::Database& db, int fyId)
{
    db::Transaction t(db);
    db.execute(QStringLiteral("UPDATE FORM16 SET AAMOUNT = 0, GAMOUNT = 0, EAMOUNT = 0, TAMOUNT = 0 WHERE FY_ID = ? "
                              "AND EMP_ID NOT IN (SELECT EMP_ID FROM ATT)"),
               {fyId});
    t.commit();
}

} // namespace zorv::tax
