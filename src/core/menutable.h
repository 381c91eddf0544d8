#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace zorv {

// One entry of the main window's menu tree, listed depth-first (each menu before its items).
struct MenuEntry {
    enum class Kind { Menu, Item, Separator };
    Kind kind;
    int depth;          // 0 for the top menus
    QString name;       // the item's identity: rights key, toolbar Tag, QAction objectName
    QString caption;    // as shown, with its '&' marks
    bool hidden = false; // hidden when the window is designed (captions ending in "***")
};

// The menu bar in order.
const std::vector<MenuEntry>& mainMenuEntries();

// The menus that hold an item, outermost first, by name; empty for a top menu or an unknown name
// (compared without regard to case).
QStringList menuParents(const QString& itemName);

// One button of Toolbar1: caption and the menu item it stands for (its Key and Tag).
struct ToolbarButton {
    QString caption;
    QString tag;
};
const std::vector<ToolbarButton>& toolbarButtons();

// A date as "MMMM-YY" (full English month name, hyphen, two-digit year): "April-19".
QString monthYearTitle(const QDate& date);

} // namespace zorv
