// Operation encoding: how destination op= source becomes an opcode (its operand bytes are written
// by arith_operand_bytes.cpp). The choosers go by the destination's data type and always take the
// shortest form that fits: one-byte variable indexes, one-, two- and four-byte constants,
// byte-addressed forms. A chooser that finds no opcode reports an internal error at the
// instruction, so no instruction is left without its operand bytes.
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

// The range is unsigned, for variable indexes and constants alike: 0 and 255 fit, while 256 and -1
// do not. A negative constant therefore takes a wider form wherever this test decides.
bool FitsByte(int32_t v) {
    return v >= 0 && v <= 255;
}
bool IsImmediate(const COperand& op) {
    return op.GetSourceType() == srcImmediate;
}
bool IsArithMemoryOperand(const COperand& op) {
    return IsMemorySourceType(op.GetSourceType());
}

// Position of an arithmetic operation within its block of eight; -1 for others.
int BlockPosition(int g) {
    // The position found here is added to the first opcode of a block, so one k picks the same
    // operation out of different blocks. A caller that may get -1 has to test for it first, or the
    // sum would name the opcode just before the block.
    for (int k = 0; k < 8; ++k) {
        if (kArithmeticBlockOrder[k] == g) {
            return k;
        }
    }
    return -1;
}

// The string operation's sub-operations (the byte after its opcode): the assignment, a number
// converted to a string by its data type (byte, short, long, float in order), and the two
// concatenations. Below kStringConcatenateString the instruction is eight bytes long.
enum eStringSubOperation {
    // The conversions are reached by adding the source's data type to kStringConvertByte, so the
    // data types from dtByte to dtFloat must stay consecutive. The same numbers index kNotes in
    // GetNote.
    kStringAssign = 0,
    kStringConvertByte = 1,
    kStringConcatenateString = 7,
    kStringConcatenateChar = 8,
};

} // namespace

CArithInstruction::CArithInstruction(const CSourcePosition& position, int nOperationIn,
                                     const COperand& destination, const COperand& source,
                                     std::string_view strCommentIn)
    : COpcodeInstruction(position) {
    SetInstructionClass(kClassFirst);
    // The comment has to be in place before Set, because Set runs ChooseOpcode, which joins its
    // note to whatever comment it finds.
    SetCommentText(strCommentIn);
    Set(nOperationIn, destination, source);
}

CStringInstruction::CStringInstruction(const CSourcePosition& position, int nOperationIn,
                                       const COperand& destination, const COperand& source,
                                       std::string_view strCommentIn)
    : CArithInstruction(position, nOperationIn, destination, source, strCommentIn) {
    SetInstructionClass(kClassFirst);
    // The base constructor has already encoded the instruction at this point. A constant pool
    // destination adds an error and does not undo the encoding.
    if (destination.GetSourceType() == srcConstantPool) {
        ReportError(sevError, "Internal Error: Assignment to variable in constant pool!");
    }
}

void CArithInstruction::Set(int nOperationIn, const COperand& destination, const COperand& source) {
    opDestination = destination;
    // Searching backwards from position 0 makes this a starts-with test: a destination comment
    // that opens with '[' is dropped, and other comments stay.
    if (opDestination.GetComment().rfind('[', 0) == 0) {
        opDestination.SetComment(nullptr);
    }
    opSource = source;
    // The operation must be recorded before the address-of check, whose message reads it through
    // GetMnemonic, and before ChooseOpcode, which branches on it.
    SetOperation(nOperationIn);
    if (nOperationIn == opcAddressOf) {
        const int t = destination.GetSourceType();
        const bool bMemoryLike =
            t == 6 || t == 7 || (t >= 43 && t <= 49) || t == 51 || t == 52 || (t >= 58 && t <= 60) || t == 62;
        // A wrong destination is reported but does not end the method: ChooseOpcode still runs,
        // and the message then keeps the encoding from being marked current.
        if (!bMemoryLike) {
            ReportError(sevError, FormatText("Bad arithmetic opcode '%s' to non memory variable '%s'",
                                             GetMnemonic().c_str(), FormatOperandText(destination).c_str()));
        }
    }
    ChooseOpcode();
    // As Reencode leaves it: the first addresses' round need not encode a new instruction again.
    SetEncodingCurrent(!GetMessages());
}

