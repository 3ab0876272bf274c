// The main frame's bars: the four toolbars, with the debugger's run-control buttons drawn here,
// and the status bar, its panes as wide as their widest texts and filled from the active view.
#include "app/wx/main_frame.h"

#include "app/wx/doc_templates.h"
#include "app/wx/editor_tool_windows.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "compiler/frontend/program_node.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/statusbr.h>

namespace {

// Status bar fields: the message pane, then the four indicator panes, each as wide as its string
// of "=" characters or its widest text, whichever is wider in the desktop's font ("R/W" is wider
// than "===" in many fonts).
struct StatusPane {
    // The key by which PaneFieldIndex finds the row; the row's place in the table decides the
    // field's number.
    int nID;
    // How many "=" are measured for the pane's least width.
    int nChars;
    // Null entries are skipped when measuring, so a pane with no typical text keeps the width of
    // its "=" string.
    const char* apszWidest[2]; // the widest texts the pane shows
};
// Row order is field order: row i fills field i + 1, since field 0 is the message pane. Adding or
// moving a row changes the field count, the widths and the lookup together, because all three are
// taken from this table.
const StatusPane kStatusPanes[] = {
    {ID_INDICATOR_PROGRAM, 23, {nullptr, nullptr}},
    {ID_INDICATOR_READ_ONLY, 3, {"R/W", "R/O"}},
    {ID_INDICATOR_COMPILE, 18, {"No compile errors", "99 Errors, 99 Warnings"}},
    {ID_INDICATOR_POSITION, 12, {"Ln 99999, Col 999", nullptr}},
};

// Our own small images where the stock art has none: the debugger's run-control buttons.
enum class EGlyph { Start, Stop, Resume, Suspend, StepIn, StepOver, StepOut, Step };
// Draws on an opaque magenta ground, then turns that colour into the transparent mask. A glyph
// must therefore not use pure magenta itself. Coordinates follow from the size given; the examples
// below are for the 16 by 16 that CreateToolbars asks for.
wxBitmap MakeGlyph(EGlyph eGlyph, const wxSize& size) {
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
    dc.Clear();
    int w = size.GetWidth(), h = size.GetHeight();
    wxColour green(40, 160, 60), red(200, 40, 40), blue(40, 90, 190);
    // Points right, with its flat side at x0: for x0 = 3 the corners are (3, 2), (3, 13) and (13,
    // 8).
    auto Triangle = [&](int x0, wxColour colour) {
        wxPoint points[] = {{x0, 2}, {x0, h - 3}, {w - 3, h / 2}};
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        dc.DrawPolygon(3, points);
    };
    auto Arrow = [&](wxPoint from, wxPoint to) {
        dc.SetPen(wxPen(blue, 2));
        dc.DrawLine(from, to);
        dc.SetBrush(wxBrush(blue));
        wxPoint head[] = {{to.x - 3, to.y - 3}, {to.x + 3, to.y - 3}, {to.x, to.y + 2}};
        dc.DrawPolygon(3, head);
    };
    switch (eGlyph) {
    case EGlyph::Start:
        Triangle(3, green);
        break;
    case EGlyph::Stop:
        dc.SetPen(wxPen(red));
        dc.SetBrush(wxBrush(red));
        dc.DrawRectangle(3, 3, w - 6, h - 6);
        break;
    case EGlyph::Resume:
        dc.SetPen(wxPen(green));
        dc.SetBrush(wxBrush(green));
        // The bar covers columns 2 to 4 and the triangle starts at 7, which leaves two clear
        // columns between them.
        dc.DrawRectangle(2, 2, 3, h - 4);
        Triangle(7, green);
        break;
    case EGlyph::Suspend:
        dc.SetPen(wxPen(blue));
        dc.SetBrush(wxBrush(blue));
        // Two bars of three columns, 3 to 5 and 10 to 12, with four clear columns between them.
        dc.DrawRectangle(3, 3, 3, h - 6);
        dc.DrawRectangle(w - 6, 3, 3, h - 6);
        break;
    case EGlyph::StepIn:
        Arrow({w / 2, 1}, {w / 2, h - 5});
        break;
    case EGlyph::StepOver:
        dc.SetPen(wxPen(blue, 2));
        // wx draws arcs counter-clockwise, so going from the right end (13, 8) to the left end (3,
        // 8) about (8, 8) passes over the top. The arrow then drops from the right end.
        dc.DrawArc(w - 3, h / 2, 3, h / 2, w / 2, h / 2);
        Arrow({w - 3, h / 2}, {w - 3, h - 4});
        break;
    case EGlyph::StepOut:
        Arrow({w / 2, h - 2}, {w / 2, 5});
        break;
    case EGlyph::Step:
        Arrow({3, h / 2}, {w - 4, h / 2});
        break;
    }
    // The bitmap has to leave the DC before a mask is made from it; wx doesn't allow other use of
    // a bitmap that is still selected.
    dc.SelectObject(wxNullBitmap);
    // The bitmap takes ownership of the mask, so nothing deletes it here.
    bitmap.SetMask(new wxMask(bitmap, wxColour(255, 0, 255)));
    return bitmap;
}
} // namespace

