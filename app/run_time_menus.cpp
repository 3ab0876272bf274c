/*
 * Holds the main menus as constant tables and turns them into menu models. A row enters a model
 * when it passes a filter of platform, features and menu level; rows that point to another table
 * become popups, filled by the same function. The View menu gets the compiled source files ahead
 * of its table rows, and rows that do not fit the current state are taken out afterwards by
 * command number. Help rows are likewise removed when their page is missing. MenuRebuildMemory
 * tells the caller whether the inputs have changed enough to build again.
 */
#include "app/run_time_menus.h"

#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "core/settings.h"

#include <algorithm>

namespace {
// Platform masks: bit 0x1 RCX, 0x2 NXT, 0x8000 TETRIX; the other bits belong to other families.
constexpr uint32_t ALL = 0x19dcf;
// These three bits are also part of ALL, so an ALL row shows on each of these platforms. ALL is
// still a fixed set: a platform bit outside it matches no ALL row.
constexpr uint32_t RCX = 0x1;
constexpr uint32_t NXT = 0x2;
constexpr uint32_t TET = 0x8000;
constexpr uint32_t NXT_TET = NXT | TET;
constexpr uint32_t RCX_NXT_TET = RCX | NXT | TET;
// A filter whose feature mask is 0 passes no row, not even an ANY row, because the test asks for a
// common bit.
constexpr uint32_t ANY = 0xFFFFFFFF; // every feature set

// The text is empty and not null, since null would end the table. Command 0 without a submenu is
// what AppendMenuTableRows turns into a separator. The level should suit the rows it divides, as a
// separator is filtered like any other row.
#define SEPARATOR(platforms, level)                                                                          \
    { platforms, ANY, level, "", 0, nullptr }
// The null text stops the loop in AppendMenuTableRows, which knows no table length; a table
// without this row would be read past its end.
#define END                                                                                                  \
    { 0, 0, 0, nullptr, 0, nullptr }

// clang-format off
const MenuTableRow kFileNewRows[] = {
    {ALL,     ANY,  0, "File\tCtrl+N",          57600, nullptr},
    {NXT_TET, 0x4,  0, "Autonomous Template",   33128, nullptr},
    {NXT_TET, 0x4,  0, "User Control Template", 33129, nullptr},
    {NXT,     0x10, 0, "Ferrowin Template",     33131, nullptr},
    END,
};

// NXT chooses between two forms of New by feature bit: 0x8 gives the plain command, 0x10 the
// popup. RCX has only the plain form and TETRIX only the popup. Inside the popup the rows are
// filtered again, so NXT with 0x10 but not 0x4 sees "File" and "Ferrowin Template" and neither of
// the other templates.
const MenuTableRow kFileRows[] = {
    {RCX, ANY,  0, "New File\tCtrl+N",    57600, nullptr},
    {NXT, 0x8,  0, "New File\tCtrl+N",    57600, nullptr},
    {NXT, 0x10, 0, "New...",              0,     kFileNewRows},
    {TET, ANY,  0, "New...",              0,     kFileNewRows},
    {ALL, ANY,  0, "Open and Compile",    57601, nullptr},
    {ALL, ANY,  0, "Open Sample Program", 32835, nullptr},
    {ALL, ANY,  0, "Save",                57603, nullptr},
    {ALL, ANY,  0, "Save As...",          57604, nullptr},
    {ALL, ANY,  0, "Save All",            33346, nullptr},
    {ALL, ANY,  0, "Close",               57602, nullptr},
    SEPARATOR(ALL, 0),
    {ALL, ANY,  0, "&Print...\tCtrl+P",   57607, nullptr},
    {ALL, ANY,  0, "Print Pre&view",      57609, nullptr},
    {ALL, ANY,  0, "Pa&ge Setup...",      57605, nullptr},
    {ALL, ANY,  0, "P&rint Setup...",     57606, nullptr},
    SEPARATOR(ALL, 0),
    {ALL, ANY,  0, "Recent File",         57616, nullptr},
    SEPARATOR(ALL, 0),
    {ALL, ANY,  0, "E&xit",               57665, nullptr},
    END,
};

// A submenu's table stands before the table whose row points to it, since the row needs its
// address.
const MenuTableRow kEditAdvancedRows[] = {
    {ALL, ANY, 0, "Tabify Selection",    32870, nullptr},
    {ALL, ANY, 0, "Untabify Selection",  32871, nullptr},
    {ALL, ANY, 0, "Format Selection",    32872, nullptr},
    {ALL, ANY, 0, "Tabify Whole File",   32873, nullptr},
    {ALL, ANY, 0, "Untabify Whole File", 32874, nullptr},
    {ALL, ANY, 0, "Format Whole File",   32875, nullptr},
    END,
};

// "Advanced" carries a command number although it is a popup. The submenu pointer decides, so the
// row still opens kEditAdvancedRows, and FindItem will not find it by that number.
const MenuTableRow kEditRows[] = {
    {ALL,         ANY, 0, "&Undo\tCtrl+Z",            57643, nullptr},
    {ALL,         ANY, 0, "&Redo\tCtrl+Y",            57644, nullptr},
    SEPARATOR(ALL, 0),
    {ALL,         ANY, 0, "Cut",                      57635, nullptr},
    {ALL,         ANY, 0, "Copy",                     57634, nullptr},
    {ALL,         ANY, 0, "Paste",                    57637, nullptr},
    {ALL,         ANY, 0, "Find",                     57636, nullptr},
    {ALL,         ANY, 0, "Repeat\tF3",               57640, nullptr},
    {ALL,         ANY, 0, "Find and Replace\tCtrl+H", 57641, nullptr},
    {ALL,         ANY, 2, "Find In All Files",        33323, nullptr},
    {ALL,         ANY, 2, "Save Global Snapshot",     33227, nullptr},
    {RCX_NXT_TET, ANY, 1, "Save Datalog Snapshot",    33223, nullptr},
    SEPARATOR(ALL, 0),
    {ALL,         ANY, 0, "Advanced",                 33228, kEditAdvancedRows},
    SEPARATOR(ALL, 0),
    {ALL,         ANY, 0, "Find Prev Bookmark",       33225, nullptr},
    {ALL,         ANY, 0, "Find Next Bookmark",       33224, nullptr},
    {ALL,         ANY, 0, "Clear All Bookmark",       33226, nullptr},
    {ALL,         ANY, 0, "Toggle Bookmark",          33200, nullptr},
    END,
};

const MenuTableRow kQuickSetupRows[] = {
    {ALL, ANY, 0, "Debug",              33044, nullptr},
    {ALL, ANY, 0, "Release",            33045, nullptr},
    {ALL, ANY, 0, "Custom",             33046, nullptr},
    SEPARATOR(ALL, 0),
    {ALL, ANY, 0, "Check Array Bounds", 33047, nullptr},
    END,
};

// The popup and its rows need level 3. BuildViewMenuModel takes 33477 out again when the headers
// are not precompiled.
const MenuTableRow kCodeTemplateRows[] = {
    {ALL, ANY, 3, "Check Installation Integrity",       33320, nullptr},
    {ALL, ANY, 3, "Create System Defines",              33476, nullptr},
    {ALL, ANY, 3, "Create Code Template Input",         33477, nullptr},
    {ALL, ANY, 3, "Edit Code Template Input",           32876, nullptr},
    {ALL, ANY, 3, "Create Sample File Cross Reference", 32877, nullptr},
    END,
};

const MenuTableRow kToolbarRows[] = {
    {ALL, ANY, 0, "Dummy", 33425, nullptr},
    END,
};

// The numbers do not follow the order of the rows (278, 280, 279, 281), so a style cannot be
// worked out from a row's position.
const MenuTableRow kOffice2007Rows[] = {
    {ALL, ANY, 0, "Blue Style",   278, nullptr},
    {ALL, ANY, 0, "Black Style",  280, nullptr},
    {ALL, ANY, 0, "Silver Style", 279, nullptr},
    {ALL, ANY, 0, "Aqua Style",   281, nullptr},
    END,
};

// With the Office 2007 popup inside this one, the View menu reaches three levels of nesting, which
// the recursion in AppendMenuTableRows handles without special care.
const MenuTableRow kAppLookRows[] = {
    {ALL, ANY, 0, "Windows 2000",           273,   nullptr},
    {ALL, ANY, 0, "Office XP",              274,   nullptr},
    {ALL, ANY, 0, "Windows XP",             275,   nullptr},
    {ALL, ANY, 0, "Office 2003",            276,   nullptr},
    {ALL, ANY, 0, "Visual Studio.NET 2005", 277,   nullptr},
    {ALL, ANY, 0, "Office 2007",            0,     kOffice2007Rows},
    {ALL, ANY, 0, "Application Look...",    33358, nullptr},
    END,
};

// These rows follow the source files in the menu, which is why the table opens with a separator;
// below level 3 that separator is left out along with the rows after it. Separators carry their
// own levels throughout, so a row added here needs a look at how its neighbours appear at each
// level from 0 to 3. Listing, Code Completion and Create Code Template Input may be removed after
// filtering.
const MenuTableRow kViewRows[] = {
    SEPARATOR(ALL, 3),
    {ALL, ANY, 3, "Listing",                         33464, nullptr},
    {ALL, ANY, 3, "Assembly",                        33463, nullptr},
    SEPARATOR(ALL, 3),
    {ALL, ANY, 3, "Syntax Tree",                     33465, nullptr},
    {ALL, ANY, 3, "Breakpoint Info",                 33466, nullptr},
    {ALL, ANY, 3, "Symbol Table",                    33468, nullptr},
    {ALL, ANY, 3, "Preprocessor Symbol Table",       33469, nullptr},
    {RCX, ANY, 3, "USB Tower Information",           33317, nullptr},
    {ALL, ANY, 3, "Memory Map",                      33467, nullptr},
    {ALL, ANY, 3, "Program Memory Map",              33471, nullptr},
    {ALL, ANY, 2, "Windows Registry Info",           33474, nullptr},
    {ALL, ANY, 2, "Compiled Source Files",           33478, nullptr},
    SEPARATOR(ALL, 2),
    {ALL, ANY, 0, "Function Explorer View",          33355, nullptr},
    {ALL, ANY, 0, "Compile Errors View",             33353, nullptr},
    {ALL, ANY, 0, "Find In Files View",              33499, nullptr},
    SEPARATOR(ALL, 2),
    {ALL, ANY, 2, "Message Log",                     33470, nullptr},
    {ALL, ANY, 2, "Clear Message Log",               33040, nullptr},
    SEPARATOR(ALL, 3),
    {ALL, ANY, 3, "Message Histogram",               33316, nullptr},
    {ALL, ANY, 3, "Clear Message Histogram",         33319, nullptr},
    SEPARATOR(ALL, 0),
    {ALL, ANY, 0, "Font Increase\tCtrl + '+'",       33328, nullptr},
    {ALL, ANY, 0, "Font Decrease\tCtrl + '-'",       33329, nullptr},
    SEPARATOR(ALL, 0),
    {ALL, ANY, 0, "Preferences",                     33315, nullptr},
    {ALL, ANY, 0, "Quick Setup Preferences",         33318, kQuickSetupRows},
    SEPARATOR(ALL, 3),
    {ALL, ANY, 3, "Code Templates",                  0,     kCodeTemplateRows},
    SEPARATOR(ALL, 1),
    {ALL, ANY, 1, "Delete All Registry Values",      33038, nullptr},
    {ALL, ANY, 2, "Delete All Saved Window Positions", 33041, nullptr},
    {ALL, ANY, 1, "Reset One Time Warning Flags",    33042, nullptr},
    SEPARATOR(ALL, 0),
    {ALL, ANY, 0, "Code Completion",                 33036, nullptr},
    {ALL, ANY, 0, "Status Bar",                      59393, nullptr},
    {ALL, ANY, 0, "Toolbars...",                     0,     kToolbarRows},
    {ALL, ANY, 2, "Application Look",                0,     kAppLookRows},
    {ALL, ANY, 2, "Customize",                       33414, nullptr},
    END,
};

// "Task Status" stands here twice with different commands, 33430 for RCX and 33431 for NXT and
// TETRIX. Their masks share no bit, so a filter with one platform bit shows one of them. The
// joystick rows also have numbers of their own, apart from those in the NXT Brick popup.
const MenuTableRow kDebugWindowRows[] = {
    {ALL,         ANY, 0, "Global Variables",          33432, nullptr},
    {NXT_TET,     ANY, 0, "NXT Devices",               33433, nullptr},
    {TET,         ANY, 0, "Servos",                    33435, nullptr},
    {TET,         ANY, 2, "FTC Controllers",           33436, nullptr},
    {RCX,         ANY, 0, "RCX Control Devices",       33441, nullptr},
    {ALL,         ANY, 0, "Timers",                    33434, nullptr},
    {RCX,         ANY, 0, "Motors",                    33447, nullptr},
    {RCX,         ANY, 0, "Sensors",                   33448, nullptr},
    {NXT_TET,     ANY, 0, "NXT Remote Screen",         33443, nullptr},
    {NXT_TET,     ANY, 0, "Joystick Control - Simple", 33445, nullptr},
    {TET,         ANY, 0, "Joystick Control - Game",   33446, nullptr},
    {RCX,         ANY, 2, "Task Status",               33430, nullptr},
    {NXT_TET,     ANY, 2, "Task Status",               33431, nullptr},
    {RCX_NXT_TET, ANY, 2, "Event Variables",           33439, nullptr},
    {ALL,         ANY, 2, "Call Stack",                33438, nullptr},
    {ALL,         ANY, 1, "System Parameters",         33440, nullptr},
    {RCX_NXT_TET, ANY, 1, "Datalog",                   33437, nullptr},
    {NXT_TET,     ANY, 2, "Debug Stream",              33442, nullptr},
    END,
};

// The rows say ALL because the parent row in kRobotRows already limits the popup to NXT and
// TETRIX: when a popup row fails the filter, its table is never visited. File Management and the
// two joystick numbers are the ones that AddNxtToolCommands registers.
const MenuTableRow kNxtBrickRows[] = {
    {ALL, ANY, 0, "Link Setup",                32988, nullptr},
    {ALL, ANY, 0, "Poll Brick",                32990, nullptr},
    {ALL, ANY, 0, "File Management",           32989, nullptr},
    {ALL, ANY, 0, "Joystick Control - Simple", 32993, nullptr},
    {ALL, ANY, 0, "Joystick Control - Game",   32994, nullptr},
    {ALL, ANY, 1, "Test I2C",                  32987, nullptr},
    END,
};

const MenuTableRow kPlatformTypeRows[] = {
    {ALL, ANY, 0, "LEGO Mindstorms RCX",           33011, nullptr},
    // Every row at every level: one only the internal level showed made a platform one-way.
    {ALL, ANY, 0, "LEGO Mindstorms NXT",           33012, nullptr},
    {ALL, ANY, 0, "LEGO Mindstorms NXT + TETRIX",  33013, nullptr},
    {ALL, ANY, 0, "Ferrowin (NXT)",                33027, nullptr},
    {ALL, ANY, 0, "Customized Configuration ...",  33030, nullptr},
    END,
};

// The separator before "NXT Brick" has the same mask as the popup, so on RCX both go and no two
// separators meet. "Download Firmware" is again a pair of rows with separate masks, 32845 for RCX
// and 32846 for NXT and TETRIX.
const MenuTableRow kRobotRows[] = {
    {RCX_NXT_TET, ANY, 0, "Compile and Download Program", 32841, nullptr},
    {ALL,         ANY, 0, "Compile Program",              32839, nullptr},
    {RCX_NXT_TET, ANY, 3, "Upload Current Program",       32848, nullptr},
    {RCX,         ANY, 3, "Upload  RCX Firmware",         32849, nullptr},
    {RCX,         ANY, 3, "Create Lego Firmware File",    32840, nullptr},
    SEPARATOR(ALL, 0),
    {ALL,         ANY, 0, "Debugger",                     32935, nullptr},
    {ALL,         ANY, 0, "Debug Windows",                32983, kDebugWindowRows},
    {ALL,         ANY, 1, "Hexadecimal",                  32999, nullptr},
    SEPARATOR(NXT_TET, 0),
    {NXT_TET,     ANY, 0, "NXT Brick",                    0,     kNxtBrickRows},
    SEPARATOR(ALL, 0),
    {ALL,         ANY, 0, "Platform Type",                32965, kPlatformTypeRows},
    {ALL,         ANY, 0, "Motors and Sensors Setup",     32844, nullptr},
    {TET,         ANY, 2, "Config Wizard",                33325, nullptr},
    SEPARATOR(ALL, 0),
    {RCX,         ANY, 0, "Download Firmware",            32845, nullptr},
    {NXT_TET,     ANY, 0, "Download Firmware",            32846, nullptr},
    SEPARATOR(ALL, 3),
    {ALL,         ANY, 1, "Test Message Link",            32962, nullptr},
    END,
};

// The rows ask for level 0 only, as does the popup that holds them, so the choice of level stays
// within reach from the lowest one.
const MenuTableRow kMenuLevelRows[] = {
    {ALL, ANY, 0, "Basic",      33311, nullptr},
    {ALL, ANY, 0, "Expert",     33312, nullptr},
    {ALL, ANY, 0, "Super User", 33313, nullptr},
    END,
};

const MenuTableRow kWindowRows[] = {
    {ALL, ANY, 0, "Menu Level",          32991, kMenuLevelRows},
    {ALL, ANY, 2, "Ring Tone Converter", 33133, nullptr},
    END,
};

// Four of these rows, 57670, 33009, 33010 and 33098, have a page in g_aHelpTopics and disappear
// when it is missing. The others stay whatever pages exist.
const MenuTableRow kHelpRows[] = {
    {ALL, ANY, 0, "VELTRA Help\tF1",         57670, nullptr},
    {ALL, ANY, 0, "Show StartPage",          33099, nullptr},
    {ALL, ANY, 0, "Built-in Variables Help", 32836, nullptr},
    SEPARATOR(ALL, 0),
    {ALL, ANY, 0, "Getting Started",         33009, nullptr},
    {ALL, ANY, 0, "VELTRA Homepage",         33096, nullptr},
    {ALL, ANY, 3, "User Program Debugging",  33010, nullptr},
    {ALL, ANY, 3, "License Agreement",       33098, nullptr},
    {ALL, ANY, 0, "About VELTRA",            57664, nullptr},
    END,
};
// clang-format on
#undef SEPARATOR
#undef END

// These repeat numbers written out in kViewRows and kCodeTemplateRows. If one is changed in only
// one place, RemoveMenuItem finds nothing and the item stays in the menu.
constexpr int32_t kListingCommand = 33464;
constexpr int32_t kCodeCompletionCommand = 33036;
constexpr int32_t kCreateTemplateInputCommand = 33477;
// A source file's command is this number plus its index, so index 3 gives 32798. The next number
// used in the tables is 32835, which leaves indexes 0 to 39 free of clashes.
constexpr int32_t kFirstSourceFileCommand = 32795;

// Titles and tables are matched by position: an entry moved in one array must be moved in the
// other, and in the position constants such as kMenuHelp.
const char* const kMenuBarTitles[kMenuBarPopups] = {"&File", "&Edit", "&View", "&Robot", "&Window", "&Help"};
const MenuTableRow* const kMenuTables[kMenuBarPopups] = {kFileRows,  kEditRows,   kViewRows,
                                                         kRobotRows, kWindowRows, kHelpRows};
} // namespace

