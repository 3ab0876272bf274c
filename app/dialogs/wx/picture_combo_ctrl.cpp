/*
 * Keeps two lists in step, the wx drop-down's strings and the rows of m_items, so that one index
 * means the same item in both. Rows are added and cleared in both together, and a choice made in
 * the window is copied to m_items. Highlighting a row of the open list is reported to m_items,
 * which holds this window as its picture target; LoadPicture then puts a file into the picture
 * control.
 */
#include "app/dialogs/wx/picture_combo_ctrl.h"

#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/statbmp.h>

wxBitmap LoadPictureBitmap(const std::string& strPath) {
    if (strPath.empty() || !wxFileName::FileExists(wxString::FromUTF8(strPath)))
        return wxBitmap(1, 1);
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(strPath)))
        return wxBitmap(1, 1);
    return wxBitmap(image);
}

CWxPictureComboWindow::CWxPictureComboWindow(wxWindow* pParent, wxStaticBitmap* pPicture,
                                             CPictureCombo::PictureName pfnName, void* pNameParent)
    : wxOwnerDrawnComboBox(pParent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                           wxCB_READONLY),
      m_pPicture(pPicture) {
    m_items.SetPictureSource(pfnName, pNameParent, this);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        // A derived window binds later and so is called first; its handler can't count on this
        // copy yet.
        m_items.SetCurSel(GetSelection());
        event.Skip();
    });
}

void CWxPictureComboWindow::ResetContent() {
    m_items.ResetContent();
    Clear();
}

void CWxPictureComboWindow::AddItem(const std::string& strText, int32_t nData) {
    m_items.AddItem(strText, nData);
    Append(wxString::FromUTF8(strText));
    FitPopupHeight();
}

void CWxPictureComboWindow::SetDropDownRows(int nRows, int nLimit) {
    m_items.SetDropDownRows(nRows, nLimit);
    FitPopupHeight();
}

void CWxPictureComboWindow::FitPopupHeight() {
    // With a character height of 16 a row measures 19, so 7 rows give 7 * (19 + 1) + 4 = 144
    // pixels.
    SetPopupMaxHeight(m_items.DropDownRows() * (OnMeasureItem(0) + 1) + 4);
}

bool CWxPictureComboWindow::SelectByItemData(int32_t nValue) {
    const bool bFound = m_items.SelectByItemData(nValue);
    // SetSelection sends no wxEVT_COMBOBOX, so m_items has to be changed first and the window set
    // from it.
    SetSelection(m_items.GetCurSel());
    return bFound;
}

int32_t CWxPictureComboWindow::GetSelectedItemData() const {
    return m_items.GetSelectedItemData();
}

void CWxPictureComboWindow::LoadPicture(const std::string& strPath) {
    if (!m_pPicture)
        return;
    m_pPicture->SetBitmap(LoadPictureBitmap(strPath));
    // The new bitmap may differ in size from the old one.
    if (wxWindow* pParent = m_pPicture->GetParent())
        pParent->Layout();
}

void CWxPictureComboWindow::OnDrawItem(wxDC& dc, const wxRect& rect, int nItem, int nFlags) const {
    if (nItem < 0 || nItem >= m_items.GetCount())
        return;
    const bool bSelected = (nFlags & wxODCB_PAINTING_SELECTED) != 0;
    // wx paints the closed control through this method too; only a highlighted row of the open
    // list moves the picture.
    if (bSelected && !(nFlags & wxODCB_PAINTING_CONTROL))
        m_items.OnHighlight(nItem);
    dc.SetTextForeground(bSelected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                   : GetForegroundColour());
    const wxString strText = wxString::FromUTF8(m_items.GetDrawText(nItem));
    dc.DrawText(strText, rect.x + 3, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

wxCoord CWxPictureComboWindow::OnMeasureItem(size_t) const {
    return GetCharHeight() + 3;
}
