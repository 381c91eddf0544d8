/*
 * Turns report picks into SQL text with bound values, and reads header fields of a picked
 * location. Values are bound by position, so each fragment keeps its parameters in the order of
 * its question marks, and joining fragments must keep both in step. idList builds most clauses;
 * Make_Query chains them and pickerQuery reuses them for the lists a user picks from. An empty
 * list adds no clause and so means no restriction. Column names cannot be bound, which is why
 * idList and Make_Month_Query check them before putting them into the text.
 */
#include "reports/criteria.h"

namespace zorv::reports {

namespace {

// For 3 this gives "?, ?, ?". Zero gives no marks, so callers leave empty lists out beforehand.
QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

using db::isColumnReference;

// Joins text and values in one step; adding one without the other would shift each later value to
// the wrong mark.
void append(SqlFragment& to, const SqlFragment& part)
{
    to.sql += part.sql;
    to.params += part.params;
}

// The one LOCATION row of the picks, when exactly one location is picked and exists.
QString locationValue(const db::Database& db, const QList<int>& ids, const char* column, const QString& fallback)
{
    // Several locations have no single address or number in common, so the company's own value is
    // used, as it is with no pick.
    if (ids.size() != 1)
        return fallback;
    // The column name goes into the text unchecked, so callers pass fixed names only; the id is
    // bound.
    const auto rows = db.rows(QStringLiteral("SELECT %1 FROM LOCATION WHERE ID = ?").arg(QLatin1String(column)), {ids.first()});
    if (rows.size() != 1)
        return fallback;
    const QString v = rows.front().value(0).toString().trimmed();
    return v.isEmpty() ? fallback : v;
}

} // namespace

SqlFragment idList(const QString& column, const QList<int>& ids)
{
    // Checked before the empty test, so a wrong column name shows up even when nothing is picked.
    if (!isColumnReference(column))
        throw db::DbError(QStringLiteral("Invalid column name"), column);
    if (ids.isEmpty())
        return {};
    SqlFragment f;
    // For EMP.GRADE with ids 3 and 7 the text is " AND EMP.GRADE IN (?, ?)" and the values are 3,
    // 7.
    f.sql = QStringLiteral(" AND %1 IN (%2)").arg(column, marks(ids.size()));
    for (int id : ids)
        f.params << id;
    return f;
}

SqlFragment userLocationFilter(const payroll::PayrollContext& ctx)
{
    // An empty userLocations lets every location through; it does not mean that the user sees
    // none.
    return idList(QStringLiteral("EMP.LOCATION"), ctx.userLocations);
}

SqlFragment Make_Query(const payroll::PayrollContext& ctx, const ReportCriteria& c)
{
    SqlFragment q;
    const QString mode = c.paymentMode.trimmed();
    // Blank and "All" in any letter case add no clause; any other mode must equal the column's
    // value.
    if (!mode.isEmpty() && mode.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0) {
        q.sql += QStringLiteral(" AND EMP.PYMT_MODE = ?");
        q.params << mode;
    }
    // The column-format register joins the location of the employee-month itself (LOCATION):
    // its locations and states are those of the month, not the employee's present ones.
    const bool monthLocation = c.option == QLatin1String("OSALARY_REGISTER_COLUMN");
    append(q, idList(monthLocation ? QStringLiteral("LOCATION.ID") : QStringLiteral("EMP.LOCATION"), c.locationIds));
    append(q, idList(QStringLiteral("EMP.CITY"), c.cityIds));
    // Here the report's own query supplies LOCATION, so its state can be tested directly.
    if (!c.stateIds.isEmpty() && monthLocation) {
        append(q, idList(QStringLiteral("LOCATION.STATE"), c.stateIds));
    } else if (!c.stateIds.isEmpty()) {
        // Other reports need not join LOCATION, so the state is tested in a sub-select. The clause
        // from idList starts with " AND ", which is why the sub-select opens with a condition of
        // its own.
        const SqlFragment s = idList(QStringLiteral("LOCATION.STATE"), c.stateIds);
        q.sql += QStringLiteral(" AND EMP.LOCATION IN (SELECT LOCATION.ID FROM LOCATION WHERE LOCATION.ID > 0") + s.sql
                 + QStringLiteral(")");
        q.params += s.params;
    }
    append(q, idList(QStringLiteral("EMP.GRADE"), c.gradeIds));
    append(q, idList(QStringLiteral("EMP.DEPT"), c.deptIds));
    append(q, idList(QStringLiteral("EMP.CC_ID"), c.costCentreIds));
    append(q, idList(QStringLiteral("EMP.DESIG"), c.desigIds));
    append(q, idList(QStringLiteral("EMP.BANK_NAME"), c.bankIds));
    if (c.basis == Basis::Salary)
        q.sql += QStringLiteral(" AND EMP.CONTRACT = 0");
    else if (c.basis == Basis::Contract)
        q.sql += QStringLiteral(" AND EMP.CONTRACT = 1");
    append(q, idList(QStringLiteral("EMP.EMP_ID"), c.employeeIds));
    append(q, idList(QStringLiteral("EDPS.ID"), c.headIds));
    append(q, idList(QStringLiteral("ATT.SHEET_NO"), c.sheetNumbers));
    if (c.udfOn) {
        // Each field gets its own sub-select, so an employee must match every field with picks, by
        // any one of its values. Field 2 with A and B, then field 5 with X, binds 2, A, B, 5, X:
        // the field's id goes first, as in the text.
        for (const UdfPick& u : c.udf) {
            if (u.values.isEmpty())
                continue;
            q.sql += QStringLiteral(" AND EMP.EMP_ID IN (SELECT EMP_UDF.EMP_ID FROM EMP_UDF WHERE EMP_UDF.UDF_ID = ? AND "
                                    "EMP_UDF.UDF_VALUE IN (%1))")
                         .arg(marks(u.values.size()));
            q.params << u.udfId;
            for (const QString& v : u.values)
                q.params << v;
        }
    }
    // Added whatever was picked, so picks can narrow the user's locations but not widen them.
    append(q, userLocationFilter(ctx));
    // With a year starting on 1 April 2024, a DOR of 31 March 2024 is left out and one of 1 April
    // stays. The NULL test is needed because a comparison with NULL is never true, which would
    // drop employees without a DOR.
    if (c.excludePreviousYearLeavers && ctx.fyStart.isValid()) {
        q.sql += QStringLiteral(" AND (EMP.DOR IS NULL OR EMP.DOR >= ?)");
        q.params << ctx.fyStart;
    }
    return q;
}

SqlFragment Make_Month_Query(const QString& column, const QDate& month)
{
    if (!isColumnReference(column))
        throw db::DbError(QStringLiteral("Invalid column name"), column);
    // One arg call fills both marks with the column. 15 August 2024 binds 8 and 2024; an invalid
    // date binds 0 and 0, which matches no month.
    return {QStringLiteral(" AND MONTH(%1) = ? AND YEAR(%1) = ?").arg(column), {month.month(), month.year()}};
}

QString Return_Non_Printable_EDPS(bool showNonPrintable)
{
    return showNonPrintable ? QString() : QStringLiteral(" AND EDPS.PAYSLIP = 1 ");
}

QString Return_Non_Printable_EDPS_FNF(bool showNonPrintable)
{
    return showNonPrintable ? QString() : QStringLiteral(" AND EDPS.FNF = 1 ");
}

QString ReturnLocalTitle(const QStringList& locationNames)
{
    if (locationNames.isEmpty())
        return {};
    // The length test below adds two quotes per name to this text: PUNE,MUMBAI has 11 characters
    // and counts as 15. A count of exactly 225 still gives a title.
    const QString joined = locationNames.join(QLatin1Char(','));
    // A pick named "ALL", in any letter case, gives no suffix.
    if (joined.toUpper() == QLatin1String("ALL"))
        return {};
    // The picked list as the criterion holds it, each name between single quotes: longer than
    // 225 characters, it gives no suffix.
    if (joined.size() + 2 * locationNames.size() > 225)
        return {};
    return QStringLiteral(" [") + joined + QStringLiteral("]");
}

QString ReturnLocationAddress(const db::Database& db, const QList<int>& locationIds, const QString& companyAddress)
{
    return locationValue(db, locationIds, "ADDRESS", companyAddress);
}

QString ReturnPFNo(const db::Database& db, const QList<int>& locationIds, const QString& settingPfCode)
{
    return locationValue(db, locationIds, "LOCATION_PF_NO", settingPfCode);
}

QString ReturnEsicNo(const db::Database& db, const QList<int>& locationIds, const QString& settingEsiCode)
{
    return locationValue(db, locationIds, "LOCATION_ESI_NO", settingEsiCode);
}

QStringList locationNames(const db::Database& db, const QList<int>& locationIds)
{
    QStringList names;
    // One query per id keeps the caller's order. An id without a result is skipped, so the names
    // can be fewer than the ids and must not be matched to them by position.
    for (int id : locationIds) {
        const QVariant v = db.scalar(QStringLiteral("SELECT LOCATION FROM LOCATION WHERE ID = ?"), {id});
        if (v.isValid())
            names << v.toString();
    }
    return names;
}

QString Remove_Special_Characters(const QString& text)
{
    // Works on a copy and closes the gaps: "A_1 [B]" becomes "A1 B". Spaces stay.
    QString out = text;
    for (QChar ch : QStringLiteral("!@#$%^&*{}[]\"_+<>?"))
        out.remove(ch);
    return out;
}

PickerQuery pickerQuery(const payroll::PayrollContext& ctx, PickList list, const ReportCriteria& current, const QDate& month,
                        int udfId)
{
    PickerQuery q;
    // The inner join offers only values that some employee has, and DISTINCT folds the employees
    // sharing one into a single line.
    const auto allmst = [](const char* column) {
        return QStringLiteral("SELECT DISTINCT ALLMST.ID, ALLMST.FIELD_NAME AS NAME FROM ALLMST INNER JOIN EMP ON EMP.%1 = ALLMST.ID "
                              "ORDER BY NAME")
            .arg(QLatin1String(column));
    };
    switch (list) {
    case PickList::Location: {
        const SqlFragment user = idList(QStringLiteral("EMP.LOCATION"), ctx.userLocations);
        q.sql = QStringLiteral("SELECT DISTINCT LOCATION.ID, LOCATION.LOCATION AS NAME FROM LOCATION INNER JOIN EMP ON "
                               "EMP.LOCATION = LOCATION.ID WHERE LOCATION.LOCATION IS NOT NULL")
                + user.sql + QStringLiteral(" ORDER BY NAME");
        q.params = user.params;
        break;
    }
    case PickList::City:
        q.sql = allmst("CITY");
        break;
    case PickList::State:
        q.sql = QStringLiteral("SELECT ID, STATE AS NAME FROM STATE ORDER BY NAME");
        break;
    case PickList::Grade:
        q.sql = QStringLiteral("SELECT DISTINCT GRADE.ID, GRADE.GRADE AS NAME FROM GRADE INNER JOIN EMP ON EMP.GRADE = GRADE.ID "
                               "ORDER BY NAME");
        break;
    case PickList::Department:
        q.sql = allmst("DEPT");
        break;
    case PickList::CostCentre:
        q.sql = allmst("CC_ID");
        break;
    case PickList::Designation:
        q.sql = allmst("DESIG");
        break;
    case PickList::Bank:
        q.sql = QStringLiteral("SELECT ID, BANK_NAME AS NAME FROM BANK ORDER BY NAME");
        break;
    case PickList::Employee: {
        q.sql = QStringLiteral("SELECT EMP.EMP_ID AS ID, EMP.EMP_NAME AS NAME FROM EMP WHERE EMP.EMP_ID > 0");
        if (current.option == QLatin1String("OFULL_FINAL_SET"))
            q.sql += QStringLiteral(" AND EMP.ACSET_DATE IS NOT NULL");
        else if (current.option == QLatin1String("ONO_DUE"))
            q.sql += QStringLiteral(" AND EMP.DOR IS NOT NULL");
        else if (current.option == QLatin1String("OSUB_ACCOUNT"))
            q.sql += QStringLiteral(" AND EMP.EMP_ID IN (SELECT DISTINCT EMP_ID FROM VPFTRUST WHERE EMP_PF+EMPL_PF+LOAN_AMT+INT_AMT <> 0)");
        // Both restrictions apply together: with locations 1 and 2 picked and a user allotted 2
        // and 3, only employees of location 2 are listed.
        SqlFragment f = idList(QStringLiteral("EMP.LOCATION"), current.locationIds);
        append(f, userLocationFilter(ctx));
        q.sql += f.sql + QStringLiteral(" ORDER BY NAME");
        q.params = f.params;
        break;
    }
    case PickList::Head:
        // The text ends in an open WHERE, so each branch below must add a condition, including one
        // for a new option.
        q.sql = QStringLiteral("SELECT ID, EDPS AS NAME FROM EDPS WHERE ");
        if (current.option == QLatin1String("OREIMBURSMENT_STATEMENT") || current.option == QLatin1String("OREIMBURSMENT_BALANCE"))
            q.sql += QStringLiteral("E_D = 'E' AND REM = 1");
        else if (current.option == QLatin1String("OANNUAL_SHEET_SUMMARY"))
            q.sql += QStringLiteral("ID > 0");
        else if (current.option == QLatin1String("OSALARY_VARIATION"))
            q.sql += QStringLiteral("E_D = 'E'");
        else
            q.sql += QStringLiteral("E_D = 'E' AND SALARY_TYPE <> 'S'");
        q.sql += QStringLiteral(" ORDER BY NAME");
        break;
    case PickList::Sheet: {
        const SqlFragment m = Make_Month_Query(QStringLiteral("ATT.MONTH"), month);
        // The sheet number serves as both ID and NAME, since ReportCriteria keeps the numbers
        // themselves.
        q.sql = QStringLiteral("SELECT DISTINCT ATT.SHEET_NO AS ID, ATT.SHEET_NO AS NAME FROM ATT WHERE ATT.ID > 0") + m.sql
                + QStringLiteral(" ORDER BY NAME");
        q.params = m.params;
        break;
    }
    case PickList::Leave:
        q.sql = QStringLiteral("SELECT ID, LEAVE_HEAD AS NAME FROM LEAVEMST ORDER BY NAME");
        break;
    case PickList::UdfValue:
        // The value is its own ID because UdfPick holds texts, which Make_Query compares with
        // UDF_VALUE.
        q.sql = QStringLiteral("SELECT DISTINCT UDF_VALUE AS ID, UDF_VALUE AS NAME FROM EMP_UDF WHERE UDF_ID = ? ORDER BY NAME");
        q.params << udfId;
        break;
    }
    return q;
}

} // namespace zorv::reports
