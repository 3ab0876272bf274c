// The operations of destination op= source and the tests between two operands: the instruction
// made for them (a string constant put in the pool first), the operations that change nothing
// dropped, those that take another form first (an address taken, a byte read as its word), the
// source brought to the destination's type (operand_conversions.cpp) before the opcode is chosen,
// a test between two constants folded and the others compared at their common type, and the
// operation of each operator token.
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/expression_generation.h"
#include "compiler/codegen/operation_generation_helpers.h"

#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/token.h"
#include "compiler/ir/compile_options.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <cstring>

namespace {

bool IsMemoryOperand(const COperand& op) {
    return IsMemorySourceType(op.GetSourceType());
}

// A byte-wide operation reads a word reached through an address at the address itself: on a
// big-endian robot that is the word's high half, not the low one that C's conversion keeps.
bool IsWordReachedThroughAddress(const COperand& op) {
    const int t = op.GetSourceType();
    return GetPlatformDescriptor().bBigEndian && op.GetDataType() == dtShort &&
           (t == 58 || t == 59 || t == 61 || t == 62);
}

bool IsSignedByteReadUnsigned(const COperand& op) {
    const int t = op.GetSourceType();
    return op.GetDataType() == dtByte && op.GetSignedFlag() &&
           (t == srcGlobalWord || t == srcIndirectWord || t == srcWordArray || t == srcLongArray || t == 58 ||
            t == 59 || t == 61 || t == 62);
}

} // namespace

COperand PlainCopy(const COperand& op) {
    COperand copy(op);
    copy.SetOperand(nullptr, op.GetSignedFlag(), op.GetSourceType(), op.GetValue(), op.GetDataType(), scNamed,
                    -1, -1, op.GetComment().c_str());
    return copy;
}

bool PlatformHasConstantPool() {
    return CompileOptions().PlatformType == PLATFORM_NXT || CompileOptions().PlatformType == PLATFORM_TETRIX;
}

namespace {

CInstruction* MakeAssignment(const CSyntaxObject* pNode, int nOperation, const COperand& destination,
                             const COperand& source, std::string_view strComment) {
    if (!InEmitPassForOperations()) {
        return nullptr;
    }
    CInstruction* pInstruction;
    if (destination.GetDataType() == dtString) {
        pInstruction =
            new CStringInstruction(OperationPositionOf(pNode), nOperation, destination, source, strComment);
    } else {
        pInstruction =
            new CArithInstruction(OperationPositionOf(pNode), nOperation, destination, source, strComment);
    }
    if (destination.IsConstant()) {
        pInstruction->ReportError(sevError, "Assignment to a constant value!");
    }
    return pInstruction;
}

} // namespace

CInstruction* EmitAssignment(const CSyntaxObject* pNode, int nOperation, const COperand& destination,
                             const COperand& source, std::string_view strComment) {
    // Only a string constant changes on its way (into the pool): the others are not copied.
    if (destination.GetDataType() == dtString && source.GetDataType() == dtString && source.IsConstant()) {
        COperand pooled(source);
        pooled.AddToConstantPool(dtString, OperationPositionOf(pNode));
        return MakeAssignment(pNode, nOperation, destination, pooled, strComment);
    }
    return MakeAssignment(pNode, nOperation, destination, source, strComment);
}

void EmitStringOperation(const CSyntaxObject* pNode, COperand& destination, int nOperation, COperand& source,
                         std::string_view strComment) {
    const int g = GetGenericOperation(nOperation);
    if (source.IsConstant() && source.GetDataType() == dtString) {
        source.AddToConstantPool(dtString, OperationPositionOf(pNode));
    }
    const int t = source.GetDataType();
    if (g == gopAdd && (t == dtShort || t == dtLong || t == dtFloat)) {
        COperand temporary;
        AllocateTemporary(temporary, pNode, dtString);
        EmitAssignment(pNode, gopAssign, temporary, source, "");
        ReleaseUnlessSameTemporary(temporary, source, pNode);
        EmitAssignment(pNode, gopAdd, destination, temporary, strComment);
        ReleaseTemporary(temporary, pNode);
        return;
    }
    EmitAssignment(pNode, nOperation, destination, source, strComment);
}

