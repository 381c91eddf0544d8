#pragma once
#include "payroll/context/payrollcontext.h"

#include <QDate>
#include <QString>

// The rules a salary month must pass before anything writes it.
namespace zorv::payroll::processing {

enum class MonthRefusal { None, LaterMonthProcessed, PreviousMonthNotProcessed, MonthLocked };

struct MonthCheck {
    MonthRefusal refusal = MonthRefusal::None;
    QString message;                       // the system's own text, for the form to show
    bool ok() const { return refusal == MonthRefusal::None; }
};

// The month rules every write of a salary month passes: a later month processed, the latest
// earlier processed month not the month before, the month locked. Read-only.
MonthCheck checkMonthWritable(const PayrollContext& ctx, const QDate& month);

} // namespace zorv::payroll::processing
