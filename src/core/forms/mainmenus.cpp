/*
 * Builds the menu bar and Toolbar1 of the main window from two tables, then keeps their actions
 * shown, hidden, enabled or disabled. Clicks leave as signals carrying an item name or a button
 * number, so the handlers live elsewhere. Each action carries two flags, and every change of a
 * flag goes through applyEnabled(), which enables the action only when both are true. Locking
 * works apart from this, on the toolbar as a whole.
 */
#include "core/forms/mainmenus.h"
#include "core/menustate.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace zorv {

namespace {

// Kept as separate properties so that refreshing availability never gives back an item denied to
// the user, and allowing an item never enables an unavailable one.
constexpr const char* kAvailable = "zorvAvailable";
constexpr const char* kAllowed = "zorvAllowed";

} // namespace

MainMenus::MainMenus(QMainWindow& window)
    : QObject(&window)
{
    std::vector<QMenu*> parents;   // parents[d] is the menu at depth d
    for (const MenuEntry& e : mainMenuEntries()) {
        // Cuts the path back to this entry's ancestors, so parents.back() is its direct parent:
        // after menus at depths 0 and 1 the path holds two, and an entry at depth 1 cuts it to
        // one. Only menus may stand at depth 0, and a depth may not skip a level, or the path
        // would be padded with null pointers.
        parents.resize(static_cast<size_t>(e.depth));
        QAction* action = nullptr;
        if (e.kind == MenuEntry::Kind::Menu) {
            QMenu* m = e.depth == 0 ? window.menuBar()->addMenu(e.caption) : parents.back()->addMenu(e.caption);
            m->setObjectName(e.name);
            action = m->menuAction();
            parents.push_back(m);
        } else if (e.kind == MenuEntry::Kind::Separator) {
            action = parents.back()->addSeparator();
        } else {
            action = parents.back()->addAction(e.caption);
            const QString name = e.name;
            connect(action, &QAction::triggered, this, [this, name] { Q_EMIT itemTriggered(name); });
        }
        action->setObjectName(e.name);
        action->setVisible(!e.hidden);
        action->setProperty(kAllowed, true);
        action->setProperty(kAvailable, true);
        m_items.push_back(action);
        // Upper-case keys make item() ignore case; for a repeated name the later entry wins the
        // lookup.
        m_byName.insert(e.name.toUpper(), action);
    }

    m_toolbar = window.addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolbar->setMovable(false);
    int index = 0;
    for (const ToolbarButton& b : toolbarButtons()) {
        ++index;
        QAction* a = m_toolbar->addAction(b.caption);
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(index));
        a->setProperty("Key", b.tag);
        a->setProperty("Tag", b.tag);
        a->setProperty(kAllowed, true);
        a->setProperty(kAvailable, true);
        connect(a, &QAction::triggered, this, [this, index] { Q_EMIT toolbarTriggered(index); });
        m_toolbarActions.push_back(a);
    }
}

QAction* MainMenus::item(const QString& name) const
{
    return m_byName.value(name.trimmed().toUpper());
}

void MainMenus::setAvailable(QAction* action, bool available, const QString& reason)
{
    action->setProperty(kAvailable, available);
    action->setToolTip(available ? QString() : reason);
    applyEnabled(action);
}

void MainMenus::applyEnabled(QAction* action)
{
    action->setEnabled(action->property(kAvailable).toBool() && action->property(kAllowed).toBool());
}

void MainMenus::refresh(const std::function<bool(const MenuEntry&)>& itemAvailable, const QString& reason)
{
    const QHash<QString, bool> available = menuAvailability(mainMenuEntries(), itemAvailable);
    for (const MenuEntry& e : mainMenuEntries())
        if (e.kind != MenuEntry::Kind::Separator)
            if (QAction* a = item(e.name))
                setAvailable(a, available.value(e.name.toUpper()), reason);
    // A toolbar button follows the availability of its item (not the item's per-user state).
    for (QAction* b : m_toolbarActions) {
        // Needs the loop above to have run, since it reads the flag just stored there. A tag
        // without an item leaves its button unavailable.
        const QAction* it = item(b->property("Tag").toString());
        setAvailable(b, it && it->property(kAvailable).toBool(), reason);
    }
}

void MainMenus::setAllowed(const QString& name, bool allowed)
{
    if (QAction* a = item(name)) {
        a->setProperty(kAllowed, allowed);
        applyEnabled(a);
    }
}

void MainMenus::setToolbarAllowed(bool allowed, const QString& menuName)
{
    for (QAction* a : m_toolbarActions)
        if (menuName.trimmed().isEmpty()
            || a->property("Tag").toString().compare(menuName.trimmed(), Qt::CaseInsensitive) == 0) {
            a->setProperty(kAllowed, allowed);
            applyEnabled(a);
        }
}

void MainMenus::lockToolbar()
{
    // Locks nest: after two locks the first unlock leaves the count at 1 and the toolbar disabled,
    // the second enables it.
    if (m_toolbarLocks++ == 0)
        m_toolbar->setEnabled(false);
}

void MainMenus::unlockToolbar()
{
    // A surplus unlock is ignored, so the count cannot fall below zero.
    if (m_toolbarLocks > 0 && --m_toolbarLocks == 0)
        m_toolbar->setEnabled(true);
}

void MainMenus::setShown(const std::vector<std::pair<QString, bool>>& shown)
{
    for (const auto& [name, on] : shown)
        if (QAction* a = item(name))
            a->setVisible(on);
}

} // namespace zorv

#include "moc_mainmenus.cpp"
