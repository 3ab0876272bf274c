// Flow questions of the instructions. The optimiser builds no flow graph: it asks the
// instructions. The backward walk (AllPathsEstablish) asks whether every path into an
// instruction passes something that proves a bound on an operand; the forward walk
// (IsValueDeadFrom) asks whether an operand's value is overwritten or given up before anything
// reads it. Both are bounded (a stamp per question, depth and instruction limits) and a bound
// reached answers "no", which keeps the code. Every "may this touch that" question goes through
// OperandsMayOverlap, which compares memory ranges, never operand identity alone.
#include "compiler/codegen/flow_questions.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/optimiser.h"
#include "compiler/frontend/code_segments.h"
#include "core/opcodes.h"

#include <vector>

namespace {

// The half of the bound now being asked about, upper or lower. It is shared state because
// AllPathsEstablish receives the operand and the limit but not the half; the test-and-branch walk
// reads it through GetBoundQuestion.
int g_nBoundQuestion = bqUpper;

// These source types carry their own fixed byte address, so ByteRange can compare them by
// position.
bool IsDirectVariable(int nSourceType) {
    return nSourceType == srcGlobalWord || nSourceType == srcSignedByte || nSourceType == srcUnsignedByte;
}

// The byte range of a direct variable; false for everything else.
bool ByteRange(const COperand& op, int& nFirst, int& nEnd) {
    if (!IsDirectVariable(op.GetSourceType())) {
        return false;
    }
    // The range is half open: nEnd is the first byte after the variable. An operand without a
    // usable size counts as one two-byte word.
    nFirst = op.GetByteAddress();
    int nSize = OperandDataSize(op.GetDataType());
    if (op.GetDataType() == dtNone || nSize < 1) {
        nSize = 2;
    }
    nEnd = nFirst + nSize;
    return true;
}

// The address of such an operand is only known at run time, so an overlap question has to treat it
// as touching any memory cell.
bool ReachesAnyMemory(const COperand& op) {
    const int t = op.GetSourceType();
    return op.IsIndirectAccess() || t == srcIntrinsicIndexedByVariable || t == srcIndirectIntrinsic;
}

// Float and string immediates are left out because their value cannot be compared as an integer
// bound.
bool IsIntegerConstant(const COperand& op) {
    return op.GetSourceType() == srcImmediate && op.GetDataType() != dtFloat && op.GetDataType() != dtString;
}

// A bound proven by a constant store: the whole asked half holds for the value.
bool ConstantWithinBound(const COperand& source, int nLimit) {
    if (source.GetSourceType() != srcImmediate || source.GetDataType() == dtString) {
        return false;
    }
    // Zero is the lower end and nLimit the upper, so a constant that passes proves both halves and
    // g_nBoundQuestion need not be looked at. A float NaN fails both comparisons and proves
    // nothing.
    if (source.GetDataType() == dtFloat) {
        const float f = source.GetFloatValue();
        return f >= 0.0f && f <= static_cast<float>(nLimit);
    }
    const int32_t v = source.GetValue();
    return v >= 0 && v <= nLimit;
}

// Whether the destination holds the integer constant as written once it is stored: the store cuts
// a constant to the destination's width and signedness ("byte b = 200" holds -56).
bool HoldsAsWritten(const COperand& destination, const COperand& source) {
    // Only integer constants are checked for cutting; for any other source the answer is yes, and
    // callers must add their own test of type or value.
    if (!IsIntegerConstant(source)) {
        return true;
    }
    const int32_t v = source.GetValue();
    switch (destination.GetDataType()) {
    case dtByte:
        // The byte counts as signed only when both the type and the flag say so. 200 therefore
        // fails for a signed byte (limit 127) but passes for an unsigned one (limit 255).
        return destination.IsSigned() && destination.GetSignedFlag() ? v >= -128 && v <= 127
                                                                     : v >= 0 && v <= 255;
    case dtShort:
        return v >= -32768 && v <= 32767;
    default:
        return true;
    }
}

} // namespace

// Set this before starting a walk: the setting stays until the next call, so a caller asking for
// the other half must change it first.
void SetBoundQuestion(int nQuestion) {
    g_nBoundQuestion = nQuestion;
}

int GetBoundQuestion() {
    return g_nBoundQuestion;
}

