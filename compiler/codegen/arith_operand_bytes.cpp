// An arithmetic instruction's operand bytes after its opcode, laid out as the opcode's form has them
// (source types, values low byte first, the 32-bit constants most significant byte first, Special
// Math's sub-operation), and what the listing shows of it: the data type the opcode works on, the
// note, the text of the operation.
#include "compiler/codegen/arith_operations.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/ir/compile_options.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <cassert>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Whether op is one of the nCount forms of the block that opens with nFirst.
bool InBlock(int op, int nFirst, int nCount = 8) {
    // The end is exclusive: a block of eight that opens at 16 covers 16 to 23. Blocks that hold
    // just the first four operations must pass 4, or the opcodes after them would be taken for
    // members.
    return op >= nFirst && op < nFirst + nCount;
}

// Operand layouts after the opcode byte. D/S: source type and value; lo/hi of 16 bits; C4 the
// 32-bit constant most significant byte first.
enum eLayout {
    // In the names, Db is a one-byte destination index and Dw a two-byte one, Sw is a source value
    // with its low byte first, and Shl a constant with its high byte first. LayoutOf picks the
    // layout and EncodeOpcodeOperands writes it, so a new layout needs a case in both.
    layNone,
    layDSw,
    layDbSw,
    layDbSb,
    layDwShl,
    layDwC4,
    layDbSbOnly,
    layDbShl,
    layDbStSb,
    layDStSb,
    layDwSb,
    layDStShl,
    laySpecial,
    layString
};

eLayout LayoutOf(int nOpcode) {
    // This is the general form, six operand bytes with both types and both 16-bit values. The
    // shorter layouts below save bytes by dropping a type or the high byte of a value.
    if (InBlock(nOpcode, opcShortArithmetic) || InBlock(nOpcode, opcLongArithmetic) ||
        nOpcode == opcAssignLong || InBlock(nOpcode, opcUnsignedByteArithmetic, 4) ||
        InBlock(nOpcode, opcFloatArithmetic, 4) || InBlock(nOpcode, opcByteArithmetic) ||
        nOpcode == opcAddressOf || nOpcode == opcAssignByte || IsConversionOpcode(nOpcode) ||
        nOpcode == opcSetSourceValueLong || InBlock(nOpcode, opcShortDeviceArithmetic))
        return layDSw; // Dt, Dv lo, Dv hi, St, Sv lo, Sv hi
    switch (nOpcode) {
    case opcSetSourceValue:
        return layDbSw; // Dt, Dv lo, St, Sv lo, Sv hi
    case opcSetSourceValueByteConstant:
        return layDbSb; // Dt, Dv lo, Sv lo
    case opcAssignLongWordConstant:
        return layDwShl; // Dt, Dv lo, Dv hi, Sv hi, Sv lo
    case opcAssignLongConstant:
        return layDwC4;
    case opcAssignByByteConstant:
        // There is no destination type byte here, nor in layDbShl and layDbStSb: the choosers use
        // these opcodes for srcGlobalWord destinations alone, so the opcode implies the type.
        return layDbSbOnly; // Dv lo, Sv lo
    case opcAssignByWordConstant:
        return layDbShl; // Dv lo, Sv hi, Sv lo
    case opcAssignByByte:
        return layDbStSb; // Dv lo, St, Sv lo
    case opcSetSourceValueByteIndex:
        return layDStSb; // Dt, Dv lo, St, Sv lo
    case opcAssignLongByteConstant:
        return layDwSb; // Dt, Dv lo, Dv hi, Sv lo
    case opcSpecialMath:
        return laySpecial;
    case opcStringOp:
        return layString;
    default:
        break;
    }
    if (InBlock(nOpcode, opcLongConstantArithmetic))
        return layDwC4;
    if (InBlock(nOpcode, opcShortByByteConstantArithmetic))
        return layDbShl;
    if (InBlock(nOpcode, opcShortByByteArithmetic))
        return layDbStSb;
    if (InBlock(nOpcode, opcShortByteIndexArithmetic))
        return layDStSb;
    if (InBlock(nOpcode, opcShortByteIndexConstantArithmetic))
        return layDStShl; // Dt, Dv lo, Sv hi, Sv lo
    // Callers take layNone to mean that the opcode has no known operands: EncodeOpcodeOperands
    // reports it, and GetNote gives no note.
    return layNone;
}

