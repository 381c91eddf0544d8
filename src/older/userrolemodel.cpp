/*
 * Serves one user's menu rights from USERROLE as a table model and keeps those rows in step with a
 * fixed caption table. Validate_Event_of_User() has to come first: it stores the database handle
 * and the user's id, brings the user's rows up to date and ends in Refresh_Grid(), which loads one
 * main menu into m_rows. The view reads m_rows through data(), and toggle() writes a single mark
 * to the database before changing it in m_rows. A later change of tab needs only Refresh_Grid().
 */
#include "older/userrolemodel.h"

#include "platform/db/dberror.h"

#include "security/userrights.h"

#include <QSqlRecord>

namespace zorv::older {

UserRoleModel::UserRoleModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The first entry is the tab that Validate_Event_of_User() opens. The COMPANY group of
// menuCaptions() has no tab here, so its three rows are written for a user but appear under none
// of these captions.
QStringList UserRoleModel::tabs()
{
    return {QStringLiteral("Setup"), QStringLiteral("Activity"), QStringLiteral("Reports"), QStringLiteral("Utility")};
}

// Position is the key: entry n - 1 belongs to SRNO n, and stored marks stay with their SRNO.
// Inserting, removing or moving a caption would put existing marks against another item. Captions
// are not unique ("&User Manager" is both 3 and 20), so they cannot serve as the key. REPORTS has
// two ranges, 30 to 70 and 75 to 77, with UTILITY at 71 to 74 between them.
const std::vector<std::pair<QString, QString>>& UserRoleModel::menuCaptions()
{
    static const std::vector<std::pair<QString, QString>> table = [] {
        const std::pair<const char*, std::vector<const char*>> groups[] = {
            {"COMPANY", {"&Modify Company...", "&Delete Company...", "&User Manager"}},
            {"SETUP",
             {"Employee Master", "Earning/Deductions/Perquisites", "Investment Head", "Leaves", "Location Master/Professional Tax Configuration",
              "Loan Heads", "City", "Department", "Designation", "Grade", "Bank", "Company Configuration", "Holiday", "Cost Center",
              "Quarterly Acknowledgement", "Shift", "&User Manager"}},
            {"ACTIVITY",
             {"Process Salary", "Attendance", "Savings / Exemption /  Other Income", "TDS Deposit", "ESIC Deposit",
              "Incentive / Commission / Bonus Entry", "Loan Allocation", "Increment / Update Salary Structure", "Full and final settlement"}},
            {"REPORTS",
             {"Salary Slip", "Salary Slip With Computation", "Salary Register (Cross-Tab Format)", "Salary Register (Column Format)",
              "Cost Center (Cross-Tab Format)", "Salary Expenditure", "Profession Tax (Slab Wise)", "Professional Tax (Employee Wise)",
              "Reimbursement/Perk Statement", "Reimbursement Balance", "Bank Statement-I", "Bank Statement-II", "Cash/Cheque/DD Statement",
              "Annual Sheet (Employee Wise)", "Arrear Sheet", "Incentive / Commission Slip", "PF Statement", "Form-3A", "Form-3A(Revised)",
              "Form-6A", "Form-12A", "PF Challan", "Form-5", "Form-10", "Eligibility Register", "Computation", "Computation With Salary Slip",
              "Form-16", "E-TDS", "Form 12BA", "ESIC Statement", "Form-7", "ESI Challan", "GSLI Statement", "Leave Balance Statement",
              "Monthly Leave Statement", "Over Time Register (OT Module)", "Export Master To Excel ", "ITR-1", "Full & Final Settlement",
              "Overtime Register"}},
            {"UTILITY",
             {"Controls", "Import Masters From Previous Financial Year", "Import Reimbursement / Leave For Web Site", "Export Data To Talvin"}},
            {"REPORTS", {"Annual Sheet (Summary)", "Computation / TDS Summary", "Form-16 (Excel)"}},
        };
        std::vector<std::pair<QString, QString>> out;
        for (const auto& [group, captions] : groups)
            for (const char* caption : captions)
                out.emplace_back(QString::fromLatin1(caption), QString::fromLatin1(group));
        return out;
    }();
    return table;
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
    // The user's 77 rows: the first row of each number is refreshed, a missing one added.
    {
        // The rows are written in one transaction, which is committed before Refresh_Grid() reads
        // them back.
        db::Transaction tx(db);
        const auto& captions = menuCaptions();
        // SRNO counts from 1 and the vector from 0: n = 21 takes captions[20], "Process Salary" in
        // ACTIVITY.
        for (int n = 1; n <= int(captions.size()); ++n) {
            const auto& [caption, group] = captions[size_t(n - 1)];
            // MIN(ID) yields a row even when nothing matches, holding NULL, so the test below
            // needs isNull() as well as isValid(). Where a number has duplicates, the lowest ID is
            // the one refreshed.
            const QVariant id =
                db.scalar(QStringLiteral("SELECT MIN(ID) FROM USERROLE WHERE USER_ID = ? AND SRNO = ?"), {m_userId, n});
            if (id.isValid() && !id.isNull())
                db.execute(QStringLiteral("UPDATE USERROLE SET MAIN_MENU = ?, MENU = ? WHERE ID = ?"), {group, caption, id});
            else
                db.insert(QStringLiteral("INSERT INTO USERROLE (USER_ID, MENU, MENU_ADD, MENU_MODIFY, MENU_DELETE, MAIN_MENU, SRNO) "
                                         "VALUES (?, ?, '', '', '', ?, ?)"),
                          {m_userId, caption, group, n});
        }
        tx.commit();
    }
    Refresh_Grid(tabs().constFirst());
    // The administrator holds every right: the rows are kept, the grid shows none.
    if (security::isAdministrator(user->value(1).toString()))
        return UserShown::Administrator;
    return UserShown::Shown;
}

// An empty main menu, no current user or a closed database leaves the grid empty. Both sides of
// the comparison are upper-cased, so the tab "Reports" finds rows stored as REPORTS, those of both
// its SRNO ranges.
void UserRoleModel::Refresh_Grid(const QString& mainMenu)
{
    beginResetModel();
    m_tab = mainMenu;
    m_rows.clear();
    if (m_userId > 0 && !mainMenu.isEmpty() && m_db.isOpen())
        for (const QSqlRecord& r : m_db.rows(QStringLiteral("SELECT ID, MENU, MENU_ADD, MENU_MODIFY, MENU_DELETE FROM USERROLE "
                                                            "WHERE USER_ID = ? AND UPPER(MAIN_MENU) = ? ORDER BY ID"),
                                             {m_userId, mainMenu.toUpper()}))
            m_rows.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                              r.value(4).toString()});
    endResetModel();
}

