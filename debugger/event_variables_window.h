// The event-variables window: the definition and state of each of the robot's 16 events (the
// source that drives it, its state, type, limits and counters). A pass reads the event map, then
// each event in use with one message; after six failures in a row it falls back to one read per
// value.
#pragma once
#include "debugger/debug_list_window.h"

constexpr int kEvents = 16;

class CEventVariablesWnd : public CDebugListWnd {
  public:
    CEventVariablesWnd();
    std::string GetTitle() override { return "Event Variables"; }
    std::string GetProfileKey() override { return "EventVariables"; }
    std::vector<CListColumn> GetColumnTable() override;
    int GetRowCount() override { return kEvents; }
    bool Refresh(bool bFull, bool bTrace) override;
    void WriteEditedValue(int, int, const std::string&) override {}

    std::string GetEventName(int nEvent);
    void SetEventCell(int nEvent, int nSourceType, const std::string& strText);
    void SetEventValue(int nEvent, int nSourceType, int32_t nValue);
    bool ReadEventMap();
    bool ReadEvent(int nEvent);
    bool RefreshEventValue(int nEvent, int nSourceType);
    bool ClearEventStep(int nEvent);
    bool ClearEvents();

    bool IsInUse(int nEvent) const { return m_abInUse[nEvent & 15]; }
    bool IsPending(int nEvent) const { return m_abPending[nEvent & 15]; }
    int GetRetryCount() const { return m_nRetryCount; }

  private:
    bool m_abInUse[kEvents];
    bool m_abPending[kEvents] = {};
    int m_nRetryCount = 0;
};

// The name symbol the program gives an event, null when none.
const class CSymbol* GetEventNameSymbol(int nEvent);
