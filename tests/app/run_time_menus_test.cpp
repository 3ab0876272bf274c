// The run-time menus as models: the filter by platform, features and menu level, the View menu's
// source items, the help pages that must be installed, and when a refresh rebuilds what.
#include "app/run_time_menus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
// Builds menu models from a platform bit, a feature mask and a menu level, and compares their
// texts, command numbers and submenus with fixed expectations. Compiled files come in as a list
// and installed help pages through a callback, so the models can be examined without a window.
// Helpers flatten a model to texts or to a set of paths, which lets whole menu bars be compared.
// The rebuild decision is tested separately as a sequence of steps on one memory object, and the
// check mark of the platform rows has its own table.
constexpr uint32_t kRcxBit = 0x1;
constexpr uint32_t kNxtBit = 0x2;
constexpr uint32_t kTetrixBit = 0x8000;

// Lists one level only: a popup contributes its own text, and its entries need a second call on
// its children. Separators are kept as "-" so that their places are compared too.
std::vector<std::string> Texts(const MenuModel& menu) {
    std::vector<std::string> texts;
    for (const MenuItem& item : menu)
        texts.push_back(item.kind == MenuItem::Separator ? "-" : item.strText);
    return texts;
}

// Every item as "Popup/Sub/Text" ("-" for a separator), so two menus can be compared as multisets.
void Flatten(const MenuModel& menu, const std::string& strPrefix, std::multiset<std::string>& out) {
    // A popup is inserted itself and then its entries beneath its path, as with "&Robot/Debug
    // Windows" and "&Robot/Debug Windows/Datalog". Separators of one menu share a path, so only a
    // multiset keeps their number.
    for (const MenuItem& item : menu) {
        std::string strPath = strPrefix + (item.kind == MenuItem::Separator ? "-" : item.strText);
        out.insert(strPath);
        if (item.kind == MenuItem::Popup)
            Flatten(item.children, strPath + "/", out);
    }
}

// The index fixes the command, counted from 32795: prog.c gets 32795, VeltraSystem.h 32796 and
// motors.h 32797. It stays with the file even though the menu groups files by kind and lists the
// user files ahead of the system file.
const std::vector<ViewMenuSourceFile> kCompiledFiles = {
    {0, ViewMenuSourceFile::Main, "prog.c"},
    {1, ViewMenuSourceFile::System, "VeltraSystem.h"},
    {2, ViewMenuSourceFile::UserInclude, "motors.h"},
    {3, ViewMenuSourceFile::UserInclude, "sensors.h"},
};

std::multiset<std::string> WholeMenuBar(const MenuFilter& filter, bool bShowSystemIncludes) {
    std::multiset<std::string> items;
    for (int nPosition = 0; nPosition < kMenuBarPopups; ++nPosition) {
        // The View menu has a builder of its own because it also needs the compiled files and the
        // view state. For the other menus the callback reports every page as installed, so no help
        // item drops out for want of its page.
        MenuModel menu;
        if (nPosition == kMenuView)
            menu = BuildViewMenuModel(kCompiledFiles, {true, true, bShowSystemIncludes}, filter);
        else
            menu = BuildMenuBarPopupModel(nPosition, filter, [](const std::string&) { return true; });
        Flatten(menu, std::string(GetMenuBarTitle(nPosition)) + "/", items);
    }
    return items;
}

struct FileMenuCase {
    const char* pszName;
    uint32_t nPlatformBit;
    uint32_t nFeatures;
    bool bNewFileItem;
    std::vector<std::string> newSubmenu; // empty: no "New..." popup
};

class FileMenu : public testing::TestWithParam<FileMenuCase> {};

TEST_P(FileMenu, NewFileOrTheNewPopupFollowPlatformAndFeatures) {
    const FileMenuCase& c = GetParam();
    MenuModel menu = BuildMenuBarPopupModel(kMenuFile, {c.nPlatformBit, c.nFeatures, 0}, nullptr);
    const MenuItem* pNewFile = FindMenuItem(menu, 57600);
    const MenuItem* pPopup = FindPopup(menu, "New...");
    // The lookup also descends into popups, so finding 57600 would not prove that the item stands
    // at the top level. The text and the first place in the menu are therefore checked as well.
    EXPECT_EQ(c.bNewFileItem,
              pNewFile && pNewFile->strText == "New File\tCtrl+N" && menu.front().nCommand == 57600);
    if (c.newSubmenu.empty()) {
        EXPECT_EQ(nullptr, pPopup);
    } else {
        ASSERT_NE(nullptr, pPopup);
        EXPECT_EQ(c.newSubmenu, Texts(pPopup->children));
    }
    // "Open and Compile" is at index 1 in all four cases, because either the plain item or the
    // popup takes index 0, never both.
    EXPECT_EQ("Open and Compile", menu[1].strText);
    EXPECT_EQ("E&xit", menu.back().strText);
}

