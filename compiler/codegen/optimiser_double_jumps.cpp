// Double jumps: a jump to a jump goes straight to the last one's target; two that loop forever
// become the loop itself. A chain longer than any real program is a Severe message, not a hang.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/frontend/compile_messages.h"

using optimiser::EffectiveTarget;
using optimiser::ListOf;

namespace {

constexpr int kDoubleJumpSteps = 800;

} // namespace

bool EliminateDoubleJumps(CCodeSegment& segment) {
    bool bAny = false;
    for (CInstruction* pB = ListOf(segment).GetFirst(); pB; pB = pB->GetNext()) {
        if (!pB->IsBranch() && !pB->IsTestAndBranch()) {
            continue;
        }
        for (int nSteps = 0;; ++nSteps) {
            CInstruction* pT = EffectiveTarget(pB->GetTarget());
            if (!pT || pT == pB || !pT->IsBranch() || !pT->GetTarget()) {
                break;
            }
            if (nSteps >= kDoubleJumpSteps) {
                pB->ReportError(sevSevere, "Compiler loop in double branch elimination");
                return false;
            }
            if (EffectiveTarget(pT->GetTarget()) == pT) {
                // Both loop forever; the jump over a jump becomes the loop itself.
                if (pB->IsBranch()) {
                    pB->Retarget(pB->GetTarget(), pB);
                    bAny = true;
                } else if (pB->GetTarget() != pT) {
                    pB->Retarget(pB->GetTarget(), pT);
                    bAny = true;
                }
                break;
            }
            pB->Retarget(pB->GetTarget(), pT->GetTarget());
            bAny = true;
        }
    }
    return bAny;
}
