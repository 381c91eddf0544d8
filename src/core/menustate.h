#pragma once
#include "core/menutable.h"

#include <QHash>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

// What the main window's menus show: which entries can be used and which working menus are
// shown after a log-on or log-off.
namespace zorv {

// Availability of every entry of `entries` by its upper-cased name. An item is available when
// `itemAvailable` says so; an inner menu when one of its items or inner menus is (separators
// do not count); a top menu whenever it holds any entry (its items are filled by later parts).
QHash<QString, bool> menuAvailability(const std::vector<MenuEntry>& entries,
                                      const std::function<bool(const MenuEntry&)>& itemAvailable);

// Which companion programs and files are present in the program folder.
struct CompanionPresence {
    bool addon = false;     // the add-on reports program
    bool assets = false;    // the asset management program
    bool pfTrust = false;   // the PF trust marker file
};

// The working menus shown (`working` true, a company is open) or hidden, and the log-on and
// restore items the other way round: (item name, shown), in the order they are set. An item of
// a companion program that is absent stays hidden.
std::vector<std::pair<QString, bool>> workingMenuVisibility(bool working, const CompanionPresence& present);

} // namespace zorv
