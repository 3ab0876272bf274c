// Element and member addresses. Reads a reference node (a variable with up to two indices, or a
// struct member access) and leaves in an operand where that element lives, emitting only the
// index arithmetic the address form cannot carry. The trick is the packed element forms: a base
// below 256 and the word that holds the index at run time share one operand value, (base << 8) +
// index word, so a[i] costs no instruction at all once i is a word variable; anything that does not
// fit becomes an indirect access through a word holding the element's RAM address.
// The reference nodes' own location code, which calls on these, is reference_locations.cpp's.
#include "compiler/codegen/element_addresses.h"

#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/element_address_helpers.h"
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/memory_allocation.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

namespace {

bool InEmitElements() {
    return TheCompilation().nCompilePass == passEmitCode;
}

const CSourcePosition& ElementPositionOf(const CSyntaxObject* pNode) {
    return pNode ? pNode->pos : g_posNone;
}

// An immediate of the constant: short when it fits 16 bits, else long.
COperand ImmediateOf(int32_t nValue) {
    const bool bShort = nValue >= -32768 && nValue <= 32767;
    return COperand(srcImmediate, nValue, bShort ? dtShort : dtLong, "", true);
}

COperand ShortZero() {
    return COperand(srcImmediate, 0, dtShort, "", true);
}

// The word, back as an indirect access with the data type and sign of what it points at.
void BecomeIndirect(COperand& operand, const COperand& word, int nDataType, bool bSigned) {
    operand.CopyFrom(word);
    operand.SetSourceType(srcWordAddressed);
    operand.ForceDataType(nDataType, bSigned);
    operand.SetComment("");
}

// A new short temporary holding a copy of the operand (whose own temporary is given back).
void CopyIntoShortTemporary(COperand& operand, const CSyntaxObject* pNode) {
    COperand temporary;
    AllocateTemporary(temporary, pNode, dtShort);
    EmitOperation(pNode, temporary, gopAssign, operand);
    operand.CopyFrom(temporary);
}

// Whether the run-time bounds check encodes the operand as it stands: where the check names it in
// one byte (small variable memory) its value must lie in 0..255 and be no word-and-offset pair; the
// word form takes any 16-bit value.
bool BoundsCheckCanName(const COperand& operand) {
    const int32_t nValue = operand.GetValue();
    if (GetPlatformDescriptor().nVariableMemory <= 512)
        return nValue >= 0 && nValue <= 255 && operand.GetSourceType() != srcIndirectOffset;
    return nValue >= 0 && nValue <= 0xFFFF;
}

bool IsWordVariable(const COperand& operand) {
    return operand.GetSourceType() == srcGlobalWord;
}

// The general path: B's address into a word, the offset and the index added to that word.
void ApplyThroughAddress(COperand& opIndex, const CSyntaxObject* pNode, COperand& opBase,
                         int32_t nByteOffset) {
    const int nDataType = opBase.GetDataType();
    const bool bSigned = opBase.GetSignedFlag();
    AddConstantByteOffset(pNode, opBase, nByteOffset);
    const int nBase = opBase.GetSourceType();
    if (opIndex.IsTemporary() && IsWordVariable(opIndex) && opIndex.GetDataType() == dtShort &&
        !opBase.IsTemporary() &&
        (nBase == srcGlobalWord || nBase == srcSignedByte || nBase == srcUnsignedByte)) {
        // The address goes into the index's own word, which then carries the element, as the
        // packed element forms of the last pass carry it: both passes hold the same temporaries
        // afterwards, so the last pass never needs more room than the first one measured.
        COperand address;
        AllocateTemporary(address, pNode, dtShort);
        EmitAssignment(pNode, opcAddressOf, address, opBase, "Convert to RAM address [2]");
        EmitOperation(pNode, opIndex, gopAdd, address);
        BecomeIndirect(opBase, opIndex, nDataType, bSigned);
        opIndex.Clear();
        return;
    }
    MakeAddressOperand(opBase, pNode);
    COperand word = AsPlainWord(opBase);
    AddOperands(opIndex, word, pNode);
    BecomeIndirect(opBase, word, nDataType, bSigned);
}

// Whether the reference names one of the firmware's values (neither memory nor a constant).
bool NamesIntrinsicValue(const CSyntaxObject* pNode) {
    auto* pReference = dynamic_cast<const CVariableRefExpr*>(pNode);
    if (!pReference || !pReference->pSymbol)
        return false;
    const COperand& stored = pReference->pSymbol->opValue;
    return !IsMemorySourceType(stored.GetSourceType()) && !stored.IsConstant() &&
           stored.GetSourceType() < srcUndefined;
}

// An array of the firmware's values indexed at run time: the family and the index word in one
// operand (6), or a word holding both (7).
void ApplyIntrinsicIndex(COperand& opIndex, const CSyntaxObject* pNode, COperand& opBase, int32_t nOffset) {
    if (!NamesIntrinsicValue(pNode)) {
        ReleaseTemporary(opIndex, pNode);
        opBase.Clear();
        return;
    }
    const int nDataType = opBase.GetDataType();
    const bool bSigned = opBase.GetSignedFlag();
    const int nFamily = opBase.GetSourceType();
    // The family's first element is the operand's own value.
    AddConstantToOperand(nOffset + opBase.GetValue(), opIndex, pNode);
    EmitConvertToShort(pNode, opIndex);
    if (!IsWordVariable(opIndex)) {
        if (opIndex.IsTemporary()) {
            COperand holding(opIndex);
            holding.ToHoldingWord();
            COperand source(opIndex);
            source.SetStorageClass(scNamed);
            EmitOperation(pNode, holding, gopAssign, source);
            opIndex.CopyFrom(holding);
        } else {
            CopyIntoShortTemporary(opIndex, pNode);
        }
    }
    opIndex.SetComment("");
    const int32_t nWord = opIndex.GetValue();
    if (InEmitElements() && nWord >= 0 && nWord < 256) {
        opBase.CopyFrom(opIndex);
        opBase.SetSourceType(srcIntrinsicIndexedByVariable);
        opBase.SetValue(((nFamily & 0xFF) << 8) + (nWord & 0xFF));
    } else {
        AddConstantToOperand(nFamily << 8, opIndex, pNode);
        opBase.CopyFrom(opIndex);
        opBase.SetSourceType(srcIndirectIntrinsic);
    }
    opBase.ForceDataType(nDataType, bSigned);
    opBase.SetComment("");
}

// The index word keeps the packed result when it is a block temporary, so that it stays reserved
// as long as the element is used.
void PlacePackedForm(COperand& opIndex, const CSyntaxObject* pNode, COperand& opBase, int nSourceType,
                     int32_t nValue, bool bByteElement, bool bSignedElement) {
    const int nBaseType = opBase.GetDataType();
    const bool bBaseSigned = opBase.GetSignedFlag();
    COperand* pResult = &opBase;
    if (opIndex.IsTemporary()) {
        opIndex.SetSourceType(nSourceType);
        opIndex.SetValue(nValue);
        // The element has the array's type, not the index's: a long, a float or a string.
        opIndex.ForceDataType(nBaseType, bBaseSigned);
        ReleaseTemporary(opBase, pNode, true);
        opBase.CopyFrom(opIndex);
        opIndex.Clear();
    } else {
        opBase.SetSourceType(nSourceType);
        opBase.SetValue(nValue);
    }
    if (bByteElement)
        pResult->ForceDataType(dtByte, bSignedElement);
    pResult->SetComment("");
}

// Element counts of the variable's dimensions (0 = none).
int32_t DimensionCount(const CVariableSymbol& variable, int d) {
    return variable.GetDimensions().dims[d].nElementCount;
}

} // namespace

