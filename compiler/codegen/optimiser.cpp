// The optimiser: reads one code segment's finished instruction list and rewrites it in place
// (no-ops and comments out, jumps to the next instruction and over jumps, dead code, shared
// tails, code pulled in front of jumps, proven bounds checks, constant arithmetic and idioms,
// three-operand collapse), then relaxes the branches. It never looks at the syntax tree: every
// question goes to the instructions themselves (flow_questions.cpp). The trick that keeps it
// safe is the referrer bookkeeping: an instruction that goes hands its referrers to the one
// that takes its place, and nothing merges or moves across a jump target still referred to.
// Every loop is bounded; a bound reached is a Severe message at the segment, never a hang.
#include "compiler/codegen/optimiser.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/flow_questions.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/instruction_list.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <cassert>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr int kDoubleJumpSteps = 800;
constexpr int kReorderMoves = 60;
constexpr int kNextExecutedBranches = 50;

bool On(int32_t nSetting) {
    return nSetting != 0;
}

// Each loop of the driver may run at most this often for a list of n instructions.
int LoopBound(const CInstructionList& list) {
    return 64 + 4 * list.GetCount();
}

void ReportUnsettled(CCodeSegment& segment, const char* pszLoop) {
    ReportTextAtNode(&segment, sevSevere,
                     FormatText("Internal: optimiser %s did not settle in code segment '%s'", pszLoop,
                                segment.GetSegmentName().c_str()));
}

CInstructionList& ListOf(CCodeSegment& segment) {
    return segment.code.instructions;
}

bool IsZeroSizeMarker(const CInstruction* p) {
    const int k = p->GetKind();
    return p->GetSize() == 0 &&
           (k == ikLabel || k == ikReleaseTemp || k == ikComment || k == ikReturnPlaceholder);
}

// The first instruction with code at or after the target.
CInstruction* EffectiveTarget(CInstruction* pTarget) {
    while (pTarget && IsZeroSizeMarker(pTarget)) {
        pTarget = pTarget->GetNext();
    }
    return pTarget;
}

// Into a vector that the caller keeps from pass to pass: large blocks made afresh at every pass
// cost the allocator more than the walk.
std::vector<CInstruction*>& Collect(CCodeSegment& segment, bool (*pWanted)(const CInstruction*),
                                    std::vector<CInstruction*>& v) {
    v.clear();
    for (CInstruction* p = ListOf(segment).GetFirst(); p; p = p->GetNext()) {
        if (pWanted(p)) {
            v.push_back(p);
        }
    }
    return v;
}

// The instruction goes; its referrers follow to pTo (the next instruction when null).
void DeleteRedirecting(CInstruction* p, CInstruction* pTo) {
    if (pTo && pTo != p) {
        p->RedirectReferrersTo(pTo);
    }
    p->Remove(pTo == nullptr);
}

CArithInstruction* AsArith(CInstruction* p) {
    if (!p || p->Is<CStringInstruction>()) {
        return nullptr;
    }
    return p->As<CArithInstruction>();
}

bool IsIntegerType(int nType) {
    return nType == dtShort || nType == dtLong;
}

bool IsIntegerImmediate(const COperand& op) {
    return op.GetSourceType() == srcImmediate && op.GetDataType() != dtFloat && op.GetDataType() != dtString;
}

// A value as the destination holds it: shorts wrap at 16 bits, longs at 32.
int32_t WrapTo(int nType, int64_t v) {
    if (nType == dtShort) {
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu));
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu));
}

// Short when the value lies in -32768..32767, else long.
COperand MakeImmediate(int32_t v, const std::string& strComment) {
    COperand op;
    const bool bShort = v >= -32768 && v <= 32767;
    op.SetIntegerConstant(v, bShort ? dtShort : dtLong, nullptr);
    if (!strComment.empty()) {
        op.SetComment(strComment);
    }
    return op;
}

// Whether anything on the way from pFrom to pTo (both excluded) reads the operand; the way is
// the one NextExecutedInstruction took.
bool PathReads(CInstruction* pFrom, CInstruction* pTo, const COperand& operand) {
    CInstruction* p = pFrom->GetNext();
    for (int nStep = 0; p && p != pTo && nStep < 200; ++nStep) {
        if (p->ReadsOperand(operand) || p->Invalidates(operand)) {
            return true;
        }
        p = p->IsBranch() ? p->GetTarget() : p->GetNext();
    }
    return p != pTo;
}

} // namespace

