// A debugger table on screen: a docking pane of the main frame holding a grid that paints each
// cell with the model's cached text and colours (a changed value red in its own cell), and an
// in-place editor moved over the cell being edited. The model (debugger/debug_list_window.h) keeps all
// the data.
#pragma once
#include "debugger/debug_list_window.h"

class CWxDebugListPaneWindow;

// Gives the window its pane when the IDE's main frame has a docking manager; otherwise the
// window stays headless.
void AttachDebugListPane(CDebugListWnd& window);
// The pane's name in the docking manager ("DebugList" followed by the kind).
std::string DebugListPaneName(int nKind);
class wxMenu;
// The row menu on screen while one is up (tests close it), else null.
wxMenu* GetOpenListRowMenu();
