/*
 * Keeps breakpoints as a source position plus an instruction number and looks the instruction up
 * in the last compile when one goes to the robot or is shown in a listing, so no instruction
 * pointer is stored. Setting one takes a slot, fills it and then tells the robot, and is undone if
 * the robot refuses; removing one tells the robot while the slot is still filled and empties it
 * afterwards. The slot number ties the parts together as array index, marker bit and number sent
 * to the robot. Listings redraw their markers from the same list.
 */
#include "debugger/breakpoints.h"

#include "compiler/codegen/segment_code.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/instruction.h"
#include "compiler/ir/instruction_list.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "debugger/debug_access.h"
#include "debugger/memory_map.h"
#include "debugger/program_debug.h"
#include "link/link_format.h"

#include <algorithm>

namespace {

constexpr unsigned kBreakpointErrorIcon = MB_OK | MB_ICONERROR;
// Slot 0 is 0x4 and slot 15 is 0x20000, so the mask covers bits 2 to 17 and keeps a line's other
// markers out of the breakpoint code. It has to change together with kSlots.
constexpr uint32_t kBreakpointMarkers = 0x3FFFC; // 4 << slot for the sixteen slots

uint32_t SlotMarker(int nSlot) {
    return 4u << nSlot;
}

// The first message stands alone and each later one follows a \r, so the text does not begin with
// an empty line.
void AddError(std::string& strErrors, const std::string& strText) {
    strErrors = strErrors.empty() ? strText : LinkFormat("%s\r%s", strErrors.c_str(), strText.c_str());
}

} // namespace

// Only the slots the robot can hold are handed out, so every breakpoint shown is on the robot.
bool CBreakpointList::Allocate(int32_t nKind, int& nSlot) {
    // A failed call leaves -1, which Set and Clear ignore.
    nSlot = -1;
    // The search for an earlier run-to-cursor covers all sixteen entries, also those above the
    // platform's count.
    if (nKind == BKPT_RUN_TO_CURSOR)
        for (const Entry& entry : entries)
            if (entry.nKind == BKPT_RUN_TO_CURSOR)
                return false;
    const int nCount = GetBreakpointSlotCount();
    for (int i = 0; i < nCount; ++i)
        if (entries[i].nKind == BKPT_FREE) {
            // Only the kind is taken here. The position and value are still those of an emptied
            // slot, so Set has to follow before PlaceBreakpoint can find an instruction.
            entries[i].nKind = nKind;
            bDirty = true;
            nSlot = i;
            return true;
        }
    return false;
}

void CBreakpointList::Set(int nSlot, int32_t nKind, const CSourcePosition& position, int32_t nValue) {
    // Slots outside 0 to 15 are ignored without a message. GetEntry makes no such check, so its
    // callers must stay in range themselves.
    if (nSlot < 0 || nSlot >= kSlots)
        return;
    entries[nSlot] = Entry{nKind, position, nValue};
    bDirty = true;
}

void CBreakpointList::Clear(int nSlot) {
    if (nSlot < 0 || nSlot >= kSlots)
        return;
    // A default Entry has the kind BKPT_FREE. Neither the robot nor a document hears of this:
    // PlaceBreakpoint with bSet false must run before it, while the position can still be read.
    entries[nSlot] = Entry();
    bDirty = true;
}

void CBreakpointList::ClearAll() {
    for (Entry& entry : entries)
        entry = Entry();
    bDirty = true;
}

bool CBreakpointList::FindRunToCursor(int& nSlot) const {
    for (nSlot = 0; nSlot < kSlots; ++nSlot)
        if (entries[nSlot].nKind == BKPT_RUN_TO_CURSOR)
            return true;
    // nSlot is also the loop counter and stands at 16 after a search without a match, so it is set
    // back to -1.
    nSlot = -1;
    return false;
}

