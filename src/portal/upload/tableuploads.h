#pragma once
#include "portal/upload/uploadcontext.h"

#include <QDate>
#include <QString>

// The upload routines that copy the company's tables into the portal database: the masters
// mirrored one to one (salary heads with the employees' reimbursement heads, leave heads,
// locations, holidays and their locations, declaration heads), the employees with their portal
// log-ins and the grades, the declaration window and the company's e-mail address.
//
// Every routine reads and writes only the rows of the portal company code, binds every value
// and runs in one transaction of the portal database: a failure leaves the portal as it was.
namespace zorv::portal {

// The routines by option name.
UploadOutcome EmployeeMasterExport(UploadContext& ctx);   // OEMP_MASTER
UploadOutcome LEAVE_MASTER(UploadContext& ctx);           // OLEAVE_MASTER
UploadOutcome LOCATION_MASTER(UploadContext& ctx);        // OLOCATION_MASTER
UploadOutcome HOLIDAY_MASTER(UploadContext& ctx);         // OHOLIDAY_MASTER
UploadOutcome MAP_HOLIDAY_LOCATION(UploadContext& ctx);   // OMAP_HOLIDAY_LOCATION
UploadOutcome EDPSHead(UploadContext& ctx);               // OEDPS, first half
UploadOutcome ReimbursementStructure(UploadContext& ctx); // OEDPS, second half
UploadOutcome InvestHead(UploadContext& ctx);             // OINVEST_HEAD
UploadOutcome DeclLock(UploadContext& ctx);               // ODECL_LOCK
UploadOutcome EmailId(UploadContext& ctx);                // OEMAIL

// Registers OEMP_MASTER, OLEAVE_MASTER, OLOCATION_MASTER, OHOLIDAY_MASTER, OMAP_HOLIDAY_LOCATION,
// ODECL_LOCK, OEMAIL, OEDPS and OINVEST_HEAD in the routine table.
void registerTableUploadRoutines();

// The company's declaration window as the portal keeps it; invalid dates when none is kept (also
// on a portal that no upload has brought up to date).
struct DeclarationWindow {
    QDate from, to;
};
DeclarationWindow readDeclarationWindow(const db::Database& portal, const QString& portalCode);

// What the declaration window says of a box that holds no date; the run still ends as uploaded.
inline const QString kInvalidFromDate = QStringLiteral("Please Enter Valid From Date...");
inline const QString kInvalidToDate = QStringLiteral("Please Enter Valid To Date...");

// An employee has left when he is settled, or when his date of leaving falls on or before
// `asOf`; his portal log-in is then disabled (ISDELETED 1), and enabled again when he rejoins.
bool employeeHasLeft(const QDate& settled, const QDate& leftOn, const QDate& asOf);

// The number an employee code begins with (EMP_CODE_BASE): 0 when it does not begin with a digit.
int employeeCodeNumber(const QString& empCode);

// LEAVE_TYPE and DUE_TYPE of a portal leave head: "Full Paid" 1, "Not Paid" 2, else 0; "Monthly"
// 1, "Yearly" 2, else 0 (any letter case).
int portalLeaveType(const QString& leaveType);
int portalDueType(const QString& dueType);

} // namespace zorv::portal