int32_t GetElementSize(const CVariableSymbol& variable) {
    int32_t nClass = 0;
    int32_t nSize = GetTypeMemorySize(variable, nClass);
    // The variable's own bounds index elements of its typedef, which may be an array itself.
    if (variable.dimensions.dims[0].nElementCount != 0)
        nSize *= GetTypedefElementProduct(variable);
    return nSize;
}

// ---- operand arithmetic ------------------------------------------------------------------------

void ScaleIndex(int32_t nFactor, COperand& opIndex, const CSyntaxObject* pNode) {
    if (nFactor == 0) {
        ReleaseTemporary(opIndex, pNode);
        opIndex = ShortZero();
        return;
    }
    if (opIndex.IsShortImmediate()) {
        opIndex.SetValue(opIndex.GetValue() * nFactor);
        return;
    }
    if (nFactor == 1)
        return;
    COperand factor = ImmediateOf(nFactor);
    if (!CanConvertInPlace(dtShort, opIndex))
        CopyIntoShortTemporary(opIndex, pNode);
    EmitOperation(pNode, opIndex, gopMultiply, factor);
}

void AddConstantToOperand(int32_t nConstant, COperand& opTarget, const CSyntaxObject* pNode) {
    if (nConstant == 0)
        return;
    if (opTarget.IsShortImmediate()) {
        opTarget.SetValue(opTarget.GetValue() + nConstant);
        return;
    }
    if (!CanConvertInPlace(dtShort, opTarget))
        CopyIntoShortTemporary(opTarget, pNode);
    COperand constant = ImmediateOf(nConstant);
    EmitOperation(pNode, opTarget, gopAdd, constant);
}

