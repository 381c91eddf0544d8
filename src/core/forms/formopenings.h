#pragma once
#include "core/menutable.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace zorv {

class MenuForm;
class MAINF;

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

} // namespace zorv
