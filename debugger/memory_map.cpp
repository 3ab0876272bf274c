/*
 * Stores the start address of each task and subroutine and derives the ends from their order: an
 * entry ends where the next one begins. A map is therefore filled in sequence: Clear, the Set
 * calls, then FillGaps, which gives unused entries zero length. Lookups, dumps and the conversions
 * from an address to text or to an instruction all compare against these ranges. The RCX map and
 * the RCX numbering also depend on the program slot held in the shared DebugStatusBlock.
 */
#include "debugger/memory_map.h"

#include "compiler/codegen/segment_code.h"
#include "compiler/driver/compiled_program.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/ir/instruction_list.h"
#include "core/debugger_services.h"
#include "core/info_output.h"
#include "core/platform_model.h"
#include "link/link_format.h"

#include <memory>

namespace {

// Making a new map destroys the old one, so a reference from GetProgramMemoryMap must not be kept
// across a change of platform.
std::unique_ptr<CProgramMemoryMap> g_pProgramMemoryMap;

void MakeMapForPlatform() {
    if (GetPlatformType() == PLATFORM_RCX)
        g_pProgramMemoryMap = std::make_unique<CRcxMemoryMap>();
    else
        g_pProgramMemoryMap = std::make_unique<CTaskMemoryMap>();
}

// Each empty entry takes the start of the nearest used entry above it, so that it has no length.
template <typename FnEntry> void FillDownward(int nEntries, uint32_t nCarry, FnEntry entry) {
    // Zero means unused. Starts 100, 0, 0, 250 with an initial carry of 400 become 100, 250, 250,
    // 250; the 400 would only reach unused entries above the 250.
    for (int n = nEntries - 1; n >= 0; --n) {
        uint32_t& v = entry(n);
        if (v == 0)
            v = nCarry;
        else
            nCarry = v;
    }
}

std::string SizeText(uint32_t nStart, uint32_t nEnd) {
    // The difference is printed as a signed number, so an end below its start shows as a negative
    // size instead of a huge one.
    return nEnd == nStart ? std::string("(empty)") : LinkFormat("(%05d)", int(int32_t(nEnd - nStart)));
}

// One dump entry appended to the line so far.
void AddEntry(std::string& strLine, uint32_t nStart, uint32_t nEnd) {
    const char* pszForm = GetPlatformDescriptor().b16BitAddresses ? "%s %04X%s" : "%s %08X%s";
    strLine = LinkFormat(pszForm, strLine.c_str(), nStart, SizeText(nStart, nEnd).c_str());
}

// The first entry of first..last (a task of -1: all of them) whose range holds the address.
template <typename FnStart, typename FnEnd>
bool FindRange(int nFirst, int nLast, FnStart start, FnEnd finish, uint32_t nAddress, int& nNumber,
               uint32_t& nOffset) {
    // Ends are exclusive: an entry of zero length never matches, and an address on a boundary
    // belongs to the later entry at offset 0. Without a match nNumber and nOffset keep what the
    // caller put there.
    for (int i = nFirst; i <= nLast; ++i)
        if (start(i) <= nAddress && nAddress < finish(i)) {
            nNumber = i;
            nOffset = nAddress - start(i);
            return true;
        }
    return false;
}

} // namespace

// ---- RCX ------------------------------------------------------------------------------------------

int CRcxMemoryMap::Program() const {
    int p = DebugStatusBlock.byProgramSlot;
    // A slot beyond the five programs falls back to 0, which keeps the getters inside their
    // arrays.
    return p < kPrograms ? p : 0;
}

// Maps one flat index onto the separate arrays: 0 to 39 are subroutines, 40 to 139 task places,
// 140 to 143 the four bounds. Index 45 becomes 5 after the first subtraction and so means task 5
// of program 0. The order matters because an entry's end is read as the value at the next index.
// An index past the end yields lastAvailable.
uint32_t& CRcxMemoryMap::Entry(int n) {
    if (n < kPrograms * kSubs)
        return subStart[n / kSubs][n % kSubs];
    n -= kPrograms * kSubs;
    if (n < kPrograms * kTaskPlaces)
        return taskStart[n / kTaskPlaces][n % kTaskPlaces];
    n -= kPrograms * kTaskPlaces;
    uint32_t* apInfo[4] = {&datalogHead, &nextDatalog, &firstFree, &lastAvailable};
    return *apInfo[n < 4 ? n : 3];
}

