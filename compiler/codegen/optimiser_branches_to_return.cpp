// Branches to a return: in the code pass, a jump whose target is a return becomes a return.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"

using optimiser::EffectiveTarget;
using optimiser::ListOf;

// Outside the emit pass the segment stays untouched and the answer is false.
bool ReplaceBranchesToReturn(CCodeSegment& segment) {
    if (TheCompilation().nCompilePass != passEmitCode) {
        return false;
    }
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        // Taken before the rewrite because p may be removed; the walk therefore also steps past
        // the return inserted behind p.
        CInstruction* pNext = p->GetNext();
        CInstruction* pT = p->IsBranch() ? EffectiveTarget(p->GetTarget()) : nullptr;
        if (pT && pT->GetKind() == ikReturn) {
            CReturnInstruction* pReturn = nullptr;
            {
                // Placed directly behind the jump, the return takes over whatever fell into it.
                CInsertAfter at(segment, p);
                pReturn = NewReturnPoint(p->pos, false);
            }
            pReturn->SetComment("Replace 'bra'");
            // Must precede the removal, so that jumps to p land on the return instead.
            p->RedirectReferrersTo(pReturn);
            p->Remove(false);
            bAny = true;
        }
        p = pNext;
    }
    return bAny;
}