INSTANTIATE_TEST_SUITE_P(
    RunTimeMenus, FileMenu,
    testing::Values(FileMenuCase{"NxtBasicFeatures", kNxtBit, 0x9, true, {}},
                    FileMenuCase{"NxtFerrowin", kNxtBit, 0x10, false, {"File\tCtrl+N", "Ferrowin Template"}},
                    FileMenuCase{"Tetrix",
                                 kTetrixBit,
                                 0xd,
                                 false,
                                 {"File\tCtrl+N", "Autonomous Template", "User Control Template"}},
                    FileMenuCase{"Rcx", kRcxBit, 0x9, true, {}}),
    [](const testing::TestParamInfo<FileMenuCase>& info) { return std::string(info.param.pszName); });

TEST(RunTimeMenus, BasicToExpertOnNxtAddsExactlyTheExpertItems) {
    for (bool bShowSystem : {false, true}) {
        std::multiset<std::string> basic = WholeMenuBar({kNxtBit, 0x9, 0}, bShowSystem);
        std::multiset<std::string> expert = WholeMenuBar({kNxtBit, 0x9, 1}, bShowSystem);
        std::multiset<std::string> added, removed;
        // Both differences are needed: the first finds what the higher level adds, the second
        // shows that it takes nothing away. The multisets are already sorted, as set_difference
        // requires, and it subtracts counts, so one additional separator in the View menu appears
        // as a single "&View/-".
        std::set_difference(expert.begin(), expert.end(), basic.begin(), basic.end(),
                            std::inserter(added, added.end()));
        std::set_difference(basic.begin(), basic.end(), expert.begin(), expert.end(),
                            std::inserter(removed, removed.end()));
        std::multiset<std::string> expected = {"&Edit/Save Datalog Snapshot",
                                               "&View/-",
                                               "&View/Delete All Registry Values",
                                               "&View/Reset One Time Warning Flags",
                                               "&Robot/Hexadecimal",
                                               "&Robot/Test Message Link",
                                               "&Robot/Debug Windows/System Parameters",
                                               "&Robot/Debug Windows/Datalog",
                                               "&Robot/NXT Brick/Test I2C"};
        // The setting has no effect at level 0, so with it on, the popup and its one file both
        // count as additions of level 1.
        if (bShowSystem) {
            expected.insert("&View/System Files");
            expected.insert("&View/System Files/VeltraSystem.h");
        }
        EXPECT_EQ(expected, added) << "ShowSystemIncludesInMenu " << bShowSystem;
        EXPECT_TRUE(removed.empty());
    }
}

TEST(RunTimeMenus, ListingAndCodeCompletionWaitForACompile) {
    struct {
        ViewMenuState state;
        bool bListing;
        bool bCodeCompletion;
    } const cases[] = {
        {{false, false, false}, false, false}, // before any compile
        {{false, true, false}, false, true},   // compiled, but the program has no lines
        {{true, true, false}, true, true},
    };
    for (const auto& c : cases) {
        // The level is 3 in each case, so only the state can make an item disappear. Item 33464
        // needs the first flag, compiled lines; 33036 and 33477 need the second, a finished
        // compile; 33463 needs neither.
        MenuModel menu = BuildViewMenuModel({}, c.state, {kNxtBit, 0x9, 3});
        EXPECT_EQ(c.bListing, FindMenuItem(menu, 33464) != nullptr);
        EXPECT_EQ(c.bCodeCompletion, FindMenuItem(menu, 33036) != nullptr);
        EXPECT_EQ(c.bCodeCompletion, FindMenuItem(menu, 33477) != nullptr);
        EXPECT_NE(nullptr, FindMenuItem(menu, 33463)); // "Assembly" stays
    }
}

TEST(RunTimeMenus, TheViewMenuBeginsWithTheCompiledSourceFiles) {
    struct {
        int nLevel;
        bool bShowSystem;
        bool bSystemFiles;
    } const cases[] = {{0, true, false}, {1, false, false}, {1, true, true}, {2, false, true}};
    // The system files depend on level and setting together: level 0 hides them even with the
    // setting on, level 1 follows the setting, and level 2 shows them with it off.
    for (const auto& c : cases) {
        MenuModel menu =
            BuildViewMenuModel(kCompiledFiles, {true, true, c.bShowSystem}, {kNxtBit, 0x9, c.nLevel});
        // Stops the test before menu[0] to menu[2] are used if the menu is too short.
        ASSERT_GE(menu.size(), 3u);
        EXPECT_EQ("Source: prog.c\tF8", menu[0].strText);
        EXPECT_EQ(32795, menu[0].nCommand);
        EXPECT_EQ("User Include Files", menu[1].strText);
        EXPECT_EQ((std::vector<std::string>{"motors.h", "sensors.h"}), Texts(menu[1].children));
        EXPECT_EQ(32797, menu[1].children[0].nCommand);
        const MenuItem* pSystem = FindPopup(menu, "System Files");
        EXPECT_EQ(c.bSystemFiles, pSystem != nullptr) << "level " << c.nLevel;
        // Two of the four cases have no such popup. Where it exists, it has to come third,
        // directly after the user files.
        if (pSystem) {
            EXPECT_EQ(&menu[2], pSystem);
            EXPECT_EQ(32796, pSystem->children.at(0).nCommand);
        }
    }
}

