// The datalog window: the robot's data log uploaded entry by entry, each value tagged with the
// source it was taken from and shown with that source's name, and saved as a numbered
// comma-separated file beside the program. The robot's size and count are held to the entries
// the window keeps before they size a read or a row.
#pragma once
#include "debugger/debug_list_window.h"

constexpr int kDatalogEntries = 6000;
constexpr int kDatalogShownEntries = 1000;
constexpr int kDatalogUploadBuffer = 64; // entries; more than one upload ever asks for

struct CDatalogEntry {
    uint8_t nSource = 0;
    int32_t nValue = 0;
};

class CDatalogWnd : public CDebugListWnd {
  public:
    CDatalogWnd();
    std::string GetTitle() override { return "Datalog"; }
    std::string GetProfileKey() override { return "Datalog"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override;
    void FormatRowLabel(int nRow, std::string& strText) override;
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int, int, const std::string&) override {}

    void ShowDatalogSize();
    void ShowDatalogNext();
    std::string DatalogSourceName(int nEntry);
    void ShowDatalogEntry(int nEntry);
    void SetDatalogRow(int nEntry, const std::string& strValue);
    bool UploadDatalog(int nFirst, int nCount, CDatalogEntry* pEntries);
    bool ReadDatalogCounts();
    bool ClearDatalog();
    void SaveDatalog();

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nSize; }
    const std::string& GetSavedPath() const { return m_strSavedPath; }
    // Entries per upload message: the platform's upload bytes over 3.
    static int EntriesPerUpload();

  private:
    std::vector<int32_t> m_anValues = std::vector<int32_t>(kDatalogEntries);
    std::vector<uint8_t> m_anSources = std::vector<uint8_t>(kDatalogEntries);
    int32_t m_nCount = 1;
    int32_t m_nSize = 1;
    int32_t m_nReportedSize = 1; // as the robot gave it, for the size row
    int m_nSnapshotNumber = -1;
    std::string m_strSavedPath;
};

// The datalog source tables: code c stands for source type kind and index c - base.
void GetDatalogSource(int nCode, int& nSourceType, int& nIndex);
// Command 33223: the datalog saved when the debugger and the window are open.
void SaveDatalogSnapshot();