// Records the operation as given and sets a provisional opcode, which a successful chooser
// replaces. The provisional byte still matters: it remains when a chooser reports an error without
// encoding, and ChooseShortOpcode reads it back for conversions. Codes without a case of their own
// keep their low eight bits.
void CArithInstruction::SetOperation(int nCode) {
    nOperation = nCode;
    int nByte;
    switch (nCode) {
    case gopAssign:
        nByte = opcAssignByByte;
        break;
    case gopXorAssign:
    case gopNegate:
    case gopShiftLeft:
    case gopShiftRight:
        nByte = opcSpecialMath;
        break;
    case gopComplement:
        nByte = opcShortArithmetic + BlockPosition(gopComplement);
        break;
    case gopAdd:
    case gopSubtract:
    case gopMultiply:
    case gopDivide:
    case gopModulo:
    case gopAnd:
    case gopOr:
        nByte = opcShortByByteArithmetic + BlockPosition(nCode);
        break;
    default:
        nByte = nCode & 0xFF;
        break;
    }
    SetOwnOpcode(nByte);
}

// ChooseOpcode leaves the encoding marked as not current, so the next Reencode does the work in
// full instead of skipping it.
void CArithInstruction::ChangeOperation(int nCode) {
    SetOperation(nCode);
    ChooseOpcode();
}

int CArithInstruction::GetOperation() const {
    return GetGenericOperation(nOperation);
}

// Conversions count as assignments here, so the choosers send both down one path and pick the
// opcode from the source's data type. Code that must tell them apart also asks
// IsConversionOpcode(nOperation).
int CArithInstruction::GetNormalisedOperation() const {
    return IsConversionOpcode(nOperation) ? gopAssign : GetOperation();
}

bool CArithInstruction::IsAssignmentOperation(int nCode) {
    return IsConversionOpcode(nCode) || GetGenericOperation(nCode) == gopAssign;
}

// A new value can need another form, so the opcode is chosen again: a long assigned 100 has a
// one-byte constant, and after a change to 300 it has a two-byte one. The operand's comment is
// cleared because it came with the old value.
void CArithInstruction::SetSourceValue(int32_t nValue) {
    opSource.SetComment(nullptr);
    opSource.SetValue(nValue);
    ChooseOpcode();
}

std::string CArithInstruction::GetMnemonic() const {
    return GetOpcodeName(GetGenericOperation(nOperation));
}

// Writes no byte: the opcode and operand bytes stay as they were, and the report is the whole
// effect.
void CArithInstruction::WriteNothing() {
    ReportError(sevSevere, "Bad code generation for opcode");
}

// Dispatches on the destination's data type, which a chooser may itself change to short before
// handing on to ChooseShortOpcode. The current flag is cleared first; Set and Reencode raise it
// again once they know whether anything was reported. An unsupported data type returns before the
// note is added.
void CArithInstruction::ChooseOpcode() {
    SetEncodingCurrent(false);
    switch (opDestination.GetDataType()) {
    case dtByte:
        ChooseByteOpcode();
        break;
    case dtShort:
        ChooseShortOpcode();
        break;
    case dtLong:
        ChooseLongOpcode();
        break;
    case dtFloat:
        ChooseFloatOpcode();
        break;
    case dtString:
        ChooseStringOpcode();
        break;
    default:
        WriteNothing();
        return;
    }
    // The note goes into the comment once.
    const char* pszNote = GetNote();
    // GetNote returns an empty string, not null, when there is nothing to say. Otherwise "total"
    // becomes "total :: long", and the next encoding finds "long" and leaves the comment alone.
    // The search is for a substring, so a comment that already contains the word gets no note.
    if (*pszNote) {
        const std::string* pComment = GetComment();
        if (!pComment || pComment->empty()) {
            SetComment(pszNote);
        } else if (pComment->find(pszNote) == std::string::npos) {
            SetComment(*pComment + " :: " + pszNote);
        }
    }
}