void CBreakpointList::ReportError(int nSlot, int nReason) {
    switch (nReason) {
    case 1:
        AddError(strErrors, "Source line no longer exists. Breakpoint deleted.");
        Clear(nSlot);
        break;
    case 2:
        // Run first because the wording depends on nOptimizationLevel: the advice to compile for
        // 'debug' is added only when the level is not 0. The slot is kept, as a later compile may
        // give the line code.
        ComputeOptimizationLevel();
        AddError(strErrors, theSettings.nOptimizationLevel == 0
                                ? "Cannot find breakpoint instruction location."
                                : "Cannot find breakpoint instruction location. Try changing compile option "
                                  "to 'debug'.");
        break;
    case 3:
        AddError(strErrors, "Unknown error displaying breakpoint. Breakpoint deleted.");
        Clear(nSlot);
        break;
    default:
        break;
    }
}

void CBreakpointList::ShowErrors() {
    // The collected text is not emptied here. A pass that reports errors therefore starts with
    // ClearErrors, or the messages of the pass before would be shown again.
    if (!strErrors.empty())
        VeltraMessageBox(LinkFormat("Errors during breakpoint application/display\r%s", strErrors.c_str()),
                         kBreakpointErrorIcon);
}

void CBreakpointList::WriteListing(CDocumentWithText* pDocument) const {
    static const char* const kKinds[] = {"None", "Instruction", "Run To Cursor", "Source Line"};
    const char* const kFormat = "%5s %14s    %50s:%-5s    %-5s";
    AppendTextLines(pDocument, 0, 20, "                      Breakpoint Info");
    AppendTextLines(pDocument, 0, 27, " ");
    AppendTextLines(
        pDocument, 0, 20,
        LinkFormat(kFormat, "Index", "Bkpt Level", "Source [File", "Line]", "Instruction Offset"));
    for (int i = 0; i < kSlots; ++i) {
        const Entry& e = entries[i];
        // Kinds outside 0 to 3 would index past kKinds, so such a row prints with an empty kind
        // and no source; a free slot prints "None".
        const bool bUsed = e.nKind >= 1 && e.nKind <= 3;
        std::string strFile, strLine, strOffset;
        if (bUsed) {
            strFile = TheCompilation().sourceFiles.GetSourceFilePathName(e.position.nFileIndex);
            strLine = LinkFormat("%d", e.position.nLine);
        }
        if (e.nKind == BKPT_INSTRUCTION)
            strOffset = LinkFormat("+%d assembly lines", e.nValue);
        AppendTextLines(pDocument, 0, 27,
                        LinkFormat(kFormat, LinkFormat("%d", i).c_str(),
                                   bUsed || e.nKind == 0 ? kKinds[e.nKind] : "", strFile.c_str(),
                                   strLine.c_str(), strOffset.c_str()));
    }
}

CBreakpointList* GetMainBreakpointList() {
    // The cast gives null when there is no list yet or it is of another type, so callers test the
    // result before use.
    return dynamic_cast<CBreakpointList*>(GetMainFileBreakpointList());
}

bool BreakpointListHasEntries() {
    CBreakpointList* pList = GetMainBreakpointList();
    if (!pList)
        return false;
    // The same limit as in Allocate; an entry above it does not count.
    const int nCount = GetBreakpointSlotCount();
    for (int i = 0; i < nCount; ++i)
        if (pList->entries[i].nKind != BKPT_FREE)
            return true;
    return false;
}

void RegisterBreakpointListFactory() {
    // The objects made here are what the dynamic_cast in GetMainBreakpointList relies on.
    SetBreakpointListFactory([]() -> CBreakpointListBase* { return new CBreakpointList; });
}

int GetBreakpointSlotCount() {
    // The clamp keeps loops that run to this count inside the entries array, whatever number the
    // platform descriptor holds.
    return std::clamp<int>(GetPlatformDescriptor().nBreakpoints, 0, CBreakpointList::kSlots);
}

bool ProgramHasCodeInFile(int nFileIndex) {
    if (!TheCompilation().pProgramNode || nFileIndex < 0)
        return false;
    // The walk ends at the first code-bearing instruction of the file; instructions that bear no
    // code do not count, just as in FindBreakpointInstruction.
    auto hasCode = [&](CCodeSegment* pSegment) {
        if (pSegment)
            for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext())
                if (p->IsCodeBearing() && p->pos.nFileIndex == nFileIndex)
                    return true;
        return false;
    };
    for (int i = 0; i < kTaskTableSize; ++i)
        if (hasCode(GetTaskSegment(i)))
            return true;
    for (int i = 0; i < kSubroutineTableSize; ++i)
        if (hasCode(GetSubroutineSegment(i)))
            return true;
    return false;
}

