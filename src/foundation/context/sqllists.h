#pragma once
#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <functional>

class QSqlRecord;

namespace zorv::db {
class RowReader;
}
namespace zorv::payroll {
struct PayrollContext;
}

// Set-based reads over many employees: an IN list of bound ids, run in chunks.
namespace zorv::payroll {

// "?,?,?" for n values.
QString placeholders(qsizetype n);

// " AND EMP.LOCATION IN (?,..)" for the user's allotted locations (blank: every location), its
// values appended to `params`.
QString userLocationFilter(const PayrollContext& ctx, db::Params& params);

// " AND <column> IN (SELECT EMP.EMP_ID FROM EMP WHERE EMP.LOCATION IN (?,..))": rows of the
// employees of the user's allotted locations, for a table whose `column` holds an EMP_ID (blank
// when every location is allotted); its values appended to `params`.
QString userEmployeeFilter(const PayrollContext& ctx, const QString& column, db::Params& params);

// True when the employee exists and is of the user's allotted locations (any, when none is
// allotted): the check every entry point that reads or writes one employee makes first.
bool employeeOfUserLocations(const PayrollContext& ctx, qint64 empId);

// Runs `sql` (holding "IN (%1)") over `ids` in chunks, with `before` bound ahead of the ids.
void forIdChunks(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before,
                 const std::function<void(const QSqlRecord&)>& each);

// Runs the write `sql` (holding "IN (%1)") over `ids` in chunks, with `before` bound ahead of the
// ids; returns the rows it changed.
int executeIdChunks(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before);

// As forIdChunks, each row read by position through a db::RowReader: for large results.
void forIdRows(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before,
               const std::function<void(const db::RowReader&)>& each);

} // namespace zorv::payroll