// Pages are given as relative paths, which the caller's check has to resolve. Some topics, such as
// 33095 and 33006, have no row in the menu tables; removing them from a menu does nothing, but
// FindHelpTopic still finds them.
const HelpTopicRow g_aHelpTopics[8] = {
    {57670, "Veltra Documentation/VELTRA Help.htm"},
    {33095, "Veltra Documentation/Sample Programs.htm"},
    {33010, "Veltra Documentation/Program Debugging with VELTRA.htm"},
    {33098, "Veltra EULA.htm"},
    {33006, "Veltra Documentation/VELTRA IDE Menus.htm"},
    {33007, "Veltra Documentation/Built-in Variables.htm"},
    {33008, "Veltra Documentation/IFI Competitions.htm"},
    {33009, "Veltra Documentation/Getting Started.htm"},
};

const char* GetMenuBarTitle(int nPosition) {
    return nPosition >= 0 && nPosition < kMenuBarPopups ? kMenuBarTitles[nPosition] : "";
}

// The null for a position out of range is accepted by AppendMenuTableRows as an empty table.
const MenuTableRow* GetMenuTable(int nPosition) {
    return nPosition >= 0 && nPosition < kMenuBarPopups ? kMenuTables[nPosition] : nullptr;
}

// A snapshot of the platform, the features and the menu level at the time of the call; a filter
// kept across a change of any of them goes stale.
MenuFilter CurrentMenuFilter() {
    MenuFilter filter;
    filter.nPlatformBit = PlatformFeatureBit(GetPlatformType());
    filter.nFeatureMask = GetFeatureMask();
    filter.nLevel = theSettings.UseAdvancedMenus;
    return filter;
}

