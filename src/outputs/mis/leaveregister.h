#pragma once
#include "reports/reportjob.h"

// The leave register of the leave year up to the end of the report month: per employee and leave
// head the opening balance, the leave earned, the leave taken (in total, and month by month in
// the monthly statement) and the balance, from the leave ledger.
namespace zorv::reports::mis {

// The answer of the question "Leave Type" ("P" paid leave only, anything else every type); not
// asked when leave heads are picked.
inline const QString kAnswerLeaveType = QStringLiteral("leaveType");
inline const QString kLeaveTypeTitle = QStringLiteral("Leave Type");
inline const QString kLeaveTypePrompt = QStringLiteral("Enter Leave Type To Print\n[A]----All\n[P]----Only Paid");

ReportJob Leave_Register(const payroll::PayrollContext& ctx, const ReportRequest& req);   // OLEAVE_RGISTER, OLEAVE_REGISTER_MONTHLY

} // namespace zorv::reports::mis
