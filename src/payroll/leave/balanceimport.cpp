/*
 * Carries the leave balances of another company-year into the open one. The source ledger is
 * summed per employee and head, matched here by code and name, and written as an EMPLEAVE opening
 * plus an opening row in LEAVETRAN. Opening rows this run did not write are then deleted, within
 * the same transaction. The smaller queries let a caller list the sources, check the user and test
 * for balances before starting the import.
 */
#include "payroll/leave/balanceimport.h"
#include "payroll/leave/leaveledger.h"

#include <QSqlRecord>
#include <map>
#include <set>

namespace zorv::leave {

// The open year is left out by code, compared in upper case on both sides; names cannot tell years
// apart, since an earlier year may carry the same name. The column order of the query must follow
// the field order of SourceCompany, which is filled by position.
std::vector<SourceCompany> sourceCompanies(const db::Database& mainDb, const QString& openCompanyCode)
{
    std::vector<SourceCompany> out;
    // Every other company-year, the earlier years of the open company's name among them.
    for (const QSqlRecord& r : mainDb.rows(QStringLiteral("SELECT COMPANY_NAME, COMPANY_CODE, SERVER_NAME, DB_USER, DB_PWD, FDATE FROM COMPANY "
                                                          "WHERE UPPER(COMPANY_CODE) <> ? ORDER BY FDATE DESC"),
                                           {textParam(openCompanyCode.toUpper())}))
        out.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                       r.value(4).toString(), db::toDate(r.value(5))});
    return out;
}

QStringList sourceLeaveHeads(const db::Database& source)
{
    QStringList out;
    for (const QSqlRecord& r : source.rows(QStringLiteral("SELECT LEAVE_HEAD FROM LEAVEMST ORDER BY LEAVE_HEAD")))
        out << r.value(0).toString();
    return out;
}

// The table is looked for first, so a source without USERMAN answers false and the query on it is
// not run.
bool userKnownInSource(const db::Database& source, const QString& userName)
{
    return source.tableExists(QStringLiteral("USERMAN"))
        && source.scalar(QStringLiteral("SELECT ID FROM USERMAN WHERE USER_NAME = ?"), {textParam(userName)}).isValid();
}

namespace {

// The whole source ledger, every date and every document type (the next year's allotment the
// source's year end dated after its own year among them), one sum per employee and head.
std::vector<QSqlRecord> sourceBalances(const db::Database& source)
{
    // The inner joins drop ledger rows whose employee or head is gone from the masters. A sum of 0
    // still comes back as a row.
    return source.rows(QStringLiteral("SELECT EMP.EMP_CODE, LEAVEMST.LEAVE_HEAD, SUM(LEAVETRAN.AQTY) "
                                      "FROM LEAVETRAN, LEAVEMST, EMP WHERE LEAVETRAN.EMP_ID = EMP.EMP_ID "
                                      "AND LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID "
                                      "GROUP BY EMP.EMP_CODE, LEAVEMST.LEAVE_HEAD ORDER BY EMP.EMP_CODE, LEAVEMST.LEAVE_HEAD"));
}

} // namespace

bool sourceHasBalances(const db::Database& source)
{
    return !sourceBalances(source).empty();
}

BalanceImportResult importLeaveBalances(const payroll::PayrollContext& ctx, const db::Database& source)
{
    const db::Database& db = ctx.db;
    // A year starting on 1 April 2024 gives 31 March 2024, so the openings stand before the first
    // day of the year.
    const QDate cutoff = ctx.fyStart.addDays(-1);
    BalanceImportResult result;
    // Declared ahead of the transaction, so it is destroyed after it and outlives the commit.
    payroll::MonthWrite lock;
    result.refusal = lockLeaveMonth(ctx, ctx.fyStart, lock);
    if (!result.refusal.isEmpty())
        return result;

    std::map<QString, std::pair<qint64, int>> employees;   // code -> id, location
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_CODE, EMP_ID, LOCATION FROM EMP")))
        employees.emplace(r.value(0).toString().trimmed().toUpper(), std::make_pair(r.value(1).toLongLong(), r.value(2).toInt()));
    // emplace keeps the first entry of a key: of two heads alike but for case or outer blanks, the
    // lower ID is used.
    std::map<QString, qint64> heads;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LEAVE_HEAD, ID FROM LEAVEMST ORDER BY ID")))
        heads.emplace(r.value(0).toString().trimmed().toUpper(), r.value(1).toLongLong());

    // Leaving on an empty source also skips the removal loop below, which would otherwise delete
    // the opening rows of all reachable employees.
    const auto balances = sourceBalances(source);
    // A source without a balance changes nothing here.
    if (balances.empty())
        return result;
    std::set<qint64> reachable;
    for (const auto& [code, e] : employees)
        if (ctx.locationAllowed(e.second))
            reachable.insert(e.first);

    db::Transaction tx(db);
    std::set<qint64> written;
    for (const QSqlRecord& r : balances) {
        ++result.balances;
        const QString code = r.value(0).toString().trimmed();
        const QString headName = r.value(1).toString().trimmed();
        const auto e = employees.find(code.toUpper());
        const auto h = heads.find(headName.toUpper());
        // Employees at locations the user may not handle are skipped and listed like codes that do
        // not exist here.
        if (e == employees.end() || !reachable.count(e->second.first)) {
            if (!result.unknownEmployees.contains(code))
                result.unknownEmployees << code;
            continue;
        }
        if (h == heads.end()) {
            if (!result.unknownHeads.contains(headName))
                result.unknownHeads << headName;
            continue;
        }
        const qint64 empId = e->second.first;
        const qint64 headId = h->second;
        // The loss-of-pay head opens every year at 365 days, whatever its balance.
        const double opening = headName.toUpper() == QLatin1String("LWP") ? 365.0 : r.value(2).toDouble();
        // EMPLEAVE is written for a balance of 0 too, so a quantity from an earlier run does not
        // survive. Where several rows exist, the one with the lowest ID is updated.
        const QVariant row = db.scalar(QStringLiteral("SELECT ID FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? ORDER BY ID"), {empId, headId});
        if (row.isValid())
            db.execute(QStringLiteral("UPDATE EMPLEAVE SET OP_QTY = ?, ALLOTED = 0, START_DATE = ? WHERE ID = ?"),
                       {opening, db::dateParam(cutoff), row});
        else
            db.insert(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) VALUES (?, ?, ?, 0, ?)"),
                      {empId, headId, opening, db::dateParam(cutoff)});
        // The returned ID protects the row from the removal below. If a first run wrote 12.5 and
        // the source now sums to 0, nothing is inserted into the set and the old row goes.
        if (opening != 0) {
            written.insert(Save_Leave_Transaction(db, empId, kOpening, headId, cutoff, opening, false, false));
            ++result.openings;
        }
    }
    // Has to follow the write loop, because it needs the complete set of written IDs. Employees
    // outside the user's locations keep their opening rows.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EMP_ID FROM LEAVETRAN WHERE DOC_TYPE = ?"), {kOpening})) {
        const qint64 id = r.value(0).toLongLong();
        if (written.count(id) || !reachable.count(r.value(1).toLongLong()))
            continue;
        db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID = ?"), {id});
        ++result.removed;
    }
    tx.commit();
    return result;
}

} // namespace zorv::leave
