// The breakpoint list of a source file: sixteen slots, each a kind, a source position and an
// instruction index within that position's code. The list lives with the compiler's source file
// (made on first use through the factory registered here) and survives recompiles. What the
// poll needs of it is here: which slots are used. Setting and clearing at a line, the markers
// and the robot message come with the editor's breakpoint commands.
#pragma once
#include "compiler/frontend/source_file.h"
#include "core/syntax_object.h"

#include <cstdint>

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

    Entry entries[kSlots];
    bool bDirty = false;
};

// The main file's list of the last compile, or null.
CBreakpointList* GetMainBreakpointList();
// Some slot below the platform's breakpoint count is used.
bool BreakpointListHasEntries();
void RegisterBreakpointListFactory();
