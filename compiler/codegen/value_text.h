// The text of a variable's value as the debugger's windows and the generated C text show it:
// bytes with their character, enum values by their member names (flag combinations and
// complements too), everything in decimal or, while the hexadecimal display is on, in hexadecimal.
#pragma once
#include <cstdint>
#include <string>

class CVariableSymbol;
class CEnumTypedefSymbol;

// The program-wide hexadecimal display switch (off at start).
void SetHexadecimalDisplay(bool bOn);
bool IsHexadecimalDisplay();

// Format kinds of an enum value: 0 automatic, 1 byte, 2 word.
enum eValueTextKind : int { vtkAutomatic = 0, vtkByte = 1, vtkWord = 2 };

// The value as text for the variable's type; true only when an enum member named it.
bool GenerateValueText(const CVariableSymbol& variable, int32_t nValue, int nFormatKind, std::string& strText,
                       bool bCCode);
// The value by the enum's member names; false (and hexadecimal text) when none names it. With
// bCCode an unnamed value other than 0 is a Warning at the enum.
bool GenerateEnumValueText(const CEnumTypedefSymbol& enumType, int32_t nValue, int nFormatKind,
                           std::string& strText, bool bCCode);
