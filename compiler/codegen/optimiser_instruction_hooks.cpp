// The instructions' own rewrites: each instruction is asked to simplify its operands and then
// itself; either answers whether it changed.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/optimiser_helpers.h"

using optimiser::ListOf;

bool RunInstructionOperandHooks(CCodeSegment& segment) {
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p; p = p->GetNext()) {
        bAny = p->OperandHook() || bAny;
    }
    return bAny;
}

bool RunInstructionSimplifyHooks(CCodeSegment& segment) {
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p; p = p->GetNext()) {
        bAny = p->SimplifyHook() || bAny;
    }
    return bAny;
}
