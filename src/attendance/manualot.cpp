/*
 * Stores monthly overtime as a header row in OTMAN plus lines per employee in OTDETMAN, and reads
 * both back for lists. The two line operations turn the employee's name into an id first, and the
 * writing calls test the user's locations before they change anything. Refusals come back as a
 * message, with the field to focus where there is one, instead of an exception. A caller has to
 * carry the returned documentId into its next call, because a first save creates the document and
 * a document delete hands back 0.
 */
#include "attendance/manualot.h"
#include "payroll/leave/leaveledger.h"

namespace zorv::attendance {

std::vector<OtDocument> otDocuments(const db::Database& db)
{
    std::vector<OtDocument> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, MONTH FROM OTMAN")))
        out.push_back({r.value(0).toLongLong(), r.value(1).toDate()});
    return out;
}

std::vector<OtLine> otLines(const db::Database& db, qint64 documentId)
{
    std::vector<OtLine> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT OTDETMAN.EMP_ID, EMP.EMP_NAME, OTDETMAN.OTH_HOUR, OTDETMAN.OTDATE FROM OTDETMAN, EMP "
                                                      "WHERE OTDETMAN.EMP_ID = EMP.EMP_ID AND OTDETMAN.OTMAN_ID = ?"),
                                       {documentId}))
        out.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toDouble(), db::toDate(r.value(3))});
    return out;
}

// Compares against the first and last day of the month, so a header stored with some other day of
// that month still counts. For 15 February 2024 the range is 1 to 29 February. An invalid date
// answers false, so callers check the date themselves.
bool monthHasOtDocument(const db::Database& db, const QDate& month, qint64 exceptId)
{
    if (!month.isValid())
        return false;
    const QDate first(month.year(), month.month(), 1);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM OTMAN WHERE MONTH >= ? AND MONTH <= ? AND ID <> ?"),
                     {db::dateParam(first), db::dateParam(first.addDays(first.daysInMonth() - 1)), exceptId})
               .toInt()
           > 0;
}

// The financial year runs from April to March, so January to March belong to the year after
// fyStart. With fyStart in 2023, "march" gives 1 March 2024 and "April" gives 1 April 2023.
QDate otMonthOfName(const PayrollContext& ctx, const QString& monthName)
{
    static const char* const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                          "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    const QString n = monthName.trimmed().toUpper();
    for (int m = 1; m <= 12; ++m)
        if (n == QString::fromLatin1(kMonths[m - 1]))
            return QDate(m <= 3 ? ctx.fyStart.year() + 1 : ctx.fyStart.year(), m, 1);
    return {};
}

entry::Field otHoursField()
{
    // Hours are taken with their sign, as the register's hour boxes take them.
    return entry::field(QStringLiteral("Oth Hours"), entry::Kind::SignedAmount);
}

OtSaveResult saveOtLine(const PayrollContext& ctx, qint64 documentId, const QDate& date, const QString& employee, double hours)
{
    const db::Database& db = ctx.db;
    if (!date.isValid())
        return {false, QStringLiteral(" Month Name Can't Be Blank..."), QStringLiteral("date"), documentId};
    if (employee.trimmed().isEmpty())
        return {false, QStringLiteral("Employee Name Can't Be Blank..."), QStringLiteral("employee"), documentId};
    const qint64 emp = employeeIdByName(db, employee);
    if (emp == 0)
        return {false, QStringLiteral("Invalid Employee"), QStringLiteral("employee"), documentId};
    if (!leave::employeeAllowed(ctx, emp))
        return {false, QStringLiteral("You are not allowed to work on this employee's location..."), QStringLiteral("employee"), documentId};
    // The read serves as a check alone; the hours stored below are the caller's own value.
    if (const entry::Value v = entry::read(hours, otHoursField()); !v.ok)
        return {false, v.error, QStringLiteral("hours"), documentId};
    db::Transaction tx(db);
    if (monthHasOtDocument(db, date, documentId))
        return {false, QStringLiteral("This Month Has Been Already Processed"), QStringLiteral("date"), documentId};
    qint64 id = documentId;
    // An id whose document is gone updates no row. It is then reset to 0, so the next step creates
    // a new header instead of attaching lines to a missing one.
    if (id > 0 && db.execute(QStringLiteral("UPDATE OTMAN SET MONTH = ? WHERE ID = ?"), {db::dateParam(date), id}) == 0)
        id = 0;
    if (id == 0)
        id = db.insert(QStringLiteral("INSERT INTO OTMAN (MONTH) VALUES (?)"), {db::dateParam(date)});
    // Update first and insert when no row matched: this keeps one line per employee in a document.
    // Lines of other employees keep the OTDATE they were saved with.
    if (db.execute(QStringLiteral("UPDATE OTDETMAN SET OTDATE = ?, OTH_HOUR = ? WHERE OTMAN_ID = ? AND EMP_ID = ?"),
                   {db::dateParam(date), hours, id, emp})
        == 0)
        db.insert(QStringLiteral("INSERT INTO OTDETMAN (EMP_ID, OTDATE, OTH_HOUR, OTMAN_ID) VALUES (?, ?, ?, ?)"),
                  {emp, db::dateParam(date), hours, id});
    tx.commit();
    return {true, QString(), QString(), id};
}