CInsertAfter::CInsertAfter(CCodeSegment& segment, CInstruction* pAfter)
    : pSavedScope(TheCompilation().pCurrentScope), list(segment.code.instructions),
      pSavedPoint(list.GetInsertionPoint()) {
    TheCompilation().pCurrentScope = &segment;
    list.SetInsertionPoint(pAfter);
}

CInsertAfter::~CInsertAfter() {
    list.SetInsertionPoint(pSavedPoint);
    TheCompilation().pCurrentScope = pSavedScope;
}

// ---- flow helpers ----------------------------------------------------------------------------------

CInstruction* NextExecutedInstruction(CInstruction* pFrom, bool& bJoined) {
    bJoined = false;
    CInstruction* p = pFrom ? pFrom->GetNext() : nullptr;
    if (p && p->GetReferrerCount() > 0) {
        bJoined = true;
    }
    int nBranches = 0;
    while (p) {
        const int k = p->GetKind();
        if (k == ikLabel || k == ikReleaseTemp || k == ikComment || k == ikBoundsCheck) {
            p = p->GetNext();
            if (p && p->GetReferrerCount() > 0) {
                bJoined = true;
            }
            continue;
        }
        if (p == pFrom) {
            return nullptr;
        }
        if (p->IsBranch()) {
            CInstruction* pTarget = p->GetTarget();
            if (++nBranches > kNextExecutedBranches || !pTarget || pTarget == p || pTarget == pFrom) {
                return nullptr;
            }
            // Another path arrives at the target: a second referrer, or code falling into it.
            if (pTarget->GetReferrerCount() > 1 || (pTarget->GetPrevious() && pTarget->GetPrevious() != p &&
                                                    pTarget->GetPrevious()->FallsThrough())) {
                bJoined = true;
            }
            p = pTarget;
            continue;
        }
        return p;
    }
    return nullptr;
}

bool OnlyStraightCodeFollows(const CInstruction* pInstruction) {
    return pInstruction && pInstruction->OnlyUnreferencedFollow();
}

// ---- no-ops, comments, redundant and double branches, dead code ---------------------------------

bool RemoveNoopsAndComments(CCodeSegment& segment, bool bReleaseMarkers) {
    const bool bNoops = On(CompileOptions().EliminateNoops);
    const bool bComments = On(CompileOptions().EliminateComments);
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetLast(); p;) {
        CInstruction* pPrevious = p->GetPrevious();
        const int k = p->GetKind();
        const bool bCandidate = (bNoops && (k == ikLabel || k == ikReturnPlaceholder)) ||
                                (bNoops && bReleaseMarkers && k == ikReleaseTemp) ||
                                (bComments && k == ikComment && !p->MustKeep());
        if (bCandidate && (p->GetNext() || p->GetReferrerCount() == 0)) {
            p->Remove(true);
            bAny = true;
        }
        p = pPrevious;
    }
    return bAny;
}

bool RemoveRedundantBranches(CCodeSegment& segment, int nKind) {
    const bool bNoops = On(CompileOptions().EliminateNoops);
    const bool bComments = On(CompileOptions().EliminateComments);
    bool bAny = false;
    for (CInstruction* pI = ListOf(segment).GetFirst(); pI;) {
        const bool bWanted = nKind == ikBranch ? pI->IsBranch() : pI->IsTestAndBranch();
        if (!bWanted || !pI->GetTarget()) {
            pI = pI->GetNext();
            continue;
        }
        CInstruction* pEnd = nullptr;
        for (CInstruction* p = pI->GetNext(); p; p = p->GetNext()) {
            if (p == pI->GetTarget()) {
                pEnd = p;
                break;
            }
            if (p->GetSize() != 0) {
                break;
            }
        }
        CInstruction* pNext = pI->GetNext();
        if (!pEnd && nKind == ikTestAndBranch && pNext && pNext->IsBranch() &&
            pNext->GetTarget() == pI->GetTarget()) {
            pEnd = pNext;
        }
        if (!pEnd) {
            pI = pNext;
            continue;
        }
        for (CInstruction* p = pI; p && p != pEnd;) {
            CInstruction* q = p->GetNext();
            if (p != pI && (p->MustKeep() || (p->IsComment() && !bComments) || (p->IsNoOp() && !bNoops) ||
                            p->GetSize() != 0)) {
                break;
            }
            DeleteRedirecting(p, pEnd);
            bAny = true;
            p = q;
        }
        pI = pEnd;
    }
    return bAny;
}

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

