/*
 * Polls the selected task's stack over the link and turns it into rows of frame offset and return
 * address. Refresh returns false while work remains and true when the cycle is over. It hands the
 * reading to ReadStep, where m_nRefreshIndex picks the step: 1 reads the stack's base and takes
 * depth and frame pointer from DebugStatusBlock, 2 to 11 fetch chunks through ReadChunk into
 * m_anEntries, and reaching 12 runs DecodeFrames. A failed link read leaves the index alone, so
 * the next call repeats that step.
 */
#include "debugger/call_stack_window.h"

#include "core/format.h"
#include "core/info_output.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "debugger/debug_access.h"
#include "debugger/memory_map.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"

#include <algorithm>

namespace {

// The refresh's states: begun, then the frames read.
enum : int { CALL_STACK_REFRESH_START = 0, CALL_STACK_REFRESH_FRAMES = 1 };

// The test is a span from TASK_STATE_RUNNING to TASK_STATE_AT_BREAKPOINT, so it depends on the
// order of those constants. A task number outside 0 to 19 is turned away before it can index the
// array.
bool IsTaskRunning(int nTask) {
    if (nTask < 0 || nTask >= 20)
        return false;
    const int nState = DebugStatusBlock.anTaskStates[nTask];
    return nState >= TASK_STATE_RUNNING && nState <= TASK_STATE_AT_BREAKPOINT;
}

int AddressWidth() {
    return GetPlatformDescriptor().b16BitAddresses ? 2 : 4;
}

// The bytes of one stack read: the upload limit in whole entries.
int ChunkBytes() {
    const int w = AddressWidth();
    // The division drops a partial entry, so no entry is split between two reads: a limit of 50
    // bytes with 4-byte addresses gives 12 entries, 48 bytes. The floor of 1 keeps a chunk from
    // being empty.
    return std::max(GetPlatformDescriptor().nUploadMessageBytes / w, 1) * w;
}

} // namespace

bool ReadSystemValue(int nSourceType, int nIndex, int32_t& nValue) {
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    const uint8_t msg[6] = {opcSystemFunction,    sysFuncBulkSysParms,  1,
                            uint8_t(nSourceType), uint8_t(nIndex >> 8), uint8_t(nIndex)};
    if (!pWindow || !pWindow->SendMessageAndGetReply(msg, 6, 6, 1) || pWindow->LinkReply().size() < 5) {
        g_debugRetry.bLastReadFailed = true;
        return false;
    }
    uint32_t v = 0;
    // The value follows the reply's first byte, low byte first: hex 10 80 00 00 gives 0x8010.
    for (int k = 0; k < 4; ++k)
        v |= uint32_t(uint8_t(pWindow->LinkReply()[size_t(1 + k)])) << (8 * k);
    nValue = int32_t(v);
    g_debugRetry.bLastReadFailed = false;
    return true;
}

void UpdateCallStackTitle() {
    auto* pWindow = dynamic_cast<CCallStackWnd*>(GetDebugWindow(8));
    if (!pWindow)
        return;
    if (IDebugListView* pView = pWindow->GetView())
        pView->SetTitle(pWindow->GetTitle());
    // Takes the former task's frames off the screen at once; ReadStep fills the rows again later.
    pWindow->ClearRows();
}

std::string CCallStackWnd::GetTitle() {
    if (!GetProgramDebugWindow())
        return "Call Stack";
    const int t = g_debugger.nSelectedTask;
    return FormatText("Call Stack - '%s'", GetTaskName(t >= 0 && t < 20 ? t : 0).c_str());
}

std::vector<CListColumn> CCallStackWnd::GetColumnTable() {
    return {{"Offset", 1, 150}, {"Return Address", 0, 400}};
}

void CCallStackWnd::ClearRows() {
    for (int r = 0; r < GetRowCount(); ++r) {
        UpdateCell(std::string(), 0, r);
        UpdateCell(std::string(), 1, r);
    }
    m_nRowsShown = 0;
}

