/*
 * Answers what a user may do and maintains the tables behind the answer: the menu master, the
 * rights per user or user type, and the locations allotted to a user. A question about a right
 * passes the administrator by without a look at the database and otherwise joins the menu item
 * with the user's rights row; whatever is missing on the way counts as no right. The rights grid
 * is loaded and saved by a pair of functions that must agree on table, owner and module scope.
 * Rights refer to menu items by ID, so the menu master has to be filled first.
 */
#include "security/userrights.h"

#include "foundation/common/commonfunctions.h"
#include "core/menutable.h"
#include "platform/db/database.h"
#include "schema/seeds.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

namespace zorv::security {

namespace {

// A column name cannot be bound as a parameter and is joined into the SQL text, so it comes from
// these constants alone. The last return covers a value outside the enum.
const char* rightColumn(Right r)
{
    switch (r) {
    case Right::Add: return "PER_ADD";
    case Right::Edit: return "PER_EDIT";
    case Right::Delete: return "PER_DELETE";
    case Right::Print: return "PER_PRINT";
    case Right::View: return "PER_VIEW";
    }
    return "PER_VIEW";
}

// A null comes from an item for which the outer join found no rights row; it reads as no right.
bool flag(const QSqlRecord& r, int i)
{
    return !r.isNull(i) && r.value(i).toInt() != 0;
}

// The module scope of a save or display: "ALL" means every module; a blank module is the scope of
// the items without a module, for the display and the save alike.
bool allModules(const QString& module)
{
    return module.trimmed().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Letter case does not matter, but blanks do: the name is not trimmed here, which is why saveUser
// trims it before asking.
bool isAdministrator(const QString& userName)
{
    const QString name = userName.toUpper();
    return name == QLatin1String("ADMIN") || name == schema::adminUserName().toUpper();
}

bool hasRight(const db::Database& company, int userId, const QString& userName, const QString& menuName, Right right)
{
    // Comes first, so the administrator has every right even when no company is open or the menu
    // item is not in MENUMST.
    if (isAdministrator(userName))
        return true;
    if (!company.isOpen() || userId == 0)
        return false;
    // With the outer join an item without a rights row still gives a row, holding null, and an
    // unknown item gives none; both end as false.
    const QString sql = QStringLiteral("SELECT USERPER.") + QLatin1String(rightColumn(right))
        + QStringLiteral(" FROM MENUMST LEFT JOIN USERPER ON USERPER.MENU_ID = MENUMST.ID AND USERPER.USER_ID = ? "
                         "WHERE MENUMST.MENU_NAME = ?");
    const auto row = company.row(sql, {userId, menuName});
    return row && flag(*row, 0);
}

bool hasRight(const Session& session, const QString& menuName, Right right)
{
    return hasRight(session.companyDb(), session.userId(), session.userName(), menuName, right);
}

MenuRights menuRights(const Session& session, const QString& menuName)
{
    return {hasRight(session, menuName, Right::Add), hasRight(session, menuName, Right::Edit),
            hasRight(session, menuName, Right::Delete)};
}

// Holds a function instead of a session, so each question is put to the session that is current at
// that moment and a new log-on needs no new object.
UserRights::UserRights(std::function<SessionPtr()> current)
    : m_current(std::move(current))
{
}

MenuRights UserRights::rights(const QString& menuName) const
{
    const SessionPtr s = m_current ? m_current() : nullptr;
    // Without a function or a session, the default-constructed MenuRights is returned.
    return s ? menuRights(*s, menuName) : MenuRights{};
}

bool UserRights::has(const QString& menuName, Right right) const
{
    const SessionPtr s = m_current ? m_current() : nullptr;
    return s && hasRight(*s, menuName, right);
}

QString rightRefusedText()
{
    return QStringLiteral("You do not have the right to do this...");
}

// Matches the whole caption, letter case included, after the caller has removed the "&". Any other
// caption gives a blank, which tells Create_Menu_Master that the entry is no module heading.
QString moduleOfCaption(const QString& caption)
{
    static const QStringList modules = {QStringLiteral("Company"),  QStringLiteral("Setup"),      QStringLiteral("Activities"),
                                        QStringLiteral("Reports"),  QStringLiteral("Mustroll"),   QStringLiteral("Contractor"),
                                        QStringLiteral("PF Trust"), QStringLiteral("Utility"),    QStringLiteral("Windows"),
                                        QStringLiteral("Help")};
    return modules.contains(caption) ? caption : QString();
}

// The entries must come in menu order, because an entry belongs to the module heading last seen:
// after "&Setup", the entries that follow are stored under Setup until the next heading arrives.
// Rows of MENUMST whose names are not among the entries are left as they are.
void Create_Menu_Master(const db::Database& db, const std::vector<MenuEntry>& entries)
{
    QString module;
    for (const MenuEntry& e : entries) {
        // Skipped before the heading test, so such an entry cannot change the module either.
        if (e.caption.right(3) == QLatin1String("***"))
            continue;
        QString caption = e.caption;
        // The "&" only marks the shortcut key in a menu caption; left in, "&Setup" would not be
        // recognised as a heading.
        caption.remove(QLatin1Char('&'));
        const QString named = moduleOfCaption(caption);
        if (!named.isEmpty())
            module = named;
        // Each row is stored on its own: a failure keeps the rows stored before it.
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM MENUMST WHERE MENU_NAME = ?"), {e.name});
        // A known item is updated in place to keep its ID, because the rights rows point to it by
        // MENU_ID.
        if (id.isValid() && !id.isNull())
            db.execute(QStringLiteral("UPDATE MENUMST SET CAPTION_NAME = ?, MENU_NAME = ?, MODULE = ?, VISIBLE = 1 WHERE ID = ?"),
                       {caption, e.name, module, id});
        else
            db.execute(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME, MODULE, VISIBLE) VALUES (?, ?, ?, 1)"),
                       {caption, e.name, module});
    }
}

// Reads the view rights of the whole menu in one query. An item without a rights row is absent
// from the result, which differs from an entry holding false. The keys are upper case, so a lookup
// must use upper case as well.
QHash<QString, bool> menuViewRights(const db::Database& company, int userId)
{
    QHash<QString, bool> view;
    if (company.isOpen()) {
        const auto rows = company.rows(QStringLiteral("SELECT MENUMST.MENU_NAME, USERPER.PER_VIEW FROM MENUMST, USERPER "
                                                      "WHERE MENUMST.ID = USERPER.MENU_ID AND USERPER.USER_ID = ? ORDER BY MENUMST.ID"),
                                       {userId});
        for (const QSqlRecord& r : rows) {
            const QString key = r.value(0).toString().toUpper();
            // When names differ only in letter case, the row with the lowest menu ID wins.
            if (!view.contains(key))
                view.insert(key, flag(r, 1));
        }
    }
    return view;
}

// Turns the allotted locations into a condition for employee queries. Locations 3 and 7 give the
// list "3,7" and the filter " AND EMP.LOCATION IN(?,?)" with 3 and 7 as parameters. The filter
// begins with AND, so it has to follow an existing WHERE. A user without allotments gets the scope
// as constructed, with no filter set here.
LocationScope userLocationScope(const db::Database& company, int userId)
{
    LocationScope scope;
    const auto rows = company.rows(QStringLiteral("SELECT LOCATION_ID FROM USERLOCATION WHERE USER_ID = ? ORDER BY ID"), {userId});
    if (rows.empty())
        return scope;
    QStringList ids;
    QStringList marks;
    db::Params params;
    for (const QSqlRecord& r : rows) {
        ids << QString::number(r.value(0).toLongLong());
        marks << QStringLiteral("?");
        params << r.value(0).toLongLong();
    }
    scope.list = ids.join(QLatin1Char(','));
    scope.filter = SqlFragment{QStringLiteral(" AND EMP.LOCATION IN(") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), params};
    return scope;
}

// Shorter than the list in moduleOfCaption: Mustroll, Contractor and PF Trust have no choice of
// their own, and their items show under ALL.
QStringList rightsModules()
{
    return {QStringLiteral("ALL"),     QStringLiteral("Company"), QStringLiteral("Setup"), QStringLiteral("Activities"),
            QStringLiteral("Reports"), QStringLiteral("Utility"), QStringLiteral("Windows"), QStringLiteral("Help")};
}

std::vector<RightsRow> loadRights(const db::Database& db, const RightsOwner& owner, const QString& module)
{
    // Users and user types keep their rights in tables of the same shape, so one query serves
    // both; only the table, the owner column and the bound value differ.
    const bool user = owner.kind == RightsOwner::Kind::User;
    const QString table = user ? QStringLiteral("USERPER") : QStringLiteral("PERMST");
    const QString ownerColumn = user ? QStringLiteral("USER_ID") : QStringLiteral("USER_TYPE");
    const QVariant ownerValue = user ? QVariant(owner.userId) : QVariant(owner.userType);
    // The owner is tested in the join condition, not in the WHERE, so items for which the owner
    // has no row yet still appear, with all flags off.
    QString sql = QStringLiteral("SELECT MENUMST.ID, MENUMST.CAPTION_NAME, T.PER_ADD, T.PER_EDIT, T.PER_DELETE, T.PER_PRINT, "
                                 "T.PER_VIEW, T.PER_ID FROM MENUMST LEFT JOIN ")
        + table + QStringLiteral(" T ON T.MENU_ID = MENUMST.ID AND T.") + ownerColumn
        + QStringLiteral(" = ? WHERE MENUMST.VISIBLE = 1 AND MENUMST.CAPTION_NAME <> '-'");
    db::Params params{ownerValue};
    // The owner's placeholder stands in the join, ahead of the module's, so the module must be
    // added second.
    if (!allModules(module)) {
        sql += QStringLiteral(" AND MENUMST.MODULE = ?");
        params << module.trimmed();
    }
    sql += QStringLiteral(" ORDER BY MENUMST.ID, T.PER_ID");
    std::vector<RightsRow> out;
    // Every joined row is a grid row: a type holding two rows for one item shows both, and the save
    // writes the later one's flags into the item's first row and deletes the other.
    for (const QSqlRecord& r : db.rows(sql, params)) {
        RightsRow row;
        row.menuId = r.value(0).toInt();
        row.caption = r.value(1).toString();
        row.add = flag(r, 2);
        row.edit = flag(r, 3);
        row.del = flag(r, 4);
        row.print = flag(r, 5);
        row.view = flag(r, 6);
        // 0 marks an item without a stored row.
        row.perId = r.isNull(7) ? 0 : r.value(7).toInt();
        out.push_back(row);
    }
    return out;
}

// Brings the stored rows in line with the grid: rows of known items are updated, new items
// inserted, and whatever the grid did not touch within the module is deleted. The caller must
// therefore pass the complete grid of that module; an empty one removes all of the owner's rights
// there.
void saveRights(const db::Database& db, const RightsOwner& owner, const QString& module, const std::vector<RightsRow>& rows)
{
    const bool user = owner.kind == RightsOwner::Kind::User;
    const QString table = user ? QStringLiteral("USERPER") : QStringLiteral("PERMST");
    const QString ownerColumn = user ? QStringLiteral("USER_ID") : QStringLiteral("USER_TYPE");
    const QVariant ownerValue = user ? QVariant(owner.userId) : QVariant(owner.userType);

    QString scope;
    db::Params scopeParams;
    // Repeats the item filter of loadRights, so that saving one module leaves the rights of the
    // other modules alone. For ALL the scope stays blank and covers all of the owner's rows.
    if (!allModules(module)) {
        scope = QStringLiteral(" AND MENU_ID IN (SELECT ID FROM MENUMST WHERE VISIBLE = 1 AND CAPTION_NAME <> '-' AND MODULE = ?)");
        scopeParams << module.trimmed();
    }

    db::Transaction tx(db);
    // The same values serve both SELECTs below, so both must keep the owner before the module.
    db::Params params{ownerValue};
    params += scopeParams;
    QHash<int, qint64> existing; // menu id -> first row id
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT PER_ID, MENU_ID FROM ") + table + QStringLiteral(" WHERE ")
                                           + ownerColumn + QStringLiteral(" = ?") + scope + QStringLiteral(" ORDER BY PER_ID"),
                                       params)) {
        const int menuId = r.value(1).toInt();
        // The rows come by rising PER_ID, so the lowest one is remembered for each item.
        if (!existing.contains(menuId))
            existing.insert(menuId, r.value(0).toLongLong());
    }
    QSet<qint64> kept;
    for (const RightsRow& row : rows) {
        if (row.menuId <= 0)
            continue;
        const db::Params flags{int(row.add), int(row.edit), int(row.del), int(row.print), int(row.view)};
        const auto it = existing.constFind(row.menuId);
        if (it != existing.constEnd()) {
            db::Params p = flags;
            // Follows the placeholders: five flags, owner, menu item, and last the row to change.
            p << ownerValue << row.menuId << *it;
            db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET PER_ADD = ?, PER_EDIT = ?, PER_DELETE = ?, PER_PRINT = ?, "
                                                                          "PER_VIEW = ?, ")
                           + ownerColumn + QStringLiteral(" = ?, MENU_ID = ? WHERE PER_ID = ?"),
                       p);
            kept.insert(*it);
        } else {
            db::Params p{ownerValue, row.menuId};
            p += flags;
            const qint64 id = db.insert(QStringLiteral("INSERT INTO ") + table + QLatin1String(" (") + ownerColumn
                                            + QStringLiteral(", MENU_ID, PER_ADD, PER_EDIT, PER_DELETE, PER_PRINT, PER_VIEW) "
                                                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                        p, QStringLiteral("PER_ID"));
            // Remembered so that a second grid row for the same item updates this row instead of
            // inserting another.
            existing.insert(row.menuId, id);
            kept.insert(id);
        }
    }
    // Read again after the writes, so new rows are in the result too; they are spared because
    // their IDs are in `kept`. If rows 5, 6 and 8 were stored and the grid touched 5 and 8, row 6
    // is deleted.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT PER_ID FROM ") + table + QStringLiteral(" WHERE ") + ownerColumn
                                           + QStringLiteral(" = ?") + scope,
                                       params)) {
        const qint64 id = r.value(0).toLongLong();
        if (!kept.contains(id))
            db.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE PER_ID = ?"), {id});
    }
    tx.commit();
}

