/*
 * Reads and updates a month's salary data with SQL on EMP, ATT and SH_REMARK, and leaves the
 * computing of salaries to the engine. The functions that use the database take it, with the month
 * and the user's locations, from the PayrollContext passed in, and keep nothing between calls.
 * What links them is in the tables: changesWaiting() counts the ATT rows with CHANGEYN = 1, and
 * saveChanges() recomputes such rows and clears the mark.
 */
#include "payroll/processing/salarysheet.h"
#include "payroll/processing/recompute.h"

#include "payroll/engine/enginestore.h"
#include "payroll/processing/monthrules.h"
#include "foundation/context/sqllists.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>

namespace zorv::payroll::processing {

std::vector<SheetRow> sheetRows(const PayrollContext& ctx, bool settlementMode, bool descending)
{
    // Placeholders are bound by position, so the two month dates must come first: the location
    // filter stands at the end of the statement, after them.
    db::Params p{db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    const QString where = userLocationFilter(ctx, p);
    std::vector<SheetRow> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID,EMP.EMP_NAME,EMP.EMP_CODE,EMP.DOJ,EMP.DOR,ATT.PRINT_DAYS,ATT.LOP,"
                                                          "ATT.NET_EARNING FROM EMP INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID "
                                                          "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND ATT.START_DATE IS %1 NULL%2")
                                               .arg(settlementMode ? QStringLiteral("NOT") : QString(), where),
                                           p))
        out.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), db::toDate(r.value(3)), db::toDate(r.value(4)),
                       r.value(5).toDouble(), r.value(6).toDouble(), r.value(7).toDouble()});
    // Numeric codes by their value, every other code after them.
    const auto key = [](const SheetRow& s) {
        // Codes are trimmed before parsing, so " 12 " counts as 12, while "A7" gets 99999999.
        // Ascending, the codes 9, 12 and A7 come in that order; descending reverses the whole
        // order, so A7 comes before 12 and 9.
        bool ok = false;
        const qlonglong n = s.code.trimmed().toLongLong(&ok);
        return ok ? n : 99999999LL;
    };
    std::stable_sort(out.begin(), out.end(), [&](const SheetRow& a, const SheetRow& b) {
        const qlonglong ka = key(a), kb = key(b);
        if (ka != kb)
            return descending ? ka > kb : ka < kb;
        // Reached by codes of equal value, such as "7" and "007", and by two codes that are not
        // numbers. Rows that also agree in name keep the order the query gave them, because the
        // sort is stable.
        int c = a.code.compare(b.code, Qt::CaseInsensitive);
        if (c == 0)
            c = a.name.compare(b.name, Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    });
    return out;
}

