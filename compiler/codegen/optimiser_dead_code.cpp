// Dead code: everything that no path from the segment's first instruction reaches goes, its
// referrers detached first so that no branch is left pointing at a removed instruction.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"

#include <vector>

using optimiser::Collect;
using optimiser::ListOf;

bool EliminateDeadCode(CCodeSegment& segment) {
    CInstructionList& list = ListOf(segment);
    for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        p->SetReferenced(false);
    }
    if (!list.GetFirst()) {
        return false;
    }
    list.GetFirst()->SetReferenced(true);
    for (bool bChanged = true; bChanged;) {
        bChanged = false;
        for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
            if (!p->IsReferenced()) {
                continue;
            }
            if (p->FallsThrough() && p->GetNext() && !p->GetNext()->IsReferenced()) {
                p->GetNext()->SetReferenced(true);
                bChanged = true;
            }
            if (p->HasTargetKind() && p->MarkTargetReferenced()) {
                bChanged = true;
            }
        }
    }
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