namespace {

// The rule of a quotient and a remainder: a byte destination's "/" and "%" work on a widened copy
// unless the divisor is a byte operand in byte form (a byte variable or element, which the byte
// forms read at its own signedness, or a constant within the byte's range), wherever the divisor
// comes from: a call's result, a cast, a conditional, a member, an element at a computed index
// or a byte read as its word are read as a word's low eight bits, unsigned ("b /= m4()" of 90 by
// -4 gave 0). A short destination's work on a widened copy when the divisor is a long that does
// not fit it, as C widens the target first ("s /= l" of 30000 by 65538 gave 15000). The copy is a
// short, or a long for a long divisor; -1 when the operation needs none.
int DivisionWidth(const COperand& destination, const COperand& source) {
    const int d = destination.GetDataType(), t = source.GetDataType();
    if (d != dtByte && d != dtShort)
        return -1;
    if (t != dtByte && t != dtShort && t != dtLong)
        return -1;
    const bool bImmediate = source.GetSourceType() == srcImmediate;
    const int32_t v = source.GetValue();
    if (bImmediate && (d == dtByte ? v >= -128 && v <= 127 : v >= -32768 && v <= 32767))
        return -1;
    const int nWide = t == dtLong && !(bImmediate && v >= -32768 && v <= 32767) ? dtLong : dtShort;
    if (d == dtShort)
        return nWide == dtLong ? dtLong : -1;
    const int s = source.GetSourceType();
    const bool bByteForm = t == dtByte && (s == srcSignedByte || s == srcUnsignedByte ||
                                           s == srcSignedByteArray || s == srcUnsignedByteArray);
    return bByteForm ? -1 : nWide;
}

// The operations that take another form first; true when the operation is emitted.
bool EmitInAnotherForm(const CSyntaxObject* pNode, COperand& destination, int nOperation, COperand& source,
                       std::string_view strComment) {
    // An address is taken of the place as it stands: its value is never read, so never converted.
    if (nOperation == opcAddressOf) {
        EmitAssignment(pNode, opcAddressOf, destination, source, strComment);
        ReleaseUnlessSameTemporary(destination, source, pNode);
        return true;
    }
    // A byte in a word's or long's cell or reached through an address is operated on as unsigned:
    // a signed one is shifted right, divided or taken a remainder of as a word, whose low byte
    // goes back.
    const int g =
        CArithInstruction::IsAssignmentOperation(nOperation) ? gopAssign : GetGenericOperation(nOperation);
    const bool bSignedByte =
        (g == gopShiftRight || g == gopDivide || g == gopModulo) && IsSignedByteReadUnsigned(destination);
    const int nWidth = (g == gopDivide || g == gopModulo) ? DivisionWidth(destination, source) : -1;
    if (!bSignedByte && nWidth < 0)
        return false;
    COperand wide = PlainCopy(destination);
    if (destination.GetDataType() == dtByte)
        MoveIntoTemporary(
            pNode, wide, dtShort,
            bSignedByte || destination.GetSignedFlag() ? opcSignedByteToShort : opcUnsignedByteToShort, "");
    if (nWidth == dtLong)
        MoveIntoTemporary(pNode, wide, dtLong, gopAssign, "");
    EmitOperation(pNode, wide, nOperation, source);
    EmitOperation(pNode, destination, gopAssign, wide);
    return true;
}

// Whether the operation changes nothing: 0 added, subtracted, or-ed or xor-ed, a multiplication or
// division by 1, a value assigned to itself.
bool OperationChangesNothing(const COperand& destination, int g, const COperand& source) {
    if (source.GetSourceType() == srcImmediate) {
        const int32_t v = source.GetValue();
        const bool bZero = source.GetDataType() == dtFloat ? source.GetFloatValue() == 0.0f : v == 0;
        const bool bOne = source.GetDataType() == dtFloat ? source.GetFloatValue() == 1.0f : v == 1;
        if ((bZero && (g == gopXorAssign || g == gopAdd || g == gopSubtract || g == gopOr)) ||
            (bOne && (g == gopMultiply || g == gopDivide))) {
            return true;
        }
    }
    if (InEmitPassForOperations() && g == gopAssign && destination.IsSameAs(source) &&
        destination.GetDataType() == source.GetDataType()) {
        return true;
    }
    return false;
}

// An assignment into memory: the source converted as the destination's type needs, and the opcode
// (or generic operation) that assigns it.
int PrepareAssignmentToMemory(const CSyntaxObject* pNode, int nType, int nOperation, COperand& source) {
    int nPassed = nOperation;
    const int t = source.GetDataType();
    switch (nType) {
    case dtByte:
        if (t == dtLong || t == dtFloat) {
            ConvertOperandToShort(pNode, source);
        }
        if (IsWordReachedThroughAddress(source))
            MoveIntoTemporary(pNode, source, dtShort, gopAssign, "");
        nPassed = gopAssign;
        break;
    case dtShort:
        nPassed = gopAssign;
        break;
    case dtLong:
        if ((t == dtByte || t == dtShort) && !source.IsConstant()) {
            if (IsByteReadAsWord(source)) {
                ConvertOperandToShort(pNode, source);
            }
            nPassed = opcShortToLong;
        } else if (t == dtFloat) {
            nPassed = opcFloatToLong;
        } else {
            nPassed = gopAssign;
        }
        break;
    case dtFloat:
        // Into the pool, or on the RCX into a temporary first.
        if (source.IsConstant() && source.GetSourceType() == srcImmediate) {
            MoveFloatConstant(pNode, source);
        }
        if (source.GetDataType() == dtByte) {
            ConvertOperandToShort(pNode, source);
        }
        switch (source.GetDataType()) {
        case dtByte:
        case dtShort:
            nPassed = opcShortToFloat;
            break;
        case dtLong:
            nPassed = opcLongToFloat;
            break;
        default:
            nPassed = gopAssign;
            break;
        }
        break;
    default:
        break;
    }
    return nPassed;
}

// Any other operation: the source converted to the destination's type; true when a float constant
// was already assigned through the pool.
bool PrepareOperationSource(const CSyntaxObject* pNode, COperand& destination, int g, int nPassed, int nType,
                            COperand& source, std::string_view strComment) {
    bool bDone = false;
    if ((g == gopShiftLeft || g == gopShiftRight) && source.GetDataType() != dtShort) {
        MoveIntoTemporary(pNode, source, dtShort, gopAssign, "");
    }
    const int t = source.GetDataType();
    switch (nType) {
    case dtFloat:
        if (source.IsConstant() && source.GetSourceType() == srcImmediate) {
            COperand copy = PlainCopy(source);
            MoveFloatConstant(pNode, copy);
            EmitAssignment(pNode, nPassed, destination, copy, strComment);
            ReleaseTemporary(copy, pNode);
            bDone = true;
        } else if (t == dtByte || t == dtShort || t == dtLong) {
            ConvertOperandToFloat(pNode, source);
        }
        break;
    case dtByte:
    case dtShort:
        if (t == dtLong || t == dtFloat || IsByteReadAsWord(source)) {
            ConvertOperandToShort(pNode, source);
        }
        if (nType == dtByte && IsWordReachedThroughAddress(source))
            MoveIntoTemporary(pNode, source, dtShort, gopAssign, "");
        break;
    case dtLong:
        if (((t == dtByte || t == dtShort) && IsMemoryOperand(source)) || t == dtFloat) {
            ConvertOperandToLong(pNode, source);
        } else if ((t == dtByte || t == dtShort) && source.IsConstant()) {
            source.ConvertConstant(dtLong, dtLong);
        }
        // Special Math holds a 16-bit source: a wider constant would lose its high bits.
        if (GetGenericOperation(nPassed) == gopXorAssign || GetGenericOperation(nPassed) == gopNegate)
            MoveLongConstant(pNode, source);
        break;
    default:
        break;
    }
    return bDone;
}

// The instruction for the prepared operands; a byte or short destination takes the generic
// operation.
void EmitPreparedOperation(const CSyntaxObject* pNode, COperand& destination, int nPassed, int nType,
                           COperand& source, std::string_view strComment) {
    if (nType == dtByte || nType == dtShort) {
        const int gPassed =
            CArithInstruction::IsAssignmentOperation(nPassed) ? gopAssign : GetGenericOperation(nPassed);
        if (nPassed == opcAddressOf) {
            EmitAssignment(pNode, opcAddressOf, destination, source, strComment);
        } else if (gPassed >= gopAssign && gPassed <= gopOr) {
            EmitAssignment(pNode, gPassed, destination, source, strComment);
        } else {
            // No opcode serves it: an internal error rather than silently missing code.
            ReportTextAtNode(pNode, sevSevere, "Bad code generation for opcode");
        }
    } else {
        EmitAssignment(pNode, nPassed, destination, source, strComment);
    }
}

} // namespace

