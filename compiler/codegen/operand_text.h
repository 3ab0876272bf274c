// The texts of what the virtual machine works with. FormatOperandName names an operand by its
// source type, value and data type ("G05(long)", "motor[motorA]", "Timer100[T1]", a system
// parameter's name) for listings, instruction texts, the message log and the debugger;
// FormatValueByDisplayType turns a value read from the robot into text by a display type. Both
// depend only on their arguments, the platform, one setting and the symbol table.
#pragma once
#include "compiler/ir/operand.h"

#include <cstdint>
#include <string>

// The operand's comment when it has one, else the name of where it lives.
std::string FormatOperandText(const COperand& operand);
// Never empty: a source type without a name gives "BAD%d[%d]".
std::string FormatOperandName(int nDataType, int nSourceType, int32_t nValue);
// The family of an intrinsic source type on the current platform; empty when it has none.
std::string IntrinsicFamilyName(int nSourceType, int32_t nValue);
// Empty when the platform has no parameter at the index.
std::string SystemParameterName(int32_t nIndex);
// The member name of the system header's TOpCodeSourceTypes, when it declared that enum.
std::string FormatSourceTypeEnumName(int nSourceType);
std::string FormatValueByDisplayType(int nDisplayType, int32_t nSecond, int32_t nValue);

std::string BatteryText(int32_t nValue);
std::string DecimalText(int32_t nValue);
std::string UnsignedShortText(int32_t nValue);
std::string PercentText(int32_t nValue);
std::string TrueFalseText(int32_t nValue);

// Operands named in messages and listings as code generation names them (the ir's default names
// none); part of the compiler's start-up.
void InstallOperandNames();
