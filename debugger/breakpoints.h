// The breakpoint list of a source file: sixteen slots, each a kind, a source position and an
// instruction index within that position's code. The list lives with the compiler's source file
// (made on first use through the factory registered here) and survives recompiles. A line carries
// marker bit 4 << slot for each breakpoint on it; the robot is told of a breakpoint by slot and
// code location when it is set or cleared while the debugger is open, and of all of them when the
// debugger starts polling or starts the program.
#pragma once
#include "compiler/frontend/source_file.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>

class CDocumentWithText;
class CInstruction;

enum : int32_t { BKPT_FREE = 0, BKPT_INSTRUCTION = 1, BKPT_RUN_TO_CURSOR = 2, BKPT_SOURCE_LINE = 3 };

class CBreakpointList : public CBreakpointListBase {
  public:
    static constexpr int kSlots = 16;
    struct Entry {
        int32_t nKind = BKPT_FREE;
        CSourcePosition position;
        int32_t nValue = 0;
    };
    // The first free slot takes the kind; false when all are used (or a second run-to-cursor).
    bool Allocate(int32_t nKind, int& nSlot);
    void Set(int nSlot, int32_t nKind, const CSourcePosition& position, int32_t nValue);
    void Clear(int nSlot);
    void ClearAll();
    const Entry& GetEntry(int nSlot) const { return entries[nSlot]; }
    // The first run-to-cursor entry; -1 and false when none.
    bool FindRunToCursor(int& nSlot) const;
    // The messages collected while markers are placed, shown together in one box.
    void ClearErrors() { strErrors.clear(); }
    // 1: the line is gone (the slot is cleared), 2: the line has no code (kept), 3: unknown
    // (cleared); other reasons add nothing.
    void ReportError(int nSlot, int nReason);
    void ShowErrors();
    // The "Breakpoint Info" listing of the sixteen entries.
    void WriteListing(CDocumentWithText* pDocument) const;

    Entry entries[kSlots];
    bool bDirty = false;
    std::string strErrors;
};

// The main file's list of the last compile, or null.
CBreakpointList* GetMainBreakpointList();
// Some slot below the platform's breakpoint count is used.
bool BreakpointListHasEntries();
void RegisterBreakpointListFactory();
// The slots the platform's robot can hold (RCX 8, NXT and TETRIX 16): the only ones handed out.
int GetBreakpointSlotCount();

// The instruction a breakpoint names: the index-th code-bearing instruction of the source
// position in the last compile; null when the line has no code.
CInstruction* FindBreakpointInstruction(const CSourcePosition& position, int nValue);
// Whether the last compile put any instruction of the file in the program.
bool ProgramHasCodeInFile(int nFileIndex);
// Tells the open debugger's robot of one entry (set or cleared). False when the robot refused it
// (no answer twice, or a refusing reply); a line without code is kept for the next compile.
bool PlaceBreakpoint(CBreakpointList& list, int nSlot, bool bSet);
// Inserts or removes the breakpoints of a line of a source document (pDocument may be null when
// no view shows the file). Kind and value as the line's view gives them.
bool ToggleBreakpointAtLine(CDocumentWithText* pDocument, int32_t nKind, int32_t nValue, int nFileIndex,
                            int nLine);
// Places the markers of every used entry in the file's document, dropping and reporting the
// entries whose line is gone or has no code.
void ShowBreakpointMarkers(CDocumentWithText* pDocument, int nFileIndex);
// The robot's breakpoints cleared (when a robot window is open), every entry and marker removed.
void RemoveAllBreakpoints(CDocumentWithText* pDocument);

// ---- The listings' breakpoints ----------------------------------------------------------------
// The documents that draw breakpoint markers: a program source (a line per source line), the
// compiler's listing (a line per listed source line) and the assembly listing (a line per
// instruction). Only the assembly listing sets breakpoints of its own, on one instruction of a
// line's code.
enum EBreakpointDocument : int { BKPT_DOC_SOURCE = 0, BKPT_DOC_LISTING = 1, BKPT_DOC_ASSEMBLY = 2 };

// The line of the document where the entry stands, -1 when none; nReason 0 found, 1 the document
// has no line for the position, 2 the line has no code. A source document (nFileIndex its
// compile index) places an entry of its file on the entry's line, code or not.
int LocateBreakpointLine(const CDocumentWithText& document, int nDocumentKind, int nFileIndex,
                         const CBreakpointList::Entry& entry, int& nReason);
// Sets the breakpoint markers of the document exactly as the list places them (no messages).
void SyncBreakpointMarkers(CDocumentWithText& document, int nDocumentKind, int nFileIndex);
// The listing or assembly window was refilled: its markers placed, what cannot be shown reported
// in one box (a line without code keeps its breakpoint).
void ShowListingBreakpointMarkers(CDocumentWithText& document, int nDocumentKind);
// The source position and instruction number of an assembly-listing line's instruction; false
// (with a message when the line's code cannot be named) when the line has none.
bool AssemblyBreakpointLocation(const CDocumentWithText& listing, int nLine, CSourcePosition& position,
                                int32_t& nValue);
// Inserts or removes the instruction breakpoint of an assembly-listing line.
bool ToggleAssemblyBreakpoint(CDocumentWithText& listing, int nLine);