TEST(RunTimeMenus, TheViewMenuListsAtMostFortySourceFiles) {
    std::vector<ViewMenuSourceFile> files = {{0, ViewMenuSourceFile::Main, "prog.c"}};
    // Makes 44 includes, 45 files with prog.c. Only the indexes 0 to 39 have a command in the
    // range, and prog.c takes index 0, which leaves 39 includes; those with index 40 to 44 are
    // left out.
    for (int i = 1; i < 45; ++i)
        files.push_back({i, ViewMenuSourceFile::UserInclude, "inc" + std::to_string(i) + ".h"});
    MenuModel menu = BuildViewMenuModel(files, {true, true, false}, {kNxtBit, 0x9, 0});
    const MenuItem* pUser = FindPopup(menu, "User Include Files");
    ASSERT_NE(nullptr, pUser);
    ASSERT_EQ(39u, pUser->children.size());
    EXPECT_EQ(32834, pUser->children.back().nCommand); // index 39, the last of 32795-32834
}

TEST(RunTimeMenus, HelpItemsNeedTheirPages) {
    std::set<std::string> installed = {"Veltra Documentation/VELTRA Help.htm", "Veltra EULA.htm",
                                       "Veltra Documentation/Getting Started.htm"};
    // The callback looks into the set by reference while the menu is being built. Entries such as
    // "About VELTRA" appear although the set holds no page for them.
    MenuModel menu = BuildMenuBarPopupModel(kMenuHelp, {kNxtBit, 0x9, 3}, [&](const std::string& strPage) {
        return installed.count(strPage) != 0;
    });
    EXPECT_EQ(
        (std::vector<std::string>{"VELTRA Help\tF1", "Show StartPage", "Built-in Variables Help", "-",
                                  "Getting Started", "VELTRA Homepage", "License Agreement", "About VELTRA"}),
        Texts(menu));
    installed.erase("Veltra EULA.htm");
    // The menu has to be built again, since the model keeps the items it was given when the page
    // was still in the set. Without that page, 33098 is gone.
    menu = BuildMenuBarPopupModel(kMenuHelp, {kNxtBit, 0x9, 3},
                                  [&](const std::string& strPage) { return installed.count(strPage) != 0; });
    EXPECT_EQ(nullptr, FindMenuItem(menu, 33098));
}

TEST(RunTimeMenus, TheRobotMenuFollowsThePlatform) {
    struct {
        uint32_t nBit;
        int nLevel;
        std::vector<int> present;
        std::vector<int> absent;
    } const cases[] = {
        {kRcxBit, 0, {32841, 32845, 32844, 33441}, {32846, 33325, 33433, 32988}},
        {kNxtBit, 0, {32846, 33433, 32988}, {32845, 33325, 33435}},
        {kTetrixBit, 2, {33325, 33435, 33436, 33446}, {32845, 33441}},
        {kTetrixBit, 1, {32846}, {33325, 33436}},
    };
    // The two TETRIX rows differ in level alone: 33325 and 33436 are there at level 2 and gone at
    // level 1. The RCX and NXT rows show the platform at work, with 32845 present for one and
    // absent for the other.
    for (const auto& c : cases) {
        MenuModel menu = BuildMenuBarPopupModel(kMenuRobot, {c.nBit, 0x9, c.nLevel}, nullptr);
        for (int nCommand : c.present)
            EXPECT_NE(nullptr, FindMenuItem(menu, nCommand)) << nCommand;
        for (int nCommand : c.absent)
            EXPECT_EQ(nullptr, FindMenuItem(menu, nCommand)) << nCommand;
    }
}

TEST(RunTimeMenus, EveryPlatformAndThePlatformsDialogAtEveryLevelAUserCanSelect) {
    // The feature mask stays 0x9 while platform and level vary. If one of the five commands were
    // filtered out in some combination, this menu would no longer offer it there, not even for
    // leaving that platform.
    for (uint32_t nBit : {kRcxBit, kNxtBit, kTetrixBit})
        for (int nLevel = 0; nLevel <= 2; ++nLevel) {
            MenuModel robot = BuildMenuBarPopupModel(kMenuRobot, {nBit, 0x9, nLevel}, nullptr);
            for (int nCommand : {33011, 33012, 33013, 33027, 33030})
                EXPECT_NE(nullptr, FindMenuItem(robot, nCommand))
                    << nCommand << " platform bit " << nBit << " level " << nLevel;
        }
}

