#pragma once
#include "accounting/accountingcompany.h"
#include "accounting/linksettings.h"
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace zorv::accounting {

// One line of the month's journal voucher as the grid shows it.
struct VoucherRow {
    int srno = 0;
    QDate date;
    QString account;
    QString narration;
    bool debit = true;
    double amount = 0;            // the sum as it stands; in "Debit" or "Credit" by `debit`
    bool balancing = false;       // the line on the salary payable account
};

enum class BuildStatus {
    Built,
    NoRecords,                    // "Record Not found..."
    NoPayableAccount,             // SPAN blank
    LoanStepDue,                  // a run stopped before it took the month's loan instalments
};

struct VoucherBuild {
    BuildStatus status = BuildStatus::NoRecords;
    QDate month;
    std::vector<VoucherRow> rows; // account lines, then the balancing line
    double debitTotal = 0;        // of every row, the balancing line included
    double creditTotal = 0;
    QString message;
};

// "Salary For The Month of Jul-19".
QString voucherNarration(const QDate& month);
// The document number of a month: its two digits and the year's last two, "0719".
QString voucherNumber(const QDate& month);
// What identifies the voucher of a company month in the accounting company.
QString voucherSourceKey(const payroll::PayrollContext& ctx);

// Builds the salary month's voucher: one line per account and side, summed at paise from the
// month's salary lines of every employee (held and stopped salaries alike) within the user's
// locations, then the balancing line on the salary payable account. Heads without an account are
// left out.
VoucherBuild buildSalaryVoucher(const payroll::PayrollContext& ctx, const LinkSettings& settings);

enum class PostStatus {
    Posted,
    NoRight,
    Refused,
    MonthBusy,    // a processing run holds the month, or another user is exporting its voucher
    Changed,      // the month's voucher is no longer the one the operator was shown
    Failed,
};

struct PostResult {
    PostStatus status = PostStatus::Failed;
    int voucherId = 0;
    int lines = 0;
    QString message;
};

// Posts the voucher the operator was shown (`build`) into Talvin as one document for each
// document type of the settings' name (without regard to case), under the settings' series. The month's lock is taken against processing runs for as
// long as the posting lasts, and the voucher is built again under it: a month being processed
// is refused (MonthBusy), and a voucher that no longer equals `build` is refused (Changed), the
// message naming each line and total that differs. Each posting is a new document, also of a
// month posted before. Needs the add right and every location.
PostResult postSalaryVoucher(const payroll::PayrollContext& ctx, const LinkSettings& settings, const VoucherBuild& build,
                             const AccountingCompany& talvin);

// The lines and totals in which `now` differs from `shown`, one a line ("Salary Expense (debit):
// shown 55,000.25, now 60,000.25"); blank when they are the same voucher.
QString voucherDifference(const VoucherBuild& shown, const VoucherBuild& now);

} // namespace zorv::accounting
