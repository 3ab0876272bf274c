// The models behind two small list windows: a report list that can show one disabled
// placeholder line instead of rows (robot file list, brick list, servo panel), and the owner-drawn
// list box of the completion pop-up, with its placeholder state, its keys and its sizing. The
// windows around them only draw and forward.
#pragma once
#include <functional>
#include <string>
#include <vector>

class CPlaceholderListCtrlModel {
  public:
    virtual ~CPlaceholderListCtrlModel() = default;

    // One column "Column 1"; lists with other columns set their own.
    virtual void InitColumns();
    virtual int GetRowCount() const;
    // The row (start + k) mod n, k = 1..n, whose text in the column equals the text; -1 when none.
    virtual int FindRow(int nStart, const std::string& strText, int nColumn) const;

    int AppendRow(const std::string& strText);
    int AddRow(const std::string& strText) { return AppendRow(strText); }
    // Null text: an empty, disabled list that still shows the placeholder.
    void ShowPlaceholder(const char* pszText);
    int DeleteRow(int nRow);
    void DeleteRowByText(const std::string& strText);
    std::string GetRowText(int nRow, int nColumn) const;
    void SetRowText(int nRow, int nColumn, const std::string& strText);
    int GetSelectedRow() const;
    std::string GetSelectedRowText() const;
    int SelectRow(int nRow);
    int SelectRowByText(const std::string& strText);

    bool IsPlaceholderShown() const { return m_bPlaceholder; }
    bool IsEnabled() const { return bEnabled; }
    const std::vector<std::string>& GetColumns() const { return columns; }
    int GetSelectionMark() const { return nSelectionMark; }
    // What the window shows: the placeholder line or the rows' first cells.
    int GetItemCount() const { return int(rows.size()); }
    // A shown cell (the placeholder line's text too) and whether its row is selected.
    std::string GetShownText(int nItem, int nColumn) const;
    bool IsItemSelected(int nItem) const;
    // The user changed the selection in the window.
    void SetItemSelected(int nItem, bool bSelected);

    bool m_bPlaceholder = true;
    bool m_bSingleSelection = true;

  protected:
    struct Row {
        std::vector<std::string> cells;
        bool bSelected = false;
    };
    std::vector<std::string> columns;
    std::vector<Row> rows;
    bool bEnabled = true;
    int nSelectionMark = -1;
};

// Keys the list box takes from the editor.
enum class EListKey { Enter, Tab, Space, Up, Down, Escape, Other };

// What sizing needs of the list's font.
class IListMetrics {
  public:
    virtual ~IListMetrics() = default;
    virtual int GetItemHeight() const = 0; // the height of one blank
    virtual int GetTextWidth(const std::string& strText) const = 0;
};

struct ListSize {
    int nWidth = 0;
    int nHeight = 0;
};

class CPlaceholderListBoxModel {
  public:
    virtual ~CPlaceholderListBoxModel() = default;

    // Entries stay in alphabetical order without regard to case; answers the new index.
    int AddString(const std::string& strText);
    int DeleteString(int nIndex);
    int SelectFirst();
    int GetSelection() const;
    void SetSelection(int nIndex);
    int GetCount() const;
    std::string GetItemText(int nIndex) const;
    bool IsListKey(EListKey eKey, bool bControl, bool bShift) const;
    int GetDropHeight(const IListMetrics& metrics) const;
    int GetDropWidth(const IListMetrics& metrics) const;
    // The window's size for its contents: drop width + 6 by drop height + 2.
    ListSize FitToContents(const IListMetrics& metrics);
    void SetMaxRowsAndFit(const IListMetrics* pMetrics);
    // Empties the list (the placeholder flag stays as it is).
    void ResetContent();
    // Index of the first entry equal to the text without regard to case; -1 when none.
    int FindEntryNoCase(const std::string& strText) const;

    const ListSize& GetSize() const { return size; }
    bool IsEnabled() const { return bEnabled; }
    void Enable(bool bEnable) { bEnabled = bEnable; }

    int m_nMaxRows = 12;
    bool m_bPlaceholder = true;

  protected:
    std::vector<std::string> entries;
    int nSelection = -1;
    bool bEnabled = true;
    ListSize size;
};

// Letter case blind order of the list box, bytes deciding between names equal without case.
bool ListBoxLess(const std::string& a, const std::string& b);
// Comparisons without regard to letter case (the C library's rule for 8-bit characters).
bool StartsWithNoCase(const std::string& strText, const std::string& strPrefix);
bool EqualsNoCase(const std::string& a, const std::string& b);
