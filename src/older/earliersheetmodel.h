#pragma once
#include "foundation/context/payrollcontext.h"
#include "payroll/processing/monthstates.h"
#include "payroll/processing/processingroad.h"
#include "payroll/processing/recompute.h"
#include "payroll/processing/salarysheetmodel.h"

#include <QAbstractTableModel>
#include <QDate>
#include <vector>

// The earlier monthly salary sheet: the month's employee-months with loss of pay and payable
// amount, and its commands. Processing and deletion go through the same road as the current
// salary sheet, so both sheets leave the same month.
namespace zorv::older {

struct EarlierSheetRow {
    int employeeId = 0;
    QString name, code, father;
    QDate doj, dor;
    double lop = 0, payable = 0;
    bool highlighted = false; // left on or before the month's first day, or joins after it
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

    // Processes every employee in service in the month through the processing road (month
    // rules, leave credit, engine, PF/ESI, welfare fund, loans, TDS) and reads the rows again.
    // `result.stale` names the employee-months the run did not reach.
    payroll::processing::RoadResult Calculate_Salary(const payroll::processing::RoadProgress& progress = {});
    // Computes again every employee-month the sheet lists (after the column-wise grid changed
    // their inputs) and reads the rows again.
    payroll::processing::RecomputeResult Update_Attendance();
    // Removes what processing made for these employees' months (the clean-up of stale months).
    payroll::processing::CleanupResult removeStale(const QList<int>& employees);
    // True when a TDS deposit share holds one of the employee's salary lines of the month: his
    // month may not be deleted (asked before the deletion's question).
    bool tdsDepositHolds(int employeeId) const;
    // Deletes one employee's month as the current sheet does: refused while a TDS deposit holds
    // one of its lines, or by the month rules. Reads the rows again after a deletion.
    payroll::processing::DeleteResult deleteMonth(int employeeId);
    // Sets the steps that take loan instalments and TDS into the month during a run.
    void setIntake(payroll::processing::MonthIntake intake) { m_sheet.setIntake(std::move(intake)); }

    const EarlierSheetRow* rowAt(int row) const;
    int employeeCount() const { return int(m_rows.size()); }
    // The first row whose name equals the text (trimmed, case ignored), or -1.
    int rowNamed(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    payroll::processing::SalarySheetModel m_sheet;
    std::vector<EarlierSheetRow> m_rows;
    bool m_processAllowed = false;
};

// The serial number as the earlier lists show it: at least two digits.
QString serialText(int number);

} // namespace zorv::older