namespace {

#ifndef NDEBUG
// Everything of an arithmetic instruction that its encoding reads or writes.
struct CEncodingState {
    explicit CEncodingState(const CArithInstruction& instruction)
        : nSize(instruction.GetSize()), strComment(instruction.GetComment() ? *instruction.GetComment() : ""),
          destination(instruction.GetDestination()), source(instruction.GetSource()) {
        instruction.CopyBytes(bytes, CInstruction::kCodeBytes);
    }
    static bool SameOperand(const COperand& a, const COperand& b) {
        // The text flags are compared before the texts, so GetStringValue is called just when both
        // operands have string text.
        return a.GetSourceType() == b.GetSourceType() && a.GetValue() == b.GetValue() &&
               a.GetDataType() == b.GetDataType() && a.GetStorageClass() == b.GetStorageClass() &&
               a.GetSignedFlag() == b.GetSignedFlag() && a.GetFirstWord() == b.GetFirstWord() &&
               a.GetWordCount() == b.GetWordCount() && a.GetOwner() == b.GetOwner() &&
               a.GetComment() == b.GetComment() && a.HasStringText() == b.HasStringText() &&
               (!a.HasStringText() || a.GetStringValue() == b.GetStringValue());
    }
    bool operator==(const CEncodingState& other) const {
        return nSize == other.nSize && std::memcmp(bytes, other.bytes, sizeof bytes) == 0 &&
               strComment == other.strComment && SameOperand(destination, other.destination) &&
               SameOperand(source, other.source);
    }
    int nSize;
    uint8_t bytes[CInstruction::kCodeBytes];
    std::string strComment;
    COperand destination;
    COperand source;
};
#endif

} // namespace

void CArithInstruction::Reencode() {
    // Both tests are needed: a message can be reported after the flag was raised, as the
    // CStringInstruction constructor does for a constant pool destination.
    if (IsEncodingCurrent() && !GetMessages()) {
#ifndef NDEBUG
        // The skip is only sound at a fixed point: encoding again must change nothing.
        const CEncodingState before(*this);
        // ChooseOpcode clears the current flag, which is why a debug build raises it again after
        // the assert. A release build returns without encoding.
        ChooseOpcode();
        assert(before == CEncodingState(*this) && !GetMessages());
        SetEncodingCurrent(true);
#endif
        return;
    }
    ChooseOpcode();
    // An encoding that reported something reports it again each time: never skipped.
    SetEncodingCurrent(!GetMessages());
}

// A generic operation goes in here, not an opcode: EncodeOpcodeOperands recognises it, swaps in
// opcSpecialMath and derives the sub-operation from the destination's data type.
void CArithInstruction::ChooseSpecialMath() {
    EncodeOpcodeOperands(GetOperation());
}

// The ranges are signed here, unlike in FitsByte: -1 takes one byte, 200 takes two and 40000 takes
// four. Float constants arrive as their bit patterns, so 0.0 takes one byte and 1.0, which is
// 0x3F800000, takes four.
void CArithInstruction::ChooseConstantAssignment() {
    const int32_t v = opSource.GetValue();
    EncodeOpcodeOperands(v >= -128 && v <= 127       ? opcAssignLongByteConstant
                         : v >= -32768 && v <= 32767 ? opcAssignLongWordConstant
                                                     : opcAssignLongConstant);
}

// A destination without a byte form needs the widest layout. After that, a srcGlobalWord
// destination can use forms that leave out its type byte, and other destinations use forms that
// carry it. With global word 10 as destination, the constant 5 is written as the bytes 10, 5 and
// the constant 300 as 10, 1, 44.
void CArithInstruction::ChooseWordAssignment() {
    if (!opDestination.HasByteValueForm()) {
        EncodeOpcodeOperands(opcSetSourceValueLong);
    } else if (opDestination.GetSourceType() == srcGlobalWord && IsImmediate(opSource)) {
        EncodeOpcodeOperands(FitsByte(opSource.GetValue()) ? opcAssignByByteConstant
                                                           : opcAssignByWordConstant);
    } else if (opDestination.GetSourceType() == srcGlobalWord && opSource.HasByteValueForm()) {
        EncodeOpcodeOperands(opcAssignByByte);
    } else if (IsImmediate(opSource) && FitsByte(opSource.GetValue())) {
        EncodeOpcodeOperands(opcSetSourceValueByteConstant);
    } else if (opSource.HasByteValueForm()) {
        EncodeOpcodeOperands(opcSetSourceValueByteIndex);
    } else {
        EncodeOpcodeOperands(opcSetSourceValue);
    }
}

