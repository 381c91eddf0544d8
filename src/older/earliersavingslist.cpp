#include "older/earliersavingslist.h"

#include "older/earliersheetmodel.h"

#include <QSqlRecord>

namespace zorv::older {

EarlierSavingsListModel::EarlierSavingsListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void EarlierSavingsListModel::load(const payroll::PayrollContext& ctx)
{
    beginResetModel();
    m_deptDesig.clear();
    m_list.load(ctx, true);
    if (ctx.db.isOpen())
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, DEPT_NAME, DESIG_NAME FROM VEMP")))
            m_deptDesig.insert(r.value(0).toInt(), {r.value(1).toString(), r.value(2).toString()});
    endResetModel();
}

int EarlierSavingsListModel::rowNamed(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < m_list.rowCount(); ++i)
        if (m_list.rowAt(i)->name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int EarlierSavingsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(m_list.rowCount(), kMinimumRows);
}

int EarlierSavingsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EarlierSavingsListModel::data(const QModelIndex& index, int role) const
{
    const auto* r = m_list.rowAt(index.row());
    if (!r || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const auto dd = m_deptDesig.value(r->id);
    switch (index.column()) {
    case SNo: return serialText(index.row() + 1);
    case Name: return r->name;
    case Father: return r->father;
    case Department: return dd.first;
    case Designation: return dd.second;
    case Code: return r->code;
    case Id: return r->id;
    default: return {};
    }
}

QVariant EarlierSavingsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {"SNo.", "Employee Name", "Father Name", "Department", "Designation", "Emp. Code", "ID"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace zorv::older

#include "moc_earliersavingslist.cpp"
