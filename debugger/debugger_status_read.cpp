// The debugger's status read: the robot's state, its tasks' states and program counters, and the
// memory map and flash pointer map read chunk by chunk, each request retried as the link allows.
#include "debugger/program_debug.h"
#include "debugger/program_debug_helpers.h"

#include "compiler/codegen/segment_code.h"
#include "compiler/driver/compiled_program.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/instruction_list.h"
#include "core/debugger_services.h"
#include "core/elapsed_time.h"
#include "core/info_output.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "debugger/breakpoints.h"
#include "debugger/call_stack_window.h"
#include "debugger/debug_access.h"
#include "debugger/debug_window_manager.h"
#include "debugger/memory_map.h"
#include "link/comm_link.h"
#include "link/link_format.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Fetches the complete status reply within one call. True means the whole status read is over,
// which happens here when a platform other than the RCX reports all tasks stopped. False means
// ReadRobotStatus has to be called again: after a failure the next try starts at offset 0, because
// the partial reply is only a local, and after success the next step is the program check.
bool CProgramDebugDlg::StatusTransfer(const char* pszStepText) {
    const int T = ProgramTaskCount();
    // Every task state is read even while all tasks are idle, so that a task that starts is seen.
    int nSize = std::max(20, T + 10);
    // The highest-numbered task that is not undefined in the block parsed so far decides the
    // length, since a later i overwrites an earlier one. With T = 10, task 2 gives 10 + 24 + 8 =
    // 42 bytes, while task 9 gives 70 and so takes two requests.
    for (int i = 0; i < T; ++i)
        if (DebugStatusBlock.anTaskStates[i] != TASK_STATE_UNDEFINED || bReadAllTaskRecords)
            nSize = T + 24 + 4 * i;
    std::string strReply;
    lastStatusChunks.clear();
    // The first request stops after a whole number of four-byte groups behind the first b bytes.
    // With T = 3, b is 13 and the limit is 13 + 4 * 11 = 57 rather than 60.
    const int b = T + 10;
    int nOffset = 0;
    while (nOffset < nSize) {
        int nLimit = nOffset == 0 ? b + 4 * ((60 - b) / 4) : 60;
        int n = std::min(nLimit, nSize - nOffset);
        uint8_t msg[3] = {opcDebugGetStatus, uint8_t(nOffset), uint8_t(n)};
        if (!SendMessageAndGetReply(msg, 3, n + 1, 1) || LinkReply().size() < size_t(n) + 1) {
            SetStatusText(std::string("Failure") + pszStepText);
            nStatusStep = STATUS_READ_MORE;
            return false;
        }
        std::string& strChunk = LinkReply();
        UnmaskReply(strChunk);
        // The first reply keeps its leading byte at index 0; later ones add only their data.
        if (nOffset == 0)
            strReply.append(strChunk, 0, size_t(n) + 1);
        else
            strReply.append(strChunk, 1, size_t(n));
        lastStatusChunks.push_back(n);
        nOffset += n;
    }
    // Cleared only after a complete transfer, so a failed one asks for all the records again on
    // its next try.
    bReadAllTaskRecords = false;
    // Bytes that were not requested become zero, and the stored reply has at least the full size
    // whatever length was read.
    if (strReply.size() < kDebugStatusReplySize)
        strReply.resize(kDebugStatusReplySize, '\0');
    g_strDebugStatusReply = strReply;
    ParseDebugStatusBlock();
    // Remembering the reported location keeps an unchanged map location from requesting a refresh
    // on each status read.
    if (g_nMemoryMapLocation != g_debugger.nReportedMapLocation) {
        RequestOneShotRefresh();
        g_debugger.nReportedMapLocation = g_nMemoryMapLocation;
    }
    UpdateDebuggerButtons();
    // With all tasks stopped the map is dropped and the read ends here, so neither the program
    // check nor a map read follows. On this path nStatusStep is not advanced.
    if (!IsRcxPlatform() && DebugStatusBlock.nState == DEBUG_STATE_ALL_STOPPED) {
        ClearProgramMemoryMap();
        RefreshTaskStates();
        RequestOneShotRefresh();
        g_debugger.bStatusShown = true;
        RefreshTaskStates();
        UpdateDebuggerButtons();
        return true;
    }
    nStatusStep = STATUS_CHECK_PROGRAM;
    return false;
}