CInstruction* FindBreakpointInstruction(const CSourcePosition& position, int nValue) {
    if (!TheCompilation().pProgramNode || position.IsNone())
        return nullptr;
    // The line's code lies in one task or subroutine of the program.
    CInstruction* p = nullptr;
    // Tasks are searched before subroutines, and the first segment with a match for the file and
    // line ends the search. The whole position is compared afterwards.
    for (int i = 0; !p && i < kTaskTableSize; ++i)
        if (CCodeSegment* pSegment = GetTaskSegment(i))
            p = pSegment->code.instructions.FindByPosition(position.nFileIndex, position.nLine);
    for (int i = 0; !p && i < kSubroutineTableSize; ++i)
        if (CCodeSegment* pSegment = GetSubroutineSegment(i))
            p = pSegment->code.instructions.FindByPosition(position.nFileIndex, position.nLine);
    if (!p || p->pos != position)
        return nullptr;
    // Counts from 0 over the code-bearing instructions of exactly this position and skips the
    // others in between. With nValue 2 the third such instruction is returned; a value past the
    // last one, or a negative one, gives null.
    int n = 0;
    for (; p; p = p->GetNext()) {
        if (!p->IsCodeBearing() || p->pos != position)
            continue;
        if (n++ == nValue)
            return p;
    }
    return nullptr;
}

bool PlaceBreakpoint(CBreakpointList& list, int nSlot, bool bSet) {
    // The slot must still be filled here, for a removal too, because the instruction to name to
    // the robot is found from its entry.
    const CBreakpointList::Entry& entry = list.GetEntry(nSlot);
    CInstruction* pInstruction = FindBreakpointInstruction(entry.position, entry.nValue);
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    if (!pInstruction || !pWindow || !pInstruction->GetOwningSegment())
        return true; // kept on the PC: placed after the next compile or when the debugger opens
    const int nSegment = GetCodeSegmentNumber(*pInstruction->GetOwningSegment());
    if (nSegment < 0)
        return true;
    // The send comes first in the expression, so it is made in both cases. A result other than 0
    // counts as a refusal only when setting; a removal reports true regardless.
    return pWindow->SendBreakpoint(nSlot, nSegment, pInstruction->GetAddress(), bSet) == 0 || !bSet;
}

namespace {

// A breakpoint the robot would not take is dropped with its marker, and said so.
void DropRefusedBreakpoint(CBreakpointList& list, CDocumentWithText* pDocument, int nSlot) {
    // Read before Clear, which resets the position. Without a document the caller has to bring the
    // markers up to date.
    const int nLine = list.GetEntry(nSlot).position.nLine;
    if (pDocument && nLine >= 0 && nLine < pDocument->GetLineCount())
        pDocument->SetLineMarker(SlotMarker(nSlot), nLine, false, false);
    list.Clear(nSlot);
    VeltraMessageBox(LinkFormat("The robot did not accept breakpoint %d. Breakpoint deleted.", nSlot),
                     kBreakpointErrorIcon);
}

} // namespace

