// Bounds checks: a check goes when every path to it establishes both bounds (the flow questions),
// or when the same check ran just before with nothing in between that writes the checked value.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/flow_questions.h"
#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/ir/instruction.h"

#include <vector>

using optimiser::Collect;
using optimiser::IsZeroSizeMarker;
using optimiser::ListOf;

bool RemoveRedundantBoundsChecks(CCodeSegment& segment) {
    g_nFlowStamp += 10000;
    // Most segments never had a check: the pass runs in every round of the branch loop.
    if (!ListOf(segment).MayHoldClass(icBoundsCheck))
        return false;
    bool bAny = false;
    thread_local std::vector<CInstruction*> buffer;
    const std::vector<CInstruction*>& checks = Collect(
        segment, [](const CInstruction* p) { return p->GetKind() == ikBoundsCheck; }, buffer);
    for (CInstruction* pInstruction : checks) {
        auto* pB = pInstruction->As<CBoundsCheckInstruction>();
        if (!pB) {
            continue;
        }
        const COperand checked = pB->GetOperand();
        const int nLimit = pB->GetLimit();
        bool bProven = true;
        for (int nQuestion : {bqUpper, bqLower}) {
            SetBoundQuestion(nQuestion);
            ++g_nFlowStamp;
            bProven = bProven && pB->AllPathsEstablish(checked, nLimit, pB, 0, nullptr);
        }
        SetBoundQuestion(bqUpper);
        if (bProven) {
            pB->Remove(true);
            bAny = true;
            continue;
        }
        if (pB->GetReferrerCount() > 0) {
            continue;
        }
        for (CInstruction* p = pB->GetPrevious(); p && p->FallsThrough(); p = p->GetPrevious()) {
            const int k = p->GetKind();
            if (k == ikBoundsCheck) {
                if (p->IsSameAs(*pB)) {
                    pB->Remove(true);
                    bAny = true;
                    break;
                }
            } else if (k == ikArith) {
                if (!p->HasNoSideEffects() || p->WritesOperand(checked) || p->Invalidates(checked)) {
                    break;
                }
            } else if (!IsZeroSizeMarker(p)) {
                break;
            }
            if (p->GetReferrerCount() > 0) {
                break;
            }
        }
    }
    return bAny;
}
