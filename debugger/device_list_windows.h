// The robot's clocks and devices while a program runs: the timers window (system clock, program
// clock, the four user timers as the time since each was reset), the motors window (each
// motor's power) and the sensors window (each sensor's type, mode and value). Every value cell
// can be edited and is written back to the robot.
#pragma once
#include "debugger/debug_list_window.h"

class CTimersWnd : public CDebugListWnd {
  public:
    CTimersWnd() : CDebugListWnd(4) {}
    std::string GetTitle() override { return "Timers"; }
    std::string GetProfileKey() override { return "Timers"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override { return 6; }
    bool CanEditCell(int nRow, int nColumn) override { return nRow >= 2 && nRow <= 5 && nColumn == 2; }
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int nRow, int nColumn, const std::string& strText) override;
};

class CMotorsWnd : public CDebugListWnd {
  public:
    CMotorsWnd() : CDebugListWnd(17) {}
    std::string GetTitle() override { return "Motors"; }
    std::string GetProfileKey() override { return "Motors"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override;
    bool CanEditCell(int /*nRow*/, int nColumn) override { return nColumn >= 2; }
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int nRow, int nColumn, const std::string& strText) override;
    void SetMotorPower(int nMotor, int nPower);
};

class CSensorsWnd : public CDebugListWnd {
  public:
    CSensorsWnd() : CDebugListWnd(18) {}
    std::string GetTitle() override { return "Sensors"; }
    std::string GetProfileKey() override { return "Sensors"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override;
    bool CanEditCell(int /*nRow*/, int nColumn) override { return nColumn >= 2; }
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int nRow, int nColumn, const std::string& strText) override;
};

// The device-variables reply decoded (uploadDevices): sensor values, types, modes (when the platform
// sends them) and motor powers.
struct CDeviceVariables {
    std::vector<int> anSensorValues, anSensorTypes, anSensorModes, anMotorPowers;
};
bool DecodeDeviceVariables(const std::string& strReply, CDeviceVariables& out);
// A sensor's type text and value text as the sensors window shows them.
std::string FormatSensorTypeText(int nType, int nMode, bool bHasMode);
std::string FormatSensorValueText(int nValue, int nMode, bool bHasMode);
