#pragma once
#include "attendance/attendancecommon.h"

#include <QStringList>

// The month roll-up of the daily register into overtime and late-coming amounts, loss of pay
// and the month's overtime and late-coming salary lines.
namespace zorv::attendance {

// Priced overtime of one day: the first three hours at gross / days / 6 an hour, the rest at
// gross / days / 8; hours in decimal hours. Unrounded.
double overtimeAmount(double gross, int monthDays, double hours);
// Priced late coming of one day: hours x gross / days / 8. Unrounded.
double lateAmount(double gross, int monthDays, double hours);

struct RollUpResult {
    enum class Status { Updated, MonthRefused, NoLwpHead, NoLateHead, NoOvertimeHead, NoSalaryStructure };
    Status status = Status::Updated;
    QString message;               // the refusal, or "Successfully Updated..."
    int employees = 0;
    int daysAdded = 0;             // register days added by the filler
    QStringList invalidLetters;    // "Invalid Attendance Type...X", one per row
    QStringList problems;          // from the recompute
};
// The whole roll-up of ctx's salary month in one transaction, for the employees of the user's
// locations that have register rows in the month; then every employee-month of the month within
// the user's locations is computed again.
RollUpResult rollUpMonth(const PayrollContext& ctx);

} // namespace zorv::attendance