// The parameters are the opcodes to choose from: b for a byte-indexed source, c and d for
// constants outside and inside the byte range, e for the general memory form, f for a destination
// that is not memory and as the last resort. gopNone marks a form the operation lacks, and the
// choice then passes on to the next one.
void CArithInstruction::ChooseWordForm(int b, int c, int d, int e, int f) {
    const int32_t Dv = opDestination.GetValue();
    const int32_t Sv = opSource.GetValue();
    if (!IsArithMemoryOperand(opDestination)) {
        EncodeOpcodeOperands(f);
        return;
    }
    if (!FitsByte(Dv) && e != gopNone) {
        EncodeOpcodeOperands(e);
        return;
    }
    // Forms b, c and d write no destination type byte, so they are kept to srcGlobalWord with an
    // index from 0 to 255. When e is gopNone a larger index gets this far, which is why the range
    // is tested again.
    if (opDestination.GetSourceType() == srcGlobalWord && Dv < 256 && Dv >= 0) {
        if (IsImmediate(opSource)) {
            const int n = FitsByte(Sv) ? d : c;
            if (n != gopNone) {
                EncodeOpcodeOperands(n);
                return;
            }
        } else if (Dv < GetPlatformDescriptor().nVariableMemory / 2 && b != gopNone &&
                   opSource.HasByteValueForm()) {
            // This form also needs the destination index to lie below half of the platform's
            // nVariableMemory: if that were 256, index 127 would qualify and 128 would fall
            // through to e.
            EncodeOpcodeOperands(b);
            return;
        }
    }
    EncodeOpcodeOperands(e != gopNone ? e : f);
}

// Here a is the form for a byte-indexed source, b the one for a constant and c the general one.
// The constant gets no range test because the layout of b holds 16 bits: -2 is written as 0xFF,
// 0xFE.
void CArithInstruction::ChooseByteValueForm(int a, int b, int c) {
    if (opDestination.HasByteValueForm() && FitsByte(opDestination.GetValue())) {
        if (IsImmediate(opSource)) {
            EncodeOpcodeOperands(b);
        } else if (opSource.HasByteValueForm()) {
            EncodeOpcodeOperands(a);
        } else {
            EncodeOpcodeOperands(c);
        }
        return;
    }
    EncodeOpcodeOperands(c);
}

