/*
 * Keeps one company's announcements as a table model and writes changes back to the portal
 * database. load() sets the company code, the user and his allotted locations, which the queries
 * and saves after it depend on, so it has to come first; it ends in refresh(), which fills the
 * rows the view shows. save() and removeTicked() work on the database inside a transaction and
 * then call refresh(), so the rows come from a fresh read and are not patched in memory. Ticks in
 * the Delete column live only in the rows until removeTicked() collects them. An empty list of
 * allotted locations means no restriction.
 */
#include "portal/portaldb/announcements.h"
#include "foundation/entry/entryvalues.h"

#include <QSet>

namespace zorv::portal {

namespace {

// Builds the inside of an SQL IN list: 3 gives "?,?,?" and 0 gives an empty string. As an empty IN
// list is not standard SQL, the callers leave the whole condition out when they have no values.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Builds the answer for a rejected save. `saved` stays false and `id` stays 0, and `field` tells
// the caller which input the message belongs to.
AnnouncementSave refused(AnnouncementField field, const QString& text)
{
    AnnouncementSave r;
    r.field = field;
    r.refusal = text;
    return r;
}

} // namespace

AnnouncementsModel::AnnouncementsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The members are set before the first query because restricted(), allottedClause() and refresh()
// read them.
void AnnouncementsModel::load(const db::Database& portal, const QString& portalCompanyCode, const QList<int>& userLocations,
                              int userId)
{
    m_portal = portal;
    m_code = portalCompanyCode;
    m_userLocations = userLocations;
    m_userId = userId;
    m_locations.clear();
    QString sql = QStringLiteral("SELECT ID, LOCATION_NAME FROM MASTER_LOCATION WHERE COMPANY_CODE = ?");
    db::Params params{m_code};
    // The parameters are bound by position, so the IDs are added in the place the IN list has in
    // the statement. With locations 3 and 7 the condition is "ID IN (?,?)" and the parameters are
    // the company code, 3, 7.
    if (restricted()) {
        sql += QStringLiteral(" AND ID IN (%1)").arg(placeholders(int(m_userLocations.size())));
        for (int id : m_userLocations)
            params << id;
    }
    sql += QStringLiteral(" ORDER BY LOCATION_NAME, ID");
    for (const QSqlRecord& r : m_portal.rows(sql, params))
        m_locations.push_back({r.value(0).toInt(), r.value(1).toString()});
    refresh();
}

// Looks in the list that load() read, not in m_userLocations. So an unrestricted user is held to
// the company's own locations too, and an ID of another company is turned down.
bool AnnouncementsModel::allotted(int locationId) const
{
    for (const PortalLocation& l : m_locations)
        if (l.id == locationId)
            return true;
    return false;
}

// Adds the location IDs to `params` as well as returning the SQL text. The caller must already
// have added the values of all earlier question marks, and must put the text right after them. An
// unrestricted user gets an empty string and `params` is left as it was.
QString AnnouncementsModel::allottedClause(const QString& alias, db::Params& params) const
{
    if (!restricted())
        return QString();
    for (int id : m_userLocations)
        params << id;
    return QStringLiteral(" AND %1.LOCATION_ID IN (%2)").arg(alias, placeholders(int(m_userLocations.size())));
}

void AnnouncementsModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    // Before load() has handed over an open database the model simply shows no rows.
    if (m_portal.isOpen()) {
        db::Params params{m_code};
        QString sql = QStringLiteral("SELECT A.ID, A.START_DATE, A.EXPIRY_DATE, A.HEADING_NAME, A.DESCRIPTION FROM ANNOUNCEMENT A "
                                     "WHERE A.COMPANY_CODE = ? AND A.ISDELETED = 0");
        // EXISTS is used so that an announcement linked to several allotted locations still gives
        // one row, where a join would repeat it. An announcement without a live link to an
        // allotted location stays out of a restricted user's list. The company code is added a
        // second time because the inner query has its own question mark for it.
        if (restricted()) {
            params << m_code;
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM MAP_ANNOUNCEMENT_LOC M WHERE M.COMPANY_CODE = ? "
                                  "AND M.ANNOUNCEMENT_ID = A.ID AND M.ISDELETED = 0");
            sql += allottedClause(QStringLiteral("M"), params) + QLatin1Char(')');
        }
        // The ID comes last in the order so that announcements of equal date and title keep the
        // same places at each refresh.
        sql += QStringLiteral(" ORDER BY A.START_DATE, A.HEADING_NAME, A.ID");
        for (const QSqlRecord& r : m_portal.rows(sql, params)) {
            Row row;
            row.id = r.value(0).toLongLong();
            row.start = db::toDate(r.value(1));
            row.expiry = db::toDate(r.value(2));
            row.title = r.value(3).toString();
            row.description = r.value(4).toString();
            m_rows.push_back(row);
        }
    }
    endResetModel();
}

