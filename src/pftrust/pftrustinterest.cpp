/*
 * Computes a month's interest on each member's trust balance and stores it as one interest
 * document per member, with queries to list and delete those documents. The run picks the members,
 * gathers their balances from trust documents, PF rows and loan instalments, applies the rate and
 * writes within one transaction. Running a month again updates the documents found there, so a
 * repeat does not add second ones. Dates are first brought to the bounds of their month, which the
 * selections by month rely on.
 */
#include "pftrust/pftrustinterest.h"

#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"
#include "pftrust/pftrustledger.h"
#include "pftrust/pftrustrate.h"

#include <QHash>
#include <QSqlRecord>
#include <QVariant>

namespace zorv::pftrust {

namespace {

QDate firstOf(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate lastOf(const QDate& d)
{
    // Stepping back a day from the next month's first copes with month lengths and leap years: 10
    // February 2024 goes to 1 March and then 29 February.
    return firstOf(d).addMonths(1).addDays(-1);
}

// settled is true for a member who has a settlement date; members() lets one through just when
// that date lies after the month's first day.
struct Member {
    int empId = 0;
    bool settled = false;
};

// The members of the month: not settled on or before its first day, of the user's locations,
// among `chosen` when it is not empty.
QList<Member> members(const payroll::PayrollContext& ctx, const QDate& month, const QList<int>& chosen)
{
    // The month must be the first value because its ? comes first in the SQL. In a June run, a
    // settlement on 1 June excludes the member, while one on 15 June keeps him in, marked as
    // settled.
    db::Params p{db::dateParam(month)};
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.PF_SET_DATE FROM EMP WHERE EMP.EMP_ID > 0 "
                                 "AND (EMP.PF_SET_DATE IS NULL OR EMP.PF_SET_DATE > ?)");
    sql += payroll::userLocationFilter(ctx, p);
    if (!chosen.isEmpty()) {
        sql += QStringLiteral(" AND EMP.EMP_ID IN (") + payroll::placeholders(chosen.size()) + QLatin1Char(')');
        for (int id : chosen)
            p.push_back(id);
    }
    QList<Member> out;
    for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" ORDER BY EMP.EMP_ID"), p))
        out.push_back({r.value(0).toInt(), !r.value(1).isNull() && db::toDate(r.value(1)).isValid()});
    return out;
}

} // namespace

double monthInterest(double balance, double ratePercent)
{
    // The divisor 1200 turns a yearly percentage into a monthly fraction (100 * 12): 100,000 at
    // 8.25 gives 687.50. Rounding to two decimals comes first, so that twoPaiseDown starts from a
    // whole paisa amount and not from floating-point residue.
    const double toPaisa = money::round(balance * ratePercent / 1200.0, 2, money::Rule::HalfEven);
    return money::twoPaiseDown(toPaisa);
}

