/*
 * Shows one row per event and keeps it current with as few requests as the link allows. A refresh
 * first reads the event map, then fetches each event that is in use or pending with one message;
 * after repeated failures it falls back to reading one value at a time. The state, the event index
 * and the retry count carry this over many calls, with false asking for the next one. Cells
 * holding event values are written through SetEventCell, which finds the column from the value's
 * source type. In trace mode the events are cleared instead of read.
 */
#include "debugger/event_variables_window.h"

#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbols.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "debugger/debug_access.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"

#include <algorithm>

namespace {

// The refresh's states: the event map, the events in use, then one state per value of an event.
enum : int { EVENTS_REFRESH_MAP = 0, EVENTS_REFRESH_EVENTS = 1, EVENTS_REFRESH_FIELD_FIRST = 2 };

// The value columns: source type, and where the uploadEvent reply keeps the value (a 16-bit field's first
// byte, or one byte; Duration is kept 5 up).
struct EventField {
    // Byte positions count the reply's leading byte as index 0, so they can be used on the reply
    // directly.
    int nSourceType;
    int nByte;
    int nBytes; // 1, or 2 (signed unless bUnsigned)
    bool bUnsigned;
    int nBias;
};
// The order is that of the columns, entry i being shown in column 2 + i, so the two tables must
// change together. Source type 29 is entry 3 and lands in column 5, "Lower", from bytes 3 and 4.
// Source type 31 lands in "Duration", where a byte of 12 shows as 7.
constexpr EventField kEventFields[] = {
    {19, 15, 1, true, 0}, {25, 14, 1, true, 0}, {18, 16, 1, true, 0},
    {29, 3, 2, false, 0}, {28, 1, 2, false, 0}, {30, 12, 1, true, 0},
    {27, 13, 1, true, 0}, {31, 10, 1, true, 5}, {20, 5, 2, true, 0},
};
constexpr int kEventFieldCount = int(sizeof kEventFields / sizeof kEventFields[0]);

bool AnyEventNamed() {
    for (int e = 0; e < kEvents; ++e)
        if (GetEventNameSymbol(e))
            return true;
    return false;
}

} // namespace

const CSymbol* GetEventNameSymbol(int nEvent) {
    return nEvent >= 0 && nEvent < kEvents ? TheCompilation().globalNameMaps.apSpare16[nEvent] : nullptr;
}

// Until a map has been read all events count as in use, so a refresh that never gets the map still
// covers them all.
CEventVariablesWnd::CEventVariablesWnd() : CDebugListWnd(9) {
    std::fill(std::begin(m_abInUse), std::end(m_abInUse), true);
}

std::vector<CListColumn> CEventVariablesWnd::GetColumnTable() {
    return {{"Index", 1, 75},   {"Variable", 1, 100}, {"Sensor", 1, 100}, {"State", 1, 100},
            {"Type", 1, 100},   {"Lower", 1, 100},    {"Upper", 1, 100},  {"Hysteresis", 1, 100},
            {"Clicks", 1, 100}, {"Duration", 1, 100}, {"Counts", 1, 100}};
}

// Uses the text in the name cell; an empty or "Unused" cell gives a numbered name, such as Event05
// for event 5.
std::string CEventVariablesWnd::GetEventName(int nEvent) {
    std::string strName = GetCellText(nEvent, 1);
    if (strName.empty() || strName == "Unused")
        strName = FormatText("Event%02d", nEvent);
    return strName;
}

// Does nothing while the window is hidden or for a source type that has no column. The name cell
// is rewritten with each value, so an event without a configured name reads "Unused" there even
// when its values are shown.
void CEventVariablesWnd::SetEventCell(int nEvent, int nSourceType, const std::string& strText) {
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    if (!IsWindowVisible() || nEvent < 0 || nEvent >= kEvents)
        return;
    for (int i = 0; i < kEventFieldCount; ++i)
        if (kEventFields[i].nSourceType == nSourceType) {
            UpdateCell(strText, 2 + i, nEvent);
            const CSymbol* pName = GetEventNameSymbol(nEvent);
            UpdateCell(pName ? pName->GetName() : std::string("Unused"), 1, nEvent);
            return;
        }
}

void CEventVariablesWnd::SetEventValue(int nEvent, int nSourceType, int32_t nValue) {
    SetEventCell(nEvent, nSourceType, FormatValueByDisplayType(nSourceType, nEvent, nValue));
}

