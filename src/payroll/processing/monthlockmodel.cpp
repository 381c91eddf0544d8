#include "payroll/processing/monthlockmodel.h"

#include "foundation/context/monthlock.h"
#include "platform/db/database.h"

#include <QSqlRecord>
#include <algorithm>
#include <memory>

namespace zorv::payroll::processing {

MonthLockModel::MonthLockModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void MonthLockModel::load(const PayrollContext& ctx)
{
    beginResetModel();
    m_ctx = ctx;
    m_editable = false;
    m_rows.clear();
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, MONTH_ID, MONTH_NAME, LOCKYN FROM MONTH_LOCK ORDER BY MONTH_ID, ID"))) {
        Row row;
        row.id = r.value(0).toLongLong();
        row.monthId = r.value(1).toInt();
        row.monthName = r.value(2).toString().trimmed();
        row.locked = row.marked = r.value(3).toInt() == 1;
        m_rows.push_back(row);
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](const Row& a, const Row& b) { return monthOf(a.monthId) < monthOf(b.monthId); });
    endResetModel();
}

int MonthLockModel::rowOfMonth(int monthId) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].monthId == monthId)
            return i;
    return -1;
}

QString MonthLockModel::lockEffect()
{
    return QStringLiteral("A locked month cannot be processed or settled, and none of its inputs can be changed. "
                          "Its held salaries can still be released and its cheque numbers updated, "
                          "since those follow the payment of a closed month.");
}

QDate MonthLockModel::monthOf(int monthId) const
{
    const QDate start = m_ctx.fyStart.isValid() ? m_ctx.fyStart : QDate(m_ctx.monthStart.year(), 4, 1);
    return QDate(monthId >= start.month() ? start.year() : start.year() + 1, monthId, 1);
}

void MonthLockModel::setEditable(bool on)
{
    beginResetModel();
    m_editable = on;
    endResetModel();
}

bool MonthLockModel::setMarked(int row, bool locked)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    m_rows[size_t(row)].marked = locked;
    Q_EMIT dataChanged(index(row, Locked), index(row, Locked));
    return true;
}

MonthLockModel::Result MonthLockModel::save()
{
    std::vector<int> changed;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].marked != m_rows[size_t(i)].locked)
            changed.push_back(i);
    return write(changed);
}

MonthLockModel::Result MonthLockModel::unlock(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return {Outcome::NoRow, QStringLiteral("Select a month first."), 0};
    m_rows[size_t(row)].marked = false;
    if (!m_rows[size_t(row)].locked)
        return {Outcome::NothingChanged, QString(), 0};
    return write({row});
}

MonthLockModel::Result MonthLockModel::write(const std::vector<int>& rows)
{
    if (rows.empty())
        return {Outcome::NothingChanged, QString(), 0};
    std::vector<std::unique_ptr<MonthLock>> held;
    for (int i : rows) {
        MonthWrite w = lockMonthForWrite(m_ctx, monthOf(m_rows[size_t(i)].monthId));
        if (!w.ok())
            return {Outcome::Busy, w.refusal, 0};
        held.push_back(std::move(w.lock));
    }
    {
        db::Transaction tx(m_ctx.db);
        for (int i : rows)
            m_ctx.db.execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = ? WHERE ID = ?"), {m_rows[size_t(i)].marked ? 1 : 0, m_rows[size_t(i)].id});
        tx.commit();
    }
    for (int i : rows) {
        m_rows[size_t(i)].locked = m_rows[size_t(i)].marked;
        Q_EMIT dataChanged(index(i, 0), index(i, ColumnCount - 1));
    }
    return {Outcome::Done, QString(), int(rows.size())};
}

int MonthLockModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MonthLockModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MonthLockModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    if (index.column() == Locked) {
        if (role == Qt::CheckStateRole)
            return r.marked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole)
            return r.marked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.column() == MonthId)
        return r.monthId;
    const QDate month = monthOf(r.monthId);
    return month.isValid() ? QStringLiteral("%1 %2").arg(r.monthName).arg(month.year()) : r.monthName;
}

QVariant MonthLockModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case MonthId: return QStringLiteral("Month Id");
    case MonthName: return QStringLiteral("Month Name");
    case Locked: return QStringLiteral("Lock");
    default: return {};
    }
}

Qt::ItemFlags MonthLockModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Locked && m_editable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool MonthLockModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Locked || !m_editable || (role != Qt::CheckStateRole && role != Qt::EditRole))
        return false;
    const bool locked = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
    return setMarked(index.row(), locked);
}

} // namespace zorv::payroll::processing

#include "moc_monthlockmodel.cpp"
