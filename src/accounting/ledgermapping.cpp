#include "accounting/ledgermapping.h"
#include "schema/views.h"
#include "security/userrights.h"

#include <QSet>
#include <QSqlRecord>

namespace zorv::accounting {

namespace {

bool mayEditMapping(const payroll::PayrollContext& ctx)
{
    return security::hasRight(ctx.db, ctx.userId, ctx.userName, QLatin1String(kMappingMenuItem), security::Right::Edit);
}

const QString kNoMappingRight = QStringLiteral("You have no right to change the account mapping...");

const char* listName(WorkbookSetting s)
{
    switch (s) {
    case WorkbookSetting::PayableHead: return "SALARY_PAYABLE_HEAD";
    case WorkbookSetting::Banks: return "BANK_NAME_ACCOUNT";
    case WorkbookSetting::CompanyCode: return "VOUCHER_COMPANY_CODE";
    case WorkbookSetting::Currency: return "VOUCHER_CURRENCY";
    case WorkbookSetting::BankLedger: return "VOUCHER_BANK_LEDGER";
    case WorkbookSetting::LineWiseBrand: return "VOUCHER_LINE_BRAND";
    case WorkbookSetting::OtherAllowance: return "VOUCHER_OTHER_ALLOWANCE";
    case WorkbookSetting::ExcludedCodes: return "VOUCHER_EXCLUDED_EMP";
    }
    return "";
}

std::optional<QString> listValue(const db::Database& db, WorkbookSetting s)
{
    const auto r = db.row(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY ID"), {QLatin1String(listName(s))});
    if (!r)
        return std::nullopt;
    return r->value(0).toString();
}

bool hasColumn(const db::Database& db, const QString& table, const QString& column)
{
    if (!db.tableExists(table))
        return false;
    for (const QString& c : db.columns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

std::vector<LedgerHeadRow> ledgerHeadRows(const db::Database& db)
{
    std::vector<LedgerHeadRow> out;
    QSet<int> seen;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EDPS.ID, EDPS.EDPS, MAP_EDPS.HEAD_NAME FROM EDPS "
                                                      "LEFT JOIN MAP_EDPS ON MAP_EDPS.EDPS_ID = EDPS.ID ORDER BY EDPS.EDPS, MAP_EDPS.ID"))) {
        const int id = r.value(0).toInt();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        out.push_back({id, r.value(1).toString(), r.value(2).isNull() ? QString() : r.value(2).toString()});
    }
    return out;
}

LedgerSaveResult saveLedgerHeads(const payroll::PayrollContext& ctx, const std::vector<LedgerHeadRow>& rows)
{
    if (!mayEditMapping(ctx))
        return {false, 0, kNoMappingRight};
    LedgerSaveResult res;
    db::Transaction t(ctx.db);
    for (const LedgerHeadRow& row : rows) {
        if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE ID = ?"), {row.headId}).toInt() == 0)
            continue;
        const QVariant id = ctx.db.scalar(QStringLiteral("SELECT MIN(ID) FROM MAP_EDPS WHERE EDPS_ID = ?"), {row.headId});
        if (id.isValid() && !id.isNull())
            ctx.db.execute(QStringLiteral("UPDATE MAP_EDPS SET HEAD_NAME = ? WHERE ID = ?"), {textValue(row.ledger), id});
        else
            ctx.db.insert(QStringLiteral("INSERT INTO MAP_EDPS (EDPS_ID, HEAD_NAME) VALUES (?, ?)"), {row.headId, textValue(row.ledger)});
        ++res.written;
    }
    t.commit();
    res.saved = true;
    res.message = QStringLiteral("Data Saved.");
    return res;
}

bool headExists(const db::Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE EDPS = ?"), {name.trimmed()}).toInt() > 0;
}

std::vector<HeadChoice> headChoices(const db::Database& db)
{
    std::vector<HeadChoice> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS, E_D, MAP_EDPSYN FROM EDPS ORDER BY EDPS")))
        out.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString().trimmed().toUpper() == QLatin1String("E"),
                       r.value(3).toInt() == 1});
    return out;
}

LedgerSaveResult saveHeadChoices(const payroll::PayrollContext& ctx, const QList<int>& chosen)
{
    if (!mayEditMapping(ctx))
        return {false, 0, kNoMappingRight};
    LedgerSaveResult res;
    db::Transaction t(ctx.db);
    for (const HeadChoice& h : headChoices(ctx.db))
        res.written += ctx.db.execute(QStringLiteral("UPDATE EDPS SET MAP_EDPSYN = ? WHERE ID = ?"), {chosen.contains(h.headId) ? 1 : 0, h.headId});
    t.commit();
    res.saved = true;
    res.message = QStringLiteral("Data Saved.");
    return res;
}

QStringList parseNameList(const QString& text)
{
    QStringList out;
    QString current;
    bool quoted = false;
    const QString s = text;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') && quoted) {
            // Inside quotes a doubled apostrophe is one; a single one closes the name.
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\'')) {
                current += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('\'') && current.trimmed().isEmpty()) {
            quoted = true;
            current.clear();
        } else if (c == QLatin1Char(',') && !quoted) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString quotedNameList(const QStringList& names)
{
    QStringList q;
    for (QString n : names)
        q << QLatin1Char('\'') + n.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return q.join(QLatin1Char(','));
}

