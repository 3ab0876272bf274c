// The Undo button's drop-down: a list of the undoable actions of the active document, newest
// first. Moving down the list selects the first N rows and the label reads "Undo %d Actions";
// releasing on a row undoes that many actions. This is the popup's logic; the window around it
// only forwards the mouse.
#pragma once
#include <string>
#include <vector>

class CDocumentTextFile;

class CUndoDropDownModel {
  public:
    // Fills the rows from the document's undo history (the names of its actions, newest first)
    // and sets undoCount to 0, as opening the popup does.
    void Open(const CDocumentTextFile* pDocument);
    // Mouse move over row nRow (-1: outside the rows).
    void OnMouseMove(int nRow);
    // Mouse release over row nRow: true when the popup closes; undoCount then holds the number of
    // actions to undo.
    bool OnMouseRelease(int nRow);
    // Undoes undoCount actions of the document; the number undone.
    int ApplyUndo(CDocumentTextFile& document) const;

    const std::vector<std::string>& GetActionNames() const { return actionNames; }
    bool IsSelected(int nRow) const;
    const std::string& GetLabel() const { return strLabel; }
    int GetUndoCount() const { return undoCount; }

  private:
    std::vector<std::string> actionNames;
    std::vector<bool> selected;
    std::string strLabel;
    int undoCount = 0;
};
