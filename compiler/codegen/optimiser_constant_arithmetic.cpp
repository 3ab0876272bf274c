// Constant arithmetic: a test of two constants becomes a jump or nothing; an operation that does
// nothing goes; two operations with immediates on one destination become one, exactly as the robot
// would compute them (wrap-around, division by zero, the one overflowing division left alone).
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/flow_questions.h"
#include "compiler/codegen/optimiser_helpers.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/ir/compile_options.h"
#include "core/opcodes.h"

#include <cstdint>
#include <limits>

using optimiser::AsArith;
using optimiser::DeleteRedirecting;
using optimiser::IsIntegerImmediate;
using optimiser::IsIntegerType;
using optimiser::ListOf;
using optimiser::LoopBound;
using optimiser::MakeImmediate;
using optimiser::On;
using optimiser::PathReads;
using optimiser::ReportUnsettled;
using optimiser::WrapTo;

namespace {

// The test's answer for two constants; false when they cannot be compared here.
bool EvaluateConstantTest(const CTestAndBranchInstruction& test, bool& bHolds) {
    const COperand& a = test.GetFirst();
    const COperand& b = test.GetSecond();
    if (a.GetSourceType() != srcImmediate || b.GetSourceType() != srcImmediate ||
        a.GetDataType() == dtString || b.GetDataType() == dtString) {
        return false;
    }
    int nCompare = 0;
    if (a.GetDataType() == dtFloat || b.GetDataType() == dtFloat) {
        const float x = a.GetDataType() == dtFloat ? a.GetFloatValue() : static_cast<float>(a.GetValue());
        const float y = b.GetDataType() == dtFloat ? b.GetFloatValue() : static_cast<float>(b.GetValue());
        nCompare = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        nCompare = a.GetValue() < b.GetValue() ? -1 : (a.GetValue() > b.GetValue() ? 1 : 0);
    }
    switch (test.GetRelation()) {
    case relLessEqual:
        bHolds = nCompare <= 0;
        return true;
    case relGreaterEqual:
        bHolds = nCompare >= 0;
        return true;
    case relNotEqual:
        bHolds = nCompare != 0;
        return true;
    case relEqual:
        bHolds = nCompare == 0;
        return true;
    default:
        return false;
    }
}

bool FoldConstantTests(CCodeSegment& segment) {
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        CInstruction* pNext = p->GetNext();
        auto* pTest = p->IsTestAndBranch() ? p->As<CTestAndBranchInstruction>() : nullptr;
        bool bHolds = false;
        if (pTest && pTest->GetTarget() && EvaluateConstantTest(*pTest, bHolds)) {
            CInstruction* pTarget = pTest->GetTarget();
            if (bHolds) {
                CInsertAfter at(segment, pTest);
                NewBranch(pTest->pos, pTarget);
                pNext = pTest->GetNext();
                DeleteRedirecting(pTest, pTarget == pTest ? pNext : pTarget);
            } else {
                DeleteRedirecting(pTest, nullptr);
            }
            bAny = true;
        }
        p = pNext;
    }
    return bAny;
}

bool DoesNothing(int nOperation, int32_t v) {
    switch (nOperation) {
    case gopXorAssign:
    case gopShiftLeft:
    case gopShiftRight:
    case gopAdd:
    case gopSubtract:
    case gopOr:
        return v == 0;
    case gopMultiply:
    case gopDivide:
        return v == 1;
    default:
        return false;
    }
}

// "= a" then "op b" on an integer: the value a op b; false when it cannot be folded.
bool FoldAssignThenOperation(CArithInstruction& i, int nOperation, int32_t a, int32_t b, int nType,
                             int32_t& nResult) {
    int64_t r = 0;
    switch (nOperation) {
    case gopAdd:
        r = int64_t(a) + b;
        break;
    case gopSubtract:
        r = int64_t(a) - b;
        break;
    case gopMultiply:
        r = int64_t(a) * b;
        break;
    case gopDivide:
    case gopModulo:
        if (b == 0) {
            i.ReportError(sevError, "Division by zero in constant expression");
            r = 0;
        } else if (a == 0) {
            r = 0;
        } else if (b == -1 && a == std::numeric_limits<int32_t>::min()) {
            return false;
        } else {
            r = nOperation == gopDivide ? a / b : a % b;
        }
        break;
    case gopAnd:
        r = a & b;
        break;
    case gopOr:
        r = a | b;
        break;
    default:
        return false;
    }
    nResult = WrapTo(nType, r);
    return true;
}