WorkbookSettings readWorkbookSettings(const db::Database& db)
{
    WorkbookSettings s;
    s.payableHead = listValue(db, WorkbookSetting::PayableHead).value_or(QString());
    s.banks = parseNameList(listValue(db, WorkbookSetting::Banks).value_or(QString()));
    // A setting never saved has the vouchers' own value.
    s.companyCode = listValue(db, WorkbookSetting::CompanyCode).value_or(s.companyCode).trimmed();
    s.currency = listValue(db, WorkbookSetting::Currency).value_or(s.currency).trimmed();
    s.bankLedger = listValue(db, WorkbookSetting::BankLedger).value_or(s.bankLedger).trimmed();
    s.lineWiseBrand = listValue(db, WorkbookSetting::LineWiseBrand).value_or(s.lineWiseBrand).trimmed();
    s.otherAllowanceLedger = listValue(db, WorkbookSetting::OtherAllowance).value_or(s.otherAllowanceLedger).trimmed();
    if (const auto codes = listValue(db, WorkbookSetting::ExcludedCodes))
        s.excludedCodes = parseNameList(*codes);
    return s;
}

LedgerSaveResult saveWorkbookSetting(const payroll::PayrollContext& ctx, WorkbookSetting which, const QString& value)
{
    if (!mayEditMapping(ctx))
        return {false, 0, kNoMappingRight};
    if (which == WorkbookSetting::PayableHead && value.trimmed().isEmpty())
        return {false, 0, {}};
    const QString stored = which == WorkbookSetting::Banks || which == WorkbookSetting::ExcludedCodes
        ? quotedNameList(parseNameList(value))
        : value;
    db::Transaction t(ctx.db);
    const QVariant id = ctx.db.scalar(QStringLiteral("SELECT MIN(ID) FROM ALLMST WHERE TABLE_NAME = ?"), {QLatin1String(listName(which))});
    if (id.isValid() && !id.isNull())
        ctx.db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ? WHERE ID = ?"), {textValue(stored), id});
    else
        ctx.db.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {QLatin1String(listName(which)), textValue(stored)});
    t.commit();
    return {true, 1, QStringLiteral("Data Updated.")};
}

namespace {

// " AND EMP.LOCATION IN (?, ...)" for a user allotted some locations.
void appendLocations(const payroll::PayrollContext& ctx, SqlFragment& q)
{
    if (ctx.userLocations.isEmpty())
        return;
    QStringList marks;
    for (int l : ctx.userLocations) {
        marks << QStringLiteral("?");
        q.params << l;
    }
    q.sql += QStringLiteral(" AND EMP.LOCATION IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList firstColumn(const db::Database& db, const SqlFragment& q)
{
    QStringList out;
    if (q.isEmpty())
        return out;
    for (const QSqlRecord& r : db.rows(q.sql, q.params))
        if (!r.value(0).toString().trimmed().isEmpty() && !out.contains(r.value(0).toString()))
            out << r.value(0).toString();
    return out;
}

} // namespace

SqlFragment employeePickerQuery(const payroll::PayrollContext& ctx)
{
    SqlFragment q{QStringLiteral("SELECT EMP.EMP_NAME FROM EMP INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID "
                                 "WHERE ATT.HOLDYN <> 1 AND ATT.STOPYN <> 1 AND ATT.MONTH = ?"),
                  {db::dateParam(ctx.monthStart)}};
    appendLocations(ctx, q);
    q.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME");
    return q;
}

SqlFragment bankPickerQuery(const payroll::PayrollContext& ctx)
{
    if (!hasColumn(ctx.db, QStringLiteral("VUDF"), QStringLiteral("BANK")))
        return {};
    const QString bank = QStringLiteral("VUDF.") + schema::quoteIdentifier(schema::findViewColumn(ctx.db, QStringLiteral("VUDF"), QStringLiteral("BANK")));
    SqlFragment q{QStringLiteral("SELECT DISTINCT %1 FROM VUDF INNER JOIN EMP ON EMP.EMP_ID = VUDF.EMP_ID INNER JOIN ATT ON ATT.EMP_ID = EMP.EMP_ID "
                                 "WHERE ATT.HOLDYN <> 1 AND ATT.STOPYN <> 1 AND ATT.MONTH = ?").arg(bank),
                  {db::dateParam(ctx.monthStart)}};
    appendLocations(ctx, q);
    q.sql += QStringLiteral(" ORDER BY %1").arg(bank);
    return q;
}

QStringList pickableEmployees(const payroll::PayrollContext& ctx)
{
    return firstColumn(ctx.db, employeePickerQuery(ctx));
}

QStringList pickableBanks(const payroll::PayrollContext& ctx)
{
    return firstColumn(ctx.db, bankPickerQuery(ctx));
}

} // namespace zorv::accounting
