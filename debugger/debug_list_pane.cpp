/*
 * Puts a debugger table on screen as a docking pane: a virtual list that asks the model for cell
 * text and colours as it paints, and one text control as the in-place editor. The model pushes row
 * counts, repaints and titles through the view interface, and typed text goes back to it when an
 * edit ends. Mouse, keyboard and focus handlers share the edited row and column, where a row of -1
 * means no edit is open.
 */
#include "debugger/debug_list_pane.h"

#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

// The start cell may lie outside the grid: Left in column 0 gives column -1, which
// FindEditableCell turns into a move to the row above. The page keys clamp the row: Page Down from
// row 7 of 10 with 5 rows a page starts at min(12, 9) = 9.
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

// Walks cell by cell along the column step and, at the end of a row, on to the next row by the row
// step. With three columns of which only column 2 is editable, a move right from (4,2) starts at
// (4,3), wraps to (5,0) and stops at (5,2). On false the output row and column are untouched.
bool FindEditableCell(const CEditMove& move, int nRows, int nColumns,
                      const std::function<bool(int, int)>& fnCanEdit, int& nRow, int& nColumn) {
    int r = move.nRow, c = move.nColumn;
    for (int nGuard = 0; nGuard < (nRows + 2) * (nColumns + 2) * 2; ++nGuard) {
        for (;;) {
            // The range test comes first so that the callback is never asked about a cell outside
            // the grid.
            if (r >= 0 && r < nRows && c >= 0 && c < nColumns && fnCanEdit(r, c)) {
                nRow = r;
                nColumn = c;
                return true;
            }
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
        if (move.nRowStep == 0)
            return false;
        r += move.nRowStep;
        if (r < 0 || r >= nRows)
            return false;
    }
    return false;
}

namespace {

wxColour FromRgb(uint32_t n) {
    return wxColour(uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16));
}

class CGridList : public wxListCtrl {
  public:
    CGridList(wxWindow* pParent, CDebugListWnd& model)
        : wxListCtrl(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL),
          m_model(model) {}
    wxString OnGetItemText(long nRow, long nColumn) const override {
        return wxString::FromUTF8(m_model.GetCellText(int(nRow), int(nColumn)));
    }
    wxItemAttr* OnGetItemColumnAttr(long nRow, long nColumn) const override {
        const CGridCell* pCell = m_model.GetCell(int(nRow), int(nColumn));
        if (!pCell)
            return nullptr;
        // One attribute object serves every cell: the list control neither keeps nor deletes the
        // returned pointer, so the next call may overwrite it.
        m_attr.SetBackgroundColour(FromRgb(pCell->nBackColour));
        m_attr.SetTextColour(FromRgb(pCell->nTextColour));
        return &m_attr;
    }

  private:
    CDebugListWnd& m_model;
    mutable wxItemAttr m_attr;
};

} // namespace