// Two operations with immediates on one destination as one; false when the pair does not fold
// exactly (wrap-around included).
bool FoldTwoOperations(int nFirst, int32_t a, int nSecond, int32_t b, int nType, int& nOperation,
                       int32_t& nValue) {
    const int64_t nMin = nType == dtShort ? -32768 : std::numeric_limits<int32_t>::min();
    const int64_t nMax = nType == dtShort ? 32767 : std::numeric_limits<int32_t>::max();
    if (nFirst == gopAdd && nSecond == gopAdd) {
        nOperation = gopAdd, nValue = WrapTo(nType, int64_t(a) + b);
    } else if (nFirst == gopAdd && nSecond == gopSubtract) {
        nOperation = gopAdd, nValue = WrapTo(nType, int64_t(a) - b);
    } else if (nFirst == gopSubtract && nSecond == gopAdd) {
        nOperation = gopAdd, nValue = WrapTo(nType, int64_t(b) - a);
    } else if (nFirst == gopSubtract && nSecond == gopSubtract) {
        nOperation = gopSubtract, nValue = WrapTo(nType, int64_t(a) + b);
    } else if (nFirst == gopMultiply && nSecond == gopMultiply) {
        nOperation = gopMultiply, nValue = WrapTo(nType, int64_t(a) * b);
    } else if (nFirst == gopDivide && nSecond == gopDivide) {
        // Truncating divisions compose exactly while the product is a value of the type.
        const int64_t nProduct = int64_t(a) * b;
        if (a == 0 || b == 0 || nProduct < nMin || nProduct > nMax) {
            return false;
        }
        nOperation = gopDivide, nValue = static_cast<int32_t>(nProduct);
    } else if (nFirst == gopAnd && nSecond == gopAnd) {
        nOperation = gopAnd, nValue = a & b;
    } else if (nFirst == gopOr && nSecond == gopOr) {
        nOperation = gopOr, nValue = a | b;
    } else {
        // "*=" then "/=" would differ from the robot once the product wraps: left alone.
        return false;
    }
    return true;
}

bool FoldThreeOperand(CInstruction* pI, CInstruction* pP) {
    auto* pThree = pI->As<CThreeOperandInstruction>();
    CArithInstruction* pArith = AsArith(pP);
    if (!pThree || !pArith || !pThree->GetSecondSource().IsShortImmediate() ||
        !pArith->GetDestination().IsSameAs(pThree->GetDestination()) ||
        PathReads(pI, pP, pThree->GetDestination())) {
        return false;
    }
    const int nOpcode = pThree->GetOpcode();
    const int nOperation = pArith->GetOperation();
    const COperand& s = pArith->GetSource();
    const int32_t c = pThree->GetSecondSource().GetValue();
    if (nOperation == gopMultiply && s.IsShortImmediate()) {
        const int32_t k = s.GetValue();
        const int32_t nProduct = WrapTo(dtShort, int64_t(c) * k);
        if (nOpcode == opcAdd3) {
            pThree->SetOpcode(opcMultiply3);
            pThree->GetSecondSource().SetValue(k);
            pThree->Reencode();
            pArith->Set(gopAdd, pArith->GetDestination(), MakeImmediate(nProduct, ""));
            return true;
        }
        if (nOpcode == opcMultiply3) {
            pThree->GetSecondSource().SetValue(nProduct);
            pThree->Reencode();
            pP->Remove(true);
            return true;
        }
    }
    if (nOpcode == opcMultiply3 && nOperation == gopAdd && s.IsSameAs(pThree->GetDestination())) {
        pThree->GetSecondSource().SetValue(WrapTo(dtShort, int64_t(c) * 2));
        pThree->Reencode();
        pP->Remove(true);
        return true;
    }
    return false;
}

// A division by a zero is folded, and reported, only where it can run. The divisor's value was
// found along one path back from the division, and that path may be one no run takes: in
// "d == 0 || 100 % d == 1" with d known to be 0 the remainder lies on the path where d is not 0,
// which the test, once decided, no longer lets anything take. So the division is left as it is
// while the other passes still decide tests and remove code, and is looked at only once they
// settled: where no path from the segment's entry reaches it, it stays, unfolded and without a
// message (dead code takes it, or it never runs); where one does, the division by zero can run,
// and it keeps its message.
class CFoldRun {
  public:
    CFoldRun(CCodeSegment& segment, bool bSettled) : m_segment(segment), m_bSettled(bSettled) {}

