/*
 * Keeps a report list control in step with its model by rebuilding the rows after every change.
 * Each changing method calls the model and then ShowModel, so row numbers are the model's own.
 * Selection by the user travels the other way through OnSelectionChanged, and m_bShowing keeps
 * events raised by a rebuild from being written back. Code that changes the model through Model()
 * has to call ShowModel itself.
 */
#include "editor/wx/placeholder_list_ctrl.h"

#include "editor/wx/wx_text.h"
CPlaceholderListCtrl::CPlaceholderListCtrl(wxWindow* pParent, int nId,
                                           std::unique_ptr<CPlaceholderListCtrlModel> pModel)
    : wxListCtrl(pParent, nId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL),
      m_pModel(pModel ? std::move(pModel) : std::make_unique<CPlaceholderListCtrlModel>()) {
    // The columns must be made before ShowModel reads them. A null pModel has already been
    // replaced by a default model.
    m_pModel->InitColumns();
    Bind(wxEVT_LIST_ITEM_SELECTED, &CPlaceholderListCtrl::OnSelectionChanged, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CPlaceholderListCtrl::OnSelectionChanged, this);
    ShowModel();
}

void CPlaceholderListCtrl::ShowModel() {
    m_bShowing = true; // the selection set here is not the user's
    const std::vector<std::string>& columns = m_pModel->GetColumns();
    // Only the counts are compared: at first the control has 0 columns, so they are created; later
    // calls with the same count keep them and rebuild just the rows.
    if (GetColumnCount() != int(columns.size())) {
        DeleteAllColumns();
        for (size_t i = 0; i < columns.size(); ++i)
            InsertColumn(long(i), FromUtf8OrLatin1(columns[i]), wxLIST_FORMAT_LEFT,
                         wxLIST_AUTOSIZE_USEHEADER);
    }
    DeleteAllItems();
    for (int nItem = 0; nItem < m_pModel->GetItemCount(); ++nItem) {
        // InsertItem creates the row with its first cell; SetItem can fill the others only once
        // the row exists.
        InsertItem(nItem, FromUtf8OrLatin1(m_pModel->GetShownText(nItem, 0)));
        for (int nColumn = 1; nColumn < int(columns.size()); ++nColumn)
            SetItem(nItem, nColumn, FromUtf8OrLatin1(m_pModel->GetShownText(nItem, nColumn)));
        if (m_pModel->IsItemSelected(nItem))
            SetItemState(nItem, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // Each column as wide as its header or its widest cell, so the placeholder's note reads whole.
    for (int nColumn = 0; nColumn < GetColumnCount(); ++nColumn) {
        // Header 80 and widest cell 50 gives 80; a cell of 120 gives 120. An empty list keeps the
        // header's width.
        SetColumnWidth(nColumn, wxLIST_AUTOSIZE_USEHEADER);
        const int nHeader = GetColumnWidth(nColumn);
        if (GetItemCount() > 0) {
            SetColumnWidth(nColumn, wxLIST_AUTOSIZE);
            if (GetColumnWidth(nColumn) < nHeader)
                SetColumnWidth(nColumn, nHeader);
        }
    }
    Enable(m_pModel->IsEnabled());
    m_bShowing = false;
}

// Serves both events, with the event type giving the new state: deselecting row 2 passes 2 and
// false.
void CPlaceholderListCtrl::OnSelectionChanged(wxListEvent& event) {
    if (!m_bShowing)
        m_pModel->SetItemSelected(int(event.GetIndex()), event.GetEventType() == wxEVT_LIST_ITEM_SELECTED);
    event.Skip();
}

int CPlaceholderListCtrl::AppendRow(const std::string& strText) {
    const int nRow = m_pModel->AppendRow(strText);
    ShowModel();
    return nRow;
}

void CPlaceholderListCtrl::ShowPlaceholder(const char* pszText) {
    m_pModel->ShowPlaceholder(pszText);
    ShowModel();
}

int CPlaceholderListCtrl::DeleteRow(int nRow) {
    // The result is taken before the redraw and returned unchanged; the redraw happens whatever it
    // is.
    const int nResult = m_pModel->DeleteRow(nRow);
    ShowModel();
    return nResult;
}

void CPlaceholderListCtrl::DeleteRowByText(const std::string& strText) {
    m_pModel->DeleteRowByText(strText);
    ShowModel();
}

void CPlaceholderListCtrl::SetRowText(int nRow, int nColumn, const std::string& strText) {
    m_pModel->SetRowText(nRow, nColumn, strText);
    ShowModel();
}

int CPlaceholderListCtrl::SelectRow(int nRow) {
    const int nResult = m_pModel->SelectRow(nRow);
    ShowModel();
    return nResult;
}

int CPlaceholderListCtrl::SelectRowByText(const std::string& strText) {
    const int nResult = m_pModel->SelectRowByText(strText);
    ShowModel();
    return nResult;
}
