#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/taxtables.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The tax computation run: the salary income of the year paid and projected, the HRA exemption,
// the declared deductions and their limits, perquisites and TDS deposits, the tax of the year and
// the monthly TDS, for the employees of one run. It writes the income-tax record (FORM16), the
// rent working (RENT) and the run's work rows (WKCOMPUTE, TMPCOMPUTE, WK80C, WK80D, WK12BA,
// WKTDSDEP), all keyed by the run so that runs of other workstations never touch them.
// The year's inputs are read by TaxStore (taxstore.h), each employee is computed by the pure
// steps of taxcompute.h, and the rows are written by WorkTables (worktables.h), a batch at a time.
namespace zorv::tax {

struct RunRequest {
    QDate reportMonth;             // any day of the report month
    QList<int> employeeIds;        // empty: every employee of the user's locations
    bool form16 = false;           // the run is for Form 16 (previous employer per setting 65)
    bool currentOnly = false;      // only employees without a date of leaving, or leaving in the salary month
    QString workstation;           // the computer's name; a workstation keeps its last run's work rows
    bool mayWrite = false;         // the user holds the right to run it
    std::function<QString(double)> amountInWords;   // RWTDS_DED
    // Called with pass 1 as an employee's computation starts and with pass 2 once he is computed:
    // `row` is the place of his first row among the pass's rows, of `rows` (TaxStore::firstRow);
    // not called for a pass he has no row of.
    std::function<void(int pass, int row, int rows)> progress;
    // Told each warning as it arises, an employee's while the run is at him (also kept in the
    // result's warnings).
    std::function<void(const QString& text)> warn;
    int batchSize = 250;           // employees read, computed and then written together, as one transaction
    int commitSize = 1000;         // employees committed together (whole batches)
};

// NoRecords: the year holds no income-tax record at all. A run whose employees are none, or
// none with a salary line or an entry of the year, is Done with nobody computed.
enum class RunStatus { Done, NoRight, NoTable, NoMonth, NoRecords };

struct RunResult {
    RunStatus status = RunStatus::Done;
    QString message;               // for every status but Done
    QString runKey;                // the work rows of this run carry it
    int computed = 0;              // employees computed
    QStringList warnings;          // shown once after the run
};

// Messages of the run.
QString noTableMessage(const QDate& fyStart, Regime regime);
// A year with no table of either regime: no regime is named.
QString noTableMessage(const QDate& fyStart);
// The status bar's counter of a pass: "P1:  " or "P2:  ", then row/rows.
QString taxRunCounter(int pass, int row, int rows);

RunResult runTaxComputation(const payroll::PayrollContext& ctx, const TaxTables& tables, const RunRequest& request);

// Brings the Form 12BA lines of the year up to date for the employees (empty: all): one line per
// perquisite of the list, valued at the year's salary lines of the heads linked to it; the total
// line holds the sum of the others.
void computeForm12BA(const payroll::PayrollContext& ctx, const QList<int>& employeeIds);

} // namespace zorv::tax
