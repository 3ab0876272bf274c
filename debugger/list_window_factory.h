// The debugger's window kinds made by their own files: each kind registers its maker here once,
// and the window manager's factory asks the registry. The list windows get their pane in the
// main frame's docking manager when there is one (the IDE), and run headless otherwise.
#pragma once
#include "debugger/debug_window_manager.h"

using DebugWindowMaker = std::function<std::unique_ptr<IDebugWindow>()>;
void RegisterDebugWindowKind(int nKind, DebugWindowMaker fnMaker);
// Installs the registry as the window manager's factory with every kind built so far.
void RegisterDebugWindowKinds();