// The column doubles as the index into the column-name table below, so the order of the Column
// enum and of that table must stay the same: Modify is 2 and gives MENU_MODIFY. The range check
// keeps the empty entry for Menu from reaching the statement.
bool UserRoleModel::toggle(int row, int column)
{
    m_error.clear();
    if (row < 0 || row >= int(m_rows.size()) || column < Add || column > Delete)
        return false;
    Row& r = m_rows[size_t(row)];
    QString& mark = column == Add ? r.add : column == Modify ? r.modify : r.del;
    // A new row starts with an empty mark, so successive toggles give "Y", " ", "Y".
    const QString next = mark == QLatin1String("Y") ? QStringLiteral(" ") : QStringLiteral("Y");
    static const char* const columns[] = {"", "MENU_ADD", "MENU_MODIFY", "MENU_DELETE"};
    try {
        m_db.execute(QStringLiteral("UPDATE USERROLE SET %1 = ? WHERE ID = ?").arg(QLatin1String(columns[column])), {next, r.id});
    } catch (const db::DbError& e) {
        m_error = e.dbText();   // the database's own description, without the statement
        return false;
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
    // Reached only when the write went through; after a failure the grid still shows the old mark.
    mark = next;
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
    return true;
}

int UserRoleModel::rowCount(const QModelIndex& parent) const
{
    // A flat table has no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UserRoleModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserRoleModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1 and is caught here too.
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case Menu: return r.menu;
    case Add: return r.add;
    case Modify: return r.modify;
    case Delete: return r.del;
    default: return {};
    }
}

QVariant UserRoleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers come from the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {"Menu", "Add", "Modify", "Delete"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace zorv::older

#include "moc_userrolemodel.cpp"
