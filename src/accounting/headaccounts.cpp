#include "accounting/headaccounts.h"
#include "security/userrights.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <optional>

namespace zorv::accounting {

namespace {

bool mayEditTalvin(const payroll::PayrollContext& ctx)
{
    return security::hasRight(ctx.db, ctx.userId, ctx.userName, QLatin1String(kTalvinMenuItem), security::Right::Edit);
}

const QString kNoTalvinRight = QStringLiteral("You have no right to change the Talvin accounts...");

} // namespace

QStringList accountCategories()
{
    return {QStringLiteral("ACCOUNT")};
}

QString accountLookupCondition()
{
    QStringList quoted;
    for (const QString& c : accountCategories())
        quoted << QLatin1Char('\'') + c + QLatin1Char('\'');
    return QStringLiteral(" AND CATEGORY IN(") + quoted.join(QLatin1Char(',')) + QStringLiteral(") ");
}

QString categoryOfLedgerType(const QString& t)
{
    if (t == QLatin1String("C"))
        return QStringLiteral("CUSTOMER");
    if (t == QLatin1String("B"))
        return QStringLiteral("BANK");
    if (t == QLatin1String("S"))
        return QStringLiteral("SUPPLIER");
    if (t == QLatin1String("P"))
        return QStringLiteral("CUSTOMER-SUPPLIER");
    return QStringLiteral("ACCOUNT");
}

namespace {

// Talvin's chart, or nothing with the refusal in `status` and `message`.
template <typename Result>
std::optional<std::vector<ChartAccount>> readChart(const payroll::PayrollContext& ctx, const AccountingCompany& talvin, Result& res)
{
    if (!mayEditTalvin(ctx)) {
        res.status = ImportStatus::NoRight;
        res.message = kNoTalvinRight;
        return std::nullopt;
    }
    std::vector<ChartAccount> chart;
    try {
        chart = talvin.chartOfAccounts();
    } catch (const AccountingError& e) {
        res.status = ImportStatus::Failed;
        res.message = e.text();
        return std::nullopt;
    }
    if (chart.empty()) {
        res.status = ImportStatus::NoAccounts;
        res.message = QStringLiteral("Record not found in accmst...");
        return std::nullopt;
    }
    return chart;
}

} // namespace

ChartImportResult importChartOfAccounts(const payroll::PayrollContext& ctx, const AccountingCompany& talvin,
                                        const std::function<void(int, int)>& progress)
{
    ChartImportResult res;
    const auto read = readChart(ctx, talvin, res);
    if (!read)
        return res;
    const std::vector<ChartAccount>& chart = *read;
    const db::Database& db = ctx.db;
    db::Transaction t(db);
    QHash<int, int> existing;   // TLV_CODE -> PA_ID
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT TLV_CODE, PA_ID FROM PARTY ORDER BY PA_ID")))
        if (!existing.contains(r.value(0).toInt()))
            existing.insert(r.value(0).toInt(), r.value(1).toInt());
    QSqlQuery update = db.prepare(QStringLiteral("UPDATE PARTY SET PA_NAME = ?, PA_NAMEP = ?, CATEGORY = ?, ADDRESS = ?, PERSON = ?, "
                                                 "PHONE = ?, FAX = ?, CDAYS = ? WHERE PA_ID = ?"));
    QSqlQuery add = db.prepare(QStringLiteral("INSERT INTO PARTY (TLV_CODE, PA_NAME, PA_NAMEP, CATEGORY, ADDRESS, PERSON, PHONE, FAX, CDAYS) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int done = 0;
    for (const ChartAccount& a : chart) {
        // An account Talvin lists more than once (two address or contact rows) keeps one row,
        // which each later listing rewrites: the last listing's values stand.
        const QString category = categoryOfLedgerType(a.ledgerType);
        if (existing.contains(a.number)) {
            db.run(update, {textValue(a.name), textValue(a.name), category, textValue(a.address), textValue(a.person), textValue(a.phone), textValue(a.fax), a.creditDays, existing.value(a.number)});
            ++res.updated;
        } else {
            db.run(add, {a.number, textValue(a.name), textValue(a.name), category, textValue(a.address), textValue(a.person), textValue(a.phone), textValue(a.fax), a.creditDays});
            existing.insert(a.number, db.scalar(QStringLiteral("SELECT MAX(PA_ID) FROM PARTY WHERE TLV_CODE = ?"), {a.number}).toInt());
            ++res.added;
        }
        if (progress)
            progress(++done, int(chart.size()));
    }
    t.commit();
    res.status = ImportStatus::Done;
    res.message = QStringLiteral("Successfully Import");
    return res;
}

std::vector<HeadAccount> mappedHeads(const db::Database& db)
{
    std::vector<HeadAccount> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EDPS.ID, EDPS.EDPS, PARTY.PA_ID, PARTY.PA_NAME FROM EDPS, PARTY "
                                                      "WHERE EDPS.PA_ID = PARTY.PA_ID AND EDPS.PA_ID > 0 ORDER BY EDPS.EDPS")))
        out.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toInt(), r.value(3).toString()});
    return out;
}

QString mappingBoxRefusal(const db::Database& db, const QString& field, const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (field == QLatin1String("MEDPSNAME"))
        return db.row(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ?"), {text.trimmed()}) ? QString() : QStringLiteral("Invalid EDPS Name");
    if (field == QLatin1String("MACCOUNTNAME"))
        return db.row(QStringLiteral("SELECT PA_ID FROM PARTY WHERE PA_NAME = ?"), {text.trimmed()}) ? QString()
                                                                                                  : QStringLiteral("Invalid Party Name");
    return {};
}

MappingOutcome mapHeadToAccount(const payroll::PayrollContext& ctx, const QString& headName, const QString& accountName)
{
    if (!mayEditTalvin(ctx))
        return {false, kNoTalvinRight, {}};
    if (headName.trimmed().isEmpty())
        return {false, QStringLiteral("Select EDPS Name"), QStringLiteral("MEDPSNAME")};
    if (accountName.trimmed().isEmpty())
        return {false, QStringLiteral("Select Account Name"), QStringLiteral("MACCOUNTNAME")};
    const QVariant head = ctx.db.scalar(QStringLiteral("SELECT MIN(ID) FROM EDPS WHERE EDPS = ?"), {headName.trimmed()});
    if (!head.isValid() || head.isNull())
        return {false, QStringLiteral("Invalid EDPS Name"), QStringLiteral("MEDPSNAME")};
    const auto account = ctx.db.row(QStringLiteral("SELECT PA_ID FROM PARTY WHERE PA_NAME = ? ORDER BY PA_ID"),
                                    {accountName.trimmed()});
    if (!account)
        return {false, QStringLiteral("Invalid Party Name"), QStringLiteral("MACCOUNTNAME")};
    db::Transaction t(ctx.db);
    ctx.db.execute(QStringLiteral("UPDATE EDPS SET PA_ID = ? WHERE ID = ?"), {account->value(0).toInt(), head.toInt()});
    t.commit();
    return {true, {}, {}};
}

} // namespace zorv::accounting
