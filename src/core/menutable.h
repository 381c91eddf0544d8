#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace zorv {

class MenuForm;
class MAINF;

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

// How a handler reports an error that escapes it.
enum class HandlerErrors {
    Standard,         // the standard "Error Message" box
    Silent,           // ends the handler, nothing shown
    NumberAndText,    // plain box: error number, line break, description
    DescriptionOnly,  // plain box with the description alone
};

// How a menu item opens its form. `order` lists the steps, separated by blanks:
//   G  refuse with "Form Already Used..." when the form is open and visible
//   T  first: disable Toolbar1; second: enable it again
//   D  / D2  decorate the form (Set_Form_Picture / Set_Form_Picture_2)
//   M  set the mode fields   L  run the load routines   H  set LTITLE   C  set the window caption
//   R  apply the user's rights   V  the next adjustment of `views`
//   S  show modeless   Sm  show modal
// Toolbar1 is enabled on every way out.
struct FormOpening {
    QString item;
    QString form;
    QString order;
    std::vector<std::pair<QString, QString>> mode;   // mode field name, value
    QStringList load;
    QString rightsKey;                              // blank: no rights step
    std::array<QString, 3> rightsButtons{QStringLiteral("Command1"), QStringLiteral("Command2"),
                                         QStringLiteral("Command4")};
    // Texts of H and C; null: the menu caption.
    std::function<QString(const MenuForm& form, const QString& caption)> title;
    std::function<QString(const MenuForm& form, const QString& caption)> windowCaption;
    std::vector<std::function<void(MenuForm&)>> views;
    // Runs before anything else; false ends the handler.
    std::function<bool(MAINF& main)> precheck;
    HandlerErrors errors = HandlerErrors::Standard;
    bool yieldAfterShow = false;   // lets the event loop run once after showing
};

// Every menu item that opens a form, by item name.
const std::vector<FormOpening>& formOpenings();
// The opening of an item, or nullptr.
const FormOpening* formOpening(const QString& item);

// A date as "MMMM-YY" (full English month name, hyphen, two-digit year): "April-19".
QString monthYearTitle(const QDate& date);

} // namespace zorv