// The masks need just one bit in common, while the level is a minimum. For TETRIX (0x8000) a row
// marked NXT_TET (0x8002) passes, and at level 2 the rows of levels 0, 1 and 2 do.
bool PassesMenuFilter(const MenuTableRow& row, const MenuFilter& filter) {
    return (row.nPlatformMask & filter.nPlatformBit) != 0 && (row.nFeatureMask & filter.nFeatureMask) != 0 &&
           filter.nLevel >= row.nMinLevel;
}

// Adds to the end and leaves what the menu already holds, which BuildViewMenuModel relies on.
// Separators are copied as they come, without merging neighbours, and a popup is added even if
// none of its own rows pass.
void AppendMenuTableRows(MenuModel& menu, const MenuTableRow* pTable, const MenuFilter& filter) {
    for (const MenuTableRow* pRow = pTable; pRow && pRow->pszText; ++pRow) {
        if (!PassesMenuFilter(*pRow, filter))
            continue;
        MenuItem item;
        item.nCommand = pRow->nCommand;
        // Tested before the command number, because popup rows occur both with command 0 and with
        // a number of their own. In the other order, those with 0 would become separators.
        if (pRow->pSubmenu) {
            item.kind = MenuItem::Popup;
            item.strText = pRow->pszText;
            AppendMenuTableRows(item.children, pRow->pSubmenu, filter);
        } else if (pRow->nCommand == 0) {
            item.kind = MenuItem::Separator;
        } else {
            item.strText = pRow->pszText;
        }
        menu.push_back(std::move(item));
    }
}