bool ToggleBreakpointAtLine(CDocumentWithText* pDocument, int32_t nKind, int32_t nValue, int nFileIndex,
                            int nLine) {
    // Without a document there is no line count to check against, so only negative lines are
    // refused.
    if (nLine < 0 || (pDocument && nLine >= pDocument->GetLineCount()))
        return false;
    const CSourcePosition position(nFileIndex, nLine);
    CBreakpointList* pList = GetMainBreakpointList();
    // Collects the slots to remove from both the line's markers and the list, so a marker without
    // an entry and an entry without a marker are both found. If there is at least one, the toggle
    // removes them all instead of adding another.
    uint32_t nMarkers = pDocument ? pDocument->GetLineMarkers(nLine) & kBreakpointMarkers : 0;
    if (pList)
        for (int i = 0; i < CBreakpointList::kSlots; ++i)
            if (pList->GetEntry(i).nKind != BKPT_FREE && pList->GetEntry(i).position == position)
                nMarkers |= SlotMarker(i);
    if (nMarkers) {
        for (int i = 0; i < CBreakpointList::kSlots; ++i) {
            if (!(nMarkers & SlotMarker(i)))
                continue;
            if (pDocument)
                pDocument->SetLineMarker(SlotMarker(i), nLine, false, false);
            if (!pList)
                continue;
            // A marker whose slot is free gets an entry made from the arguments, so that
            // PlaceBreakpoint has a position from which to name the instruction to the robot.
            CBreakpointList::Entry entry = pList->GetEntry(i);
            if (entry.nKind == BKPT_FREE)
                entry = CBreakpointList::Entry{nKind, position, nValue};
            pList->Set(i, entry.nKind, entry.position, entry.nValue);
            PlaceBreakpoint(*pList, i, false);
            pList->Clear(i);
        }
        return true;
    }
    // Without a list, leftover markers could still be removed above, but there is no slot to put a
    // new breakpoint in.
    if (!pList)
        return false;
    // A line of the compiled program that holds no instruction would take a slot the robot never
    // gets; until the next compile changes the program it is refused.
    if (nKind == BKPT_SOURCE_LINE && ProgramHasCodeInFile(nFileIndex) &&
        !FindBreakpointInstruction(position, nValue)) {
        VeltraMessageBox("Cannot find breakpoint instruction location.", kBreakpointErrorIcon);
        return false;
    }
    int nSlot;
    if (!pList->Allocate(nKind, nSlot)) {
        VeltraMessageBox("All breakpoints are currently in use", kBreakpointErrorIcon);
        return false;
    }
    // Has to precede PlaceBreakpoint, which reads the position and value back from the slot.
    pList->Set(nSlot, nKind, position, nValue);
    if (pDocument)
        pDocument->SetLineMarker(SlotMarker(nSlot), nLine, true, false);
    // False means a refusal by the robot. With no debugger window open or no code for the line the
    // result is true, and the breakpoint stays on the PC.
    if (!PlaceBreakpoint(*pList, nSlot, true)) {
        DropRefusedBreakpoint(*pList, pDocument, nSlot);
        return false;
    }
    return true;
}

void ShowBreakpointMarkers(CDocumentWithText* pDocument, int nFileIndex) {
    CBreakpointList* pList = GetMainBreakpointList();
    if (!pList || !pDocument)
        return;
    pList->ClearErrors();
    for (int i = 0; i < CBreakpointList::kSlots; ++i) {
        const CBreakpointList::Entry entry = pList->GetEntry(i);
        if (entry.nKind == BKPT_FREE || entry.position.nFileIndex != nFileIndex)
            continue;
        // A source document locates every line it has; a line without code keeps its breakpoint.
        const bool bLocated = entry.position.nLine >= 0 && entry.position.nLine < pDocument->GetLineCount();
        if (!bLocated)
            pList->ReportError(i, 1);
        if (bLocated) {
            pDocument->SetLineMarker(SlotMarker(i), entry.position.nLine, true, false);
        } else {
            // The entry's line is outside the document, so every line is searched for a marker the
            // slot may have left behind.
            for (int n = 0; n < pDocument->GetLineCount(); ++n)
                if (pDocument->GetLineMarkers(n) & SlotMarker(i))
                    pDocument->SetLineMarker(SlotMarker(i), n, false, false);
        }
    }
    pList->ShowErrors();
}

void RemoveAllBreakpoints(CDocumentWithText* pDocument) {
    // One call covers the robot, so the loop below does not send each slot's removal.
    if (GetProgramDebugWindow())
        ClearRobotItems(0x20);
    CBreakpointList* pList = GetMainBreakpointList();
    if (!pList)
        return;
    for (int i = 0; i < CBreakpointList::kSlots; ++i) {
        if (pList->GetEntry(i).nKind == BKPT_FREE)
            continue;
        if (pDocument)
            for (int n = 0; n < pDocument->GetLineCount(); ++n)
                if (pDocument->GetLineMarkers(n) & SlotMarker(i))
                    pDocument->SetLineMarker(SlotMarker(i), n, false, false);
        pList->Clear(i);
    }
}