// A yes is the cautious answer: it makes walks stop and keeps stores. A no must be certain,
// because stores are removed and values carried forward on the strength of it.
bool OperandsMayOverlap(const COperand& a, const COperand& b) {
    // A constant occupies no storage that a store could change.
    if (a.IsConstant() || b.IsConstant()) {
        return false;
    }
    const bool bMemoryA = IsMemoryOrIndirectIntrinsicSourceType(a.GetSourceType());
    const bool bMemoryB = IsMemoryOrIndirectIntrinsicSourceType(b.GetSourceType());
    // When only one side is memory the source types differ, so this comparison answers no.
    if (!bMemoryA || !bMemoryB) {
        // Intrinsics (motors, sensors, timers) are their own cells.
        return a.GetSourceType() == b.GetSourceType() && a.GetValue() == b.GetValue();
    }
    if (ReachesAnyMemory(a) || ReachesAnyMemory(b)) {
        return true;
    }
    int nFirstA = 0, nEndA = 0, nFirstB = 0, nEndB = 0;
    if (ByteRange(a, nFirstA, nEndA) && ByteRange(b, nFirstB, nEndB)) {
        // Two half-open ranges meet when each starts before the other ends. A four-byte operand at
        // byte 4 covers 4 to 8 and meets a two-byte one at 6 (4 < 8 and 6 < 8), but not one at 8,
        // since 8 < 8 fails.
        return nFirstA < nEndB && nFirstB < nEndA;
    }
    // The second word area and the function return value are cells of their own.
    return a.GetSourceType() == b.GetSourceType() && a.GetValue() == b.GetValue();
}

// ---- comments, markers, event branches, switches ------------------------------------------------

bool CCommentInstruction::IsSameAs(const CInstruction& other) const {
    const auto* pOther = other.As<CCommentInstruction>();
    if (!pOther || other.GetKind() != ikComment) {
        return false;
    }
    // A missing comment is treated as an empty one, so the two compare equal.
    const std::string strMine = GetComment() ? *GetComment() : std::string();
    const std::string strTheirs = other.GetComment() ? *other.GetComment() : std::string();
    return strMine == strTheirs && GetText() == pOther->GetText();
}

// Once the temporary has been released on the way, whatever was proven before the release says
// nothing about its present content, so that path answers no.
bool CReleaseTempInstruction::AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart,
                                                int nDepth, CInstruction* pFrom) {
    if (GetVisitStamp() != g_nFlowStamp && ReleasesOperand(operand)) {
        return false;
    }
    return CInstruction::AllPathsEstablish(operand, nLimit, pStart, nDepth, pFrom);
}

// Two event branches match when they go to the same target and their first four bytes agree. A
// branch without a target matches nothing, not even itself.
bool CEventBranchInstruction::IsSameAs(const CInstruction& other) const {
    if (other.GetKind() != ikTestAndBranch || !other.As<CEventBranchInstruction>() || !GetTarget() ||
        GetTarget() != other.GetTarget()) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (GetByte(i) != other.GetByte(i)) {
            return false;
        }
    }
    return true;
}

bool CSwitchInstruction::ReadsOperand(const COperand& operand) const {
    // The identity test is needed besides the overlap test because OperandsMayOverlap answers no
    // for constants, even identical ones.
    return (opValue.GetSourceType() == operand.GetSourceType() && opValue.GetValue() == operand.GetValue() &&
            opValue.GetDataType() == operand.GetDataType()) ||
           OperandsMayOverlap(opValue, operand);
}

// Replaces the switch variable by a constant that is sure to reach it, so "x = 3; switch (x)"
// switches on 3 and FoldConstantSwitch can then resolve it. Only values from 0 to 255 are taken.
bool CSwitchInstruction::OperandHook() {
    COperand known;
    if (!IsMemorySourceType(opValue.GetSourceType()) || opValue.IsIndirectAccess() ||
        !FindKnownValue(opValue, nullptr, this, known) || !known.IsShortImmediate() || known.GetValue() < 0 ||
        known.GetValue() > 255) {
        return false;
    }
    opValue = known;
    // The operand has changed form, so the size must be chosen again.
    ChooseSize();
    return true;
}

