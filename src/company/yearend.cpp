#include "company/yearend.h"
#include "foundation/money/money.h"
#include "platform/crypto/passwordhash.h"
#include "platform/db/bulkwriter.h"
#include "platform/db/rowreader.h"
#include "schema/tables.h"

#include <QDateTime>
#include <QSqlRecord>

namespace zorv::imports {

namespace {

QStringList tableList(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

void requireTableName(const QString& table)
{
    if (!db::isSafeIdentifier(table))
        throw db::DbError(QStringLiteral("\"%1\" is not a table name").arg(table), QString());
}

// On PostgreSQL an identity column hands out its next value from a sequence that rows written
// with their own ids do not move: it is set to follow the highest id. SQLite follows by itself.
void followCopiedIds(const db::Database& db, const QString& table)
{
    if (!db.isPostgres())
        return;
    const auto identity = db.rows(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                                                 "AND table_name = ? AND (is_identity = 'YES' OR column_default LIKE 'nextval%')"),
                                  {table.toLower()});
    for (const QSqlRecord& r : identity) {
        const QString column = r.value(0).toString();
        if (!db::isSafeIdentifier(column))
            continue;
        db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(%2), 0) + 1, false) FROM %1").arg(table, column),
                {table.toLower(), column.toLower()});
    }
}

QString companyOf(const db::Database& db)
{
    return db.code().isEmpty() ? QStringLiteral("the source") : db.code();
}

bool sameCompany(const payroll::PayrollContext& ctx, const db::Database& source)
{
    const QString here = ctx.db.code().isEmpty() ? ctx.companyCode : ctx.db.code();
    return !here.isEmpty() && source.code().compare(here, Qt::CaseInsensitive) == 0;
}

// The checks every carry-over makes before it writes: the right, the user seeing every location
// (a whole company's tables are replaced), and a source that is another company-year.
std::optional<YearEndResult> refusal(const payroll::PayrollContext& ctx, const db::Database* source, bool mayRun)
{
    YearEndResult r;
    if (!mayRun) {
        r.status = YearEndStatus::NoRight;
        r.message = QStringLiteral("You have no right to import from the previous financial year...");
        return r;
    }
    if (!ctx.userLocations.isEmpty()) {
        r.status = YearEndStatus::NoRight;
        r.message = QStringLiteral("The whole company is replaced: only a user of every location may import it...");
        return r;
    }
    if (source && (!source->isOpen() || sameCompany(ctx, *source))) {
        r.status = YearEndStatus::Refused;
        r.message = QStringLiteral("Please Select the Database Name");
        return r;
    }
    return std::nullopt;
}

// Stored passwords that are not hashes yet (an older company-year) are hashed: no password is
// carried into the new year in clear.
void hashClearPasswords(const db::Database& db)
{
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, PASSWORD FROM USERMAN"))) {
        const QString stored = r.value(1).toString();
        if (!crypto::isPasswordHash(stored))
            db.exec(QStringLiteral("UPDATE USERMAN SET PASSWORD = ? WHERE ID = ?"), {crypto::hashPassword(stored), r.value(0)});
    }
}

// A loan is repaid when what was paid, in whole rupees, reaches both the loan amount and the sum
// of its instalments: the loan amount of an interest-bearing loan is its principal alone, and
// the instalments that collect its interest are still owed when the principal is reached.
int removeRepaidLoans(const db::Database& db)
{
    QVariantList repaid;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LOAN.ID, LOAN.LOAN_AMT, SUM(LOANDET.PAID_AMT + LOANDET.PAID_AMT_EXTRA), "
                                                      "SUM(LOANDET.AMOUNT) FROM LOAN, LOANDET WHERE LOANDET.LOAN_ID = LOAN.ID "
                                                      "GROUP BY LOAN.ID, LOAN.LOAN_AMT"))) {
        const double paid = money::rupees(r.value(2).toDouble());
        if (paid >= money::rupees(r.value(1).toDouble()) && paid >= money::rupees(r.value(3).toDouble()))
            repaid << r.value(0);
    }
    for (const QVariant& id : repaid)
        db.exec(QStringLiteral("DELETE FROM LOAN WHERE ID = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM LOANDET WHERE LOAN_ID NOT IN (SELECT ID FROM LOAN)"));
    return int(repaid.size());
}

void prepareNewYear(const payroll::PayrollContext& ctx, YearEndResult& out)
{
    const db::Database& db = ctx.db;
    db.exec(QStringLiteral("UPDATE COMPANY SET FDATE = ?, TDATE = ?"), {db::dateParam(ctx.fyStart), db::dateParam(ctx.fyEnd)});
    db.exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) SELECT ?, EMP_ID FROM EMP "
                           "WHERE NOT EXISTS (SELECT 1 FROM FORM16 F WHERE F.FY_ID = ? AND F.EMP_ID = EMP.EMP_ID)"),
            {ctx.fyId, ctx.fyId});
    db.exec(QStringLiteral("UPDATE EMPLEAVE SET OP_QTY = 0, ALLOTED = 0"));
    db.exec(QStringLiteral("UPDATE INVESTH SET FY_ID = ?"), {ctx.fyId});
    out.repaidLoansRemoved = removeRepaidLoans(db);
    // The settings come over as they stand: a wage ceiling setting below the law of a day yields
    // to it in each month's run, one above it is the company's own.
}

} // namespace