TEST(RunTimeMenus, TheFivePopupsAreRebuiltOnlyWhenSomethingChanged) {
    // One object serves all the steps, so each result depends on the step before and the order of
    // the rows matters. Update returns true when forced or when level, platform or the lines flag
    // differs from the last call; the last step repeats the one before it and gives false. The
    // first call gives true without being forced.
    MenuRebuildMemory memory;
    struct {
        bool bForce;
        int nLevel;
        int nPlatform;
        bool bHasLines;
        bool bRebuild;
    } const steps[] = {
        {false, 0, 1, false, true},  // the first rebuild
        {false, 0, 1, false, false}, // nothing changed: View only
        {true, 0, 1, false, true},   // forced
        {false, 1, 1, false, true},  // menu level
        {false, 1, 15, false, true}, // platform
        {false, 1, 15, true, true},  // a compiled program with lines
        {false, 1, 15, true, false},
    };
    for (const auto& s : steps)
        EXPECT_EQ(s.bRebuild, memory.Update(s.bForce, s.nLevel, s.nPlatform, s.bHasLines));
}

TEST(RunTimeMenus, SeparatorsAndSubmenusComeFromTheirRows) {
    MenuModel edit = BuildMenuBarPopupModel(kMenuEdit, {kRcxBit, 0x9, 0}, nullptr);
    EXPECT_EQ((std::vector<std::string>{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "-", "Cut", "Copy", "Paste", "Find",
                                        "Repeat\tF3", "Find and Replace\tCtrl+H", "-", "Advanced", "-",
                                        "Find Prev Bookmark", "Find Next Bookmark", "Clear All Bookmark",
                                        "Toggle Bookmark"}),
              Texts(edit));
    // The six entries sit inside the popup, which counts as one text in the list above.
    EXPECT_EQ(6u, FindPopup(edit, "Advanced")->children.size());
    MenuModel window = BuildMenuBarPopupModel(kMenuWindow, {kRcxBit, 0x9, 0}, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Basic", "Expert", "Super User"}),
              Texts(FindPopup(window, "Menu Level")->children));
    // Removal reaches into the "Menu Level" popup and changes the model in place. The second call
    // finds nothing and returns false, and the last check sees both the missing "Expert" and the
    // new text.
    EXPECT_TRUE(RemoveMenuItem(window, 33312));
    EXPECT_FALSE(RemoveMenuItem(window, 33312));
    EXPECT_TRUE(SetMenuItemText(window, 33313, "Super"));
    EXPECT_EQ((std::vector<std::string>{"Basic", "Super"}), Texts(window[0].children));
}
} // namespace

#include "app/wx/shell_commands.h"

// The type is the platform number, not the bit of the menu filter: 0, 1 and 15 here correspond to
// the bits 0x1, 0x2 and 0x8000, one shifted left by the number. Bits 0x20 and 0x40 do not disturb
// a match: 0x29 on type 0 and 0x49 on type 1 still find the rows for 0x9. A pair without a row of
// its own, such as type 0 with 0xb, puts the mark on 33030.
TEST(PlatformCommands, TheCheckMarkGoesToTheRowOfPlatformAndFeatures) {
    struct {
        int nType;
        uint32_t nMask;
        int nChecked;
    } const cases[] = {
        {0, 0x9, 33011},  {0, 0x29, 33011}, // bit 0x20 follows the file system and is ignored
        {1, 0x9, 33012},  {1, 0x49, 33012}, {15, 0xd, 33013},
        {1, 0x10, 33027}, {15, 0x9, 33030}, // TETRIX without its FTC features: no row
        {0, 0x0, 33030},                    // no features count as 0x1, which no row has
        {0, 0xb, 33030},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nChecked, FindCheckedPlatformCommand(c.nType, c.nMask)) << c.nType << " " << c.nMask;
}

// Compares the complete top level in order, with each popup as one entry. A separator that was
// doubled or left at the end after filtering would therefore fail here, which the lookups by
// command number cannot notice.
TEST(RunTimeMenus, TheTetrixRobotMenuAtSuperUser) {
    MenuModel robot = BuildMenuBarPopupModel(kMenuRobot, {kTetrixBit, 0xd, 2}, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Compile and Download Program", "Compile Program", "-", "Debugger",
                                        "Debug Windows", "Hexadecimal", "-", "NXT Brick", "-",
                                        "Platform Type", "Motors and Sensors Setup", "Config Wizard", "-",
                                        "Download Firmware", "Test Message Link"}),
              Texts(robot));
}
