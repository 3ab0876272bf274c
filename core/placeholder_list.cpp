/*
 * Holds the state behind two list controls, a report list with rows of cells and a sorted
 * completion list box, without drawing anything. Each has a placeholder flag: while it is set,
 * counts read 0, and lookups find nothing. The first real row or entry added drops the placeholder
 * and enables the control again. The list box computes its own size from the measures that a
 * caller's IListMetrics supplies. The text helpers at the end compare without regard to case.
 */
#include "core/placeholder_list.h"

#include <algorithm>
#include <cctype>

// ---- the report list -------------------------------------------------------------------------------

void CPlaceholderListCtrlModel::InitColumns() {
    columns = {"Column 1"};
}

// A placeholder's text sits in rows but is not counted, so loops built on this count skip it.
int CPlaceholderListCtrlModel::GetRowCount() const {
    return m_bPlaceholder ? 0 : int(rows.size());
}

// Starts at the row after nStart, wraps round and tests nStart itself last. With three rows,
// nStart 2 visits 0, 1, 2; nStart -1 also begins at row 0.
int CPlaceholderListCtrlModel::FindRow(int nStart, const std::string& strText, int nColumn) const {
    const int n = GetRowCount();
    for (int k = 1; k <= n; ++k) {
        // Adding n before the second remainder keeps the index in range when nStart is negative.
        // With no rows the loop does not run, so there is no division by zero.
        int nRow = ((nStart + k) % n + n) % n;
        if (GetRowText(nRow, nColumn) == strText)
            return nRow;
    }
    return -1;
}

int CPlaceholderListCtrlModel::AppendRow(const std::string& strText) {
    if (m_bPlaceholder) {
        rows.clear();
        bEnabled = true;
        m_bPlaceholder = false;
    }
    rows.push_back(Row{{strText}, false});
    return int(rows.size()) - 1;
}

// A null or empty text leaves the list blank but still disabled and in the placeholder state,
// until AppendRow adds a row.
void CPlaceholderListCtrlModel::ShowPlaceholder(const char* pszText) {
    rows.clear();
    if (pszText && *pszText)
        rows.push_back(Row{{pszText}, false});
    bEnabled = false;
    m_bPlaceholder = true;
    nSelectionMark = -1;
}

int CPlaceholderListCtrlModel::DeleteRow(int nRow) {
    if (m_bPlaceholder || nRow < 0 || nRow >= int(rows.size()))
        return -1;
    rows.erase(rows.begin() + nRow);
    return nRow;
}

void CPlaceholderListCtrlModel::DeleteRowByText(const std::string& strText) {
    int nRow = FindRow(-1, strText, 0);
    if (nRow >= 0)
        DeleteRow(nRow);
}

// A row may have fewer cells than the list has columns; a cell it lacks reads as empty, just like
// a row out of range.
std::string CPlaceholderListCtrlModel::GetRowText(int nRow, int nColumn) const {
    if (m_bPlaceholder || nRow < 0 || nRow >= int(rows.size()) || nColumn < 0)
        return std::string();
    const Row& row = rows[size_t(nRow)];
    return size_t(nColumn) < row.cells.size() ? row.cells[size_t(nColumn)] : std::string();
}

void CPlaceholderListCtrlModel::SetRowText(int nRow, int nColumn, const std::string& strText) {
    if (m_bPlaceholder || nRow < 0 || nRow >= int(rows.size()) || nColumn < 0)
        return;
    Row& row = rows[size_t(nRow)];
    // Rows grow on demand: setting column 3 of a one-cell row creates empty cells 1 and 2 as well.
    if (row.cells.size() <= size_t(nColumn))
        row.cells.resize(size_t(nColumn) + 1);
    row.cells[size_t(nColumn)] = strText;
}

int CPlaceholderListCtrlModel::GetSelectedRow() const {
    if (m_bPlaceholder)
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].bSelected)
            return int(i);
    return -1;
}

std::string CPlaceholderListCtrlModel::GetSelectedRowText() const {
    // With nothing selected the row is -1, which GetRowText answers with an empty text.
    return GetRowText(GetSelectedRow(), 0);
}

// Returns nRow even when it is out of range. In single-selection mode such a call clears the
// selection, otherwise it changes nothing.
int CPlaceholderListCtrlModel::SelectRow(int nRow) {
    if (m_bPlaceholder)
        return -1;
    if (m_bSingleSelection)
        for (Row& row : rows)
            row.bSelected = false;
    if (nRow >= 0 && nRow < int(rows.size()))
        rows[size_t(nRow)].bSelected = true;
    return nRow;
}

int CPlaceholderListCtrlModel::SelectRowByText(const std::string& strText) {
    // Starting from 0 means row 0 is tested last: with the same text in rows 0 and 2, row 2 is
    // chosen.
    int nRow = FindRow(0, strText, 0);
    if (nRow < 0) {
        // A text that is not found clears the selection in multiple-selection mode too, but leaves
        // the selection mark.
        for (Row& row : rows)
            row.bSelected = false;
        return -1;
    }
    SelectRow(nRow);
    nSelectionMark = nRow;
    return nRow;
}

// Unlike GetRowText this ignores the placeholder flag, so it is the way to read the placeholder's
// text.
std::string CPlaceholderListCtrlModel::GetShownText(int nItem, int nColumn) const {
    if (nItem < 0 || nItem >= int(rows.size()) || nColumn < 0)
        return std::string();
    const Row& row = rows[size_t(nItem)];
    return size_t(nColumn) < row.cells.size() ? row.cells[size_t(nColumn)] : std::string();
}