void AddOperands(COperand& opAddend, COperand& opTarget, const CSyntaxObject* pNode) {
    if (opAddend.IsShortImmediate()) {
        AddConstantToOperand(opAddend.GetValue(), opTarget, pNode);
        return;
    }
    if (CanConvertInPlace(dtShort, opTarget) && opTarget.GetDataType() == dtShort) {
        EmitOperation(pNode, opTarget, gopAdd, opAddend);
        return;
    }
    if (CanConvertInPlace(dtShort, opAddend)) {
        EmitOperation(pNode, opAddend, gopAdd, opTarget);
        opTarget.CopyFrom(opAddend);
        return;
    }
    CopyIntoShortTemporary(opTarget, pNode);
    EmitOperation(pNode, opTarget, gopAdd, opAddend);
}

void MakeAddressOperand(COperand& operand, const CSyntaxObject* pNode) {
    if (operand.GetSourceType() == srcWordAddressed)
        return;
    const int nDataType = operand.GetDataType();
    const bool bSigned = operand.GetSignedFlag();
    if (operand.IsTemporary()) {
        COperand holding(operand);
        holding.ToHoldingWord();
        holding.ForceDataType(dtShort, true);
        EmitAssignment(pNode, opcAddressOf, holding, operand, "Convert to RAM address [1]");
        operand.CopyFrom(holding);
    } else {
        COperand temporary;
        AllocateTemporary(temporary, pNode, dtShort);
        EmitAssignment(pNode, opcAddressOf, temporary, operand, "Convert to RAM address [2]");
        ReleaseTemporary(operand, pNode);
        operand.CopyFrom(temporary);
    }
    operand.SetSourceType(srcWordAddressed);
    operand.ForceDataType(nDataType, bSigned);
    operand.SetComment("");
}

namespace {

// One side of a struct copy: a named place whose form carries any offset, or a word of this
// copy's own that holds the address and moves on as the copy does.
struct CStructCursor {
    COperand place;
    COperand word; // the address word of an indirect place
    int32_t nByteAddress = 0;
    bool bDirect = false;

