/*
 * Draws the completion list and turns clicks into selections on its model. The box keeps no list
 * of its own: it asks m_fnList for the current one each time it shows, paints or handles a click,
 * and does nothing with it when the answer is null. Row height and font come from the shared
 * metrics object, so measuring and drawing agree. No scroll position is stored; the first visible
 * row is worked out from the selection and the window's height.
 */
#include "editor/wx/completion_list_box.h"

#include "editor/print_layout.h"
#include "editor/text_view_model.h"
#include "editor/wx/wx_text.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

CCompletionListMetrics::CCompletionListMetrics(wxWindow* pWindow) : m_pWindow(pWindow) {
    // abs() is there because a font height may be given as a negative number; only its size is
    // wanted. Both lower bounds keep the height usable if the display reports no resolution.
    const int nHeight = std::abs(FontHeightForPoints(9, std::max(wxGetDisplayPPI().y, 1)));
    wxFontInfo info(wxSize(0, std::max(nHeight, 1)));
    if (wxFontEnumerator::IsValidFacename("MS Sans Serif"))
        info.FaceName("MS Sans Serif");
    else
        info.Family(wxFONTFAMILY_SWISS);
    m_font = wxFont(info);
}

int CCompletionListMetrics::GetItemHeight() const {
    wxClientDC dc(m_pWindow);
    dc.SetFont(m_font);
    // Never below 1, because TopRow() and RowAt() divide by it.
    return std::max<int>(dc.GetTextExtent(" ").y, 1);
}

int CCompletionListMetrics::GetTextWidth(const std::string& strText) const {
    // The font has to be set on the DC before measuring, or the widths would be those of the
    // window's font and not of the one OnPaint() uses.
    wxClientDC dc(m_pWindow);
    dc.SetFont(m_font);
    return dc.GetTextExtent(FromUtf8OrLatin1(strText)).x;
}

// The metrics are held by reference, so they must outlive this window.
CCodeCompletionListBox::CCodeCompletionListBox(wxWindow* pView, const CCompletionListMetrics& metrics,
                                               std::function<CCodeCompletionListModel*()> fnList,
                                               std::function<void()> fnDoubleClick)
    : m_metrics(metrics), m_fnList(std::move(fnList)), m_fnDoubleClick(std::move(fnDoubleClick)) {
    // The base class is default-constructed, so the style can be set before Create() makes the
    // window. wxAutoBufferedPaintDC needs it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Position and size are placeholders; ShowAt() sets both before the window is seen.
    Create(pView, IDC_COMPLETION_LIST, wxPoint(100, 100), wxSize(200, 200), wxBORDER_SIMPLE);
    Hide();
    SetFont(m_metrics.GetFont());
    Bind(wxEVT_PAINT, &CCodeCompletionListBox::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CCodeCompletionListBox::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CCodeCompletionListBox::OnLeftDClick, this);
}

void CCodeCompletionListBox::ShowAt(const wxPoint& point) {
    CCodeCompletionListModel* pList = m_fnList();
    if (!pList)
        return;
    const ListSize& size = pList->GetSize();
    // The lower bounds keep the window from vanishing when the model gives a tiny or empty size.
    SetSize(point.x, point.y, std::max(size.nWidth, 8), std::max(size.nHeight, 4));
    Show();
    Raise();
    Refresh(false);
}

std::vector<std::string> CCodeCompletionListBox::GetEntries() const {
    std::vector<std::string> entries;
    // Takes all entries of the model, including those scrolled out of view.
    if (CCodeCompletionListModel* pList = m_fnList())
        for (int i = 0; i < pList->GetCount(); ++i)
            entries.push_back(pList->GetItemText(i));
    return entries;
}

// The first row shown: the selection stays in view when the list is longer than its window.
int CCodeCompletionListBox::TopRow(const CCodeCompletionListModel& list) const {
    // With a height of 100 and rows of 13, seven rows fit whole. Selection 9 gives 9 - 7 + 1 = 3,
    // so rows 3 to 9 are shown; selection 4 gives a negative number and the list starts at row 0.
    const int nRows = std::max(GetClientSize().y / m_metrics.GetItemHeight(), 1);
    return std::max(list.GetSelection() - nRows + 1, 0);
}

int CCodeCompletionListBox::RowAt(int y) const {
    CCodeCompletionListModel* pList = m_fnList();
    if (!pList)
        return -1;
    // With the top row at 3 and rows of 13, y = 30 gives 3 + 2 = row 5. Blank space below the last
    // entry gives -1.
    const int nRow = TopRow(*pList) + y / m_metrics.GetItemHeight();
    return nRow < pList->GetCount() ? nRow : -1;
}

void CCodeCompletionListBox::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxColour back = ToColour(GetColourOfIndex(31));
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    CCodeCompletionListModel* pList = m_fnList();
    // The background is already cleared, so without a list the window is just blank.
    if (!pList)
        return;
    dc.SetFont(m_metrics.GetFont());
    const int nHeight = m_metrics.GetItemHeight();
    // The loop goes on while a row's top edge is inside the window, so the last row may be cut off
    // at the bottom.
    for (int nRow = TopRow(*pList), y = 0; nRow < pList->GetCount() && y < size.y; ++nRow, y += nHeight) {
        const bool bSelected = nRow == pList->GetSelection();
        if (bSelected) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
            dc.DrawRectangle(0, y, size.x, nHeight);
        }
        dc.SetTextForeground(bSelected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        const wxString strText = FromUtf8OrLatin1(pList->GetItemText(nRow));
        // Each text is centred in its row by its own height, since characters from a substitute
        // font can be taller or lower than the blank that sets the row height.
        dc.DrawText(strText, 2, y + (nHeight - dc.GetTextExtent(strText).y) / 2);
    }
}

void CCodeCompletionListBox::OnLeftDown(wxMouseEvent& event) {
    CCodeCompletionListModel* pList = m_fnList();
    const int nRow = RowAt(event.GetY());
    // A click below the last entry leaves the selection as it is.
    if (pList && nRow >= 0) {
        pList->SetSelection(nRow);
        Refresh(false);
    }
}

void CCodeCompletionListBox::OnLeftDClick(wxMouseEvent& event) {
    OnLeftDown(event);
    m_fnDoubleClick();
}