// Builds each bar from the table below and hands it to the docking manager. A tool without a valid
// bitmap ends the work with false, and the bars before it stay registered. AddPane lays nothing
// out by itself: the bars take their places only when m_mgr.Update() runs.
bool CMainFrame::CreateToolbars() {
    const wxSize size(16, 16);
    // Gives an invalid bitmap when no art provider knows the id; the IsOk test in the tool loop
    // catches that.
    auto Art = [&](const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, size); };
    struct Tool {
        // 0 marks a separator, which has neither help text nor bitmap and so must be tested before
        // the bitmap is.
        int nID;
        const char* pszHelp;
        wxBitmap bitmap;
    };
    struct Bar {
        int nID;
        const char* pszName;
        const char* pszTitle;
        std::vector<Tool> tools;
        // Gives the bar an overflow button whose menu ends in "Customize..."; the Debug bar goes
        // without.
        bool bCustomize;
    };
    std::vector<Bar> bars = {
        {ID_STANDARD_TOOLBAR,
         "Standard",
         "Standard",
         {{ID_FILE_NEW, "New", Art(wxART_NEW)},
          {ID_FILE_OPEN, "Open", Art(wxART_FILE_OPEN)},
          {ID_FILE_SAVE, "Save", Art(wxART_FILE_SAVE)},
          {ID_FILE_SAVE_ALL, "Save All", Art(wxART_FILE_SAVE_AS)},
          {0, nullptr, {}},
          {ID_EDIT_CUT, "Cut", Art(wxART_CUT)},
          {ID_EDIT_COPY, "Copy", Art(wxART_COPY)},
          {ID_EDIT_PASTE, "Paste", Art(wxART_PASTE)},
          {0, nullptr, {}},
          {ID_EDIT_UNDO, "Undo", Art(wxART_UNDO)},
          {ID_EDIT_REDO, "Redo", Art(wxART_REDO)},
          {0, nullptr, {}},
          {ID_VIEW_COMPILE_ERRORS, "Errors", Art(wxART_WARNING)},
          {ID_EDIT_FIND, "Find", Art(wxART_FIND)},
          {ID_FILE_PRINT, "Print", Art(wxART_PRINT)}},
         true},
        {ID_EDIT_TOOLBAR,
         "Edit",
         "Edit",
         {{ID_FIND_IN_ALL_FILES, "Find In All Files", Art(wxART_FIND_AND_REPLACE)},
          {57640, "Find Next", Art(wxART_GO_DOWN)},
          {33126, "Find Previous", Art(wxART_GO_UP)}},
         true},
        {ID_BOOKMARK_TOOLBAR,
         "Bookmark",
         "Bookmark",
         {{ID_BOOKMARK_TOGGLE, "Toggle Bookmark", Art(wxART_ADD_BOOKMARK)},
          {ID_BOOKMARK_NEXT, "Find Next Bookmark", Art(wxART_GO_FORWARD)},
          {ID_BOOKMARK_PREVIOUS, "Find Previous Bookmark", Art(wxART_GO_BACK)},
          {ID_BOOKMARK_CLEAR, "Clear All Bookmarks", Art(wxART_DEL_BOOKMARK)}},
         true},
        {ID_DEBUG_TOOLBAR,
         "Debug",
         "Debug",
         {{ID_DEBUG_START, "Start", MakeGlyph(EGlyph::Start, size)},
          {ID_DEBUG_STOP, "Stop", MakeGlyph(EGlyph::Stop, size)},
          {ID_DEBUG_RESUME, "Resume", MakeGlyph(EGlyph::Resume, size)},
          {ID_DEBUG_SUSPEND, "Suspend", MakeGlyph(EGlyph::Suspend, size)},
          {ID_DEBUG_STEP_IN, "Step In", MakeGlyph(EGlyph::StepIn, size)},
          {ID_DEBUG_STEP_OVER, "Step Over", MakeGlyph(EGlyph::StepOver, size)},
          {ID_DEBUG_STEP_OUT, "Step Out", MakeGlyph(EGlyph::StepOut, size)},
          {ID_DEBUG_STEP, "Step", MakeGlyph(EGlyph::Step, size)}},
         false},
    };
    // Counts up over the bars, so table order is the order from left to right on the row.
    int nPosition = 0;
    for (const Bar& bar : bars) {
        auto* pBar = new wxAuiToolBar(this, ToItemId(bar.nID), wxDefaultPosition, wxDefaultSize,
                                      wxAUI_TB_DEFAULT_STYLE | (bar.bCustomize ? wxAUI_TB_OVERFLOW : 0));
        pBar->SetToolBitmapSize(size);
        for (const Tool& tool : bar.tools) {
            if (tool.nID == 0)
                pBar->AddSeparator();
            else if (!tool.bitmap.IsOk())
                return false;
            else {
                pBar->AddTool(ToItemId(tool.nID), tool.pszHelp, tool.bitmap, tool.pszHelp);
                // Keyed by the command id itself, not by the item id that ToItemId makes of it for
                // the toolbar.
                m_toolImages[tool.nID] = tool.bitmap;
            }
        }
        // Runs when the bar's tools are all in place and before Realize measures them.
        if (bar.nID == ID_STANDARD_TOOLBAR)
            InstallUndoDropDown(pBar);
        if (bar.bCustomize) {
            // wx wants both lists; the empty one adds nothing ahead of the tools that didn't fit,
            // and "Customize..." follows them.
            wxAuiToolBarItemArray prepend, append;
            wxAuiToolBarItem item;
            item.SetKind(wxITEM_NORMAL);
            item.SetId(ToItemId(ID_CUSTOMIZE));
            item.SetLabel("Customize...");
            append.Add(item);
            pBar->SetCustomOverflowItems(prepend, append);
        }
        // Realize works out the bar's size from its tools, so it comes after the last of them and
        // before AddPane, which needs that size.
        pBar->Realize();
        // Standard, Edit, Bookmark and Debug side by side on one row, in that order.
        m_mgr.AddPane(pBar, wxAuiPaneInfo()
                                .Name(bar.pszName)
                                .Caption(bar.pszTitle)
                                .ToolbarPane()
                                .Top()
                                .Row(0)
                                .Position(nPosition++)
                                .Show(bar.nID != ID_DEBUG_TOOLBAR));
    }
    return true;
}

