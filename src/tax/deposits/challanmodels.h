#pragma once
#include "tax/deposits/challans.h"

#include <QAbstractTableModel>
#include <functional>

// The models of the deposit list and of the challan entry: rows for the grids and the commands
// of their buttons. The widgets over them only ask, call and show.
namespace zorv::tax::deposits {

class DepositListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Month, BankName, Bsr, DepositDate, ChallanNo, Tds, Interest, Other, Net, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void load(const payroll::PayrollContext& ctx);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The challan of a row; 0 for none.
    int idAt(int row) const;
    // The first row of a salary month named in full ("April"), or -1.
    int rowOfMonthName(const QString& name) const;
    // Whether the challan of a row is still stored.
    bool stored(int row) const { return tax::deposits::challanExists(m_ctx, idAt(row)); }
    DeleteStatus remove(int row);

private:
    payroll::PayrollContext m_ctx;
    std::vector<ChallanListRow> m_rows;
};

class ChallanEntryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SNo, EmployeeName, Salary, Tds, Surcharge, Cess, Deposited, Id, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    // Prepares a new challan: the months of the year and the banks; false (with the reason in
    // lastMessage) when the TDS head is missing.
    bool load(const payroll::PayrollContext& ctx, TaxTables tables);
    // Opens a stored challan with its shares as stored; false when it is not there.
    bool loadChallan(const payroll::PayrollContext& ctx, TaxTables tables, int id);

    const QList<QDate>& months() const { return m_months; }
    const QStringList& banks() const { return m_banks; }
    const Challan& challan() const { return m_challan; }
    Challan& header() { return m_challan; }
    const QString& lastMessage() const { return m_message; }

    // The bank master's BSR code of a bank name (blank when it has none).
    QString bankBsr(const QString& bankName) const { return tax::deposits::bankBsr(m_ctx, bankName); }
    // Chooses the salary month; the grid empties and a new challan's salary is taken as paid or
    // credited on the month's day of deduction.
    void setMonth(const QDate& month);
    // "View Employee": computes the month's tax through `compute` (the tax run), then lists the
    // lines of a new challan. False with lastMessage when the month is missing or nothing could
    // be listed.
    bool viewEmployees(ChallanKind kind, const std::function<QString()>& compute);
    // Lists the lines of a new challan without computing first.
    bool refreshLines(ChallanKind kind);

    // The employee lines; blank rows follow them up to fifteen rows, then always one more. A blank
    // row holds nothing and takes nothing.
    int lineCount() const { return int(m_challan.lines.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The Deposited column takes "Y" or "N" (any case); anything else is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The manual correction of a line ("Ok"): its four amounts; the totals follow at once.
    void setLineAmounts(int row, double salary, double tds, double surcharge, double cess);
    // Adds the month's TDS line of an employee by hand ("Add Manual Emp.").
    ManualResult addManual(int empId);
    void setInterest(double v);
    void setOther(double v);
    // The totals of the deposited lines.
    const ChallanTotals& totals() const { return m_challan.totals; }
    // Saves the challan as the boxes and the grid hold it; the totals are worked again first.
    SaveResult save();
    // The nil challan of the month typed.
    NilResult createNil(const QString& typed);

private:
    void recomputeTotals();
    payroll::PayrollContext m_ctx;
    TaxTables m_tables;
    QList<QDate> m_months;
    QStringList m_banks;
    Challan m_challan;
    QString m_message;
};

} // namespace zorv::tax::deposits