uint32_t CRcxMemoryMap::GetTaskStart(int nTask) const {
    return nTask >= 0 && nTask < kTaskPlaces ? taskStart[Program()][nTask] : 0;
}
uint32_t CRcxMemoryMap::GetTaskEnd(int nTask) const {
    if (nTask < 0 || nTask >= kTaskPlaces)
        return 0;
    // Slot 1, task 3 reads index 40 + 20 + 3 + 1 = 64, the start of task 4. The last place of a
    // slot runs on to the next slot's first task, and that of the last slot to index 140,
    // datalogHead.
    return EntryValue(kPrograms * kSubs + Program() * kTaskPlaces + nTask + 1);
}
uint32_t CRcxMemoryMap::GetSubStart(int nSub) const {
    return nSub >= 0 && nSub < kSubs ? subStart[Program()][nSub] : 0;
}
uint32_t CRcxMemoryMap::GetSubEnd(int nSub) const {
    // The last subroutine of the last slot reads index 32 + 7 + 1 = 40, the first task of program
    // 0.
    return nSub >= 0 && nSub < kSubs ? EntryValue(Program() * kSubs + nSub + 1) : 0;
}

void CRcxMemoryMap::SetProgramTaskStart(int nProgram, int nTask, uint32_t nAddress) {
    if (nProgram < 0 || nProgram >= kPrograms || nTask < 0 || nTask >= kTaskPlaces)
        return;
    taskStart[nProgram][nTask] = nAddress;
    // Raising lastAvailable gives FillGaps a carry to start from even when no memory bounds were
    // set. SetMemoryInfo with index 3 overwrites the same field without taking a maximum.
    lastAvailable = std::max(lastAvailable, nAddress);
}
void CRcxMemoryMap::SetProgramSubStart(int nProgram, int nSub, uint32_t nAddress) {
    if (nProgram < 0 || nProgram >= kPrograms || nSub < 0 || nSub >= kSubs)
        return;
    subStart[nProgram][nSub] = nAddress;
    lastAvailable = std::max(lastAvailable, nAddress);
}
void CRcxMemoryMap::SetMemoryInfo(int nIndex, uint32_t nAddress) {
    // Index 0 is datalogHead, 1 nextDatalog, 2 firstFree and 3 lastAvailable, in the order Entry
    // lists them.
    if (nIndex >= 0 && nIndex < 4)
        Entry(kPrograms * (kSubs + kTaskPlaces) + nIndex) = nAddress;
}

void CRcxMemoryMap::Clear() {
    for (int n = 0; n < kEntries; ++n)
        Entry(n) = 0;
}

void CRcxMemoryMap::FillGaps() {
    // lastAvailable is the top entry and serves as the initial carry, so it is left out of the
    // range being filled.
    FillDownward(kEntries - 1, lastAvailable, [this](int n) -> uint32_t& { return Entry(n); });
}

bool CRcxMemoryMap::Locate(int nTask, uint32_t nAddress, bool& bIsTask, int& nNumber,
                           uint32_t& nOffset) const {
    // These defaults are the answer for address 0, and also what the caller is left with when
    // nothing matches.
    bIsTask = true;
    nNumber = nTask < 0 ? 0 : nTask;
    nOffset = 0;
    if (nAddress == 0)
        return true;
    auto subStartOf = [this](int i) { return GetSubStart(i); };
    auto subEndOf = [this](int i) { return GetSubEnd(i); };
    // Subroutines are tried first and regardless of nTask, since any task may be executing inside
    // one.
    if (FindRange(0, kSubs - 1, subStartOf, subEndOf, nAddress, nNumber, nOffset)) {
        bIsTask = false;
        return true;
    }
    // A task number at or above kTaskPlaces makes the first index larger than the last, so the
    // search is empty and returns false.
    return FindRange(
        nTask < 0 ? 0 : nTask, nTask < 0 ? kTaskPlaces - 1 : std::min(nTask, kTaskPlaces - 1),
        [this](int i) { return GetTaskStart(i); }, [this](int i) { return GetTaskEnd(i); }, nAddress, nNumber,
        nOffset);
}