void EmitOperation(const CSyntaxObject* pNode, COperand& destination, int nOperation, COperand& source,
                   std::string_view strComment) {
    if (destination.IsUndefined() || source.IsUndefined()) {
        const bool bOutOfMemory =
            destination.GetStorageClass() == scUndefined || source.GetStorageClass() == scUndefined;
        ReportTextAtNode(pNode, sevError,
                         bOutOfMemory ? "Internal -- out of memory"
                                      : "Internal -- trying to emit for undefined variable");
        return;
    }
    if (destination.GetDataType() == dtString) {
        EmitStringOperation(pNode, destination, nOperation, source, strComment);
        ReleaseUnlessSameTemporary(destination, source, pNode);
        return;
    }
    if (EmitInAnotherForm(pNode, destination, nOperation, source, strComment))
        return;
    const int g =
        CArithInstruction::IsAssignmentOperation(nOperation) ? gopAssign : GetGenericOperation(nOperation);
    if (OperationChangesNothing(destination, g, source)) {
        ReleaseUnlessSameTemporary(destination, source, pNode);
        return;
    }
    const int nType = destination.GetDataType();
    if (source.IsConstant() && source.GetSourceType() == srcImmediate && source.GetDataType() != nType) {
        const int nTarget = (g == gopShiftLeft || g == gopShiftRight) ? dtShort : nType;
        source.ConvertConstant(nTarget, nTarget);
    }
    int nPassed = nOperation;
    bool bDone = false;
    if (g == gopAssign && IsMemoryOperand(destination)) {
        nPassed = PrepareAssignmentToMemory(pNode, nType, nOperation, source);
    } else {
        bDone = PrepareOperationSource(pNode, destination, g, nPassed, nType, source, strComment);
    }
    if (!bDone)
        EmitPreparedOperation(pNode, destination, nPassed, nType, source, strComment);
    ReleaseUnlessSameTemporary(destination, source, pNode);
}

