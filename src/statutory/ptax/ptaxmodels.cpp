/*
 * Serves the state list and one state's slabs to table views from copies held in memory. Each
 * load() refills its copy through the queries of ptaxmaster, and the other methods read only that
 * copy, so a stored change shows after the next load. The row lookups turn a view's row into a
 * state ID or slab and back.
 */
#include "statutory/ptax/ptaxmodels.h"

namespace zorv::ptax {

// Fifteen digits keep large amounts out of exponent form, where the default six would show 1500000
// as 1.5e+06, and still hide binary noise: 0.1 + 0.2 shows as 0.3.
QString amountText(double value)
{
    return QString::number(value, 'g', 15);
}

void PtaxStateListModel::load(const payroll::PayrollContext& ctx)
{
    // The rows must change between the begin and end calls. A reset makes views drop their
    // selection and indexes, so a caller that wants its row back has to find it again, for
    // instance by rowOfId.
    beginResetModel();
    m_rows = stateList(ctx);
    endResetModel();
}

// Any row outside the list, such as -1 for no current row, gives 0, which saveStateSlab answers
// with NoState.
qint64 PtaxStateListModel::stateIdAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].id : 0;
}

int PtaxStateListModel::rowOfName(const QString& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int PtaxStateListModel::rowOfId(qint64 id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

int PtaxStateListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent must report 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PtaxStateListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PtaxStateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const StateRow& r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case Id:
        return r.id;
    case Code:
        return r.code;
    case State:
        return r.name;
    default:
        return {};
    }
}

QVariant PtaxStateListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[] = {"ID", "Code", "State"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

void PtaxSlabModel::load(const payroll::PayrollContext& ctx, qint64 stateId)
{
    beginResetModel();
    m_rows.clear();
    // State 0 means none is chosen: the grid is emptied without a query.
    if (stateId)
        m_rows = stateSlabs(ctx, stateId);
    endResetModel();
}

// The pointer leads into m_rows and is good only until the next load(); copy what is needed before
// saving and reloading.
const StateSlab* PtaxSlabModel::slabAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

int PtaxSlabModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PtaxSlabModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PtaxSlabModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const StateSlab& s = m_rows[size_t(index.row())];
    // Must follow the order of the Column enum, as the column number is used as the index.
    const double values[] = {s.from, s.to, s.amount, s.amount2};
    if (index.column() < 0 || index.column() >= ColumnCount)
        return {};
    // Editing gets the plain number, display the text of amountText.
    if (role == Qt::EditRole)
        return values[index.column()];
    if (role == Qt::DisplayRole)
        return amountText(values[index.column()]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PtaxSlabModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[] = {"From ", "To", "Ptax", ""};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace zorv::ptax

#include "moc_ptaxmodels.cpp"
