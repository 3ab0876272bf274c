// The debugger's list windows, registered with the window manager one kind each. They get their
// pane in the main frame's docking manager when there is one (the IDE), and run headless otherwise.
#pragma once
#include "debugger/debug_window_manager.h"

#include <functional>

class CDebugListWnd;

// What gives each new list window its pane on screen: the window layer installs it at start-up
// (wx/debug_list_pane.h); empty keeps the windows headless.
void SetListPaneAttacher(std::function<void(CDebugListWnd&)> fnAttach);

// Registers every list window kind built so far.
void RegisterDebugWindowKinds();

// The list windows' application commands: 33227 saves the global snapshot, 33223 the datalog
// snapshot, 32999 toggles hexadecimal display. Each acts, and is enabled, only while the active
// robot window is the program-debug window; 32999 is checked while hexadecimal display is on.
enum : int { IDM_GLOBAL_SNAPSHOT = 33227, IDM_DATALOG_SNAPSHOT = 33223, IDM_HEXADECIMAL_DISPLAY = 32999 };
bool RunListWindowCommand(int nId);
void GetListWindowCommandState(int nId, bool& bEnabled, bool& bChecked);