// Does one of two jobs: with a variable value it drops the cases that lead to the default target
// anyway, and with a constant value it puts a plain jump in front of the switch. Returns whether
// anything changed.
bool CSwitchInstruction::FoldConstantSwitch() {
    CCodeSegment* pSegment = GetOwningSegment();
    // Reached: something jumps here or runs into it (once folded, neither holds).
    const bool bReached = GetReferrerCount() > 0 || !GetPrevious() || GetPrevious()->FallsThrough();
    if (!pDefaultTarget || !bReached || !pSegment) {
        return false;
    }
    if (opValue.GetSourceType() != srcImmediate) {
        bool bAny = false;
        // Going from the last case down keeps the remaining indexes valid after each erase. Every
        // dropped case also gives back its one reference on the default target, so the referrer
        // count stays equal to the jumps that exist.
        for (size_t i = caseTable.size(); i-- > 0;) {
            if (caseTable[i].pTarget == pDefaultTarget) {
                pDefaultTarget->RemoveReferrer(this);
                caseTable.erase(caseTable.begin() + static_cast<std::ptrdiff_t>(i));
                bAny = true;
            }
        }
        if (bAny) {
            ChooseSize();
        }
        return bAny;
    }
    // The first case with the matching value wins, otherwise the default. With value 3 and cases 1
    // to A and 3 to B, the jump goes to B.
    CInstruction* pTo = pDefaultTarget;
    for (const Case& c : caseTable) {
        if (c.nValue == opValue.GetValue()) {
            pTo = c.pTarget;
            break;
        }
    }
    CInstruction* pJump = nullptr;
    {
        // The jump goes directly before the switch, so code that ran into the switch now runs into
        // the jump.
        CInsertAfter at(*pSegment, GetPrevious());
        pJump = NewBranch(pos, pTo);
    }
    if (!pJump) {
        return false;
    }
    // Jumps that arrived at the switch must arrive at the new jump too. After this nothing reaches
    // the switch, so bReached is false on a later call and no second jump is made.
    RedirectReferrersTo(pJump);
    return true;
}

// ---- bounds check ---------------------------------------------------------------------------------

bool CBoundsCheckInstruction::ReadsOperand(const COperand& operand) const {
    return OperandsMayOverlap(opChecked, operand);
}

// A check with limit 9 proves an index for a bound of 12, but not for one of 5. The start
// instruction is excluded, since a check cannot serve as its own proof.
bool CBoundsCheckInstruction::AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart,
                                                int nDepth, CInstruction* pFrom) {
    // A check passed on the way proves both halves, but only for a bound at most as large.
    if (this != pStart && GetVisitStamp() != g_nFlowStamp && opChecked.IsSameAs(operand) &&
        GetLimit() <= nLimit) {
        SetVisitStamp(g_nFlowStamp);
        return true;
    }
    return CInstruction::AllPathsEstablish(operand, nLimit, pStart, nDepth, pFrom);
}

// ---- arithmetic and string ------------------------------------------------------------------------

bool CArithInstruction::ReadsOperand(const COperand& operand) const {
    if (OperandsMayOverlap(opSource, operand)) {
        return true;
    }
    // The destination is read as well when the operation combines with its old value, as in "x +=
    // y", or when it is reached through an address that must be read first.
    return OperandsMayOverlap(opDestination, operand) &&
           (!IsAssignmentOperation(nOperation) || opDestination.IsIndirectAccess());
}

bool CArithInstruction::WritesOperand(const COperand& operand) const {
    if (nOperation == opcAddressOf) {
        return OperandsMayOverlap(opDestination, operand);
    }
    // The data type is left out of this comparison, so a store of another width to the same cell
    // counts as a write.
    return (opDestination.GetSourceType() == operand.GetSourceType() &&
            opDestination.GetValue() == operand.GetValue()) ||
           OperandsMayOverlap(opDestination, operand);
}

// True when the operand gets a whole new value that owes nothing to its old one. Compound
// operations read the old value, and a store that merely overlaps the operand may leave part of it
// standing, so both answer no.
bool CArithInstruction::AssignsOperandFromOther(const COperand& operand) const {
    const int t = opDestination.GetSourceType();
    return !opDestination.IsIndirectAccess() && t != 58 && t != 59 && t != 62 &&
           IsAssignmentOperation(nOperation) && nOperation != opcAddressOf &&
           opDestination.IsSameAs(operand) && !OperandsMayOverlap(opSource, operand);
}

// A store into a directly named memory cell changes only that cell. Stores to intrinsics or
// through an address may do more, so they are not treated as free of effects.
bool CArithInstruction::HasNoSideEffects() const {
    return IsMemorySourceType(opDestination.GetSourceType()) && !opDestination.IsIndirectAccess() &&
           opDestination.GetSourceType() != srcConstantPool;
}

