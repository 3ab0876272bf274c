#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/expression_generation.h"

#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/token.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/constant_pool.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <cstring>

namespace {

CSourcePosition OperationPositionOf(const CSyntaxObject* pNode) {
    return pNode ? pNode->pos : g_posNone;
}
bool InEmitPassForOperations() {
    return TheCompilation().nCompilePass == passEmitCode;
}
bool IsWordAddressedByte(const COperand& op) {
    const int t = op.GetSourceType();
    return op.GetDataType() == dtByte && (t == 58 || t == 59 || t == 61 || t == 62);
}
// A byte member in a word's or a long's cell: a wider operation would read the whole cell.
bool IsByteInCell(const COperand& op) {
    const int t = op.GetSourceType();
    return op.GetDataType() == dtByte && (t == srcWordArray || t == srcLongArray);
}
// A byte that a wider operation reads as more than its byte: it is read as its byte first.
bool IsByteReadAsWord(const COperand& op) {
    return IsWordAddressedByte(op) || IsByteInCell(op);
}
bool IsMemoryOperand(const COperand& op) {
    return IsMemorySourceType(op.GetSourceType());
}

float ConstantAsFloat(const COperand& op) {
    return op.GetDataType() == dtFloat ? op.GetFloatValue() : static_cast<float>(op.GetValue());
}
int32_t ConstantAsInteger(const COperand& op) {
    if (op.GetDataType() != dtFloat) {
        return op.GetValue();
    }
    COperand copy(op);
    copy.ConvertConstant(dtLong, dtLong);
    return copy.GetValue();
}

// source into a new temporary of the type with the opcode; the temporary replaces the source.
void MoveIntoTemporary(const CSyntaxObject* pNode, COperand& operand, int nDataType, int nOpcode,
                       std::string_view strComment) {
    COperand temporary;
    AllocateTemporary(temporary, pNode, nDataType);
    EmitAssignment(pNode, nOpcode, temporary, operand, strComment);
    ReleaseUnlessSameTemporary(temporary, operand, pNode);
    operand = temporary;
}

// A byte reached through the address in a word, into a new long or float temporary: read as its
// byte into the temporary's first word, then widened there. The temporary is taken while the
// element's word is still held, as the packed element forms of the last pass keep their index
// word until their one conversion is done: both passes need the same room, so the last never
// needs more than the first measured.
void WidenWordAddressedByte(const CSyntaxObject* pNode, COperand& operand, int nDataType, int nOpcode) {
    COperand temporary;
    AllocateTemporary(temporary, pNode, nDataType);
    COperand word(temporary);
    word.ForceDataType(dtShort, true);
    EmitAssignment(pNode, operand.GetSignedFlag() ? opcSignedByteToShort : opcUnsignedByteToShort, word,
                   operand, "");
    ReleaseUnlessSameTemporary(temporary, operand, pNode);
    EmitAssignment(pNode, nOpcode, temporary, word, "");
    operand = temporary;
}

// A byte read into the word of this expression's own that holds its index or address, which
// the operand then names as a short.
void ReadIntoHoldingWord(const CSyntaxObject* pNode, COperand& operand, int nOpcode) {
    COperand holding(operand);
    holding.ToHoldingWord();
    holding.ForceDataType(dtShort, true);
    EmitAssignment(pNode, nOpcode, holding, operand, "");
    operand.CopyFrom(holding);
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
    // A byte read as a word divides a byte at the word's width: a byte target takes a word's
    // divisor by its bits ("u %= p" of 250 by a byte -100 gave 94, "b %= p" of -7 by -2 gave -7).
    const bool bWordDivisor = (g == gopDivide || g == gopModulo) && destination.GetDataType() == dtByte &&
                              source.GetDataType() == dtByte && IsByteReadAsWord(source);
    if (!bSignedByte && !bWordDivisor)
        return false;
    COperand word = PlainCopy(destination);
    MoveIntoTemporary(
        pNode, word, dtShort,
        bSignedByte || destination.GetSignedFlag() ? opcSignedByteToShort : opcUnsignedByteToShort, "");
    EmitOperation(pNode, word, nOperation, source);
    EmitOperation(pNode, destination, gopAssign, word);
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

// ---- conversions ---------------------------------------------------------------------------------

bool ConvertOperandToShort(const CSyntaxObject* pNode, COperand& operand) {
    if (operand.IsConstant() && operand.GetSourceType() == srcImmediate) {
        if (operand.GetDataType() == dtFloat) {
            operand.SetIntegerConstant(static_cast<int16_t>(ConstantAsInteger(operand)), dtShort, nullptr);
        }
        return false;
    }
    int nOpcode;
    switch (operand.GetDataType()) {
    case dtLong:
        nOpcode = opcLongToShort;
        break;
    case dtFloat:
        nOpcode = opcFloatToShort;
        break;
    case dtByte:
        if (IsByteInCell(operand)) {
            // Never into the cell, which is the variable's own: into the word holding its index
            // where that is a temporary (as an address is taken), or else a new one.
            const int nWiden = operand.GetSignedFlag() ? opcSignedByteToShort : opcUnsignedByteToShort;
            if (operand.IsTemporary()) {
                ReadIntoHoldingWord(pNode, operand, nWiden);
                return false;
            }
            MoveIntoTemporary(pNode, operand, dtShort, nWiden, "");
            return true;
        }
        if (!IsWordAddressedByte(operand)) {
            return false;
        }
        nOpcode = operand.GetSignedFlag() ? opcSignedByteToShort : opcUnsignedByteToShort;
        if (operand.IsTemporary()) {
            // The word holding the address is a temporary of this expression's own: the byte is
            // read into it. The first pass, whose form of the place may differ from the last
            // one's, counts the temporary a copy would take, so that the last never needs more.
            if (!InEmitPassForOperations()) {
                COperand spare;
                AllocateTemporary(spare, pNode, dtShort);
                ReleaseTemporary(spare, pNode, true);
            }
            ReadIntoHoldingWord(pNode, operand, nOpcode);
            return false;
        }
        break;
    default:
        return false;
    }
    if (operand.HasRoomFor(dtShort)) {
        COperand target(operand);
        target.Retype(dtShort, true);
        EmitAssignment(pNode, nOpcode, target, operand, "");
        operand = target;
        return false;
    }
    MoveIntoTemporary(pNode, operand, dtShort, nOpcode, "");
    return true;
}

bool ConvertOperandToLong(const CSyntaxObject* pNode, COperand& operand) {
    if (operand.IsConstant() && operand.GetSourceType() == srcImmediate) {
        if (operand.GetDataType() == dtFloat) {
            operand.SetIntegerConstant(ConstantAsInteger(operand), dtLong, nullptr);
        } else if (operand.GetDataType() == dtByte) {
            // A byte immediate (a truth value, say) is no long's partner: it widens with its value.
            operand.SetIntegerConstant(operand.GetValue(), dtShort, nullptr);
        }
        return MoveLongConstant(pNode, operand);
    }
    switch (operand.GetDataType()) {
    case dtByte:
    case dtShort:
        // A byte reached through a word address or in a cell is read as its byte first, not as
        // the word.
        if (IsWordAddressedByte(operand)) {
            WidenWordAddressedByte(pNode, operand, dtLong, opcShortToLong);
        } else {
            if (IsByteInCell(operand))
                ConvertOperandToShort(pNode, operand);
            MoveIntoTemporary(pNode, operand, dtLong, opcShortToLong, "");
        }
        return true;
    case dtFloat:
        if (operand.HasRoomFor(dtLong)) {
            COperand target(operand);
            target.ForceDataType(dtLong, true);
            EmitAssignment(pNode, opcFloatToLong, target, operand, "");
            operand = target;
            return false;
        }
        MoveIntoTemporary(pNode, operand, dtLong, opcFloatToLong, "");
        return true;
    default:
        return false;
    }
}

bool ConvertOperandToFloat(const CSyntaxObject* pNode, COperand& operand) {
    if (PlatformHasConstantPool() && operand.IsConstant() && operand.GetSourceType() == srcImmediate) {
        return MoveFloatConstant(pNode, operand);
    }
    if (IsWordAddressedByte(operand)) {
        WidenWordAddressedByte(pNode, operand, dtFloat, opcShortToFloat);
        return true;
    }
    if (IsByteInCell(operand)) {
        ConvertOperandToShort(pNode, operand);
    }
    switch (operand.GetDataType()) {
    case dtByte:
    case dtShort:
        MoveIntoTemporary(pNode, operand, dtFloat, opcShortToFloat, "");
        return true;
    case dtLong:
        if (operand.HasRoomFor(dtFloat)) {
            COperand target(operand);
            target.ForceDataType(dtFloat, true);
            EmitAssignment(pNode, opcLongToFloat, target, operand, "");
            operand = target;
            return false;
        }
        MoveIntoTemporary(pNode, operand, dtFloat, opcLongToFloat, "");
        return true;
    default:
        return false;
    }
}

bool MoveFloatConstant(const CSyntaxObject* pNode, COperand& operand) {
    if (!operand.IsConstant() || operand.GetSourceType() != srcImmediate) {
        return false;
    }
    const float f = ConstantAsFloat(operand);
    if (!PlatformHasConstantPool()) {
        const int t = operand.GetDataType();
        const int nOpcode = t == dtByte || t == dtShort ? int(opcShortToFloat)
                            : t == dtLong               ? int(opcLongToFloat)
                                                        : int(gopAssign);
        MoveIntoTemporary(pNode, operand, dtFloat, nOpcode, "convert 'float' constant to temp");
        return true;
    }
    const int32_t nOffset = AddFloatConstant(f, OperationPositionOf(pNode));
    if (nOffset >= 0) {
        operand.SetOperand(nullptr, true, srcConstantPool, nOffset, dtFloat, scNamed, -1, -1, nullptr);
    }
    return false;
}

bool MoveLongConstant(const CSyntaxObject* pNode, COperand& operand) {
    if (!operand.IsConstant() || operand.GetSourceType() != srcImmediate) {
        return false;
    }
    const int32_t v = ConstantAsInteger(operand);
    if (v >= -32768 && v <= 32767) {
        return false;
    }
    if (!PlatformHasConstantPool()) {
        const int nOpcode = operand.GetDataType() == dtFloat ? int(opcFloatToLong) : int(gopAssign);
        MoveIntoTemporary(pNode, operand, dtLong, nOpcode, "convert 'long' constant to temp");
        return true;
    }
    const int32_t nOffset = AddLongConstant(v, OperationPositionOf(pNode));
    if (nOffset >= 0) {
        operand.SetOperand(nullptr, true, srcConstantPool, nOffset, dtLong, scNamed, -1, -1, nullptr);
    }
    return false;
}

bool EmitConvertToShort(const CSyntaxObject* pNode, COperand& operand) {
    if (operand.GetDataType() == dtShort) {
        return false;
    }
    // A constant is retyped with its value: no instruction, and no temporary that the first pass
    // (which may reach the other operand in another form) would not have counted.
    if (operand.IsConstant() && operand.GetSourceType() == srcImmediate && operand.GetDataType() != dtFloat) {
        operand.ConvertConstant(dtShort, dtShort);
        return false;
    }
    // A value reached through an address is read there and converted: the word that holds the
    // address is no part of it.
    const int t = operand.GetSourceType();
    if (t == 58 || t == 59 || t == 61 || t == 62) {
        ConvertOperandToShort(pNode, operand);
        return true;
    }
    if (operand.HasRoomFor(dtShort)) {
        const COperand copy(operand);
        operand.Retype(dtShort, true);
        EmitAssignment(pNode, gopAssign, operand, copy, "");
    } else {
        MoveIntoTemporary(pNode, operand, dtShort, gopAssign, "");
    }
    return true; // a conversion to short always takes an instruction
}

bool MakeShortOperand(const CSyntaxObject* pNode, COperand& operand) {
    if (operand.IsConstant()) {
        operand.ConvertConstant(dtShort, dtShort);
        return false;
    }
    switch (operand.GetDataType()) {
    case dtByte:
        if (!IsByteReadAsWord(operand)) {
            return false;
        }
        if (CanConvertInPlace(dtShort, operand)) {
            return true;
        }
        MoveIntoTemporary(pNode, operand, dtShort,
                          operand.GetSignedFlag() ? opcSignedByteToShort : opcUnsignedByteToShort, "");
        return true;
    case dtLong:
        if (CanConvertInPlace(dtShort, operand)) {
            const COperand copy(operand);
            operand.SetDataType(dtShort, true);
            operand.SetComment(nullptr);
            EmitAssignment(pNode, opcLongToShort, operand, copy, "");
        } else {
            MoveIntoTemporary(pNode, operand, dtShort, opcLongToShort, "");
        }
        return true;
    case dtFloat:
        MoveIntoTemporary(pNode, operand, dtShort, opcFloatToShort, "");
        return true;
    default:
        return false;
    }
}

bool MakeLongOperand(const CSyntaxObject* pNode, COperand& operand) {
    if (operand.IsConstant()) {
        operand.ConvertConstant(dtLong, dtLong);
        return false;
    }
    const int t = operand.GetDataType();
    return (t == dtByte || t == dtShort || t == dtFloat) && ConvertOperandToLong(pNode, operand);
}

bool MakeFloatOperand(const CSyntaxObject* pNode, COperand& operand) {
    if (operand.IsConstant()) {
        operand.ConvertConstant(dtFloat, dtFloat);
        return false;
    }
    const int t = operand.GetDataType();
    return (t == dtByte || t == dtShort || t == dtLong) && ConvertOperandToFloat(pNode, operand);
}

void EmitIntoLocation(const CSyntaxObject* pNode, COperand& destination, int nOpcode, COperand& source) {
    if (destination.IsUndefined()) {
        ReportTextAtNode(pNode, sevError, "Invalid storage location for expression result");
        return;
    }
    const int g = GetGenericOperation(nOpcode);
    const bool bAnyDestination = (g >= gopAssign && g <= gopOr) || IsDirectAssignmentOpcode(nOpcode);
    // A quotient or remainder by a wider integer is computed at the divisor's width, as C widens
    // the target first: the divisor cut to the target's width gave 15000 for "s /= l" of 30000 by
    // 65538, and divided by nothing for a short 256 into a byte.
    const int d = destination.GetDataType(), t = source.GetDataType();
    const auto fitsTarget = [&] {
        if (!source.IsConstant() || source.GetSourceType() != srcImmediate)
            return false;
        const int32_t v = source.GetValue();
        return d == dtByte ? v >= -128 && v <= 127 : v >= -32768 && v <= 32767;
    };
    const bool bWiderDivisor =
        (g == gopDivide || g == gopModulo) && d >= dtByte && t <= dtLong && t > d && !fitsTarget();
    if (bAnyDestination && !bWiderDivisor) {
        EmitOperation(pNode, destination, nOpcode, source);
        return;
    }
    COperand temporary;
    AllocateTemporary(temporary, pNode, bWiderDivisor ? t : d);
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
