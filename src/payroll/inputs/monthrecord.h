#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// One employee's salary month as its editor shows and saves it: the employee-month's days,
// remark, settlement dates and TDS lock, and its salary lines.
namespace zorv::payroll::inputs {

struct MonthRecord {
    qint64 id = 0;               // ATT.ID
    qint64 empId = 0;
    double lop = 0;
    double arrear = 0;
    QString remark;
    QDate startDate;             // settlement start (ATT.START_DATE): the first day paid in the month
    double encashDays = 0;       // settlement: leave days the encashment line pays (ATT.ENCASH_DAYS)
    bool lockTds = false;
    // Of the employee: date of relieving, settlement date, reason for leaving.
    QDate dor;
    QDate settlementDate;
    QString reasonForLeaving;
};

// The salary month's row of the employee: the ordinary one before a settlement row, or with
// `settlement` the settlement row (the latest row while none has its start date yet). A
// settlement row without a start date yet is offered the first day of the month it pays (the
// month a moved row came from, else the month of relieving), or the date of joining when that is
// later.
std::optional<MonthRecord> readMonthRecord(const PayrollContext& ctx, qint64 empId, bool settlement = false);

struct MonthLine {
    qint64 headId = 0;
    QString head;
    QString ed;                  // "E" or "D"
    int group = 0;
    double baseAmount = 0;
    double pamount = 0;
};
std::vector<MonthLine> readMonthLines(const PayrollContext& ctx, qint64 empId);

struct EditorResult {
    enum class Status { Saved, Refused, Invalid, NotFound };
    Status status = Status::Saved;
    QString message;             // Refused: the month rule; Invalid: the first fault
    QString field;               // Invalid: the box of the fault (its object name), when one
    QStringList notes;             // to tell: employees the recompute refused, PF/ESI and loan notes
    // The loss-of-pay head was asked for and the leave master has none: the days were written
    // without their leave row, and the user is to be told to create the head.
    bool lwpHeadMissing = false;
    bool ok() const { return status == Status::Saved; }
};

// Saves the month's days, remark and TDS lock; with `settlement` also the settlement's dates and
// reason (required; the start neither after the date of relieving nor before the date of joining),
// which moves the row to the settlement sheet, and the days its encashment line
// pays: they are debited from the leave the encashment head pays out (leave::encashedLeaveHeadId)
// as the month's ENCASH row, so the balance carried into the next year is less by them. Days need
// the month's line of the encashment head and may not pass the leave's balance. Recomputes the
// employee.
EditorResult saveMonthRecord(const PayrollContext& ctx, const MonthRecord& record, bool settlement);

// Saves a head line of the employee's month at `amount`, moving the month's loan instalment by
// the change; a loan head's changed deduction reschedules the loan (`askNewInstalment` is asked
// before a balance instalment is added). Recomputes the employee.
using Question = std::function<bool(const QString& text)>;
EditorResult saveMonthLine(const PayrollContext& ctx, qint64 empId, qint64 headId, double amount, const Question& askNewInstalment);
// Deletes a head line with its rate-based quantity; the loan instalment gives the amount back.
EditorResult deleteMonthLine(const PayrollContext& ctx, qint64 empId, qint64 headId);

// After a loan head's deduction of the month changed: the employee's first loan of the head
// carries what the month leaves unpaid: on a balance instalment after the month (PEND_AMT), or,
// when the month holds the loan's last instalment, on a new balance instalment a month later
// (after `ask` agrees). Inside the caller's transaction.
void Reschedule_Loan_Installments(const PayrollContext& ctx, qint64 headId, qint64 empId, double deduction, const Question& ask);

} // namespace zorv::payroll::inputs