    void Prepare(COperand& operand, const CSyntaxObject* pNode) {
        const int t = operand.GetSourceType();
        bDirect = !operand.IsTemporary() && !operand.IsIndirectAccess() &&
                  (t == srcGlobalWord || t == srcSignedByte || t == srcUnsignedByte);
        if (bDirect) {
            place = operand;
            nByteAddress = t == srcGlobalWord ? 2 * operand.GetValue() : operand.GetValue();
            return;
        }
        MakeAddressOperand(operand, pNode);
        word = AsPlainWord(operand);
        if (!operand.IsTemporary()) {
            // A named pointer (a reference parameter) is not moved itself.
            COperand temporary;
            AllocateTemporary(temporary, pNode, dtShort);
            EmitOperationFromCopy(word, pNode, temporary, gopAssign);
            word = temporary;
        }
    }

    // Whether the place's words lie on even addresses: an indirect place is as aligned as its type.
    bool WordAligned() const { return !bDirect || nByteAddress % 2 == 0; }

    COperand At(int32_t nOffset, int nDataType) const {
        COperand op;
        if (bDirect) {
            const int32_t b = nByteAddress + nOffset;
            if (nDataType == dtByte)
                op.SetOperand(nullptr, true, srcSignedByte, b, dtByte, scNamed, -1, -1, "");
            else
                op.SetOperand(nullptr, true, srcGlobalWord, b / 2, dtShort, scNamed, -1, -1, "");
        } else {
            BecomeIndirect(op, word, nDataType, true);
            op.SetStorageClass(scNamed);
        }
        return op;
    }

    void Advance(int32_t nBytes, const CSyntaxObject* pNode) {
        if (bDirect)
            return;
        COperand constant = ImmediateOf(nBytes);
        EmitOperation(pNode, word, gopAdd, constant);
    }

    void Release(const CSyntaxObject* pNode) {
        if (!bDirect)
            ReleaseTemporary(word, pNode);
    }
};

} // namespace

void CopyWholeStruct(const CSyntaxObject* pNode, COperand& destination, COperand& source, int32_t nSize,
                     bool bWordAligned) {
    CStructCursor to;
    CStructCursor from;
    to.Prepare(destination, pNode);
    from.Prepare(source, pNode);
    const int32_t nStep = bWordAligned && to.WordAligned() && from.WordAligned() ? 2 : 1;
    for (int32_t k = 0; k < nSize; k += nStep) {
        const int nType = nStep == 2 && k + 1 < nSize ? dtShort : dtByte;
        COperand target = to.At(k, nType);
        EmitOperationFromCopy(from.At(k, nType), pNode, target, gopAssign);
        if (k + nStep < nSize) {
            to.Advance(nStep, pNode);
            from.Advance(nStep, pNode);
        }
    }
    from.Release(pNode);
    to.Release(pNode);
    // A named destination is the assignment's value ("s1 = s2 = s3"); an address word is gone.
    if (!to.bDirect)
        destination.Clear();
    source.Clear();
}

void ConvertToRamAddress(COperand& operand, const CSyntaxObject* pNode) {
    MakeAddressOperand(operand, pNode);
}

void FixUpReferenceOperand(COperand& operand, int nDataType, const CSyntaxObject* pNode) {
    // Every number is reached through the address the parameter holds, a byte as much as a long.
    if (nDataType != dtByte && nDataType != dtShort && nDataType != dtLong && nDataType != dtFloat &&
        nDataType != dtString)
        return;
    switch (operand.GetSourceType()) {
    case srcGlobalWord:
    case srcSignedByte:
    case srcUnsignedByte:
        operand.SetSourceType(srcWordAddressed);
        break;
    case srcSecondAreaWord:
        operand.SetSourceType(srcWordNoAddress);
        break;
    default:
        ConvertToRamAddress(operand, pNode);
        break;
    }
}

// ---- constant byte offsets -----------------------------------------------------------------------