class CDebugListPane : public wxPanel, public IDebugListView {
  public:
    CDebugListPane(wxWindow* pParent, wxAuiManager& manager, CDebugListWnd& model)
        : wxPanel(pParent, wxID_ANY), m_manager(manager), m_model(model) {
        m_pList = new CGridList(this, model);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(m_pList, 1, wxEXPAND | wxALL, 1);
        SetSizer(pSizer);
        int c = 0;
        const std::vector<CListColumn>& columns = model.GetColumns();
        for (const CListColumn& column : columns) {
            const bool bLast = c + 1 == int(columns.size());
            m_pList->AppendColumn(wxString::FromUTF8(column.strTitle),
                                  !bLast && column.nAlignment == 1 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                                  column.nWidth);
            ++c;
        }
        // A child of the list, so cell rectangles in the list's coordinates fit it unchanged. The
        // styles make Enter and Tab arrive as key events.
        m_pEditor = new wxTextCtrl(m_pList, 2, "", wxDefaultPosition, wxDefaultSize,
                                   wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
        m_pEditor->SetBackgroundColour(wxColour(255, 255, 204));
        m_pEditor->Hide();
        m_pList->Bind(wxEVT_LEFT_DOWN, &CDebugListPane::OnClick, this);
        m_pList->Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& e) {
            e.Skip();
            CallAfter([this] { PlaceEditor(); });
        });
        m_pEditor->Bind(wxEVT_KEY_DOWN, &CDebugListPane::OnEditorKey, this);
        // Losing the focus commits the edit, so a click elsewhere writes the typed text just as
        // Enter does.
        m_pEditor->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            EndEdit(true);
        });
        m_pList->Bind(wxEVT_SCROLLWIN_THUMBRELEASE, [this](wxScrollWinEvent& e) {
            e.Skip();
            m_model.RequestRefresh();
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            e.Skip();
            CallAfter([this] { RefitLastColumn(); });
            m_model.RequestRefresh();
        });
        // Handlers bound later run first, so this refit is queued ahead of the editor placement
        // bound above, which then measures the final widths. Each handler must skip the event or
        // the other would not see it.
        m_pList->Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& e) {
            e.Skip();
            CallAfter([this] { RefitLastColumn(); });
        });
        manager.AddPane(this, wxAuiPaneInfo()
                                  .Name(DebugListPaneName(model.GetKind()))
                                  .Caption(wxString::FromUTF8(model.GetTitle()))
                                  .Bottom()
                                  .BestSize(400, 200)
                                  .Gripper()
                                  .Hide());
    }
    // ---- IDebugListView ----
    void SetRowCount(int nRows) override {
        m_pList->SetItemCount(nRows);
        m_pList->Refresh();
    }
    // The model caches cells beyond the rows shown, and an update for such a row is dropped here.
    // The repaint covers the whole row.
    void RepaintCell(int nRow, int /*nColumn*/) override {
        if (nRow < m_pList->GetItemCount())
            m_pList->RefreshItem(nRow);
    }
    bool IsShown() override { return m_manager.GetPane(this).IsShown(); }
    void GetVisibleRows(int& nTop, int& nPerPage) override {
        nTop = int(m_pList->GetTopItem());
        nPerPage = m_pList->GetCountPerPage();
    }
    int GetColumnWidth(int nColumn) override { return m_pList->GetColumnWidth(nColumn); }
    void SetColumnWidth(int nColumn, int nWidth) override { m_pList->SetColumnWidth(nColumn, nWidth); }
    void SetTitle(const std::string& strTitle) override {
        m_manager.GetPane(this).Caption(wxString::FromUTF8(strTitle));
    }
    // The pane shows where it was: docked where it was docked (a new one at the bottom), or
    // floating where it floated last.
    void Show(int /*nMode*/) override {
        m_manager.GetPane(this).Show();
        m_manager.Update();
        m_pList->SetFocus();
    }
    void Hide() override {
        // The typed text is discarded first; otherwise the focus loss caused by hiding the pane
        // could commit it.
        EndEdit(false);
        m_manager.GetPane(this).Hide();
        m_manager.Update();
    }
    bool IsFloating() override { return m_manager.GetPane(this).IsFloating(); }
    void Beep() override { wxBell(); }
    void Release() override {
        // Called from the model's destructor: with no edit open, EndEdit returns at once and a
        // late focus loss cannot reach the half-destroyed model. The pane leaves the manager
        // before it is destroyed, so the manager keeps no pointer to it.
        m_nEditRow = -1;
        m_manager.DetachPane(this);
        m_manager.Update();
        Destroy();
    }

    // Starts editing a cell: the editor over it with the whole text selected, or a beep.
    void BeginEdit(int nRow, int nColumn, bool bQuiet) {
        // The open edit is committed before the new cell is tested, so the test sees any row count
        // or edit permission that this write changed.
        EndEdit(true);
        if (nRow < 0 || nRow >= m_model.GetListRowCount() || !m_model.CanEditCell(nRow, nColumn)) {
            if (!bQuiet)
                wxBell();
            return;
        }
        m_nEditRow = nRow;
        m_nEditColumn = nColumn;
        m_strEditStart = m_model.GetCellText(nRow, nColumn);
        m_pEditor->ChangeValue(wxString::FromUTF8(m_strEditStart));
        PlaceEditor();
        m_pEditor->Show();
        m_pEditor->SetFocus();
        m_pEditor->SelectAll();
    }

  private:
    // The last column fills the rest of the list, at least 20 pixels beside one other column
    // and 9 beside more.
    void RefitLastColumn() {
        const int n = m_pList->GetColumnCount();
        if (n < 1)
            return;
        int nSum = 0;
        for (int c = 0; c + 1 < n; ++c)
            nSum += m_pList->GetColumnWidth(c);
        // With a client width of 400 and other columns of 60 and 120, the third gets 220; with a
        // width of 150 the subtraction gives -30 and the minimum of 9 applies.
        int nWidth = m_pList->GetClientSize().GetWidth() - nSum;
        if (n == 2)
            nWidth = std::max(nWidth, 20);
        else if (n > 2)
            nWidth = std::max(nWidth, 9);
        if (m_pList->GetColumnWidth(n - 1) != nWidth)
            m_pList->SetColumnWidth(n - 1, nWidth);
    }
    void PlaceEditor() {
        if (m_nEditRow < 0 || !m_pEditor->IsShown())
            return;
        wxRect rect;
        if (m_pList->GetSubItemRect(m_nEditRow, m_nEditColumn, rect))
            m_pEditor->SetSize(rect);
    }
    // Hiding a focused control can raise the focus-loss event and so call this method again;
    // m_bEnding and the cleared row stop that second call from writing the text twice.
    void EndEdit(bool bTakeText) {
        if (m_nEditRow < 0 || m_bEnding)
            return;
        m_bEnding = true;
        const int r = m_nEditRow, c = m_nEditColumn;
        std::string strText = m_pEditor->GetValue().utf8_string();
        m_nEditRow = m_nEditColumn = -1;
        m_pEditor->Hide();
        // Leaving the editor with its text unchanged writes nothing.
        if (bTakeText && strText != m_strEditStart)
            m_model.OnCellEdited(r, c, strText);
        m_bEnding = false;
    }
    void OnClick(wxMouseEvent& event) {
        long nColumn = -1;
        int nFlags = 0;
        long nRow = m_pList->HitTest(event.GetPosition(), nFlags, &nColumn);
        if (nRow < 0 || nColumn < 0) {
            event.Skip();
            return;
        }
        BeginEdit(int(nRow), int(nColumn), false);
    }
    // Translates keys into the codes of GetNavigationMove; 0 leaves the key to the text control.
    // Up and Down change the row only together with Ctrl.
    void OnEditorKey(wxKeyEvent& event) {
        int nKey = 0;
        switch (event.GetKeyCode()) {
        case WXK_TAB:
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            nKey = event.ShiftDown() ? 37 : 39;
            break;
        case WXK_ESCAPE:
            m_pEditor->ChangeValue(wxString::FromUTF8(m_strEditStart));
            EndEdit(false);
            return;
        case WXK_PAGEUP:
            nKey = 33;
            break;
        case WXK_PAGEDOWN:
            nKey = 34;
            break;
        case WXK_UP:
            nKey = event.ControlDown() ? 38 : 0;
            break;
        case WXK_DOWN:
            nKey = event.ControlDown() ? 40 : 0;
            break;
        default:
            break;
        }
        if (!nKey) {
            event.Skip();
            return;
        }
        const int r = m_nEditRow, c = m_nEditColumn;
        CEditMove move{};
        int nRow = r, nColumn = c;
        // BeginEdit commits the current cell before it opens the next. When no editable cell lies
        // in that direction, the edit is committed here and the editor closes.
        if (GetNavigationMove(nKey, r, c, m_model.GetListRowCount(), m_model.GetColumnCount(),
                              m_pList->GetCountPerPage(), move) &&
            FindEditableCell(
                move, m_model.GetListRowCount(), m_model.GetColumnCount(),
                [this](int a, int b) { return m_model.CanEditCell(a, b); }, nRow, nColumn))
            BeginEdit(nRow, nColumn, false);
        else
            EndEdit(true);
    }

    wxAuiManager& m_manager;
    CDebugListWnd& m_model;
    CGridList* m_pList = nullptr;
    wxTextCtrl* m_pEditor = nullptr;
    int m_nEditRow = -1, m_nEditColumn = -1;
    std::string m_strEditStart;
    bool m_bEnding = false;
};

std::string DebugListPaneName(int nKind) {
    return "DebugList" + std::to_string(nKind);
}

// The model keeps only a plain pointer to the pane and ends it through Release. CreateListWindow
// must have run first, or the pane would be built without columns.
void AttachDebugListPane(CDebugListWnd& window) {
    wxWindow* pFrame = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!pFrame && !wxTopLevelWindows.empty())
        pFrame = wxTopLevelWindows.GetFirst()->GetData();
    wxAuiManager* pManager = pFrame ? wxAuiManager::GetManager(pFrame) : nullptr;
    if (!pManager)
        return;
    auto* pPane = new CDebugListPane(pFrame, *pManager, window);
    window.AttachView(pPane);
}
