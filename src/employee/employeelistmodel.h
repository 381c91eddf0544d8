#pragma once
#include "employee/employeelist.h"
#include "foundation/context/payrollcontext.h"

#include <QAbstractTableModel>
#include <vector>

namespace zorv::employee {

// The rows of the employee list: EMP_ID (hidden), name, code, father's name, designation.
class EmployeeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads the employees of the user's locations in the order the sort setting asks; an empty
    // list without the right to view it.
    void load(const payroll::PayrollContext& ctx, const QString& sortSetting, bool mayView);
    void setRows(std::vector<EmployeeListRow> rows);
    const std::vector<EmployeeListRow>& rows() const { return m_rows; }
    // The employee of a row; 0 outside the list.
    qint64 empIdAt(int row) const;
    // The row of the employee whose name equals the text (any case); 0 when none, -1 for an empty list.
    int rowOfName(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<EmployeeListRow> m_rows;
};

} // namespace zorv::employee
