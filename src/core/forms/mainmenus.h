#pragma once
#include "core/menutable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;

namespace zorv {

// The main window's menu bar and Toolbar1, built from the menu table: one QAction per entry,
// named after it, enabled while it is both available (something handles it) and allowed (the
// user's rights); a toolbar button follows its item's availability.
class MainMenus : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(QMainWindow& window);

    // A menu item or menu by name (compared without regard to case), or nullptr.
    QAction* item(const QString& name) const;
    QList<QAction*> items() const { return m_items; }
    QToolBar* toolbar() const { return m_toolbar; }

    // Decides every entry's availability from its items' (see menuAvailability).
    void refresh(const std::function<bool(const MenuEntry&)>& itemAvailable, const QString& reason);
    void setAllowed(const QString& name, bool allowed);
    // The toolbar buttons of a menu item (every button for a blank name) allowed or not.
    void setToolbarAllowed(bool allowed, const QString& menuName);
    // Toolbar1 is disabled while any lock is held.
    void lockToolbar();
    void unlockToolbar();
    // Shows or hides items by name.
    void setShown(const std::vector<std::pair<QString, bool>>& shown);

Q_SIGNALS:
    void itemTriggered(const QString& name);
    // Button `index` (1 to 16) of Toolbar1.
    void toolbarTriggered(int index);

private:
    void setAvailable(QAction* action, bool available, const QString& reason);
    void applyEnabled(QAction* action);

    QToolBar* m_toolbar = nullptr;
    QList<QAction*> m_items;
    QHash<QString, QAction*> m_byName;
    QList<QAction*> m_toolbarActions;
    int m_toolbarLocks = 0;
};

// Holds one lock of Toolbar1 for a scope.
class ToolbarLock {
public:
    explicit ToolbarLock(MainMenus& menus)
        : m_menus(menus)
    {
        m_menus.lockToolbar();
    }
    ~ToolbarLock() { release(); }
    ToolbarLock(const ToolbarLock&) = delete;
    ToolbarLock& operator=(const ToolbarLock&) = delete;
    void release()
    {
        if (m_held) {
            m_held = false;
            m_menus.unlockToolbar();
        }
    }

private:
    MainMenus& m_menus;
    bool m_held = true;
};

} // namespace zorv