// Runs one step of the status read per call and returns true when the poll can move on. The usual
// path is status transfer, program check, then either the final step or a map read of one chunk
// per call. A failed request leaves the step where the next call repeats it.
bool CProgramDebugDlg::ReadRobotStatus() {
    switch (nStatusStep) {
    case STATUS_READ_FIRST:
        if (LinkTraceLevel() >= 2)
            LogMessage("Reading brick status", 15);
        nStatusStep = STATUS_READ_MORE;
        return StatusTransfer("");
    case STATUS_READ_MORE:
        return StatusTransfer("Reading brick status more");
    case STATUS_CHECK_PROGRAM:
        // A different program byte means the stored map belongs to another program, so it is
        // cleared before the new one is read. The byte is stored at once, and the next check then
        // compares against the program now being mapped.
        if (DebugStatusBlock.byProgramByte != nLastProgramByte) {
            ClearProgramMemoryMap();
            nLastProgramByte = DebugStatusBlock.byProgramByte;
            g_debugger.bMemoryMapRead = false;
            RequestOneShotRefresh();
            nStatusStep = IsRcxPlatform() ? STATUS_MEMORY_MAP_FIRST : STATUS_FLASH_MAP_FIRST;
            return false;
        }
        nStatusStep = STATUS_PROGRAM_UNCHANGED;
        break;
    case STATUS_MAP_READ:
    case STATUS_PROGRAM_UNCHANGED:
        break;
    default:
        // The range test relies on the memory map steps being numbered below the flash map steps
        // with nothing else between them; any step above STATUS_MEMORY_MAP_LAST in this range is
        // taken as a flash chunk.
        if (nStatusStep >= STATUS_MEMORY_MAP_FIRST && nStatusStep <= STATUS_FLASH_MAP_LAST) {
            bool bComplete =
                nStatusStep <= STATUS_MEMORY_MAP_LAST ? ReadMemoryMapChunk() : ReadFlashPointerMapChunk();
            // The status block is parsed again now that the map is filled. The closing work is
            // left to the next call, which enters at STATUS_MAP_READ.
            if (bComplete) {
                ParseDebugStatusBlock();
                nStatusStep = STATUS_MAP_READ;
            }
            return false;
        }
        // The memory-map location (and any step not listed), once per window.
        if (g_debugger.bMemoryMapLocationKnown) {
            nStatusStep = STATUS_READ_FIRST;
            return false;
        }
        // After six failures this round is given up so that the poll is not held here. The step
        // stays the same and the count starts afresh, so a later call tries the location again.
        if (nLocationFailures >= 6) {
            nLocationFailures = 0;
            return true;
        }
        LogMessage("Reading location of program memory map address", 15);
        int32_t nValue = 0;
        const bool bRcx = IsRcxPlatform();
        if (!ReadFirmwareVariable(nValue, *this, bRcx ? "memoryMapAddress" : "pStartOfFlashFileHdr")) {
            ++nLocationFailures;
            return false;
        }
        // The RCX location is cut to 16 bits. A location of zero leaves bMemoryMapLocationKnown
        // false, so this step would read the variable again if it is entered later, but the status
        // read still goes ahead.
        g_nMemoryMapLocation = bRcx ? uint32_t(nValue) & 0xFFFF : uint32_t(nValue);
        if (g_nMemoryMapLocation == 0)
            ClearProgramMemoryMap();
        else
            g_debugger.bMemoryMapLocationKnown = true;
        nStatusStep = STATUS_READ_FIRST;
        return false;
    }
    // The final step, the map read or the program unchanged.
    g_debugger.bMemoryMapRead = true;
    g_debugger.bStatusShown = true;
    ParseDebugStatusBlock();
    RefreshTaskStates();
    UpdateDebuggerButtons();
    return true;
}