// A store through an address may hit any memory cell, so every memory operand must be taken as
// changed by it.
bool CArithInstruction::Invalidates(const COperand& operand) const {
    return opDestination.IsIndirectAccess() && IsMemoryOrIndirectIntrinsicSourceType(operand.GetSourceType());
}

// Tells FindKnownValue what the operand holds after this store. The types must match, so that no
// conversion lies between the source and the stored value, and the constant must survive the store
// uncut. The output stays untouched when the answer is no.
bool CArithInstruction::SetsKnownValue(const COperand& operand, COperand& value) const {
    if (nOperation != gopAssign || !HasNoSideEffects() || !opDestination.IsSameAs(operand) ||
        opDestination.GetDataType() != opSource.GetDataType() || opSource.IsUndefined() ||
        !HoldsAsWritten(opDestination, opSource)) {
        return false;
    }
    value = opSource;
    return true;
}

bool CArithInstruction::IsCopyOfOperand(const COperand& operand, COperand& value, bool bByAddress) const {
    if (GetOperation() != gopAssign || opDestination.IsIndexed() ||
        opDestination.GetDataType() != opSource.GetDataType()) {
        return false;
    }
    // Both forms need the same byte address. By address, it is enough that both or neither are
    // memory; otherwise the source type and the data type must agree as well.
    const bool bDenotes = opDestination.GetByteAddress() == operand.GetByteAddress() &&
                          (bByAddress ? IsMemorySourceType(opDestination.GetSourceType()) ==
                                            IsMemorySourceType(operand.GetSourceType())
                                      : opDestination.GetSourceType() == operand.GetSourceType() &&
                                            opDestination.GetDataType() == operand.GetDataType());
    if (!bDenotes) {
        return false;
    }
    value = opSource;
    return true;
}

bool CArithInstruction::AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart,
                                          int nDepth, CInstruction* pFrom) {
    // An instruction already visited for this question, or the start reached again round a loop,
    // adds no new way in, so it does not spoil the proof.
    if (GetVisitStamp() == g_nFlowStamp || (this == pStart && nDepth > 0)) {
        return true;
    }
    if (opDestination.IsSameAs(operand)) {
        SetVisitStamp(g_nFlowStamp);
        // A store to the operand itself settles the path. With limit 9, "i = 5" proves the bound,
        // while "i = 12", "i = j" and "i += 1" do not.
        return nOperation == gopAssign && HoldsAsWritten(opDestination, opSource) &&
               ConstantWithinBound(opSource, nLimit);
    }
    // A store that touches only part of the operand, or may touch it through an address, leaves
    // its value unknown.
    if (OperandsMayOverlap(opDestination, operand)) {
        return false;
    }
    return CInstruction::AllPathsEstablish(operand, nLimit, pStart, nDepth, pFrom);
}

// A store is superfluous in two cases: it repeats the constant the destination already holds, or
// the value is dead from the next instruction on. Without a next instruction the store is kept.
bool CArithInstruction::IsResultUnused() const {
    if (!IsMemorySourceType(opDestination.GetSourceType()) || opDestination.IsIndirectAccess() ||
        opDestination.GetSourceType() == srcFunctionReturn || nOperation == opcAddressOf) {
        return false;
    }
    if (nOperation == gopAssign && opSource.IsConstant()) {
        COperand known;
        auto* pSelf = const_cast<CArithInstruction*>(this);
        // In "x = 0; y = 1; x = 0" the second store to x changes nothing, even if x is read later.
        if (FindKnownValue(opDestination, nullptr, pSelf, known) && known.IsSameAs(opSource)) {
            return true;
        }
    }
    return GetNext() && GetNext()->IsValueDeadFrom(const_cast<CArithInstruction*>(this), opDestination, 0, 0);
}

bool CArithInstruction::IsSameAs(const CInstruction& other) const {
    const auto* pOther = other.As<CArithInstruction>();
    return pOther && other.HasOperands() && other.GetKind() == ikArith &&
           GetOperation() == pOther->GetOperation() && opDestination.IsSameAs(pOther->opDestination) &&
           opSource.IsSameAs(pOther->opSource) && IsSameOpcodeAndBytes(other);
}

