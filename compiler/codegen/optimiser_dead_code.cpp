// Dead code: everything that no path from the segment's first instruction reaches goes, its
// referrers detached first so that no branch is left pointing at a removed instruction. The
// reached instructions are found from a work list, each once, rather than by walking the whole
// segment again until a walk marks nothing new: the set reached is the same either way.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/optimiser_helpers.h"

#include <vector>

using optimiser::Collect;
using optimiser::ListOf;

namespace {

// Marks what the instruction leads to; each instruction newly marked joins the work list.
void MarkSuccessors(CInstruction* p, std::vector<CInstruction*>& work) {
    CInstruction* pNext = p->GetNext();
    if (p->FallsThrough() && pNext && !pNext->IsReferenced()) {
        pNext->SetReferenced(true);
        work.push_back(pNext);
    }
    if (!p->HasTargetKind() || !p->MarkTargetReferenced()) {
        return;
    }
    // Something was newly marked: every target joins (one marked before is only looked at again).
    if (const auto* pSwitch = p->As<CSwitchInstruction>()) {
        for (const CSwitchInstruction::Case& c : pSwitch->GetCases()) {
            if (c.pTarget) {
                work.push_back(c.pTarget);
            }
        }
        if (pSwitch->GetDefaultTarget()) {
            work.push_back(pSwitch->GetDefaultTarget());
        }
    } else if (p->GetTarget()) {
        work.push_back(p->GetTarget());
    }
}

} // namespace

void MarkReachableInstructions(CCodeSegment& segment) {
    CInstructionList& list = ListOf(segment);
    for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        p->SetReferenced(false);
    }
    if (!list.GetFirst()) {
        return;
    }
    thread_local std::vector<CInstruction*> work;
    work.clear();
    list.GetFirst()->SetReferenced(true);
    work.push_back(list.GetFirst());
    while (!work.empty()) {
        CInstruction* p = work.back();
        work.pop_back();
        MarkSuccessors(p, work);
    }
}

bool EliminateDeadCode(CCodeSegment& segment) {
    MarkReachableInstructions(segment);
    thread_local std::vector<CInstruction*> buffer;
    const std::vector<CInstruction*>& dead = Collect(
        segment, [](const CInstruction* p) { return !p->IsReferenced(); }, buffer);
    for (CInstruction* p : dead) {
        p->DetachAllReferrers();
    }
    for (CInstruction* p : dead) {
        p->Remove(false);
    }
    return !dead.empty();
}
