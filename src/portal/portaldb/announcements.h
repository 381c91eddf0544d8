#pragma once
#include "platform/db/database.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <vector>

// The portal's news items and announcements of one company (ANNOUNCEMENT) and the portal
// locations each is meant for (MAP_ANNOUNCEMENT_LOC over MASTER_LOCATION). Every statement is
// limited to the portal company code, and a user with allotted locations sees, links and removes
// only announcements of those locations.
namespace zorv::portal {

// The user's rights on the screen's menu item, checked again by each command.
struct PortalRights {
    bool add = false;
    bool edit = false;
    bool del = false;
};

struct PortalLocation {
    int id = 0;
    QString name;
};

struct AnnouncementEntry {
    QString title;
    QString description;
    QDate start;          // invalid: not entered
    QDate expiry;
    QList<int> locationIds;
};

enum class AnnouncementField { None, Title, Description, StartDate, ExpiryDate, Locations, Rights };

struct AnnouncementSave {
    bool saved = false;
    QString refusal;      // the system's message; blank for a refusal for want of a right
    AnnouncementField field = AnnouncementField::None;
    qint64 id = 0;        // the announcement saved
    bool added = false;   // a new announcement (else an existing one edited or brought back)
};

struct AnnouncementRemoval {
    int removed = 0;
    bool refusedForRights = false;
};

class AnnouncementsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // EndDate and Location are hidden and stay empty; View (hidden) holds the announcement's ID;
    // Blank is the narrow empty column at the end.
    enum Column { SrNo, StartDate, ExpiryDate, EndDate, Title, Description, Location, Delete, View, Blank, ColumnCount };

    explicit AnnouncementsModel(QObject* parent = nullptr);

    // Reads the company's portal locations (the allotted ones when `userLocations` is not empty)
    // and its live announcements. Throws db::DbError.
    void load(const db::Database& portal, const QString& portalCompanyCode, const QList<int>& userLocations, int userId);
    // Reads the announcements again; the Delete ticks are cleared.
    void refresh();

    const std::vector<PortalLocation>& locations() const { return m_locations; }
    qint64 idAt(int row) const;
    // The live location links of an announcement that the user may see.
    QList<int> linkedLocations(qint64 id) const;

    // Saves an entry: found by company, title and start date (also when removed, which brings it
    // back), else added. The selected locations are linked; a location deselected loses its link.
    // One transaction; refusals write nothing.
    AnnouncementSave save(const AnnouncementEntry& entry, const PortalRights& rights, const QDate& today);
    // Marks every ticked announcement and its links deleted; the rows stay. One transaction.
    AnnouncementRemoval removeTicked(const PortalRights& rights);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Row {
        qint64 id = 0;
        QDate start;
        QDate expiry;
        QString title;
        QString description;
        bool ticked = false;
    };

    bool restricted() const { return !m_userLocations.isEmpty(); }
    bool allotted(int locationId) const;
    // The restriction of a query on MAP_ANNOUNCEMENT_LOC (alias `alias`) to the allotted locations.
    QString allottedClause(const QString& alias, db::Params& params) const;

    db::Database m_portal;
    QString m_code;
    QList<int> m_userLocations;
    int m_userId = 0;
    std::vector<PortalLocation> m_locations;
    std::vector<Row> m_rows;
};

} // namespace zorv::portal
