// The frame's menu bar built from the run-time menu models: each popup is replaced whole, and
// RefreshDynamicMenus decides which popups a refresh rebuilds.
#pragma once
#include "app/run_time_menus.h"

#include <vector>

class wxMenu;
class wxMenuBar;
class wxWindow;

// A wx popup of the model. Items whose update handler puts a check mark are check items; the
// "Recent File" item becomes the recent-file list.
wxMenu* CreateMenuFromModel(const MenuModel& model);
// The model back from a wx popup (texts with their keys, commands as the system's ids).
MenuModel ReadMenuModel(const wxMenu* pMenu);
// Replaces the popup at the position; nothing without a frame or a menu bar holding that position.
void RebuildMenuBarPopup(int nPosition, const MenuModel& model);
void RebuildViewMenu();
// The menu bar the frame starts with: six popups holding "Dummy" until the first rebuild.
wxMenuBar* CreatePlaceholderMenuBar();

// The keys of the command table ("F7", "Ctrl+O" ...) as the frame's accelerators, so a key works
// whether or not its command has a menu item.
struct CommandKey {
    int nFlags; // wxACCEL_*
    int nKeyCode;
    int nCommand;
};
std::vector<CommandKey> GetCommandKeys();
// The key a command answers to as its menu item shows it ("F7", "Ctrl+S"); empty without one.
std::string GetCommandKeyText(int nCommand);
void InstallCommandAccelerators(wxWindow* pFrame);

// Whether a compiled program with at least one line exists.
bool CompiledProgramHasLines();
// The rebuild memory of this run (tests reset it).
MenuRebuildMemory& GetMenuRebuildMemory();
