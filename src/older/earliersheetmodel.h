#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqlfragment.h"
#include "payroll/processing/monthstates.h"
#include "payroll/processing/recompute.h"
#include "payroll/processing/salarysheetmodel.h"

#include <QAbstractTableModel>
#include <QDate>
#include <vector>

// The earlier monthly salary sheet: the month's employee-months with loss of pay and payable
// amount, and its commands. Its run writes the employee-months and structure lines itself and
// computes each employee with the salary engine; a deletion undoes the month as the current sheet
// does.
namespace zorv::older {

// What the sheet's processing run did.
struct EarlierRunResult {
    QString refusal;    // another run holds the month, or the month rules refuse it: nothing written
    QString failure;    // the database's description when writing the months failed: nothing written
    QList<int> employees;                          // in service in the month, by name: written and computed
    payroll::processing::RecomputeResult computed; // the engine's run over them
    QStringList stale;  // names of the month's employee-months the run did not reach, by name
};

// What the deletion of the employee-months a run did not reach did.
struct StaleDeletion {
    int deleted = 0;
    QStringList refused;    // why an employee-month was kept (a TDS deposit, the month being run, a failure)
};

struct EarlierSheetRow {
    int employeeId = 0;
    QString name, code, father;
    QDate doj, dor;
    double lop = 0, payable = 0;
    bool highlighted = false; // left on or before the month's first day, or joins after it
    bool settlement = false;  // a full-and-final settlement's month
    bool payableAsStored = false; // shown as the stored number until the next reload
};

class EarlierSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SNo, Name, Code, Father, Doj, Lop, Payable, ColumnCount };
    // The list always shows at least this many rows below the headings.
    static constexpr int kMinimumRows = 23;
    // True on the rows of leavers, which the sheet shows in red and bold.
    static constexpr int HighlightRole = Qt::UserRole + 1;

    explicit EarlierSheetModel(QObject* parent = nullptr);

    // Binds the sheet to the salary month and reads its rows.
    void load(const payroll::PayrollContext& ctx);
    void refresh();
    const payroll::PayrollContext& context() const { return m_sheet.context(); }

    // Process Salary is offered only while no later month holds employee-months.
    bool processAllowed() const { return m_processAllowed; }
    // Why a run would be refused now (PF percent, month rules); blank when it may run.
    payroll::processing::SheetRefusal processRefusal() const;

    // The processing run over every employee in service in the month, of the user's locations,
    // by name: marks the month's employee-months and structure lines (UPDATEYN) 0, writes each
    // employee's month (1) and one structure line per head of his salary structure (1), deletes
    // his structure lines still at 0, and computes him with the salary engine from his month's loss
    // of pay and arrear days. No leave is credited. Reads the rows again; `stale` names the
    // employee-months still at 0. `progress` follows the engine's run.
    EarlierRunResult Calculate_Salary(const payroll::engine::Progress& progress = {});
    // Computes again every employee-month of the month (after the column-wise grid changed their
    // inputs) with its own loss of pay and arrear days, and reads the rows again.
    payroll::processing::RecomputeResult Update_Attendance();
    // The names of the month's employee-months the last run did not reach, by name: the picker's list.
    SqlFragment staleQuery() const;
    // Deletes the employee-month and every salary line of the month, whatever its group, of each
    // employee-month the run did not reach whose employee bears one of these names, as Delete does
    // (a month a TDS deposit share holds is kept).
    StaleDeletion deleteStale(const QStringList& names);
    // True when a TDS deposit share holds one of the employee's salary lines of the month: his
    // month may not be deleted (asked before the deletion's question).
    bool tdsDepositHolds(int employeeId) const;
    // Deletes one employee's month as the current sheet does: refused while a TDS deposit holds
    // one of its lines, or by the month rules. Reads the rows again after a deletion.
    payroll::processing::DeleteResult deleteMonth(int employeeId);

    const EarlierSheetRow* rowAt(int row) const;
    int employeeCount() const { return int(m_rows.size()); }
    // After an edit: the row's loss of pay and payable amount from the employee's month as stored
    // now, the amount shown as the stored number. False when the employee has no month row.
    bool showStoredMonth(int row);
    // The first row whose name equals the text (trimmed, case ignored), or -1.
    int rowNamed(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    payroll::processing::SalarySheetModel m_sheet;
    std::vector<EarlierSheetRow> m_rows;
    // Data rows shown: the rows read, never fewer than kMinimumRows; a month without rows keeps
    // the count the list had.
    int m_shownRows = kMinimumRows;
    bool m_processAllowed = false;
};

// The serial number as the earlier lists show it: at least two digits.
QString serialText(int number);

} // namespace zorv::older
