// The sensor port controllers window (TETRIX): for up to seven motor and servo controllers
// chained on the brick's sensor ports, where each is attached, its kind, its battery voltage and
// the firmware's update statistics, read in one fixed block through the NXT transport on every
// poll cycle. Nothing can be edited.
#pragma once
#include "debugger/debug_list_window.h"

#include <cstdint>

constexpr int kHubRecords = 7;
constexpr int kHubRecordSize = 12;

class CHubsWnd : public CDebugListWnd {
  public:
    CHubsWnd() : CDebugListWnd(6) {}
    std::string GetTitle() override { return "Sensor Port Controllers"; }
    std::string GetProfileKey() override { return "Hubs"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override { return kHubRecords; }
    void FormatRowLabel(int /*nRow*/, std::string& strText) override { strText.clear(); }
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int, int, const std::string&) override {}
    // One record's seven cells as the window shows them (an empty place gives seven empty texts).
    void ShowHubRecord(int nRow, const uint8_t* pRecord);
};

// The cells of one controller record: device, type, battery, period, resets, cycles, updates.
void FormatHubRecord(const uint8_t* pRecord, std::string (&astrCells)[7]);
