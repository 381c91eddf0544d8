/*
 * Checks two calculations of menu state without building a window. menuAvailability takes a flat
 * list of entries and a test for usable items and gives an on/off map by name;
 * workingMenuVisibility takes the log-on state and the companion flags and gives pairs of name and
 * visibility. The tree is not stored as such: order and depth imply it, an entry belonging to the
 * nearest menu above it that is one level shallower. Small hand-made lists cover the rules, and
 * the program's own table is run through them as well.
 */
#include "core/menustate.h"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

// The same text fills both string fields, so the name a test looks up is the one it passed in.
MenuEntry menu(int depth, const char* name)
{
    return {MenuEntry::Kind::Menu, depth, QLatin1String(name), QLatin1String(name)};
}

MenuEntry item(int depth, const char* name)
{
    return {MenuEntry::Kind::Item, depth, QLatin1String(name), QLatin1String(name)};
}

MenuEntry separator(int depth)
{
    return {MenuEntry::Kind::Separator, depth, QString(), QString()};
}

// A name missing from the list fails the test on its own. Returning false alone would let
// EXPECT_FALSE pass for a menu that was never set.
bool shown(const std::vector<std::pair<QString, bool>>& list, const char* name)
{
    for (const auto& [n, on] : list)
        if (n == QLatin1String(name))
            return on;
    ADD_FAILURE() << "not set: " << name;
    return false;
}

} // namespace

// A menu is available through what it holds: an inner menu when an item (however deep) is, a
// top menu whenever it holds anything.
TEST(MenuState, MenusAreAvailableThroughTheirItems)
{
    // Only a1 and f1 are usable. f1 turns on mnuF and, through it, mnuE; b1 is not usable, so mnuB
    // is off. mnuG holds just a separator and is off, and so is mnuC, which holds nothing. mnuH
    // stays on although its one item is not usable, because it is a top menu.
    const std::vector<MenuEntry> entries = {
        menu(0, "mnuA"), item(1, "a1"), menu(1, "mnuB"), item(2, "b1"), separator(2),
        menu(0, "mnuC"),
        menu(0, "mnuD"), item(1, "d1"), menu(1, "mnuE"), menu(2, "mnuF"), item(3, "f1"), menu(1, "mnuG"), separator(2),
        menu(0, "mnuH"), item(1, "h1"),
    };
    const QStringList usable{QStringLiteral("a1"), QStringLiteral("f1")};
    const QHash<QString, bool> a = menuAvailability(entries, [&](const MenuEntry& e) { return usable.contains(e.name); });
    struct Case {
        const char* name;
        bool available;
    };
    // The map is keyed by the upper-cased name: mnuA is found as MNUA.
    const Case cases[] = {{"A1", true},    {"B1", false},  {"MNUB", false}, {"MNUA", true},  {"MNUC", false},
                          {"D1", false},   {"F1", true},   {"MNUF", true},  {"MNUE", true},  {"MNUG", false},
                          {"MNUD", true},  {"H1", false},  {"MNUH", true}};
    for (const Case& c : cases) {
        // value() gives false for a missing key, so without this check the rows that expect false
        // would pass even if the entry had been left out.
        ASSERT_TRUE(a.contains(QLatin1String(c.name))) << c.name;
        EXPECT_EQ(a.value(QLatin1String(c.name)), c.available) << c.name;
    }
    // With no item usable, inner menus go off but the top menus stay.
    const QHash<QString, bool> none = menuAvailability(entries, [](const MenuEntry&) { return false; });
    EXPECT_FALSE(none.value(QStringLiteral("MNUE")));
    EXPECT_FALSE(none.value(QStringLiteral("MNUF")));
    EXPECT_TRUE(none.value(QStringLiteral("MNUD")));
}

// Every menu of the program's own table with an item in it is available when all items are.
TEST(MenuState, TheProgramsMenusAreAvailableWhenTheirItemsAre)
{
    const std::vector<MenuEntry>& entries = mainMenuEntries();
    const QHash<QString, bool> a = menuAvailability(entries, [](const MenuEntry&) { return true; });
    // Writing i + 1 < size() keeps the look-ahead in range and copes with an empty table, where
    // size() - 1 would wrap round. Only the entry right after a menu is examined, so a menu that
    // opens with a separator or an inner menu is passed over.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (entries[i].kind == MenuEntry::Kind::Menu && entries[i + 1].depth == entries[i].depth + 1
            && entries[i + 1].kind == MenuEntry::Kind::Item) {
            EXPECT_TRUE(a.value(entries[i].name.toUpper())) << entries[i].name.toStdString();
        }
}

TEST(MenuState, WorkingMenusFollowTheLogOnAndTheCompanions)
{
    const auto loggedOn = workingMenuVisibility(true, {});
    for (const char* name : {"mnuSetup", "mnuReports", "mnuCompClose", "mnuLogOff"})
        EXPECT_TRUE(shown(loggedOn, name)) << name;
    for (const char* name : {"mnuLogOn", "mnuRestore", "mnuAddon", "mnuAssetManagement", "mnuASSETYEAREND", "MnuPFTrust"})
        EXPECT_FALSE(shown(loggedOn, name)) << name;

    // Three flags bring up four menus, so flags and menus do not pair off one to one.
    const auto withCompanions = workingMenuVisibility(true, {true, true, true});
    for (const char* name : {"mnuAddon", "mnuAssetManagement", "mnuASSETYEAREND", "MnuPFTrust"})
        EXPECT_TRUE(shown(withCompanions, name)) << name;

    // Logged off, a present companion is hidden with the working menus; log-on and restore show.
    const auto loggedOff = workingMenuVisibility(false, {true, true, true});
    for (const char* name : {"mnuSetup", "mnuCompClose", "mnuLogOff", "mnuAddon", "MnuPFTrust"})
        EXPECT_FALSE(shown(loggedOff, name)) << name;
    EXPECT_TRUE(shown(loggedOff, "mnuLogOn"));
    EXPECT_TRUE(shown(loggedOff, "mnuRestore"));
}