// The Special Math sub-operations the generator makes, each its byte form followed by the short
// and long forms.
enum eSpecialMathSubOperation {
    kSpecialShiftLeft = 0x0F,
    kSpecialShiftRight = 0x12,
    kSpecialXor = 0x15,
    kSpecialNegate = 0x18,
};

// Special Math sub-operations by destination type byte / short / long.
int SpecialMathSubOperation(int g, int nDataType) {
    // Data types other than byte and short use the long column. A right shift of a short gives
    // 0x12 + 1 = 0x13, or 19, which GetOpcodeDataType reads back as short.
    const int nColumn = nDataType == dtByte ? 0 : nDataType == dtShort ? 1 : 2;
    switch (g) {
    case gopXorAssign:
        return kSpecialXor + nColumn;
    case gopNegate:
        return kSpecialNegate + nColumn;
    case gopShiftLeft:
        return kSpecialShiftLeft + nColumn;
    case gopShiftRight:
        return kSpecialShiftRight + nColumn;
    default:
        return 0;
    }
}

} // namespace

// Accepts either a real opcode or a Special Math operation in generic form, and writes the opcode
// byte followed by the operand bytes of its layout. It does not check whether a value fits the
// layout: bits beyond the field are cut off, so the choosers must have picked a wide enough form.
void CArithInstruction::EncodeOpcodeOperands(int nOpcode) {
    if (opDestination.GetSourceType() == srcCleared || opSource.GetSourceType() == srcCleared) {
        WriteNothing();
        return;
    }
    int32_t Dt = opDestination.GetSourceType(), Dv = opDestination.GetValue();
    int32_t St = opSource.GetSourceType(), Sv = opSource.GetValue();
    // An undefined operand is reported and its value set to 0, and the encoding goes on, so the
    // instruction still gets its operand bytes.
    if (Dt == srcUndefined) {
        ReportError(sevError, "Internal: Invalid first parameter in code generation");
        Dv = 0;
    }
    if (St == srcUndefined) {
        ReportError(sevError, "Internal: nvalid second parameter in code generation");
        Sv = 0;
    }
    int nSub = nSubOperation;
    if (IsSpecialMath(nOpcode)) {
        int nType = opDestination.GetDataType();
        // A float destination is reported and then encoded with the long sub-operation, so that
        // the bytes are complete.
        if (nType == dtFloat) {
            ReportError(sevError, "Opcode is not applicable to float variables");
            nType = dtLong;
        }
        nSub = SpecialMathSubOperation(nOpcode, nType);
        nOpcode = opcSpecialMath;
    }
    // This test comes before the range test below so that a missing form gets its own message and
    // gopNone is recorded as the opcode.
    if (nOpcode == gopNone) {
        SetOwnOpcode(nOpcode);
        ReportError(sevSevere, "Invalid/undefined opcode [Bad]");
        return;
    }
    if (nOpcode > UINT8_MAX) { // a generic operation left unresolved
        WriteNothing();
        return;
    }
    const eLayout layout = LayoutOf(nOpcode);
    // The opcode is set before the layout is checked, so an opcode without a layout stays in the
    // instruction beside its error.
    SetOwnOpcode(nOpcode);
    if (layout == layNone) {
        ReportError(sevSevere, "Invalid/undefined opcode [???]");
        return;
    }
    auto lo = [](int32_t v) { return static_cast<uint8_t>(v & 0xFF); };
    auto hi = [](int32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); };
    const uint8_t dt = static_cast<uint8_t>(Dt), st = static_cast<uint8_t>(St);
    // At most seven operand bytes; no heap for an encoding that runs on every re-encode.
    uint8_t bytes[8] = {};
    size_t nBytes = 0;
    auto put = [&bytes, &nBytes](std::initializer_list<uint8_t> list) {
        nBytes = 0;
        for (uint8_t b : list)
            bytes[nBytes++] = b;
    };
    switch (layout) {
    case layDSw:
        put({dt, lo(Dv), hi(Dv), st, lo(Sv), hi(Sv)});
        break;
    case layDbSw:
        put({dt, lo(Dv), st, lo(Sv), hi(Sv)});
        break;
    case layDbSb:
        put({dt, lo(Dv), lo(Sv)});
        break;
    case layDwShl:
        put({dt, lo(Dv), hi(Dv), hi(Sv), lo(Sv)});
        break;
    case layDwC4:
        // The constant 100000, which is 0x000186A0, is written as 0x00, 0x01, 0x86, 0xA0.
        put({dt, lo(Dv), hi(Dv), static_cast<uint8_t>(Sv >> 24), static_cast<uint8_t>(Sv >> 16), hi(Sv),
             lo(Sv)});
        break;
    case layDbSbOnly:
        put({lo(Dv), lo(Sv)});
        break;
    case layDbShl:
        put({lo(Dv), hi(Sv), lo(Sv)});
        break;
    case layDbStSb:
        put({lo(Dv), st, lo(Sv)});
        break;
    case layDStSb:
        put({dt, lo(Dv), st, lo(Sv)});
        break;
    case layDwSb:
        put({dt, lo(Dv), hi(Dv), lo(Sv)});
        break;
    case layDStShl:
        put({dt, lo(Dv), hi(Sv), lo(Sv)});
        break;
    case laySpecial:
        // The sub-operation goes last and so lands in byte 7 of the instruction, where
        // GetOpcodeDataType looks for it.
        put({dt, lo(Dv), hi(Dv), st, lo(Sv), hi(Sv), static_cast<uint8_t>(nSub)});
        break;
    case layString:
        // Here the sub-operation goes first and lands in byte 1, where GetNote and
        // CStringInstruction::GetSize read it.
        put({static_cast<uint8_t>(nSub), dt, lo(Dv), hi(Dv), st, lo(Sv), hi(Sv)});
        break;
    case layNone:
        break;
    }
    for (size_t i = 0; i < nBytes; ++i) {
        // Byte 0 is the opcode, so the operand bytes start at position 1.
        SetOwnCodeByte(static_cast<int>(i) + 1, bytes[i]);
    }
}

