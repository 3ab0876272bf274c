#include "debugger/wx/debug_list_pane.h"
#include "debugger/list_cell_moves.h"

#include <algorithm>
#include <set>
#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

wxMenu* g_pOpenRowMenu = nullptr;

wxColour FromRgb(uint32_t n) {
    return wxColour(uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16));
}

// The grid's data: every cell's text and colours straight from the model's cache, so a changed
// value paints in red in its own cell (the platform's list control colours whole rows only).
class CGridTable : public wxGridTableBase {
  public:
    explicit CGridTable(CDebugListWnd& model) : m_model(model) {}
    int GetNumberRows() override { return m_nRows; }
    int GetNumberCols() override { return m_model.GetColumnCount(); }
    wxString GetValue(int nRow, int nColumn) override {
        return wxString::FromUTF8(m_model.GetCellText(nRow, nColumn));
    }
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int nColumn) override {
        const std::vector<CListColumn>& columns = m_model.GetColumns();
        return nColumn >= 0 && nColumn < int(columns.size())
                   ? wxString::FromUTF8(columns[size_t(nColumn)].strTitle)
                   : wxString();
    }
    bool CanHaveAttributes() override { return true; }
    wxGridCellAttr* GetAttr(int nRow, int nColumn, wxGridCellAttr::wxAttrKind) override {
        auto* pAttr = new wxGridCellAttr;
        const CGridCell* pCell = m_model.GetCell(nRow, nColumn);
        pAttr->SetBackgroundColour(FromRgb(pCell ? pCell->nBackColour : kCellWhite));
        pAttr->SetTextColour(FromRgb(pCell ? pCell->nTextColour : kCellBlack));
        // Every column but the last takes its own alignment; the last is left-aligned.
        const std::vector<CListColumn>& columns = m_model.GetColumns();
        const bool bRight = nColumn + 1 < int(columns.size()) && columns[size_t(nColumn)].nAlignment == 1;
        pAttr->SetAlignment(bRight ? wxALIGN_RIGHT : wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
        pAttr->SetReadOnly();
        pAttr->SetOverflow(false);
        return pAttr;
    }
    // The grid learns of rows added or taken away.
    void SetRowCount(int nRows) {
        nRows = std::max(nRows, 0);
        if (nRows == m_nRows)
            return;
        const int nOld = m_nRows;
        m_nRows = nRows;
        if (!GetView())
            return;
        if (nRows > nOld) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, nRows - nOld);
            GetView()->ProcessTableMessage(message);
        } else {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, nRows, nOld - nRows);
            GetView()->ProcessTableMessage(message);
        }
    }

  private:
    CDebugListWnd& m_model;
    int m_nRows = 0;
};

} // namespace