QStringList yearEndTables(YearEndMode mode)
{
    switch (mode) {
    case YearEndMode::Masters:
        return tableList({"EDPS", "ALLMST", "EMP", "INVESTH", "LOCATION", "LOANMST", "GRADE", "BANK", "EMPS", "SHIFT",
                          "LEAVEMST", "EMPLEAVE", "EMPREMB", "COMPANY", "LOAN", "LOANDET", "INCR", "INCRDET", "EMPRATE", "PTAX",
                          "MENUMST", "USERMAN", "USERPER", "USERLOCATION", "UDF_MST", "EMP_UDF", "REP_MST", "STATE",
                          "STATE_PTAX", "STATE_LWF", "AVERAGE_DAYS"});
    case YearEndMode::AssetMasters:
        return tableList({"ASSET_COL", "ASSET_TRAN", "ASSET_TRANDET", "ASSETDET"});
    case YearEndMode::UdfMasters:
        return tableList({"UDF_MST", "EMP_UDF"});
    case YearEndMode::UserLocations:
        return tableList({"USERLOCATION"});
    }
    return {};
}

qint64 copyTableRows(const db::Database& source, const db::Database& target, const QString& table, const QString& targetTable,
                     CopiedColumns rule)
{
    const QString to = targetTable.isEmpty() ? table : targetTable;
    requireTableName(table);
    requireTableName(to);
    if (!source.tableExists(table))
        throw db::DbError(QStringLiteral("The table %1 is not in %2").arg(table, companyOf(source)), QString());
    if (!target.tableExists(to))
        throw db::DbError(QStringLiteral("The table %1 is not in the open company").arg(to), QString());
    const QStringList targetColumns = target.columns(to);
    QStringList columns;
    for (const QString& c : source.columns(table)) {
        if (targetColumns.contains(c, Qt::CaseInsensitive) && db::isSafeIdentifier(c))
            columns << c;
        else if (rule == CopiedColumns::EverySourceColumn)
            throw db::DbError(QStringLiteral("Invalid column name '%1' in the table %2 of the open company").arg(c, to), QString());
    }
    if (columns.isEmpty())
        throw db::DbError(QStringLiteral("The table %1 shares no column with the open company's").arg(table), QString());

    target.exec(QStringLiteral("DELETE FROM %1").arg(to));
    const QString list = columns.join(QLatin1Char(','));
    db::RowReader reader(source, QStringLiteral("SELECT %1 FROM %2").arg(list, table));
    db::BulkWriter writer(target, to, columns);
    const int n = int(columns.size());
    while (reader.next()) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = reader.value(i);
            if (v.typeId() == QMetaType::QDateTime && !v.isNull())
                writer.add(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            else
                writer.addVariant(v);
        }
        writer.endRow();
    }
    writer.flush();
    followCopiedIds(target, to);
    return writer.rowCount();
}

YearEndPlan planYearEnd(const payroll::PayrollContext& ctx, const db::Database& source, YearEndMode mode, bool mayRun)
{
    YearEndPlan plan;
    if (const auto refused = refusal(ctx, &source, mayRun)) {
        plan.status = refused->status;
        plan.message = refused->message;
        return plan;
    }
    plan.tables = yearEndTables(mode);
    QStringList missing;
    for (const QString& t : plan.tables) {
        if (!source.tableExists(t))
            missing << QStringLiteral("%1 (in %2)").arg(t, companyOf(source));
        if (!ctx.db.tableExists(t))
            missing << QStringLiteral("%1 (in the open company)").arg(t);
    }
    if (!missing.isEmpty()) {
        plan.status = YearEndStatus::Refused;
        plan.message = QStringLiteral("Tables not found: ") + missing.join(QStringLiteral(", "));
        return plan;
    }
    if (mode == YearEndMode::Masters && ctx.db.scalar(QStringLiteral("SELECT EMP_ID FROM EMP")).isValid()) {
        plan.status = YearEndStatus::Refused;
        plan.message = QStringLiteral("Data Already Exist");
        return plan;
    }
    return plan;
}

