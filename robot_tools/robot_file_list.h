// The rows of the NXT file manager's file list: name, type and size of every brick file, with a
// placeholder line in place of rows, sorted by the last column heading clicked in this run.
#pragma once
#include <string>
#include <vector>

// "%d.%02dK": kilobytes of 1000 bytes to the nearest 10 bytes, a half going up.
std::string FormatFileSizeK(int nSize);

struct CRobotFileRow {
    std::string astrText[3]; // name, type, size text
    int nSize = 0;           // in bytes, as the listing gave it
    int nItemData = 0;
    bool bSelected = false;
};

class CRobotFileListCtrl {
  public:
    static constexpr int kColumns = 3;
    static const char* const kHeadings[kColumns];
    static const int kWidths[kColumns];

    // The placeholder line ("Updating List", "No Files Found") in place of every row.
    void ShowPlaceholder(const std::string& strText);
    const std::string& Placeholder() const { return m_strPlaceholder; }
    void AddFileRow(const std::string& strName, const std::string& strType, int nSize);
    void SortByColumn(int nColumn);
    void Sort();
    static int SortColumn();
    static void SetSortColumn(int nColumn);

    const std::vector<CRobotFileRow>& Rows() const { return m_rows; }
    int RowCount() const { return int(m_rows.size()); }
    void Select(int nRow, bool bSelected = true) { m_rows.at(size_t(nRow)).bSelected = bSelected; }
    void SelectOnly(const std::vector<int>& rows);
    // Selected rows in list order.
    std::vector<int> SelectedRows() const;
    std::vector<std::string> SelectedNames() const;

  private:
    friend int CompareFileRows(int nItemA, int nItemB, int nColumn);
    std::vector<CRobotFileRow> m_rows;
    std::string m_strPlaceholder;
    int m_nRowCounter = 0; // never reset: item data stay unique for the control's life
};

// The comparison of the list's sort: the sort column's texts of the rows with these item data,
// case-insensitive, as the C library orders them. Only valid while a sort runs.
int CompareFileRows(int nItemA, int nItemB, int nColumn);
