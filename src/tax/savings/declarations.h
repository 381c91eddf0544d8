#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/savings/savingsentry.h"
#include "tax/savings/savingsheads.h"
#include "tax/taxtables.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// One employee's declarations for a financial year: the amounts under each investment head
// (SAVING), the rent of each month (RENT), the Form 12BA perquisite lines (FORM12BA) and the
// declared columns of the tax record (FORM16). Every row carries the year (FY_ID), so the
// declarations of one year never reach another.
namespace zorv::tax::savings {

struct HeadAmount {
    InvestHead head;
    double amount = 0;        // what counts: declared, exempt, or for 80D to 80U the deductible
    double gross = 0;         // 80D to 80U: paid
    double qualifying = 0;    // 80D to 80U: what qualifies (the head's ceiling when it has one)
    bool stored = false;      // a SAVING row exists
};

struct RentMonth {
    QDate month;              // first day
    double amount = 0;
    QString cityType;
    QString landlordName;
    QString landlordPan;
    bool stored = false;      // a RENT row exists
};

struct PerkLine {
    int srno = 0;
    QString head;
    double value = 0;
    double recovered = 0;
    double taxable = 0;
    bool stored = false;
};

struct DeclaredIncome {
    QString otherIncomeHead;
    double otherIncome = 0;
    double houseIncome = 0;                      // the sum of the four lenders' amounts
    std::array<double, 4> lenderAmount{};
    std::array<QString, 4> lenderName, lenderPan;
    double exIncome = 0, exExemption = 0, exTaxable = 0, exTaxPaid = 0, exPf = 0, exTdsBonus = 0, exHra = 0, exPtax = 0;
    bool prvEmpYN = false;
    double taxEmplr = 0;
};

struct Declaration {
    int empId = 0;
    int fyId = 0;
    QString empName;
    QString empCityType;
    std::vector<HeadAmount> heads;   // the year's heads by section and sequence
    std::vector<RentMonth> rent;     // the months of the year, April first
    std::vector<PerkLine> perks;     // lines 1 to 19
    DeclaredIncome income;
    bool hasRecord = false;          // the FORM16 row exists
    // The employee's choice of regime for the year, kept on the tax record (TAX_REGIME) and only
    // read by the tax run; none leaves what is kept as it is.
    std::optional<Regime> regime;
};

// The deductible amount of an 80D to 80U head: the qualifying amount is the head's ceiling when
// it has one, and the deduction the lesser of paid and qualifying (0 when nothing is paid).
void derive80D(HeadAmount& h);
// The taxable part of a perquisite: its value less what was recovered, never below 0.
double perkTaxable(double value, double recovered);

enum class DeclarationStatus { Done, NoRight, MonthClosed, NotAllowed, NoEmployee, Refused };

struct DeclarationResult {
    DeclarationStatus status = DeclarationStatus::Done;
    QStringList messages;             // why it was refused
};

// Reads what is stored for the employee and year. A perquisite line that is not stored yet is
// proposed from the year's pay under the salary heads linked to it; a stored line is shown as
// stored (the entry form brings the lines up to date from the pay before it reads them). Reading
// writes nothing. None for an
// employee that does not exist or lies outside the user's allotted locations.
std::optional<Declaration> readDeclaration(const payroll::PayrollContext& ctx, int empId);

// Writes the declaration of the employee and year in one transaction: the FORM16 row (added when
// missing; the computed columns untouched; the choice of regime when one is given), one RENT row per month, one SAVING row per head of
// the year (other SAVING rows of the employee and year deleted) and the Form 12BA lines. The rent
// is checked first (`panRentLimit` as in checkRent) and the lenders' PANs; a refusal writes
// nothing. `mayEdit` is the user's edit right. The month's tax reads the declarations: the salary
// month must pass the month guard, held until the end.
DeclarationResult saveDeclaration(const payroll::PayrollContext& ctx, const Declaration& d, bool mayEdit,
                                  std::optional<double> panRentLimit);

// The first days of the twelve months of the year that starts on `fyStart`.
std::vector<QDate> yearMonths(const QDate& fyStart);
// The Form 12BA perquisites of the list "PERK12BA": serial number and name.
std::vector<std::pair<int, QString>> perquisiteList(const db::Database& db);
// The employee lies in one of the user's allotted locations (every employee when none is allotted).
bool employeeAllowed(const payroll::PayrollContext& ctx, int empId);

} // namespace zorv::tax::savings

namespace zorv::tax::savings {

struct CarryOverResult {
    int rentRows = 0;          // copied; 0 when the year had rent rows already
    int savingRows = 0;
    bool rentRefused = false;  // the year already had rent rows
    bool savingRefused = false;
};

// Copies the declarations of the previous financial year's company database `previous` (a
// company picked from the companies list, opened by the caller) into the open year, in one
// transaction: the rent, a year later and without landlords, only when the year has no rent
// row; the amounts per head only when the year has no saving row. Employees are matched by code
// and investment heads by name and section, since the two years' ids may differ; rows without a
// match here are left out. Only employees of the user's allotted locations are copied. Values are read from
// one database and bound into the other; no name of the other company reaches the SQL.
CarryOverResult carryOverDeclarations(const payroll::PayrollContext& ctx, const db::Database& previous);

} // namespace zorv::tax::savings