// Reads the value from where it came instead of from the copy: "y = 5; x = y" becomes "x = 5",
// which may leave the store to y without readers.
bool CArithInstruction::OperandHook() {
    // Only the numeric kinds of the same width: a new constant must not change what the
    // encoder accepts (a byte destination, a float bit pattern, a pooled string).
    if (nOperation == opcAddressOf || IsString() || !IsMemorySourceType(opSource.GetSourceType()) ||
        opSource.IsIndirectAccess()) {
        return false;
    }
    const int nType = opSource.GetDataType();
    const int nDestinationType = opDestination.GetDataType();
    if ((nType != dtShort && nType != dtLong) ||
        (nDestinationType != dtShort && nDestinationType != dtLong)) {
        return false;
    }
    COperand known;
    if (!FindKnownValue(opSource, nullptr, this, known) || known.IsSameAs(opSource) ||
        known.GetDataType() != nType || known.IsIndirectAccess()) {
        return false;
    }
    const int t = known.GetSourceType();
    if (t == 58 || t == 59 || t == 61 || t == 62 || t == srcConstantPool ||
        !(known.IsShortImmediate() || IsMemorySourceType(t))) {
        return false;
    }
    opSource = known;
    // The opcode depends on the operand's form, so it has to be chosen again for the new source.
    ChooseOpcode();
    return true;
}

namespace {

// The index word of a packed element operand: a plain short global word of the low byte.
bool IsIndexWordOf(const COperand& element, const COperand& word) {
    // An element operand packs two numbers: the index word in its low byte and the base in the
    // byte above. The value 0x0305 means index word 5 and base 3.
    return word.GetSourceType() == srcGlobalWord && word.GetDataType() == dtShort && !word.IsIndexed() &&
           !word.IsIndirectAccess() && word.GetValue() == (element.GetValue() & 0xFF);
}

bool IsPackedElement(int nSourceType) {
    return nSourceType == srcSignedByteArray || nSourceType == srcWordArray || nSourceType == srcLongArray ||
           nSourceType == srcUnsignedByteArray;
}

} // namespace

// "i = x + c; a[i] op= s" (or "i = x; i += c; a[i] op= s") becomes "a[x + c] op= s" with c in the
// element operand's base byte, and the addition goes: only where nothing jumps in between, the
// source does not read i and i is not read after, since i no longer holds x + c.
bool CArithInstruction::SimplifyHook() {
    const int nType = opDestination.GetSourceType();
    // A jump arriving at the element access would come without the addition, so folding the
    // constant in would be wrong for that path.
    if (nOperation == opcAddressOf || GetReferrerCount() > 0 || !IsPackedElement(nType))
        return false;
    CInstruction* pAdd = GetPrevious();
    // The addition must have no jump to it either, because it is going to be removed.
    if (!pAdd || pAdd->GetReferrerCount() > 0 || !GetNext())
        return false;
    COperand index;
    COperand newIndex;
    int32_t c = 0;
    bool bThreeOperand = false;
    if (auto* pThree = pAdd->As<CThreeOperandInstruction>()) {
        if (pThree->GetOpcode() != opcAdd3)
            return false;
        const COperand& a = pThree->GetFirstSource();
        const COperand& b = pThree->GetSecondSource();
        // The constant may stand on either side of the sum; if neither side is a short immediate,
        // the next test refuses.
        const COperand& x = a.IsShortImmediate() ? b : a;
        const COperand& k = a.IsShortImmediate() ? a : b;
        // The word x must lie in 0 to 255 because it has to fit the low byte of the element
        // operand.
        if (!k.IsShortImmediate() || x.GetSourceType() != srcGlobalWord || x.GetDataType() != dtShort ||
            x.IsIndexed() || x.GetValue() < 0 || x.GetValue() > 255 || x.IsSameAs(pThree->GetDestination()))
            return false;
        index = pThree->GetDestination();
        newIndex = x;
        c = k.GetValue();
        bThreeOperand = true;
    } else if (auto* pPlus = pAdd->As<CArithInstruction>()) {
        // In the two-step form only the addition goes. "i = x" stays, so the element keeps i as
        // its index word and i then holds x alone.
        auto* pSet = pAdd->GetPrevious() ? pAdd->GetPrevious()->As<CArithInstruction>() : nullptr;
        if (pPlus->GetOperation() != gopAdd || !pPlus->opSource.IsShortImmediate() || !pSet ||
            pSet->GetNormalisedOperation() != gopAssign ||
            !pSet->opDestination.IsSameAs(pPlus->opDestination))
            return false;
        index = pPlus->opDestination;
        c = pPlus->opSource.GetValue();
    } else {
        return false;
    }
    // The source operand must not depend on i, whether directly, by overlap or as the index word
    // of another packed element, since i will lack the added constant.
    if (!IsIndexWordOf(opDestination, index) || opSource.IsSameAs(index) ||
        OperandsMayOverlap(opSource, index) ||
        (IsPackedElement(opSource.GetSourceType()) && (opSource.GetValue() & 0xFF) == index.GetValue()))
        return false;
    // The base byte counts bytes, words and words for byte, word and long arrays.
    const int32_t d = nType == srcLongArray ? 2 * c : c;
    // With base 3 and c = 4 the new base is 7 for a word array and 11 for a long array, where c
    // counts double. A result outside 0 to 255 does not fit the byte and is refused, as with base
    // 3 and c = -4.
    const int32_t nBase = ((opDestination.GetValue() >> 8) & 0xFF) + d;
    if (nBase < 0 || nBase > 255 || !GetNext()->IsValueDeadFrom(this, index, 0, 0))
        return false;
    // The three-operand form loses the instruction that set i, so x itself becomes the index word.
    // For x = 5 and base 7 the packed value is (7 << 8) + 5 = 1797.
    const int32_t nLow = bThreeOperand ? newIndex.GetValue() : opDestination.GetValue() & 0xFF;
    opDestination.SetValue((nBase << 8) + nLow);
    opDestination.SetComment("");
    pAdd->Remove(true);
    ChooseOpcode();
    return true;
}

