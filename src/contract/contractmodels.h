#pragma once
#include "contract/contractlabour.h"

#include <QAbstractTableModel>
#include <vector>

// The rows the contract windows show, as table models. Column 0 of each is the serial number
// ("01", "02", ...); the keys stay in the records, never in a hidden column.
namespace zorv::contract {

// The contract grid: every contract, or those running on a day.
class ContractListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SNo, Project, Site, Contractor, Designation, Days, FromDate, ToDate, NoEmp, WorkingHour, RatePerDay, ColumnCount };
    // Blank rows below the records fill the grid up to this many rows.
    static constexpr int kMinimumRows = 23;
    using QAbstractTableModel::QAbstractTableModel;
    int recordCount() const { return int(m_rows.size()); }
    void load(const db::Database& db, const QDate& runningOn = {});
    const Contract* contractAt(int row) const;
    int rowOfId(qint64 id) const;   // -1 when not listed

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Contract> m_rows;
};

// The workers of one contract.
class WorkerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SNo, Name, Designation, Address, Phone, ColumnCount };
    static constexpr int kMinimumRows = 17;
    using QAbstractTableModel::QAbstractTableModel;
    int recordCount() const { return int(m_rows.size()); }
    void load(const db::Database& db, qint64 contractId);
    const Worker* workerAt(int row) const;
    int rowOfName(const QString& name) const;   // the name as written, case counts; -1 when not listed

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Worker> m_rows;
};

// One day's attendance of a contract's workers, edited in place: the mark takes A, P or L (or
// blank: not marked), the figures a number of 0 or more. A refused entry leaves the cell as it
// was and is kept in lastRefusal().
class AttendanceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SNo, Name, FatherName, Mark, OtHours, Advance, Incentive, ColumnCount };
    // At least this many rows, and always one blank row below the last worker.
    static constexpr int kMinimumRows = 24;
    using QAbstractTableModel::QAbstractTableModel;
    int recordCount() const { return int(m_rows.size()); }
    void load(const db::Database& db, qint64 contractId, const QDate& day);
    const std::vector<AttendanceLine>& lines() const { return m_rows; }
    int rowOfName(const QString& name) const;
    const QString& lastRefusal() const { return m_refusal; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void refused(const QString& message);

private:
    std::vector<AttendanceLine> m_rows;
    QString m_refusal;
};

// The lines of a bill with its total, worked from the attendance or read from a stored bill.
class BillLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SNo, Project, Site, Desig, Qty, Rate, Amount, ColumnCount };
    static constexpr int kMinimumRows = 6;
    using QAbstractTableModel::QAbstractTableModel;
    int recordCount() const { return int(m_rows.size()); }
    void setLines(std::vector<BillLine> lines);
    const std::vector<BillLine>& lines() const { return m_rows; }
    double total() const { return billTotal(m_rows); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<BillLine> m_rows;
};

// The bill list, newest number first.
class BillListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SNo, Number, Date, Contractor, Amount, ColumnCount };
    static constexpr int kMinimumRows = 23;
    using QAbstractTableModel::QAbstractTableModel;
    int recordCount() const { return int(m_rows.size()); }
    void load(const db::Database& db);
    const Bill* billAt(int row) const;
    int rowOfNumber(int number) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Bill> m_rows;
};

// "01", "02", ... "100".
QString serialText(int n);
// Money as shown in the grids: two decimals.
QString amountText(double amount);

} // namespace zorv::contract
