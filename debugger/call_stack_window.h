// The call stack window: the selected task's chain of subroutine calls. The task's stack is read
// from robot memory one chunk per poll step (16-bit reads on the RCX, 32-bit on the NXT), and each
// frame's saved return address is named through the program memory map. Every size the robot
// reports is held to the 128 entries the window keeps.
#pragma once
#include "debugger/debug_list_window.h"

constexpr int kCallStackEntries = 128;

class CCallStackWnd : public CDebugListWnd {
  public:
    CCallStackWnd() : CDebugListWnd(8) {}
    std::string GetTitle() override;
    std::string GetProfileKey() override { return "CallStack"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override { return kCallStackEntries + 1; }
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int, int, const std::string&) override {}

    // One read step; true when the window is done for this cycle.
    bool ReadStep();
    void DecodeFrames();
    void ClearRows();
    uint32_t GetStackBase() const { return m_nStackBase; }
    int GetEntriesRead() const { return m_nEntriesRead; }
    uint32_t GetStackEntry(int i) const { return i >= 0 && i < kCallStackEntries ? m_anEntries[i] : 0; }

  private:
    bool ReadChunk(int nChunk);

    uint32_t m_nStackBase = 0xFFFFFFFF;
    int m_nTaskShown = -1;
    int m_nStackDepth = kCallStackEntries;
    int m_nFramePointer = 0;
    int m_nEntriesRead = 0; // entries the last reads stored, from entry 0 on
    uint32_t m_anEntries[kCallStackEntries] = {};
    int m_nRowsShown = 0;
};

// The title again and the rows cleared (the selected task changed).
void UpdateCallStackTitle();
// System value {source type, index} with the one-item form of SystemFunction's
// sysFuncBulkSysParms; false when the robot did not answer.
bool ReadSystemValue(int nSourceType, int nIndex, int32_t& nValue);