void CArithInstruction::ChooseShortOpcode() {
    const int g = GetNormalisedOperation();
    const int Dt = opDestination.GetSourceType();
    // An undefined operand is reported when its storage class is something other than scUndefined,
    // and the choice goes on regardless.
    if (opDestination.IsUndefined() && opDestination.GetStorageClass() != scUndefined) {
        ReportError(sevError, "Internal error:: Undefined first parm to opcode.");
    }
    if (opSource.IsUndefined() && opSource.GetStorageClass() != scUndefined) {
        ReportError(sevError, "Undefined second parm");
    }
    bool bDirect = !IsArithMemoryOperand(opDestination);
    // A source of another data type turns the assignment into a conversion, whose opcode follows
    // from the source's type and, for a byte, its sign.
    if (g == gopAssign && opSource.GetDataType() != dtShort) {
        switch (opSource.GetDataType()) {
        case dtByte:
            EncodeOpcodeOperands(opSource.IsSigned() && opSource.GetSignedFlag() ? opcSignedByteToShort
                                                                                 : opcUnsignedByteToShort);
            return;
        case dtLong:
            if (!IsImmediate(opSource)) {
                EncodeOpcodeOperands(opcLongToShort);
                return;
            }
            // A long constant needs no conversion when the program runs: it is written into the
            // instruction, so it joins the direct path below.
            bDirect = true;
            break;
        case dtFloat:
            EncodeOpcodeOperands(opcFloatToShort);
            return;
        default:
            break;
        }
    }
    // The forms used here carry the destination's type byte, unlike the short forms for global
    // words. The constant 300 stored to index 20 gives opcSetSourceValue with destination type,
    // 20, source type, 44, 1; stored to index 300 it needs opcSetSourceValueLong.
    if (bDirect && g == gopAssign) {
        const int32_t Sv = opSource.GetValue();
        const int32_t Dv = opDestination.GetValue();
        if (FitsByte(Sv) && FitsByte(Dv)) {
            EncodeOpcodeOperands(IsImmediate(opSource) ? opcSetSourceValueByteConstant
                                                       : opcSetSourceValueByteIndex);
        } else {
            EncodeOpcodeOperands(FitsByte(Dv) ? opcSetSourceValue : opcSetSourceValueLong);
        }
        return;
    }
    const int k = BlockPosition(g);
    switch (Dt) {
    case srcIndirectWord:
    case srcSecondAreaWord:
    case srcFunctionReturn:
        // GetNormalisedOperation has turned conversions into gopAssign, so the second test is what
        // sends them to the next branch, where nOperation is encoded as it stands.
        if (g == gopAssign && !IsConversionOpcode(nOperation)) {
            ChooseWordAssignment();
        } else if (IsConversionOpcode(nOperation)) {
            EncodeOpcodeOperands(nOperation);
        } else if (nOperation == opcAddressOf) {
            EncodeOpcodeOperands(opcAddressOf);
        } else if (k >= 0) {
            ChooseByteValueForm(opcShortByteIndexArithmetic + k, opcShortByteIndexConstantArithmetic + k,
                                opcShortArithmetic + k);
        } else {
            WriteNothing();
        }
        return;
    case srcSignedByte:
    case srcUnsignedByte:
        // A byte-addressed destination accepts a word assignment, with 16 bits for the source
        // value and one or two bytes for the destination index. Anything else is reported and
        // leaves the operand bytes alone.
        if (g == gopAssign) {
            EncodeOpcodeOperands(FitsByte(opDestination.GetValue()) ? opcSetSourceValue
                                                                    : opcSetSourceValueLong);
        } else {
            ReportError(sevError, "'byte' addressed specified for 'word' operation opcode");
        }
        return;
    case srcLongArray:
    case srcConstantPool:
        WriteNothing();
        return;
    case srcExternalAddress:
        ReportError(sevError, "'word' arithmetic opcodes attemped on I/O variable");
        return;
    default:
        break;
    }
    // GetOpcode still returns the byte that SetOperation or the last encoding left, so a
    // conversion keeps its opcode and gets its operands written again.
    if (IsConversionOpcode(GetOpcode()) && IsConversionOpcode(nOperation)) {
        EncodeOpcodeOperands(GetOpcode());
    } else if (g == gopAssign) {
        ChooseWordAssignment();
    } else if (nOperation == opcAddressOf) {
        EncodeOpcodeOperands(opcAddressOf);
    } else if (k >= 0) {
        // The same k selects the operation in four opcode blocks. Both constant parameters get one
        // opcode, because its layout holds two constant bytes whatever the value.
        ChooseWordForm(opcShortByByteArithmetic + k, opcShortByByteConstantArithmetic + k,
                       opcShortByByteConstantArithmetic + k, opcShortArithmetic + k,
                       opcShortDeviceArithmetic + k);
    } else if (IsSpecialMath(g)) {
        // With gopNone for b to e, each path through ChooseWordForm ends at f, the generic
        // operation that EncodeOpcodeOperands turns into Special Math.
        ChooseWordForm(gopNone, gopNone, gopNone, gopNone, g);
    } else {
        ReportError(sevError, "Bad code generation for opcode");
    }
}

