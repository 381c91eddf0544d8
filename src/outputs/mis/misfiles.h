#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QString>

// What the management workbooks share: where their files go, how employee codes are ordered and
// how personal numbers are shown.
namespace zorv::reports::mis {

// A new file in the user's own folder PrintReport/<user>/ (owner-only): <stem>_<MMM-yy of the
// month>_<yyyyMMdd-HHmmss-zzz><ext> (no month part for an invalid month), with a counter added
// while a file of that name exists, so that two runs in the same minute never meet.
QString privateReportFile(const payroll::PayrollContext& ctx, const QString& stem, const QDate& month,
                          const QString& ext = QStringLiteral(".xlsx"));

// An Aadhaar number shown to its last four digits ("XXXXXXXX1234"); blank stays blank.
QString maskedAadhaar(const QString& number);

// The order of employee codes: codes that are whole numbers first, by value, then the others by
// text without regard to case.
bool codeOrderLess(const QString& a, const QString& b);

// "June-24" and "Jun-24" of a month, in English.
QString monthTitle(const QDate& month);
QString monthTag(const QDate& month);

} // namespace zorv::reports::mis