class CWxDebugListPaneWindow : public wxPanel, public IDebugListView {
  public:
    CWxDebugListPaneWindow(wxWindow* pParent, wxAuiManager& manager, CDebugListWnd& model)
        : m_manager(manager), m_model(model) {
        // Made hidden, as its pane: a hidden window is never laid out, so the frame need not lay
        // itself out again to hide it.
        wxWindow::Show(false);
        Create(pParent, wxID_ANY);
        for (const CListColumn& column : model.GetColumns())
            m_anWidths.push_back(column.nWidth);
        SetSizer(new wxBoxSizer(wxVERTICAL));
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            e.Skip();
            if (m_pGrid)
                CallAfter([this] { RefitLastColumn(true); });
            m_model.RequestRefresh();
        });
        Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) {
            if (m_pGrid)
                m_pGrid->SetFocus();
        });
        manager.AddPane(this, wxAuiPaneInfo()
                                  .Name(DebugListPaneName(model.GetKind()))
                                  .Caption(wxString::FromUTF8(model.GetTitle()))
                                  .Bottom()
                                  .BestSize(400, 200)
                                  .Gripper()
                                  .Hide());
    }
    // However the pane comes on screen (the window's command, a loaded layout, a drag out of the
    // frame), its table is there before it shows.
    bool Show(bool bShow = true) override {
        if (bShow)
            MakeGrid();
        return wxPanel::Show(bShow);
    }
    // ---- IDebugListView ----
    void SetRowCount(int nRows) override {
        m_nRows = std::max(nRows, 0);
        if (!m_pGrid)
            return;
        m_pTable->SetRowCount(nRows);
        m_pGrid->ForceRefresh();
        CallAfter([this] { RefitLastColumn(true); });
    }
    void RepaintCell(int nRow, int nColumn) override {
        if (!m_pGrid)
            return; // the grid fits its columns to the texts when it is made
        // A value wider than its column widens it at once, before anything can draw or read the
        // column cut off; a column the user dragged keeps the width the user gave it.
        if (nColumn + 1 < m_pGrid->GetNumberCols() && !m_userSized.count(nColumn)) {
            wxClientDC dc(m_pGrid);
            dc.SetFont(m_pGrid->GetDefaultCellFont());
            const int nNeed =
                dc.GetTextExtent(wxString::FromUTF8(m_model.GetCellText(nRow, nColumn))).GetWidth() + 10;
            if (nNeed > m_pGrid->GetColSize(nColumn)) {
                m_pGrid->SetColSize(nColumn, nNeed);
                RefitLastColumn(true);
            }
        }
        // A name that came after the list was narrowed gets its room back.
        if (m_bNarrowed && nColumn + 1 < m_pGrid->GetNumberCols() && !m_bFitPending) {
            m_bFitPending = true;
            CallAfter([this] {
                m_bFitPending = false;
                RefitLastColumn(true);
            });
        }
        if (nRow >= m_pGrid->GetNumberRows() || nColumn >= m_pGrid->GetNumberCols())
            return;
        wxRect rect = m_pGrid->CellToRect(nRow, nColumn);
        int x = 0, y = 0;
        m_pGrid->CalcScrolledPosition(rect.x, rect.y, &x, &y);
        m_pGrid->GetGridWindow()->RefreshRect(wxRect(x, y, rect.width, rect.height), false);
    }
    bool IsShown() override { return m_manager.GetPane(this).IsShown(); }
    void GetVisibleRows(int& nTop, int& nPerPage) override {
        if (!m_pGrid) {
            nTop = nPerPage = 0; // never shown: no row in view
            return;
        }
        int nFirst = m_pGrid->GetFirstFullyVisibleRow();
        if (nFirst < 0) {
            int x = 0, y = 0;
            m_pGrid->CalcUnscrolledPosition(0, 0, &x, &y);
            nFirst = std::max(m_pGrid->YToRow(y, true), 0);
        }
        nTop = nFirst;
        const int nRowHeight = std::max(m_pGrid->GetDefaultRowSize(), 1);
        nPerPage = m_pGrid->GetGridWindow()->GetClientSize().GetHeight() / nRowHeight;
    }
    int GetColumnWidth(int nColumn) override {
        if (m_pGrid)
            return nColumn < m_pGrid->GetNumberCols() ? m_pGrid->GetColSize(nColumn) : 0;
        return nColumn >= 0 && nColumn < int(m_anWidths.size()) ? m_anWidths[size_t(nColumn)] : 0;
    }
    void SetColumnWidth(int nColumn, int nWidth) override {
        if (m_pGrid) {
            if (nColumn < m_pGrid->GetNumberCols())
                m_pGrid->SetColSize(nColumn, nWidth);
        } else if (nColumn >= 0 && nColumn < int(m_anWidths.size())) {
            m_anWidths[size_t(nColumn)] = nWidth;
        }
    }
    void SetTitle(const std::string& strTitle) override {
        m_manager.GetPane(this).Caption(wxString::FromUTF8(strTitle));
    }
    // Mode 0: a floating pane comes back at its remembered floating rectangle, and a pane whose
    // window never had a size gets 150 by 75 pixels. Mode 1: a pane that is not floating docks.
    void Show(int nMode) override {
        wxAuiPaneInfo& pane = m_manager.GetPane(this);
        if (nMode == 0) {
            if (pane.IsFloating() && pane.floating_pos != wxDefaultPosition)
                pane.FloatingPosition(pane.floating_pos);
            if (GetRect().IsEmpty()) {
                SetSize(150, 75);
                pane.BestSize(150, 75);
            }
        } else if (nMode == 1 && !pane.IsFloating()) {
            pane.Dock();
        }
        MakeGrid();
        pane.Show();
        m_manager.Update();
        m_pGrid->SetFocus();
    }
    void Hide() override {
        EndEdit(false);
        wxAuiPaneInfo& pane = m_manager.GetPane(this);
        // A pane that never came on screen has nothing to take away: the frame keeps its layout
        // (the list windows are hidden one by one as the frame is made).
        const bool bOnScreen = !pane.IsOk() || pane.IsShown() || wxPanel::IsShown();
        m_manager.GetPane(this).Hide();
        if (bOnScreen)
            m_manager.Update();
    }
    bool IsFloating() override { return m_manager.GetPane(this).IsFloating(); }
    void Beep() override { wxBell(); }
    void Release() override {
        m_nEditRow = -1;
        // Only a pane on screen leaves a gap to lay out again (at exit every list pane goes).
        wxAuiPaneInfo& pane = m_manager.GetPane(this);
        const bool bOnScreen = !pane.IsOk() || pane.IsShown() || wxPanel::IsShown();
        m_manager.DetachPane(this);
        if (bOnScreen)
            m_manager.Update();
        Destroy();
    }

    // Starts editing a cell: the editor over it with the whole text selected, or a beep.
    void BeginEdit(int nRow, int nColumn, bool bQuiet) {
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
        m_pEditor->Show();
        PlaceEditor();
        m_pEditor->SetFocus();
        m_pEditor->SelectAll();
    }

  private:
    // The grid, its cell editor and their handlers, made when the pane first comes on screen:
    // eleven grids at start-up cost the main window a tenth of a second before it showed, for
    // tables nobody sees until the debugger runs. Until then the pane keeps the row count and the
    // column widths the model gives it.
    void MakeGrid() {
        if (m_pGrid)
            return;
        m_pGrid = new wxGrid(this, wxID_ANY);
        m_pTable = new CGridTable(m_model);
        m_pTable->SetRowCount(m_nRows);
        m_pGrid->SetTable(m_pTable, true, wxGrid::wxGridSelectCells);
        m_pGrid->SetDefaultCellFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        m_pGrid->SetRowLabelSize(0);
        m_pGrid->EnableEditing(false);
        m_pGrid->EnableGridLines(true);
        m_pGrid->DisableDragRowSize();
        m_pGrid->DisableDragColMove();
        m_pGrid->SetCellHighlightPenWidth(0);
        m_pGrid->SetCellHighlightROPenWidth(0);
        m_pGrid->SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        m_pGrid->SetDefaultRowSize(m_pGrid->GetCharHeight() + 6, true);
        m_pGrid->SetColLabelSize(m_pGrid->GetCharHeight() + 8);
        m_pGrid->SetMargins(0, 0);
        m_pGrid->SetScrollRate(0, m_pGrid->GetDefaultRowSize());
        for (int c = 0; c < int(m_anWidths.size()); ++c)
            m_pGrid->SetColSize(c, m_anWidths[size_t(c)]);
        // The values written while the pane was away widen their columns as they would have.
        for (int c = 0; c + 1 < m_pGrid->GetNumberCols(); ++c) {
            const int nNeed = CellsWidth(c);
            if (nNeed > m_pGrid->GetColSize(c))
                m_pGrid->SetColSize(c, nNeed);
        }
        GetSizer()->Add(m_pGrid, 1, wxEXPAND | wxALL, 1);
        m_pEditor = new wxTextCtrl(m_pGrid->GetGridWindow(), 2, "", wxDefaultPosition, wxDefaultSize,
                                   wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxBORDER_NONE);
        m_pEditor->SetBackgroundColour(wxColour(255, 255, 204));
        m_pEditor->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        m_pEditor->Hide();
        m_pGrid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) {
            if (e.GetRow() < 0 || e.GetCol() < 0) {
                e.Skip();
                return;
            }
            if (ShowRowMenu(e.GetRow(), e.GetPosition()))
                return;
            BeginEdit(e.GetRow(), e.GetCol(), false);
        });
        // A table with a row menu opens it for either button.
        m_pGrid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
            if (e.GetRow() < 0 || !ShowRowMenu(e.GetRow(), e.GetPosition()))
                e.Skip();
        });
        // The table is no spreadsheet: no block selection.
        m_pGrid->Bind(wxEVT_GRID_RANGE_SELECTING, [](wxGridRangeSelectEvent& e) { e.Veto(); });
        m_pGrid->Bind(wxEVT_GRID_COL_SIZE, [this](wxGridSizeEvent& e) {
            e.Skip();
            m_userSized.insert(e.GetRowOrCol());
            CallAfter([this] {
                RefitLastColumn();
                PlaceEditor();
            });
        });
        m_pEditor->Bind(wxEVT_KEY_DOWN, &CWxDebugListPaneWindow::OnEditorKey, this);
        m_pEditor->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
            e.Skip();
            PlaceEditor();
        });
        m_pEditor->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            EndEdit(true);
        });
        // The end of a scroll reads the rows that came into view; the editor follows its cell.
        for (const auto& type :
             {wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
              wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM})
            m_pGrid->Bind(type, [this](wxScrollWinEvent& e) {
                e.Skip();
                CallAfter([this] {
                    PlaceEditor();
                    m_model.RequestRefresh();
                });
            });
        m_pGrid->GetGridWindow()->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
            e.Skip();
            CallAfter([this] {
                PlaceEditor();
                m_model.RequestRefresh();
            });
        });
        Layout();
        CallAfter([this] { RefitLastColumn(true); });
    }
    // The widest value of the column, without its heading, with the cell's margins.
    int CellsWidth(int nColumn) {
        wxClientDC dc(m_pGrid);
        dc.SetFont(m_pGrid->GetDefaultCellFont());
        int nWidest = 0;
        for (int r = 0; r < m_model.GetListRowCount(); ++r)
            nWidest = std::max(
                nWidest, dc.GetTextExtent(wxString::FromUTF8(m_model.GetCellText(r, nColumn))).GetWidth());
        return nWidest + 10;
    }
    // The widest text of the column, its heading included, with the cell's margins.
    int ContentWidth(int nColumn) {
        wxClientDC dc(m_pGrid);
        dc.SetFont(m_pGrid->GetLabelFont());
        return std::max(dc.GetTextExtent(m_pGrid->GetColLabelValue(nColumn)).GetWidth() + 10,
                        CellsWidth(nColumn));
    }
    // The last column fills the rest of the list, at least 20 pixels beside one other column
    // and 9 beside more. A list too narrow for its columns (a small screen, two panes side by
    // side) first narrows the columns before the last to their texts, so the values stay in view;
    // a column the user has just dragged keeps its width.
    void RefitLastColumn(bool bNarrowToFit = false) {
        const int n = m_pGrid->GetNumberCols();
        if (n < 1)
            return;
        const int nVisible = m_pGrid->GetGridWindow()->GetClientSize().GetWidth();
        int nSum = 0;
        for (int c = 0; c + 1 < n; ++c)
            nSum += m_pGrid->GetColSize(c);
        // The last column is given room for a long's widest value even before its values come.
        wxClientDC dc(m_pGrid);
        dc.SetFont(m_pGrid->GetDefaultCellFont());
        const int nLastNeed = std::max(ContentWidth(n - 1), dc.GetTextExtent("-2147483648").GetWidth() + 10);
        if (bNarrowToFit && n > 1 && (m_bNarrowed || nSum + nLastNeed > nVisible)) {
            nSum = 0;
            for (int c = 0; c + 1 < n; ++c) {
                const int nNeed = ContentWidth(c);
                if (m_pGrid->GetColSize(c) != nNeed)
                    m_pGrid->SetColSize(c, nNeed);
                nSum += nNeed;
            }
            m_bNarrowed = true;
        }
        int nWidth = nVisible - nSum;
        if (n == 2)
            nWidth = std::max(nWidth, 20);
        else if (n > 2)
            nWidth = std::max(nWidth, 9);
        if (m_pGrid->GetColSize(n - 1) != nWidth)
            m_pGrid->SetColSize(n - 1, nWidth);
    }
    void PlaceEditor() {
        if (m_nEditRow < 0 || !m_pEditor->IsShown())
            return;
        wxRect rect = m_pGrid->CellToRect(m_nEditRow, m_nEditColumn);
        int x = 0, y = 0;
        m_pGrid->CalcScrolledPosition(rect.x, rect.y, &x, &y);
        // The editor widens with what is typed: the text's width in its font plus 5 pixels, up
        // to the list's client width.
        int nWidth = rect.width;
        wxClientDC dc(m_pEditor);
        dc.SetFont(m_pEditor->GetFont());
        const int nText = dc.GetTextExtent(m_pEditor->GetValue()).GetWidth() + 5;
        const int nRoom = m_pGrid->GetGridWindow()->GetClientSize().GetWidth() - x;
        if (nText > nWidth)
            nWidth = std::max(rect.width, std::min(nText, nRoom));
        m_pEditor->SetSize(x, y, nWidth, rect.height);
    }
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
        case WXK_LEFT:
            nKey = event.ControlDown() ? 37 : 0;
            break;
        case WXK_UP:
            nKey = event.ControlDown() ? 38 : 0;
            break;
        case WXK_RIGHT:
            nKey = event.ControlDown() ? 39 : 0;
            break;
        case WXK_DOWN:
            nKey = event.ControlDown() ? 40 : 0;
            break;
        case WXK_HOME:
            nKey = event.ControlDown() ? 36 : 0;
            break;
        case WXK_END:
            nKey = event.ControlDown() ? 35 : 0;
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
        if (GetNavigationMove(nKey, r, c, m_model.GetListRowCount(), m_model.GetColumnCount(), RowsPerPage(),
                              move) &&
            FindEditableCell(
                move, m_model.GetListRowCount(), m_model.GetColumnCount(),
                [this](int a, int b) { return m_model.CanEditCell(a, b); }, nRow, nColumn))
            BeginEdit(nRow, nColumn, false);
        else
            EndEdit(true);
    }

    // The model's menu for the row at the click; false when the row has none. The chosen entry
    // runs in the model.
    bool ShowRowMenu(int nRow, const wxPoint& point) {
        std::vector<CListMenuEntry> entries;
        if (!m_model.GetRowMenu(nRow, entries))
            return false;
        if (entries.empty())
            return true;
        // The system's command ids lie above what a menu item may carry: the items are numbered
        // by their place in the menu.
        constexpr int kFirstItem = 1000;
        wxMenu menu;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].nId == 0)
                menu.AppendSeparator();
            else
                menu.Append(kFirstItem + int(i), wxString::FromUTF8(entries[i].strText));
        // The entries stay as built: the frame's update handlers know nothing of them.
        auto keepAsBuilt = [&menu](wxUpdateUIEvent& event) {
            if (menu.FindItem(event.GetId()))
                event.Enable(true);
            else
                event.Skip();
        };
        m_pGrid->Bind(wxEVT_UPDATE_UI, keepAsBuilt);
        g_pOpenRowMenu = &menu;
        const int nItem = m_pGrid->GetPopupMenuSelectionFromUser(menu, point);
        g_pOpenRowMenu = nullptr;
        m_pGrid->Unbind(wxEVT_UPDATE_UI, keepAsBuilt);
        const size_t nChosen = size_t(nItem - kFirstItem);
        if (nItem != wxID_NONE && nChosen < entries.size())
            m_model.RunRowMenuCommand(nRow, entries[nChosen].nId);
        return true;
    }

    int RowsPerPage() {
        int nTop = 0, nPerPage = 0;
        GetVisibleRows(nTop, nPerPage);
        return std::max(nPerPage, 1);
    }

    wxAuiManager& m_manager;
    CDebugListWnd& m_model;
    wxGrid* m_pGrid = nullptr;
    CGridTable* m_pTable = nullptr; // owned by the grid
    wxTextCtrl* m_pEditor = nullptr;
    int m_nRows = 0;             // the model's rows, kept until the grid is made
    std::vector<int> m_anWidths; // the column widths, kept until the grid is made
    int m_nEditRow = -1, m_nEditColumn = -1;
    std::string m_strEditStart;
    bool m_bEnding = false;
    bool m_bNarrowed = false;   // the columns were fitted to a list too narrow for them
    bool m_bFitPending = false; // a fit is queued
    std::set<int> m_userSized;  // columns the user dragged to a width
};

wxMenu* GetOpenListRowMenu() {
    return g_pOpenRowMenu;
}

std::string DebugListPaneName(int nKind) {
    return "DebugList" + std::to_string(nKind);
}

void AttachDebugListPane(CDebugListWnd& window) {
    wxWindow* pFrame = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!pFrame && !wxTopLevelWindows.empty())
        pFrame = wxTopLevelWindows.GetFirst()->GetData();
    wxAuiManager* pManager = pFrame ? wxAuiManager::GetManager(pFrame) : nullptr;
    if (!pManager)
        return;
    auto* pPane = new CWxDebugListPaneWindow(pFrame, *pManager, window);
    window.AttachView(pPane);
}
