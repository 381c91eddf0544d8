#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/etds/quarter.h"

#include <optional>

// The annexures of a quarter's statement as a workbook: the sheets "Salary Details", "Challan
// Details" and "Deductee Details", filled from the quarter's prepared rows and the year's
// income-tax records.
namespace zorv::tax::etds {

struct AnnexureResult {
    bool ok = false;
    QString message;
    int salaryRows = 0;
    int challanRows = 0;
    int deducteeRows = 0;
};

// What both workbooks say when there is nothing prepared to write (no file is made).
inline const QString kFirstGenerateText = QStringLiteral("First Generate E-TDS ");

// The yearly rent above which the landlord's PAN is required in the year (savings.json,
// "landlord_pan_rent"); none when the table has none for the year.
std::optional<double> landlordPanRent(const QDate& fyStart);
// Whether the rent paid in a year calls for the landlords' PANs: only rent that exceeds the
// year's limit does (rent of exactly the limit does not); never in a year without a limit. The
// annexure workbook and the return file both answer by this rule.
bool rentCallsForLandlordPans(double yearRent, const std::optional<double>& limit);

// A new name in the user's own folder under PrintReport/, named for the statement of the
// financial year starting fyStart: WK24Q_dd-MMM-yyyy-HH-mm-ss.XLS up to 2025-26,
// WK138_dd-MMM-yyyy-HH-mm-ss.XLS from the tax year 2026-27, in the older workbook format.
QString annexureFileName(const QString& userName, const QDate& fyStart);
// Writes the workbook to `file` (owner-only); the previous employer's figures only when
// `withPreviousEmployer` (setting 65 "Ex-Employer Income Required In Form 16 [Y/N]" is "Y").
// A quarter without salary detail rows writes nothing and answers kFirstGenerateText.
// "Rent above one lakh" is "Y" when the year's rent paid calls for the landlords' PANs.
AnnexureResult writeAnnexureWorkbook(const payroll::PayrollContext& ctx, const Quarter& quarter, bool withPreviousEmployer,
                                     const QString& file);

// The annexures of every quarter prepared so far, with the deductor's particulars: the sheets
// "Challan Details" (every prepared challan that has its deposit), "Deductee Details" (every
// prepared deductee) and "Deductor Details" (column B, rows 1 to 37: the deductor row, the
// financial year, the quarter text of the latest preparation, the sums of the amounts paid,
// the gross incomes and the tax of the deductees written, and the counts of challans and
// deductees). No prepared challan: nothing is written and the answer is kFirstGenerateText.
AnnexureResult writeAllQuartersWorkbook(const payroll::PayrollContext& ctx, const QString& file);

} // namespace zorv::tax::etds
