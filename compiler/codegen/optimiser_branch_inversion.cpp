// Branch inversion: a test that jumps over an unconditional jump takes the jump's target with the
// opposite relation, and the jump goes; an adjusted immediate must still fit the test's 16 bits.
#include "compiler/codegen/instruction_kinds.h"

#include "compiler/codegen/optimiser_helpers.h"
#include "core/opcodes.h"

#include <cstdint>

using optimiser::IsIntegerImmediate;

bool CTestAndBranchInstruction::CanInvertOverBranch(bool bSameLineOnly) const {
    if (!pTarget) {
        return false;
    }
    const CInstruction* pN = GetNext();
    while (pN && pN->GetSize() == 0) {
        if (pN->GetReferrerCount() > 0) {
            return false;
        }
        pN = pN->GetNext();
    }
    if (!pN || !pN->IsBranch() || pN->GetReferrerCount() > 0 || !pN->GetTarget()) {
        return false;
    }
    bool bReachesTarget = false;
    for (const CInstruction* p = pN->GetNext(); p; p = p->GetNext()) {
        if (p == pTarget) {
            bReachesTarget = true;
            break;
        }
        if (p->GetSize() != 0) {
            break;
        }
    }
    // A jump made without a line of its own (the condition's jump to its true part) comes from
    // the line of the statement that made it.
    auto lineOf = [](const CInstruction* p) {
        return p->pos.nLine >= 0 ? p->pos : p->GetStatementPosition();
    };
    if (!bReachesTarget || (bSameLineOnly && lineOf(pN) != lineOf(this))) {
        return false;
    }
    if (nRelation == relNotEqual || nRelation == relEqual) {
        return true;
    }
    if (GetOpcode() == opcTestAndBranchFloatFar || GetOpcode() == opcTestAndBranchStringFar) {
        return false;
    }
    // The adjusted immediate must stay a value of the test's 16-bit field.
    auto fits = [](const COperand& op, int nDelta) {
        if (!IsIntegerImmediate(op)) {
            return false;
        }
        const int64_t v = int64_t(op.GetValue()) + nDelta;
        return v >= -32768 && v <= 32767;
    };
    const int nSign = nRelation == relLessEqual ? 1 : -1;
    return fits(opSecond, nSign) || fits(opFirst, -nSign);
}

bool CTestAndBranchInstruction::InvertOverBranch(bool bSameLineOnly) {
    if (!CanInvertOverBranch(bSameLineOnly)) {
        return false;
    }
    CInstruction* pN = GetNext();
    while (pN->GetSize() == 0) {
        pN = pN->GetNext();
    }
    switch (nRelation) {
    case relNotEqual:
        nRelation = relEqual;
        break;
    case relEqual:
        nRelation = relNotEqual;
        break;
    default: {
        // Branch when a <= b inverted is a > b, that is a >= b + 1 (or a - 1 >= b) for integers.
        const int nSign = nRelation == relLessEqual ? 1 : -1;
        COperand* pAdjust = nullptr;
        int nDelta = 0;
        if (IsIntegerImmediate(opSecond) && int64_t(opSecond.GetValue()) + nSign >= -32768 &&
            int64_t(opSecond.GetValue()) + nSign <= 32767) {
            pAdjust = &opSecond, nDelta = nSign;
        } else {
            pAdjust = &opFirst, nDelta = -nSign;
        }
        pAdjust->SetValue(pAdjust->GetValue() + nDelta);
        pAdjust->SetComment(nullptr);
        nRelation = nRelation == relLessEqual ? relGreaterEqual : relLessEqual;
        break;
    }
    }
    Retarget(pTarget, pN->GetTarget());
    SetTestOpcode(GetOpcode());
    pN->Remove(false);
    return true;
}
