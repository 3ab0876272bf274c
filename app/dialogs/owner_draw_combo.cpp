/*
 * Keeps the items, the selection and the shown height of the dialogs' lists. Callers select by
 * item data, and the base turns that into an index. The port list uses the data as an index into
 * its paths, and the picture list turns it into a file name for its target. m_nItemCount has to
 * match the size of m_items, as the index checks rely on it.
 */
#include "app/dialogs/owner_draw_combo.h"

#include <string>

void COwnerDrawCombo::AddItem(const std::string& strText, int32_t nData, bool bRefit) {
    m_items.push_back(Item{strText, nData});
    ++m_nItemCount;
    // Without a refit the height stays as it was until the next FitDropDownHeight.
    if (bRefit)
        FitDropDownHeight();
}

int COwnerDrawCombo::FitDropDownHeight() {
    // With the default 7 rows and limit 12, a list of 12 items shows 12 rows, one of 13 shows 7,
    // and an empty one shows 1.
    int nRows = m_nItemCount <= m_nShowAllLimit ? m_nItemCount : m_nDropDownRows;
    m_nShownRows = nRows < 1 ? 1 : nRows;
    return m_nShownRows;
}

void COwnerDrawCombo::SetDropDownRows(int nRows, int nLimit) {
    m_nDropDownRows = nRows;
    m_nShowAllLimit = nLimit;
    FitDropDownHeight();
}

void COwnerDrawCombo::ResetContent() {
    m_items.clear();
    m_nItemCount = 0;
    m_nSelection = -1;
}

int32_t COwnerDrawCombo::GetSelectedItemData() const {
    return GetItemData(m_nSelection);
}

int32_t COwnerDrawCombo::GetItemData(int nIndex) const {
    // An index outside the list gives -1, so an item whose own data is -1 cannot be told from no
    // item.
    return nIndex >= 0 && nIndex < m_nItemCount ? m_items[static_cast<size_t>(nIndex)].nData : -1;
}

bool COwnerDrawCombo::SelectByItemData(int32_t nValue) {
    for (int i = 0; i < m_nItemCount; ++i)
        if (m_items[static_cast<size_t>(i)].nData == nValue) {
            m_nSelection = i;
            return true;
        }
    m_nSelection = -1;
    return false;
}

std::string COwnerDrawCombo::GetItemText(int nIndex) const {
    return nIndex >= 0 && nIndex < m_nItemCount ? m_items[static_cast<size_t>(nIndex)].strText : "";
}

std::string COwnerDrawCombo::GetSelectedText() const {
    // Goes through the virtual GetItemText, so a picture list without a selection answers "No
    // Selection".
    return GetItemText(m_nSelection);
}

bool CPortComboBox::AddPort(const std::string& strDisplay, const std::string& strPath) {
    if (static_cast<int>(m_paths.size()) >= kMaxPorts)
        return false;
    // The path is stored after the item, so the size is still the new path's index: the third port
    // gets 2. A 21st port is refused.
    AddItem(strDisplay, static_cast<int32_t>(m_paths.size()), true);
    m_paths.push_back(strPath);
    return true;
}

void CPortComboBox::AddUsbTowers() {
    AddPort("USB Tower 1", "\\\\.\\LEGOTOWER1");
    AddPort("USB Tower 2", "\\\\.\\LEGOTOWER2");
}

bool CPortComboBox::SelectByPath(const std::string& strPath) {
    for (size_t i = 0; i < m_paths.size(); ++i)
        if (m_paths[i] == strPath)
            return SelectByItemData(static_cast<int32_t>(i));
    return false;
}

std::string CPortComboBox::GetComboSelectionText() const {
    // Without a selection the data is -1, which GetPath turns into an empty name.
    return GetPath(static_cast<int>(GetSelectedItemData()));
}

std::string CPortComboBox::GetPath(int nIndex) const {
    return nIndex >= 0 && nIndex < static_cast<int>(m_paths.size()) ? m_paths[static_cast<size_t>(nIndex)]
                                                                    : "";
}

void CPortComboBox::ResetContent() {
    COwnerDrawCombo::ResetContent();
    // Items and paths must be emptied together, or the indexes of newly added ports would not
    // start at 0.
    m_paths.clear();
}

void CPictureCombo::SetPictureSource(PictureName pfnName, void* pParent, IPictureComboTarget* pTarget) {
    m_pfnName = pfnName;
    m_pParent = pParent;
    m_pTarget = pTarget;
}

std::string CPictureCombo::GetDrawText(int nIndex) const {
    // Calls the base directly; the override would answer "No Selection" for -1, and that text
    // would be drawn.
    std::string strText = COwnerDrawCombo::GetItemText(nIndex);
    return strText.empty() ? "No Item Selected" : strText;
}

std::string CPictureCombo::GetItemText(int nIndex) const {
    return nIndex == -1 ? "No Selection" : COwnerDrawCombo::GetItemText(nIndex);
}

bool CPictureCombo::SelectByItemData(int32_t nValue) {
    // The picture changes before the search, so it follows the value even when no item holds it.
    ShowPicture(nValue);
    return COwnerDrawCombo::SelectByItemData(nValue);
}

void CPictureCombo::OnHighlight(int nIndex) {
    ShowPicture(GetItemData(nIndex));
}

void CPictureCombo::ShowPicture(int32_t nValue) {
    std::string strName = m_pfnName ? m_pfnName(m_pParent, nValue) : std::string();
    // A repeated name neither loads nor counts: the names a, a, b in turn make two changes.
    if (strName == m_strLastPicture)
        return;
    ++m_nPictureChanges;
    if (m_pTarget) {
        m_pTarget->SetChangeCounterText(std::to_string(m_nPictureChanges));
        m_pTarget->LoadPicture(strName);
    }
    m_strLastPicture = strName;
}
