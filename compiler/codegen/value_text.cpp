/*
 * Turns a raw 32-bit value into display text according to the variable's type. GenerateValueText
 * sends enums to GenerateEnumValueText, follows typedef aliases to their target and formats the
 * remaining types itself. The hexadecimal switch is shared by the whole program and affects bytes,
 * numbers and floats; enum texts do not depend on it.
 */
#include "compiler/codegen/value_text.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/operand.h"
#include "core/format.h"

#include <cctype>
#include <cstring>

namespace {

bool g_bHexadecimalDisplay = false;

// Zero reads the same in both displays. Otherwise only the low byte counts, and unprintable
// characters appear as a dot: 65 gives "65 ('A')", or "0x41 ('A')" in hexadecimal. The low byte
// 200 of a signed variable shows as -56.
std::string ByteText(const CVariableSymbol& variable, int32_t nValue) {
    if (nValue == 0)
        return "0 (NULL)";
    const int nChar = nValue & 0xFF;
    const char c = std::isprint(nChar) ? static_cast<char>(nChar) : '.';
    if (g_bHexadecimalDisplay)
        return FormatText("0x%02X ('", nChar) + c + "')";
    const int nShown = variable.IsSigned() ? static_cast<int>(static_cast<int8_t>(nChar)) : nChar;
    return FormatText("%d ('", nShown) + c + "')";
}

// The mask applies to hexadecimal only: -1 with mask 0xFFFF gives 0xFFFF, where a long gives
// 0xFFFFFFFF. In decimal both show -1.
std::string NumberText(int32_t nValue, int32_t nHexMask) {
    if (g_bHexadecimalDisplay)
        return FormatText("0x%02X", static_cast<unsigned>(nValue & nHexMask));
    return FormatText("%d", static_cast<int>(nValue));
}

// Accepts the enum type itself or a variable whose typedef is an enum; otherwise the result is
// null.
const CEnumTypedefSymbol* EnumOf(const CVariableSymbol& variable) {
    if (auto* pEnum = dynamic_cast<const CEnumTypedefSymbol*>(&variable))
        return pEnum;
    return dynamic_cast<const CEnumTypedefSymbol*>(variable.pTypedef);
}

} // namespace

void SetHexadecimalDisplay(bool bOn) {
    g_bHexadecimalDisplay = bOn;
}

bool IsHexadecimalDisplay() {
    return g_bHexadecimalDisplay;
}

bool GenerateValueText(const CVariableSymbol& variable, int32_t nValue, int nFormatKind, std::string& strText,
                       bool bCCode) {
    // Tested before the alias branch, so that an enum variable is shown by member names.
    if (const CEnumTypedefSymbol* pEnum = EnumOf(variable))
        return GenerateEnumValueText(*pEnum, nValue, nFormatKind, strText, bCCode);
    if (variable.IsTypedefAlias()) {
        auto* pTarget = dynamic_cast<const CVariableSymbol*>(variable.pTypedef);
        // The comparison stops a type that names itself as its target from recursing without end.
        if (pTarget && pTarget != &variable)
            return GenerateValueText(*pTarget, nValue, nFormatKind, strText, bCCode);
    }
    switch (variable.GetStorageDataType()) {
    case dtByte:
        strText = ByteText(variable, nValue);
        break;
    case dtShort:
        strText = NumberText(nValue, 0xFFFF);
        break;
    case dtLong:
        strText = NumberText(nValue, -1);
        break;
    case dtFloat:
        // The value holds the float's bit pattern, not a converted number: 1.0 shows as 0x3F800000
        // in hexadecimal, and the decimal branch copies the same bits into a float.
        if (g_bHexadecimalDisplay) {
            strText = FormatText("0x%02X", static_cast<unsigned>(nValue));
        } else {
            float fValue;
            std::memcpy(&fValue, &nValue, sizeof fValue);
            FormatFloatValue(fValue, strText);
        }
        break;
    default:
        strText = NumberText(nValue, 0xFFFF);
        break;
    }
    return false;
}

// Tries the names in a fixed order: an exact member, the complement of a member, a combination of
// flags, one above the largest member, and last the plain number. The loop gathers candidates for
// the later forms while it looks for an exact match, which may be the last member.
bool GenerateEnumValueText(const CEnumTypedefSymbol& enumType, int32_t nValue, int nFormatKind,
                           std::string& strText, bool bCCode) {
    const bool bByteRange = enumType.GetLargestValue() < 256;
    int32_t nComplement;
    // Complements are taken within 8 or 16 bits. For a byte value of 0xFE the complement is 1, so
    // a member X of value 1 gives "~X".
    if (nFormatKind == vtkByte)
        nComplement = nValue ^ 0xFF;
    else if (nFormatKind == vtkWord)
        nComplement = nValue ^ 0xFFFF;
    else
        nComplement = bByteRange ? nValue ^ 0xFF : nValue ^ 0xFFFF;
    const CVariableSymbol* pComplement = nullptr;
    const CVariableSymbol* pLargest = nullptr;
    int32_t nLargest = -1;
    std::string strFlags;
    int32_t nCollected = 0;
    bool bSpoiled = false;
    for (const CVariableSymbol* pMember = enumType.GetFirstMember(); pMember;
         pMember = pMember->pNextMember) {
        const int32_t nMember = pMember->GetConstantValue();
        if (nMember == nValue) {
            strText = pMember->GetName();
            return true;
        }
        if (!pComplement && nMember == nComplement)
            pComplement = pMember;
        if (nMember > nLargest) {
            nLargest = nMember;
            pLargest = pMember;
        }
        // Collects members whose bits all lie in the value. Two that overlap spoil the
        // combination: with members 1, 2 and 3, the value 7 fails at 3. Later names go in front,
        // so A = 1 and B = 2 show 3 as "B | A" if no member is 3.
        if (!bSpoiled && nMember != 0 && (nMember & ~nValue) == 0) {
            if ((nMember & nCollected) != 0) {
                bSpoiled = true;
            } else {
                nCollected |= nMember;
                strFlags = strFlags.empty() ? pMember->GetName() : pMember->GetName() + " | " + strFlags;
            }
        }
    }
    if (pComplement) {
        strText = "~" + pComplement->GetName();
        return true;
    }
    // The collected bits must cover the value completely; 5 with only a member 1 is not a
    // combination.
    if (!bSpoiled && nValue != 0 && nCollected == nValue) {
        strText = strFlags;
        return true;
    }
    // With no member of a value of 0 or more there is no name to count from.
    if (pLargest && nValue == nLargest + 1) {
        strText = "(" + pLargest->GetName() + " + 1)";
        return true;
    }
    // Two digits need both the byte kind and an enum whose values stay below 256; the automatic
    // kind shows 10 as 0x000A.
    strText =
        FormatText(nFormatKind == vtkByte && bByteRange ? "0x%02X" : "0x%04X", static_cast<unsigned>(nValue));
    if (bCCode && nValue != 0)
        enumType.ReportMessage(
            sevWarning, FormatText("Numeric value '%d", static_cast<int>(nValue)) +
                            FormatText("(0x%X)' not found in 'enum' type '", static_cast<unsigned>(nValue)) +
                            enumType.GetName() + "' during C-Code creation");
    return false;
}