void AddConstantByteOffset(const CSyntaxObject* pNode, COperand& operand, int32_t nByteOffset) {
    const int32_t d = nByteOffset;
    const int32_t v = operand.GetValue();
    switch (operand.GetSourceType()) {
    case srcGlobalWord:
    case srcSecondAreaWord:
    case srcConstantPool:
        if (d == 0)
            return;
        if (d % 2 == 0) {
            operand.SetValue(v + d / 2);
        } else {
            operand.SetSourceType(srcSignedByte);
            operand.SetValue(2 * v + d);
            operand.ForceDataType(dtByte, true);
        }
        operand.SetComment("");
        return;
    case srcSignedByte:
    case srcUnsignedByte:
        operand.SetValue(v + d);
        operand.SetComment("");
        return;
    case srcSignedByteArray:
    case srcUnsignedByteArray:
        if (d > 0 && ((v >> 8) & 0xFF) + d >= 256)
            break;
        operand.SetValue(v + (d << 8));
        operand.SetComment("");
        return;
    case srcLongArray:
        // The base in the high byte is a word index: the offset moves it by whole words.
        if (d == 0)
            return;
        if (d % 2 != 0 || ((v >> 8) & 0xFF) + d / 2 >= 256)
            break;
        operand.SetValue(v + ((d / 2) << 8));
        operand.SetComment("");
        return;
    case srcWordArray:
    case srcIndirectWord:
        if (d == 0)
            return;
        break;
    case srcWordNoAddress:
        break;
    case srcWordAddressed: {
        if (d == 0)
            return;
        if (InEmitElements() && v >= 0 && v <= 255 && d <= 255) {
            operand.SetSourceType(srcIndirectOffset);
            operand.SetValue((d << 8) + v);
            return;
        }
        // The pointer word gets the offset added; a named pointer is copied first.
        const int nDataType = operand.GetDataType();
        const bool bSigned = operand.GetSignedFlag();
        COperand word = AsPlainWord(operand);
        if (!operand.IsTemporary()) {
            COperand temporary;
            AllocateTemporary(temporary, pNode, dtShort);
            EmitOperation(pNode, temporary, gopAssign, word);
            word.CopyFrom(temporary);
        }
        COperand constant = ImmediateOf(d);
        EmitOperation(pNode, word, gopAdd, constant);
        BecomeIndirect(operand, word, nDataType, bSigned);
        return;
    }
    case srcExternalAddress: {
        if (v >= 0 && v < 256 && d < 256) {
            operand.SetValue((d << 8) + v);
            operand.SetComment("");
            return;
        }
        const int nDataType = operand.GetDataType();
        const bool bSigned = operand.GetSignedFlag();
        COperand temporary;
        AllocateTemporary(temporary, pNode, dtShort);
        COperand constant = ImmediateOf(d);
        EmitOperation(pNode, temporary, gopAssign, constant);
        COperand source(operand);
        EmitOperation(pNode, temporary, gopAdd, source);
        BecomeIndirect(operand, temporary, nDataType, bSigned);
        return;
    }
    case srcIndirectOffset:
        if (d == 0)
            return;
        if (((v >> 8) & 0xFF) + d > 255)
            break;
        operand.SetValue(v + (d << 8));
        return;
    case srcUndefined:
    case srcCleared:
        return;
    default: // constants and the firmware's values
        operand.SetValue(v + d);
        operand.SetComment("");
        return;
    }
    // The general path: an indirect access through a word holding the RAM address, plus d.
    const int nDataType = operand.GetDataType();
    const bool bSigned = operand.GetSignedFlag();
    MakeAddressOperand(operand, pNode);
    COperand word = AsPlainWord(operand);
    AddConstantToOperand(d, word, pNode);
    BecomeIndirect(operand, word, nDataType, bSigned);
}

// ---- run-time indices ---------------------------------------------------------------------------

