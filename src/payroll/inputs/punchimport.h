#pragma once
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <QStringList>

// The month's attendance from the raw card punches that an outside time-recording system leaves
// in TEMPDATA: the daily register (ATTOT), the day counts (ATTDAYS), the loss-of-pay leave row
// and ATT.LOP of every employee-month, then the month's recomputation; all one transaction. A
// date's first punch is the in time and its last the out time; on a shift that ends the next
// morning, the morning's punches belong to the evening's date.
namespace zorv::payroll::inputs {

// Hours and minutes held as H.MM (17.30 is 17 h 30 min) from minutes, and back.
double hoursMinutes(int minutes);
int minutesOf(double hoursMinutes);
// Length of a shift from its start and end times (H.MM); a shift that ends on the next day
// (22.00 to 6.00) counts to that end.
int shiftMinutes(double inTime, double outTime);

struct PunchImportResult {
    enum class Status {
        Imported,
        NoLwpHead,            // no leave head of the loss-of-pay name
        MonthRefused,         // refusal holds the month rule's text
        NoSalary,             // "Please Process Salary Then Try to Import Punch Data..."
        OtherLeaveFound,      // "Can't Import Punch Data Because Leave Allocation Found in this month..."
        NoWeeklyOff,          // "Please Go in Controls and fillup Weekly Off Day Name"
        NeedsOverwrite,       // the month's register holds rows: ask, then run with overwrite
        NoPunches,            // "Record Not Found in Source Table..."
    };
    Status status = Status::Imported;
    QString refusal;
    QStringList unknownCards;         // card numbers that match no employee code
    int employees = 0;                // employees with punches
    int registerRows = 0;             // register rows written
    QStringList notes;             // to tell: employees the recompute refused, PF/ESI and loan notes
};

PunchImportResult importPunchData(const PayrollContext& ctx, bool overwrite);

// The text the screen shows for a result other than Imported and NeedsOverwrite.
QString punchImportMessage(const PunchImportResult& result);
// One information box for each card that matched no employee, in the order met, told before the
// closing box.
QStringList unknownCardMessages(const PunchImportResult& result);

} // namespace zorv::payroll::inputs
