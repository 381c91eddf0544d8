#pragma once
#include "foundation/context/payrollcontext.h"
#include "statutory/ecr.h"

#include <QDate>
#include <QList>
#include <QStringList>

// Form 12A, the month's statement of contributions and charges of the establishment: a line of
// account totals and a line with the month, the members, the wages and each account's amounts.
// The charges are the dated rates, minimums and rounding rule of the month.
namespace zorv::returns {

struct Form12ARequest {
    QDate reportMonth;            // any day of the month; invalid: the salary month
    QList<int> locations;         // locations picked (empty: every location of the user)
    bool refreshPfEsi = true;     // rebuild the month's PF_ESI rows first
    // Told each problem of the PF_ESI rebuild as it comes, the run going on with the rows as
    // they stand; without it the problems go into the result's notes.
    std::function<void(const QString&)> rebuildTold;
    QDate runDate;                // the day that names the file; invalid: today
};

// The wages a member's administration charges are worked on, as an SQL sum over his PF record
// row `PF_ESI`: the employer's PF wages of the month and of its arrears, which the ECR files as
// his EPF wages. They are the whole wage when employer and employee both pay on it; when the
// employee alone pays on more they stay within the statutory ceiling, except on the days the law
// charges the employer on the member's whole PF wages.
QString adminWagesSql();

// The month's accounts.
struct Form12AAmounts {
    int members = 0;
    int contributing = 0;         // members with an employee's share above 0
    double pfWages = 0, pensionWages = 0, edliWages = 0;
    double adminWages = 0;        // the contributing members' adminWagesSql()
    double shares = 0;            // A/c 1, both shares as one sum raised to the rupee (line 1)
    double employer = 0;          // A/c 1, the employer's share
    double employee = 0;          // A/c 1, the employees' share
    double admin = 0;             // A/c 2
    double pension = 0;           // A/c 10
    double edli = 0;              // A/c 21
    double edliAdmin = 0;         // A/c 22
    double total() const { return employer + employee + admin + pension + edli + edliAdmin; }
    double accountsTotal() const { return shares + admin + pension + edli + edliAdmin; }
};
// Throws ReturnsError for a month without the rates it needs.
Form12AAmounts form12AAmounts(const payroll::PayrollContext& ctx, const Form12ARequest& request, QStringList* notes = nullptr);
QStringList form12ALines(const payroll::PayrollContext& ctx, const Form12ARequest& request, const Form12AAmounts& a);

// Writes "FORM12A_" + the first two characters of the company code + "_ddMMyy.txt" in the
// month folder. A month without PF rows still gets its file: the PF code, the month, the member
// counts of 0, the rate and the year, with every amount field empty.
ReturnFileResult FORM12A(const payroll::PayrollContext& ctx, const Form12ARequest& request);

} // namespace zorv::returns