void CArithInstruction::ChooseByteOpcode() {
    const int g = GetNormalisedOperation();
    if (nOperation == opcAddressOf || nOperation == opcAssignByteDirect) {
        EncodeOpcodeOperands(nOperation);
        return;
    }
    if (IsSpecialMath(g)) {
        ChooseSpecialMath();
        return;
    }
    if (g == gopComplement) {
        EncodeOpcodeOperands(opcByteArithmetic + BlockPosition(gopComplement));
        return;
    }
    const bool bSigned = opDestination.IsSigned() && opDestination.GetSignedFlag();
    if (g == gopAssign) {
        const int Dt = opDestination.GetSourceType();
        const int St = opSource.GetSourceType();
        switch (Dt) {
        case 43:
        case 47:
        case 58:
        case 59:
        case 61:
        case 62:
            // Destinations of these source types take opcAssignByte whatever the source operand
            // is.
            EncodeOpcodeOperands(opcAssignByte);
            return;
        case 24:
            // The destination stays retyped as short, so later encodings reach ChooseShortOpcode
            // straight from ChooseOpcode.
            opDestination.SetDataType(dtShort, true);
            ChooseShortOpcode();
            return;
        case 45:
        case 46:
        case 52:
        case 60:
            break;
        default:
            ReportError(sevError, "Invalid source type for opcodes on byte arithmetic");
            EncodeOpcodeOperands(opcAssignByte);
            return;
        }
        if (opSource.GetDataType() == dtFloat) {
            ReportError(sevError, "Invalid numeric type (float, string) for assignment to byte variable");
            return;
        }
        if (opSource.GetDataType() == dtByte && (St == 58 || St == 59 || St == 61 || St == 62)) {
            EncodeOpcodeOperands(opcAssignByte);
            return;
        }
        const int32_t Sv = opSource.GetValue();
        const int32_t Dv = opDestination.GetValue();
        if (IsImmediate(opSource)) {
            // The value 200 is in range for an unsigned destination and out of range for a signed
            // one. A value out of range is reported as a warning or an error, depending on the
            // option, and is encoded either way: with a destination index up to 255, the constant
            // 300 is cut to its low byte, 44.
            const bool bInRange = bSigned ? (Sv >= -128 && Sv <= 127) : (Sv >= 0 && Sv <= 255);
            if (!bInRange) {
                const int nSeverity =
                    CompileOptions().TreatOutOfRangeConstantInitializationsAsWarning ? sevWarning : sevError;
                ReportError(
                    nSeverity,
                    FormatText("Numeric constant '%d' outside of '%s' value range. It will be truncated.",
                               static_cast<int>(Sv), bSigned ? "signed char" : "unsigned char"));
            }
            // With an index above 255 the constant falls through and ends at opcAssignByte, whose
            // layout has room for a 16-bit index.
            if (FitsByte(Dv)) {
                EncodeOpcodeOperands(opcSetSourceValueByteConstant);
                return;
            }
        }
        if (opSource.HasByteValueForm()) {
            EncodeOpcodeOperands(opcAssignByte);
        } else {
            EncodeOpcodeOperands(FitsByte(Dv) ? opcSetSourceValue : opcAssignByte);
        }
        return;
    }
    const int k = BlockPosition(g);
    // The first four operations of the block have separate signed and unsigned opcodes. The
    // unsigned block holds just those four, so modulo, and, and or use opcByteArithmetic for both
    // signs.
    if (k >= 0 && k <= 3) {
        EncodeOpcodeOperands((bSigned ? opcByteArithmetic : opcUnsignedByteArithmetic) + k);
    } else if (g == gopModulo || g == gopAnd || g == gopOr) {
        EncodeOpcodeOperands(opcByteArithmetic + k);
    } else {
        WriteNothing();
    }
}

void CArithInstruction::ChooseLongOpcode() {
    const int g = GetNormalisedOperation();
    // A destination outside memory, other than a function return, is worked on as a short. The new
    // data type stays with the operand, and its signed flag is kept.
    if (!IsArithMemoryOperand(opDestination) && opDestination.GetSourceType() != srcFunctionReturn) {
        opDestination.SetDataType(dtShort, opDestination.GetSignedFlag());
        ChooseShortOpcode();
        return;
    }
    const int k = BlockPosition(g);
    // A pool entry is a memory source: its source-type byte travels with it.
    const bool bImmediate = IsImmediate(opSource);
    // Special Math has no separate constant form, so an immediate source goes through this branch
    // too and is written with its source type beside the value.
    if (!bImmediate || IsSpecialMath(g)) {
        if (nOperation == opcAddressOf) {
            EncodeOpcodeOperands(opcAddressOf);
        } else if (IsSpecialMath(g)) {
            ChooseSpecialMath();
        } else if (g == gopAssign) {
            switch (opSource.GetDataType()) {
            case dtByte:
            case dtShort:
                // A constant that gets here is not immediate, and opcAssignLong moves it as it is;
                // a byte or short variable has to be widened.
                EncodeOpcodeOperands(opSource.IsConstant() ? opcAssignLong : opcShortToLong);
                break;
            case dtFloat:
                EncodeOpcodeOperands(opcFloatToLong);
                break;
            default:
                EncodeOpcodeOperands(opcAssignLong);
                break;
            }
        } else if (k >= 0) {
            EncodeOpcodeOperands(opcLongArithmetic + k);
        } else {
            WriteNothing();
        }
        return;
    }
    if (g == gopAssign) {
        ChooseConstantAssignment();
    } else if (k >= 0) {
        // Long arithmetic has no shorter constant forms: adding 1 still writes the four constant
        // bytes 0, 0, 0, 1.
        EncodeOpcodeOperands(opcLongConstantArithmetic + k);
    } else {
        WriteNothing();
    }
}