// The sources have different cut-offs. For June in a year starting 1 April, documents count up to
// 30 June, PF contributions for April and May but not June, and instalments from 1 April to 30
// June, with June's part also kept apart. Moving one of these bounds changes the interest base.
QList<MemberBalance> memberBalances(const payroll::PayrollContext& ctx, const QDate& anyDay, const QList<int>& employees)
{
    const QDate month = firstOf(anyDay);
    const QDate monthEnd = lastOf(anyDay);
    const db::Database& db = ctx.db;
    QHash<int, MemberBalance> by;
    auto at = [&](int id) -> MemberBalance& {
        MemberBalance& b = by[id];
        b.empId = id;
        return b;
    };
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, DOC_TYPE, SUM(TOT_AMT), SUM(EMP_PF), SUM(EMPL_PF), SUM(LOAN_AMT) "
                                                      "FROM PFTRUST WHERE DOC_TYPE IN ('OPEN', 'TRANSFER', 'LOAN') AND DOC_DATE <= ? "
                                                      "GROUP BY EMP_ID, DOC_TYPE"),
                                       {db::dateParam(monthEnd)})) {
        MemberBalance& b = at(r.value(0).toInt());
        const QString type = r.value(1).toString().toUpper();
        if (type == QLatin1String(kOpen))
            b.opening += r.value(2).toDouble();
        else if (type == QLatin1String(kTransfer)) {
            b.transfersEmp += r.value(3).toDouble();
            b.transfersEmpl += r.value(4).toDouble();
        } else
            b.withdrawals += r.value(5).toDouble();
    }
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT VPF_ESI.EMP_ID, SUM(VPF_ESI.PF + VPF_ESI.VPF), SUM(PF_ESI.EPF_AMT) "
                                                      "FROM VPF_ESI INNER JOIN PF_ESI ON VPF_ESI.ATT_ID = PF_ESI.ATT_ID "
                                                      "WHERE VPF_ESI.MONTH >= ? AND VPF_ESI.MONTH < ? GROUP BY VPF_ESI.EMP_ID"),
                                       {db::dateParam(ctx.fyStart), db::dateParam(month)})) {
        MemberBalance& b = at(r.value(0).toInt());
        b.contribEmp += r.value(1).toDouble();
        b.contribEmpl += r.value(2).toDouble();
    }
    // The ? inside the CASE stands before those of the WHERE, so the month is bound first, ahead
    // of the loan type and the two range dates.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LOAN.EMP_ID, SUM(LOANDET.AMOUNT), "
                                                      "SUM(CASE WHEN LOANDET.MONTH >= ? THEN LOANDET.AMOUNT ELSE 0 END) "
                                                      "FROM LOAN INNER JOIN LOANDET ON LOAN.ID = LOANDET.LOAN_ID "
                                                      "WHERE LOAN.LOAN_TYPE = ? AND LOANDET.MONTH >= ? AND LOANDET.MONTH <= ? "
                                                      "GROUP BY LOAN.EMP_ID"),
                                       {db::dateParam(month), QLatin1String(kNonRepayableLoan), db::dateParam(ctx.fyStart),
                                        db::dateParam(monthEnd)})) {
        MemberBalance& b = at(r.value(0).toInt());
        b.nonRepayable += r.value(1).toDouble();
        b.nonRepayableMonth += r.value(2).toDouble();
    }
    QList<MemberBalance> out;
    for (const Member& m : members(ctx, month, employees)) {
        // The member list decides who is returned: a member without any rows gets a zero balance,
        // and balances of people outside the list are dropped.
        MemberBalance b = by.value(m.empId);
        b.empId = m.empId;
        out.push_back(b);
    }
    return out;
}

InterestResult runInterest(const payroll::PayrollContext& ctx, const InterestRequest& request)
{
    InterestResult result;
    if (!allowed(ctx, kMenuInterest, security::Right::Add)) {
        result.status = InterestStatus::NoRight;
        result.message = security::rightRefusedText();
        return result;
    }
    const QDate anyDay = request.month.isValid() ? request.month : ctx.monthStart;
    if (!anyDay.isValid() || !ctx.fyStart.isValid()) {
        result.status = InterestStatus::NoMonth;
        result.message = QStringLiteral("No salary month to process...");
        return result;
    }
    const QDate month = firstOf(anyDay);
    const double rate = rateForRun(ctx, false);
    const double settledRate = rateForRun(ctx, true);
    // memberBalances selects its members with the same month and employees, so this list and the
    // balances cover the same people; it is read here for the settled marks.
    const QList<Member> chosen = members(ctx, month, request.employees);
    QHash<int, bool> settled;
    for (const Member& m : chosen)
        settled.insert(m.empId, m.settled);

    const db::Database& db = ctx.db;
    db::Transaction t(db);
    // The month's documents, the first of each member kept as his.
    QHash<int, qint64> existing;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EMP_ID FROM PFTRUST WHERE DOC_TYPE = ? AND DOC_DATE >= ? AND DOC_DATE <= ? "
                                                      "ORDER BY ID"),
                                       {QLatin1String(kInterest), db::dateParam(month), db::dateParam(lastOf(month))}))
        if (!existing.contains(r.value(1).toInt()))
            existing.insert(r.value(1).toInt(), r.value(0).toLongLong());

    for (const MemberBalance& b : memberBalances(ctx, month, request.employees)) {
        std::optional<Document> doc;
        if (existing.contains(b.empId))
            doc = readDocument(db, existing.value(b.empId));
        // An existing document is loaded first so that fields not set below keep their stored
        // values. Its date is brought to the first of the month, whichever day it had.
        Document d = doc.value_or(Document{});
        d.docType = QLatin1String(kInterest);
        d.docDate = month;
        d.empId = b.empId;
        d.intAmt = monthInterest(b.balance(), settled.value(b.empId) ? settledRate : rate);
        // Withdrawals are the total up to the month's end, but of the non-repayable instalments
        // just this month's part is stored.
        d.loanAmt = b.withdrawals + b.nonRepayableMonth;
        d.empPf = b.contribEmp + b.transfersEmp;
        d.emplPf = b.contribEmpl + b.transfersEmpl;
        writeDocument(db, d);
        ++result.written;
    }
    // Documents of the month whose member is no longer in the run, for example one settled since,
    // are reported and left in place. A run for chosen employees skips this, as everyone not
    // chosen would look stale.
    if (request.employees.isEmpty()) {
        db::Params p{QLatin1String(kInterest), db::dateParam(month), db::dateParam(lastOf(month))};
        QString sql = QStringLiteral("SELECT PFTRUST.ID, PFTRUST.EMP_ID, EMP.EMP_NAME FROM PFTRUST INNER JOIN EMP ON PFTRUST.EMP_ID = EMP.EMP_ID "
                                     "WHERE PFTRUST.DOC_TYPE = ? AND PFTRUST.DOC_DATE >= ? AND PFTRUST.DOC_DATE <= ?");
        sql += payroll::userLocationFilter(ctx, p);
        for (const QSqlRecord& r : db.rows(sql + QStringLiteral(" ORDER BY EMP.EMP_NAME"), p))
            if (!settled.contains(r.value(1).toInt()))
                result.stale.push_back({r.value(0).toLongLong(), r.value(1).toInt(), r.value(2).toString()});
    }
    t.commit();
    return result;
}