bool CCallStackWnd::Refresh(bool bFull, bool bTrace) {
    EnsureRows(GetRowCount());
    if (!IsTaskRunning(g_debugger.nSelectedTask)) {
        for (int r = 0; r < kCallStackEntries; ++r) {
            UpdateCell(std::string(), 0, r);
            UpdateCell("Inactive", 1, r);
        }
        // Counting these rows as shown lets a later DecodeFrames blank the "Inactive" text below
        // its own last row.
        m_nRowsShown = kCallStackEntries;
        return true;
    }
    // Set ahead of the hidden test, so a full refresh asked of a hidden window stays pending until
    // a call gets past that test.
    if (bFull)
        m_nRefreshState = CALL_STACK_REFRESH_START;
    if (IsHiddenForRefresh(bTrace))
        return true;
    if (m_nRefreshState == CALL_STACK_REFRESH_START)
        BeginRefresh(CALL_STACK_REFRESH_FRAMES);
    if (m_nRefreshState != CALL_STACK_REFRESH_FRAMES)
        return false;
    // A trace call may begin the refresh but leaves the stack reading to calls without bTrace.
    if (bTrace)
        return true;
    return ReadStep();
}

bool CCallStackWnd::ReadStep() {
    if (m_nRefreshIndex == 0) {
        LogMessageAlways("Refreshing Call Stack");
        if (!g_debugger.bStatusShown)
            return true;
        m_nRefreshIndex = 1;
    }
    if (m_nRefreshIndex == 1) {
        const int t =
            g_debugger.nSelectedTask >= 0 && g_debugger.nSelectedTask < 20 ? g_debugger.nSelectedTask : 0;
        // m_nTaskShown starts at -1, so the first pass sets the title and clears the rows
        // whichever task is selected.
        if (t != m_nTaskShown) {
            m_nTaskShown = t;
            if (IDebugListView* pView = GetView())
                pView->SetTitle(GetTitle());
            ClearRows();
        }
        int32_t nBase = 0;
        if (!ReadSystemValue(24, 51, nBase))
            return false;
        m_nStackBase = uint32_t(nBase);
        const CDebugTaskEntry& entry = DebugStatusBlock.aTaskEntries[t];
        // The robot's depth sizes the reads: held to the entries the window keeps.
        m_nStackDepth = std::min<int>(entry.byStackDepth, kCallStackEntries);
        m_nFramePointer = entry.byFramePointer;
        // Starts at zero for each new read, because DecodeFrames compares it with the depth to
        // tell whether the whole stack arrived.
        m_nEntriesRead = 0;
        // An empty stack has no chunk to fetch: only the PC row is shown, and the index stays 1.
        if (m_nStackDepth == 0) {
            ClearRows();
            DecodeFrames();
            return true;
        }
        m_nRefreshIndex = 2;
        return false;
    }
    // Steps 2 to 11 are chunks 0 to 9, at most one per call.
    if (m_nRefreshIndex >= 2 && m_nRefreshIndex <= 11) {
        if (ReadChunk(m_nRefreshIndex - 2))
            ++m_nRefreshIndex;
        if (m_nRefreshIndex != 12)
            return false;
        DecodeFrames();
    }
    return true;
}

