// The menu bar's six popups as data: constant tables whose rows name the platforms, the feature
// bits and the lowest menu level that show them, filtered into a plain menu model that the frame
// turns into its menus. The View popup also lists the compiled program's source files; the Help
// popup drops pages that are not installed. No window here: tests read the models directly.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MenuTableRow {
    uint32_t nPlatformMask;
    uint32_t nFeatureMask;
    int32_t nMinLevel;
    const char* pszText; // null ends the table
    int32_t nCommand;    // 0: a separator, unless the row has a submenu
    const MenuTableRow* pSubmenu;
};

enum eMenuBarPosition : int {
    kMenuFile = 0,
    kMenuEdit = 1,
    kMenuView = 2,
    kMenuRobot = 3,
    kMenuWindow = 4,
    kMenuHelp = 5,
    kMenuBarPopups = 6,
};
// "&File", "&Edit", "&View", "&Robot", "&Window", "&Help".
const char* GetMenuBarTitle(int nPosition);
// The table of a menu-bar position (View: its fixed rows, after which the source items go first).
const MenuTableRow* GetMenuTable(int nPosition);

struct MenuItem {
    enum eKind { String, Separator, Popup };
    eKind kind = String;
    std::string strText;
    int32_t nCommand = 0;
    std::vector<MenuItem> children; // a popup's items
};
using MenuModel = std::vector<MenuItem>;

// What the filter compares a row with: the platform bit of the current type, the feature mask and
// the menu level ("UseAdvancedMenus").
struct MenuFilter {
    uint32_t nPlatformBit = 0;
    uint32_t nFeatureMask = 0;
    int32_t nLevel = 0;
};
MenuFilter CurrentMenuFilter();
bool PassesMenuFilter(const MenuTableRow& row, const MenuFilter& filter);

// Every row that passes the filter; a submenu row becomes a popup filled by the same rule.
void AppendMenuTableRows(MenuModel& menu, const MenuTableRow* pTable, const MenuFilter& filter);
// Removes the first item of the command (searching popups too); false when there is none.
bool RemoveMenuItem(MenuModel& menu, int32_t nCommand);
bool SetMenuItemText(MenuModel& menu, int32_t nCommand, const std::string& strText);
const MenuItem* FindMenuItem(const MenuModel& menu, int32_t nCommand);
const MenuItem* FindPopup(const MenuModel& menu, const std::string& strText);

// One compiled source file as the View menu lists it.
struct ViewMenuSourceFile {
    enum eKind { Main, UserInclude, System };
    int nIndex = 0;
    eKind kind = Main;
    std::string strName; // file name with extension
};
// The compile's files in index order (at most 40); empty when there is no compile.
std::vector<ViewMenuSourceFile> CollectViewMenuSourceFiles();

struct ViewMenuState {
    bool bHasLines = false;           // a compiled program with at least one line
    bool bHeadersPrecompiled = false; // a compile has run
    bool bShowSystemIncludes = false; // "ShowSystemIncludesInMenu"
};
constexpr int kMaxViewMenuSourceFiles = 40;
// The View popup: source items first, then the View table's rows, with "Listing" only for a
// compiled program and "Code Completion" / "Create Code Template Input" only after a compile.
MenuModel BuildViewMenuModel(const std::vector<ViewMenuSourceFile>& files, const ViewMenuState& state,
                             const MenuFilter& filter);

// {command, page path below the program folder}.
struct HelpTopicRow {
    int32_t nCommand;
    const char* pszPage;
};
extern const HelpTopicRow g_aHelpTopics[8];
const HelpTopicRow* FindHelpTopic(int32_t nCommand);
// Deletes the item of every help topic whose page does not exist (pfnExists gets the page path).
void RemoveMissingHelpTopics(MenuModel& menu, const std::function<bool(const std::string&)>& pfnExists);

// The popup of a position other than View, as the rebuild makes it (Help without missing pages).
MenuModel BuildMenuBarPopupModel(int nPosition, const MenuFilter& filter,
                                 const std::function<bool(const std::string&)>& pfnPageExists);

// What the menus looked like at the last rebuild; decides whether the five popups other than View
// are rebuilt.
struct MenuRebuildMemory {
    int32_t nLevel = -1;
    int32_t nPlatformType = -1;
    bool bHasLines = false;
    bool bFirstTime = true;
    // Updates the memory; true when File, Edit, Robot, Window and Help are to be rebuilt.
    bool Update(bool bForce, int32_t nLevelNow, int32_t nPlatformNow, bool bHasLinesNow);
};