namespace {
// Searches depth first and gives the first match, along with the list that holds it and its place
// there, which is what erasing needs. Popups are searched but do not match themselves. The two
// outputs are written only on a hit, and the pointer holds only until that list changes.
MenuItem* FindItem(MenuModel& menu, int32_t nCommand, MenuModel** ppOwner, size_t* pIndex) {
    for (size_t i = 0; i < menu.size(); ++i) {
        if (menu[i].kind == MenuItem::String && menu[i].nCommand == nCommand) {
            *ppOwner = &menu;
            *pIndex = i;
            return &menu[i];
        }
        if (menu[i].kind == MenuItem::Popup)
            if (MenuItem* pFound = FindItem(menu[i].children, nCommand, ppOwner, pIndex))
                return pFound;
    }
    return nullptr;
}
} // namespace

// Takes out the first match only. Separators around it stay, and so does a popup that becomes
// empty.
bool RemoveMenuItem(MenuModel& menu, int32_t nCommand) {
    MenuModel* pOwner = nullptr;
    size_t nIndex = 0;
    if (!FindItem(menu, nCommand, &pOwner, &nIndex))
        return false;
    pOwner->erase(pOwner->begin() + long(nIndex));
    return true;
}

// Changes the first match, at whatever depth; false means the filter or an earlier removal left no
// such item.
bool SetMenuItemText(MenuModel& menu, int32_t nCommand, const std::string& strText) {
    MenuModel* pOwner = nullptr;
    size_t nIndex = 0;
    MenuItem* pItem = FindItem(menu, nCommand, &pOwner, &nIndex);
    if (pItem)
        pItem->strText = strText;
    return pItem != nullptr;
}

