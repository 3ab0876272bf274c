// The popup of the Undo button's arrow: 160 x 115 pixels, the list of undoable actions above a
// sunken label that reads "Undo %d Actions". Moving down the list selects the first N entries;
// releasing on an entry undoes that many actions and closes the popup. The logic is
// CUndoDropDownModel's; this window only forwards the mouse and paints.
#pragma once
#include "editor/tool_windows/undo_dropdown.h"

#include <functional>
#include <wx/listbox.h>
#include <wx/popupwin.h>

class CDocumentTextFile;

class CWxUndoDropDownWindow : public wxPopupTransientWindow {
  public:
    // fnUndo undoes the given number of actions (through the view, so its caret follows).
    CWxUndoDropDownWindow(wxWindow* pParent, const CDocumentTextFile* pDocument,
                          std::function<void(int)> fnUndo);

    const CUndoDropDownModel& Model() const { return m_model; }
    wxListBox* GetList() const { return m_pList; }
    // The mouse over row nRow of the list (-1: outside the rows), as the list reports it.
    void MouseOver(int nRow);
    void MouseReleased(int nRow);

  private:
    void PlaceControls();
    void OnPaint(wxPaintEvent& event);

    CUndoDropDownModel m_model;
    std::function<void(int)> m_fnUndo;
    wxListBox* m_pList = nullptr;
    wxRect m_labelRect;
    int m_nLabelHeight = 0;
};

// The one popup open now, or null.
CWxUndoDropDownWindow* GetOpenUndoDropDown();
