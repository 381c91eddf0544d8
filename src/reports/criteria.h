#pragma once
#include "foundation/context/sqlfragment.h"
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The common criteria of the reports and the clauses built from them. Every pick is an id (or a
// sheet number, or a user-defined value) and reaches SQL as a bound value: no picked text is ever
// spliced into a statement. Each clause starts with " AND " or is blank.
namespace zorv::reports {

enum class Basis { All, Salary, Contract };

// The values of one user-defined field that an employee must hold one of.
struct UdfPick {
    int udfId = 0;
    QStringList values;
};

struct ReportCriteria {
    QString option;                 // the report option the criteria are for
    QString paymentMode;            // blank or "All": any
    QList<int> locationIds;         // LOCATION.ID
    QList<int> cityIds;             // ALLMST ids of EMP.CITY
    QList<int> stateIds;            // STATE.ID of the employee's location
    QList<int> gradeIds;            // GRADE.ID
    QList<int> deptIds;             // ALLMST ids of EMP.DEPT
    QList<int> costCentreIds;       // ALLMST ids of EMP.CC_ID
    QList<int> desigIds;            // ALLMST ids of EMP.DESIG
    QList<int> bankIds;             // BANK.ID
    QList<int> employeeIds;         // EMP.EMP_ID
    QList<int> headIds;             // EDPS.ID
    QList<int> sheetNumbers;        // ATT.SHEET_NO
    Basis basis = Basis::All;
    bool udfOn = false;
    std::vector<UdfPick> udf;
    bool excludePreviousYearLeavers = false;
};

// " AND column IN (?, ?, ...)" over the ids; blank for an empty list. `column` must be a column
// reference (TABLE.NAME); anything else throws db::DbError.
SqlFragment idList(const QString& column, const QList<int>& ids);

// The user's allotted locations: " AND EMP.LOCATION IN (...)", blank for a user who sees all.
SqlFragment userLocationFilter(const payroll::PayrollContext& ctx);

// The common criteria clause (Make_Query): payment mode, locations, cities, states, grades,
// departments, cost centres, designations, banks, basis, employees, heads, sheets, user-defined
// fields, the user's locations (always) and the previous-year leavers. It names EMP, and EDPS
// and ATT only when heads or sheets are picked.
SqlFragment Make_Query(const payroll::PayrollContext& ctx, const ReportCriteria& criteria);

// " AND MONTH(column) = ? AND YEAR(column) = ?" for the month of `month`.
SqlFragment Make_Month_Query(const QString& column, const QDate& month);

// " AND EDPS.PAYSLIP = 1 " unless non-printable heads are shown; the FNF form likewise.
QString Return_Non_Printable_EDPS(bool showNonPrintable);
QString Return_Non_Printable_EDPS_FNF(bool showNonPrintable);

// " [PUNE,MUMBAI]" for the picked locations' names; blank when none, or when the picked list
// ('PUNE','MUMBAI': each name quoted, joined by commas) is longer than 225 characters, or when
// the one pick is named "ALL" in any letter case.
QString ReturnLocalTitle(const QStringList& locationNames);

// The value of a header field of one picked location, when exactly one is picked and its value
// is not blank; otherwise `fallback`.
QString ReturnLocationAddress(const db::Database& db, const QList<int>& locationIds, const QString& companyAddress);
QString ReturnPFNo(const db::Database& db, const QList<int>& locationIds, const QString& settingPfCode);
QString ReturnEsicNo(const db::Database& db, const QList<int>& locationIds, const QString& settingEsiCode);

// The names of the locations, in the order of their ids.
QStringList locationNames(const db::Database& db, const QList<int>& locationIds);

// The text without the characters ! @ # $ % ^ & * { } [ ] " _ + < > ?
QString Remove_Special_Characters(const QString& text);

// The lists a criteria picker offers.
enum class PickList { Location, City, State, Grade, Department, CostCentre, Designation, Bank, Employee, Head, Sheet,
                      Leave, UdfValue };

// A picker's query: rows of ID (the value the pick stands for) and NAME (what the user reads).
struct PickerQuery {
    QString sql;
    db::Params params;
};
// The query of a picker for the report option and the picks made so far (the employee picker is
// narrowed by the picked locations and the report's own restriction; locations and employees by
// the user's locations). `udfId` is the field of a UdfValue picker; `month` that of the sheets.
PickerQuery pickerQuery(const payroll::PayrollContext& ctx, PickList list, const ReportCriteria& current,
                        const QDate& month = {}, int udfId = 0);

} // namespace zorv::reports
