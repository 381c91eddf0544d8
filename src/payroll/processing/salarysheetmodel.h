#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqlfragment.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/monthstates.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/processingroad.h"
#include "payroll/processing/salarysheet.h"
#include "payroll/processing/settlement.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// The salary sheet as a screen shows it: the month's employee-months as a table, what the month
// allows, and the sheet's commands. Commands return what happened; a screen turns that into
// message boxes and questions.
namespace zorv::payroll::processing {

// A command refused before it wrote anything, with the text the operator is shown. `critical`
// marks the refusals shown as an error rather than as information.
struct SheetRefusal {
    QString message;
    bool critical = false;
    bool refused() const { return !message.isEmpty(); }
};

// What the salary month allows the sheet, read when the sheet loads.
struct SheetMonthState {
    MonthCheck writable;              // the month rules on the salary month
    bool locked = false;              // the month is locked (MONTH_LOCK)
    bool outOfSequence = false;       // the latest earlier processed month is not the month before
    bool tmsotMonth = false;          // setting 91 names this month for the TMSOT button
    bool tmsotApplied = false;        // setting 41: transport, meal, shift and overtime in use
    bool changesWaiting = false;      // employee-months wait for Save Changes
    QList<int> sheets;
    QStringList holdRemarks, stopRemarks;
    QStringList locations, costCentres;
};

// The month's employee-months the sheet lists (settlement months in settlement mode), one row
// each, read-only. Columns as the sheet shows them: the employee id (kept hidden), name, code,
// dates of joining and relieving, paid days, loss of pay and net earning.
class SalarySheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { EmpId, Name, Code, Doj, Dor, PaidDays, Lwp, Net, ColumnCount };

    explicit SalarySheetModel(QObject* parent = nullptr);

    // Binds the sheet to a salary month and reads it. `settlementMode`: the settlement sheet.
    void load(const PayrollContext& ctx, bool settlementMode);
    // Reads the rows and the waiting changes again.
    void refresh();
    // Reads the sheet numbers of the month again.
    void refreshSheets();

    const PayrollContext& context() const { return m_ctx; }
    bool settlementMode() const { return m_settlement; }
    const SheetMonthState& month() const { return m_month; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const SheetRow& sheetRow(int row) const { return m_rows.at(size_t(row)); }
    // The row of the employee (by id or by name), or -1.
    int rowOfEmployee(int employeeId) const;
    int rowNamed(const QString& name) const;

    // --- Commands ---

    // Why a processing run of the month would be refused now: the PF percent (critical), then the
    // month rules. Blank when it may run.
    SheetRefusal processRefusal() const;
    // Runs the processing road for the request with the month's input intake, and reads the rows
    // and sheets again when it ran.
    RoadResult process(RoadRequest request, const RoadProgress& progress = {});
    // The employees picked by criteria, for the name picker of the processing panel.
    std::vector<Picked> candidates(const Criteria& criteria) const;

    SheetResult createSheet();
    SheetResult dropSheet(int sheet);

    // Recomputes the employee-months marked as changed.
    SaveChangesResult saveChanges();

    // The names (or cost centres) the delete picker offers.
    SqlFragment deleteChoices(bool byCostCentre) const;
    // The month's employees of these cost centres, in this sheet's mode.
    QList<int> employeesOfCostCentres(const QStringList& names) const;
    // Deletes one employee's month, the sheet read again when it went.
    DeleteResult deleteMonth(int employee);

    // The month rules on the salary month, read now.
    MonthCheck checkMonth() const;

    // The ESI removal is offered in April and October.
    bool esiRemovalMonth() const;
    std::vector<EsiCandidate> esiCandidates() const;
    // The picker's ticks among the candidates, those already removed: " A , B ", each name with a
    // blank either side and ", " between.
    static QString esiPreselection(const std::vector<EsiCandidate>& offered);
    // Removes ESI from the offered employees among `chosen`.
    EsiRemovalResult removeEsi(const QList<int>& chosen);

    // Adds an employee's row of the month (manual addition).
    bool hasRow(int employeeId) const;
    AddResult addEmployee(int employeeId);
    // The lookup condition of the employees an addition offers.
    OfferCondition offer(bool transfer) const;
    // The lookup condition of the employees the sheet lists (Find): their month in this mode.
    OfferCondition findCondition() const;
    // Creates an employee's settlement month; refused while assets are pending.
    bool assetsPending(int employeeId) const;
    SettlementResult createSettlement(int employeeId, bool transfer);

    // Sets the steps that take loan instalments and TDS into the month during a run.
    void setIntake(MonthIntake intake) { m_intake = std::move(intake); }

    // Employee ids of these names.
    QList<int> employeesNamed(const QStringList& names) const;
    // What a picker of names lists for these employees: their names in order of name, each name
    // once when `distinct`; nothing for no employees.
    static SqlFragment namesOf(const QList<int>& employees, bool distinct = false);

private:
    PayrollContext m_ctx;
    bool m_settlement = false;
    bool m_descending = false;
    std::vector<SheetRow> m_rows;
    SheetMonthState m_month;
    MonthIntake m_intake;
};

// The processing panel's picked employees with their hold, stop and sheet marks and remarks,
// which the operator edits before the run. Columns as the panel shows them; the marks are "Y" or
// "N", anything else is refused with the column named.
class ProcessPanelModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SrNo, Code, Employee, Hold, Stop, StopRemark, HoldRemark, Unused, Sheet, EmpId, ColumnCount };

    explicit ProcessPanelModel(QObject* parent = nullptr);

    // Lists these employees with their marks in the month.
    void load(const PayrollContext& ctx, const QList<int>& employees);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Why the last edit was refused ("" after an accepted one).
    const QString& lastRefusal() const { return m_refusal; }

    // The first row whose code (or name) begins with the text, without regard to case; -1 for a
    // blank text or no such row.
    int rowStarting(Column column, const QString& text) const;

    // Marks every row held, stopped or in a new sheet (or none).
    void markAll(Column mark, bool on);
    // Puts the remark into the remark column of every held (stopped) row, clearing the others;
    // `on` false clears them all.
    void remarkAll(Column remark, bool on, const QString& text);

    // The choices the run writes into the picked employees' months.
    Panel choices(const QString& holdRemark, const QString& stopRemark) const;

Q_SIGNALS:
    // An edit was refused; `reason` names the column.
    void refused(const QString& reason);

private:
    std::vector<PanelEmployee> m_rows;
    QString m_refusal;
};

// The user-defined-field filter of the processing panel: one row per field with the values
// picked for it. An employee is selected when he holds one of the picked values of every field
// that has any.
class UdfFilterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SrNo, UdfId, Code, Name, Values, ColumnCount };

    explicit UdfFilterModel(QObject* parent = nullptr);

    // Lists the company's fields with no value picked.
    void load(const PayrollContext& ctx);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The values the employees hold for the row's field, for the picker.
    SqlFragment valueChoices(int row) const;
    // The picked values of the row's field (none clears it).
    void setValues(int row, const QStringList& values);
    // The fields with picked values, for the selection.
    std::vector<UdfChoice> choices() const;

private:
    struct Field {
        int id = 0;
        QString code, name;
        QStringList values;
    };
    std::vector<Field> m_rows;
};

} // namespace zorv::payroll::processing
