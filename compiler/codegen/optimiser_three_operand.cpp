// Three-operand collapse: "d = y" then "d op= z" (add, subtract, multiply on shorts) becomes one
// three-operand instruction where the platform has them, unless z would read the first result.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/flow_questions.h"
#include "compiler/codegen/optimiser_helpers.h"
#include "core/opcodes.h"

#include <optional>
#include <utility>

using optimiser::AsArith;
using optimiser::ListOf;
using optimiser::LoopBound;
using optimiser::MakeImmediate;
using optimiser::ReportUnsettled;

namespace {

// Turns adjacent pairs of short arithmetic into single instructions. CollapseThreeOperand walks
// the list and offers each neighbouring arithmetic pair to CollapsePair, which either refuses
// before changing anything or builds the replacement, hands over referrers and messages, and
// removes both originals. Both sources must pass the test here: a short value or short immediate,
// not reached indirectly and not in the constant pool. Walks repeat until one changes nothing, or
// the bound is used up.
bool IsThreeOperandSource(const COperand& op) {
    return !op.IsUndefined() && !op.IsIndirectAccess() &&
           (op.IsShortImmediate() || op.GetDataType() == dtShort) && op.GetDataType() != dtFloat &&
           op.GetSourceType() != srcConstantPool;
}

bool CollapsePair(CCodeSegment& segment, CArithInstruction* pA, CArithInstruction* pB) {
    const COperand& d = pA->GetDestination();
    // A branch to pB would skip pA, and the merged instruction could not serve that path, so pB
    // must have no referrers.
    if (pB->GetReferrerCount() > 0 || pA->GetOperationCode() != gopAssign ||
        IsDirectAssignmentOpcode(pA->GetOpcode()) || d.GetDataType() != dtShort ||
        !IsMemorySourceType(d.GetSourceType()) || d.IsIndirectAccess() || !pB->GetDestination().IsSameAs(d)) {
        return false;
    }
    // Any other operation leaves the opcode 0, which the test below refuses.
    const int nOperation = pB->GetOperationCode();
    int nOpcode = nOperation == gopAdd        ? opcAdd3
                  : nOperation == gopSubtract ? opcSubtract3
                  : nOperation == gopMultiply ? opcMultiply3
                                              : 0;
    // The sources are pointed at, not copied: most pairs are refused, and the instruction made
    // copies what it keeps.
    const COperand* pY = &pA->GetSource();
    const COperand* pZ = &pB->GetSource();
    std::optional<COperand> two;
    if (!nOpcode || !IsThreeOperandSource(*pY) || !IsThreeOperandSource(*pZ)) {
        return false;
    }
    const bool bYPlain = IsMemorySourceType(pY->GetSourceType()) || pY->IsShortImmediate();
    // Here z is the first result, which equals y: "d = y, d += d" becomes y + y. A y that is
    // neither memory nor a short immediate is not named twice; for an add it becomes y * 2, and
    // the other operations are refused.
    if (pZ->IsSameAs(d)) {
        if (bYPlain) {
            pZ = pY;
        } else if (nOpcode == opcAdd3) {
            nOpcode = opcMultiply3;
            pZ = &two.emplace(MakeImmediate(2, ""));
        } else {
            return false;
        }
    } else if (OperandsMayOverlap(*pZ, d) || OperandsMayOverlap(*pY, d)) {
        return false; // the second source would read the first instruction's result
    }
    // Add and multiply may swap their sources, so a constant goes second: 5 + x becomes x + 5.
    // Subtract keeps its order.
    if (nOpcode != opcSubtract3) {
        const bool bSwap =
            (pY->IsConstant() && !pZ->IsConstant()) ||
            (pY->IsConstant() && pZ->IsConstant() && pY->HasByteValueForm() && !pZ->HasByteValueForm());
        if (bSwap) {
            std::swap(pY, pZ);
        }
    }
    // With x in memory, x * 2 becomes x + x.
    if (nOpcode == opcMultiply3 && pZ->IsShortImmediate() && pZ->GetValue() == 2 && bYPlain &&
        !pY->IsConstant()) {
        nOpcode = opcAdd3;
        pZ = pY;
    }
    // x * 1, x + 0 and x - 0 are refused, and the pair stays as it is.
    if ((nOpcode == opcMultiply3 && pZ->IsShortImmediate() && pZ->GetValue() == 1) ||
        (nOpcode != opcMultiply3 && pZ->IsConstant() && pZ->GetValue() == 0)) {
        return false;
    }
    CThreeOperandInstruction* pNew = nullptr;
    {
        // The new instruction goes in front of pA; the block ends the insertion scope before the
        // originals are removed.
        CInsertAfter at(segment, pA->GetPrevious());
        pNew = new CThreeOperandInstruction(d, nOpcode, *pY, *pZ, pA->pos);
    }
    pNew->SetStatementStart(pA->IsStatementStart());
    // Must come before the removal, so that branches to pA land on the replacement. pB has no
    // referrers to move.
    pA->RedirectReferrersTo(pNew);
    pA->TransferMessages(pNew);
    pB->TransferMessages(pNew);
    // d, pY and pZ can point into pA and pB, so neither may go before the new instruction has
    // copied them.
    pA->Remove(false);
    pB->Remove(false);
    return true;
}

} // namespace

bool CollapseThreeOperand(CCodeSegment& segment) {
    bool bSettled = false;
    return CollapseThreeOperand(segment, bSettled);
}

bool CollapseThreeOperand(CCodeSegment& segment, bool& bSettled) {
    bSettled = false;
    bool bAny = false;
    // Taken once from the starting length: 100 instructions allow 464 walks.
    const int nBound = LoopBound(ListOf(segment));
    for (int nWalk = 0; nWalk < nBound; ++nWalk) {
        bool bChanged = false;
        for (CInstruction* p = ListOf(segment).GetFirst(); p && p->GetNext();) {
            CArithInstruction* pA = AsArith(p);
            CArithInstruction* pB = AsArith(p->GetNext());
            CInstruction* pNext = p->GetNext();
            if (pA && pB) {
                // Remembered now, because p is gone after a collapse.
                CInstruction* pBefore = p->GetPrevious();
                if (CollapsePair(segment, pA, pB)) {
                    bChanged = true;
                    // pNext was pB, now removed. The replacement is found again from pBefore, or
                    // as the list's first instruction, and stepped over; pairs it forms wait for
                    // the next walk.
                    pNext = pBefore ? pBefore->GetNext() : ListOf(segment).GetFirst();
                    pNext = pNext ? pNext->GetNext() : nullptr;
                }
            }
            p = pNext;
        }
        if (!bChanged) {
            // Set only after a full walk without a change.
            bSettled = true;
            return bAny;
        }
        bAny = true;
    }
    ReportUnsettled(segment, "three-operand collapse");
    return bAny;
}
