#pragma once
#include "platform/workbook/workbookwriter.h"
#include "reports/reportjob.h"

#include <QDateTime>
#include <QString>

// The employee master in the layout the employee import reads: one row per selected employee
// from row 2 with the master fields in columns A to AS (names where the master holds ids, the
// texts of the employee form's lists for city type, payment mode, gender and marital status),
// the salary structure from BA (52 heads at most) and the reimbursement heads from DA (26 at
// most), head names in upper case in row 1.
namespace zorv::reports::mis {

inline const QString kExportImportMenuItem = QStringLiteral("ExportasImportFormatm");

// Codes become the employee form's texts: gender "MALE" for "M" and "FEMALE" for every other code
// or none; marital status "MARRIED" for "M", "UNMARRIED" for "U" and "NA" for every other status
// or none. The code is written as text. The Aadhaar number is masked to
// its last four digits. More heads than the layout holds is refused with a message, never
// written over the next block.
workbook::WorkbookWriter importLayoutBook(const payroll::PayrollContext& ctx, const ReportRequest& req);

// "Employee_Master_" + the time as yyyyMMddHHmm + "_.XLS" (the older workbook format, which the employee import
// reads): a run of the same minute replaces the file.
QString importLayoutFileName(const QDateTime& at);

// Checks the print right and writes importLayoutFileName of now in the user's own folder.
QString Export_Master_to_Excel_as_Import(const payroll::PayrollContext& ctx, const ReportRequest& req,
                                         const QString& menuItem = kExportImportMenuItem);

} // namespace zorv::reports::mis
