/*
 * Holds the file rows, formats their sizes, and sorts and selects them. AddFileRow inserts by
 * name, while Sort reorders the rows by the shared column, using each row's item data as its
 * identity. Sort passes these numbers to CompareFileRows, which finds the rows through
 * g_pSortingList, so that pointer must be set while a sort runs.
 */
#include "robot_tools/robot_file_list.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {
int g_nSortColumn = 0;                        // shared by every list, kept for the run
CRobotFileListCtrl* g_pSortingList = nullptr; // the list whose sort is running
} // namespace

const char* const CRobotFileListCtrl::kHeadings[kColumns] = {"FileName", "Type", "Size"};
const int CRobotFileListCtrl::kWidths[kColumns] = {92, 68, 45};

// Adding 5 before dividing rounds to the nearest 10 bytes and carries over: 1234 gives "1.23K",
// 1235 gives "1.24K" and 995 gives "1.00K".
std::string FormatFileSizeK(int nSize) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%d.%02dK", (nSize + 5) / 1000, ((nSize + 5) / 10) % 100);
    return sz;
}

void CRobotFileListCtrl::ShowPlaceholder(const std::string& strText) {
    m_rows.clear();
    m_strPlaceholder = strText;
}

void CRobotFileListCtrl::AddFileRow(const std::string& strName, const std::string& strType, int nSize) {
    ++m_nRowCounter;
    // The first row added removes the placeholder, just as ShowPlaceholder removes the rows, so
    // the two are not held together.
    m_strPlaceholder.clear();
    CRobotFileRow row;
    row.astrText[0] = strName;
    row.astrText[1] = strType;
    row.astrText[2] = FormatFileSizeK(nSize);
    row.nSize = nSize;
    row.nItemData = m_nRowCounter;
    // The list keeps its rows in ascending order of the name as they are inserted.
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                               [](const CRobotFileRow& a, const CRobotFileRow& b) {
                                   return strcasecmp(a.astrText[0].c_str(), b.astrText[0].c_str()) < 0;
                               });
    m_rows.insert(it, row);
}

int CRobotFileListCtrl::SortColumn() {
    return g_nSortColumn;
}
// Stores the column without checking it or sorting; the order changes at the next Sort.
void CRobotFileListCtrl::SetSortColumn(int nColumn) {
    g_nSortColumn = nColumn;
}

void CRobotFileListCtrl::SortByColumn(int nColumn) {
    if (nColumn < 0 || nColumn >= kColumns)
        return;
    g_nSortColumn = nColumn;
    Sort();
}

void CRobotFileListCtrl::Sort() {
    // The rows stay put while the comparison looks them up; only their order is sorted.
    std::vector<int> order;
    for (const auto& row : m_rows)
        order.push_back(row.nItemData);
    g_pSortingList = this;
    const int nColumn = g_nSortColumn;
    // The stable sort leaves rows with equal texts in their present order. A column out of range
    // makes every comparison 0, so the order then stays as it was.
    std::stable_sort(order.begin(), order.end(),
                     [nColumn](int a, int b) { return CompareFileRows(a, b, nColumn) < 0; });
    g_pSortingList = nullptr;
    std::vector<CRobotFileRow> sorted;
    // Rebuilds the rows by looking up each number. This relies on unique item data, since a shared
    // number would copy rows more than once. The selection flag travels with its row.
    for (int nItem : order)
        for (const auto& row : m_rows)
            if (row.nItemData == nItem)
                sorted.push_back(row);
    m_rows = std::move(sorted);
}

int CompareFileRows(int nItemA, int nItemB, int nColumn) {
    const CRobotFileListCtrl* pList = g_pSortingList;
    if (!pList || nColumn < 0 || nColumn >= CRobotFileListCtrl::kColumns)
        return 0;
    const CRobotFileRow* pA = nullptr;
    const CRobotFileRow* pB = nullptr;
    for (auto it = pList->m_rows.rbegin(); it != pList->m_rows.rend(); ++it) {
        if (!pA && it->nItemData == nItemA)
            pA = &*it;
        if (!pB && it->nItemData == nItemB)
            pB = &*it;
    }
    if (!pA || !pB)
        return 0;
    // Sizes are compared as text too, so "10.00K" comes before "2.00K".
    return strcasecmp(pA->astrText[nColumn].c_str(), pB->astrText[nColumn].c_str());
}

// Row numbers are positions in the current order. Select throws std::out_of_range for a bad one,
// by which time the old selection is already cleared.
void CRobotFileListCtrl::SelectOnly(const std::vector<int>& rows) {
    for (auto& row : m_rows)
        row.bSelected = false;
    for (int n : rows)
        Select(n);
}

std::vector<int> CRobotFileListCtrl::SelectedRows() const {
    std::vector<int> rows;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].bSelected)
            rows.push_back(int(i));
    return rows;
}

std::vector<std::string> CRobotFileListCtrl::SelectedNames() const {
    std::vector<std::string> names;
    for (int n : SelectedRows())
        names.push_back(m_rows[size_t(n)].astrText[0]);
    return names;
}
