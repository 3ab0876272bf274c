// A debugger table on screen: a docking pane of the main frame holding a grid that paints each
// cell with the model's cached text and colours (a changed value red in its own cell), and an
// in-place editor moved over the cell being edited. The model (debug_list_window.h) keeps all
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

// Where a keyboard move of the cell editor goes: the start cell of a navigation key and its row
// and column steps (virtual keys 33 to 40), and the walk to the next editable cell from there.
struct CEditMove {
    int nRow, nColumn, nRowStep, nColumnStep;
};
bool GetNavigationMove(int nKey, int nEditRow, int nEditColumn, int nRows, int nColumns, int nRowsPerPage,
                       CEditMove& move);
// The first editable cell from the move's start; false when none (the editor stays).
bool FindEditableCell(const CEditMove& move, int nRows, int nColumns,
                      const std::function<bool(int, int)>& fnCanEdit, int& nRow, int& nColumn);