// ---- three-operand ---------------------------------------------------------------------------------

bool CThreeOperandInstruction::ReadsOperand(const COperand& operand) const {
    // The destination counts as read only when it is reached through an address, since the address
    // itself must then be read.
    return opFirst.IsSameAs(operand) || opSecond.IsSameAs(operand) || OperandsMayOverlap(opFirst, operand) ||
           OperandsMayOverlap(opSecond, operand) ||
           (opDestination.IsIndirectAccess() && OperandsMayOverlap(opDestination, operand));
}

bool CThreeOperandInstruction::WritesOperand(const COperand& operand) const {
    return opDestination.IsSameAs(operand) || OperandsMayOverlap(opDestination, operand);
}

// Both sources must be independent of the operand: "t = a + 1" gives t a fresh value, "t = t + 1"
// does not.
bool CThreeOperandInstruction::AssignsOperandFromOther(const COperand& operand) const {
    return !opDestination.IsIndirectAccess() && opDestination.IsSameAs(operand) &&
           !OperandsMayOverlap(opFirst, operand) && !OperandsMayOverlap(opSecond, operand);
}

bool CThreeOperandInstruction::HasNoSideEffects() const {
    return IsMemorySourceType(opDestination.GetSourceType()) && !opDestination.IsIndirectAccess();
}

bool CThreeOperandInstruction::Invalidates(const COperand& operand) const {
    return opDestination.IsIndirectAccess() && IsMemoryOrIndirectIntrinsicSourceType(operand.GetSourceType());
}

// A computed result has no known bound, so a path that passes a store to any part of the operand
// answers no.
bool CThreeOperandInstruction::AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart,
                                                 int nDepth, CInstruction* pFrom) {
    if (GetVisitStamp() != g_nFlowStamp && OperandsMayOverlap(opDestination, operand)) {
        return false;
    }
    return CInstruction::AllPathsEstablish(operand, nLimit, pStart, nDepth, pFrom);
}

bool CThreeOperandInstruction::IsResultUnused() const {
    // Only results stored in plain memory with a constant second operand are considered, so the
    // search below need watch just the first source for changes.
    if (!HasNoSideEffects() || !opSecond.IsConstant()) {
        return false;
    }
    // The same sum computed just before, with nothing in between changing its inputs. Where a
    // jump arrives here, the sum before holds on the way that falls in only.
    int nCode = 0;
    const CInstruction* pBefore = GetReferrerCount() > 0 ? nullptr : GetPrevious();
    // Walks straight back and gives up after 14 instructions that emit code. Anything that does
    // not fall through ends the search, since control did not come from there.
    for (const CInstruction* p = pBefore; p && p->FallsThrough(); p = p->GetPrevious()) {
        if (p->EmitsCode() && ++nCode > 14) {
            break;
        }
        const auto* pOpcode = p->As<COpcodeInstruction>();
        // Same opcode and bytes mean the same sum into the same destination, so the result is
        // already there. A destination that overlaps its first source is excluded: "t = t + 1"
        // done twice is not the same as done once.
        if (p->HasOperands() && pOpcode && p->IsThreeOperand() && pOpcode->IsSameOpcodeAndBytes(*this) &&
            !OperandsMayOverlap(opDestination, opFirst)) {
            return true;
        }
        // A change to the destination or the first source makes an earlier sum stale, and a jump
        // arriving here opens a path that may not have computed it. The match is tested first, so
        // the equal instruction may itself be a jump target.
        if (p->Invalidates(opDestination) || p->WritesOperand(opDestination) || p->WritesOperand(opFirst) ||
            p->Invalidates(opFirst) || p->GetReferrerCount() > 0) {
            break;
        }
    }
    return GetNext() &&
           GetNext()->IsValueDeadFrom(const_cast<CThreeOperandInstruction*>(this), opDestination, 0, 0);
}