// Marks the events that the map's 16 entries mention. A failed read leaves the earlier flags as
// they were, and a hidden window counts as success so that no request is sent for it.
bool CEventVariablesWnd::ReadEventMap() {
    if (!IsWindowVisible())
        return true;
    LogMessageAlways("Reading event map");
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    const uint8_t msg[1] = {opcUploadEventMap};
    if (!pWindow || !pWindow->SendMessageAndGetReply(msg, 1, 17, 1) || pWindow->LinkReply().size() < 17) {
        if (pWindow)
            pWindow->SetStatusText("Failure Reading event map");
        g_debugRetry.bLastReadFailed = true;
        g_debugRetry.nFailedItem = 0;
        return false;
    }
    g_debugRetry.bLastReadFailed = false;
    std::string& strReply = pWindow->LinkReply();
    UnmaskReply(strReply);
    // The old flags are kept aside before the rebuild, since comparing the two sets is what finds
    // the events that have left use.
    bool abWasInUse[kEvents];
    std::copy(std::begin(m_abInUse), std::end(m_abInUse), abWasInUse);
    std::fill(std::begin(m_abInUse), std::end(m_abInUse), false);
    for (int i = 1; i <= 16; ++i) {
        const int b = uint8_t(strReply[size_t(i)]);
        // 0xFF marks an entry without an event, and several entries may name the same one: 3, 3,
        // FF leaves just event 3 in use. Pending is dropped because an event in use is read
        // anyway.
        if (b != 0xFF && b < kEvents) {
            m_abInUse[b] = true;
            m_abPending[b] = false;
        }
    }
    // An event that left use is read once more.
    for (int e = 0; e < kEvents; ++e)
        if (abWasInUse[e] && !m_abInUse[e])
            m_abPending[e] = true;
    return true;
}

// Fetches all values of one event with a single message and spreads them over the row. On failure
// the row and the pending flag stay unchanged, so the event can be asked for again.
bool CEventVariablesWnd::ReadEvent(int nEvent) {
    if (!IsWindowVisible())
        return true;
    const std::string strText = FormatText("Refreshing event '%s'", GetEventName(nEvent).c_str());
    ReportReadStatus(strText);
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    const uint8_t msg[2] = {opcUploadEvent, uint8_t(nEvent)};
    if (!pWindow || !pWindow->SendMessageAndGetReply(msg, 2, 19, 1) || pWindow->LinkReply().size() < 19) {
        if (pWindow)
            pWindow->SetStatusText("Failure " + strText);
        g_debugRetry.bLastReadFailed = true;
        g_debugRetry.nFailedItem = 0;
        return false;
    }
    // The mark goes only once a full reply has arrived; the mask keeps the index within 0 to 15.
    m_abPending[nEvent & 15] = false;
    g_debugRetry.bLastReadFailed = false;
    UnmaskReply(pWindow->LinkReply());
    const std::string strReply = pWindow->LinkReply(); // the cells' writes may use the link's buffer
    const bool bBig = GetPlatformDescriptor().bBigEndian != 0;
    auto at = [&](int i) { return int(uint8_t(strReply[size_t(i)])); };
    for (const EventField& field : kEventFields) {
        int32_t v = at(field.nByte);
        if (field.nBytes == 2) {
            // For two-byte fields the platform decides the byte order. FF 9C (hex) big-endian is
            // -100 in a signed field such as Lower, but 65436 in the unsigned Counts.
            const int a = at(field.nByte), b = at(field.nByte + 1);
            const uint16_t u = uint16_t(bBig ? (a << 8) | b : a | (b << 8));
            v = field.bUnsigned ? int32_t(u) : int32_t(int16_t(u));
        }
        SetEventValue(nEvent, field.nSourceType, v - field.nBias);
    }
    return true;
}

// An unnamed event is skipped, with its cell blanked, only if the program names at least one other
// event. When none has a name, all are read, as names then say nothing about use.
bool CEventVariablesWnd::RefreshEventValue(int nEvent, int nSourceType) {
    if (!GetEventNameSymbol(nEvent) && AnyEventNamed()) {
        SetEventCell(nEvent, nSourceType, std::string());
        return true;
    }
    const std::string strName = GetEventName(nEvent);
    ReportReadStatus(FormatText("Refreshing event '%s'", strName.c_str()));
    int32_t v = 0;
    if (!ReadWithRetry(v, nEvent, strName, nSourceType))
        return false;
    SetEventValue(nEvent, nSourceType, v);
    return true;
}