// Reads the chunk that nStatusStep selects and returns true once the chunk number lies past the
// table. The step range therefore needs room for each chunk plus the call that finds the end.
bool CProgramDebugDlg::ReadMemoryMapChunk() {
    const PlatformDescriptor& d = GetPlatformDescriptor();
    const int P = d.nProgramSlots, T = d.nMaxTasks;
    const int m = d.nUploadMessageBytes / d.nStackEntrySize;
    const int w = d.b16BitAddresses ? 2 : 4;
    // The table holds 8 subroutine starts per program, then T task starts per program, then 4
    // memory values. With P = 5 and T = 10 that is 94 entries: 0 to 39, 40 to 89 and 90 to 93.
    // Entry 53 is then task 3 of program 1, from 13 / 10 and 13 % 10.
    const int E = (8 + T) * P + 4;
    const int c = nStatusStep - STATUS_MEMORY_MAP_FIRST;
    const int nFirst = c * m;
    CProgramMemoryMap& map = GetProgramMemoryMap();
    if (nFirst >= E) {
        g_debugger.bMemoryMapRead = true;
        map.FillGaps();
        return true;
    }
    const int n = std::min(E - nFirst, m);
    uint32_t nAddress = g_nMemoryMapLocation + uint32_t(nFirst * w);
    uint8_t msg[4] = {opcUploadMemoryContents, uint8_t(nAddress), uint8_t(nAddress >> 8), uint8_t(n * w)};
    // The request is sent a second time at once if the first fails. If both fail, the step does
    // not advance and the next call asks for the same chunk.
    bool bOk = SendMessageAndGetReply(msg, 4, n * w + 1, 1) || SendMessageAndGetReply(msg, 4, n * w + 1, 1);
    const std::string& strReply = LinkReply();
    if (!bOk || strReply.size() < size_t(n * w) + 1) {
        SetStatusText("Failure Reading memory map");
        return false;
    }
    nLocationFailures = 0;
    auto byte = [&](size_t i) { return uint32_t(uint8_t(strReply[i])); };
    for (int k = 0; k < n; ++k) {
        int e = nFirst + k;
        // Data starts at index 1. Two-byte entries come high byte first, so 12 34 (hex) is 0x1234;
        // four-byte entries come low byte first, so 78 56 34 12 is 0x12345678.
        uint32_t v = w == 2 ? (byte(1 + 2 * size_t(k)) << 8) | byte(2 + 2 * size_t(k))
                            : byte(1 + 4 * size_t(k)) | (byte(2 + 4 * size_t(k)) << 8) |
                                  (byte(3 + 4 * size_t(k)) << 16) | (byte(4 + 4 * size_t(k)) << 24);
        if (e < 8 * P)
            map.SetProgramSubStart(e / 8, e % 8, v);
        else if (e < (8 + T) * P)
            map.SetProgramTaskStart((e - 8 * P) / T, (e - 8 * P) % T, v);
        else
            map.SetMemoryInfo(e - (8 + T) * P, v);
    }
    ++nStatusStep;
    return false;
}

// Works like ReadMemoryMapChunk, but the table's length is not known beforehand: it is found in
// entry 1 of the first chunk.
bool CProgramDebugDlg::ReadFlashPointerMapChunk() {
    const PlatformDescriptor& d = GetPlatformDescriptor();
    const int T = d.nMaxTasks, S = d.nMaxSubroutines, p = d.nPointerSize;
    const int m = d.nUploadMessageBytes / p;
    const int c = nStatusStep - STATUS_FLASH_MAP_FIRST;
    // One message's worth is assumed until entry 1 has been read. The reset also keeps a count
    // left by an earlier map from ending or stretching this one.
    if (c == 0)
        m_nFlashMapEntries = m;
    const int nFirst = c * m;
    CProgramMemoryMap& map = GetProgramMemoryMap();
    if (nFirst >= m_nFlashMapEntries) {
        g_debugger.bMemoryMapRead = true;
        map.FillGaps();
        return true;
    }
    int n = std::min(m_nFlashMapEntries - nFirst, m);
    uint32_t a = g_nMemoryMapLocation + uint32_t(c * m * p);
    if (d.b16BitAddresses)
        a &= 0xFFFF;
    // Without a location there is nothing to read, so the map step ends without sending a request.
    if (a == 0)
        return true;
    uint8_t msg[6] = {opcUploadMemoryContentsBig, uint8_t(a),       uint8_t(a >> 8),
                      uint8_t(a >> 16),           uint8_t(a >> 24), uint8_t(n * p)};
    if (!SendMessageAndGetReply(msg, 6, n * p + 1, 2) || LinkReply().size() < size_t(n * p) + 1) {
        SetStatusText("Failure Reading flash file pointer map");
        return false;
    }
    nLocationFailures = 0;
    for (int k = 0; k < n; ++k) {
        int e = nFirst + k;
        const std::string& strReply = LinkReply();
        // Entries are 16-bit offsets from the map's location, low byte first; adding the location
        // turns them into addresses.
        uint32_t v = (uint32_t(uint8_t(strReply[1 + 2 * size_t(k)])) |
                      (uint32_t(uint8_t(strReply[2 + 2 * size_t(k)])) << 8)) +
                     g_nMemoryMapLocation;
        if (e == 0)
            continue;
        // Subtracting the location gives back the raw value, to which the two leading entries are
        // added: a raw 30 means 32 entries in all. Shortening n stops this loop from storing bytes
        // behind a short table. With T = 10, entries 2 to 11 are tasks 0 to 9 and entry 12 is
        // subroutine 0.
        if (e == 1) {
            m_nFlashMapEntries = int(v - g_nMemoryMapLocation) + 2;
            n = std::min(n, m_nFlashMapEntries);
            continue;
        }
        if (e - 2 < T)
            map.SetTaskStart(e - 2, v);
        else if (e - 2 - T < S)
            map.SetSubStart(e - 2 - T, v);
    }
    ++nStatusStep;
    return false;
}