const MenuItem* FindMenuItem(const MenuModel& menu, int32_t nCommand) {
    MenuModel* pOwner = nullptr;
    size_t nIndex = 0;
    // The cast is harmless because FindItem only reads the menu, and the result is handed out as
    // const again.
    return FindItem(const_cast<MenuModel&>(menu), nCommand, &pOwner, &nIndex);
}

// Looks at the top level only and compares the whole text, including any "&" in it.
const MenuItem* FindPopup(const MenuModel& menu, const std::string& strText) {
    for (const MenuItem& item : menu)
        if (item.kind == MenuItem::Popup && item.strText == strText)
            return &item;
    return nullptr;
}

std::vector<ViewMenuSourceFile> CollectViewMenuSourceFiles() {
    std::vector<ViewMenuSourceFile> files;
    const int nCount = std::min(TheCompilation().sourceFiles.GetCount(), kMaxViewMenuSourceFiles);
    for (int i = 0; i < nCount; ++i) {
        CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(i);
        if (!pFile)
            continue;
        ViewMenuSourceFile file;
        // The index is the place in the compilation's list, not in the result. If file 1 is null,
        // the result holds indexes 0 and 2, and the command numbers still lead to the right files.
        file.nIndex = i;
        file.strName = PathFileName(pFile->GetPathName());
        // The first file is the main source whatever its kind says. An include counts as the
        // user's only if its kind, the document test and the system mark agree; any doubt puts it
        // under the system files.
        if (i == 0)
            file.kind = ViewMenuSourceFile::Main;
        else if (pFile->nKind == sfUserInclude && !IsSystemIncludeDocument(pFile) && !pFile->bSystemFileMark)
            file.kind = ViewMenuSourceFile::UserInclude;
        else
            file.kind = ViewMenuSourceFile::System;
        files.push_back(std::move(file));
    }
    return files;
}

