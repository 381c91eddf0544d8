#pragma once
#include "platform/db/database.h"

#include <QAbstractTableModel>
#include <utility>
#include <vector>

// The earlier user-role form's model: one user's Add, Modify and Delete marks on the 77 items of
// the legacy menu table, kept in the older rights table USERROLE, one main menu at a time. The
// rights the program enforces (USERPER) are not touched: nothing reads USERROLE.
namespace zorv::older {

enum class UserShown {
    Blank,         // no user name: nothing shown
    Invalid,       // no such user: "Invalid User Name..."
    Administrator, // holds every right: nothing to edit
    Shown,
};

class UserRoleModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Menu, Add, Modify, Delete, ColumnCount };

    explicit UserRoleModel(QObject* parent = nullptr);

    // The tabs; each shows the rows whose main-menu name is its caption (letter case aside).
    static QStringList tabs();
    // The legacy menu table: the caption ("&" included) and the main-menu name of each of the 77
    // items, in row order (SRNO is the row number + 1).
    static const std::vector<std::pair<QString, QString>>& menuCaptions();

    // Shows the user of this name (as the database compares names) on the first tab, after writing
    // or refreshing the user's 77 rows (captions and main-menu names; the marks are kept).
    UserShown Validate_Event_of_User(const db::Database& db, const QString& userName);
    // Shows the current user's rows of that main menu.
    void Refresh_Grid(const QString& mainMenu);

    int userId() const { return m_userId; }
    const QString& tab() const { return m_tab; }

    // Turns a mark "Y" into one blank and anything else into "Y", and writes the row at once;
    // false (with lastError()) when the column holds no mark or the write failed.
    bool toggle(int row, int column);
    const QString& lastError() const { return m_error; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    db::Database m_db;
    int m_userId = 0;
    QString m_tab;
    QString m_error;
    struct Row {
        qint64 id = 0;
        QString menu, add, modify, del;
    };
    std::vector<Row> m_rows;
};

} // namespace zorv::older
