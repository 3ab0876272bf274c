// Code reordering: the code a jump leads to, when nothing else arrives there, is pulled in front of
// the jump, which then jumps to what followed it. Moves per jump are bounded; a cycle is Fatal.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/ir/compile_options.h"

#include <vector>

using optimiser::Collect;
using optimiser::On;

namespace {

constexpr int kReorderMoves = 60;

} // namespace

bool CBranchInstruction::PullTargetCode() {
    CInstructionList* pList = GetOwningList();
    if (!pList || !GetPrevious() || !GetPrevious()->FallsThrough() || GetTarget() == this) {
        return false;
    }
    const bool bSameLineOnly = !On(CompileOptions().OptimizeJumps);
    bool bAny = false;
    for (int nMoves = 0;; ++nMoves) {
        CInstruction* pT = GetTarget();
        if (!pT || pT == this) {
            break;
        }
        if (nMoves >= kReorderMoves) {
            // A real cycle would move more instructions than the list holds (moves keep the
            // count, so it is counted only here: counting at every branch costs a walk each).
            if (nMoves > kReorderMoves + pList->GetCount()) {
                ReportError(sevFatal, "Infinite Loop in code reorder sequence");
                return false;
            }
            break;
        }
        const auto* pTest = GetPrevious() ? GetPrevious()->As<CTestAndBranchInstruction>() : nullptr;
        if ((pTest && pTest->CanInvertOverBranch(bSameLineOnly)) || pT == GetNext() || pT == GetPrevious() ||
            pT->IsBranch() || pT->GetReferrerCount() > 1 || OnlyStraightCodeFollows(pT) ||
            !pT->GetPrevious() || !pT->GetNext() || pT->GetPrevious()->FlowsIntoNext()) {
            break;
        }
        CInstruction* pOldNext = pT->GetNext();
        pList->Unlink(pT);
        pList->Insert(GetPrevious(), pT);
        RedirectReferrersTo(pT);
        pT->SetAddress(GetAddress());
        Retarget(pT, pOldNext);
        bAny = true;
    }
    return bAny;
}

bool ReorderCode(CCodeSegment& segment) {
    // Pulling moves instructions but deletes none, so the branches can be listed first.
    thread_local std::vector<CInstruction*> buffer;
    const std::vector<CInstruction*>& branches = Collect(
        segment, [](const CInstruction* p) { return p->IsBranch(); }, buffer);
    bool bAny = false;
    for (auto it = branches.rbegin(); it != branches.rend(); ++it) {
        if (auto* pB = (*it)->As<CBranchInstruction>()) {
            bAny = pB->PullTargetCode() || bAny;
        }
    }
    return bAny;
}
