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

// Runs `sql` (holding "IN (%1)") over `ids` in chunks, with `before` bound ahead of the ids.
void forIdChunks(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before,
                 const std::function<void(const QSqlRecord&)>& each);

// As forIdChunks, each row read by position through a db::RowReader: for large results.
void forIdRows(const db::Database& db, const QString& sql, const QList<int>& ids, const db::Params& before,
               const std::function<void(const db::RowReader&)>& each);

} // namespace zorv::payroll