void CRcxMemoryMap::Dump(CDocumentWithText* pDocument) {
    const PlatformDescriptor& d = GetPlatformDescriptor();
    const bool b16 = d.b16BitAddresses;
    const uint32_t w = b16 ? 2 : 4;
    const int nPrograms = std::min<int>(d.nProgramSlots, kPrograms);
    const int nTasks = std::min<int>(d.nMaxTasks, kTaskPlaces);
    // The getters answer for the slot in the status block, so the dump overwrites that slot for
    // each program and puts the saved one back at the end. Without the restore, later lookups
    // would use the last program dumped.
    const uint8_t nSavedSlot = DebugStatusBlock.byProgramSlot;
    // With 16-bit addresses the line prefix is 19 characters long, so continued lines start under
    // the first entry.
    const std::string strIndent(b16 ? 19 : 21, ' ');
    // The running robot address of the table being listed. Both sections and the info lines below
    // advance it, so their order has to match the table's layout.
    uint32_t a = g_nMemoryMapLocation;
    auto section = [&](const char* pszHeading, int nCount, bool bTasks) {
        AppendTextToDocument(pDocument, 0, pszHeading, 20);
        for (int p = 0; p < nPrograms; ++p) {
            DebugStatusBlock.byProgramSlot = uint8_t(p);
            std::string strLine = LinkFormat("%04X:  Program %d:  ", a, p);
            // The prefix already holds this program's address, so moving on here prepares the next
            // one: eight subroutines of 2 bytes put it 16 bytes further.
            a += uint32_t(bTasks ? nCount : kSubs) * w;
            for (int i = 0; i < nCount; ++i) {
                if (i != 0 && i % 5 == 0) {
                    AppendTextToDocument(pDocument, 0, strLine, 15);
                    strLine = strIndent;
                }
                if (bTasks)
                    AddEntry(strLine, GetTaskStart(i), GetTaskEnd(i));
                else
                    AddEntry(strLine, GetSubStart(i), GetSubEnd(i));
            }
            AppendTextToDocument(pDocument, 0, strLine, 15);
        }
    };
    section("Subroutines:", kSubs, false);
    section("\nTasks:", nTasks, true);
    const char* pszInfo = b16 ? "%04X:  %-34s %04X(%d)%s" : "%08X:  %-34s %08X(%d)%s";
    auto info = [&](const char* pszLabel, uint32_t nValue, const std::string& strSuffix) {
        AppendTextToDocument(pDocument, 0,
                             LinkFormat(pszInfo, a, pszLabel, nValue, int(nValue), strSuffix.c_str()), 15);
        a += w;
    };
    AppendTextToDocument(pDocument, 0, "\nDatalog:", 20);
    // Datalog entries take 3 bytes and the first is not counted: a head at 1000 and first free at
    // 1030 give size 30 and 9 entries.
    int nSize = int(firstFree) - int(datalogHead);
    info("Datalog head block", datalogHead, LinkFormat(", size %d (%d entries)", nSize, nSize / 3 - 1));
    int nOffset = int(nextDatalog) - int(datalogHead);
    info("Next datalog", nextDatalog, LinkFormat(", offset %d (index %d)", nOffset, nOffset / 3));
    AppendTextToDocument(pDocument, 0, "\nFree Space:", 20);
    info("First free allocation address", firstFree, "");
    info("Last available memory", lastAvailable, "");
    uint32_t nFirst = GetFirstCodeAddress();
    // Both bounds are included, hence the + 1: 100 to 199 is 100 bytes.
    AppendTextToDocument(pDocument, 0,
                         LinkFormat("\nTotal available space for subs/tasks/datalog:  %d [%04X - %04X]",
                                    int(lastAvailable) - int(nFirst) + 1, nFirst, lastAvailable),
                         15);
    DebugStatusBlock.byProgramSlot = nSavedSlot;
}

// ---- NXT and TETRIX -------------------------------------------------------------------------------

