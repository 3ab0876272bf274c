// Operand conversions: an operand brought to short, long or float (a byte in a word's or a long's
// cell, or reached through an address, read as its byte first), in place where its room allows or
// through a new temporary, and the float and wide long constants moved into the constant pool, or
// on the RCX into a temporary.
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/operation_generation_helpers.h"

#include "compiler/codegen/temporaries.h"
#include "compiler/ir/constant_pool.h"
#include "core/opcodes.h"

namespace {

int32_t ConstantAsInteger(const COperand& op) {
    if (op.GetDataType() != dtFloat) {
        return op.GetValue();
    }
    COperand copy(op);
    copy.ConvertConstant(dtLong, dtLong);
    return copy.GetValue();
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

} // namespace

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
