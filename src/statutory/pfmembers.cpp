#include "statutory/pfmembers.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/wagesmonth.h"

#include <QSet>

namespace zorv::returns {

namespace {

QString checkedAlias(const QString& alias)
{
    if (!db::isSafeIdentifier(alias))
        throw ReturnsError(QStringLiteral("Not a table name: %1").arg(alias));
    return alias;
}

// " AND <tbl>.EMP_ID IN (?, ...)" for a list of employees found elsewhere; nobody for none.
SqlFragment employeeList(const QString& tbl, const QList<int>& ids)
{
    SqlFragment f;
    if (ids.isEmpty()) {
        f.sql = QStringLiteral(" AND 1 = 0");
        return f;
    }
    f.sql = QStringLiteral(" AND %1.EMP_ID IN (%2)").arg(tbl, payroll::placeholders(ids.size()));
    for (int id : ids)
        f.params << id;
    return f;
}

const db::Database& previousOrRefuse(const PreviousYear& previous)
{
    if (!previous.isOpen())
        throw ReturnsError(QStringLiteral("The previous year's company database is not chosen: the month lies before this "
                                          "financial year."));
    return previous.db;
}

// The database that holds the month of `day`: the open year's, or the previous year's for a
// month before the open year.
const db::Database& databaseOfMonth(const payroll::PayrollContext& ctx, const QDate& day, const PreviousYear& previous)
{
    return ctx.fyStart.isValid() && day < ctx.fyStart ? previousOrRefuse(previous) : ctx.db;
}

bool isPrevious(const payroll::PayrollContext& ctx, const db::Database& db)
{
    return db.connectionName() != ctx.db.connectionName();
}

// "SELECT COUNT(...)" of the PF records of the employee-months whose wages are for the month of
// `day` (a row moved into a later month with a settlement row is of the month it came from), of
// members with a PF line for that month; conditions on VPF_ESI.EMP_ID may follow.
QString monthMembersCount(const db::Database& source, const QString& headPf, const QDate& day, db::Params& params)
{
    QString sql = QStringLiteral("SELECT COUNT(PF_ESI.ID) FROM VPF_ESI, PF_ESI, ATT WHERE VPF_ESI.EMP_ID > 0 "
                                 "AND VPF_ESI.ATT_ID = PF_ESI.ATT_ID AND ATT.ID = VPF_ESI.ATT_ID");
    sql += payroll::wagesMonthRows(source, QStringLiteral("VPF_ESI"), QStringLiteral("ATT"), day, day, params);
    params << headId(source, headPf);
    sql += QStringLiteral(" AND VPF_ESI.EMP_ID IN (SELECT DISTINCT ATTS.EMP_ID FROM ATTS WHERE ATTS.EDPS_ID = ?%1)")
               .arg(payroll::wagesMonthFilter(QStringLiteral("ATTS"), day, day, params));
    return sql;
}

int countOf(const db::Database& db, const QString& sql, const db::Params& params)
{
    return db.scalar(sql, params).toInt();
}

} // namespace

int headId(const db::Database& db, const QString& headName)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM EDPS WHERE EDPS = ?"), {headName});
    return id.isNull() ? 0 : id.toInt();
}

