// Branch tails: code that stands identically before a jump and before its target (or before another
// jump to the same target) is kept once, the jump moved up over it; with "OptimizeJumps" off only
// within one line. A test over a jump is turned round (optimiser_branch_inversion.cpp).
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/ir/compile_options.h"

#include <vector>

using optimiser::ListOf;
using optimiser::On;

bool CBranchInstruction::CrossJump(CInstruction* pOther) {
    const bool bNoops = On(CompileOptions().EliminateNoops);
    const bool bComments = On(CompileOptions().EliminateComments);
    if (!pOther || pOther == this || pOther == GetPrevious() || pOther == GetNext() ||
        GetReferrerCount() > 0) {
        return false;
    }
    bool bAny = false;
    CInstruction* pP = GetPrevious();
    CInstruction* pQ = pOther->GetPrevious();
    // The walk never takes away an instruction that is still a jump target.
    while (pP && pQ && pP != pQ && pP->FallsThrough() && pQ->FallsThrough() && pP->IsSameAs(*pQ) &&
           (bNoops || !pP->IsNoOp()) && (bComments || !pP->IsComment()) && pQ != this && pP != pOther &&
           pP->GetReferrerCount() == 0) {
        Retarget(GetTarget(), pQ);
        if (auto* pComment = pP->As<CCommentInstruction>()) {
            pComment->ClearKeep();
        }
        pP->Remove(false);
        bAny = true;
        pP = GetPrevious();
        pQ = pQ->GetPrevious();
    }
    return bAny;
}

bool CBranchInstruction::CrossJumpReferrersOf(CInstruction* pTargetIn) {
    if (!pTargetIn) {
        return false;
    }
    std::vector<CInstruction*> referrers;
    for (int i = 0; i < pTargetIn->GetReferrerCount(); ++i) {
        referrers.push_back(pTargetIn->GetReferrer(i));
    }
    for (auto it = referrers.rbegin(); it != referrers.rend(); ++it) {
        auto* pR = (*it && *it != this && (*it)->IsBranch()) ? (*it)->As<CBranchInstruction>() : nullptr;
        if (!pR || pR->GetTarget() != pTargetIn) {
            continue;
        }
        const bool bMineFirst = GetAddress() <= pR->GetAddress();
        if (bMineFirst ? CrossJump(pR) : pR->CrossJump(this)) {
            return true;
        }
    }
    return false;
}

bool CBranchInstruction::MergeTails(bool bSameLineOnly) {
    CInstruction* pT = GetTarget();
    if (!pT || pT == this) {
        return false;
    }
    if (bSameLineOnly && pT->pos != pos) {
        return false;
    }
    if (pT->IsBranch()) {
        // Always this one in front of its target: the target jumping back here would loop.
        if (CrossJump(pT)) {
            return true;
        }
        return CrossJumpReferrersOf(pT);
    }
    if (CrossJump(pT)) {
        CInstruction* pNew = GetTarget();
        if (pNew && pNew != this) {
            CrossJumpReferrersOf(pNew);
        }
        return true;
    }
    return CrossJumpReferrersOf(pT);
}

bool CBranchInstruction::OptimizeBranch(bool bSameLineOnly) {
    return MergeTails(bSameLineOnly);
}

bool OptimizeBranchTails(CCodeSegment& segment, bool bSameLineOnly) {
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p; p = p->GetNext()) {
        const int k = p->GetKind();
        if (k == ikTestAndBranch || k == ikBranch || k == ikSwitch) {
            bAny = p->OptimizeBranch(bSameLineOnly) || bAny;
        }
    }
    return bAny;
}
