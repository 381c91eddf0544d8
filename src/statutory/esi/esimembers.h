#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqlfragment.h"

#include <QDate>
#include <utility>

// Who is an ESI member of a month or a period: an employee with a salary line of the ESIC head
// in it. The conditions name VPF_ESI.EMP_ID and are appended to the caller's WHERE clause; the
// head is looked up by its name and every date is bound.
namespace zorv::statutory::esi {

// The ESI outputs that ask for membership. The statement and the upload workbook cover a period
// (from, to); the others one report month.
enum class EsiOutput { Challan, Statement, Form7, DepositList, UploadWorkbook };

struct EsiPeriod {
    EsiOutput output = EsiOutput::Challan;
    QDate month;   // the report month (any day of it); invalid: the salary month
    QDate from;    // the period of the period outputs
    QDate to;
};

// The first day of the first month that starts on or after `day`: the first month of a period
// that begins on `day` (an employee-month stands on its month's first day). Months after the last
// one of a period give an empty selection.
QDate firstMonthFrom(const QDate& day);

// True for the outputs whose membership follows the period rather than the month.
bool followsPeriod(EsiOutput output);

// The ID of the ESIC head (the context's ESIC head name); 0 when no head carries the name.
int esicHeadId(const payroll::PayrollContext& ctx);

// " AND VPF_ESI.EMP_ID IN (...)": a line of the ESIC head whose wages are for a month of the
// period (statement, upload workbook) or for the report month (every other output); a line moved
// into a later month with a settlement row is of the month it came from.
SqlFragment ReturnESIApplicableQuery(const payroll::PayrollContext& ctx, const EsiPeriod& period);

// The same for the month before the period starts: the months from one calendar month before
// `from` up to, not including, `from`. Blank for every output but the statement and the upload workbook.
SqlFragment ReturnESIPrevMonthApplicableQuery(const payroll::PayrollContext& ctx, const EsiPeriod& period);

} // namespace zorv::statutory::esi
