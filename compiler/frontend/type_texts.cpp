// Type and value texts. The type text of a symbol always ends in its indirection suffix, which
// is one blank for plain values and references, so that "short " and a name join into
// "short p" (a reference prints like a value there, unlike the descriptor text's " &").
#include "compiler/frontend/type_texts.h"

#include "compiler/frontend/symbols.h"
#include "compiler/ir/operand.h"
#include "core/format.h"

#include <cstdio>

// Builds display texts for types and symbols from three layers. GetBaseTypeName names a bare base
// type, GetTypeDescriptorText prefers a typedef's name and adds the indirection, and
// CVariableSymbol::GetTypeText puts qualifiers in front of that. CVariableSymbol::GetValueText is
// separate: it tries a source type name, then a constant's value, then an operand address, and
// returns an empty string where none applies.
std::string GetBaseTypeName(int nBaseType, int nDataType) {
    switch (nBaseType) {
    case btVoid:
        return "void";
    case btNumeric:
        return GetDataTypeName(nDataType);
    case btBool:
        return "bool";
    case btSmallConstant:
        return std::string();
    case btWord:
        return "word";
    case btBaseTypedef:
        return "base typedef";
    case btString:
        return "string";
    case btStruct:
        return "typedef struct";
    case btTypedef:
        return "typedef";
    default:
        return "bad";
    }
}

std::string GetTypeDescriptorText(const CTypeDescriptor& type) {
    std::string strText =
        type.pTypedef ? type.pTypedef->GetName() : GetBaseTypeName(type.nBaseType, type.nDataType);
    if (type.nIndirection == indPointer)
        strText += " *";
    else if (type.nIndirection == indReference)
        strText += " &";
    return strText;
}

std::string CVariableSymbol::GetTypeText() const {
    std::string strText;
    if (IsTask()) {
        strText = "task";
    } else {
        // A plain numeric symbol is named by its operand's storage data type, not by the data type
        // in its descriptor.
        if (!pTypedef && nBaseType == btNumeric)
            strText = GetDataTypeName(opValue.GetStorageDataType());
        else
            strText = GetTypeDescriptorText(GetTypeDescriptor());
        // Qualifiers are appended in a fixed order and then put before the type, so an unsigned
        // const short reads "unsigned const short ".
        if (nBaseType != btSmallConstant && nBaseType != btWord) {
            std::string strQualifiers;
            const auto* pDeclared = dynamic_cast<const CStructMemberSymbol*>(this);
            if (pDeclared && pDeclared->IsStatic())
                strQualifiers += "static ";
            // A typedef of an unsigned byte carries its signedness in its name ("U8 p", not
            // "unsigned U8 p"); "unsigned" written with a signed typedef still shows.
            const auto* pTypedefVariable = dynamic_cast<const CVariableSymbol*>(pTypedef);
            // The comparison with this keeps a typedef that refers to itself from hiding its own
            // "unsigned".
            const bool bUnsignedTypedef =
                pTypedefVariable && pTypedefVariable != this && !pTypedefVariable->IsSigned();
            if (!opValue.GetSignedFlag() && !bUnsignedTypedef)
                strQualifiers += "unsigned ";
            // strText must still be the bare type name here, because the test for "void" would
            // fail once qualifiers were in front.
            if (bConst && strText != "void" && !IsProcedure())
                strQualifiers += IsCompileConst() ? "compileConst " : "const ";
            if (IsProcedure() && IsBuiltIn())
                strQualifiers += "intrinsic ";
            if (IsInlineProcedure())
                strQualifiers += "inline ";
            strText = strQualifiers + strText;
        }
    }
    // This stands outside the branch above so that tasks get the prefix too: "deprecated task ".
    if (bDeprecated)
        strText = "deprecated " + strText;
    switch (nIndirection) {
    case indNone:
    case indReference:
        strText += " ";
        break;
    case indPointer:
        strText += " *";
        break;
    default:
        break;
    }
    return strText;
}

std::string CVariableSymbol::GetValueText() const {
    if (IsProcedure() || IsEnumTypedef() || IsStructMember() || GetStructType() || IsTypedefAlias() ||
        nBaseType == btSmallConstant || nBaseType == btWord || IsOfInlineProcedure() ||
        IsOfBuiltInProcedure())
        return std::string();
    char buffer[160];
    if (bConstructorFlag) {
        // An intrinsic variable has no address of its own; its source type names it.
        const std::string strSource = SourceTypeEnumNameText(opValue.GetSourceType());
        if (strSource.empty())
            return std::string();
        // The precision caps the name at 140 characters, so with the 3 before it and the
        // terminator at most 144 of the 160 bytes are used.
        std::snprintf(buffer, sizeof buffer, " : %.140s", strSource.c_str());
        return buffer;
    }
    // Constants come before the shared-location test, so a constant shows its value even when
    // bSharesLocation is set. Constant arrays go on to the address text.
    if (IsConstant() && !IsArray()) {
        switch (opValue.GetDataType()) {
        case dtByte:
        case dtShort:
        case dtLong:
            std::snprintf(buffer, sizeof buffer, " = %d", int(GetConstantValue()));
            return buffer;
        case dtFloat: {
            std::string strFloat;
            FormatFloatValue(opValue.GetFloatValue(), strFloat);
            return " = " + strFloat;
        }
        default:
            return std::string();
        }
    }
    if (bSharesLocation)
        return std::string();
    // Only these four base types keep the operand's source type; the others are formatted as
    // srcUndefined.
    int nSourceType = opValue.GetSourceType();
    if (nBaseType != btNumeric && nBaseType != btBool && nBaseType != btBaseTypedef && nBaseType != btString)
        nSourceType = srcUndefined;
    int32_t nValue;
    // Byte sources are tested first, so they get a byte address whatever IsMemorySourceType says
    // of them.
    if (nSourceType == srcSignedByte || nSourceType == srcUnsignedByte)
        nValue = GetByteAddress();
    else if (IsMemorySourceType(nSourceType))
        nValue = GetWordAddress();
    else
        nValue = GetConstantValue();
    return " = &" + OperandNameText(opValue.GetDataType(), nSourceType, nValue);
}
