// The undo drop-down over the document's undo records.
#include "editor/tool_windows/undo_dropdown.h"

#include "core/text_document.h"

#include <cstdio>

void CUndoDropDownModel::Open(const CDocumentTextFile* pDocument) {
    actionNames.clear();
    undoCount = 0;
    strLabel.clear();
    // Without a document the list is simply empty.
    if (pDocument) {
        // Each record that starts an action names one undo step, newest first.
        for (int i = pDocument->GetUndoPosition() - 1; i >= 0; --i) {
            const CUndoRecord* pRecord = pDocument->GetUndoRecord(i);
            if (pRecord && pRecord->StartsAction())
                actionNames.push_back(GetUndoActionName(pRecord));
        }
    }
    // One flag for each name, so OnMouseMove and IsSelected can use the same row numbers for both
    // vectors.
    selected.assign(actionNames.size(), false);
}

void CUndoDropDownModel::OnMouseMove(int nRow) {
    // Outside the rows the last selection and label stay as they were.
    if (nRow < 0 || nRow >= int(actionNames.size()))
        return;
    // The row under the mouse is included: row 2 selects rows 0, 1 and 2, and the label reads
    // "Undo 3 Actions".
    for (size_t n = 0; n < selected.size(); ++n)
        selected[n] = int(n) <= nRow;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Undo %d Actions", nRow + 1);
    strLabel = buffer;
}

bool CUndoDropDownModel::OnMouseRelease(int nRow) {
    if (nRow < 0 || nRow >= int(actionNames.size()))
        return false;
    undoCount = nRow + 1;
    return true;
}

bool CUndoDropDownModel::IsSelected(int nRow) const {
    return nRow >= 0 && nRow < int(selected.size()) && selected[size_t(nRow)];
}

// Stops early when the history runs out or an undo fails, so the result can be less than
// undoCount.
int CUndoDropDownModel::ApplyUndo(CDocumentTextFile& document) const {
    int nDone = 0;
    TextPosition selStart, selEnd;
    while (nDone < undoCount && document.CanUndo() && document.Undo(selStart, selEnd))
        ++nDone;
    return nDone;
}
