#pragma once
#include "statutory/ptax/ptaxmaster.h"

#include <QAbstractTableModel>
#include <vector>

// The rows of the state master's two screens: the state list and one state's slab grid.
namespace zorv::ptax {

class PtaxStateListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Code, State, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void load(const payroll::PayrollContext& ctx);
    qint64 stateIdAt(int row) const;
    // The row of the state of that name (without regard to case), -1 when none.
    int rowOfName(const QString& name) const;
    int rowOfId(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<StateRow> m_rows;
};

class PtaxSlabModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { From, To, Ptax, Ptax2, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    // The state's stored slabs.
    void load(const payroll::PayrollContext& ctx, qint64 stateId);
    const StateSlab* slabAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<StateSlab> m_rows;
};

// A number as the entry boxes show it: its shortest decimal text.
QString amountText(double value);

} // namespace zorv::ptax
