// Redundant branches: a jump (or, with jumps optimised, a test) to the next instruction with code,
// or a test over a jump to the same target, goes with the markers between them.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/ir/compile_options.h"

using optimiser::DeleteRedirecting;
using optimiser::ListOf;
using optimiser::On;

bool RemoveRedundantBranches(CCodeSegment& segment, int nKind) {
    bool bMayEnableMore = false;
    return RemoveRedundantBranches(segment, nKind, bMayEnableMore);
}

bool RemoveRedundantBranches(CCodeSegment& segment, int nKind, bool& bMayEnableMore) {
    bMayEnableMore = false;
    const bool bNoops = On(CompileOptions().EliminateNoops);
    const bool bComments = On(CompileOptions().EliminateComments);
    bool bAny = false;
    for (CInstruction* pI = ListOf(segment).GetFirst(); pI;) {
        const bool bWanted = nKind == ikBranch ? pI->IsBranch() : pI->IsTestAndBranch();
        if (!bWanted || !pI->GetTarget()) {
            pI = pI->GetNext();
            continue;
        }
        CInstruction* pEnd = nullptr;
        for (CInstruction* p = pI->GetNext(); p; p = p->GetNext()) {
            if (p == pI->GetTarget()) {
                pEnd = p;
                break;
            }
            if (p->GetSize() != 0) {
                break;
            }
        }
        CInstruction* pNext = pI->GetNext();
        if (!pEnd && nKind == ikTestAndBranch && pNext && pNext->IsBranch() &&
            pNext->GetTarget() == pI->GetTarget()) {
            pEnd = pNext;
        }
        if (!pEnd) {
            pI = pNext;
            continue;
        }
        // A jump is kept when code stands between it and its target. A jump of code that goes
        // may have been just that for a jump in front of it, which the walk has passed: the
        // next walk can find it then. A test and a jump over one another are not followed.
        CInstruction* pBefore = pI->GetPrevious();
        while (pBefore && pBefore->GetSize() == 0) {
            pBefore = pBefore->GetPrevious();
        }
        if (nKind != ikBranch || (pBefore && pBefore->IsBranch())) {
            bMayEnableMore = true;
        }
        for (CInstruction* p = pI; p && p != pEnd;) {
            CInstruction* q = p->GetNext();
            if (p != pI && (p->MustKeep() || (p->IsComment() && !bComments) || (p->IsNoOp() && !bNoops) ||
                            p->GetSize() != 0)) {
                break;
            }
            DeleteRedirecting(p, pEnd);
            bAny = true;
            p = q;
        }
        pI = pEnd;
    }
    return bAny;
}
