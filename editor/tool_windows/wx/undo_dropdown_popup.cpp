/*
 * Shows the undo list in a popup and turns mouse events on the list box into calls on the model. A
 * move is hit-tested to a row, the model works out which rows are selected and what the label
 * says, and the list box and the label are brought into line with it. A release inside the entries
 * closes the popup and passes the number of actions to the callback. The window records itself in
 * g_pOpen when built and clears it when destroyed.
 */
#include "editor/tool_windows/wx/undo_dropdown_popup.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace {
CWxUndoDropDownWindow* g_pOpen = nullptr;
constexpr int kBorder = 5;
} // namespace

CWxUndoDropDownWindow* GetOpenUndoDropDown() {
    return g_pOpen;
}

CWxUndoDropDownWindow::CWxUndoDropDownWindow(wxWindow* pParent, const CDocumentTextFile* pDocument,
                                             std::function<void(int)> fnUndo)
    : wxPopupTransientWindow(pParent, wxBORDER_RAISED), m_fnUndo(std::move(fnUndo)) {
    m_model.Open(pDocument);
    // wxAutoBufferedPaintDC in OnPaint() needs this style; the whole background is then painted
    // there.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    SetFont(font);
    // Needed before the first PlaceControls(), which takes the label's height off the client area.
    m_nLabelHeight = GetCharHeight() + 2;
    m_pList = new wxListBox(this, 1, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                            wxLB_MULTIPLE | wxLB_NEEDED_SB | wxBORDER_SUNKEN);
    m_pList->SetFont(font);
    for (const std::string& strName : m_model.GetActionNames())
        m_pList->Append(wxString::FromUTF8(strName));
    SetClientSize(160, 115);
    // The size handler is bound only on a later line, so the first placing is done by hand.
    PlaceControls();
    Bind(wxEVT_PAINT, &CWxUndoDropDownWindow::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { PlaceControls(); });
    m_pList->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        // Skipped so that the list box still handles the mouse itself; the selection it makes is
        // corrected from the model in MouseOver().
        event.Skip();
        MouseOver(m_pList->HitTest(event.GetPosition()));
    });
    m_pList->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        MouseReleased(m_pList->HitTest(event.GetPosition()));
    });
    g_pOpen = this;
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events of the list box arrive here as well, and a newer popup may have taken
        // over g_pOpen; neither may clear it.
        if (event.GetEventObject() == this && g_pOpen == this)
            g_pOpen = nullptr;
    });
}

// With a client area of 160 x 115 and a label 18 high, the inner area is 150 x 105 at (5, 5). The
// label starts at 109 + 1 - 18 = 92, and the list gets 92 - 5 - 5 = 82 pixels, which leaves a gap
// of 5 between them.
void CWxUndoDropDownWindow::PlaceControls() {
    const wxRect client = wxRect(GetClientSize()).Deflate(kBorder);
    m_labelRect = wxRect(client.x, client.GetBottom() + 1 - m_nLabelHeight, client.width, m_nLabelHeight);
    if (m_pList)
        m_pList->SetSize(client.x, client.y, client.width, std::max(m_labelRect.y - kBorder - client.y, 1));
    Refresh();
}

void CWxUndoDropDownWindow::MouseOver(int nRow) {
    if (nRow < 0 || nRow >= int(m_model.GetActionNames().size()))
        return;
    m_model.OnMouseMove(nRow);
    for (int n = 0; n < int(m_pList->GetCount()); ++n) {
        // Only rows that differ from the model are changed, so a move within one row does not
        // touch the list.
        if (m_model.IsSelected(n) != m_pList->IsSelected(n)) {
            if (m_model.IsSelected(n))
                m_pList->SetSelection(n);
            else
                m_pList->Deselect(n);
        }
    }
    RefreshRect(m_labelRect); // the label follows at once
    // Paints now instead of waiting for the next paint event, so the label keeps up with a fast
    // mouse.
    Update();
}

void CWxUndoDropDownWindow::MouseReleased(int nRow) {
    if (!m_model.OnMouseRelease(nRow))
        return; // outside the entries: the popup stays
    const int nCount = m_model.GetUndoCount();
    // The count and the callback are copied before Dismiss(), so nothing is read from the window
    // once it has closed. The undo then runs with the popup already gone.
    std::function<void(int)> fnUndo = m_fnUndo;
    Dismiss();
    if (fnUndo)
        fnUndo(nCount);
}

void CWxUndoDropDownWindow::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE)));
    dc.Clear();
    // A sunken frame: shadow top-left, highlight bottom-right.
    const wxRect r = m_labelRect;
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
    dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetLeft(), r.GetTop());
    dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT)));
    dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
    dc.DrawLine(r.GetRight(), r.GetBottom(), r.GetLeft(), r.GetBottom());
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Open() clears the label, so until the mouse first moves over an entry only the empty frame
    // is seen.
    dc.DrawLabel(wxString::FromUTF8(m_model.GetLabel()), wxRect(r).Deflate(1), wxALIGN_CENTRE);
}
