/*
 * Removes the trust documents of whole members, chosen from a list or read from a workbook of
 * employee codes. Both ways end in deleteMembers; the workbook reader merely resolves codes to
 * members, so the caller can put the question before anything is removed. The delete right is
 * checked in both steps, and one refused member stops the whole request.
 */
#include "pftrust/pftrustdeletion.h"

#include "foundation/context/sqllists.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"

#include <QSqlRecord>
#include <QVariant>

namespace zorv::pftrust {

namespace {

inline constexpr int kFirstCodeRow = 3;
inline constexpr int kLastCodeRow = 65534;

} // namespace

// The join yields a row per document, so the grouping is what lists a member with twelve documents
// once.
QList<TrustMember> trustMembers(const payroll::PayrollContext& ctx)
{
    db::Params p;
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, MAX(EMP.EMP_NAME), MAX(EMP.EMP_CODE) FROM EMP INNER JOIN PFTRUST "
                                 "ON EMP.EMP_ID = PFTRUST.EMP_ID WHERE EMP.EMP_ID > 0");
    sql += payroll::userLocationFilter(ctx, p);
    QList<TrustMember> out;
    for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" GROUP BY EMP.EMP_ID ORDER BY MAX(EMP.EMP_NAME), EMP.EMP_ID"), p))
        out.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

QString deletionQuestion()
{
    return QStringLiteral("Do you really want to delete the opening of the selected employees...");
}

QString workbookDeletionQuestion()
{
    return QStringLiteral("Are You Sure To Delete...");
}

DeletionResult deleteMembers(const payroll::PayrollContext& ctx, const QList<int>& empIds)
{
    DeletionResult result;
    if (!allowed(ctx, kMenuDelete, security::Right::Delete)) {
        result.status = DeletionStatus::NoRight;
        result.message = security::rightRefusedText();
        return result;
    }
    // The entire list is checked before the transaction opens, so a refusal leaves the table
    // untouched. The number reported is the 1-based place in empIds; readDeletionWorkbook puts the
    // sheet row in the same field.
    for (int i = 0; i < empIds.size(); ++i)
        if (!payroll::employeeOfUserLocations(ctx, empIds[i]))
            result.refused.push_back({i + 1, QStringLiteral("Employee not of your locations")});
    if (!result.refused.isEmpty()) {
        result.status = DeletionStatus::Refused;
        result.message = QStringLiteral("Nothing deleted: %1 employee(s) refused.").arg(result.refused.size());
        return result;
    }
    db::Transaction t(ctx.db);
    for (int id : empIds) {
        const int n = ctx.db.execute(QStringLiteral("DELETE FROM PFTRUST WHERE EMP_ID = ?"), {id});
        result.rows += n;
        // An id without documents, or one repeated in the list, deletes 0 rows the second time and
        // is not counted as a member again.
        result.members += n > 0 ? 1 : 0;
    }
    t.commit();
    result.message = QStringLiteral("Records Deleted.");
    return result;
}

DeletionResult readDeletionWorkbook(const payroll::PayrollContext& ctx, const QString& file)
{
    DeletionResult result;
    if (!allowed(ctx, kMenuDelete, security::Right::Delete)) {
        result.status = DeletionStatus::NoRight;
        result.message = security::rightRefusedText();
        return result;
    }
    const std::optional<workbook::Workbook> book = openImportWorkbook(file, &result.message);
    if (!book) {
        result.status = DeletionStatus::Failed;
        return result;
    }
    const workbook::Sheet& sheet = book->sheets().front();
    // The first blank code ends the reading, so codes below a gap are not seen; an unknown code is
    // skipped and reading goes on.
    for (int r = kFirstCodeRow; r <= kLastCodeRow; ++r) {
        const QString code = sheet.text(r, 1).trimmed();
        if (code.isEmpty())
            break;
        const auto row = ctx.db.row(QStringLiteral("SELECT EMP_ID, EMP_NAME, EMP_CODE, LOCATION FROM EMP WHERE EMP_ID > 0 AND EMP_CODE = ? "
                                                   "ORDER BY EMP_ID"),
                                    {code});
        if (!row)
            continue;
        if (!ctx.locationAllowed(row->value(3).toInt()))
            result.refused.push_back({r, QStringLiteral("Employee not of your locations")});
        else
            result.chosen.push_back({row->value(0).toInt(), row->value(1).toString(), row->value(2).toString()});
    }
    // chosen keeps the permitted members even when other rows were refused, so the caller has to
    // look at status before using it.
    if (!result.refused.isEmpty()) {
        result.status = DeletionStatus::Refused;
        result.message = QStringLiteral("Nothing deleted: %1 row(s) refused.").arg(result.refused.size());
    }
    return result;
}

} // namespace zorv::pftrust