// The month is fetched just to see whether the document exists. Deleting the last line leaves the
// header row in place; deleteOtDocument removes that.
OtSaveResult deleteOtLine(const PayrollContext& ctx, qint64 documentId, const QString& employee)
{
    const db::Database& db = ctx.db;
    const qint64 emp = employeeIdByName(db, employee);
    const QVariant month = db.scalar(QStringLiteral("SELECT MONTH FROM OTMAN WHERE ID = ?"), {documentId});
    if (emp == 0 || !month.isValid()
        || db.scalar(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN WHERE OTMAN_ID = ? AND EMP_ID = ?"), {documentId, emp}).toInt() == 0)
        return {false, QStringLiteral("Record Not Found..."), QString(), documentId};
    if (!leave::employeeAllowed(ctx, emp))
        return {false, QStringLiteral("You are not allowed to work on this employee's location..."), QStringLiteral("employee"), documentId};
    db::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM OTDETMAN WHERE OTMAN_ID = ? AND EMP_ID = ?"), {documentId, emp});
    tx.commit();
    return {true, QString(), QString(), documentId};
}

bool otDocumentExists(const db::Database& db, qint64 documentId)
{
    return documentId > 0 && db.scalar(QStringLiteral("SELECT ID FROM OTMAN WHERE ID = ?"), {documentId}).isValid();
}

OtSaveResult deleteOtDocument(const PayrollContext& ctx, qint64 documentId)
{
    const db::Database& db = ctx.db;
    if (documentId <= 0)
        return {false, QStringLiteral("Record Not Found..."), QString(), 0};
    const QVariant month = db.scalar(QStringLiteral("SELECT MONTH FROM OTMAN WHERE ID = ?"), {documentId});
    if (!month.isValid())
        return {false, QStringLiteral("Record Not found..."), QString(), 0};
    // The document id must go in first, since locationClause appends its own values and the
    // placeholders are matched by position.
    db::Params p{documentId};
    const QString loc = leave::locationClause(ctx, p);
    // Counts the lines whose employee fails the location clause. The clause starts with its own
    // AND, which is why "1 = 1" stands before it inside NOT. A single such line refuses the whole
    // delete.
    if (!loc.isEmpty()
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN, EMP WHERE OTDETMAN.EMP_ID = EMP.EMP_ID AND OTDETMAN.OTMAN_ID = ? "
                                    "AND NOT (1 = 1") + loc + QLatin1Char(')'),
                     p)
                   .toInt()
               > 0)
        return {false, QStringLiteral("You are not allowed to work on this employee's location..."), QString(), documentId};
    db::Transaction tx(db);
    // Lines go before their header, so no line is left pointing at a deleted document.
    db.execute(QStringLiteral("DELETE FROM OTDETMAN WHERE OTMAN_ID = ?"), {documentId});
    db.execute(QStringLiteral("DELETE FROM OTMAN WHERE ID = ?"), {documentId});
    tx.commit();
    return {true, QString(), QString(), 0};
}

} // namespace zorv::attendance