uint32_t CTaskMemoryMap::GetTaskStart(int nTask) const {
    return nTask >= 0 && nTask < kTasks ? taskStart[nTask] : 0;
}
uint32_t CTaskMemoryMap::GetTaskEnd(int nTask) const {
    if (nTask < 0 || nTask >= kTasks)
        return 0;
    // Subroutines follow the tasks in memory, so the last task ends where subroutine 0 starts.
    return nTask < kTasks - 1 ? taskStart[nTask + 1] : subStart[0];
}
uint32_t CTaskMemoryMap::GetSubStart(int nSub) const {
    return nSub >= 0 && nSub < kSubs ? subStart[nSub] : 0;
}
uint32_t CTaskMemoryMap::GetSubEnd(int nSub) const {
    if (nSub < 0 || nSub >= kSubs)
        return 0;
    // The last subroutine has no successor and ends at the separate end field.
    return nSub < kSubs - 1 ? subStart[nSub + 1] : end;
}
void CTaskMemoryMap::SetTaskStart(int nTask, uint32_t nAddress) {
    if (nTask < 0 || nTask >= kTasks)
        return;
    taskStart[nTask] = nAddress;
    // end follows the highest start recorded, so it can serve as the carry in FillGaps.
    end = std::max(end, nAddress);
}
void CTaskMemoryMap::SetSubStart(int nSub, uint32_t nAddress) {
    if (nSub < 0 || nSub >= kSubs)
        return;
    subStart[nSub] = nAddress;
    end = std::max(end, nAddress);
}

void CTaskMemoryMap::Clear() {
    std::fill(std::begin(subStart), std::end(subStart), 0u);
    std::fill(std::begin(taskStart), std::end(taskStart), 0u);
    end = 0;
}

void CTaskMemoryMap::FillGaps() {
    // Tasks and subroutines are filled as one run of 180 entries, with index 20 as subroutine 0.
    // An unused task at the top thus takes the start of the first used subroutine, which keeps the
    // end of the task before it correct.
    FillDownward(kTasks + kSubs, end,
                 [this](int n) -> uint32_t& { return n < kTasks ? taskStart[n] : subStart[n - kTasks]; });
}

bool CTaskMemoryMap::Locate(int nTask, uint32_t nAddress, bool& bIsTask, int& nNumber,
                            uint32_t& nOffset) const {
    bIsTask = true;
    nNumber = nTask < 0 ? 0 : nTask;
    nOffset = 0;
    if (nAddress == 0)
        return true;
    // A given task limits this search to its own range; the subroutine search that follows is not
    // limited by task.
    if (FindRange(
            nTask < 0 ? 0 : nTask, nTask < 0 ? kTasks - 1 : std::min(nTask, kTasks - 1),
            [this](int i) { return GetTaskStart(i); }, [this](int i) { return GetTaskEnd(i); }, nAddress,
            nNumber, nOffset))
        return true;
    bIsTask = false;
    if (FindRange(
            0, kSubs - 1, [this](int i) { return GetSubStart(i); }, [this](int i) { return GetSubEnd(i); },
            nAddress, nNumber, nOffset))
        return true;
    // A failed search reports a task again, matching the default number and offset set above.
    bIsTask = true;
    return false;
}

void CTaskMemoryMap::Dump(CDocumentWithText* pDocument) {
    auto section = [&](int nLast, auto start, auto finish) {
        // Each line is labelled with the index of its first entry: 0, 5, 10 and so on.
        std::string strLine = LinkFormat("%2d: ", 0);
        for (int i = 0; i <= nLast; ++i) {
            if (i != 0 && i % 5 == 0) {
                AppendTextToDocument(pDocument, 0, strLine, 15);
                strLine = LinkFormat("%2d: ", i);
            }
            AddEntry(strLine, start(i), finish(i));
        }
        AppendTextToDocument(pDocument, 0, strLine, 15);
    };
    AppendTextToDocument(pDocument, 0, "Subroutines:", 20);
    int nLastSub = 0;
    // Finds the highest subroutine that has a length, so the listing stops there instead of
    // running through all 160 places. Entry 0 is listed even when no subroutine is used.
    for (int s = kSubs - 1; s >= 1 && nLastSub == 0; --s)
        if (GetSubEnd(s) != GetSubStart(s))
            nLastSub = s;
    section(
        nLastSub, [this](int i) { return GetSubStart(i); }, [this](int i) { return GetSubEnd(i); });
    AppendTextToDocument(pDocument, 0, "\nTasks:", 20);
    section(
        std::min<int>(GetPlatformDescriptor().nMaxTasks, kTasks) - 1,
        [this](int i) { return GetTaskStart(i); }, [this](int i) { return GetTaskEnd(i); });
}

// ---- the one map and its uses ---------------------------------------------------------------------

CProgramMemoryMap& GetProgramMemoryMap() {
    // Covers a first use that comes before the platform hook has made a map.
    if (!g_pProgramMemoryMap)
        MakeMapForPlatform();
    return *g_pProgramMemoryMap;
}

void RegisterProgramMemoryMapFactory() {
    SetCreateProgramMemoryMapHook(MakeMapForPlatform);
}

