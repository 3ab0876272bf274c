// The cell editor's keyboard moves in a debugger table, as plain arithmetic over rows and columns
// (the grid on screen, debugger/wx/debug_list_pane.h, follows them).
#pragma once
#include <functional>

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