// ---- bounds checks ---------------------------------------------------------------------------------

bool RemoveRedundantBoundsChecks(CCodeSegment& segment) {
    g_nFlowStamp += 10000;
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

// ---- hooks, unused results --------------------------------------------------------------------------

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

bool RemoveUnusedResults(CCodeSegment& segment) {
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetLast(); p;) {
        CInstruction* pPrevious = p->GetPrevious();
        if (p->HasOperands() && p->HasNoSideEffects() && p->IsResultUnused()) {
            p->Remove(true);
            bAny = true;
        }
        p = pPrevious;
    }
    return bAny;
}

// ---- constant folding -------------------------------------------------------------------------------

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

// One fold at instruction I; answers whether the list changed.
bool FoldAt(CInstruction* pI) {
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
    bool bAny = FoldConstantTests(segment);
    const int nBound = LoopBound(ListOf(segment));
    int nFolds = 0;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        CInstruction* pPrevious = p->GetPrevious();
        CInstruction* pNext = p->GetNext();
        if (FoldAt(p)) {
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

// ---- idioms -------------------------------------------------------------------------------------------

bool RewriteArithmeticIdioms(CCodeSegment& segment) {
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        CInstruction* pNext = p->GetNext();
        CArithInstruction* pA = AsArith(p);
        if (!pA || pA->GetSource().IsUndefined() || pA->GetOperationCode() == opcAddressOf) {
            p = pNext;
            continue;
        }
        const COperand d = pA->GetDestination();
        const COperand s = pA->GetSource();
        const int nType = d.GetDataType();
        const int nOperation = pA->GetOperationCode();
        const bool bInteger =
            IsIntegerType(nType) && s.GetDataType() != dtFloat && s.GetDataType() != dtString;
        const bool bMemory = IsMemorySourceType(d.GetSourceType());
        if (bInteger && s.GetSourceType() == srcImmediate) {
            const int32_t v = s.GetValue();
            if (nOperation == gopNegate || nOperation == gopComplement) {
                const int32_t n = WrapTo(nType, nOperation == gopNegate ? -int64_t(v) : ~int64_t(v));
                const char* pszForm = nOperation == gopNegate ? "-(%s)" : "~(%s)";
                pA->Set(gopAssign, d, MakeImmediate(n, FormatText(pszForm, FormatOperandText(s).c_str())));
                bAny = true;
            } else if (nOperation == gopShiftLeft && v == 1 && bMemory && !d.IsIndirectAccess()) {
                pA->Set(gopAdd, d, d);
                pA->SetComment("'<<= 1' replaced with '+= source'");
                bAny = true;
            } else if (nOperation == gopMultiply && v == 2 && (bMemory || d.IsShortImmediate()) &&
                       !d.IsIndirectAccess()) {
                pA->Set(gopAdd, d, d);
                pA->SetComment("'*= 2' replaced with '+= source'");
                bAny = true;
            } else if (nOperation == gopAnd && v == 0) {
                pA->Set(gopAssign, d, MakeImmediate(0, ""));
                bAny = true;
            } else if (nOperation == gopAnd && v == 0xFFFF && nType == dtShort) {
                // Only a value of at most 16 bits keeps all of itself; a long loses its top half.
                pA->Set(gopAssign, d, d);
                bAny = true;
            }
        } else if (bInteger && !s.IsConstant() &&
                   (nOperation == gopShiftLeft || nOperation == gopShiftRight || nOperation == gopMultiply ||
                    nOperation == gopDivide)) {
            COperand known;
            if (FindKnownValue(d, nullptr, p, known) && known.IsShortImmediate() && known.GetValue() == 0 &&
                pA->HasNoSideEffects() && !d.IsIndirectAccess()) {
                p->Remove(true);
                bAny = true;
                p = pNext;
                continue;
            }
        }
        // "d = d" changes nothing.
        if (pA->GetOperationCode() == gopAssign && pA->GetSource().IsSameAs(pA->GetDestination()) &&
            pA->HasNoSideEffects()) {
            p->Remove(true);
            bAny = true;
        }
        p = pNext;
    }
    return bAny;
}

// ---- branch tails, inversion, reordering ----------------------------------------------------------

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

// ---- three-operand collapse ---------------------------------------------------------------------------

namespace {

bool IsDirectAssignmentOpcode(int n) {
    return n == 0x8C || n == 0x8D || n == 0xA0 || n == 0xA7 || (n >= 0xAB && n <= 0xAF);
}

bool IsThreeOperandSource(const COperand& op) {
    return !op.IsUndefined() && !op.IsIndirectAccess() &&
           (op.IsShortImmediate() || op.GetDataType() == dtShort) && op.GetDataType() != dtFloat &&
           op.GetSourceType() != srcConstantPool;
}

bool CollapsePair(CCodeSegment& segment, CArithInstruction* pA, CArithInstruction* pB) {
    const COperand& d = pA->GetDestination();
    if (pB->GetReferrerCount() > 0 || pA->GetOperationCode() != gopAssign ||
        IsDirectAssignmentOpcode(pA->GetOpcode()) || d.GetDataType() != dtShort ||
        !IsMemorySourceType(d.GetSourceType()) || d.IsIndirectAccess() || !pB->GetDestination().IsSameAs(d)) {
        return false;
    }
    const int nOperation = pB->GetOperationCode();
    int nOpcode = nOperation == gopAdd        ? opcAdd3
                  : nOperation == gopSubtract ? opcSubtract3
                  : nOperation == gopMultiply ? opcMultiply3
                                              : 0;
    COperand y = pA->GetSource();
    COperand z = pB->GetSource();
    if (!nOpcode || !IsThreeOperandSource(y) || !IsThreeOperandSource(z)) {
        return false;
    }
    const bool bYPlain = IsMemorySourceType(y.GetSourceType()) || y.IsShortImmediate();
    if (z.IsSameAs(d)) {
        if (bYPlain) {
            z = y;
        } else if (nOpcode == opcAdd3) {
            nOpcode = opcMultiply3;
            z = MakeImmediate(2, "");
        } else {
            return false;
        }
    } else if (OperandsMayOverlap(z, d) || OperandsMayOverlap(y, d)) {
        return false; // the second source would read the first instruction's result
    }
    if (nOpcode != opcSubtract3) {
        const bool bSwap =
            (y.IsConstant() && !z.IsConstant()) ||
            (y.IsConstant() && z.IsConstant() && y.HasByteValueForm() && !z.HasByteValueForm());
        if (bSwap) {
            std::swap(y, z);
        }
    }
    if (nOpcode == opcMultiply3 && z.IsShortImmediate() && z.GetValue() == 2 && bYPlain && !y.IsConstant()) {
        nOpcode = opcAdd3;
        z = y;
    }
    if ((nOpcode == opcMultiply3 && z.IsShortImmediate() && z.GetValue() == 1) ||
        (nOpcode != opcMultiply3 && z.IsConstant() && z.GetValue() == 0)) {
        return false;
    }
    CThreeOperandInstruction* pNew = nullptr;
    {
        CInsertAfter at(segment, pA->GetPrevious());
        pNew = new CThreeOperandInstruction(d, nOpcode, y, z, pA->pos);
    }
    pNew->SetStatementStart(pA->IsStatementStart());
    pA->RedirectReferrersTo(pNew);
    pA->TransferMessages(pNew);
    pB->TransferMessages(pNew);
    pA->Remove(false);
    pB->Remove(false);
    return true;
}

} // namespace

bool CollapseThreeOperand(CCodeSegment& segment) {
    bool bAny = false;
    const int nBound = LoopBound(ListOf(segment));
    for (int nWalk = 0; nWalk < nBound; ++nWalk) {
        bool bChanged = false;
        for (CInstruction* p = ListOf(segment).GetFirst(); p && p->GetNext();) {
            CArithInstruction* pA = AsArith(p);
            CArithInstruction* pB = AsArith(p->GetNext());
            CInstruction* pNext = p->GetNext();
            if (pA && pB) {
                CInstruction* pBefore = p->GetPrevious();
                if (CollapsePair(segment, pA, pB)) {
                    bChanged = true;
                    pNext = pBefore ? pBefore->GetNext() : ListOf(segment).GetFirst();
                    pNext = pNext ? pNext->GetNext() : nullptr;
                }
            }
            p = pNext;
        }
        if (!bChanged) {
            return bAny;
        }
        bAny = true;
    }
    ReportUnsettled(segment, "three-operand collapse");
    return bAny;
}

// ---- the end of the list ----------------------------------------------------------------------------

bool ReplaceBranchesToReturn(CCodeSegment& segment) {
    if (TheCompilation().nCompilePass != passEmitCode) {
        return false;
    }
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        CInstruction* pNext = p->GetNext();
        CInstruction* pT = p->IsBranch() ? EffectiveTarget(p->GetTarget()) : nullptr;
        if (pT && pT->GetKind() == ikReturn) {
            CReturnInstruction* pReturn = nullptr;
            {
                CInsertAfter at(segment, p);
                pReturn = NewReturnPoint(p->pos, false);
            }
            pReturn->SetComment("Replace 'bra'");
            p->RedirectReferrersTo(pReturn);
            p->Remove(false);
            bAny = true;
        }
        p = pNext;
    }
    return bAny;
}

