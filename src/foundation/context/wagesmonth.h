#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace zorv::payroll {

// " AND ..." selecting the employee-months of `alias` (an ATT row) whose wages are for the months
// from `first` to `last` (any days of them): a row moved into a later month for a full and final
// settlement is of the month it came from (OLD_MONTH), every other row of its own month. Its
// values appended to `params`.
QString wagesMonthFilter(const QString& alias, const QDate& first, const QDate& last, db::Params& params);

} // namespace zorv::payroll
