#pragma once
#include "foundation/context/payrollcontext.h"
#include "reports/reportjob.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The ESIC monthly contribution upload workbook: one row per insured person and month of a
// period, in the six columns of the ESIC portal's monthly contribution template (IP number, IP
// name, days for which wages were paid, total monthly wages, reason code for zero working days,
// last working day), followed by the members who left in the month before the period.
namespace zorv::statutory::esi {

// The reason codes of the template for a member without wages.
enum class ReasonCode {
    WithoutReason = 0,
    OnLeave = 1,
    LeftService = 2,
    Retired = 3,
    OutOfCoverage = 4,
    Expired = 5,
    NonImplementedArea = 6,
    ComplianceByImmediateEmployer = 7,
    SuspensionOfWork = 8,
    StrikeLockout = 9,
    Retrenchment = 10,
    NoWork = 11,
    DoesNotBelongToEmployer = 12,
    DuplicateIp = 13,
};

// True for the codes that must carry the last working day (left service, retired, out of
// coverage, expired, non-implemented area, retrenchment); every other code leaves it blank.
bool needsLastWorkingDay(ReasonCode code);
// True when the code may be given for a wage month: out of coverage only in April and October,
// the first months of the two contribution periods; every other code in any month.
bool reasonAllowedIn(ReasonCode code, const QDate& wageMonth);

// The code of a member who left, by the reason recorded with his date of leaving: retired for
// retirement and superannuation, expired for death in service, else left service.
ReasonCode leavingReason(const QString& reasonForLeaving);

// Paid days as the template takes them: a whole number, a fraction raised to the next day.
int wholeDays(double days);
// The name as the template takes it: letters and single blanks only.
QString ipName(const QString& name);

struct EsiUploadRow {
    int empId = 0;
    QString empCode;
    QDate month;                        // the wage month (first day)
    QString ipNumber;
    QString ipName;
    int days = 0;
    double wages = 0;
    std::optional<ReasonCode> reason;   // only for a member without wages
    QDate lastWorkingDay;               // only with the codes that need it
};

// Headings of row 1, columns A to F.
const QStringList& esiUploadHeadings();

struct EsiUploadRun {
    // Blank when the run went through; else the message and the box it concerns.
    QString refusal;
    QString control;
    std::vector<EsiUploadRow> rows;
    QStringList notes;   // rows written with another code than the marks asked for, and why
    QString file;        // the workbook written
    int members = 0;     // rows of the period
    int leavers = 0;     // rows of the members who left in the month before
};

// The rows of the period `request.fromDate`..`request.toDate` within the request's criteria and
// the user's allotted locations; reads only.
EsiUploadRun esiUploadRows(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);

// Writes the rows as the template's sheet to `file` (.xlsx), replacing it only when complete.
void writeEsiUploadWorkbook(const std::vector<EsiUploadRow>& rows, const QString& file);

// The whole run: checks the period, reads the rows and writes them to a new owner-only file in
// the user's own folder under the work folder. "Data not found" when no row qualifies.
EsiUploadRun EsiEreturn(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);

// The user's own folder under the work folder (owner-only), ending in '/'.
QString userWorkFolder(const payroll::PayrollContext& ctx);

} // namespace zorv::statutory::esi
