#include "payroll/processing/releasemodel.h"

#include "foundation/context/monthlock.h"
#include "foundation/money/money.h"
#include "platform/db/database.h"

#include <QLocale>
#include <QSqlRecord>
#include <algorithm>

namespace zorv::payroll::processing {

ReleaseModel::ReleaseModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QList<QDate> ReleaseModel::processedMonths(const PayrollContext& ctx)
{
    QList<QDate> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT MONTH FROM ATT WHERE MONTH IS NOT NULL ORDER BY MONTH DESC"))) {
        const QDate d = db::toDate(r.value(0));
        const QDate first(d.year(), d.month(), 1);
        if (d.isValid() && !out.contains(first))
            out << first;
    }
    return out;
}

void ReleaseModel::load(const PayrollContext& ctx, const QDate& month)
{
    beginResetModel();
    m_ctx = ctx;
    m_month = month.isValid() ? QDate(month.year(), month.month(), 1) : QDate();
    m_rows.clear();
    if (m_month.isValid()) {
        const QDate last = m_month.addMonths(1).addDays(-1);
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ATT.ID, ATT.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, ATT.NET_EARNING, ATT.HOLDYN, "
                                                              "ATT.STOPYN, EMP.LOCATION FROM ATT INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID "
                                                              "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? ORDER BY EMP.EMP_CODE, ATT.ID"),
                                               {db::dateParam(m_month), db::dateParam(last)})) {
            if (!ctx.locationAllowed(r.value(7).toInt()))
                continue;
            Row row;
            row.attId = r.value(0).toLongLong();
            row.empId = r.value(1).toInt();
            row.code = r.value(2).toString();
            row.name = r.value(3).toString();
            row.netPay = r.value(4).toDouble();
            row.hold = r.value(5).toInt() == 1;
            row.stop = r.value(6).toInt() == 1;
            m_rows.push_back(row);
        }
    }
    endResetModel();
}

bool ReleaseModel::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    Row& r = m_rows[size_t(row)];
    // Only a held or stopped month can be released.
    if (ticked && !r.hold && !r.stop)
        return false;
    r.ticked = ticked;
    Q_EMIT dataChanged(index(row, Release), index(row, Release));
    return true;
}

bool ReleaseModel::anyHeld() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.hold || r.stop; });
}

QString ReleaseModel::nothingHeldText() const
{
    const QString month = m_month.isValid() ? QLocale(QLocale::English).toString(m_month, QStringLiteral("MMMM-yyyy")) : QStringLiteral("this month");
    return QStringLiteral("No salary of %1 is held or stopped: there is nothing to release.").arg(month);
}

ReleaseModel::Result ReleaseModel::release()
{
    if (!anyHeld())
        return {Outcome::NothingHeld, nothingHeldText(), 0};
    std::vector<qint64> ids;
    for (const Row& r : m_rows)
        if (r.ticked)
            ids.push_back(r.attId);
    if (ids.empty())
        return {Outcome::NothingTicked, QStringLiteral("Tick the employees whose salary is to be released."), 0};
    const MonthWrite lock = lockMonthForWrite(m_ctx, m_month);
    if (!lock.ok())
        return {Outcome::Busy, lock.refusal, 0};
    {
        db::Transaction tx(m_ctx.db);
        for (qint64 id : ids)
            m_ctx.db.execute(QStringLiteral("UPDATE ATT SET HOLDYN = 0, STOPYN = 0 WHERE ID = ?"), {id});
        tx.commit();
    }
    const QDate month = m_month;
    const PayrollContext ctx = m_ctx;
    load(ctx, month);
    return {Outcome::Released, QString(), int(ids.size())};
}

int ReleaseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReleaseModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReleaseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    if (index.column() == Release) {
        if (role == Qt::CheckStateRole)
            return r.ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == NetPay)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case EmpCode: return r.code;
    case EmpName: return r.name;
    case NetPay: return role == Qt::EditRole ? QVariant(r.netPay) : QVariant(QString::number(money::twoDecimals(r.netPay), 'f', 2));
    case Hold: return r.hold ? QStringLiteral("Y") : QStringLiteral("N");
    case Stop: return r.stop ? QStringLiteral("Y") : QStringLiteral("N");
    default: return {};
    }
}

QVariant ReleaseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Release: return QStringLiteral("Release");
    case EmpCode: return QStringLiteral("Emp. Code");
    case EmpName: return QStringLiteral("Emp Name");
    case NetPay: return QStringLiteral("Net Pay");
    case Hold: return QStringLiteral("Hold");
    case Stop: return QStringLiteral("Stop");
    default: return {};
    }
}

Qt::ItemFlags ReleaseModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Row& r = m_rows[size_t(index.row())];
    if (index.column() == Release && (r.hold || r.stop))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ReleaseModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Release || role != Qt::CheckStateRole)
        return false;
    return setTicked(index.row(), value.toInt() == Qt::Checked);
}

} // namespace zorv::payroll::processing

#include "moc_releasemodel.cpp"