void EmitOperationFromCopy(const COperand& source, const CSyntaxObject* pNode, COperand& destination,
                           int nOperation) {
    if (destination.IsUndefined() || source.IsUndefined()) {
        return;
    }
    COperand copy = PlainCopy(source);
    EmitOperation(pNode, destination, nOperation, copy);
}

void EmitIntoLocation(const CSyntaxObject* pNode, COperand& destination, int nOpcode, COperand& source) {
    if (destination.IsUndefined()) {
        ReportTextAtNode(pNode, sevError, "Invalid storage location for expression result");
        return;
    }
    const int g = GetGenericOperation(nOpcode);
    const bool bAnyDestination = (g >= gopAssign && g <= gopOr) || IsDirectAssignmentOpcode(nOpcode);
    if (bAnyDestination) {
        EmitOperation(pNode, destination, nOpcode, source);
        return;
    }
    COperand temporary;
    AllocateTemporary(temporary, pNode, destination.GetDataType());
    EmitOperationFromCopy(destination, pNode, temporary, gopAssign);
    EmitOperation(pNode, temporary, nOpcode, source);
    EmitOperation(pNode, destination, gopAssign, temporary);
}

// ---- tests ---------------------------------------------------------------------------------------

void EmitTestAndBranch(const CSyntaxObject* pNode, COperand& first, int nRelation, COperand& second,
                       CInstruction* pLabel, const CSourcePosition& position, std::string_view strComment) {
    if (first.IsConstant() && second.IsConstant() && first.GetSourceType() == srcImmediate &&
        second.GetSourceType() == srcImmediate) {
        bool bHolds;
        if (first.GetDataType() == dtFloat || second.GetDataType() == dtFloat) {
            const float a = ConstantAsFloat(first), b = ConstantAsFloat(second);
            bHolds = nRelation == 0 ? a > b : nRelation == 1 ? a < b : nRelation == 2 ? a == b : a != b;
        } else {
            const int32_t a = first.GetValue(), b = second.GetValue();
            bHolds = nRelation == 0 ? a > b : nRelation == 1 ? a < b : nRelation == 2 ? a == b : a != b;
        }
        if (!bHolds) {
            NewBranch(position, pLabel);
        }
        ReleaseTemporary(first, pNode);
        ReleaseTemporary(second, pNode);
        return;
    }
    const int a = first.GetDataType();
    const int b = second.GetDataType();
    int nCommon = dtShort;
    if (a == dtString || b == dtString) {
        nCommon = dtString;
    } else if (a == dtFloat || b == dtFloat) {
        nCommon = dtFloat;
    } else if (a == dtLong || b == dtLong) {
        nCommon = dtLong;
    } else if (a == dtByte && b == dtByte) {
        nCommon = dtByte;
    }
    // By the signed flag as well: an unsigned byte element reached through its address is one
    // too, and the first pass (which reaches it so) must convert as the last one does.
    auto isUnsignedByteKind = [](const COperand& op) { return !(op.IsSigned() && op.GetSignedFlag()); };
    // A byte test reads a byte of the same signedness reached through its address as the word
    // there: such a byte is compared widened, as with a short.
    if (nCommon == dtByte && isUnsignedByteKind(first) == isUnsignedByteKind(second) &&
        (IsWordAddressedByte(first) || IsWordAddressedByte(second)))
        nCommon = dtShort;
    switch (nCommon) {
    case dtByte:
        // The robot compares a signed byte in a cell or reached through an address as unsigned.
        if (isUnsignedByteKind(first) != isUnsignedByteKind(second) || IsSignedByteReadUnsigned(first) ||
            IsSignedByteReadUnsigned(second)) {
            EmitConvertToShort(pNode, first);
            EmitConvertToShort(pNode, second);
        } else {
            // The test reads a byte in a word's or a long's cell as the cell's word, the byte beside
            // it too: that byte is read as its own value first; the other compares as it stands.
            for (COperand* p : {&first, &second})
                if (IsByteInCell(*p))
                    EmitConvertToShort(pNode, *p);
        }
        break;
    case dtShort:
        for (COperand* p : {&first, &second}) {
            if (p->GetDataType() != dtByte)
                continue;
            // A word reached through an address is compared with a word only: the byte is widened.
            const int nOther = (p == &first ? second : first).GetSourceType();
            const bool bOtherAddressed = nOther == 58 || nOther == 59 || nOther == 61 || nOther == 62;
            if (bOtherAddressed && !p->IsConstant() && !IsWordAddressedByte(*p))
                EmitConvertToShort(pNode, *p);
            else
                ConvertOperandToShort(pNode, *p);
        }
        break;
    case dtLong:
        for (COperand* p : {&first, &second}) {
            if (p->GetDataType() == dtByte || p->GetDataType() == dtShort) {
                ConvertOperandToLong(pNode, *p);
            } else {
                MoveLongConstant(pNode, *p);
            }
        }
        break;
    case dtFloat:
        for (COperand* p : {&first, &second}) {
            if (p->GetDataType() == dtFloat) {
                MoveFloatConstant(pNode, *p);
            } else {
                ConvertOperandToFloat(pNode, *p);
            }
        }
        break;
    default:
        for (COperand* p : {&first, &second}) {
            PlaceStringConstant(*p, TheCompilation().pCurrentScope, position);
        }
        break;
    }
    if (InEmitPassForOperations()) {
        auto* p = new CTestAndBranchInstruction(first, nRelation, second, pLabel, position);
        p->SetCommentText(strComment);
    }
    ReleaseTemporary(first, pNode);
    ReleaseTemporary(second, pNode);
}