void ReportSelfLoops(CCodeSegment& segment) {
    for (CInstruction* p = ListOf(segment).GetFirst(); p; p = p->GetNext()) {
        if (p->IsBranch() && p->GetTarget() == p) {
            p->ReportError(sevWarning,
                           "Possible programming error. Infinite loop (unconditional branch to itself) "
                           "detected.");
        }
    }
}

bool RemoveEmptyStatementComments(CCodeSegment& segment) {
    static const std::string kPrefix = "Statement Code for line";
    bool bAny = false;
    for (CInstruction* p = ListOf(segment).GetFirst(); p;) {
        CInstruction* pNext = p->GetNext();
        const auto* pComment = p->As<CCommentInstruction>();
        const auto* pFollowing = pNext ? pNext->As<CCommentInstruction>() : nullptr;
        if (pComment && pFollowing && !pComment->MustKeep() && pComment->GetText().rfind(kPrefix, 0) == 0 &&
            pFollowing->GetText().rfind(kPrefix, 0) == 0) {
            p->Remove(true);
            bAny = true;
        }
        p = pNext;
    }
    return bAny;
}

// ---- the driver ----------------------------------------------------------------------------------------

namespace {

// Every target and every referrer is still an instruction of this list: a rewrite that dropped
// one fails here, in the sanitizer build, not at download.
void AssertListIsWhole([[maybe_unused]] CInstructionList& list) {
#ifndef NDEBUG
    int nWalked = 0;
    for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        ++nWalked;
        assert(p->GetOwningList() == &list);
        assert(!p->GetTarget() || p->GetTarget()->GetOwningList() == &list);
        for (int i = 0; i < p->GetReferrerCount(); ++i) {
            assert(p->GetReferrer(i) && p->GetReferrer(i)->GetOwningList() == &list);
        }
    }
    assert(nWalked == list.GetCount());
#endif
}

} // namespace