// Tells which data type an opcode works on, by block membership for arithmetic and one by one for
// the rest. A conversion counts as its result type: long to short is short. An unknown opcode is
// reported and answered with short, so a caller gets a usable type in either case.
int CArithInstruction::GetOpcodeDataType(int nOpcode) const {
    if (InBlock(nOpcode, opcUnsignedByteArithmetic, 4) || InBlock(nOpcode, opcByteArithmetic) ||
        nOpcode == opcAssignByte || nOpcode == opcAssignByteDirect)
        return dtByte;
    if (nOpcode == opcSetSourceValue || InBlock(nOpcode, opcShortArithmetic) ||
        nOpcode == opcSetSourceValueByteConstant || nOpcode == opcAssignByByteConstant ||
        nOpcode == opcAssignByWordConstant || nOpcode == opcAssignByByte ||
        nOpcode == opcSetSourceValueByteIndex || InBlock(nOpcode, opcShortByByteConstantArithmetic) ||
        nOpcode == opcAddressOf || nOpcode == opcUnsignedByteToShort || nOpcode == opcSignedByteToShort ||
        nOpcode == opcFloatToShort || nOpcode == opcLongToShort ||
        InBlock(nOpcode, opcShortByteIndexArithmetic) || InBlock(nOpcode, opcShortByByteArithmetic) ||
        nOpcode == opcSetSourceValueLong || InBlock(nOpcode, opcShortByteIndexConstantArithmetic) ||
        InBlock(nOpcode, opcShortDeviceArithmetic) || (nOpcode >= gopAssign && nOpcode <= gopOr))
        return dtShort;
    if (InBlock(nOpcode, opcLongArithmetic) || nOpcode == opcAssignLong ||
        nOpcode == opcAssignLongWordConstant || nOpcode == opcAssignLongConstant ||
        InBlock(nOpcode, opcLongConstantArithmetic) || nOpcode == opcAssignLongByteConstant ||
        nOpcode == opcFloatToLong || nOpcode == opcShortToLong)
        return dtLong;
    if (InBlock(nOpcode, opcFloatArithmetic, 4) || nOpcode == opcShortToFloat || nOpcode == opcLongToFloat)
        return dtFloat;
    if (nOpcode == opcSpecialMath) {
        // Special Math is one opcode for several data types, so the answer lies in the
        // sub-operation. That byte must have been written already, or the result reflects an
        // earlier encoding.
        const int s = GetByte(7);
        if ((s >= 0 && s <= 4) || s == 7 || s == 10 || s == 13 || s == 14 || (s >= 28 && s <= 31))
            return dtFloat;
        if (s == 5 || s == 8 || s == 11 || s == 16 || s == 19 || s == 22 || s == 24 || s == 25)
            return dtShort;
        if (s == 6 || s == 9 || s == 12 || s == 17 || s == 20 || s == 23 || s == 26)
            return dtLong;
        if (s == 15 || s == 18 || s == 21)
            return dtByte;
        // ReportError changes the instruction, hence the const_cast in this const method.
        const_cast<CArithInstruction*>(this)->ReportError(sevSevere,
                                                          "Internal: Bad Transcendental sub-Parameter");
        return dtShort;
    }
    const_cast<CArithInstruction*>(this)->ReportError(sevSevere, "Internal: Bad Opcode type");
    return dtShort;
}