// The bar is created before anything is measured, because the widths depend on its own font and
// border.
void CMainFrame::CreateStatusPanes() {
    wxStatusBar* pStatus = CreateStatusBar(1 + int(std::size(kStatusPanes)));
    int anWidths[1 + std::size(kStatusPanes)];
    // A negative width is a variable one: the message field takes whatever the fixed panes leave.
    anWidths[0] = -1;
    // The field's border and the text's margins on both sides, besides the text.
    const int nFrame = 2 * pStatus->GetBorderX() + 4 + 8;
    for (size_t i = 0; i < std::size(kStatusPanes); ++i) {
        // Suppose "===" measures 24 pixels, "R/W" 27 and "R/O" 26: the pane gets 27 plus nFrame,
        // and with a border of 2 nFrame is 2 * 2 + 4 + 8 = 16, so 43 in all.
        int nWidth = pStatus->GetTextExtent(wxString(kStatusPanes[i].nChars, '=')).GetWidth();
        for (const char* pszText : kStatusPanes[i].apszWidest)
            if (pszText)
                nWidth = std::max(nWidth, pStatus->GetTextExtent(pszText).GetWidth());
        anWidths[i + 1] = nWidth + nFrame;
    }
    pStatus->SetStatusWidths(int(std::size(anWidths)), anWidths);
    SetCompileStatusPane("");
}

