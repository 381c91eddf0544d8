#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace zorv::payroll {

// " AND ..." selecting the employee-months of `alias` (an ATT or ATTS row) whose wages are for
// the months from `first` to `last` (any days of them): a row moved into a later month for a full
// and final settlement is of the month it came from (OLD_MONTH), every other row of its own month.
// Its values appended to `params`.
QString wagesMonthFilter(const QString& alias, const QDate& first, const QDate& last, db::Params& params);

// " AND <alias>.MONTH >= ? AND <alias>.MONTH <= ?": the months the employee-months whose wages are
// for `first` to `last` lie in, up to the latest month a row of theirs was moved into. A plain
// range a view of the lines (VPF_ESI) can be narrowed by before it is joined; wagesMonthFilter
// still selects the rows. Its values appended to `params`.
QString wagesMonthBounds(const db::Database& db, const QString& alias, const QDate& first, const QDate& last, db::Params& params);

// wagesMonthBounds on `linesAlias` followed by wagesMonthFilter on `rowAlias`, for the same months:
// the employee-months whose wages are for `first` to `last`, the lines' view narrowed before it is
// joined. Its values appended to `params` in that order.
QString wagesMonthRows(const db::Database& db, const QString& linesAlias, const QString& rowAlias, const QDate& first,
                       const QDate& last, db::Params& params);

// The first day of the month whose wages the row of `alias` (an ATT or ATTS row) holds, by the
// same rule: what a statutory output prints and groups as the row's month.
QString wagesMonthColumn(const QString& alias);

} // namespace zorv::payroll