void ApplyVariableIndex(COperand& opIndex, const CSyntaxObject* pNode, COperand& opBase, int32_t nByteOffset,
                        int32_t nElementSize, bool bSignedElement) {
    const int32_t e = nElementSize;
    const int32_t k = nByteOffset;
    const int nPlatform = CompileOptions().PlatformType;
    const bool bPacked = nPlatform == PLATFORM_RCX || InEmitElements();
    if (e == 0) {
        ReleaseTemporary(opIndex, pNode);
        return;
    }
    if (opIndex.IsShortImmediate()) {
        AddConstantByteOffset(pNode, opBase, opIndex.GetValue() * e + k);
        return;
    }
    auto scaleBy = [&](int32_t nFactor) {
        if (nFactor != 1)
            ScaleIndex(nFactor, opIndex, pNode);
    };
    const int nSource = opBase.GetSourceType();
    if (!bPacked) {
        scaleBy(e);
    } else if (nSource == srcGlobalWord) {
        const int32_t w = opBase.GetValue();
        const int32_t nBaseWord = w + k / 2;
        if (w < 256 && k % 2 == 0 && nBaseWord < 256 && IsWordVariable(opIndex) && InEmitElements()) {
            const int32_t iw = opIndex.GetValue();
            const int nType = opBase.GetDataType();
            if (e == 2 && iw < 256) {
                PlacePackedForm(opIndex, pNode, opBase, srcWordArray, (nBaseWord << 8) + iw, false, false);
                return;
            }
            if (e == 4 && iw < 256 && (nType == dtLong || nType == dtFloat)) {
                PlacePackedForm(opIndex, pNode, opBase, srcLongArray, (nBaseWord << 8) + iw, false, false);
                return;
            }
            if (nType == dtShort && e % 2 == 0) {
                scaleBy(e / 2);
                if (IsWordVariable(opIndex) && opIndex.GetValue() < 256) {
                    PlacePackedForm(opIndex, pNode, opBase, srcWordArray,
                                    (nBaseWord << 8) + opIndex.GetValue(), false, false);
                    return;
                }
                scaleBy(2);
            } else {
                scaleBy(e);
            }
        } else {
            scaleBy(e);
        }
    } else if (nSource == srcSignedByte || nSource == srcUnsignedByte) {
        const int32_t b = opBase.GetValue();
        const int nIndexSource = opIndex.GetSourceType();
        if (b + k < 256 && (nIndexSource == srcGlobalWord || nIndexSource == srcSignedByte ||
                            nIndexSource == srcUnsignedByte)) {
            if (e == 1) {
                if (IsWordVariable(opIndex) && opIndex.GetValue() < 256) {
                    PlacePackedForm(opIndex, pNode, opBase,
                                    bSignedElement ? srcSignedByteArray : srcUnsignedByteArray,
                                    ((b + k) << 8) + opIndex.GetValue(), true, bSignedElement);
                    return;
                }
            } else {
                ScaleIndex(e, opIndex, pNode);
                if (IsWordVariable(opIndex) && opIndex.GetValue() < 256) {
                    PlacePackedForm(opIndex, pNode, opBase, srcUnsignedByteArray,
                                    ((b + k) << 8) + opIndex.GetValue(), false, false);
                    return;
                }
            }
        } else {
            scaleBy(e);
        }
    } else if (nSource == srcWordAddressed) {
        scaleBy(e);
        const int nDataType = opBase.GetDataType();
        const bool bSigned = opBase.GetSignedFlag();
        COperand word = AsPlainWord(opBase);
        AddConstantToOperand(k, word, pNode);
        AddOperands(opIndex, word, pNode);
        BecomeIndirect(opBase, word, nDataType, bSigned);
        return;
    } else if (IsMemorySourceType(nSource)) {
        scaleBy(e);
    }
    const int nNow = opBase.GetSourceType();
    if ((nNow >= srcGlobalWord && nNow <= srcConstantPool) || nNow == srcUnsignedByte ||
        (nNow >= srcWordAddressed && nNow <= srcIndirectOffset))
        ApplyThroughAddress(opIndex, pNode, opBase, k);
    else
        ApplyIntrinsicIndex(opIndex, pNode, opBase, k);
}

// ---- array indices -----------------------------------------------------------------------------