// ---- Status bar ----

int CMainFrame::PaneFieldIndex(int nPaneID) const {
    // ID_INDICATOR_COMPILE, for example, stands in row 2 and so gives field 3.
    for (size_t i = 0; i < std::size(kStatusPanes); ++i)
        if (kStatusPanes[i].nID == nPaneID)
            return int(i) + 1;
    // Id 0 means the message field; -1 tells the callers that no field has this id.
    return nPaneID == 0 ? 0 : -1;
}

// An unknown id, or a call while the frame has no status bar, is ignored without a report. The
// text is taken as UTF-8.
void CMainFrame::SetStatusPane(int nPaneID, const std::string& strText) {
    int nField = PaneFieldIndex(nPaneID);
    if (nField >= 0 && GetStatusBar())
        GetStatusBar()->SetStatusText(wxString::FromUTF8(strText), nField);
}

// Returns an empty string for an unknown id or a missing bar too, so the result doesn't tell these
// from a blank pane.
std::string CMainFrame::GetStatusPane(int nPaneID) const {
    int nField = PaneFieldIndex(nPaneID);
    if (nField < 0 || !GetStatusBar())
        return std::string();
    return GetStatusBar()->GetStatusText(nField).utf8_string();
}

// The program pane follows the current program document, while the other two ask the active
// child's content through an update event, as a menu item would be updated. Each pane is written
// only when its text differs, which spares the bar needless repaints on repeated calls.
void CMainFrame::UpdateStatusPanesFromView() {
    // The program's name carries its modified mark as its tab does, after every edit and save.
    CShellDocument* pProgram = GetCurrentProgramDocument();
    const std::string strProgram = pProgram ? pProgram->MakeTitle() : std::string();
    if (GetStatusPane(ID_INDICATOR_PROGRAM) != strProgram)
        SetProgramNamePane(strProgram);
    CChildFrame* pChild = GetActiveChild();
    wxWindow* pContent = pChild ? pChild->GetContent() : nullptr;
    for (int nPane : {ID_INDICATOR_READ_ONLY, ID_INDICATOR_POSITION}) {
        // A new event for each pane, so that the answer for one can't be read as the answer for
        // the next.
        wxUpdateUIEvent event(nPane);
        // Keeps an unanswered question from climbing to the parent windows, which could answer in
        // the view's place.
        event.StopPropagation();
        if (pContent) {
            event.SetEventObject(pContent);
            pContent->GetEventHandler()->ProcessEvent(event);
        }
        // Without content the pane is blanked. With content it changes only if a handler set a
        // text; a view that doesn't answer leaves the former text standing.
        if (!pContent || event.GetSetText()) {
            std::string strText = pContent ? event.GetText().utf8_string() : std::string();
            if (GetStatusPane(nPane) != strText)
                SetStatusPane(nPane, strText);
        }
    }
}

// Goes to field 0, the one of variable width.
void CMainFrame::SetMessageText(const std::string& strText) {
    SetStatusPane(0, strText);
}

// Only the wording is made here; the text takes the same way as one given to SetCompileStatusPane
// directly, and the later call of either replaces the earlier.
void CMainFrame::SetCompileSummary(int nErrors, int nWarnings) {
    SetCompileStatusPane(FormatCompileSummary(nErrors, nWarnings));
}

void CMainFrame::SetCompileStatusPane(const std::string& strText) {
    SetStatusPane(ID_INDICATOR_COMPILE, strText);
}

// The text lasts only until UpdateStatusPanesFromView next finds it different from the current
// program's title.
void CMainFrame::SetProgramNamePane(const std::string& strTitle) {
    SetStatusPane(ID_INDICATOR_PROGRAM, strTitle);
}
