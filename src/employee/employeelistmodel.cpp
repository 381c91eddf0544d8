/*
 * Serves the employee list to Qt views as a read-only table. load() and setRows() replace all rows
 * at once inside a model reset, and the other methods read that one vector. The column order in
 * data(), the headings in headerData() and the count of 5 must be changed together.
 */
#include "employee/employeelistmodel.h"

namespace zorv::employee {

void EmployeeListModel::load(const payroll::PayrollContext& ctx, const QString& sortSetting, bool mayView)
{
    // Without the right no query is run, and rows from an earlier load are cleared too.
    setRows(mayView ? loadEmployeeList(ctx, sortSetting) : std::vector<EmployeeListRow>{});
}

void EmployeeListModel::setRows(std::vector<EmployeeListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

qint64 EmployeeListModel::empIdAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].empId : 0;
}

int EmployeeListModel::rowOfName(const QString& name) const
{
    if (m_rows.empty())
        return -1;
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (m_rows[size_t(r)].name.compare(name, Qt::CaseInsensitive) == 0)
            return r;
    // Row 0 can also be a real match, so this result alone does not tell whether the name was
    // found. Of several equal names the loop above returns the topmost.
    return 0;
}

int EmployeeListModel::rowCount(const QModelIndex& parent) const
{
    // The rows have no children, and a table model must report 0 under a valid parent.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EmployeeListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant EmployeeListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const EmployeeListRow& r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0: return r.empId;
    case 1: return r.name;
    case 2: return r.code;
    case 3: return r.father;
    case 4: return r.designation;
    }
    return {};
}

QVariant EmployeeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 5)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const headings[] = {"EMP_ID", "Emp Name", "Emp. Code", "Father Name", "Designation"};
    return QLatin1String(headings[section]);
}

} // namespace zorv::employee

#include "moc_employeelistmodel.cpp"