// Trace-mode step for one event: a named event has just its source type 19 value read back, while
// an unnamed one is marked "Unused" without using the link.
bool CEventVariablesWnd::ClearEventStep(int nEvent) {
    if (!GetEventNameSymbol(nEvent)) {
        SetEventCell(nEvent, 19, "Unused");
        return true;
    }
    const std::string strName = GetEventName(nEvent);
    LogClearStep(strName, nEvent);
    int32_t v = 0;
    if (!ReadWithRetry(v, nEvent, strName, 19))
        return false;
    SetEventValue(nEvent, 19, v);
    return true;
}

bool CEventVariablesWnd::ClearEvents() {
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    // The rows change only after the clear has succeeded, so a failure leaves the old values in
    // view and the caller can retry.
    if (!pWindow || !pWindow->ClearItems(16))
        return false;
    for (int e = 0; e < kEvents; ++e)
        SetEventValue(e, 19, 20);
    return true;
}

// Each call does at most one read or clear step and returns true when the pass is over. Only a
// full refresh goes back to the event map; other calls continue from the stored state.
bool CEventVariablesWnd::Refresh(bool bFull, bool bTrace) {
    if (bFull) {
        m_nRefreshState = EVENTS_REFRESH_MAP;
        m_nRetryCount = 0;
    }
    if (IsHiddenForRefresh(bTrace) || !GetPlatformDescriptor().bEventsRefresh)
        return true;
    EnsureRows(GetRowCount());
    if (m_nRefreshState == EVENTS_REFRESH_MAP) {
        // After six failures the map is given up and the pass goes on with the flags already held.
        if (m_nRetryCount >= 6) {
            BeginRefresh(EVENTS_REFRESH_EVENTS);
        } else if (bTrace) {
            if (ClearEvents()) {
                m_nRetryCount = 0;
                return true;
            }
            ++m_nRetryCount;
        } else if (ReadEventMap()) {
            m_nRetryCount = 0;
            BeginRefresh(EVENTS_REFRESH_EVENTS);
        } else {
            ++m_nRetryCount;
        }
        return false;
    }
    if (m_nRefreshState == EVENTS_REFRESH_EVENTS) {
        // Unused events need no request, so they are all passed over within one call.
        while (m_nRefreshIndex < kEvents && !m_abInUse[m_nRefreshIndex] && !m_abPending[m_nRefreshIndex]) {
            SetEventCell(m_nRefreshIndex, 19, "Unused");
            ++m_nRefreshIndex;
        }
        if (m_nRefreshIndex >= kEvents)
            return true;
        if (bTrace) {
            BeginRefresh(EVENTS_REFRESH_FIELD_FIRST);
        } else if (m_nRetryCount >= 6) {
            // Only the state is set here, so m_nRefreshIndex still points at the event that failed
            // and the reading by single values goes on from it.
            m_nRefreshState = EVENTS_REFRESH_FIELD_FIRST;
        } else if (ReadEvent(m_nRefreshIndex)) {
            m_nRetryCount = 0;
            ++m_nRefreshIndex;
        } else {
            ++m_nRetryCount;
        }
        return false;
    }
    // One value of the current event per state.
    const int nField = m_nRefreshState - EVENTS_REFRESH_FIELD_FIRST;
    if (nField < 0)
        return false;
    // After the last value the next event begins at its first one. This has to come before the
    // check for the end, as it may step past the last event.
    if (nField >= kEventFieldCount) {
        ++m_nRefreshIndex;
        m_nRefreshState = EVENTS_REFRESH_FIELD_FIRST;
    }
    if (m_nRefreshIndex >= kEvents)
        return true;
    if (bTrace) {
        // One step clears a whole event here, so the index moves and the state stays on the first
        // value.
        if (ClearEventStep(m_nRefreshIndex))
            ++m_nRefreshIndex;
    } else if (RefreshEventValue(m_nRefreshIndex,
                                 kEventFields[m_nRefreshState - EVENTS_REFRESH_FIELD_FIRST].nSourceType)) {
        // The state moves on only after a successful read; a value that failed is asked for again
        // on the next call.
        ++m_nRefreshState;
    }
    return false;
}