QDate monthFirst(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate monthLast(const QDate& day)
{
    return monthFirst(day).addMonths(1).addDays(-1);
}

SqlFragment ReturnPFApplicableQuery(const payroll::PayrollContext& ctx, const QString& srcTbl)
{
    SqlFragment f;
    // The PF line of the wages of the month: one moved into a later month with a settlement row
    // is of the month it came from.
    f.params = {headId(ctx.db, ctx.headPF)};
    f.sql = QStringLiteral(" AND %1.EMP_ID IN (SELECT DISTINCT ATTS.EMP_ID FROM ATTS WHERE ATTS.EDPS_ID = ?%2)")
                .arg(checkedAlias(srcTbl), payroll::wagesMonthFilter(QStringLiteral("ATTS"), ctx.monthStart, ctx.monthStart, f.params));
    return f;
}

SqlFragment ReturnPFApplicableQueryPreviousMonth(const payroll::PayrollContext& ctx, const QString& srcTbl,
                                                 const PreviousYear& previous, const SqlFragment& extra)
{
    const QString tbl = checkedAlias(srcTbl);
    const QDate month = monthFirst(ctx.monthStart).addMonths(-1);
    const bool firstMonth = ctx.fyStart.isValid() && monthFirst(ctx.monthStart) == ctx.fyStart;
    const db::Database& source = firstMonth ? previousOrRefuse(previous) : ctx.db;
    QString select = QStringLiteral("SELECT DISTINCT ATTS.EMP_ID FROM ATTS INNER JOIN ATT ON ATTS.EMP_ID = ATT.EMP_ID "
                                    "AND ATTS.MONTH = ATT.MONTH INNER JOIN PF_ESI ON ATT.ID = PF_ESI.ATT_ID "
                                    "WHERE ATTS.EDPS_ID = ?");
    db::Params params{headId(source, ctx.headPF)};
    select += payroll::wagesMonthFilter(QStringLiteral("ATT"), month, month, params);
    extra.appendTo(select, params);
    if (!firstMonth) {
        SqlFragment f;
        f.sql = QStringLiteral(" AND %1.EMP_ID IN (%2)").arg(tbl, select);
        f.params = params;
        return f;
    }
    QList<int> ids;
    for (const QSqlRecord& r : source.rows(select, params))
        ids << r.value(0).toInt();
    return employeeList(tbl, ids);
}

SqlFragment ReturnPFApplicableQueryYear(const payroll::PayrollContext& ctx, const QString& srcTbl)
{
    SqlFragment f;
    f.sql = QStringLiteral(" AND %1.EMP_ID IN (SELECT DISTINCT ATTS.EMP_ID FROM ATTS WHERE ATTS.EDPS_ID = ?)").arg(checkedAlias(srcTbl));
    f.params = {headId(ctx.db, ctx.headPF)};
    return f;
}

SqlFragment ReturnDojQuery(const payroll::PayrollContext& ctx)
{
    SqlFragment f;
    f.sql = QStringLiteral(" AND EMP.PF_START_DATE >= ? AND EMP.PF_START_DATE <= ?");
    f.params = {monthFirst(ctx.monthStart), monthLast(ctx.monthStart)};
    return f;
}

SqlFragment ReturnDojPFTrustQuery(const payroll::PayrollContext& ctx)
{
    return ReturnDojQuery(ctx);
}

SqlFragment Return58YearsOldQuery(const payroll::PayrollContext&, const QString& tblName, const QDate& day)
{
    if (!day.isValid())
        throw ReturnsError(QStringLiteral("Not a date for the age of 58."));
    SqlFragment f;
    f.sql = QStringLiteral(" AND %1.EMP_ID IN (SELECT E58.EMP_ID FROM EMP E58 WHERE E58.DOB >= ?)").arg(checkedAlias(tblName));
    f.params = {day.addYears(-58)};
    return f;
}

int ReturnJoinedPFTrust(const payroll::PayrollContext& ctx, bool with58Years, const QDate& reportDay)
{
    db::Params params;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM EMP, ATT WHERE EMP.EMP_ID = ATT.EMP_ID")
        + payroll::wagesMonthFilter(QStringLiteral("ATT"), ctx.monthStart, ctx.monthStart, params);
    ReturnDojPFTrustQuery(ctx).appendTo(sql, params);
    ReturnPFApplicableQuery(ctx, QStringLiteral("EMP")).appendTo(sql, params);
    if (with58Years)
        Return58YearsOldQuery(ctx, QStringLiteral("ATT"), reportDay).appendTo(sql, params);
    sql += payroll::userLocationFilter(ctx, params);
    return countOf(ctx.db, sql, params);
}

int ReturnResigned(const payroll::PayrollContext& ctx, const QDate& dor, const PreviousYear& previous, const SqlFragment& extra,
                   const SqlFragment& employees)
{
    if (!dor.isValid())
        throw ReturnsError(QStringLiteral("Not a date of leaving."));
    QString sql = QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP.DOR >= ? AND EMP.DOR <= ?");
    db::Params params{monthFirst(dor), monthLast(dor)};
    ReturnPFApplicableQueryPreviousMonth(ctx, QStringLiteral("EMP"), previous, extra).appendTo(sql, params);
    employees.appendTo(sql, params);
    sql += payroll::userLocationFilter(ctx, params);
    return countOf(ctx.db, sql, params);
}

int ReturnResigned6FPF(const payroll::PayrollContext& ctx, const QDate& dor, const PreviousYear& previous, const SqlFragment& extra)
{
    if (!dor.isValid())
        throw ReturnsError(QStringLiteral("Not a date of leaving."));
    const db::Database& source = databaseOfMonth(ctx, dor, previous);
    // Left service in the month, or the pension wages ended in it. From June 2014 the member may
    // not be past the month in which he turns 58: born in or after the month 58 years before.
    db::Params params{monthFirst(dor), monthLast(dor)};
    QString sql = QStringLiteral("SELECT EMP.EMP_ID FROM EMP INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID "
                                 "INNER JOIN PF_ESI ON ATT.ID = PF_ESI.ATT_ID "
                                 "WHERE ((EMP.DOR >= ? AND EMP.DOR <= ?) OR PF_ESI.PENSION_BASIC_EMPLOYER_LEFT = 1)")
        + payroll::wagesMonthFilter(QStringLiteral("ATT"), dor, dor, params);
    if (monthFirst(ctx.monthStart) > QDate(2014, 5, 1)) {
        sql += QStringLiteral(" AND EMP.DOB >= ?");
        params << monthFirst(dor.addYears(-58));
    }
    sql += payroll::userEmployeeFilter(ctx, QStringLiteral("EMP.EMP_ID"), params);
    if (!isPrevious(ctx, source)) {
        extra.appendTo(sql, params);
        return countOf(source, QStringLiteral("SELECT COUNT(*) FROM (%1) R6").arg(sql), params);
    }
    // The employee-months come from the previous year; the caller's conditions hold against this year.
    QList<int> rows;
    for (const QSqlRecord& r : source.rows(sql, params))
        rows << r.value(0).toInt();
    if (extra.isEmpty() || rows.isEmpty())
        return int(rows.size());
    QString keep = QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE 1 = 1");
    db::Params keepParams;
    const QList<int> distinct = QSet<int>(rows.begin(), rows.end()).values();
    employeeList(QStringLiteral("EMP"), distinct).appendTo(keep, keepParams);
    extra.appendTo(keep, keepParams);
    QSet<int> kept;
    for (const QSqlRecord& r : ctx.db.rows(keep, keepParams))
        kept.insert(r.value(0).toInt());
    return int(std::count_if(rows.begin(), rows.end(), [&](int id) { return kept.contains(id); }));
}

int ReturnLastNoEmp4If(const payroll::PayrollContext& ctx, const QDate& dor, const PreviousYear& previous, const SqlFragment& employees)
{
    if (!dor.isValid())
        throw ReturnsError(QStringLiteral("Not a date of leaving."));
    const db::Database& source = databaseOfMonth(ctx, dor, previous);
    const QDate first = monthFirst(dor), last = monthLast(dor);
    db::Params params;
    QString sql = monthMembersCount(source, ctx.headPF, dor, params);
    // Leavers are those of the open year's employee master.
    const QString leavers = QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.DOR >= ? AND EMP.DOR <= ?");
    if (!isPrevious(ctx, source)) {
        sql += QStringLiteral(" AND VPF_ESI.EMP_ID NOT IN (%1)").arg(leavers);
        params << first << last;
    } else {
        QList<int> ids;
        for (const QSqlRecord& r : ctx.db.rows(leavers, {first, last}))
            ids << r.value(0).toInt();
        if (!ids.isEmpty()) {
            sql += QStringLiteral(" AND VPF_ESI.EMP_ID NOT IN (%1)").arg(payroll::placeholders(ids.size()));
            for (int id : ids)
                params << id;
        }
    }
    sql += payroll::userEmployeeFilter(ctx, QStringLiteral("VPF_ESI.EMP_ID"), params);
    if (!employees.isEmpty()) {
        QString kept = QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE 1 = 1");
        db::Params keptParams;
        employees.appendTo(kept, keptParams);
        if (!isPrevious(ctx, source)) {
            sql += QStringLiteral(" AND VPF_ESI.EMP_ID IN (%1)").arg(kept);
            params += keptParams;
        } else {
            QList<int> ids;
            for (const QSqlRecord& r : ctx.db.rows(kept, keptParams))
                ids << r.value(0).toInt();
            employeeList(QStringLiteral("VPF_ESI"), ids).appendTo(sql, params);
        }
    }
    return countOf(source, sql, params);
}

int ReturnJoined(const payroll::PayrollContext& ctx, const SqlFragment& employees)
{
    db::Params params;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM EMP, ATT WHERE EMP.EMP_ID = ATT.EMP_ID")
        + payroll::wagesMonthFilter(QStringLiteral("ATT"), ctx.monthStart, ctx.monthStart, params);
    ReturnDojQuery(ctx).appendTo(sql, params);
    ReturnPFApplicableQuery(ctx, QStringLiteral("EMP")).appendTo(sql, params);
    employees.appendTo(sql, params);
    sql += payroll::userLocationFilter(ctx, params);
    return countOf(ctx.db, sql, params);
}

int ReturnLastNoEmp(const payroll::PayrollContext& ctx, const QDate& dor, const PreviousYear& previous, const SqlFragment& employees)
{
    if (!dor.isValid())
        throw ReturnsError(QStringLiteral("Not a date of leaving."));
    const db::Database& source = databaseOfMonth(ctx, dor, previous);
    // The age is that of the open year's employee master, as for every other age test.
    QString kept = QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.DOB >= ?");
    db::Params keptParams{dor.addYears(-58)};
    employees.appendTo(kept, keptParams);
    kept += payroll::userLocationFilter(ctx, keptParams);
    db::Params params;
    QString sql = monthMembersCount(source, ctx.headPF, dor, params);
    if (!isPrevious(ctx, source)) {
        sql += QStringLiteral(" AND VPF_ESI.EMP_ID IN (%1)").arg(kept);
        params += keptParams;
        return countOf(source, sql, params);
    }
    QList<int> ids;
    for (const QSqlRecord& r : ctx.db.rows(kept, keptParams))
        ids << r.value(0).toInt();
    employeeList(QStringLiteral("VPF_ESI"), ids).appendTo(sql, params);
    return countOf(source, sql, params);
}

SqlFragment Return_PF_Eligible_Query(const payroll::PayrollContext& ctx, const QDate& reportMonth)
{
    if (!reportMonth.isValid())
        throw ReturnsError(QStringLiteral("Not a report month."));
    SqlFragment f;
    const QString ofMonth = payroll::wagesMonthRows(ctx.db, QStringLiteral("VPF_ESI"), QStringLiteral("W"), reportMonth, reportMonth, f.params);
    f.sql = QStringLiteral(" AND EMP.EMP_ID IN (SELECT VPF_ESI.EMP_ID FROM VPF_ESI INNER JOIN ATT W ON W.ID = VPF_ESI.ATT_ID "
                           "WHERE VPF_ESI.PF > 0%1)")
                .arg(ofMonth);
    return f;
}

} // namespace zorv::returns
