#include "older/userrolemodel.h"

#include <QSqlRecord>

namespace zorv::older {

UserRoleModel::UserRoleModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QStringList UserRoleModel::tabs()
{
    return {QStringLiteral("Setup"), QStringLiteral("Activity"), QStringLiteral("Reports"), QStringLiteral("Utility")};
}

QString UserRoleModel::moduleOfTab(const QString& tab)
{
    const QString t = tab.trimmed();
    if (t.compare(QLatin1String("Activity"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Activities");
    for (const QString& m : {QStringLiteral("Setup"), QStringLiteral("Reports"), QStringLiteral("Utility")})
        if (t.compare(m, Qt::CaseInsensitive) == 0)
            return m;
    return {};
}

UserShown UserRoleModel::Validate_Event_of_User(const db::Database& db, const QString& userName)
{
    m_db = db;
    m_userId = 0;
    if (userName.trimmed().isEmpty()) {
        Refresh_Grid({});
        return UserShown::Blank;
    }
    const auto user = db.row(QStringLiteral("SELECT ID, USER_NAME FROM USERMAN WHERE USER_NAME = ?"), {userName.trimmed()});
    if (!user)
        return UserShown::Invalid;
    m_userId = user->value(0).toInt();
    // The user whom the rights check lets through everywhere has nothing to edit here.
    if (security::isAdministrator(user->value(1).toString())) {
        Refresh_Grid({});
        return UserShown::Administrator;
    }
    Refresh_Grid(tabs().constFirst());
    return UserShown::Shown;
}

void UserRoleModel::Refresh_Grid(const QString& tab)
{
    beginResetModel();
    m_tab = tab;
    m_rows.clear();
    const QString module = moduleOfTab(tab);
    if (m_userId > 0 && !module.isEmpty() && m_db.isOpen())
        m_rows = security::loadRights(m_db, security::RightsOwner::user(m_userId), module);
    endResetModel();
}

bool UserRoleModel::toggle(int row, int column)
{
    m_error.clear();
    if (row < 0 || row >= int(m_rows.size()) || column < Add || column > Delete)
        return false;
    security::RightsRow& r = m_rows[size_t(row)];
    bool& right = column == Add ? r.add : column == Modify ? r.edit : r.del;
    const bool on = !right;
    static const char* const columns[] = {"", "PER_ADD", "PER_EDIT", "PER_DELETE"};
    int perId = r.perId;
    try {
        db::Transaction tx(m_db);
        if (r.perId > 0) {
            m_db.execute(QStringLiteral("UPDATE USERPER SET %1 = ? WHERE PER_ID = ?").arg(QLatin1String(columns[column])), {int(on), r.perId});
        } else {
            perId = int(m_db.insert(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID, PER_ADD, PER_EDIT, PER_DELETE, PER_PRINT, PER_VIEW) "
                                                     "VALUES (?, ?, ?, ?, ?, 0, 0)"),
                                      {m_userId, r.menuId, int(column == Add && on), int(column == Modify && on), int(column == Delete && on)},
                                      QStringLiteral("PER_ID")));
        }
        tx.commit();
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
    r.perId = perId;
    right = on;
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
    return true;
}

int UserRoleModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UserRoleModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserRoleModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const security::RightsRow& r = m_rows[size_t(index.row())];
    const auto mark = [](bool on) { return on ? QStringLiteral("Y") : QString(); };
    switch (index.column()) {
    case Menu: return r.caption;
    case Add: return mark(r.add);
    case Modify: return mark(r.edit);
    case Delete: return mark(r.del);
    default: return {};
    }
}

QVariant UserRoleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {"Menu", "Add", "Modify", "Delete"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace zorv::older

#include "moc_userrolemodel.cpp"
