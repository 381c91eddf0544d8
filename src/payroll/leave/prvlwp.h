#pragma once
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace zorv::workbook {
class Sheet;
}

// Loss-of-pay days of earlier months charged (or given back, as negative days) in the salary
// month: the earlier months of the open financial year, and November to March of the previous
// one. Each kind keeps its own PRV_LWP row of the employee-month (PRV_YEARYN 0 and 1). A save
// moves the salary lines' PRV_MINUS and the employee-month's PRV_LOP by the change of each
// month's days against the days on record, and only for a head that pays nothing on leave (pay
// factor 1); clearing every day clears both rows and both columns of the employee-month.
namespace zorv::leave {

enum class PrvKind { CurrentYear, PreviousYear };

struct PrvMonth {
    int month = 0;     // calendar month 1..12
    int year = 0;
    QString name;      // "April"
    double qty = 0;    // days: positive charged, negative given back
};

// The months of the kind for the salary month, in the dialog's order, with the days stored.
std::vector<PrvMonth> prvMonths(const payroll::PayrollContext& ctx, PrvKind kind, qint64 empId);

struct PrvSaveResult {
    enum class Status {
        Saved,
        Cleared,              // every day 0: the kind's row removed
        NoSalaryLines,        // the employee has no salary line in the salary month: nothing written, nothing said
        IncrementFound,       // an increment's arrear month is the salary month
        GiveBackTooLarge,     // more days given back than that month's loss of pay (limit)
        AboveMonthDays,       // more days than the month has (limit)
        GridAboveMonthDays,   // a month of the grid charged more days than it has (limit)
        MonthLocked,
        MonthRefused,         // a later month processed, or the month before not processed (message)
        LocationRefused,
        PreviousYearMissing,  // the previous year's copies ATT_PRV and ATTS_PRV were never made
    };
    Status status = Status::Saved;
    QString monthName;
    double limit = 0;
    QString message;          // the month rules' refusal
    bool ok() const { return status == Status::Saved || status == Status::Cleared || status == Status::NoSalaryLines; }
};
// The message the screen shows for a refusal (blank for Saved, Cleared and NoSalaryLines).
QString prvMessage(const PrvSaveResult& r);

// Stores the days of the kind's months for the employee-month, in one transaction (a savepoint
// inside the caller's); nothing is written when a check refuses. `payFactor` is the pay factor of
// the column the dialog was opened on (1: "Not Paid").
PrvSaveResult savePreviousLwp(const payroll::PayrollContext& ctx, PrvKind kind, qint64 empId, const std::vector<PrvMonth>& months,
                              double payFactor);

struct PrvImportResult {
    QString refusal;          // the month may not be written (being processed, locked, out of order): nothing written
    int imported = 0;
    QStringList unknownCodes;                                 // passed over
    std::vector<std::pair<QString, PrvSaveResult>> refused;   // code, refusal: his earlier months not written
    std::vector<std::pair<int, QString>> badRows;             // sheet row, reason: that row not written
};

// The loss-of-pay workbook: codes in column A from row 2, April to March in columns C to N with
// three-letter headings; the salary month's column is its own loss of pay (ATT.LOP), the columns
// before it the earlier months' days, matched to the kind's months by heading. A month without a
// column, or with a blank cell, is 0. The month must be writable (its write lock taken, the month
// rules passed), or nothing is written and `refusal` says why. Each row is then read as an entry
// box reads a number: a row with a cell that is no number (text, NaN, beyond any amount) is
// named and left out, a code of no employee passed over. The loss of pay is stored first and
// stays when the earlier months' save refuses; a loss of pay outside the month's days refuses
// the row. Each employee is written on his own: a database error ends the import (thrown) and the
// employees before it stay imported. Every listed employee is saved as on the LWP head (pay factor
// 1), whichever column the dialog was opened on. The salary is not recomputed.
PrvImportResult importPreviousLwp(const payroll::PayrollContext& ctx, PrvKind kind, const workbook::Sheet& sheet);

// What the screen tells of an import whose rows did not all pass: blank when they did.
QString prvBadRowsMessage(const PrvImportResult& r);

} // namespace zorv::leave