// The order of steps fixes the layout: the main source, then the two include popups, then the
// table rows. Removals come last, as they can only act on rows already added.
MenuModel BuildViewMenuModel(const std::vector<ViewMenuSourceFile>& files, const ViewMenuState& state,
                             const MenuFilter& filter) {
    MenuModel menu;
    MenuItem userIncludes{MenuItem::Popup, "User Include Files", 0, {}};
    MenuItem systemFiles{MenuItem::Popup, "System Files", 0, {}};
    // Level 2 and up list the system files regardless; level 1 does so only with the setting on,
    // and level 0 never.
    const bool bListSystem = filter.nLevel >= 2 || (filter.nLevel == 1 && state.bShowSystemIncludes);
    // From the highest index down, each inserted at the top: the lists come out in index order.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        // Keeps an index outside the reserved range from producing a command number that belongs
        // to something else.
        if (it->nIndex < 0 || it->nIndex >= kMaxViewMenuSourceFiles)
            continue;
        MenuItem item{MenuItem::String, it->strName, kFirstSourceFileCommand + it->nIndex, {}};
        switch (it->kind) {
        case ViewMenuSourceFile::Main:
            item.strText = "Source: " + it->strName + "\tF8";
            menu.insert(menu.begin(), std::move(item));
            break;
        case ViewMenuSourceFile::UserInclude:
            userIncludes.children.insert(userIncludes.children.begin(), std::move(item));
            break;
        case ViewMenuSourceFile::System:
            if (bListSystem)
                systemFiles.children.insert(systemFiles.children.begin(), std::move(item));
            break;
        }
    }
    // Popups are added only when they hold files, so a program without includes shows neither.
    if (!userIncludes.children.empty())
        menu.push_back(std::move(userIncludes));
    if (!systemFiles.children.empty())
        menu.push_back(std::move(systemFiles));
    AppendMenuTableRows(menu, kViewRows, filter);
    // Below level 3 the Listing row was never added, and the call then simply finds nothing.
    if (!state.bHasLines)
        RemoveMenuItem(menu, kListingCommand);
    if (!state.bHeadersPrecompiled) {
        RemoveMenuItem(menu, kCodeCompletionCommand);
        RemoveMenuItem(menu, kCreateTemplateInputCommand);
    }
    return menu;
}