QList<InterestDocumentRow> interestDocuments(const payroll::PayrollContext& ctx, const QDate& anyDay)
{
    db::Params p{QLatin1String(kInterest), db::dateParam(firstOf(anyDay)), db::dateParam(lastOf(anyDay))};
    QString sql = QStringLiteral("SELECT PFTRUST.ID, EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE, EMP.FATHER, EMP.DOB, PFTRUST.INT_AMT, "
                                 "PFTRUST.LOAN_AMT FROM EMP INNER JOIN PFTRUST ON EMP.EMP_ID = PFTRUST.EMP_ID "
                                 "WHERE PFTRUST.DOC_TYPE = ? AND PFTRUST.DOC_DATE >= ? AND PFTRUST.DOC_DATE <= ?");
    sql += payroll::userLocationFilter(ctx, p);
    QList<InterestDocumentRow> out;
    for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" ORDER BY EMP.EMP_NAME, PFTRUST.ID"), p))
        out.push_back({r.value(0).toLongLong(), r.value(1).toInt(), r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                       db::toDate(r.value(5)), r.value(6).toDouble(), r.value(7).toDouble()});
    return out;
}

// Settled employees are listed too; members() is what leaves them out of a run.
QList<std::pair<int, QString>> interestEmployees(const payroll::PayrollContext& ctx)
{
    db::Params p;
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME FROM EMP WHERE EMP.EMP_ID > 0");
    sql += payroll::userLocationFilter(ctx, p);
    QList<std::pair<int, QString>> out;
    for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" ORDER BY EMP.EMP_NAME"), p))
        out.push_back({r.value(0).toInt(), r.value(1).toString()});
    return out;
}

int deleteInterestDocuments(const payroll::PayrollContext& ctx, const QList<qint64>& ids)
{
    if (ids.isEmpty() || !allowed(ctx, kMenuInterest, security::Right::Delete))
        return 0;
    const db::Database& db = ctx.db;
    db::Transaction t(db);
    int removed = 0;
    for (qint64 id : ids) {
        const std::optional<Document> d = readDocument(db, id);
        // An id that no longer exists, belongs to another document type or to an employee outside
        // the user's locations is passed over without an error, so the count returned can be lower
        // than the number of ids.
        if (!d || d->docType.compare(QLatin1String(kInterest), Qt::CaseInsensitive) != 0
            || !payroll::employeeOfUserLocations(ctx, d->empId))
            continue;
        removed += db.execute(QStringLiteral("DELETE FROM PFTRUST WHERE ID = ?"), {id});
    }
    t.commit();
    return removed;
}

} // namespace zorv::pftrust
