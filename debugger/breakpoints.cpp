#include "debugger/breakpoints.h"

#include "compiler/frontend/source_file_list.h"
#include "core/platform_model.h"

bool CBreakpointList::Allocate(int32_t nKind, int& nSlot) {
    nSlot = -1;
    if (nKind == BKPT_RUN_TO_CURSOR)
        for (const Entry& entry : entries)
            if (entry.nKind == BKPT_RUN_TO_CURSOR)
                return false;
    for (int i = 0; i < kSlots; ++i)
        if (entries[i].nKind == BKPT_FREE) {
            entries[i].nKind = nKind;
            bDirty = true;
            nSlot = i;
            return true;
        }
    return false;
}

void CBreakpointList::Set(int nSlot, int32_t nKind, const CSourcePosition& position, int32_t nValue) {
    if (nSlot < 0 || nSlot >= kSlots)
        return;
    entries[nSlot] = Entry{nKind, position, nValue};
    bDirty = true;
}

void CBreakpointList::Clear(int nSlot) {
    if (nSlot < 0 || nSlot >= kSlots)
        return;
    entries[nSlot] = Entry();
    bDirty = true;
}

void CBreakpointList::ClearAll() {
    for (Entry& entry : entries)
        entry.nKind = BKPT_FREE;
}

CBreakpointList* GetMainBreakpointList() {
    return dynamic_cast<CBreakpointList*>(GetMainFileBreakpointList());
}

bool BreakpointListHasEntries() {
    CBreakpointList* pList = GetMainBreakpointList();
    if (!pList)
        return false;
    int nCount = std::min<int>(GetPlatformDescriptor().nBreakpoints, CBreakpointList::kSlots);
    for (int i = 0; i < nCount; ++i)
        if (pList->entries[i].nKind != BKPT_FREE)
            return true;
    return false;
}

void RegisterBreakpointListFactory() {
    SetBreakpointListFactory([]() -> CBreakpointListBase* { return new CBreakpointList; });
}