void EmitBranchIfEqual(const CSyntaxObject* pNode, const COperand& first, COperand& second,
                       CInstruction* pLabel, const CSourcePosition& position, std::string_view strComment) {
    COperand copy = PlainCopy(first);
    EmitTestAndBranch(pNode, copy, 3, second, pLabel, position, strComment);
}

namespace {
// Operator and compound-assignment tokens: a binary operator shares its assignment's operation.
struct TokenOperationRow {
    int nToken;
    int nOperation;
};
constexpr TokenOperationRow kTokenOperations[] = {
    {tokAssign, gopAssign},
    {tokPlus, gopAdd},
    {tokPlusAssign, gopAdd},
    {tokMinus, gopSubtract},
    {tokMinusAssign, gopSubtract},
    {tokStar, gopMultiply},
    {tokTimesAssign, gopMultiply},
    {tokSlash, gopDivide},
    {tokDivideAssign, gopDivide},
    {tokPercent, gopModulo},
    {tokModAssign, gopModulo},
    {tokShiftLeft, gopShiftLeft},
    {tokShiftLeftAssign, gopShiftLeft},
    {tokShiftRight, gopShiftRight},
    {tokShiftRightAssign, gopShiftRight},
    {tokAmpersand, gopAnd},
    {tokAndAssign, gopAnd},
    {tokBar, gopOr},
    {tokOrAssign, gopOr},
    {tokTilde, gopComplement},
    {tokCaret, gopXorAssign},
    {tokXorAssign, gopXorAssign},
};
} // namespace

int GetOperationForToken(int nTokenCode) {
    for (const TokenOperationRow& row : kTokenOperations) {
        if (row.nToken == nTokenCode) {
            return row.nOperation;
        }
    }
    return gopNone;
}