    bool MayFoldDivisionByZero(CInstruction* pDivision) {
        if (!m_bSettled) {
            return false;
        }
        // Folds only rewrite and remove arithmetic, so the marks of one look hold for the run.
        if (!m_bMarked) {
            MarkReachableInstructions(m_segment);
            m_bMarked = true;
        }
        return pDivision->IsReferenced();
    }

  private:
    CCodeSegment& m_segment;
    const bool m_bSettled;
    bool m_bMarked = false;
};

// One fold at instruction I; answers whether the list changed.
bool FoldAt(CInstruction* pI, CFoldRun& run) {
    const bool bArithOn = On(CompileOptions().EliminateUnnecessaryArithmetic);
    CArithInstruction* pIA = AsArith(pI);
    // An operation that does nothing goes wherever it stands.
    if (bArithOn && pIA && IsIntegerImmediate(pIA->GetSource()) &&
        IsIntegerType(pIA->GetDestination().GetDataType()) && pIA->HasNoSideEffects() &&
        DoesNothing(pIA->GetOperationCode(), pIA->GetSource().GetValue())) {
        pI->Remove(true);
        return true;
    }
    bool bJoined = false;
    CInstruction* pP = NextExecutedInstruction(pI, bJoined);
    if (!pP || pP == pI || bJoined) {
        return false;
    }
    if (pI->IsThreeOperand()) {
        return FoldThreeOperand(pI, pP);
    }
    CArithInstruction* pPA = AsArith(pP);
    if (!pIA || !pPA || pIA->GetSource().IsUndefined() || pPA->GetSource().IsUndefined()) {
        return false;
    }
    const COperand& d = pIA->GetDestination();
    if (!d.IsSameAs(pPA->GetDestination()) || d.GetSourceType() == srcExternalAddress ||
        d.IsIndirectAccess() || !pIA->HasNoSideEffects() || PathReads(pI, pP, d)) {
        return false;
    }
    // Overwritten before it is read.
    if (bArithOn && pPA->GetOperationCode() == gopAssign && !OperandsMayOverlap(pPA->GetSource(), d) &&
        (CArithInstruction::IsAssignmentOperation(pIA->GetOperationCode()) ||
         (pIA->GetOperationCode() >= gopAssign && pIA->GetOperationCode() <= gopOr))) {
        pI->Remove(true);
        return true;
    }
    const int nType = d.GetDataType();
    if (!IsIntegerType(nType) || !IsIntegerImmediate(pIA->GetSource()) ||
        !IsIntegerImmediate(pPA->GetSource())) {
        return false;
    }
    const int32_t a = pIA->GetSource().GetValue();
    const int32_t b = pPA->GetSource().GetValue();
    const int nFirst = pIA->GetOperationCode();
    const int nSecond = pPA->GetOperationCode();
    int nOperation = gopNone;
    int32_t nValue = 0;
    if (nFirst == gopAssign) {
        if ((nSecond == gopDivide || nSecond == gopModulo) && b == 0 && !run.MayFoldDivisionByZero(pP)) {
            return false;
        }
        // The operation reads what the assignment stored: the constant at the destination's width
        // (65535 in a short is -1, and -1 % 3 is -1, not 0).
        if (!FoldAssignThenOperation(*pIA, nSecond, WrapTo(nType, a), b, nType, nValue)) {
            return false;
        }
        nOperation = gopAssign;
    } else if (!FoldTwoOperations(nFirst, a, nSecond, b, nType, nOperation, nValue)) {
        return false;
    }
    pIA->TransferMessages(pPA);
    pPA->Set(nOperation, d, MakeImmediate(nValue, ""));
    pI->Remove(true);
    return true;
}

} // namespace

bool FoldConstantArithmetic(CCodeSegment& segment) {
    return FoldConstantArithmetic(segment, false);
}

bool FoldConstantArithmetic(CCodeSegment& segment, bool bSettled) {
    bool bAny = FoldConstantTests(segment);
    CFoldRun run(segment, bSettled);
    const int nBound = LoopBound(ListOf(segment));
    int nFolds = 0;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        CInstruction* pPrevious = p->GetPrevious();
        CInstruction* pNext = p->GetNext();
        if (FoldAt(p, run)) {
            bAny = true;
            if (++nFolds > nBound) {
                ReportUnsettled(segment, "constant folding");
                break;
            }
            // Look again from just before: the survivor may fold with what follows.
            pNext = pPrevious ? pPrevious : ListOf(segment).GetFirst();
        }
        p = pNext;
    }
    return bAny;
}
