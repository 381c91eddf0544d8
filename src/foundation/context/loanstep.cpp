#include "foundation/context/loanstep.h"
#include "foundation/context/sqllists.h"
#include "platform/db/database.h"

#include <QLocale>
#include <QSqlRecord>

namespace zorv::payroll {

namespace {

QDate firstOf(const QDate& month)
{
    return QDate(month.year(), month.month(), 1);
}

} // namespace

namespace {

// Runs `sql` (holding "IN (%1)") over `ids` a few hundred at a time, the month bound first.
void overChunks(const db::Database& db, const QString& sql, const QDate& month, const QList<int>& ids)
{
    constexpr qsizetype kChunk = 500;
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QList<int> part = ids.mid(at, kChunk);
        db::Params p{db::dateParam(firstOf(month))};
        for (int id : part)
            p << id;
        db.execute(sql.arg(placeholders(part.size())), p);
    }
}

} // namespace

void markLoanStepDue(const db::Database& db, const QDate& month, const QList<int>& employees)
{
    if (employees.isEmpty())
        return;
    db::Transaction tx(db);
    clearLoanStepDue(db, month, employees);
    constexpr qsizetype kChunk = 200;
    for (qsizetype at = 0; at < employees.size(); at += kChunk) {
        const QList<int> part = employees.mid(at, kChunk);
        QStringList rows;
        db::Params p;
        for (int id : part) {
            rows << QStringLiteral("(?, ?)");
            p << id << db::dateParam(firstOf(month));
        }
        db.execute(QStringLiteral("INSERT INTO LOAN_STEP_DUE (EMP_ID, MONTH) VALUES ") + rows.join(QLatin1Char(',')), p);
    }
    tx.commit();
}

void clearLoanStepDue(const db::Database& db, const QDate& month, const QList<int>& employees)
{
    overChunks(db, QStringLiteral("DELETE FROM LOAN_STEP_DUE WHERE MONTH = ? AND EMP_ID IN (%1)"), month, employees);
}

QString loanStepRefusal(const PayrollContext& ctx, const QDate& month)
{
    int count = 0;
    QString first;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_CODE, EMP.EMP_NAME, EMP.LOCATION FROM LOAN_STEP_DUE "
                                                          "INNER JOIN EMP ON EMP.EMP_ID = LOAN_STEP_DUE.EMP_ID "
                                                          "WHERE LOAN_STEP_DUE.MONTH = ? ORDER BY EMP.EMP_CODE"),
                                           {db::dateParam(firstOf(month))})) {
        if (!ctx.locationAllowed(r.value(2).toInt()))
            continue;
        if (count++ == 0)
            first = r.value(0).toString() + QLatin1Char(' ') + r.value(1).toString();
    }
    if (count == 0)
        return {};
    const QString name = QLocale(QLocale::English).toString(firstOf(month), QStringLiteral("MMMM yyyy"));
    return QStringLiteral("The last run of %1 stopped before it took the loan instalments into the month of %2 employee(s) (%3%4): "
                          "process %1 again on the salary sheet, then print or pay.")
        .arg(name)
        .arg(count)
        .arg(first, count > 1 ? QStringLiteral(" and others") : QString());
}

} // namespace zorv::payroll