void CArithInstruction::ChooseFloatOpcode() {
    // An undefined operand ends the choice here, whereas ChooseShortOpcode reports it and goes on.
    if (opDestination.IsUndefined() || opSource.IsUndefined()) {
        WriteNothing();
        return;
    }
    const int g = GetNormalisedOperation();
    const bool bConvert = nOperation == opcShortToFloat || nOperation == opcLongToFloat;
    // A constant held in memory is treated like a variable; immediate constants are dealt with
    // after this block.
    if (IsArithMemoryOperand(opSource) || !opSource.IsConstant()) {
        switch (g) {
        case gopAdd:
        case gopSubtract:
        case gopMultiply:
        case gopDivide:
            EncodeOpcodeOperands(opcFloatArithmetic + BlockPosition(g));
            return;
        case gopModulo:
        case gopAnd:
        case gopOr:
        case gopXorAssign:
        case gopComplement:
            ReportError(sevError, "Invalid function type ('%', '&', '|', or '^') for float variables");
            return;
        case gopShiftLeft:
        case gopShiftRight:
            // A program can ask for it: a message for the user, not a fault of the compiler.
            ReportError(sevError, "Invalid function type ('<<' or '>>') for float variables");
            return;
        case gopAssign:
            break;
        default:
            if (nOperation == opcAddressOf) {
                EncodeOpcodeOperands(opcAddressOf);
            } else {
                WriteNothing();
            }
            return;
        }
        if (nOperation == opcAddressOf) {
            EncodeOpcodeOperands(opcAddressOf);
            return;
        }
        switch (opSource.GetDataType()) {
        case dtByte:
        case dtShort:
            EncodeOpcodeOperands(opcShortToFloat);
            break;
        case dtLong:
            EncodeOpcodeOperands(opcLongToFloat);
            break;
        default:
            // A float source needs no conversion, so its four bytes are moved by the long
            // assignment.
            EncodeOpcodeOperands(opcAssignLong);
            break;
        }
        return;
    }
    if (g == gopAssign || bConvert) {
        // An integer constant is converted now, not when the program runs: 1 becomes 1.0, and
        // memcpy takes over its bits, 0x3F800000, unchanged. SetValue comes last so that the
        // operand's value is those bits, which ChooseConstantAssignment then sizes.
        if (opSource.GetDataType() != dtFloat) {
            const float f = static_cast<float>(opSource.GetValue());
            int32_t nBits;
            std::memcpy(&nBits, &f, sizeof nBits);
            opSource.SetFloatConstant(f, nullptr);
            opSource.SetValue(nBits);
        }
        ChooseConstantAssignment();
        return;
    }
    // Float arithmetic has no immediate form; its constant has to come as a memory operand, which
    // the branch above accepts.
    ReportError(sevSevere, "Illegal compiler use of 'float constant' in second parm");
}

void CArithInstruction::ChooseStringOpcode() {
    const int g = GetNormalisedOperation();
    if (nOperation == opcAddressOf) {
        EncodeOpcodeOperands(opcAddressOf);
        return;
    }
    if (g != gopAssign && g != gopAdd) {
        WriteNothing();
        return;
    }
    int nSub = kStringAssign;
    const char* pszComment = "String assignment";
    if (g == gopAssign) {
        static const char* const kTexts[4] = {"Convert 'byte' to string", "Convert 'short' to string",
                                              "Convert 'long' to string", "Convert 'float' to string"};
        const int t = opSource.GetDataType();
        if (t >= dtByte && t <= dtFloat) {
            // A byte source gives 1, short 2, long 3 and float 4. The same t indexes kTexts, so
            // dtByte to dtFloat must be 0 to 3. A string source fails the range test and stays a
            // plain assignment.
            nSub = kStringConvertByte + t;
            pszComment = kTexts[t];
        }
    } else {
        // A byte source is appended as one character; a source of another data type is taken as a
        // string.
        nSub = opSource.GetDataType() == dtByte ? kStringConcatenateChar : kStringConcatenateString;
        pszComment = "String concatenation";
    }
    // EncodeOpcodeOperands writes nSubOperation as the first operand byte, so it must be set
    // before that call.
    nSubOperation = nSub;
    SetOwnCodeByte(1, static_cast<uint8_t>(nSub));
    if (!GetComment() || GetComment()->empty()) {
        SetComment(pszComment);
    }
    EncodeOpcodeOperands(opcStringOp);
}

int CStringInstruction::GetSize() const {
    // Byte 1 holds the sub-operation. An assignment or conversion is the opcode plus the seven
    // bytes of layString, 8 in total; a concatenation has the length GetOpcodeLength gives for the
    // opcode.
    return GetByte(1) < kStringConcatenateString ? 8 : GetOpcodeLength(static_cast<int16_t>(GetOpcode()));
}
