#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The portal data file: an SQLite file that carries, for each company (by its portal company code,
// setting 12) and salary month, the company row, the employees, their salary slip lines with a
// slip summary per employee (COMPUTE) and their tax computation sheet lines (SALARY) with the
// sheet's totals. Every employee row carries the portal employee code (that code followed by the
// employee code). It also holds each employee's tax summary and perquisite statement of the
// year, the month's leave and reimbursement balances and every employee's cost-to-company
// statement.
//
// One file in the user's private folder serves every company: a build replaces only its own
// company's rows (of the month, in the month-bound tables) and keeps the rest. The build runs in
// one transaction, so a failure leaves the file as it was.
namespace zorv::portal {

// The portal data file's name.
inline const QString kDataFileName = QStringLiteral("PYRLDB.db");

// The build's own messages.
inline const QString kNoPortalCompanyCodeMessage =
    QStringLiteral("Please Define Company Print Code With Employee Code in Controls Menu...Then Try");
inline const QString kCreateDataQuestion = QStringLiteral("Are You Sure To Create Data For Website...");
inline const QString kNoSourceRecordsMessage = QStringLiteral("Record Not Found in Source Database...");
// Followed by the balance table (WEBLEAVE or WEBREMB) that has no row of the month.
inline const QString kNoBalanceRowsMessage = QStringLiteral("Record Not Found in ");
inline const QString kCreatedMessage = QStringLiteral("Successfully Created File...");

// The portal employee code: the portal company code followed directly by the employee code.
QString Employee_Code_With_Company(const QString& portalCompanyCode, const QString& employeeCode);

// The month text of the month-bound tables: the first day of the month as "DD/MM/YYYY".
QString portalMonthText(const QDate& anyDayOfMonth);

// An earning line's slip head: the head name, followed by " (Arear =<arrear as 0.00>)" when part
// of the amount was paid as arrear.
QString slipEarningHead(const QString& head, double arrear);

// The deduction due next month on the tax summary: in February and March the balance of the
// year, in the other months the next month's deduction of the computation.
QVariant nextTdsOfMonth(const QDate& salaryMonth, const QVariant& balanceTds, const QVariant& nextTds);

// The tables of the portal data file and their columns, in the order the build writes them.
struct PortalTable {
    QString name;
    QStringList columns;
};
const QList<PortalTable>& dataFileTables();

struct DataFileRequest {
    QString workstation;          // the computer's name (the tax computation keys its work rows by it)
    QString personName;           // the responsible person of the log-on, when COMPANY has no row
    QString outputFolder;         // blank: the user's private folder
    bool mayRun = false;          // the user holds the right to the menu item
    std::function<QString(double)> amountInWords;   // net pay in words (tax computation)
    std::function<void(int done, int total)> progress;
    // A cost-to-company line the data file did not take: told with the failure (the standard
    // error box naming Comit_Record), and the build goes on with the next line.
    std::function<void(const std::exception&)> ctcLineFailed;
    // The messages of the tax computation and of an empty balance table, told as they come while
    // the build goes on; without it they are gathered in the result's notes.
    std::function<void(const QString&)> tell;
};

enum class DataFileStatus {
    Created,          // the file is written
    NoRight,          // the user may not run the build
    NoCompanyCode,    // setting 12 is blank
    NoEmployees,      // no employee of the user's locations was computed for the month: the company row alone is written
    Failed,           // a database or file error: the file is left as it was
};

struct DataFileResult {
    DataFileStatus status = DataFileStatus::Failed;
    QString message;              // what the form shows
    QString file;                 // the data file written (Created and NoEmployees)
    QString personName;           // the responsible person written into COMPANY
    // PERSON of the company database's first COMPANY row, read before the file is written (also
    // when the write then fails); empty when the table has no row. The session takes it as its
    // responsible person.
    std::optional<QString> companyPerson;
    int employees = 0;            // EMP rows
    int slipRows = 0;             // SLIP rows
    int summaryRows = 0;          // COMPUTE rows
    int sheetRows = 0;            // SALARY rows
    int perquisiteRows = 0;       // FORM12BA rows
    int leaveRows = 0;            // WEBLEAVE rows
    int reimbursementRows = 0;    // WEBREMB rows
    int ctcLines = 0;             // WEBCTC lines
    QStringList notes;            // messages of the tax computation and of empty balance tables not told as they came
    QString taxRunKey;            // the tax computation's work rows (WKCOMPUTE) the file was written from
};

// The build of the salary month: runs the month's tax computation and salary slip fill for the
// employees of the user's locations, then writes the portal data file from their rows.
DataFileResult buildPortalDataFile(const payroll::PayrollContext& ctx, const DataFileRequest& request);

// The write step alone, from a tax computation run (WKCOMPUTE rows of `taxRunKey`) and a slip
// fill (WKSLIP rows of `slipRunId`) already made for the salary month, into `file` (made when
// missing). Returns the counts; throws on a database error, leaving `file` as it was.
DataFileResult writePortalDataFile(const payroll::PayrollContext& ctx, const QString& taxRunKey, const QString& slipRunId,
                                   const QString& personName, const QString& file,
                                   const std::function<void(const std::exception&)>& ctcLineFailed = {},
                                   const std::function<void(const QString&)>& tell = {});

// Every employee's cost-to-company statement of `month` (from his current structure and
// reimbursement heads, within the user's locations) as lines of WEBCTC in `out`, a portal data
// file being written; the lines they replace are removed first. A line the file does not take is
// told to `lineFailed` and the next line is written. Returns the lines written.
int writeCtcLines(const payroll::PayrollContext& ctx, const db::Database& out, const QString& code, const QDate& month,
                  const std::function<void(const std::exception&)>& lineFailed);

} // namespace zorv::portal