// ---- test-and-branch ------------------------------------------------------------------------------

// An element at a computed index or a variable reached through an address may be any memory,
// not only its index word or its base: a store before the test stays live.
bool CTestAndBranchInstruction::ReadsOperand(const COperand& operand) const {
    return opFirst.Overlaps(operand) || opSecond.Overlaps(operand) || OperandsMayOverlap(opFirst, operand) ||
           OperandsMayOverlap(opSecond, operand);
}

// Uses the outcome of the test as proof: pFrom tells whether the walk came back from the target or
// from the next instruction, and so whether the relation or its opposite held on that way.
bool CTestAndBranchInstruction::AllPathsEstablish(const COperand& operand, int nLimit, CInstruction* pStart,
                                                  int nDepth, CInstruction* pFrom) {
    const bool bVisited = GetVisitStamp() == g_nFlowStamp || (this == pStart && nDepth > 0);
    const int nOpcode = GetOpcode();
    const bool bIntegerTest = nOpcode != opcTestAndBranchFloatFar && nOpcode != opcTestAndBranchStringFar;
    if (!bVisited && bIntegerTest && (nRelation == relLessEqual || nRelation == relGreaterEqual)) {
        // Normalise to "X <= c" or "X >= c" holding on the path we came by.
        const bool bFellThrough = pFrom == GetNext() && pFrom != pTarget;
        const bool bTaken = pFrom == pTarget && pFrom != GetNext();
        bool bKnown = false;
        bool bUpper = false; // X <= c, else X >= c
        int32_t c = 0;
        if (opSecond.IsSameAs(operand) && IsIntegerConstant(opFirst)) {
            const int32_t a = opFirst.GetValue();
            // Taken: a <= X (relation 0) or a >= X (relation 1); fell through: the opposite.
            if (nRelation == relLessEqual) {
                bKnown = bTaken || bFellThrough;
                bUpper = bFellThrough; // a > X
                // For "10 <= X", falling through means 10 > X, so X is at most 9; the taken way
                // gives X at least 10.
                c = bFellThrough ? a - 1 : a;
            } else {
                bKnown = bTaken || bFellThrough;
                bUpper = bTaken; // a >= X
                // For "10 >= X", the taken way gives X at most 10, and falling through gives X at
                // least 11.
                c = bTaken ? a : a + 1;
            }
        } else if (opFirst.IsSameAs(operand) && IsIntegerConstant(opSecond)) {
            const int32_t b = opSecond.GetValue();
            if (nRelation == relLessEqual) { // taken: X <= b
                bKnown = bTaken || bFellThrough;
                bUpper = bTaken;
                // For "X <= 9", the taken way gives X at most 9, and falling through gives X at
                // least 10.
                c = bTaken ? b : b + 1;
            } else { // taken: X >= b
                bKnown = bTaken || bFellThrough;
                bUpper = bFellThrough;
                // For "X >= 10", falling through gives X at most 9, and the taken way gives X at
                // least 10.
                c = bFellThrough ? b - 1 : b;
            }
        } else if ((opSecond.IsSameAs(operand) && opFirst.GetDataType() == dtFloat) ||
                   (opFirst.IsSameAs(operand) && opSecond.GetDataType() == dtFloat)) {
            return false;
        }
        if (bKnown) {
            // The upper half needs a bound no larger than the limit, the lower half one that is at
            // least zero. With limit 9, "X <= 9" taken answers the upper question but not the
            // lower; "X >= 0" taken does the reverse.
            const bool bAskUpper = GetBoundQuestion() == bqUpper;
            if (bAskUpper && bUpper && c <= nLimit) {
                SetVisitStamp(g_nFlowStamp);
                return true;
            }
            if (!bAskUpper && !bUpper && c >= 0) {
                SetVisitStamp(g_nFlowStamp);
                return true;
            }
        }
    }
    return CInstruction::AllPathsEstablish(operand, nLimit, pStart, nDepth, pFrom);
}

