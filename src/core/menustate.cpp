/*
 * Decides what the main menus show: which entries can be used, worked out from the flat,
 * depth-marked entry list, and which named menus are visible with or without an open company. Both
 * functions only compute results from their arguments; applying them to a window is left to the
 * caller.
 */
#include "core/menustate.h"

namespace zorv {

QHash<QString, bool> menuAvailability(const std::vector<MenuEntry>& entries,
                                      const std::function<bool(const MenuEntry&)>& itemAvailable)
{
    QHash<QString, bool> available;
    for (const MenuEntry& e : entries)
        if (e.kind == MenuEntry::Kind::Item)
            available.insert(e.name.toUpper(), itemAvailable(e));
    // Inner menus come after the menu that holds them: go backwards so that a menu's inner
    // menus are decided before it.
    for (size_t i = entries.size(); i-- > 0;) {
        const MenuEntry& menu = entries[i];
        if (menu.kind != MenuEntry::Kind::Menu)
            continue;
        // Stays false when nothing lies below the menu, so the empty top menu `mnuHelp` comes out
        // as unavailable.
        bool any = false;
        // The run of deeper entries after a menu is its whole content; it ends at the first entry
        // of the same or a lesser depth.
        for (size_t j = i + 1; j < entries.size() && entries[j].depth > menu.depth; ++j) {
            const MenuEntry& child = entries[j];
            if (child.depth != menu.depth + 1)
                continue;
            if (menu.depth == 0)
                any = true;
            else if (child.kind != MenuEntry::Kind::Separator && available.value(child.name.toUpper()))
                any = true;
        }
        available.insert(menu.name.toUpper(), any);
    }
    return available;
}

// With `working` true and no add-on present, `mnuAddon` gets false and `mnuSetup` true. Entries
// not named here, such as `mnuExit`, do not appear in the result.
std::vector<std::pair<QString, bool>> workingMenuVisibility(bool working, const CompanionPresence& present)
{
    std::vector<std::pair<QString, bool>> shown;
    shown.emplace_back(QStringLiteral("mnuAddon"), working && present.addon);
    shown.emplace_back(QStringLiteral("mnuAssetManagement"), working && present.assets);
    shown.emplace_back(QStringLiteral("mnuASSETYEAREND"), working && present.assets);
    shown.emplace_back(QStringLiteral("MnuPFTrust"), working && present.pfTrust);
    for (const char* name : {"mnuSetup", "mnuActivity", "mnuReports", "mnuutility", "mnuCompNew", "mnuCompMod", "mnuCompDel",
                             "mnuCompClose", "mnuCompUse", "mnuUserMan", "mnuBackup", "mnuSep1", "mnuSep2", "mnuSep3",
                             "mnuLogOff"})
        shown.emplace_back(QLatin1String(name), working);
    shown.emplace_back(QStringLiteral("mnuLogOn"), !working);
    shown.emplace_back(QStringLiteral("mnuRestore"), !working);
    return shown;
}

} // namespace zorv