bool CPlaceholderListCtrlModel::IsItemSelected(int nItem) const {
    return !m_bPlaceholder && nItem >= 0 && nItem < int(rows.size()) && rows[size_t(nItem)].bSelected;
}

void CPlaceholderListCtrlModel::SetItemSelected(int nItem, bool bSelected) {
    if (m_bPlaceholder || nItem < 0 || nItem >= int(rows.size()))
        return;
    if (bSelected) {
        SelectRow(nItem);
        nSelectionMark = nItem;
    } else {
        rows[size_t(nItem)].bSelected = false;
    }
}

// ---- the completion list box ---------------------------------------------------------------------

bool ListBoxLess(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

int CPlaceholderListBoxModel::AddString(const std::string& strText) {
    if (m_bPlaceholder) {
        ResetContent();
        bEnabled = true;
        m_bPlaceholder = false;
    }
    // Relies on entries being sorted by ListBoxLess. A duplicate is kept and goes after its
    // equals.
    auto it = std::upper_bound(entries.begin(), entries.end(), strText, ListBoxLess);
    int nIndex = int(it - entries.begin());
    entries.insert(it, strText);
    // Keeps the selection on the same entry: with entry 2 selected, an insertion at 1 moves it to
    // 3.
    if (nSelection >= nIndex)
        ++nSelection;
    return nIndex;
}

// Returns the number of entries left, so 0 means the list is now empty and -1 that nothing was
// deleted. Deleting the selected entry leaves none selected.
int CPlaceholderListBoxModel::DeleteString(int nIndex) {
    if (m_bPlaceholder || nIndex < 0 || nIndex >= int(entries.size()))
        return -1;
    entries.erase(entries.begin() + nIndex);
    if (nSelection == nIndex)
        nSelection = -1;
    else if (nSelection > nIndex)
        --nSelection;
    return int(entries.size());
}

int CPlaceholderListBoxModel::SelectFirst() {
    if (m_bPlaceholder)
        return -1;
    nSelection = entries.empty() ? -1 : 0;
    return nSelection;
}

int CPlaceholderListBoxModel::GetSelection() const {
    return m_bPlaceholder ? -1 : nSelection;
}

void CPlaceholderListBoxModel::SetSelection(int nIndex) {
    // An index out of range clears the selection.
    nSelection = nIndex >= 0 && nIndex < int(entries.size()) ? nIndex : -1;
}

int CPlaceholderListBoxModel::GetCount() const {
    return m_bPlaceholder ? 0 : int(entries.size());
}

std::string CPlaceholderListBoxModel::GetItemText(int nIndex) const {
    if (m_bPlaceholder || nIndex < 0 || nIndex >= int(entries.size()))
        return std::string();
    return entries[size_t(nIndex)];
}

// Tells whether the list takes the key. Enter and Tab are taken even when the list is empty, Space
// only with Control, and the arrows only without Shift and when there is another entry to move to.
bool CPlaceholderListBoxModel::IsListKey(EListKey eKey, bool bControl, bool bShift) const {
    switch (eKey) {
    case EListKey::Enter:
    case EListKey::Tab:
        return true;
    case EListKey::Space:
        return bControl;
    case EListKey::Up:
    case EListKey::Down:
        return !bShift && GetCount() > 1;
    default:
        return false;
    }
}

int CPlaceholderListBoxModel::GetDropHeight(const IListMetrics& metrics) const {
    int nRows = GetCount();
    if (nRows > m_nMaxRows)
        nRows = 7;
    // An empty list or a placeholder still gets the height of one row.
    nRows = std::max(nRows, 1);
    return std::min(nRows * metrics.GetItemHeight(), 300);
}

int CPlaceholderListBoxModel::GetDropWidth(const IListMetrics& metrics) const {
    int nWidest = 0;
    for (int i = 0; i < GetCount(); ++i)
        nWidest = std::max(nWidest, metrics.GetTextWidth(entries[size_t(i)]));
    // The limit applies to the text alone, so with the scroll bar the width can reach 313.
    nWidest = std::min(nWidest, 300);
    if (GetCount() > m_nMaxRows)
        nWidest += 13; // the scroll bar
    return nWidest;
}

ListSize CPlaceholderListBoxModel::FitToContents(const IListMetrics& metrics) {
    // A widest text of 100 and three rows of height 16, without a scroll bar, give 106 by 50.
    size = ListSize{GetDropWidth(metrics) + 6, GetDropHeight(metrics) + 2};
    return size;
}

void CPlaceholderListBoxModel::SetMaxRowsAndFit(const IListMetrics* pMetrics) {
    m_nMaxRows = 20;
    // Without metrics or entries only the row limit changes and the old size stays.
    if (pMetrics && GetCount() > 0)
        FitToContents(*pMetrics);
}

// Leaves the placeholder flag and the enabled state alone; AddString resets those itself.
void CPlaceholderListBoxModel::ResetContent() {
    entries.clear();
    nSelection = -1;
}

// Entries differing only in case lie in sorted order, so the first of them is returned.
int CPlaceholderListBoxModel::FindEntryNoCase(const std::string& strText) const {
    for (int i = 0; i < GetCount(); ++i)
        if (EqualsNoCase(entries[size_t(i)], strText))
            return i;
    return -1;
}

bool StartsWithNoCase(const std::string& strText, const std::string& strPrefix) {
    // Keeps the loop from reading past the end of strText. An empty prefix matches every text.
    if (strText.size() < strPrefix.size())
        return false;
    for (size_t k = 0; k < strPrefix.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(strText[k])) !=
            std::tolower(static_cast<unsigned char>(strPrefix[k])))
            return false;
    return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    // With equal lengths, a prefix match covers the whole text.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}