YearEndResult runYearEnd(const payroll::PayrollContext& ctx, const db::Database& source, YearEndMode mode, bool mayRun,
                         const YearEndProgress& progress)
{
    const YearEndPlan plan = planYearEnd(ctx, source, mode, mayRun);
    YearEndResult out;
    if (plan.status != YearEndStatus::Done) {
        out.status = plan.status;
        out.message = plan.message;
        return out;
    }
    db::Transaction tx(ctx.db);
    for (const QString& t : plan.tables) {
        if (progress)
            progress(t);
        out.copied.emplace_back(t, copyTableRows(source, ctx.db, t, {}, CopiedColumns::EverySourceColumn));
    }
    if (mode == YearEndMode::Masters) {
        hashClearPasswords(ctx.db);
        prepareNewYear(ctx, out);
    }
    tx.commit();
    out.message = QStringLiteral("Data has been Suceessfully Updated ...");
    return out;
}

YearEndResult carryIntoNextYear(const db::Database& target, const QString& targetCode, const QDate& fyStart,
                                const db::Database& source, const YearEndProgress& progress)
{
    payroll::PayrollContext ctx;
    ctx.db = target;
    ctx.companyCode = targetCode;
    ctx.fyStart = fyStart;
    ctx.fyEnd = fyStart.addYears(1).addDays(-1);
    ctx.fyId = ctx.fyStart.year() * 10000 + ctx.fyEnd.year();
    return runYearEnd(ctx, source, YearEndMode::Masters, true, progress);
}

YearEndResult importStates(const payroll::PayrollContext& ctx, const db::Database* source, bool mayRun)
{
    if (auto refused = refusal(ctx, source, mayRun))
        return *refused;
    YearEndResult out;
    const db::Database& db = ctx.db;
    db::Transaction tx(db);
    if (source)
        for (const char* t : {"STATE", "STATE_PTAX", "STATE_LWF"})
            out.copied.emplace_back(QLatin1String(t), copyTableRows(*source, db, QLatin1String(t)));
    db.exec(QStringLiteral("UPDATE STATE SET STATE = ? WHERE STATE = ?"), {QStringLiteral("TAMIL NADU"), QStringLiteral("TAMILNADU")});
    db.exec(QStringLiteral("UPDATE STATE SET STATE = ? WHERE STATE = ?"), {QStringLiteral("CHHATTISGARH"), QStringLiteral("CHHATISHGARH")});

    // One UTTARAKHAND: the lowest id stays, and what named another row names it.
    const QString name = QStringLiteral("UTTARAKHAND");
    const QVariant keep = db.scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = ?"), {name});
    if (!keep.isNull()) {
        const QString others = QStringLiteral("(SELECT ID FROM STATE WHERE STATE = ? AND ID <> ?)");
        const std::pair<const char*, const char*> references[] = {
            {"LOCATION", "STATE"}, {"COMPANY", "STATE"}, {"COMPANY", "PERSON_STATE"}, {"PARTY", "STATE_ID"}};
        for (const auto& [table, column] : references)
            if (db.columnExists(QLatin1String(table), QLatin1String(column)))
                db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IN %3").arg(QLatin1String(table), QLatin1String(column), others),
                        {keep, name, keep});
        // Slabs and welfare-fund rows move only where the state that stays has none of its own.
        for (const char* table : {"STATE_PTAX", "STATE_LWF"}) {
            const QString t = QLatin1String(table);
            if (db.scalar(QStringLiteral("SELECT ID FROM %1 WHERE STATE_ID = ?").arg(t), {keep}).isValid())
                db.exec(QStringLiteral("DELETE FROM %1 WHERE STATE_ID IN %2").arg(t, others), {name, keep});
            else
                db.exec(QStringLiteral("UPDATE %1 SET STATE_ID = ? WHERE STATE_ID IN %2").arg(t, others), {keep, name, keep});
        }
        db.exec(QStringLiteral("DELETE FROM STATE WHERE STATE = ? AND ID <> ?"), {name, keep});
    }
    tx.commit();
    out.message = QStringLiteral("Data Imported.");
    return out;
}

YearEndResult importPreviousSalaries(const payroll::PayrollContext& ctx, const db::Database* source, bool mayRun)
{
    if (auto refused = refusal(ctx, source, mayRun))
        return *refused;
    YearEndResult out;
    out.message = QStringLiteral("Data Imported.");
    if (!source)
        return out;
    const db::Database& db = ctx.db;
    db::Transaction tx(db);
    for (const auto& [from, to] : {std::pair{"ATTS", "ATTS_PRV"}, std::pair{"ATT", "ATT_PRV"}, std::pair{"PRV_LWP", "PRV_LWP_PRV"}}) {
        const QString target = QLatin1String(to);
        if (!db.tableExists(target)) {
            const schema::TableDef* def = schema::findTable(QLatin1String(from));
            if (!def)
                throw db::DbError(QStringLiteral("The table %1 is not declared").arg(QLatin1String(from)), QString());
            db.exec(schema::createTableSql(schema::copyOf(*def, target), db.backend()));
        }
        out.copied.emplace_back(target, copyTableRows(*source, db, QLatin1String(from), target));
    }
    tx.commit();
    return out;
}

} // namespace zorv::imports
