#include "payroll/processing/settlement.h"

#include "loans/loanschedule.h"
#include "foundation/money/money.h"
#include "foundation/context/sqllists.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QSqlRecord>

namespace zorv::payroll::processing {

namespace {

db::Params monthParams(const PayrollContext& ctx)
{
    return {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
}

const char* const kNoRowThisMonth = " AND EMP_ID NOT IN (SELECT EMP_ID FROM ATT WHERE ID > 0 AND ATT.MONTH >= ? AND ATT.MONTH <= ?) ";

void insertMonthRow(const PayrollContext& ctx, int employeeId)
{
    ctx.db.execute(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, UPDATEYN) VALUES (?, ?, 1)"),
                   {employeeId, db::dateParam(ctx.monthStart)});
}

// An asset's consumable flag: a number other than 0. Null, blank or anything else is an asset
// that must come back.
bool consumable(const QVariant& flag)
{
    if (flag.isNull())
        return false;
    bool ok = false;
    const double v = flag.toString().trimmed().toDouble(&ok);
    return ok && v != 0;
}

} // namespace

OfferCondition offerCondition(const PayrollContext& ctx, Offer offer)
{
    OfferCondition c;
    const db::Params month = monthParams(ctx);
    switch (offer) {
    case Offer::Manual:
        c.sql = QLatin1String(kNoRowThisMonth);
        c.params = month;
        break;
    case Offer::FullFinal:
        c.sql = QLatin1String(kNoRowThisMonth)
                + QStringLiteral("AND EMP.DOJ < ? AND (EMP.DOR IS NULL OR (EMP.DOR >= ? AND EMP.DOR < ?)) ");
        c.params = month + db::Params{db::dateParam(ctx.monthEnd), db::dateParam(ctx.monthStart),
                                      db::dateParam(ctx.monthStart.addMonths(1))};
        break;
    case Offer::Transfer:
        c.sql = QStringLiteral(" AND EMP.DOJ < ? AND EMP.DOR IS NOT NULL AND EMP.ACSET_DATE IS NULL") + QLatin1String(kNoRowThisMonth);
        c.params = db::Params{db::dateParam(ctx.monthEnd)} + month;
        break;
    }
    return c;
}

QList<int> offeredEmployees(const PayrollContext& ctx, Offer offer)
{
    const OfferCondition c = offerCondition(ctx, offer);
    db::Params p = c.params;
    QString sql = QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID > 0") + c.sql;
    sql += userLocationFilter(ctx, p);
    sql += QStringLiteral(" ORDER BY EMP_ID");
    QList<int> out;
    for (const QSqlRecord& r : ctx.db.rows(sql, p))
        out << r.value(0).toInt();
    return out;
}

bool assetsPending(const PayrollContext& ctx, int employeeId)
{
    if (!QFile::exists(paths::resolve(QStringLiteral("ASSET.EXE"))))
        return false;
    try {
        if (!ctx.db.tableExists(QStringLiteral("ASSETDET")))
            return false;
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ALLMST.ADDRESS FROM ALLMST, ASSETDET WHERE ALLMST.ID = ASSETDET.ASSET_ID "
                                                              "AND ASSETDET.ISSUEYN = 1 AND ASSETDET.EMP_ID = ?"),
                                               {employeeId}))
            if (!consumable(r.value(0)))
                return true;
    } catch (const db::DbError&) {
        // The asset program's tables are not in the shape it writes: nothing to check.
    }
    return false;
}

bool hasMonthRow(const PayrollContext& ctx, int employeeId)
{
    return ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                         db::Params{employeeId} + monthParams(ctx))
               .toInt()
           > 0;
}

AddResult addMonthRow(const PayrollContext& ctx, int employeeId)
{
    AddResult out;
    MonthWrite monthLock;
    out.check = lockMonthWritable(ctx, monthLock);
    if (!out.check.ok()) {
        out.outcome = AddOutcome::Refused;
        return out;
    }
    db::Transaction tx(ctx.db);
    if (hasMonthRow(ctx, employeeId))
        return out;
    insertMonthRow(ctx, employeeId);
    tx.commit();
    out.outcome = AddOutcome::Added;
    return out;
}

std::vector<LoanBalance> loanBalances(const PayrollContext& ctx, int employeeId)
{
    std::vector<LoanBalance> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EDPS.ID, SUM(LOANDET.AMOUNT - LOANDET.PAID_AMT) "
                                                          "FROM LOAN, LOANDET, EDPS WHERE LOAN.ID = LOANDET.LOAN_ID AND LOAN.EMP_ID = ? "
                                                          "AND LOAN.EDPS_ID = EDPS.ID GROUP BY EDPS.ID ORDER BY EDPS.ID"),
                                           {employeeId})) {
        const double balance = money::twoDecimals(r.value(1).toDouble());
        if (balance > 0)
            out.push_back({r.value(0).toInt(), balance});
    }
    return out;
}

SettlementResult createSettlementMonth(const PayrollContext& ctx, int employeeId, bool transfer)
{
    SettlementResult out;
    MonthWrite monthLock;
    out.check = lockMonthWritable(ctx, monthLock);
    if (!out.check.ok()) {
        out.outcome = SettlementOutcome::Refused;
        return out;
    }
    const db::Database& db = ctx.db;
    const auto emp = db.row(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {employeeId});
    if (!emp)
        return out;

    db::Transaction tx(db);
    const QDate dor = db::toDate(emp->value(0));
    if (!dor.isValid()) {
        db.execute(QStringLiteral("UPDATE EMP SET DOR = ?, ACSET_DATE = ? WHERE EMP_ID = ?"),
                   {db::dateParam(ctx.monthEnd), db::dateParam(ctx.monthEnd), employeeId});
        out.relievingDateSet = true;
    } else if (dor < ctx.monthStart) {
        // The processed month of relieving becomes the settlement month.
        const QDate from(dor.year(), dor.month(), 1);
        const db::Params moveParams{db::dateParam(ctx.monthStart), employeeId, db::dateParam(from),
                                    db::dateParam(from.addMonths(1).addDays(-1))};
        if (db.execute(QStringLiteral("UPDATE ATT SET OLD_MONTH = MONTH, MONTH = ? WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                       moveParams)
            > 0) {
            db.execute(QStringLiteral("UPDATE ATTS SET OLD_MONTH = MONTH, MONTH = ? WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                       moveParams);
            out.moved = true;
        }
    }
    if (!out.moved && !transfer && !hasMonthRow(ctx, employeeId)) {
        insertMonthRow(ctx, employeeId);
        out.rowAdded = true;
    }
    out.loanLines = loanBalances(ctx, employeeId);
    for (const LoanBalance& b : out.loanLines) {
        db.execute(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, AMOUNT, PAMOUNT, BASE_AMOUNT, PF_BASIC, GROUP_NO) "
                                  "VALUES (?, ?, ?, ?, ?, ?, 0, 2)"),
                   {db::dateParam(ctx.monthStart), employeeId, b.headId, b.amount, b.amount, b.amount});
        out.notes << loans::Update_Loan_Paid_Amount(ctx, employeeId, b.headId, 0, b.amount);
    }
    tx.commit();
    out.outcome = SettlementOutcome::Created;
    return out;
}

} // namespace zorv::payroll::processing
