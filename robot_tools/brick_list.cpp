/*
 * Edits the rows and the selection of a brick list, reporting through Changed once an edit is
 * complete.
 */
#include "robot_tools/brick_list.h"

void CBrickListCtrl::InitColumns() {
    columns = {"Brick", "Address"};
    Changed();
}

void CBrickListCtrl::InsertBrickRow(const std::string& strName, const std::string& strResource) {
    int nRow = AppendRow(strName);
    SetRowText(nRow, 1, strResource);
    Changed();
}

void CBrickListCtrl::ShowMessageRow(const std::string& strText) {
    ShowPlaceholder(nullptr);
    if (!strText.empty()) {
        // The message goes in cell 1, where GetMessageText looks for it; an empty text adds no
        // row.
        Row row;
        row.cells = {std::string(), strText};
        rows.push_back(row);
    }
    Changed();
}

std::string CBrickListCtrl::GetMessageText() const {
    if (!m_bPlaceholder || rows.empty() || rows[0].cells.size() < 2)
        return std::string();
    return rows[0].cells[1];
}

void CBrickListCtrl::DeleteRowByResource(const std::string& strResource) {
    int nRow = FindRowByAddress(strResource);
    if (nRow >= 0) {
        DeleteRow(nRow);
        Changed();
    }
}

int CBrickListCtrl::SelectRowByResource(const std::string& strResource) {
    // An empty resource selects nothing, even if a row has an empty one.
    int nRow = strResource.empty() ? -1 : FindRow(-1, strResource, 1);
    SelectRow(-1);
    if (nRow >= 0) {
        SelectRow(nRow);
        // The mark moves on a hit; a miss leaves it where it was.
        nSelectionMark = nRow;
    }
    Changed();
    return nRow;
}