// Gives 0 for a row outside the list, the same value an AnnouncementSave carries when nothing was
// saved.
qint64 AnnouncementsModel::idAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].id : 0;
}

QList<int> AnnouncementsModel::linkedLocations(qint64 id) const
{
    // These two values belong to the question marks in the fixed part of the statement;
    // allottedClause() then adds its own behind them.
    db::Params params{m_code, id};
    const QString sql = QStringLiteral("SELECT M.LOCATION_ID FROM MAP_ANNOUNCEMENT_LOC M WHERE M.COMPANY_CODE = ? "
                                       "AND M.ANNOUNCEMENT_ID = ? AND M.ISDELETED = 0")
                        + allottedClause(QStringLiteral("M"), params) + QStringLiteral(" ORDER BY M.LOCATION_ID");
    QList<int> out;
    for (const QSqlRecord& r : m_portal.rows(sql, params))
        out << r.value(0).toInt();
    return out;
}

// The checks run in a fixed order and the first that fails decides the answer, so the user gets
// one message at a time. Those on the entry itself come before the database is touched; those that
// depend on the stored announcement follow inside the transaction, still ahead of the first write.
AnnouncementSave AnnouncementsModel::save(const AnnouncementEntry& entry, const PortalRights& rights, const QDate& today)
{
    // The trimmed texts are both checked and stored, so a title of blanks counts as missing, and
    // blanks around a title do not make it a different announcement in the search below.
    const QString title = entry.title.trimmed();
    const QString description = entry.description.trimmed();
    if (title.isEmpty())
        return refused(AnnouncementField::Title, QStringLiteral("Title is mandatory."));
    if (description.isEmpty())
        return refused(AnnouncementField::Description, QStringLiteral("Description is mandatory."));
    if (!entry.start.isValid())
        return refused(AnnouncementField::StartDate, QStringLiteral("Start Date is mandatory."));
    if (!entry.expiry.isValid())
        return refused(AnnouncementField::ExpiryDate, QStringLiteral("Expiry Date is mandatory."));
    if (const auto outside = entry::dateRefusal(entry.start, QStringLiteral("Start Date")))
        return refused(AnnouncementField::StartDate, *outside);
    if (const auto outside = entry::dateRefusal(entry.expiry, QStringLiteral("Expiry Date")))
        return refused(AnnouncementField::ExpiryDate, *outside);
    // Equal dates pass: an announcement may start and expire on the same day.
    if (entry.start > entry.expiry)
        return refused(AnnouncementField::ExpiryDate, QStringLiteral("Expiry date can not be less than the Start date."));
    // An entry with no locations passes this check, as there is nothing to compare. One foreign
    // location is enough to turn the whole save down.
    for (int id : entry.locationIds)
        if (!allotted(id))
            return refused(AnnouncementField::Locations, QStringLiteral("Location not allotted to the user."));

    // The search, the announcement and its links share one transaction, so an error halfway cannot
    // leave an announcement committed with only some of its links.
    db::Transaction tx(m_portal);
    // ISDELETED is read by no condition here, which is how a removed announcement is found again.
    // The entry carries no ID, so title and start date alone decide: if either is changed to a
    // pair not yet stored, a new announcement is added and the earlier one stays. ORDER BY ID puts
    // the oldest number first when several match.
    const QVariant found = m_portal.scalar(QStringLiteral("SELECT ID FROM ANNOUNCEMENT WHERE COMPANY_CODE = ? AND HEADING_NAME = ? "
                                                          "AND START_DATE = ? ORDER BY ID"),
                                           {m_code, title, db::dateParam(entry.start)});
    AnnouncementSave result;
    const QVariant start = db::dateParam(entry.start);
    const QVariant expiry = db::dateParam(entry.expiry);
    const QVariant day = db::dateParam(today);
    // Which right is needed depends on the search: `add` when nothing was found, `edit` otherwise,
    // also for bringing a removed announcement back.
    if (!found.isValid()) {
        if (!rights.add)
            return refused(AnnouncementField::Rights, QString());
        result.id = m_portal.insert(QStringLiteral("INSERT INTO ANNOUNCEMENT (COMPANY_CODE, HEADING_NAME, DESCRIPTION, START_DATE, "
                                                   "EXPIRY_DATE, AUSER_ID, CREATEDBY, MODIFIEDBY, CREATEDAT, MODIFIEDAT, ISDELETED) "
                                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                                    {m_code, title, description, start, expiry, m_userId, m_userId, m_userId, day, day});
        result.added = true;
    } else {
        result.id = found.toLongLong();
        if (!rights.edit)
            return refused(AnnouncementField::Rights, QString());
        if (restricted()) {
            // Another location's announcement of the same title and day is not this user's to change.
            db::Params params{m_code, result.id};
            // Two counts decide: all live links, and those at the user's locations. For a user
            // with location 3, links to 5 only give 1 and 0, which is refused; links to 3 and 5
            // give 2 and 1, which passes. With no live link at all, as after a removal, the first
            // count is 0 and the save goes on.
            const int live = m_portal.scalar(QStringLiteral("SELECT COUNT(*) FROM MAP_ANNOUNCEMENT_LOC WHERE COMPANY_CODE = ? "
                                                            "AND ANNOUNCEMENT_ID = ? AND ISDELETED = 0"),
                                             params).toInt();
            const QString mine = QStringLiteral("SELECT COUNT(*) FROM MAP_ANNOUNCEMENT_LOC M WHERE M.COMPANY_CODE = ? "
                                                "AND M.ANNOUNCEMENT_ID = ? AND M.ISDELETED = 0");
            db::Params mineParams{m_code, result.id};
            const QString mineSql = mine + allottedClause(QStringLiteral("M"), mineParams);
            if (live > 0 && m_portal.scalar(mineSql, mineParams).toInt() == 0)
                return refused(AnnouncementField::Locations, QStringLiteral("Location not allotted to the user."));
        }
        m_portal.execute(QStringLiteral("UPDATE ANNOUNCEMENT SET HEADING_NAME = ?, DESCRIPTION = ?, START_DATE = ?, EXPIRY_DATE = ?, "
                                        "AUSER_ID = ?, CREATEDBY = ?, MODIFIEDBY = ?, CREATEDAT = ?, MODIFIEDAT = ?, ISDELETED = 0 "
                                        "WHERE COMPANY_CODE = ? AND ID = ?"),
                         {title, description, start, expiry, m_userId, m_userId, m_userId, day, day, m_code, result.id});
    }

    // Remembers the locations already handled, so that one listed twice is linked once; the DELETE
    // further down uses the same set to know what to keep.
    QSet<int> selected;
    for (int locationId : entry.locationIds) {
        if (selected.contains(locationId))
            continue;
        selected.insert(locationId);
        // The link is looked up whether or not it is marked deleted. A removed link is thus made
        // live again instead of getting a second row beside it.
        const QVariant link = m_portal.scalar(QStringLiteral("SELECT ID FROM MAP_ANNOUNCEMENT_LOC WHERE COMPANY_CODE = ? "
                                                             "AND ANNOUNCEMENT_ID = ? AND LOCATION_ID = ? ORDER BY ID"),
                                              {m_code, result.id, locationId});
        if (link.isValid())
            m_portal.execute(QStringLiteral("UPDATE MAP_ANNOUNCEMENT_LOC SET ISDELETED = 0 WHERE COMPANY_CODE = ? AND ID = ?"),
                             {m_code, link});
        else
            m_portal.insert(QStringLiteral("INSERT INTO MAP_ANNOUNCEMENT_LOC (COMPANY_CODE, LOCATION_ID, ANNOUNCEMENT_ID, ISDELETED) "
                                           "VALUES (?, ?, ?, 0)"),
                            {m_code, locationId, result.id});
    }
    // A location deselected at this save loses its link; the links of locations the user does
    // not hold are not his to drop.
    db::Params params{m_code, result.id};
    // Example: with 3 selected by a user who holds 3 and 7, the conditions are "NOT IN (?)" and
    // "IN (?,?)" with the values 3, 3, 7. The link to 7 goes, and a link to 9 is left alone. With
    // nothing selected the first condition falls away, and an unrestricted user then drops all
    // links of this announcement.
    QString drop = QStringLiteral("DELETE FROM MAP_ANNOUNCEMENT_LOC WHERE COMPANY_CODE = ? AND ANNOUNCEMENT_ID = ?");
    if (!selected.isEmpty()) {
        drop += QStringLiteral(" AND LOCATION_ID NOT IN (%1)").arg(placeholders(int(selected.size())));
        for (int id : selected)
            params << id;
    }
    if (restricted()) {
        drop += QStringLiteral(" AND LOCATION_ID IN (%1)").arg(placeholders(int(m_userLocations.size())));
        for (int id : m_userLocations)
            params << id;
    }
    m_portal.execute(drop, params);
    // The commit comes before refresh(), so the list is read from what has been stored.
    tx.commit();

    result.saved = true;
    refresh();
    return result;
}

AnnouncementRemoval AnnouncementsModel::removeTicked(const PortalRights& rights)
{
    AnnouncementRemoval result;
    // The IDs are copied out first because refresh() rebuilds the rows and the ticks go with them.
    QList<qint64> ids;
    for (const Row& r : m_rows)
        if (r.ticked)
            ids << r.id;
    // Nothing ticked is not a refusal: the list is read again and the result shows 0 removed,
    // whatever rights the user has.
    if (ids.isEmpty()) {
        refresh();
        return result;
    }
    // A refusal returns without refresh(), so the ticks stay as the user set them.
    if (!rights.del) {
        result.refusedForRights = true;
        return result;
    }
    db::Transaction tx(m_portal);
    for (qint64 id : ids) {
        // `removed` adds up what the statement on ANNOUNCEMENT returns; the links marked below are
        // not counted.
        result.removed += m_portal.execute(QStringLiteral("UPDATE ANNOUNCEMENT SET ISDELETED = 1 WHERE COMPANY_CODE = ? AND ID = ?"),
                                           {m_code, id});
        m_portal.execute(QStringLiteral("UPDATE MAP_ANNOUNCEMENT_LOC SET ISDELETED = 1 WHERE COMPANY_CODE = ? AND ANNOUNCEMENT_ID = ?"),
                         {m_code, id});
    }
    tx.commit();
    refresh();
    return result;
}

int AnnouncementsModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so Qt's models answer 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AnnouncementsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnnouncementsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    if (role == Qt::CheckStateRole && index.column() == Delete)
        return r.ticked ? Qt::Checked : Qt::Unchecked;
    // The edit role hands out the two dates as QDate values, while the display role gives them as
    // text. The other columns fall through to the switch below and answer both roles alike.
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case StartDate: return r.start;
        case ExpiryDate: return r.expiry;
        default: break;
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    // The serial number is the place in the list, counted from 1, and not stored, so it changes
    // when rows come or go.
    case SrNo: return index.row() + 1;
    case StartDate: return r.start.toString(QStringLiteral("dd/MM/yyyy"));
    case ExpiryDate: return r.expiry.toString(QStringLiteral("dd/MM/yyyy"));
    case Title: return r.title;
    case Description: return r.description;
    case View: return r.id;
    default: return {};
    }
}

QVariant AnnouncementsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case SrNo: return QStringLiteral("SrNo.");
    case StartDate: return QStringLiteral("Start Date");
    case ExpiryDate: return QStringLiteral("Expiry Date");
    case EndDate: return QStringLiteral("End Date");
    case Title: return QStringLiteral("Title");
    case Description: return QStringLiteral("Description");
    case Location: return QStringLiteral("Location");
    case Delete: return QStringLiteral("Delete");
    case View: return QStringLiteral("View");
    default: return {};
    }
}

Qt::ItemFlags AnnouncementsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only the Delete cells can be ticked; the others can be selected but not edited.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Delete)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool AnnouncementsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The tick is the one thing a view can change here, and a call for another column or role is
    // answered with false.
    if (!index.isValid() || index.column() != Delete || role != Qt::CheckStateRole || index.row() >= int(m_rows.size()))
        return false;
    // Changes the row in memory only; the database learns of it in removeTicked(). A partly
    // checked state counts as not ticked.
    m_rows[size_t(index.row())].ticked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

} // namespace zorv::portal

#include "moc_announcements.cpp"
