// The debugger's list windows, registered with the window manager one kind each. They get their
// pane in the main frame's docking manager when there is one (the IDE), and run headless otherwise.
#pragma once
#include "debugger/debug_window_manager.h"

// Registers every list window kind built so far.
void RegisterDebugWindowKinds();