void ClearProgramMemoryMap() {
    GetProgramMemoryMap().Clear();
}

std::string FormatCodeLocation(int nTask, uint32_t nAddress) {
    if (nAddress == 0)
        return "Task offset start (0)";
    CProgramMemoryMap& map = GetProgramMemoryMap();
    bool bIsTask = false;
    int nNumber = 0;
    uint32_t nOffset = 0;
    // Addresses below the first code address are rejected before the search. Address 0 has already
    // been answered, so Locate's special case for it does not arise here.
    if (nAddress < map.GetFirstCodeAddress() || !map.Locate(nTask, nAddress, bIsTask, nNumber, nOffset))
        return LinkFormat("BAD_LOC +0x%04X", nAddress);
    std::shared_ptr<const CCompiledProgram> pProgram = GetCompiledProgram();
    if (bIsTask)
        return LinkFormat("Task: %s+0x%04X", pProgram ? pProgram->TaskName(nTask).c_str() : "", nOffset);
    // The RCX numbers its subroutines per program slot; the compiler's table runs over all slots.
    int nSymbol = nNumber;
    // With slot 2 selected, subroutine 3 is symbol 3 + 8 * 2 = 19.
    if (GetPlatformType() == PLATFORM_RCX)
        nSymbol += 8 * DebugStatusBlock.byProgramSlot;
    return LinkFormat("Sub: %s+0x%04X", pProgram ? pProgram->SubroutineName(nSymbol).c_str() : "", nOffset);
}

CInstruction* FindInstructionAtTaskPC(int nTask) {
    if (nTask < 0 || nTask > 19)
        return nullptr;
    CProgramMemoryMap& map = GetProgramMemoryMap();
    uint32_t pc = uint32_t(DebugStatusBlock.aTaskEntries[nTask].nAddress);
    CCodeSegment* pSegment = nullptr;
    uint32_t nStart = 0;
    // The task's own range is tried first; a counter outside it can still be valid while the task
    // is executing a subroutine.
    if (map.GetTaskStart(nTask) <= pc && pc < map.GetTaskEnd(nTask)) {
        pSegment = GetTaskSegment(nTask);
        nStart = map.GetTaskStart(nTask);
    } else {
        for (int s = 0; s < map.GetSubroutineCount(); ++s)
            if (map.GetSubStart(s) <= pc && pc < map.GetSubEnd(s)) {
                pSegment = GetSubroutineSegment(s);
                nStart = map.GetSubStart(s);
                break;
            }
    }
    if (!pSegment)
        return nullptr;
    // Instructions are looked up by their offset in the segment, so the start is subtracted: a
    // counter of 0x1230 in code starting at 0x1200 looks for 0x30.
    return pSegment->code.instructions.FindByAddress(int32_t(pc - nStart));
}

uint32_t GetCodeSegmentStartAddress(const CCodeSegment& segment) {
    const CProcedureSymbol* pSymbol = segment.pProcedureSymbol;
    if (!pSymbol || pSymbol->nProcedureIndex < 0)
        return 0;
    // On the RCX both getters answer for the current program slot, so the same segment can give
    // another address once the slot changes.
    if (pSymbol->IsTask())
        return GetProgramMemoryMap().GetTaskStart(pSymbol->nProcedureIndex);
    return GetProgramMemoryMap().GetSubStart(pSymbol->nProcedureIndex);
}

int GetCodeSegmentNumber(const CCodeSegment& segment) {
    const CProcedureSymbol* pSymbol = segment.pProcedureSymbol;
    if (!pSymbol || pSymbol->nProcedureIndex < 0)
        return -1;
    const int i = pSymbol->nProcedureIndex;
    const int p = DebugStatusBlock.byProgramSlot;
    const bool bRcx = GetPlatformType() == PLATFORM_RCX;
    // RCX subroutines take numbers 0 to 39 and tasks start at 40, so the two cannot collide: task
    // 3 in slot 1 is 3 + 3 * 20 = 63.
    if (pSymbol->IsTask())
        return bRcx ? i + (p + 2) * 20 : i;
    // Subroutine 2 in slot 1 gives (2 + 8 + 40) % 40 = 10. On the other platforms subroutines are
    // numbered after the tasks.
    return bRcx ? (i + 8 * p + 40) % 40 : i + GetPlatformDescriptor().nMaxTasks;
}
