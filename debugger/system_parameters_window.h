// The system parameters window: the robot firmware's clocks, battery levels, power-down settings,
// scheduler and link statistics, Bluetooth and I2C state, one row per parameter of the current
// platform's list (robot_tools/system_parameters.h). The rows in view are read from the robot (14 at
// a time in one bulk message on NXT and TETRIX, one per poll step on the RCX); a value typed
// into a row is held to the row's range and written back; the poll's clearing pass writes the
// values the program keeps for the robot again.
#pragma once
#include "debugger/debug_list_window.h"

#include <cstdint>

constexpr int kBulkSystemParameterItems = 14;

class CSystemParametersWnd : public CDebugListWnd {
  public:
    CSystemParametersWnd() : CDebugListWnd(10) {}
    std::string GetTitle() override { return "System Parameters"; }
    std::string GetProfileKey() override { return "SystemParameters"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override;
    bool CanEditCell(int /*nRow*/, int nColumn) override { return nColumn == 2; }
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int nRow, int nColumn, const std::string& strText) override;

    std::string GetSystemParameterName(int nRow);
    void SetSystemParameterRow(int nRow, int32_t nValue);
    // NXT and TETRIX: up to 14 visible rows in one message; true when the last visible row was read.
    bool ReadSystemParametersBulk();
    // RCX: one row; a row out of view counts as read.
    bool ReadSystemParameterRow(int nRow);
    // The clearing pass: the value the program keeps for the row written and read back.
    bool RestoreSystemParameter(int nRow);
    int GetRefreshIndex() const { return m_nRefreshIndex; }
};