// ---- The listings' breakpoints ----------------------------------------------------------------

namespace {

// The instruction of an assembly-listing line (the line is tagged with its serial).
CInstruction* InstructionOfAssemblyLine(const CDocumentWithText& listing, int nLine) {
    // The top byte of the reference holds the kind of object and 0 means an untagged line. The
    // serial found is compared again with the whole reference, so a lookup that returns another
    // instruction counts as none.
    const CTextLine* pLine = listing.GetLine(nLine);
    if (!pLine || pLine->nLineRefId == 0 || (pLine->nLineRefId >> 24) != kindInstruction)
        return nullptr;
    CInstruction* p = FindProgramInstructionBySerial(pLine->nLineRefId);
    return p && p->nSerial == pLine->nLineRefId && p->IsCodeBearing() ? p : nullptr;
}

} // namespace

int LocateBreakpointLine(const CDocumentWithText& document, int nDocumentKind, int nFileIndex,
                         const CBreakpointList::Entry& entry, int& nReason) {
    // Holds for the early returns below: a free slot, another file, or a line outside the
    // document.
    nReason = 1;
    if (entry.nKind == BKPT_FREE)
        return -1;
    if (nDocumentKind == BKPT_DOC_SOURCE) {
        if (entry.position.nFileIndex != nFileIndex || entry.position.nLine < 0 ||
            entry.position.nLine >= document.GetLineCount())
            return -1;
        nReason = 0;
        return entry.position.nLine;
    }
    if (nDocumentKind == BKPT_DOC_LISTING) {
        // The line is looked up first here, so an entry whose file the listing leaves out gives
        // reason 1 and not 2.
        const int nLine = FindLineOfSourcePosition(&document, entry.position);
        if (nLine < 0)
            return -1;
        nReason = FindBreakpointInstruction(entry.position, entry.nValue) ? 0 : 2;
        return nReason == 0 ? nLine : -1;
    }
    // An assembly line is found by its instruction's serial. When there is no instruction, the
    // position is looked up only to tell a missing line (1) from a line without code (2).
    CInstruction* pInstruction = FindBreakpointInstruction(entry.position, entry.nValue);
    if (!pInstruction) {
        nReason = FindLineOfSourcePosition(&document, entry.position) < 0 ? 1 : 2;
        return -1;
    }
    const int nLine = document.FindLineByReference(pInstruction->nSerial);
    nReason = nLine < 0 ? 1 : 0;
    return nLine;
}

void SyncBreakpointMarkers(CDocumentWithText& document, int nDocumentKind, int nFileIndex) {
    CBreakpointList* pList = GetMainBreakpointList();
    // Each slot's line is worked out once, before the pass over the document. -1 matches no line,
    // so a slot that cannot be placed, or a missing list, has its markers removed.
    int anLines[CBreakpointList::kSlots];
    for (int i = 0; i < CBreakpointList::kSlots; ++i) {
        int nReason = 0;
        anLines[i] =
            pList ? LocateBreakpointLine(document, nDocumentKind, nFileIndex, pList->GetEntry(i), nReason)
                  : -1;
    }
    for (int n = 0; n < document.GetLineCount(); ++n) {
        const uint32_t nHas = document.GetLineMarkers(n) & kBreakpointMarkers;
        uint32_t nWanted = 0;
        for (int i = 0; i < CBreakpointList::kSlots; ++i)
            if (anLines[i] == n)
                nWanted |= SlotMarker(i);
        // Only bits that differ are written. With 0x0C on the line and 0x14 wanted the difference
        // is 0x18: slot 1 is taken off, slot 2 is put on and slot 0 is left alone.
        for (int i = 0; i < CBreakpointList::kSlots; ++i)
            if ((nHas ^ nWanted) & SlotMarker(i))
                document.SetLineMarker(SlotMarker(i), n, (nWanted & SlotMarker(i)) != 0, false);
    }
}

