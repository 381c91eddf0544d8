#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqlfragment.h"
#include "tax/form16/taxformdata.h"
#include "tax/taxtables.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zorv::workbook {
class WorkbookWriter;
class Worksheet;
}

// Form 16 as a workbook, one file per employee in the user's own folder: Part A (deductor,
// employee, the year, the quarters' receipt numbers with the tax deducted and deposited), Part B
// (salary, exemptions, standard deduction, deductions, the tax with rebate, surcharge and cess,
// relief, the regime and the verification) and the annexure of challans. Every figure is the tax
// computation's, which the run carries out first for the employees.
namespace zorv::tax::form16 {

// Template names of the layouts (platform/workbook templates).
inline const QString kForm16Template = QStringLiteral("WKFORM16.XLS");
inline const QString kAnnexureSheet = QStringLiteral("Annexure-B");

enum class Form16Layout {
    Current,   // Part A, Part B, and the challans on the annexure sheet
    Earlier,   // the earlier one-sheet layout: the challans on the certificate sheet, no Part choice
};

struct Form16Request {
    QList<int> employeeIds;          // the employees to certify; required
    QDate reportMonth;               // the month the computation runs for (not with `criteria`)
    // The reports form's run: the computation goes first, as of the log-on month and before the
    // pick is looked at, over the employees these criteria select (everyone of the user's
    // locations when they are empty);
    // then one certificate is written, for the first picked employee among them. Not set: the
    // computation runs for the picked employees and each gets a certificate.
    std::optional<SqlFragment> criteria;
    bool partBOnly = false;          // Part A written with its rows hidden
    Form16Layout layout = Form16Layout::Current;
    QString workstation;             // the computer's name (the run's work rows)
    QString userName;                // whose folder receives the files
    bool mayPrint = false;           // the user's print right on the menu item
    QDate printDate;                 // the date of the verification; invalid: today
    std::function<QString(double)> amountInWords;
    std::function<void(int done, int total)> progress;
};

// Computes the tax of the employees and writes each one's certificate to its own file. A failure
// part way removes every file the run wrote.
OutputResult writeForm16Workbooks(const payroll::PayrollContext& ctx, const TaxTables& tables, const Form16Request& request);

// One slot of a deduction work row: the head and its amounts, one per column of the list.
struct DeductionSlot {
    QString head;
    std::vector<double> amounts;
};
// Fills the deduction list of rows first..last: a slot per row; the slots past the last row are
// added into it, their heads joined by ", " and their amounts summed.
void fillDeductionList(workbook::Worksheet& sheet, const std::vector<DeductionSlot>& slots, int first, int last, int headColumn,
                       const QList<int>& amountColumns);

// Registers the layouts WKFORM16.XLS (current) and WKFORM16_EARLIER.XLS with the workbook templates.
void registerForm16Templates();

// Cells of the current layout that tests and readers rely on.
namespace cells {
inline constexpr const char* kGrossSalary = "J28";
inline constexpr const char* kPerquisites = "J29";
inline constexpr const char* kGross = "K33";
inline constexpr const char* kExempt = "K38";
inline constexpr const char* kTaxableGross = "K39";
inline constexpr const char* kStandardDeduction = "I41";
inline constexpr const char* kProfessionalTax = "I43";
inline constexpr const char* kChargeableSalary = "J46";
inline constexpr const char* kOtherIncome = "L52";
inline constexpr const char* kGrossTotalIncome = "L54";
inline constexpr const char* kDeductions = "L84";
inline constexpr const char* kTaxableIncome = "L86";
inline constexpr const char* kTaxOnIncome = "L87";
inline constexpr const char* kRebate = "L88";
inline constexpr const char* kSurcharge = "L89";
inline constexpr const char* kCess = "L90";
inline constexpr const char* kTotalTax = "L92";
inline constexpr const char* kRelief89 = "L94";
inline constexpr const char* kTaxPayable = "L96";
inline constexpr const char* kRegime = "I26";
inline constexpr const char* kYearCaption = "H15";
inline constexpr const char* kYear = "I15";
inline constexpr const char* kTitle = "A1";
inline constexpr const char* kCertificate = "A2";
inline constexpr const char* kRebateCaption = "B88";
} // namespace cells

} // namespace zorv::tax::form16