// The inner join supplies the names and leaves out allotments whose location no longer exists,
// whereas userLocationScope reads USERLOCATION alone and still counts them.
std::vector<LocationAllotment> userLocations(const db::Database& db, int userId)
{
    std::vector<LocationAllotment> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT USERLOCATION.ID, USERLOCATION.LOCATION_ID, LOCATION.LOCATION "
                                                      "FROM USERLOCATION INNER JOIN LOCATION ON USERLOCATION.LOCATION_ID = LOCATION.ID "
                                                      "WHERE USERLOCATION.USER_ID = ? ORDER BY USERLOCATION.ID"),
                                       {userId}))
        out.push_back({r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toString()});
    return out;
}

QString addUserLocation(const db::Database& db, int userId, const QString& locationName)
{
    const qint64 locationId = CommonFunctions::Id_Of_Name(db, QStringLiteral("LOCATION"), QStringLiteral("ID"),
                                                          QStringLiteral("LOCATION"), locationName);
    // 0 means that no location has this name.
    if (locationId == 0)
        return QStringLiteral("Invalid Location...");
    // Compared by ID, so a spelling that leads to the same location is also found to be a
    // duplicate. The returned text is the refusal; blank means that the row was added.
    for (const LocationAllotment& a : userLocations(db, userId))
        if (a.locationId == locationId)
            return QStringLiteral("Already Exists...");
    db.execute(QStringLiteral("INSERT INTO USERLOCATION (USER_ID, LOCATION_ID) VALUES (?, ?)"), {userId, locationId});
    return {};
}

// Takes the ID of the allotment row, as userLocations returns it first, not the ID of the
// location.
void deleteUserLocation(const db::Database& db, qint64 allotmentId)
{
    db.execute(QStringLiteral("DELETE FROM USERLOCATION WHERE ID = ?"), {allotmentId});
}

} // namespace zorv::security