// True when the chunk was read, or lies past the stack (the step then becomes 12).
bool CCallStackWnd::ReadChunk(int nChunk) {
    const int w = AddressWidth(), c = ChunkBytes();
    const int nFrom = nChunk * c;
    // With depth 20, 4-byte entries and 48-byte chunks, chunk 0 reads 48 bytes, chunk 1 the other
    // 32, and chunk 2 would start at 96, past the 80 in use, which ends the reading.
    if (nFrom >= m_nStackDepth * w) {
        m_nRefreshIndex = 11;
        return true;
    }
    const int nLength = std::min(m_nStackDepth * w - nFrom, c);
    const uint32_t a = m_nStackBase + uint32_t(nFrom);
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    uint8_t msg[6];
    int nMessage;
    if (w == 2) {
        msg[0] = opcUploadMemoryContents, msg[1] = uint8_t(a), msg[2] = uint8_t(a >> 8),
        msg[3] = uint8_t(nLength);
        nMessage = 4;
    } else {
        // A 32-bit address is never cut down into the 16-bit read.
        msg[0] = opcUploadMemoryContentsBig;
        for (int k = 0; k < 4; ++k)
            msg[1 + k] = uint8_t(a >> (8 * k));
        msg[5] = uint8_t(nLength);
        nMessage = 6;
    }
    auto send = [&] {
        return pWindow->SendMessageAndGetReply(msg, nMessage, nLength + 1, 1) &&
               pWindow->LinkReply().size() >= size_t(nLength) + 1;
    };
    // The same message is sent a second time at once if the first exchange fails. The window is
    // tested first because the lambda uses the pointer.
    if (!pWindow || !(send() || send())) {
        if (pWindow)
            pWindow->SetStatusText("Failure Reading task stack");
        g_debugRetry.bLastReadFailed = true;
        g_debugRetry.nFailedItem = 0;
        return false;
    }
    g_debugRetry.bLastReadFailed = false;
    const bool bBig = GetPlatformDescriptor().bBigEndian != 0;
    const int nFirst = nFrom / w;
    for (int i = 0; i < nLength / w && nFirst + i < kCallStackEntries; ++i) {
        uint32_t v = 0;
        for (int k = 0; k < w; ++k) {
            const uint32_t b = uint8_t(pWindow->LinkReply()[size_t(1 + i * w + k)]);
            // Bytes 12 34 of a 2-byte entry become 0x1234 on a big-endian platform and 0x3412
            // otherwise.
            v |= bBig ? b << (8 * (w - 1 - k)) : b << (8 * k);
        }
        m_anEntries[nFirst + i] = v;
        m_nEntriesRead = std::max(m_nEntriesRead, nFirst + i + 1);
    }
    return true;
}

// A frame takes two entries: the caller's frame offset at f and the return address at f + 1. With
// f = 9, entry 9 holding 5 and entry 5 holding 255, the rows after PC are 0x09 and 0x05.
void CCallStackWnd::DecodeFrames() {
    const int t = m_nTaskShown < 0 ? 0 : m_nTaskShown;
    std::string strState, strPc;
    GetTaskStateText(t, strState, strPc);
    UpdateCell("PC", 0, 0);
    UpdateCell(strPc, 1, 0);
    int nRow = 1;
    // The unclamped byte is compared below, so a depth above 128 counts as not wholly read and
    // leaves just the PC row.
    const int nDepthByte = DebugStatusBlock.aTaskEntries[t].byStackDepth;
    const int d = m_nStackDepth;
    int f = m_nFramePointer;
    // Only a stack that was read whole is walked.
    if (nDepthByte <= m_nEntriesRead && f != 255) {
        while (f < d - 1 && nRow < GetRowCount()) {
            const int nNext = int(m_anEntries[f]);
            const uint32_t nReturn = m_anEntries[f + 1];
            UpdateCell(FormatText("0x%02X", f), 0, nRow);
            UpdateCell(FormatCodeLocation(t, nReturn), 1, nRow);
            ++nRow;
            // Tested after the row is written, so the outermost frame is shown too. The next frame
            // must start at least two entries lower, which keeps a damaged chain from looping.
            if (f == 0 || nNext == 255 || nNext >= f - 1 || nNext >= d - 1)
                break;
            f = nNext;
        }
    }
    // Blanks what a deeper stack left behind: after 6 rows, a refresh that fills 4 clears rows 4
    // and 5.
    for (int r = nRow; r < m_nRowsShown; ++r) {
        UpdateCell(std::string(), 0, r);
        UpdateCell(std::string(), 1, r);
    }
    m_nRowsShown = nRow;
}
