#pragma once
#include "attendance/attendancecommon.h"

#include <QDate>
#include <QString>
#include <vector>

// Manual overtime documents: one document (OTMAN) per month with one line (OTDETMAN) per
// employee holding that employee's overtime hours of the month.
namespace zorv::attendance {

struct OtDocument {
    qint64 id = 0;
    QDate month;
};
struct OtLine {
    qint64 empId = 0;
    QString employee;
    double hours = 0;
    QDate date;                     // OTDATE: the month's date the line was last saved with
};

// Every document, in the database's order (the list asks for none).
std::vector<OtDocument> otDocuments(const db::Database& db);
// The lines of a document whose employee exists, in the database's order.
std::vector<OtLine> otLines(const db::Database& db, qint64 documentId);
// True when another document than `exceptId` has the month of that date.
bool monthHasOtDocument(const db::Database& db, const QDate& month, qint64 exceptId);
// The first day of the named month (January .. December, any case) in the financial year;
// invalid for a text that names no month.
QDate otMonthOfName(const PayrollContext& ctx, const QString& monthName);

struct OtSaveResult {
    bool ok = true;
    QString message;
    QString focus;                  // "date", "employee", "hours" or ""
    qint64 documentId = 0;          // the document written
};
// How the hours box of a line is read: a signed amount, below 0 too.
entry::Field otHoursField();
// Saves a line of a document (creating the document with its first line); one line per
// employee, one document per month; hours outside otHoursField() are refused. One transaction.
// The documents are a record only (nothing of the salary reads them): no month rule applies to
// their writes.
OtSaveResult saveOtLine(const PayrollContext& ctx, qint64 documentId, const QDate& date, const QString& employee, double hours);
// Deletes the line of the employee; false with the reason when there is none.
OtSaveResult deleteOtLine(const PayrollContext& ctx, qint64 documentId, const QString& employee);
// Deletes a document with its lines in one transaction.
OtSaveResult deleteOtDocument(const PayrollContext& ctx, qint64 documentId);
// True when the document is stored.
bool otDocumentExists(const db::Database& db, qint64 documentId);

} // namespace zorv::attendance