void GenerateArrayIndex(CVariableSymbol& variable, CExpression* pNode, CExpression* const apIndices[2],
                        COperand& opIndex, int32_t& nConstantIndex) {
    ++CodeGenState().nIndexNesting;
    opIndex = ShortZero();
    nConstantIndex = 0;
    std::string strComment = variable.GetName();
    int32_t nScale = 1;
    auto isZero = [&]() { return opIndex.IsShortImmediate() && opIndex.GetValue() == 0; };
    if (!apIndices[0]) {
        opIndex.SetComment(strComment);
        if (DimensionCount(variable, 0) != 0)
            ReportAtNode(pNode, sevWarning, "No indices specified for array variable '%s'",
                         variable.GetName());
        --CodeGenState().nIndexNesting;
        return;
    }
    for (int d = 0; d < 2; ++d) {
        const int32_t n = DimensionCount(variable, d);
        CExpression* pIndex = apIndices[d];
        if (n == 0) {
            if (pIndex)
                ReportAtNode(pNode, sevError, "Array specifier invalid for variable '%s'",
                             variable.GetName());
            break;
        }
        if (d == 1) {
            if (!isZero())
                nScale *= n;
            nConstantIndex *= n;
        }
        if (!pIndex) {
            ReportAtNode(pNode, sevError, "Not enough array indices for variable '%s'", variable.GetName());
            break;
        }
        COperand value;
        codegen::GenerateValue(*pIndex, value);
        strComment += FormatText("[%s]", FormatOperandText(value).c_str());
        if (value.IsConstant()) {
            const int32_t y = value.GetValue();
            if (y >= 0 && y < n) {
                nConstantIndex += y;
            } else if (InEmitElements()) {
                const std::string strIndex =
                    y == 0x76547654 ? FormatOperandText(value) : FormatText("%d", static_cast<int>(y));
                ReportTextAtNode(
                    pNode, sevError,
                    FormatText("Compile time constant array index '%s' is outside of array bound "
                               "'0..%d'",
                               strIndex.c_str(), static_cast<int>(n - 1)));
            }
            continue;
        }
        EmitConvertToShort(pNode, value);
        if (CompileOptions().RunTimeArrayBoundsCheck) {
            // An index the check cannot name (an element or member, an address beyond its
            // bytes) is checked, and then used, in a copy.
            if (!BoundsCheckCanName(value))
                CopyIntoShortTemporary(value, pNode);
            NewBoundsCheck(ElementPositionOf(pNode), value, n);
        }
        if (isZero()) {
            opIndex.CopyFrom(value);
            continue;
        }
        if (nScale != 1) {
            ScaleIndex(nScale, opIndex, pNode);
            nScale = 1;
        }
        if (!CanConvertInPlace(dtShort, opIndex))
            CopyIntoShortTemporary(opIndex, pNode);
        EmitOperation(pNode, opIndex, gopAdd, value);
    }
    if (nScale != 1)
        ScaleIndex(nScale, opIndex, pNode);
    opIndex.SetComment(strComment);
    --CodeGenState().nIndexNesting;
}

void ComputeElementAddress(CVariableRefExpr& reference, bool& bSigned, int32_t& nConstantBytes,
                           COperand& opIndex, int& nDataType) {
    CVariableSymbol* pSymbol = reference.pSymbol;
    nConstantBytes = 0;
    opIndex = ShortZero();
    nDataType = dtShort;
    bSigned = true;
    if (!pSymbol)
        return;
    bSigned = pSymbol->opValue.GetSignedFlag();
    if (reference.IsIndexed() || pSymbol->IsArray())
        GenerateArrayIndex(*pSymbol, &reference, reference.pIndices, opIndex, nConstantBytes);
    const int32_t e = GetElementSize(*pSymbol);
    if (e != 1) {
        ScaleIndex(e, opIndex, &reference);
        nConstantBytes *= e;
    }
    nConstantBytes += pSymbol->GetByteAddress();
    nDataType = pSymbol->opValue.GetDataType();
}