// Describes the opcode now in the instruction, so ChooseOpcode calls it after the chooser has run.
// The result is a string literal that needs no release, and it is empty when there is nothing to
// say, as ChooseOpcode reads its first character without a null test.
const char* CArithInstruction::GetNote() const {
    const int nOpcode = GetOpcode();
    switch (nOpcode) {
    case opcUnsignedByteToShort:
        return "Convert 'ubyte'  to 'short'";
    case opcSignedByteToShort:
        return "Convert 'sbyte'  to 'short'";
    case opcShortToFloat:
        return "Convert 'short' to 'float'";
    case opcLongToFloat:
        return "Convert 'long'  to 'float'";
    case opcFloatToShort:
        return "Convert 'float' to 'short'";
    case opcLongToShort:
        return "Convert 'long'  to 'short'";
    case opcFloatToLong:
        return "Convert 'float' to 'long'";
    case opcShortToLong:
        return "Convert 'short' to 'long'";
    case opcAssignLongWordConstant:
        return "Assign 2-byte constant to 'long/float'";
    case opcAssignLongConstant:
        return "Assign 4-byte constant to 'long/float'";
    case opcAssignLongByteConstant:
        return "Assign 1-byte constant to 'long/float'";
    case opcStringOp: {
        // The index is the sub-operation, so the two unused numbers 5 and 6 need empty entries to
        // keep the concatenations at 7 and 8.
        static const char* const kNotes[9] = {"String Assignment",
                                              "Convert 'byte' to 'string'",
                                              "Convert 'short' to 'string'",
                                              "Convert 'long'  to 'string'",
                                              "Convert 'float' to 'string'",
                                              "",
                                              "",
                                              "Concatenate 'string' after 'string'",
                                              "Concatenate 'char'   after 'string'"};
        const int s = GetByte(1);
        return s >= 0 && s < 9 ? kNotes[s] : "";
    }
    default:
        break;
    }
    // GetOpcodeDataType reports a severe error for an opcode it does not know. Leaving early keeps
    // a failed choice from adding that second message.
    if (LayoutOf(nOpcode) == layNone && nOpcode != opcSpecialMath) {
        return "";
    }
    switch (GetOpcodeDataType(nOpcode)) {
    case dtLong:
        // ChooseFloatOpcode uses the long assignment opcodes for float destinations too, so the
        // opcode alone does not tell the two apart. Arithmetic has separate blocks and is plainly
        // long.
        return IsAssignmentOperation(nOperation) ? "long/float" : "long";
    case dtFloat:
        return "float";
    default:
        return "";
    }
}

void CArithInstruction::GetListingText(std::string& strText) const {
    // Member texts ("a.b", "p->b") already say how they are reached.
    auto prefixed = [](const COperand& operand, bool bAllowPrefix) {
        const std::string strOperand = FormatOperandText(operand);
        // An indirect operand "p" is shown as "*p", while "p->b" and "a.b" stay as they are.
        const bool bStar = bAllowPrefix && operand.IsIndirectAccess() &&
                           strOperand.find('.') == std::string::npos &&
                           strOperand.find("->") == std::string::npos;
        return (bStar ? "*" : "") + strOperand;
    };
    // The destination of an address-of gets no star, even when it is reached indirectly; the
    // source follows the usual rule.
    const std::string strD = prefixed(opDestination, GetOpcode() != opcAddressOf);
    const std::string strS = prefixed(opSource, true);
    // Conversions are listed as plain assignments too; the note in the comment tells which
    // conversion it is.
    if (IsAssignmentOperation(nOperation)) {
        strText = strD + " = " + strS;
    } else {
        strText = strD + " " + GetMnemonic() + " " + strS;
    }
}

// Unlike the arithmetic listing, this one puts the star before any indirect operand, member texts
// included, and shows the mnemonic for assignments as well.
void CStringInstruction::GetListingText(std::string& strText) const {
    auto prefix = [](const COperand& op) { return op.IsIndirectAccess() ? "*" : ""; };
    strText = std::string(prefix(opDestination)) + FormatOperandText(opDestination) + " " + GetMnemonic() +
              " " + prefix(opSource) + FormatOperandText(opSource);
}