bool CTestAndBranchInstruction::OperandHook() {
    bool bChanged = false;
    // Each side is looked up on its own, and only a constant is put in; a copy from another
    // variable is left alone here.
    for (COperand* p : {&opFirst, &opSecond}) {
        if (!IsMemorySourceType(p->GetSourceType()) || p->IsIndirectAccess() ||
            (p->GetDataType() != dtShort && p->GetDataType() != dtLong)) {
            continue;
        }
        COperand known;
        if (!FindKnownValue(*p, nullptr, this, known) || known.IsSameAs(*p) ||
            known.GetDataType() != p->GetDataType() || !known.IsShortImmediate()) {
            continue;
        }
        *p = known;
        bChanged = true;
    }
    if (bChanged) {
        // Constants in place of variables change the form of the test, so its opcode is set again
        // once both sides are done.
        SetTestOpcode(GetOpcode());
    }
    return bChanged;
}

// ---- the reaching-value lookup ---------------------------------------------------------------------

bool FindKnownValue(const COperand& x, const CInstruction* pFence, CInstruction* pAt, COperand& value) {
    // Goes back from pAt along the only way into each instruction until it meets the store that
    // sets x, then checks that the stored value still holds at pAt. The output may have been
    // written even when the answer is no, so use it only after a yes.
    if (!pAt || !IsMemorySourceType(x.GetSourceType()) || x.IsIndirectAccess()) {
        return false;
    }
    std::vector<CInstruction*> path; // from the setter towards pAt
    CInstruction* pCurrent = pAt;
    CInstruction* pSetter = nullptr;
    for (int nStep = 0; nStep < 30 && !pSetter; ++nStep) {
        CInstruction* pPrevious = pCurrent->GetPrevious();
        CInstruction* pNextBack = nullptr;
        const int nReferrers = pCurrent->GetReferrerCount();
        // There is one certain predecessor in two cases: no jump arrives and the code before falls
        // through, or a single plain branch arrives and nothing falls in. With several ways in, x
        // could hold different values, so the search ends.
        if (nReferrers == 0 && pPrevious && pPrevious->FallsThrough()) {
            pNextBack = pPrevious;
        } else if (nReferrers == 1 && pCurrent->GetReferrer(0)->GetKind() == ikBranch &&
                   (!pPrevious || !pPrevious->FallsThrough())) {
            pNextBack = pCurrent->GetReferrer(0);
        }
        // Also stops at the caller's fence and when a loop leads back to pAt, where no setter was
        // found.
        if (!pNextBack || pNextBack == pFence || pNextBack == pAt) {
            return false;
        }
        pCurrent = pNextBack;
        // This comes before the setter test: a store through an address or a release of x makes
        // whatever was stored earlier unusable.
        if (pCurrent->Invalidates(x) || pCurrent->ReleasesOperand(x)) {
            return false;
        }
        COperand found;
        if (pCurrent->HasNoSideEffects() && pCurrent->SetsKnownValue(x, found)) {
            value = found;
            pSetter = pCurrent;
            break;
        }
        // Any other write, such as "x += 1" or a store to part of x, leaves a value that cannot be
        // named.
        if (pCurrent->WritesOperand(x)) {
            return false;
        }
        // Remembered because a value copied from another variable must be checked against
        // everything between the setter and pAt.
        path.push_back(pCurrent);
    }
    if (!pSetter || value.IsSameAs(x) || value.GetSourceType() == srcFunctionReturn) {
        return false;
    }
    if (!(value.IsShortImmediate() ||
          (IsMemorySourceType(value.GetSourceType()) && !value.IsIndirectAccess() &&
           value.GetSourceType() != srcConstantPool))) {
        return false;
    }
    // A constant cannot change on the way, but a copied variable can: in "x = y; y = 1; z = x" the
    // last read must not become "z = y".
    if (value.GetSourceType() != srcImmediate) {
        for (const CInstruction* p : path) {
            // A temporary given back on the way no longer holds the value for anyone.
            if (p->GetKind() == ikReturn || p->Invalidates(value) || p->WritesOperand(value) ||
                p->ReleasesOperand(value)) {
                return false;
            }
        }
    }
    return true;
}
