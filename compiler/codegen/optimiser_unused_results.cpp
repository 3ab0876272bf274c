// Unused results: an instruction without side effects whose result nothing reads goes.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"

using optimiser::ListOf;

bool RemoveUnusedResults(CCodeSegment& segment) {
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetLast(); p;) {
        CInstruction* pPrevious = p->GetPrevious();
        if (p->HasOperands() && p->HasNoSideEffects() && p->IsResultUnused()) {
            p->Remove(true);
            bAny = true;
        }
        p = pPrevious;
    }
    return bAny;
}
