/*
 * Turns a navigation key into a start cell with row and column steps, then walks from that cell
 * until the callback accepts one. The start cell may lie just outside the table, because the walk
 * checks the bounds before it asks the callback.
 */
#include "debugger/list_cell_moves.h"

#include <algorithm>

bool GetNavigationMove(int nKey, int r, int c, int nRows, int nColumns, int nPerPage, CEditMove& move) {
    switch (nKey) {
    case 33:
        move = {std::max(r - nPerPage, 0), c, -1, -1};
        return true;
    case 34:
        move = {std::min(r + nPerPage, nRows - 1), c, 1, 1};
        return true;
    case 35:
        move = {nRows - 1, nColumns - 1, 0, 1};
        return true;
    case 36:
        move = {0, 0, 0, 1};
        return true;
    case 37:
        move = {r, c - 1, -1, -1};
        return true;
    case 38:
        move = {r - 1, c, -1, -1};
        return true;
    case 39:
        move = {r, c + 1, 1, 1};
        return true;
    case 40:
        move = {r + 1, c, 1, 1};
        return true;
    default:
        return false;
    }
}

bool FindEditableCell(const CEditMove& move, int nRows, int nColumns,
                      const std::function<bool(int, int)>& fnCanEdit, int& nRow, int& nColumn) {
    int r = move.nRow, c = move.nColumn;
    // The guard caps the number of rows visited, whatever steps the caller passes.
    for (int nGuard = 0; nGuard < (nRows + 2) * (nColumns + 2) * 2; ++nGuard) {
        for (;;) {
            if (r >= 0 && r < nRows && c >= 0 && c < nColumns && fnCanEdit(r, c)) {
                nRow = r;
                nColumn = c;
                return true;
            }
            // Leaving a row at one side re-enters the next at the other. Left from column 0 starts
            // at -1, wraps to the last column and then moves up one row.
            if (move.nColumnStep < 0) {
                if (--c >= 0)
                    continue;
                c = nColumns - 1;
            } else if (move.nColumnStep > 0) {
                if (++c < nColumns)
                    continue;
                c = 0;
            }
            break;
        }
        // With no row step the walk ends after one row, so Home looks for an editable cell in row
        // 0 only.
        if (move.nRowStep == 0)
            return false;
        r += move.nRowStep;
        if (r < 0 || r >= nRows)
            return false;
    }
    return false;
}
