// The debugger's tables: one base for the task status, globals, timers, motors, sensors, datalog,
// call stack, events and system parameter windows. The model keeps a cell cache (text, changed
// flag, colours) that the pane paints from, the value formatting and parsing rules of the
// debugger, change highlighting, the saved column widths and editing; each window kind supplies
// its title, key, columns, rows, refresh and write-back. The pane on screen (wx/debug_list_pane.h)
// attaches through IDebugListView; without one the model runs headless (tests).
#pragma once
#include "debugger/debug_window_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kCellCacheRows = 4010;
constexpr int kCellCacheColumns = 11;
constexpr int kMaxEnsuredRows = 4000;
constexpr int kSavedColumnWidths = 15;
constexpr int kMinSavedColumnWidth = 8;

constexpr uint32_t RgbColour(int r, int g, int b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
constexpr uint32_t kCellWhite = RgbColour(255, 255, 255);
constexpr uint32_t kCellBlack = RgbColour(0, 0, 0);
constexpr uint32_t kCellRed = RgbColour(255, 0, 0);
constexpr uint32_t kCellLightBlue = RgbColour(204, 236, 255);
constexpr uint32_t kCellLightGrey = RgbColour(242, 242, 242);

struct CListColumn {
    std::string strTitle;
    int nAlignment; // 0 left, 1 right
    int nWidth;
};

// One entry of a table's row menu; id 0 is a separator.
struct CListMenuEntry {
    int nId;
    std::string strText;
};

struct CGridCell {
    std::string strText;
    bool bChanged = false;
    uint32_t nBackColour = kCellWhite;
    uint32_t nTextColour = kCellBlack;
};

// What the model asks of its window on screen.
class IDebugListView {
  public:
    virtual ~IDebugListView() = default;
    virtual void SetRowCount(int nRows) = 0;
    virtual void RepaintCell(int nRow, int nColumn) = 0;
    virtual bool IsShown() = 0;
    virtual bool IsMinimised() { return false; }
    virtual void GetVisibleRows(int& nTop, int& nPerPage) = 0;
    virtual int GetColumnWidth(int nColumn) = 0;
    virtual void SetColumnWidth(int nColumn, int nWidth) = 0;
    virtual void SetTitle(const std::string& strTitle) = 0;
    virtual void Show(int nMode) = 0;
    virtual void Hide() = 0;
    virtual bool IsFloating() { return false; }
    virtual void Beep() {}
    // The model goes: the view leaves the screen.
    virtual void Release() {}
};

class CDebugListWnd : public IDebugWindow {
  public:
    explicit CDebugListWnd(int nKind) : m_nKind(nKind) {}
    ~CDebugListWnd() override;
    // Columns, rows and the saved widths; called once after construction.
    void CreateListWindow();
    void AttachView(IDebugListView* pView);
    IDebugListView* GetView() const { return m_pView; }
    int GetKind() const { return m_nKind; }

    // ---- IDebugWindow ----
    bool IsWindowVisible() override;
    void Hide() override;
    void ShowPane(int nMode) override;
    bool IsPaneFloating() override { return m_pView && m_pView->IsFloating(); }
    int GetRefreshStep() override { return m_nRefreshIndex; }

    // ---- The base's operations ----
    void RebuildRows() override;
    virtual void RequestRefresh();
    virtual void BeginRefresh(int nState) {
        m_nRefreshState = nState;
        m_nRefreshIndex = 0;
    }
    virtual std::string GetTitle() = 0;
    virtual void FormatRowLabel(int nRow, std::string& strText);
    virtual void FormatTypedValue(int32_t nValue, int nBaseType, int nDataType, bool bSigned,
                                  std::string& strText);
    virtual bool ParseTypedValue(const std::string& strText, int32_t& nValue);
    virtual bool ConvertValue(const std::string& strText, float& fValue);
    virtual int GetRowCount() = 0;
    virtual std::string GetProfileKey() = 0;
    virtual std::vector<CListColumn> GetColumnTable() = 0;
    virtual bool CanEditCell(int /*nRow*/, int /*nColumn*/) { return false; }
    virtual void WriteEditedValue(int nRow, int nColumn, const std::string& strText) = 0;
    // A click on a row of a table with a row menu opens that menu; false: the row has none and
    // the click does what it does in every table.
    virtual bool GetRowMenu(int /*nRow*/, std::vector<CListMenuEntry>& /*entries*/) { return false; }
    virtual void RunRowMenuCommand(int /*nRow*/, int /*nId*/) {}

    // ---- Cells ----
    void UpdateCell(const std::string& strText, int nColumn, int nRow);
    void UpdateColumn1(int nRow, const std::string& strText);
    void UpdateColumn2(int nRow, const std::string& strText);
    void EnsureRows(int nRows);
    int GetListRowCount() const { return m_nListRows; }
    int GetFirstVisibleRow();
    int GetLastVisibleRow();
    const CGridCell* GetCell(int nRow, int nColumn) const;
    std::string GetCellText(int nRow, int nColumn) const;
    int GetColumnCount() const { return int(m_columns.size()); }
    const std::vector<CListColumn>& GetColumns() const { return m_columns; }
    void ReportReadStatus(const std::string& strText);
    // The user typed the text into a cell: written back when the window allows the cell, else a
    // beep.
    void OnCellEdited(int nRow, int nColumn, const std::string& strText);

    // ---- Column widths ----
    void ReadColumnWidths();
    void ApplyColumnWidths();
    void SaveColumnWidths();
    const int* GetSavedColumnWidths() const { return m_anSavedWidths; }

    // The headless view's visibility (no pane attached).
    bool bHeadlessVisible = false;

  protected:
    void InsertRow(int nRow);
    void ClearAllRows();
    // The cell to write, its row's storage made on first use; null outside the cache.
    CGridCell* CellAt(int nRow, int nColumn);
    bool IsHiddenForRefresh(bool bTrace);

    int m_nKind;
    int m_nRefreshState = 0;
    int m_nRefreshIndex = 0;
    int m_nListRows = 0;
    std::vector<CListColumn> m_columns;
    int m_anSavedWidths[kSavedColumnWidths] = {};
    int m_anCurrentWidths[kSavedColumnWidths] = {};
    bool m_bWidthsRead = false;
    std::string m_strProfileKey; // kept: the destructor saves the widths
    IDebugListView* m_pView = nullptr;
    // The cache covers kCellCacheRows x kCellCacheColumns once the window is made, but holds only
    // the rows written so far: a row beyond them reads as a blank cell. Eleven windows of a full
    // cache each, made at start-up, cost the main window a tenth of a second before it showed.
    std::vector<CGridCell> m_cells;
    bool m_bCellsMade = false;
};

// The debugger's value text rules, shared by every table.
std::string FormatDebugValue(int32_t nValue, int nBaseType, int nDataType, bool bSigned, bool bHexadecimal);
bool ParseDebugValue(const std::string& strText, int32_t& nValue);
bool ConvertDebugFloat(const std::string& strText, float& fValue);
// Command 32999: flips "HexadecimalVariableDisplay" and saves the settings.
void ToggleHexadecimalDisplay();
