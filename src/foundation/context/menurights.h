#pragma once
#include <QHash>
#include <QString>

namespace zorv {

// A user's add, edit and delete rights on one menu item.
struct MenuRights {
    bool add = false;
    bool edit = false;
    bool del = false;
};

// Where the rights of the logged-on user come from (the user tables of the company database).
class RightsSource {
public:
    virtual ~RightsSource() = default;
    // Rights on the menu item of that name; all false when the item or the user has no row.
    virtual MenuRights rights(const QString& menuName) const = 0;
};

// Rights held in memory: the administrator has every right, another user those given per item.
class FixedRights : public RightsSource {
public:
    explicit FixedRights(bool administrator = false)
        : m_administrator(administrator)
    {
    }
    void setAdministrator(bool administrator) { m_administrator = administrator; }
    // Menu names compare without regard to case.
    void set(const QString& menuName, MenuRights rights) { m_rights.insert(menuName.toUpper(), rights); }
    MenuRights rights(const QString& menuName) const override;

private:
    bool m_administrator;
    QHash<QString, MenuRights> m_rights;
};

} // namespace zorv
