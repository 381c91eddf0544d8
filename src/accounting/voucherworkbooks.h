#pragma once
#include "accounting/ledgermapping.h"
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <QStringList>

namespace zorv::accounting {

// The four voucher workbooks of the ledger-head mapping.
enum class VoucherSheet {
    Salary,                       // earnings by ledger head against the salary payable head per employee
    Deduction,                    // one deduction head: payable head per employee against the head's ledger per line
    Summary,                      // each paid employee's net: payable head against the employee's bank
    LineWise,                     // every mapped earning line debited to its ledger and credited to the bank
                                  // ledger, on the month's first day; the ledger lines again on sheet 2
};

// What the operator gave on the page "Report".
struct WorkbookCriteria {
    QString payableHead;          // MSALARY_PAYABLE_HEAD
    QString deductionHead;        // MEDPS_ID
    QStringList employees;        // MALL_EMP_NAME; empty: every employee, unless employeesNamed
    QStringList banks;            // MBANK_NAME_ACCOUNT; empty: every bank, unless banksNamed
    // The box was not empty: only the names in the list pass, so a box of blanks passes nobody.
    bool employeesNamed = false;
    bool banksNamed = false;
};

enum class WorkbookStatus { Written, Refused, NoData, NoRight, Failed };

struct VoucherWorkbookResult {
    WorkbookStatus status = WorkbookStatus::Failed;
    QString file;                 // the workbook written
    int lines = 0;                // voucher lines of the first sheet
    QString message;              // the refusal, "Data not found." or the failure
};

// The name of the voucher workbook template, with its heading row and two sheets.
inline constexpr const char* kVoucherTemplate = "WKMAP_EDPS.xls";
void registerVoucherTemplate();

// The name in the user's private folder: MAP_ACCOUNT_<minute hour day month year>.XLS.
QString voucherWorkbookFile(const QString& userName);

// Writes the month's voucher workbook of that kind to `file` (.xls, complete or not at all),
// replacing a file of that name. Amounts are summed at paise; the employees are those of the
// user's locations; nothing is written when the selection is empty ("Data not found."). The
// three sheets fail in a company without the user-defined fields BRAND, BUSINESSUNIT,
// COSTCENTER, REGION and BANK.
VoucherWorkbookResult writeVoucherWorkbook(const payroll::PayrollContext& ctx, VoucherSheet sheet, const WorkbookCriteria& criteria,
                                           const WorkbookSettings& settings, const QString& file);

// "April'2024".
QString voucherMonthText(const QDate& month);

} // namespace zorv::accounting
