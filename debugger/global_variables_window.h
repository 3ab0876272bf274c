// The global variables window: every global variable of the compiled program with its value on
// the robot, read as 16-bit words of variable memory, only for the rows in view, in pieces that
// never split a variable. A value typed into the value column is written to the robot; "Global
// Snapshot" saves the shown values to a numbered text file beside the program.
#pragma once
#include "compiler/frontend/types.h"
#include "debugger/debug_list_window.h"

#include <cstdio>

class CSymbol;

constexpr int kGlobalTableEntries = 15000;

struct CGlobalEntry {
    int32_t nValue = 0;  // word w of variable memory, sign-extended
    int32_t nOffset = 0; // row r's byte offset
    CTypeDescriptor type;
    CSymbol* pSymbol = nullptr;
};

class CGlobalVariablesWnd : public CDebugListWnd {
  public:
    CGlobalVariablesWnd() : CDebugListWnd(2) {}
    ~CGlobalVariablesWnd() override;

    std::string GetTitle() override { return "Global Variables"; }
    std::string GetProfileKey() override { return "GlobalVariables"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override { return std::max(m_nRows, 0); }
    bool CanEditCell(int /*nRow*/, int nColumn) override { return nColumn == 2; }
    void RebuildRows() override;
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int nRow, int nColumn, const std::string& strText) override;
    void FormatRowLabel(int nRow, std::string& strText) override;

    bool GetVariableValueText(const CSymbol* pSymbol, std::string& strText);
    bool ClearValues();
    void WriteGlobalSnapshot();
    bool OpenSnapshotFile(const std::string& strBase, const std::string& strExtension);
    bool RefreshGlobalRange(int nStart, int nCount);
    std::string FormatGlobalValue(int nRow);
    const CGlobalEntry& Entry(int n) const { return m_table[size_t(n)]; }
    const std::string& GetSnapshotPath() const { return m_strSnapshotPath; }

  protected:
    void SetGlobalRow(int nRow, const std::string& strValue);
    void ShowGlobalValue(int nRow);
    int RowSize(int nRow) const;
    void CloseSnapshotFile(bool bDelete);

    std::vector<CGlobalEntry> m_table = std::vector<CGlobalEntry>(kGlobalTableEntries + 1);
    int m_nRows = 0;
    FILE* m_pSnapshot = nullptr;
    std::string m_strSnapshotPath;
    int m_nSnapshotNumber = -1;
};

// The next free numbered file beside the program's main source file ("%s%s%03d%s" of folder,
// base, number, extension); the numbers of existing files passed over are reported in a box.
std::string NextSnapshotPath(const std::string& strBase, const std::string& strExtension, int& nNumber);

// The end of the last piece read in a pass (byte offset, -1 before a pass).
extern int g_nGlobalsPieceEnd;