void AssignInitialAddresses(CCodeSegment& segment) {
    AssignInstructionAddresses(segment, false);
}

namespace {
bool g_bOptimiserEnabled = true;
} // namespace

void SetOptimiserEnabled(bool bEnabled) {
    g_bOptimiserEnabled = bEnabled;
}

void OptimizeCodeSegment(CCodeSegment& segment) {
    CInstructionList& list = ListOf(segment);
    if (!list.GetFirst()) {
        return;
    }
    if (!g_bOptimiserEnabled) {
        RelaxBranches(segment);
        return;
    }
    const int64_t nStart = ElapsedTime();
    const bool bNoops = On(CompileOptions().EliminateNoops);
    const bool bComments = On(CompileOptions().EliminateComments);
    const bool bDead = On(CompileOptions().EliminateDeadCode);
    const bool bArith = On(CompileOptions().EliminateUnnecessaryArithmetic);
    const bool bJumps = On(CompileOptions().EliminateJumps);
    const bool bReorder = On(CompileOptions().ReorderCode);
    const bool bSameLineOnly = !On(CompileOptions().OptimizeJumps);
    const bool bCollapse =
        On(CompileOptions().CollapseTrinaryExpressions) && GetPlatformDescriptor().bCollapseTernary;

    if (bNoops || bComments) {
        RemoveNoopsAndComments(segment, false);
    }
    const int nBound = LoopBound(list);
    int nRound = 0;
    for (bool bChanged = true; bChanged; ++nRound) {
        if (nRound >= nBound) {
            ReportUnsettled(segment, "branch loop");
            break;
        }
        bChanged = RemoveRedundantBoundsChecks(segment);
        bChanged = RemoveRedundantBranches(segment, ikBranch) || bChanged;
        if (bJumps) {
            bChanged = RemoveRedundantBranches(segment, ikTestAndBranch) || bChanged;
        }
    }
    int nPass = 0;
    for (nRound = 0;; ++nRound) {
        if (nRound >= nBound) {
            ReportUnsettled(segment, "main loop");
            break;
        }
        bool bChanged = false;
        AssignInstructionAddresses(segment, false);
        if (bArith) {
            bChanged = RunInstructionOperandHooks(segment) || bChanged;
            bChanged = RunInstructionSimplifyHooks(segment) || bChanged;
            bChanged = RemoveUnusedResults(segment) || bChanged;
            bChanged = FoldConstantArithmetic(segment) || bChanged;
        }
        RewriteArithmeticIdioms(segment);
        if (bJumps) {
            bChanged = EliminateDoubleJumps(segment) || bChanged;
        }
        bChanged = RemoveRedundantBranches(segment, ikBranch) || bChanged;
        if (bJumps) {
            bChanged = RemoveRedundantBranches(segment, ikTestAndBranch) || bChanged;
        }
        if (bDead) {
            bChanged = EliminateDeadCode(segment) || bChanged;
        }
        if (!bChanged) {
            for (int n = 0; n < nBound && OptimizeBranchTails(segment, bSameLineOnly); ++n) {
                bChanged = true;
            }
        }
        if (bReorder && !bChanged) {
            for (int n = 0; n < nBound && ReorderCode(segment); ++n) {
                bChanged = true;
            }
        }
        if (bChanged) {
            continue;
        }
        if ((bNoops || bComments) && !RemoveNoopsAndComments(segment, true)) {
            break;
        }
        if (++nPass >= 2) {
            break;
        }
    }
    for (nRound = 0; ReplaceBranchesToReturn(segment); ++nRound) {
        if (nRound >= nBound) {
            ReportUnsettled(segment, "return replacement");
            break;
        }
    }
    for (nRound = 0;; ++nRound) {
        if (nRound >= nBound) {
            ReportUnsettled(segment, "collapse loop");
            break;
        }
        AssignInstructionAddresses(segment, false);
        if (bCollapse) {
            if (!CollapseThreeOperand(segment)) {
                break;
            }
            if (bArith) {
                RunInstructionSimplifyHooks(segment);
                RunInstructionOperandHooks(segment);
                RemoveUnusedResults(segment);
                FoldConstantArithmetic(segment);
            }
        } else {
            if (!RunInstructionSimplifyHooks(segment)) {
                break;
            }
            RemoveUnusedResults(segment);
        }
    }
    RewriteArithmeticIdioms(segment);
    for (CInstruction* p = list.GetFirst(); p; p = p->GetNext()) {
        p->Finalise();
    }
    AssertListIsWhole(list);
    RelaxBranches(segment);
    ReportSelfLoops(segment);
    RemoveEmptyStatementComments(segment);
    if (TheCompilation().pProgramNode) {
        TheCompilation().pProgramNode->nOptimisationTime += ElapsedTime() - nStart;
    }
}