std::vector<PanelEmployee> panelEmployees(const PayrollContext& ctx, const QList<int>& ids)
{
    std::vector<PanelEmployee> out;
    // The month test belongs to the join, not to WHERE, so an employee without a row in the month
    // is still listed, with all marks off and blank remarks.
    forIdChunks(ctx.db,
                QStringLiteral("SELECT EMP.EMP_ID,EMP.EMP_CODE,EMP.EMP_NAME,ATT.HOLDYN,ATT.STOPYN,ATT.SHEET_NO,ATT.STOP_REMARK,ATT.HOLD_REMARK "
                               "FROM EMP LEFT JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID AND ATT.MONTH >= ? AND ATT.MONTH <= ? "
                               "WHERE EMP.EMP_ID IN (%1)"),
                ids, {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)}, [&](const QSqlRecord& r) {
                    out.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toInt() != 0,
                                   r.value(4).toInt() != 0, r.value(5).toInt() != 0, r.value(6).toString(), r.value(7).toString()});
                });
    // Sorted here rather than in SQL, because the ids are queried in chunks and an ORDER BY would
    // order each chunk by itself.
    std::sort(out.begin(), out.end(), [](const PanelEmployee& a, const PanelEmployee& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QStringList holdStopRemarks(const PayrollContext& ctx, const QString& type)
{
    QStringList out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT REMARK FROM SH_REMARK WHERE CTYPE = ? ORDER BY ID"), {type}))
        out << r.value(0).toString();
    return out;
}

void keepHoldStopRemark(const PayrollContext& ctx, const QString& type, const QString& remark)
{
    // Trimming serves the blank test alone; the remark is compared and stored as typed.
    if (remark.trimmed().isEmpty())
        return;
    if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM SH_REMARK WHERE CTYPE = ? AND REMARK = ?"), {type, remark}).toInt() > 0)
        return;
    ctx.db.execute(QStringLiteral("INSERT INTO SH_REMARK (CTYPE, REMARK) VALUES (?, ?)"), {type, remark});
}

QList<int> employeesNamed(const PayrollContext& ctx, const QStringList& names)
{
    QList<int> out;
    // Limits each statement to 500 names: 1200 names are read as 500, 500 and 200. Ids are
    // therefore in order within a part, not over the whole result.
    for (qsizetype at = 0; at < names.size(); at += 500) {
        const QStringList part = names.mid(at, 500);
        db::Params p;
        for (const QString& n : part)
            p << n;
        // A name repeated in a later part finds the same employee again, so known ids are skipped.
        // Employees who share a name are all returned.
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_NAME IN (%1) ORDER BY EMP_ID")
                                                   .arg(placeholders(part.size())),
                                               p))
            if (!out.contains(r.value(0).toInt()))
                out << r.value(0).toInt();
    }
    return out;
}

QStringList namesOfList(const QString& quotedList)
{
    QStringList out;
    // A doubled quote inside a name stands for one quote: 'A','B''C' gives A and B'C. Text outside
    // the quotes is ignored.
    static const QRegularExpression quoted(QStringLiteral("'((?:[^']|'')*)'"));
    auto it = quoted.globalMatch(quotedList);
    while (it.hasNext())
        out << it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    return out;
}

bool changesWaiting(const PayrollContext& ctx)
{
    return ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE CHANGEYN = 1 AND MONTH >= ? AND MONTH <= ?"),
                         {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})
               .toInt()
           > 0;
}

SaveChangesResult saveChanges(const PayrollContext& ctx)
{
    SaveChangesResult out;
    // Declared at function scope, so it lives until the last mark is cleared.
    MonthWrite monthLock;
    const MonthCheck check = lockMonthWritable(ctx, monthLock);
    if (!check.ok()) {
        out.problems << check.message;
        return out;
    }
    std::vector<engine::EmployeeRequest> requests;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ATT.EMP_ID,EMP.LOCATION FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
                                                          "WHERE ATT.CHANGEYN = 1 AND ATT.MONTH >= ? AND ATT.MONTH <= ?"),
                                           {db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})) {
        // Rows of other locations keep their mark and are neither counted nor reported as a
        // problem.
        if (!ctx.locationAllowed(r.value(1).toInt()))
            continue;
        engine::EmployeeRequest q;
        q.employeeId = r.value(0).toInt();
        requests.push_back(q);
    }
    const engine::RunReport report = engine::processEmployees(ctx, requests);
    for (const engine::EmployeeResult& r : report.results) {
        if (r.outcome == engine::Outcome::Computed) {
            // The mark is cleared only after a computed result. An employee with any other outcome
            // stays marked for the next save: of three requests with one failing, recomputed is 2
            // and problems holds one line.
            ctx.db.execute(QStringLiteral("UPDATE ATT SET CHANGEYN = 0 WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                           {r.employeeId, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)});
            ++out.recomputed;
        } else {
            out.problems << QStringLiteral("Employee %1: %2").arg(r.employeeId).arg(r.reason);
        }
    }
    tellSlabsNotFound(ctx, report);
    return out;
}

} // namespace zorv::payroll::processing