// A listing that does not show a file's lines says nothing about them: only a line without code
// is reported here, never a breakpoint dropped because this window leaves its file out.
void ShowListingBreakpointMarkers(CDocumentWithText& document, int nDocumentKind) {
    CBreakpointList* pList = GetMainBreakpointList();
    if (!pList)
        return;
    pList->ClearErrors();
    for (int i = 0; i < CBreakpointList::kSlots; ++i) {
        int nReason = 0;
        if (pList->GetEntry(i).nKind != BKPT_FREE &&
            LocateBreakpointLine(document, nDocumentKind, -1, pList->GetEntry(i), nReason) < 0 &&
            nReason == 2)
            pList->ReportError(i, 2);
    }
    // The file index is -1 because LocateBreakpointLine reads it only for a source document.
    SyncBreakpointMarkers(document, nDocumentKind, -1);
    pList->ShowErrors();
}

bool AssemblyBreakpointLocation(const CDocumentWithText& listing, int nLine, CSourcePosition& position,
                                int32_t& nValue) {
    // The value is 0 on each failing return, but position may already have been written by then,
    // so callers go by the result.
    nValue = 0;
    CInstruction* pInstruction = InstructionOfAssemblyLine(listing, nLine);
    if (!pInstruction)
        return false;
    position = pInstruction->pos;
    if (position.IsNone() || position.nLine < 0) {
        VeltraMessageBox("Failure converting breakpoint to internal reference location",
                         kBreakpointErrorIcon);
        return false;
    }
    // The instruction's number among the code of its source position.
    for (int32_t v = 0; v < 0x10000; ++v) {
        // Turns FindBreakpointInstruction round by trying 0, 1, 2 and so on until it returns this
        // very instruction; the third one of a line gives 2. The pair found is thus sure to lead
        // back to the same instruction. Null means the numbers have run out.
        CInstruction* p = FindBreakpointInstruction(position, v);
        if (!p)
            break;
        if (p == pInstruction) {
            nValue = v;
            return true;
        }
    }
    if (TheCompilation().pProgramNode)
        VeltraMessageBox("Internal integrity error in defining breakpoint", kBreakpointErrorIcon);
    else if (listing.GetLineCount() > 0)
        VeltraMessageBox("Cannot define breakpoint", kBreakpointErrorIcon);
    return false;
}

bool ToggleAssemblyBreakpoint(CDocumentWithText& listing, int nLine) {
    CSourcePosition position;
    int32_t nValue = 0;
    CBreakpointList* pList = GetMainBreakpointList();
    if (!pList || !AssemblyBreakpointLocation(listing, nLine, position, nValue))
        return false;
    // Every breakpoint that stands on this instruction goes, whatever view set it.
    CInstruction* pTarget = FindBreakpointInstruction(position, nValue);
    bool bRemoved = false;
    for (int i = 0; i < CBreakpointList::kSlots; ++i) {
        // Compares instructions and not positions: a source-line entry with value 0 goes when the
        // first instruction of its line is toggled. Entries without code give null and stay, since
        // pTarget was found a moment ago.
        const CBreakpointList::Entry& entry = pList->GetEntry(i);
        if (entry.nKind == BKPT_FREE || FindBreakpointInstruction(entry.position, entry.nValue) != pTarget)
            continue;
        // Sent before Clear, which would take away the position it needs.
        PlaceBreakpoint(*pList, i, false);
        pList->Clear(i);
        bRemoved = true;
    }
    if (!bRemoved) {
        int nSlot;
        if (!pList->Allocate(BKPT_INSTRUCTION, nSlot)) {
            VeltraMessageBox("All breakpoints are currently in use", kBreakpointErrorIcon);
            return false;
        }
        pList->Set(nSlot, BKPT_INSTRUCTION, position, nValue);
        // No document is passed because the sync below redraws this listing from the list, which
        // no longer holds a refused breakpoint. The function still returns true in that case.
        if (!PlaceBreakpoint(*pList, nSlot, true))
            DropRefusedBreakpoint(*pList, nullptr, nSlot);
    }
    SyncBreakpointMarkers(listing, BKPT_DOC_ASSEMBLY, -1);
    return true;
}