const HelpTopicRow* FindHelpTopic(int32_t nCommand) {
    for (const HelpTopicRow& row : g_aHelpTopics)
        if (row.nCommand == nCommand)
            return &row;
    return nullptr;
}

// Asks about each topic in the table, whether or not the menu has a row for it. The function must
// be callable, which BuildMenuBarPopupModel checks beforehand.
void RemoveMissingHelpTopics(MenuModel& menu, const std::function<bool(const std::string&)>& pfnExists) {
    for (const HelpTopicRow& row : g_aHelpTopics)
        if (!pfnExists(row.pszPage))
            RemoveMenuItem(menu, row.nCommand);
}

// Without a page check the Help menu keeps every row that passed the filter. For the View position
// this gives the table rows alone; BuildViewMenuModel is the one that adds source files and
// applies the state.
MenuModel BuildMenuBarPopupModel(int nPosition, const MenuFilter& filter,
                                 const std::function<bool(const std::string&)>& pfnPageExists) {
    MenuModel menu;
    AppendMenuTableRows(menu, GetMenuTable(nPosition), filter);
    if (nPosition == kMenuHelp && pfnPageExists)
        RemoveMissingHelpTopics(menu, pfnPageExists);
    return menu;
}

// Answers whether the menus need building again and remembers the values for the next call. The
// first call answers true; a second with the same values and no force answers false. After true
// the caller is expected to rebuild, since the change is not reported twice.
bool MenuRebuildMemory::Update(bool bForce, int32_t nLevelNow, int32_t nPlatformNow, bool bHasLinesNow) {
    const bool bChanged = nLevelNow != nLevel || nPlatformNow != nPlatformType;
    nLevel = nLevelNow;
    nPlatformType = nPlatformNow;
    if (!(bForce || bChanged || bHasLinesNow != bHasLines || bFirstTime))
        return false;
    // Storing this only on the way to true loses nothing: the early return is reached only when
    // the value is unchanged.
    bHasLines = bHasLinesNow;
    bFirstTime = false;
    return true;
}
